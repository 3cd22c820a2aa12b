// The collection notes of a sale and its compliments and complaints.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;
const QString idObservacaoCobranca = u"@idObservacaoCobranca"_s;
const QString dtObservacao = u"@dtObservacao"_s;
const QString dtLembrete = u"@dtLembrete"_s;
const QString idVenda = u"@idVenda"_s;
const QString idFuncionario = u"@idFuncionario"_s;
const QString dsObservacao = u"@dsObservacao"_s;
const QString idFeedback = u"@idFeedback"_s;
const QString idTipoFeedback = u"@idTipoFeedback"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString flScriptFeedback = u"@flScriptFeedback"_s;
constexpr int TamanhoObservacaoCobranca = 200;
constexpr int TamanhoObservacaoFeedback = 200;

bool existe(ProcContext& c, const QString& sql, qint64 chave) {
    return !c.scalar(sql, {{u"id"_s, chave}}).isNull();
}

const QString sqlExisteVenda = u"SELECT 1 FROM tbgVenda WHERE idVenda = :id"_s;
const QString sqlInsereObservacao =
        u"INSERT INTO comObservacoesCobranca (dtObservacao, dtLembrete, idVenda, "
        "idFuncionario, dsObservacao) VALUES (:o, :l, :v, :f, :t) "
        "RETURNING idObservacaoCobranca"_s;

void SPIcomObservacoesCobranca(ProcContext& c) {
    const QString texto_ = texto(c, dsObservacao);
    const qint64 venda = chave(c, idVenda);
    if (texto_.isEmpty() || texto_.size() > TamanhoObservacaoCobranca || c.isNull(dtObservacao) ||
        chave(c, idFuncionario) <= 0 || !existe(c, sqlExisteVenda, venda))
        return c.setRetorno(0);
    const QVariant id = c.scalar(sqlInsereObservacao, {{u"o"_s, c.in(dtObservacao)},
                                                       {u"l"_s, c.in(dtLembrete)},
                                                       {u"v"_s, venda},
                                                       {u"f"_s, chave(c, idFuncionario)},
                                                       {u"t"_s, texto_}});
    c.out(idObservacaoCobranca, id);
    c.setRetorno(1);
}

const QString sqlExcluiObservacao =
        u"DELETE FROM comObservacoesCobranca WHERE idObservacaoCobranca = :id"_s;

void SPDcomObservacoesCobranca(ProcContext& c) {
    const qint64 n =
            c.exec(sqlExcluiObservacao, {{u"id"_s, chave(c, idObservacaoCobranca)}}).rowsAffected;
    c.setRetorno(n == 1 ? 1 : 0);
}

const QString sqlExisteTipoFeedback = u"SELECT 1 FROM comTipoFeedback WHERE idTipoFeedback = :id"_s;
const QString sqlInsereFeedback =
        u"INSERT INTO comFeedback (idVenda, idTipoFeedback, idUsuario, dsObservacao, "
        "flScriptFeedback, dtRegistro) VALUES (:v, :t, :u, :o, :s, "_s;
const QString sqlLigaFeedback =
        u"UPDATE comPosVenda SET idFeedback = :f WHERE idVenda = :v AND idFeedback IS NULL"_s;

// A feedback recorded as the final evaluation of a call becomes the call's
// (the first one: the call keeps it).
void SPIcomFeedback(ProcContext& c) {
    const qint64 venda = chave(c, idVenda);
    const QString comentario = texto(c, dsObservacao);
    if (comentario.size() > TamanhoObservacaoFeedback || chave(c, idUsuario) <= 0 ||
        !existe(c, sqlExisteTipoFeedback, chave(c, idTipoFeedback)) ||
        !existe(c, sqlExisteVenda, venda))
        return c.setRetorno(0);
    const bool avaliacao = flag(c, flScriptFeedback) == 1;
    const QVariant id =
            c.scalar(sqlInsereFeedback + c.dialect().now() + u") RETURNING idFeedback"_s,
                     {{u"v"_s, venda},
                      {u"t"_s, chave(c, idTipoFeedback)},
                      {u"u"_s, chave(c, idUsuario)},
                      {u"o"_s, comentario.isEmpty() ? QVariant() : QVariant(comentario)},
                      {u"s"_s, avaliacao ? 1 : 0}});
    if (avaliacao) c.exec(sqlLigaFeedback, {{u"f"_s, id}, {u"v"_s, venda}});
    c.out(idFeedback, id);
    c.setRetorno(1);
}

const QString sqlSoltaFeedback =
        u"UPDATE comPosVenda SET idFeedback = NULL WHERE idFeedback = :id"_s;
const QString sqlExcluiFeedback = u"DELETE FROM comFeedback WHERE idFeedback = :id"_s;

// Deleting a call's final evaluation lets it be recorded again.
void SPDcomFeedback(ProcContext& c) {
    const qint64 id = chave(c, idFeedback);
    c.exec(sqlSoltaFeedback, {{u"id"_s, id}});
    const qint64 n = c.exec(sqlExcluiFeedback, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? 1 : 0);
}

} // namespace

// These answer 1 for success, as the call centre reads them.
void registerComCobranca() {
    db::ProcRegistry::add(
            u"SPIcomObservacoesCobranca"_s,
            {idObservacaoCobranca, dtObservacao, dtLembrete, idVenda, idFuncionario, dsObservacao},
            SPIcomObservacoesCobranca);
    db::ProcRegistry::add(u"SPDcomObservacoesCobranca"_s, {idObservacaoCobranca},
                          SPDcomObservacoesCobranca);
    db::ProcRegistry::add(
            u"SPIcomFeedback"_s,
            {idFeedback, idVenda, idTipoFeedback, idUsuario, dsObservacao, flScriptFeedback},
            SPIcomFeedback);
    db::ProcRegistry::add(u"SPDcomFeedback"_s, {idFeedback}, SPDcomFeedback);
}

} // namespace database
