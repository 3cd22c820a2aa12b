#pragma once
#include <QString>

// What the sale form and its checkouts use of the two fiscal routes (the
// fiscal-document manager and the eNotas gateway), which live in a later
// library: the fiscal library installs its implementation when its forms are
// registered. Without it every call fails with a message instead of doing
// nothing. `eNotas` picks the route (tbgLoja.flENotas of the sale's shop).
class IFiscalVenda {
public:
    virtual ~IFiscalVenda() = default;

    // The key of the sale's valid coupon on the route; 0 when it has none.
    virtual int CupomVenda(bool eNotas, int idVenda) = 0;

    struct Emissao {
        int idVenda = 0;
        int qtProdutos = 0;        // the coupon writer checks its item count against it
        QString dsIdEmpresaENotas; // eNotas route only
        bool Debugar = false;      // eNotas route only: the wait form's debug display
    };
    // Empty when the manager route's agent answers its status service within
    // the probe's short time-out; otherwise what failed and where.
    virtual QString AgenteSemResposta() = 0;

    // Issues the sale's coupon behind the route's wait form, shown modally
    // while a worker runs the emission. True when the coupon was issued;
    // false once the wait form has shown the user why not (or the user
    // cancelled it), so the caller adds no message of its own.
    // Call it outside any transaction.
    virtual bool EmiteCupom(bool eNotas, const Emissao& e) = 0;

    // Shows the route's NFC-e screen of the sale; true when the sale then has
    // an authorised NFC-e still waiting for its stock movement.
    virtual bool NotaFiscalConsumidor(bool eNotas, int idVenda, int idLoja) = 0;

    // Reprints the sale's coupon of the manager route; true when printed.
    virtual bool ImprimeCupom(int idVenda) = 0;

    // The access key of the sale's newest coupon of the manager route; empty
    // when it has none.
    virtual QString UltimoCupomVenda(int idVenda) = 0;
    // E-mails that coupon behind the manager route's wait form (the send runs
    // on a worker while the form is shown). True when the agent took it.
    // Call it outside any transaction.
    virtual bool EnviaCupomEmail(int idVenda, const QString& email) = 0;

    // The DANFE address of an eNotas coupon (production); empty when the
    // gateway gave none.
    virtual QString UrlCupomENotas(const QString& dsIDNota, const QString& dsIdEmpresaENotas) = 0;
    // Downloads the DANFE into `destino`. Only an https address on the
    // gateway's own host is followed; false when refused or failed.
    virtual bool BaixaCupomENotas(const QString& url, const QString& destino) = 0;
    // Prints a downloaded DANFE (PDF) on the default printer, no dialog.
    // False when it could not be printed (the user has been told why).
    virtual bool ImprimePdf(const QString& arquivo) = 0;

    struct Cancelamento {
        int idCupomFiscal = 0;
        int idVenda = 0;
        QString dsIDNota; // the coupon's gateway id (eNotas route)
        QString dsEmail;
        QString dsIdEmpresaENotas; // eNotas route
    };
    // Opens the route's cancel dialog; true when it ended with the coupon cancelled.
    virtual bool CancelaCupom(bool eNotas, const Cancelamento& c) = 0;

    // The installed implementation (never null).
    static IFiscalVenda& Servico();
    static void Instala(IFiscalVenda* servico);
};
