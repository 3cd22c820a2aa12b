#pragma once
// The card-payment integrator behind the local agent: the three messages
// (announce a payment, ask its state, tie it to the coupon issued) as form
// fields posted to the agent's nfce/envia, and the readers of their replies.
// Replies are read by their fields: a word quoted inside an error text never
// passes for an answer.
#include "platform/db/Currency.h"
#include "platform/db/Exception.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace manager::integrador {

using Campos = QList<QPair<QString, QString>>;

inline const QString MsgErroVerificar = QStringLiteral("Erro ao verificar o pagamento");
inline const QString MsgCupomNaoEncontrado = QStringLiteral("Não foi encontrado nenhum CFE!");
inline const QString MsgErroResposta =
        QStringLiteral("Erro ao enviar resposta fiscal, tente novamente");
// A status reply that names a payment but cannot be one (a field missing or
// repeated, no NSU, no instalment, an amount not above zero); %1 is the field.
inline const QString MsgStatusInvalido = QStringLiteral(
        "O integrador respondeu um pagamento inválido (campo %1); o pagamento não foi gravado.");

// A status reply refused for what it says, not for failing to arrive: shown
// to the user rather than silently retried.
class RespostaRecusada : public ivelo::Exception {
public:
    explicit RespostaRecusada(const QString& m) : ivelo::Exception(m) {}
};

struct EnvioPagamento {
    bool flHabilitarMultiplosPagamentos = false;
    Currency vlForma;
    QString nnDocumento, ChaveAcessoValidador, ChaveRequisicao, Estabelecimento, SerialPOS, CNPJ,
            IcmsBase;
    int Ordem = 0;
};
Campos CamposEnviarPagamento(const EnvioPagamento& e);
// The payment id the integrator queued the payment under; 0 when the reply carries none.
int LeIdPagamento(const QString& resposta);

Campos CamposVerificaStatus(int cdPagamento, const QString& nnDocumento,
                            const QString& ChaveAcessoValidador, const QString& CNPJ);
// The terminal's answer to a payment.
struct StatusPagamento {
    QString cdAutorizacao;
    QString cdNSU;
    int qtParcelas = 0;
    Currency vlPago;
    // "autorização,NSU,parcelas,valor" as the wait window keeps it.
    QString Texto() const;
};
// Read by the fields' names (CodigoAutorizacao, Parcelas, Nsu,
// ValorPagamento), wherever they stand. Empty when the payment is not
// complete yet; raises MsgErroVerificar for a reply that is not a state of the
// payment, RespostaRecusada for one that cannot be a payment.
std::optional<StatusPagamento> LeStatusPagamento(const QString& resposta);

struct RespostaFiscalPedido {
    QString nnDocumento, ChaveAcessoValidador, idFila, chCupom, cdNSU, cdAutorizacao, Bandeira,
            Administradora, CNPJ;
    QString ImpressaoFiscal; // already wrapped by ImpressaoFiscal()
};
// The coupon's print text as the fiscal answer carries it: trimmed, inside
// a CDATA section (a "]]>" in the text split so it cannot end the section
// early), without line breaks. Raises MsgCupomNaoEncontrado for an agent error.
QString ImpressaoFiscal(const QByteArray& corpo);
Campos CamposRespostaFiscal(const RespostaFiscalPedido& p);
// The protocol and the return code of an accepted fiscal answer; empty for
// a refusal (an error of the manager, or a reply without those two fields).
struct RespostaFiscalAceita {
    QString nnProtocolo;
    QString cdRetorno;
};
std::optional<RespostaFiscalAceita> LeRespostaFiscal(const QString& resposta);

} // namespace manager::integrador
