#pragma once
// What a warranty request is written through besides its form: registering
// it, editing it (with a status change), finalising, deactivating and
// deleting it. Each action is one transaction: the request's change first,
// then its note, the notification and the sale event, so a refusal or a
// failure anywhere leaves nothing written. The rights are checked here, where
// the rows are written.
#include "platform/db/Connection.h"
#include "platform/db/Currency.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace garantias {

// Statuses the program gives a meaning to.
inline constexpr int StatusNova = 1;
inline constexpr int StatusEnviadaLoja = 7;
inline constexpr int StatusFinalizada = 8;
inline constexpr int StatusDesativada = 9;
// A request on a sale; any other type is on a store's product.
inline constexpr int TipoSolicitacaoVenda = 1;

// Rights of the flow.
inline constexpr int OpRegistrar = 100000131;
inline constexpr int OpExcluir = 100000132;
inline constexpr int OpAlterarStatus = 100000149;
inline constexpr int OpDesativar = 100000154;
inline constexpr int OpFinalizar = 100000223;
inline constexpr int OpIncluirNota = 100000224;
inline constexpr int OpRemoverNota = 100000234;
inline constexpr int OpGerarCredito = 100000269;
inline constexpr int OpCancelarCredito = 100000270;

// A note holds at most this many characters; a credit's note is its
// description followed by " | Crédito: " and the amount, so the description
// leaves room for both.
inline constexpr int TamanhoNota = 250;
inline constexpr int TamanhoDescricaoCredito = TamanhoNota - 30;

inline constexpr int EventoGarantia = 12;
inline constexpr int NotificacaoGarantia = 2;

// Who acts, when (the server's clock) and which rights the user holds.
struct Agente {
    int idUsuario = 0;
    QDateTime quando;
    std::function<bool(int)> possui;
};

// The fields of a request as the form edits them.
struct Dados {
    int idTipoSolicitacao = TipoSolicitacaoVenda;
    int idVenda = 0;
    int idNota = 0;
    int idProduto = 0;
    int idLoja = 0;
    QString dsObservacao;
    QString dsObservacaoGarantia;
    QList<int> partes;
    QList<int> avarias;
};

// The occurrence a new request is recorded with.
struct Ocorrencia {
    int idTipoOcorrencia = 0;
    QDate dia;
};

// The outcome of an action: done, or the reason it was refused (nothing written).
struct Resultado {
    bool ok = false;
    QString mensagem;
    int idSolicitacao = 0;
};

// A new request in status 1, with its occurrence, the sale event (a request on
// a sale) and its parts and damages.
Resultado Registra(db::Connection& conn, const Agente& a, const Dados& d, const Ocorrencia& o);
// Rewrites the request; a new status needs OpAlterarStatus and writes its
// note, its notification (to 7 or 9) and its sale event. A request in a
// finalising status is not edited. Parts and damages are saved as a difference.
Resultado Altera(db::Connection& conn, const Agente& a, int idSolicitacao, const Dados& d,
                 int idStatusNovo);
// Status 7 to 8.
Resultado Finaliza(db::Connection& conn, const Agente& a, int idSolicitacao);
// Any status to 9, with the justification as the note.
Resultado Desativa(db::Connection& conn, const Agente& a, int idSolicitacao,
                   const QString& justificativa);
Resultado Exclui(db::Connection& conn, const Agente& a, int idSolicitacao);

// "ALTERADO STATUS DE <de> PARA <para>"
QString NotaMudancaStatus(const QString& de, const QString& para);

// A note typed by the user (OpIncluirNota), confidential or not.
Resultado IncluiNota(db::Connection& conn, const Agente& a, int idSolicitacao, const QString& texto,
                     bool confidencial);
// Removes a note (OpRemoverNota); a confidential note of another user is not
// the acting user's to see, nor to remove.
Resultado RemoveNota(db::Connection& conn, const Agente& a, int idHistorico);

// What a credit on the request's sale may still reach: the sale's total
// (products less discounts) and the value of the sale's first line of the
// request's product (quantity times price, less its discount), each less
// what payment lines already spent of the sale's credit.
struct LimitesCredito {
    Currency vlTotalVenda;
    Currency vlTotalCredito;
};
LimitesCredito Limites(db::Connection& conn, int idSolicitacao);
// Why a credit of `valor` with `descricao` cannot be given, or empty when it
// can. A value equal to a limit passes.
QString RecusaCredito(Currency valor, const QString& descricao, const LimitesCredito& limites);
// "1234,50": an amount as the credit notes write it.
QString TextoValor(Currency valor);

// Gives the request's sale a credit (OpGerarCredito) with the note
// "<descricao> | Crédito: <valor>". The sale is read and locked here: a sale
// that already has a credit (given meanwhile from another window too), a sale
// of a store not linked to the user, or a value past the limits is refused.
Resultado GeraCredito(db::Connection& conn, const Agente& a, int idSolicitacao, Currency valor,
                      const QString& descricao, const QString& nmLogin);
// Takes the sale's credit back (OpCancelarCredito) with the note
// "Cancelado Crédito | Crédito: <valor>"; refused when the sale has none now.
Resultado CancelaCredito(db::Connection& conn, const Agente& a, int idSolicitacao,
                         const QString& nmLogin);

// Whether `idLoja` is one of the stores the user works for.
bool LojaDoUsuario(db::Connection& conn, int idUsuario, int idLoja);

} // namespace garantias
