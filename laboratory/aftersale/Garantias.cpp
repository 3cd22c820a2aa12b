/*
 * Carries out the actions on a warranty request in the database: create, change, finish,
 * deactivate, delete, add or remove notes, and give or cancel the credit on its sale. Apart from
 * Altera, whose permission depends on the stored status, the actions check the user's permission
 * before touching the database. Those that write several things run inside semRecusa with a
 * TransactionGuard, so a refusal, returned or thrown, leaves before Commit and keeps the request,
 * its notes, events and notifications consistent. The outcome goes back as a Resultado with
 * success, message and key.
 */
#include "Garantias.h"
#include "database/procedures/tbg/VendaCredito.h"
#include "platform/db/StoredProc.h"

using namespace Qt::StringLiterals;

namespace garantias {

namespace {

// The request as the actions read it, locked for the action.
struct Atual {
    // Stays false when no row was found; the other fields then hold only their defaults, so
    // callers test it first.
    bool existe = false;
    int idVenda = 0;
    int idUsuario = 0;
    int idStatus = 0;
    QString numero;
    QString dsStatus;
    // Taken from the status row, not from the request: it says that the status closes the request,
    // and altera then refuses any change.
    bool flFinaliza = false;
};

// Call it inside the caller's transaction, since the row lock lasts no longer than that. The lock
// keeps another session from changing the status between the test and the write.
Atual leAtual(db::Connection& conn, int idSolicitacao) {
    db::Params p;
    p.ParamByName(u"id"_s).Value = idSolicitacao;
    const db::ResultSet r = conn.execute(
            u"SELECT S.idVenda, S.idUsuario, S.idStatus, S.cdSolicitacao, ST.dsStatus, "
            u"ST.flFinaliza FROM comSolicitacaoGarantia S "
            "JOIN comStatusSolicitacaoGarantia ST ON ST.idStatusSolicitacao = S.idStatus WHERE S.idSolicitacao = :id"_s +
                    conn.dialect().forUpdate(),
            p);
    if (r.rowCount() == 0) return {};
    // Values are matched by position, so the SELECT columns, these cells and the fields of Atual
    // must stay in the same order. A request without a sale has a null idVenda, which toInt turns
    // into 0.
    return {true,
            r.cell(0, 0).toInt(),
            r.cell(0, 1).toInt(),
            r.cell(0, 2).toInt(),
            r.cell(0, 3).toString().trimmed(),
            r.cell(0, 4).toString().trimmed(),
            r.cell(0, 5).toInt() != 0};
}

// A status that is not in the table gives an empty text.
QString descricaoStatus(db::Connection& conn, int idStatus) {
    db::Params p;
    p.ParamByName(u"s"_s).Value = idStatus;
    return conn
            .scalar(u"SELECT dsStatus FROM comStatusSolicitacaoGarantia WHERE idStatusSolicitacao = :s"_s,
                    p)
            .toString()
            .trimmed();
}

// The key is 0 in a refusal, so callers must look at the success flag before using it.
Resultado recusa(const QString& mensagem) { return {false, mensagem, 0}; }

// Adds a history note signed by the acting user. It opens no transaction of its own: the callers
// hold one, so the note is kept or dropped together with the change it tells of.
void nota(db::Connection& conn, const Agente& a, int idSolicitacao, const QString& texto,
          bool confidencial = false) {
    db::StoredProc sp(&conn, u"SPIcomHistoricoSolicitacaoGarantia2"_s);
    // Set as input and output because the procedure creates the key; nothing here reads it back.
    sp.ParamByName(u"@idHistorico"_s).Direction = db::ParamDirection::InputOutput;
    sp.ParamByName(u"@dsHistorico"_s).Value = texto;
    sp.ParamByName(u"@idUsuario"_s).Value = a.idUsuario;
    sp.ParamByName(u"@idSolicitacao"_s).Value = idSolicitacao;
    sp.ParamByName(u"@flConfidencial"_s).Value = confidencial;
    sp.ExecProc();
    // A refusal here leaves as a db::Recusa that semRecusa turns into the user's message, so the
    // helpers need not return a result.
    sp.ExigeAceite(u"A nota da solicitação não pôde ser gravada."_s);
}

void notifica(db::Connection& conn, const Atual& s, int idSolicitacao) {
    db::StoredProc sp(&conn, u"SPIproNotificacao"_s);
    sp.ParamByName(u"@idNotificacao"_s).Value = QVariant();
    // The notice goes to the user stored with the request, who registered it, and not to the one
    // performing the action.
    sp.ParamByName(u"@idUsuarioNotifica"_s).Value = s.idUsuario;
    sp.ParamByName(u"@idTipoNotificacao"_s).Value = NotificacaoGarantia;
    sp.ParamByName(u"@idChaveTabela"_s).Value = idSolicitacao;
    sp.ExecProc();
    sp.ExigeAceite(u"A notificação da solicitação não pôde ser gravada."_s);
}

// A request without a sale has no sale event.
void evento(db::Connection& conn, const Agente& a, int idVenda, const QString& texto) {
    if (idVenda <= 0) return;
    db::StoredProc sp(&conn, u"SPItbgEventoVenda2"_s);
    sp.ParamByName(u"@idEvento"_s).Direction = db::ParamDirection::InputOutput;
    sp.ParamByName(u"@idVenda"_s).Value = idVenda;
    sp.ParamByName(u"@idPessoa"_s).Value = a.idUsuario;
    sp.ParamByName(u"@idTipoEvento"_s).Value = EventoGarantia;
    // The time comes with the agent instead of being read from a clock here.
    sp.ParamByName(u"@dtEvento"_s).Value = a.quando;
    sp.ParamByName(u"@dsEvento"_s).Value = texto;
    sp.ExecProc();
    sp.ExigeAceite(u"O evento da venda não pôde ser gravado."_s);
}

// Reports a refusal as false instead of throwing, so that finaliza and desativa can each give
// their own message.
bool mudaStatus(db::Connection& conn, int idSolicitacao, int idStatus) {
    db::StoredProc sp(&conn, u"SPUcomStatusSolicitacao"_s);
    sp.ParamByName(u"@idSolicitacao"_s).Value = idSolicitacao;
    sp.ParamByName(u"@idStatus"_s).Value = idStatus;
    sp.ExecProc();
    return sp.Sucesso();
}

// The page and Dados use 0 for "none"; this sends it as NULL, so nulo(0) becomes NULL and nulo(42)
// stays 42. Negative keys become NULL as well.
QVariant nulo(int chave) { return chave > 0 ? QVariant(chave) : QVariant(); }
// Only a text without characters becomes NULL; one made of spaces is sent as it is.
QVariant nulo(const QString& texto) { return texto.isEmpty() ? QVariant() : QVariant(texto); }

// Shared by the insert and the update, so both procedures get the request's data under the same
// rules. A new field of Dados that must be saved goes here once.
void parametros(db::StoredProc& sp, const Dados& d) {
    sp.ParamByName(u"@idVenda"_s).Value = nulo(d.idVenda);
    sp.ParamByName(u"@idNota"_s).Value = nulo(d.idNota);
    sp.ParamByName(u"@idProduto"_s).Value = d.idProduto;
    sp.ParamByName(u"@idLoja"_s).Value = nulo(d.idLoja);
    sp.ParamByName(u"@dsObservacao"_s).Value = nulo(d.dsObservacao);
    sp.ParamByName(u"@dsObservacaoGarantia"_s).Value = nulo(d.dsObservacaoGarantia);
    sp.ParamByName(u"@nmRazaoSocial"_s).Value = QVariant();
    sp.ParamByName(u"@idTipoSolicitacao"_s).Value = d.idTipoSolicitacao;
}

// The ticks of one list saved as a difference: keys no longer ticked go,
// newly ticked ones come, the others keep their rows.
void gravaMarcas(db::Connection& conn, int idSolicitacao, const QString& tabela,
                 const QString& coluna, const QList<int>& marcadas) {
    // With 1, 2 and 3 stored and 2, 3 and 5 ticked, 1 is deleted, 5 is inserted, and 2 and 3 are
    // not touched. An empty selection deletes every row of the request in this table.
    db::Params p;
    p.ParamByName(u"s"_s).Value = idSolicitacao;
    // Table and column names cannot be bound as parameters, so they are joined into the SQL and
    // must come from literals in the code, as gravaPartesAvarias passes them; the keys are bound.
    const db::ResultSet r = conn.execute(
            u"SELECT "_s + coluna + u" FROM "_s + tabela + u" WHERE idSolicitacao = :s"_s, p);
    QList<int> atuais;
    for (int i = 0; i < r.rowCount(); ++i) atuais << r.cell(i, 0).toInt();
    for (int k : atuais)
        if (!marcadas.contains(k)) {
            db::Params d;
            d.ParamByName(u"s"_s).Value = idSolicitacao;
            d.ParamByName(u"k"_s).Value = k;
            conn.ExecSQL(u"DELETE FROM "_s + tabela + u" WHERE idSolicitacao = :s AND "_s + coluna +
                                 u" = :k"_s,
                         d);
        }
    // The stored keys are not updated as rows are added, so each key may appear only once in
    // marcadas, or it would be inserted twice.
    for (int k : marcadas)
        if (!atuais.contains(k)) {
            db::Params i;
            i.ParamByName(u"s"_s).Value = idSolicitacao;
            i.ParamByName(u"k"_s).Value = k;
            conn.ExecSQL(u"INSERT INTO "_s + tabela + u" (idSolicitacao, "_s + coluna +
                                 u") VALUES (:s, :k)"_s,
                         i);
        }
}

// A new request has no rows yet, so for registra every tick is an insert. The tables and columns
// are the ones the page reads to show the ticks again.
void gravaPartesAvarias(db::Connection& conn, int idSolicitacao, const Dados& d) {
    gravaMarcas(conn, idSolicitacao, u"comSolicitacaoParteOculos"_s, u"idParte"_s, d.partes);
    gravaMarcas(conn, idSolicitacao, u"comSolicitacaoAvaria"_s, u"idAvaria"_s, d.avarias);
}

const QString SemPermissao = u"Sem permissão para esta operação!"_s;
const QString VendaDeOutraLoja = u"A venda informada não é de uma loja do usuário."_s;
const QString LojaDeOutroUsuario = u"A loja informada não está vinculada ao usuário."_s;
const QString SemVenda = u"Somente Solicitação de Venda pode Ser Aberta Aqui"_s;

// A request is filed only on a sale, or a stock, of the user's stores.
QString recusaLoja(db::Connection& conn, const Agente& a, const Dados& d) {
    // With a sale, the store that counts is the one on the sale's own row, and d.idLoja is not
    // consulted. An empty text means the request is accepted.
    if (d.idVenda > 0) {
        db::Params p;
        p.ParamByName(u"v"_s).Value = d.idVenda;
        const int loja =
                conn.scalar(u"SELECT idLoja FROM tbgVenda WHERE idVenda = :v"_s, p).toInt();
        return LojaDoUsuario(conn, a.idUsuario, loja) ? QString() : VendaDeOutraLoja;
    }
    if (d.idLoja > 0 && !LojaDoUsuario(conn, a.idUsuario, d.idLoja)) return LojaDeOutroUsuario;
    return {};
}

// The sale of a request as a credit action finds it, locked until the action ends.
struct VendaCredito {
    int idVenda = 0;
    int idLoja = 0;
    // Kept as a QVariant because null, meaning no credit, has to stay distinct from a credit of
    // zero.
    QVariant vlCredito;
};

// The inner join gives no row for a request without a sale, and none for a request that does not
// exist. Both come back with idVenda 0, which the credit actions answer with SemVenda. Like
// leAtual, it needs the caller's transaction for the lock to hold.
VendaCredito vendaCredito(db::Connection& conn, int idSolicitacao) {
    db::Params p;
    p.ParamByName(u"s"_s).Value = idSolicitacao;
    const db::ResultSet r =
            conn.execute(u"SELECT V.idVenda, V.idLoja, V.vlCredito FROM comSolicitacaoGarantia S "
                         "JOIN tbgVenda V ON V.idVenda = S.idVenda WHERE S.idSolicitacao = :s"_s +
                                 conn.dialect().forUpdate(),
                         p);
    if (r.rowCount() == 0) return {};
    return {r.cell(0, 0).toInt(), r.cell(0, 1).toInt(), r.cell(0, 2)};
}

// Serves both credit actions: an amount gives the credit and a null value takes it away. The login
// is cut to its first 20 characters.
void gravaCredito(db::Connection& conn, int idSolicitacao, int idVenda, const QString& nmLogin,
                  const QVariant& valor) {
    db::StoredProc sp(&conn, u"SPUVenda_vlCredito"_s);
    sp.ParamByName(u"@idVenda"_s).Value = idVenda;
    sp.ParamByName(u"@idSolicitacao"_s).Value = idSolicitacao;
    sp.ParamByName(u"@nmLogin"_s).Value = nmLogin.left(20);
    sp.ParamByName(u"@vlCredito"_s).Value = valor;
    sp.ExecProc();
    sp.ExigeAceite(u"O crédito da venda não pôde ser gravado."_s);
}

} // namespace

// Called with A and B it gives "ALTERADO STATUS DE A PARA B". It stands outside the unnamed
// namespaces so that other code can build the same text.
QString NotaMudancaStatus(const QString& de, const QString& para) {
    return u"ALTERADO STATUS DE "_s + de + u" PARA "_s + para;
}

namespace {

// A refusal of a procedure inside an action ends it with nothing written and
// its text for the user; any other error reaches the caller as it is.
Resultado semRecusa(const std::function<Resultado()>& acao) {
    // When the catch runs, leaving the action has already destroyed its TransactionGuard without a
    // Commit, so what the action had written is undone before the message is returned.
    try {
        return acao();
    } catch (const db::Recusa& r) {
        return recusa(r.Message());
    }
}

Resultado registra(db::Connection& conn, const Agente& a, const Dados& d, const Ocorrencia& o) {
    // The store check only reads, so it can come before the transaction is opened.
    if (const QString r = recusaLoja(conn, a, d); !r.isEmpty()) return recusa(r);
    db::TransactionGuard tx(conn);
    db::StoredProc sp(&conn, u"SPIcomSolicitacaoGarantia"_s);
    sp.ParamByName(u"@idSolicitacao"_s).Direction = db::ParamDirection::InputOutput;
    sp.ParamByName(u"@cdSolicitacao"_s).Direction = db::ParamDirection::InputOutput;
    parametros(sp, d);
    sp.ParamByName(u"@idUsuario"_s).Value = a.idUsuario;
    sp.ParamByName(u"@idStatus"_s).Value = StatusNova;
    sp.ExecProc();
    if (sp.Recusou()) return recusa(u"Tentativa de Inserir falhou!"_s);
    // The key exists only after ExecProc. The occurrence, the ticks and the returned result all
    // depend on it, so the request has to be inserted first.
    const int id = sp.ParamByName(u"@idSolicitacao"_s).Value.toInt();

    db::StoredProc so(&conn, u"SPItbgOcorrencia2"_s);
    so.ParamByName(u"@idOcorrencia"_s).Direction = db::ParamDirection::InputOutput;
    so.ParamByName(u"@idUsuarioRegistro"_s).Value = a.idUsuario;
    // The occurrence is dated by day only, at the start of that day, whatever time the request is
    // saved.
    so.ParamByName(u"@dtOcorrencia"_s).Value = o.dia.startOfDay();
    so.ParamByName(u"@idTipoOcorrencia"_s).Value = o.idTipoOcorrencia;
    so.ParamByName(u"@idVenda"_s).Value = nulo(d.idVenda);
    so.ParamByName(u"@dsObservacao"_s).Value = d.dsObservacao;
    so.ParamByName(u"@idProduto"_s).Value = d.idProduto;
    // Ties the occurrence to the request just created.
    so.ParamByName(u"@idSolicitacaoGarantia"_s).Value = id;
    so.ExecProc();
    so.ExigeAceite(u"A ocorrência da solicitação não pôde ser gravada."_s);
    evento(conn, a, d.idVenda, u"Criação de Solicitação de Garantia"_s);
    gravaPartesAvarias(conn, id, d);
    // Committed once everything is in: if the occurrence, the sale event or a tick fails, the
    // request itself is not kept either.
    tx.Commit();
    return {true, QString(), id};
}

Resultado altera(db::Connection& conn, const Agente& a, int idSolicitacao, const Dados& d,
                 int idStatusNovo) {
    db::TransactionGuard tx(conn);
    // Read and locked before any test, so the decisions below rest on the status stored now and
    // not on the one the form loaded earlier.
    const Atual s = leAtual(conn, idSolicitacao);
    if (!s.existe) return recusa(u"Tentativa de Alterar falhou!"_s);
    if (s.flFinaliza) return recusa(u"Não é possível alterar uma solicitação finalizada."_s);
    // The status permission is needed only when the status sent differs from the stored one, so a
    // user without it can still save other data with the status unchanged.
    const bool mudou = idStatusNovo != s.idStatus;
    if (mudou && !a.possui(OpAlterarStatus)) return recusa(SemPermissao);
    if (const QString r = recusaLoja(conn, a, d); !r.isEmpty()) return recusa(r);
    db::StoredProc sp(&conn, u"SPUcomSolicitacaoGarantia"_s);
    sp.ParamByName(u"@idSolicitacao"_s).Value = idSolicitacao;
    parametros(sp, d);
    sp.ParamByName(u"@idStatus"_s).Value = idStatusNovo;
    sp.ExecProc();
    if (sp.Recusou()) return recusa(u"Tentativa de Alterar falhou!"_s);
    if (mudou) {
        // The old description comes from the row read before the update, the new one from the
        // status table. The same text serves the note and, with the request's number added, the
        // sale event.
        const QString texto = NotaMudancaStatus(s.dsStatus, descricaoStatus(conn, idStatusNovo));
        nota(conn, a, idSolicitacao, texto);
        // Of the status changes made through an edit, only these two notify the request's user;
        // the others leave just the note and the event.
        if (idStatusNovo == StatusEnviadaLoja || idStatusNovo == StatusDesativada)
            notifica(conn, s, idSolicitacao);
        // The event belongs to the sale of the request acted on.
        evento(conn, a, s.idVenda, texto + u" solicitação de garantia Nº: "_s + s.numero);
    }
    // Outside the block above, because ticks may change while the status stays the same.
    gravaPartesAvarias(conn, idSolicitacao, d);
    tx.Commit();
    return {true, QString(), idSolicitacao};
}

Resultado finaliza(db::Connection& conn, const Agente& a, int idSolicitacao) {
    db::TransactionGuard tx(conn);
    const Atual s = leAtual(conn, idSolicitacao);
    // Only a request sent to the store can be finished. One that does not exist gets the same
    // message as one in another status.
    if (!s.existe || s.idStatus != StatusEnviadaLoja)
        return recusa(u"Somente Garantias com Status Enviado a Loja Pode Ser Finalizado!"_s);
    if (!mudaStatus(conn, idSolicitacao, StatusFinalizada))
        return recusa(u"Não foi possível finalizar a solicitação."_s);
    nota(conn, a, idSolicitacao, u"FINALIZAÇÃO DE GARANTIA"_s);
    evento(conn, a, s.idVenda, u"Finalizada a solicitação de garantia Nº: "_s + s.numero);
    tx.Commit();
    return {true, QString(), idSolicitacao};
}

Resultado desativa(db::Connection& conn, const Agente& a, int idSolicitacao,
                   const QString& justificativa) {
    db::TransactionGuard tx(conn);
    const Atual s = leAtual(conn, idSolicitacao);
    // The test on existe comes first, so no status change is tried for a missing request. Unlike
    // finaliza, it sets no condition on the current status.
    if (!s.existe || !mudaStatus(conn, idSolicitacao, StatusDesativada))
        return recusa(u"Não foi possível desativar a solicitação."_s);
    // The justification is stored as the note exactly as it was passed in.
    nota(conn, a, idSolicitacao, justificativa);
    notifica(conn, s, idSolicitacao);
    evento(conn, a, s.idVenda, u"Desativada a solicitação de garantia Nº: "_s + s.numero);
    tx.Commit();
    return {true, QString(), idSolicitacao};
}

} // namespace

Resultado Registra(db::Connection& conn, const Agente& a, const Dados& d, const Ocorrencia& o) {
    if (!a.possui(OpRegistrar)) return recusa(SemPermissao);
    return semRecusa([&] { return registra(conn, a, d, o); });
}

// Asks for no permission here, because whether one is needed depends on the stored status, which
// altera reads under the lock.
Resultado Altera(db::Connection& conn, const Agente& a, int idSolicitacao, const Dados& d,
                 int idStatusNovo) {
    return semRecusa([&] { return altera(conn, a, idSolicitacao, d, idStatusNovo); });
}

Resultado Finaliza(db::Connection& conn, const Agente& a, int idSolicitacao) {
    if (!a.possui(OpFinalizar)) return recusa(SemPermissao);
    return semRecusa([&] { return finaliza(conn, a, idSolicitacao); });
}

Resultado Desativa(db::Connection& conn, const Agente& a, int idSolicitacao,
                   const QString& justificativa) {
    if (!a.possui(OpDesativar)) return recusa(SemPermissao);
    return semRecusa([&] { return desativa(conn, a, idSolicitacao, justificativa); });
}

Resultado Exclui(db::Connection& conn, const Agente& a, int idSolicitacao) {
    if (!a.possui(OpExcluir)) return recusa(SemPermissao);
    // A single procedure does all the work, so there is no transaction to hold, and its refusal is
    // tested directly instead of going through semRecusa.
    db::StoredProc sp(&conn, u"SPDcomSolicitacaoGarantia"_s);
    sp.ParamByName(u"@idSolicitacao"_s).Value = idSolicitacao;
    sp.ExecProc();
    if (sp.Recusou()) return recusa(u"Tentativa de Excluir falhou!"_s);
    return {true, QString(), idSolicitacao};
}

Resultado IncluiNota(db::Connection& conn, const Agente& a, int idSolicitacao, const QString& texto,
                     bool confidencial) {
    if (!a.possui(OpIncluirNota)) return recusa(SemPermissao);
    return semRecusa([&] {
        // The note is the only write, but nota reports a refusal by throwing, so the call still
        // needs semRecusa around it.
        db::TransactionGuard tx(conn);
        nota(conn, a, idSolicitacao, texto, confidencial);
        tx.Commit();
        return Resultado{true, QString(), idSolicitacao};
    });
}

Resultado RemoveNota(db::Connection& conn, const Agente& a, int idHistorico) {
    if (!a.possui(OpRemoverNota)) return recusa(SemPermissao);
    db::Params p;
    p.ParamByName(u"h"_s).Value = idHistorico;
    const db::ResultSet r = conn.execute(
            u"SELECT idUsuario, flConfidencial, idSolicitacao FROM comHistoricoSolicitacaoGarantia WHERE idHistorico = :h"_s,
            p);
    // A confidential note can be removed only by its author: one written by user 7 is refused to
    // user 9, while an ordinary note of user 7 is not. A note that does not exist gets the same
    // message.
    if (r.rowCount() == 0 || (r.cell(0, 1).toInt() != 0 && r.cell(0, 0).toInt() != a.idUsuario))
        return recusa(u"Selecione o Histórico que deseja Remover."_s);
    db::StoredProc sp(&conn, u"SPDcomHistoricoSolicitacaoGarantia"_s);
    sp.ParamByName(u"@idHistorico"_s).Value = idHistorico;
    sp.ExecProc();
    if (sp.Recusou()) return recusa(u"Não foi possível remover o histórico."_s);
    // Returns the key of the request, read before the note was deleted, and not the key of the
    // note.
    return {true, QString(), r.cell(0, 2).toInt()};
}

// What the request may still give: its product line and the sale's total,
// less what payment lines already spent of the sale's credit (a credit given
// again after a cancel never lets more out than the line is worth).
LimitesCredito Limites(db::Connection& conn, int idSolicitacao) {
    const database::LimitesCreditoVenda l = database::LimitesCreditoGarantia(conn, idSolicitacao);
    // The values are given by position: what is left on the sale first, what is left on the
    // product line second.
    return {l.restanteVenda(), l.restanteProduto()};
}

// An empty text means the credit is accepted. Reaching a limit exactly is allowed: with 200 left
// on the product and 150 on the sale, 180 passes the product test and is refused by the sale test,
// while 150 is accepted.
QString RecusaCredito(Currency valor, const QString& descricao, const LimitesCredito& limites) {
    if (valor <= Currency()) return u"O Valor é Obrigatório"_s;
    if (descricao.trimmed().isEmpty()) return u"Informe a Descrição do Crédito"_s;
    if (valor > limites.vlTotalCredito)
        return u" o Crédito Não pode ser Maior que o Valor Vendido do Produto"_s;
    if (valor > limites.vlTotalVenda)
        return u" o Crédito Não pode ser Maior que o Valor Total da Venda"_s;
    return {};
}

// Writes the amount with two decimals and a comma, so 12.5 becomes "12,50".
QString TextoValor(Currency valor) {
    return valor.roundedToCents().toPlainString(2).replace(u'.', u',');
}

Resultado GeraCredito(db::Connection& conn, const Agente& a, int idSolicitacao, Currency valor,
                      const QString& descricao, const QString& nmLogin) {
    if (!a.possui(OpGerarCredito)) return recusa(SemPermissao);
    return semRecusa([&] {
        db::TransactionGuard tx(conn);
        const VendaCredito v = vendaCredito(conn, idSolicitacao);
        if (v.idVenda <= 0) return recusa(SemVenda);
        if (!LojaDoUsuario(conn, a.idUsuario, v.idLoja)) return recusa(VendaDeOutraLoja);
        // Read here, locked: the list row may be older than a credit given since.
        if (!v.vlCredito.isNull())
            return recusa(u"A venda Selecionada Já possui um Crédito Cadastrado!"_s);
        // The limits are worked out after the sale has been locked, so two credits asked for at
        // the same time cannot both be measured against the same remainder.
        if (const QString r = RecusaCredito(valor, descricao, Limites(conn, idSolicitacao));
            !r.isEmpty())
            return recusa(r);
        // Rounded to cents just as TextoValor does for the note, so the stored amount and the one
        // in the history agree.
        gravaCredito(conn, idSolicitacao, v.idVenda, nmLogin, valor.roundedToCents().toVariant());
        nota(conn, a, idSolicitacao, descricao + u" | Crédito: "_s + TextoValor(valor));
        tx.Commit();
        return Resultado{true, QString(), idSolicitacao};
    });
}

Resultado CancelaCredito(db::Connection& conn, const Agente& a, int idSolicitacao,
                         const QString& nmLogin) {
    if (!a.possui(OpCancelarCredito)) return recusa(SemPermissao);
    return semRecusa([&] {
        db::TransactionGuard tx(conn);
        const VendaCredito v = vendaCredito(conn, idSolicitacao);
        if (v.idVenda <= 0) return recusa(SemVenda);
        if (!LojaDoUsuario(conn, a.idUsuario, v.idLoja)) return recusa(VendaDeOutraLoja);
        if (v.vlCredito.isNull())
            return recusa(u"A venda Selecionada NÃO possui um Crédito Cadastrado!"_s);
        // Null, not zero, clears the credit, and GeraCredito can then give a new one on the same
        // sale.
        gravaCredito(conn, idSolicitacao, v.idVenda, nmLogin, QVariant());
        // The amount in the note is the one read before the write; by now the sale no longer holds
        // it.
        nota(conn, a, idSolicitacao,
             u"Cancelado Crédito | Crédito: "_s + TextoValor(Currency::fromVariant(v.vlCredito)));
        tx.Commit();
        return Resultado{true, QString(), idSolicitacao};
    });
}

bool LojaDoUsuario(db::Connection& conn, int idUsuario, int idLoja) {
    db::Params p;
    p.ParamByName(u"u"_s).Value = idUsuario;
    p.ParamByName(u"l"_s).Value = idLoja;
    // Every row found yields 1, so a null can only mean that the user has no link to that store.
    return !conn.scalar(u"SELECT 1 FROM segUsuarioLoja WHERE idPessoa = :u AND idLoja = :l"_s, p)
                    .isNull();
}

} // namespace garantias
