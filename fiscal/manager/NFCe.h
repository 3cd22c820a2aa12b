#pragma once
// The consumer electronic invoice (NFC-e, model 65) of a sale through the
// fiscal manager's cloud: its tx2 document built from the database, its
// send, the consultation that stores its situation, cancellation, DANFE,
// preview and the void of a number range.
//
// Runs on the main thread. No call reaches the cloud while the main
// connection has a transaction open; what the cloud answers is written
// after the call, each answer as soon as it is known (the access key first,
// then the situation), so a failure in between leaves the row with what the
// manager already holds.
#include "ServicosManager.h"
#include "core/AmbienteFiscal.h"
#include "Tx2.h"
#include "fiscal/ibpt/IBPT.h"
#include "platform/db/Currency.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace db {
class Connection;
}

namespace manager {

// Setting: the tax authority's environment the NFC-e are issued in
// (core/AmbienteFiscal.h).
inline const QString ChaveAmbienteNFCe = AmbienteFiscal::ChaveNFCe;
// Setting: the software house's contact phone of the responsible technical party.
inline const QString ChaveFoneResponsavel = QStringLiteral("SoftwareHouseContactPhone");

// Setting: the same for the NF-e of the fiscal manager's route.
inline const QString ChaveAmbienteNFe = AmbienteFiscal::ChaveNFe;

// tpAmb of the NFC-e: 1 production, 2 homologation.
int AmbienteNFCe();
// tpAmb of the NF-e: 1 production, 2 homologation.
int AmbienteNFe();

// The codes an NFC-e item may carry; any other stops the document.
bool CSOSNAceito(int csosn);
bool CSTPISAceito(int cst);
bool CSTCOFINSAceito(int cst);

// "yyyy-MM-ddThh:mm:ss" and the workstation's UTC offset at that moment ("-03:00").
QString DataHoraUTC(const QDateTime& data);
// A date-time as the manager writes it ("dd/MM/yyyy hh:mm:ss", seconds or
// time optional); invalid when the text is empty or not a date.
QDateTime LeDataHoraManager(const QString& texto);

class TNFCe {
public:
    // The main connection and the manager of the database's properties.
    TNFCe();
    // Tests and callers with a connection or endpoints of their own.
    TNFCe(db::Connection* conexao, std::optional<Servicos> servicos);
    TNFCe(const TNFCe&) = delete;
    TNFCe& operator=(const TNFCe&) = delete;

    int idVenda = 0;
    // The NFC-e row being worked on.
    int idNFC = 0;
    // The lines of the document last built.
    QStringList DocumentoFiscal;
    // The approximate taxes of the document last built.
    Currency vlTotalNacional, vlTotalEstadual, vlTotalMunicipal;

    // The on-line estimate of an item's approximate taxes (tests put a fake here).
    std::function<ibpt::TImpIBPT(const ibpt::ProdutoIBPT&)> ConsultaIBPT;
    // Opens an address in the browser (tests record it instead).
    std::function<void(const QString&)> AbreNavegador;

    // Builds the document of `idNFC` (and DocumentoFiscal); the text as sent.
    // Raises the building errors before anything is sent.
    QString MontaDocumento();
    // Builds and sends the NFC-e, keeps the key the manager gives it and
    // consults it; true when the consultation gave a reason.
    bool EnviarNFCe();
    // Builds the document and opens the cloud's PDF preview.
    void PreverDANFE();
    // Cancels at the manager and consults the key; true when the manager
    // registered the cancellation.
    bool CancelarNota(const QString& chNotaFiscal, const QString& dsJustificativa);
    // Asks the manager about the key, stores the row's situation, shows it;
    // returns the reason.
    QString ConsultarNota(const QString& chNotaFiscal);
    // Loads the cloud credentials of the NFC-e's shop; true when loaded.
    bool MontaDadosLoja();
    // The DANFE's address, or the manager's error text.
    QString ImprimirNota(const QString& chNotaFiscal);
    // Voids the numbers of a series in the current year; the manager's answer.
    QString InutilizarFaixaNumeracao(const QString& nnSerie, const QString& nnNFIni,
                                     const QString& nnNFFim, const QString& Justificativa);

private:
    const Servicos& servicos();
    db::Connection& conexao() const { return *m_conexao; }
    void semTransacaoAberta() const;
    // The shop of the NFC-e's sale (its credentials come with it).
    int lojaDaNota();
    void adicionaCampo(const QString& chave, const QString& valor);
    void adicionaCampo(const QString& chave, Currency valor, int decimais);
    void montaCabecalho();
    void montaItens();
    void montaPagamentos();
    void montaResponsavel();

    db::Connection* m_conexao;
    std::optional<Servicos> m_servicos;
    std::optional<LojaManager> m_loja;
    Currency m_vlProdutos, m_vlDescontos;
    QString m_fonteIBPT;
    QString m_login;
};

} // namespace manager
