#pragma once
// The coupon (CF-e SAT/MF-e) client of the fiscal-document manager's local
// agent: the fiscal module's state, the coupon's tx2 document built from the
// sale, its emission, cancellation, printing and e-mailing, the DANFE in the
// cloud and the coupon questions of the sale screens.
//
// It may run on the wait form's worker thread: every database read or write
// and every message is handed to the main thread (fiscal/ThreadPrincipal.h),
// the peer is called on the calling thread, and never while the main
// connection has a transaction open. The operations are spread over files by
// topic (CFe*.cpp); each topic declares its part below.
#include "ServicosManager.h"
#include "Tx2.h"
#include "fiscal/ibpt/IBPT.h"
#include "platform/db/Currency.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace db {
class Connection;
}

namespace manager {

// The agent's connection failures, as the user is told.
inline const QString MsgNeverStop =
        QStringLiteral("Verifique se o 'NeverStop das Óticas Zorvi' está em execução");
// The same followed by what it means for the shop.
inline const QString MsgAgenteParado = MsgNeverStop + QStringLiteral(".\r\r") + ExplicacaoAgente;
// The first line of every failure of the module's status.
inline const QString MsgErroStatus = QStringLiteral("Erro ao verificar status do MFe");

// The user stopped the wait for the module's status: nothing was sent.
class ConsultaCancelada : public ivelo::Exception {
public:
    explicit ConsultaCancelada(const QString& m) : ivelo::Exception(m) {}
};

class TCFe {
public:
    // Works on the main connection and the manager of the database's properties.
    TCFe();
    // Tests and callers with a connection or endpoints of their own.
    TCFe(db::Connection* conexao, std::optional<Servicos> servicos);
    virtual ~TCFe();
    TCFe(const TCFe&) = delete;
    TCFe& operator=(const TCFe&) = delete;

    int idVenda = 0;
    // The tx2 lines of the document last built.
    QStringList CupomFiscal;
    QString infCPL;
    // The last reply of the agent.
    QString Res;
    // The access key of the last coupon in the fiscal module's memory.
    QString chCupomNovo;
    Currency vlTotalIBPT;

    // The number of item lines the caller expects the coupon to carry; the
    // document is refused when the sale's items differ. -1: not given.
    int qtItensEsperada = -1;
    // The module needs a moment to register a coupon just sent before its
    // memory is read.
    int EsperaMemoriaMs = 4000;
    // The on-line estimate of an item's approximate taxes: the IBPT service
    // (tests put a fake in its place).
    std::function<ibpt::TImpIBPT(const ibpt::ProdutoIBPT&)> ConsultaIBPT;

    // ---- coupons of a sale (CFeCupons.cpp)
    // Access key of the sale's newest coupon, or empty.
    QString UltimoCupomVenda(int cdVenda);
    // Key of the sale's newest valid coupon (emitted, not cancelled), or 0.
    int CupomVenda(int idVenda);
    // Access key of the sale's coupon with the newest emission event, or empty.
    QString BuscaCupom(int cdVenda);
    // Cancels the coupon `idCupom` of the sale at the agent and records it.
    bool CancelarCupomFiscal(int cdVenda, int idCupom, const QString& dsMotivo);
    bool ImprimirCFe(int cdVenda);
    bool EnviarCFeEmail(int cdVenda, const QString& email);
    QString ConsultaNumeroCFeOffline(const QString& chCupomFiscal);
    // The cloud address of the coupon's DANFE, or the reason there is none.
    QString BaixaDanfe(int idVenda);

    // ---- fiscal module and emission (CFe.cpp)
    // True when the module answers and is on line; otherwise raises why
    // (ConsultaCancelada when Cancelado answered true during the wait).
    bool StatusMFe();
    // Asked while the status is awaited; true drops the wait.
    std::function<bool()> Cancelado;
    // Asked just before the coupon is sent (on the calling thread): false
    // stops the emission with nothing sent (ConsultaCancelada).
    std::function<bool()> Envia;
    QString UltimoCFeMemoria();
    // The result is left in Local->flEmitiu.
    void EmitirCFe(int cdVenda);

    // ---- the document (CFeDocumento.cpp)
    // Reads the sale and builds its coupon document (and CupomFiscal,
    // infCPL, vlTotalIBPT). Raises "Erro ao listar produtos" when the items
    // are not the expected count.
    DocumentoCFe MontaDocumento(int cdVenda);

    // The longest cancellation reason the coupon's event can hold.
    static int TamanhoMaximoMotivo();

    // ---- card-payment integrator (CFeIntegrador.cpp)
    // Setting with the payment validator's access key of the fiscal answers (a secret).
    static inline const QString ChaveValidadorConfiguracao = QStringLiteral("PaymentValidatorKey");
    static QString ChaveAcessoValidadorConfigurada();
    // Announces a payment; the integrator's payment id, or 0.
    int EnviarPagamento(int cdVenda, bool flHabilitarMultiplosPagamentos, Currency vlForma,
                        const QString& nnDocumento, const QString& ChaveAcessoValidador,
                        const QString& ChaveRequisicao, const QString& Estabelecimento,
                        const QString& SerialPOS, const QString& CNPJ, const QString& IcmsBase,
                        int Ordem);
    // "authorisation,NSU,instalments,amount", or empty while not paid.
    QString VerificaStatusPagamento(int cdPagamento, const QString& nnDocumento,
                                    const QString& ChaveAcessoValidador, const QString& CNPJ);
    // Ties a paid card payment to the coupon; false when the integrator refused.
    bool RespostaFiscal(const QString& idEnvioPagamento, const QString& idCupom,
                        const QString& nnDocumento, const QString& idFila, const QString& chCupom,
                        const QString& cdNSU, const QString& cdAutorizacao, const QString& Bandeira,
                        const QString& Administradora, const QString& CNPJ);
    // The fiscal answers of the sale's card payments still without one for
    // the coupon issued; true when none was refused.
    bool EnviaRespostasFiscais(int cdVenda);

protected:
    void EnviaCupom(const QString& documento);

    const Servicos& servicos();
    db::Connection& conexao() const { return *m_conexao; }
    // Refuses a call to the peer while the main connection has a transaction
    // open: the peer's answer must never ride on a write that may roll back.
    void semTransacaoAberta() const;
    // Records a coupon with its first event (1 emitted, 7 not confirmed).
    void gravaCupom(const QString& numero, const QString& chave, int tipoEvento,
                    const QString& evento);
    void mensagemErro(const QString& texto);
    // One message to the card-payment integrator through the agent, outside
    // any transaction; the reply, also kept in Res. A connection that fails
    // is told as the agent not running.
    const QString& enviaIntegrador(const Campos& campos);

private:
    db::Connection* m_conexao;
    std::optional<Servicos> m_servicos;
};

} // namespace manager
