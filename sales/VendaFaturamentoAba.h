#pragma once
#include "ProdutosVenda.h"

#include <QDate>
#include <QList>
#include <QWidget>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeWidget;
class TVendaCabecalho;

// The "Faturamento" tab of the sale: its invoices with their payment state,
// deletion of unpaid invoices, the boletos of the boleto method, and the
// fiscal menu of the shop's route (coupon, NFC-e, reprint, cancel) with the
// sale's stock movement after an issue.
//
// Outside calls (boleto cancel, fiscal peers) never run inside a transaction
// of this tab: what they decide is recorded afterwards in one transaction.
class TVendaFaturamentoAba : public QWidget {
    Q_OBJECT
public:
    explicit TVendaFaturamentoAba(TVendaCabecalho& venda, QWidget* parent = nullptr);

    static constexpr int OpExcluirFaturas = 100000262;
    static constexpr int OpGerarBoleto = 100000169;
    static constexpr int OpCancelarBoleto = 100000170;
    static constexpr int OpImprimirBoleto = 100000219;
    static constexpr int OpEmitirCupom = 100000099;
    static constexpr int OpNotaConsumidor = 100000115;
    static constexpr int OpGerarMovimentos = 100000233;
    // The boleto payment method of the method table.
    static constexpr int FormaBoleto = 117;
    static constexpr int CFOPVenda = 261;
    static constexpr int MovimentoVenda = 3;

    QTreeWidget* lsvFaturas;
    QToolButton* tbtGerarFaturas;
    QToolButton* tbtExcluirFaturas;
    QToolButton* tbtBoleto;
    QAction* mniGerarBoleto;
    QAction* mniCancelarBoleto;
    QToolButton* tbtImprimirBoleto;
    QToolButton* tbtEmissaoFiscal;
    QMenu* popEmissao;        // fiscal-manager route
    QMenu* popEmissao_ENotas; // eNotas route
    QAction* mniGerarMovimentos;
    QAction* mniEnviarCFEmail; // hidden
    // What this tab puts into the form's "Opções" menu.
    QList<QAction*> AcoesOpcoes() const { return {mniGerarMovimentos, mniEnviarCFEmail}; }

    // The sale's invoices; the fiscal menu of its shop's route.
    void MontaFaturas();
    void MontaMenuFiscal();
    void VerificaBotoes();
    // The invoice selected; 0 when none is.
    int FaturaSelecionada() const;
    void tbtExcluirFaturasClick();
    // Deletes the ticked invoices, cancelling their boletos first.
    void ExcluiFaturas();
    void mniGerarBoletoClick();
    void mniCancelarBoletoClick();
    void tbtImprimirBoletoClick();
    void EmitirCupomClick(bool eNotas);
    void NotaConsumidorClick(bool eNotas);
    void ImprimirCupomClick(bool eNotas);
    void CancelarCupomClick(bool eNotas);
    // The sale's stock movement rewritten from these lines, in one
    // transaction; the lines are tied to the new movement's lines, so the
    // stock leaves the shop once.
    void GravaMovimento(const vendas::ProdutosVenda& linhas);
    void mniGerarMovimentosClick();
    // E-mails the sale's newest coupon to the customer; event 9 once sent.
    void mniEnviarCFEmailClick();
    // The file a downloaded eNotas coupon is kept in (the user's data folder).
    static QString ArquivoCupomENotas(int idVenda);

private:
    QToolBar* montaBarra();
    QMenu* menuFiscal(const char* nome, bool eNotas);
    void liga();
    // The ticked invoices of the list: key, payment date, boleto and method.
    struct FaturaMarcada {
        int idFatura = 0;
        bool paga = false;
        int idBoleto = 0;
        int idFormaPagamento = 0;
        QDate dtVencimento;
    };
    QList<FaturaMarcada> faturasMarcadas() const;
    // Why the ticked invoices get no boleto; empty when they may.
    QString recusaBoleto(const QList<FaturaMarcada>& marcadas) const;
    // The checks before issuing a coupon or an NFC-e, in the route's order:
    // true after telling the first that fails.
    bool recusaCupom(bool eNotas);
    bool recusaNotaConsumidor(bool eNotas);
    // After a coupon or NFC-e was issued: the movement and event 6.
    void aposEmissao(const QString& evento);
    QString empresaENotas(int idLoja);

    TVendaCabecalho& m_venda;
};
