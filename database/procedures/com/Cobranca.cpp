// The collection notes of a sale and its compliments and complaints.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;
const QString idObservacaoCobranca = QStringLiteral("@idObservacaoCobranca");
const QString dtObservacao = QStringLiteral("@dtObservacao");
const QString dtLembrete = QStringLiteral("@dtLembrete");
const QString idVenda = QStringLiteral("@idVenda");
const QString idFuncionario = QStringLiteral("@idFuncionario");
const QString dsObservacao = QStringLiteral("@dsObservacao");
const QString idFeedback = QStringLiteral("@idFeedback");
const QString idTipoFeedback = QStringLiteral("@idTipoFeedback");
const QString idUsuario = QStringLiteral("@idUsuario");
const QString flScriptFeedback = QStringLiteral("@flScriptFeedback");
constexpr int TamanhoObservacaoCobranca = 200;
constexpr int TamanhoObservacaoFeedback = 200;

bool existe(ProcContext& c, const QString& sql, qint64 chave) { return !c.scalar(sql, {{QStringLiteral("id"), chave}}).isNull(); }
} // namespace

// These answer 1 for success, as the call centre reads them.
void registerComCobranca() {
    db::ProcRegistry::add(QStringLiteral("SPIcomObservacoesCobranca"),
                          {idObservacaoCobranca, dtObservacao, dtLembrete, idVenda, idFuncionario, dsObservacao}, [](ProcContext& c) {
        const QString texto_ = texto(c, dsObservacao);
        const qint64 venda = chave(c, idVenda);
        if (texto_.isEmpty() || texto_.size() > TamanhoObservacaoCobranca || c.isNull(dtObservacao) || chave(c, idFuncionario) <= 0 ||
            !existe(c, QStringLiteral("SELECT 1 FROM tbgVenda WHERE idVenda = :id"), venda))
            return c.setRetorno(0);
        const QVariant id = c.scalar(QStringLiteral("INSERT INTO comObservacoesCobranca (dtObservacao, dtLembrete, idVenda, idFuncionario, dsObservacao) "
                                                    "VALUES (:o, :l, :v, :f, :t) RETURNING idObservacaoCobranca"),
                                     {{QStringLiteral("o"), c.in(dtObservacao)},
                                      {QStringLiteral("l"), c.in(dtLembrete)},
                                      {QStringLiteral("v"), venda},
                                      {QStringLiteral("f"), chave(c, idFuncionario)},
                                      {QStringLiteral("t"), texto_}});
        c.out(idObservacaoCobranca, id);
        c.setRetorno(1);
    });

    db::ProcRegistry::add(QStringLiteral("SPDcomObservacoesCobranca"), {idObservacaoCobranca}, [](ProcContext& c) {
        const qint64 n = c.exec(QStringLiteral("DELETE FROM comObservacoesCobranca WHERE idObservacaoCobranca = :id"),
                                {{QStringLiteral("id"), chave(c, idObservacaoCobranca)}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? 1 : 0);
    });

    // A feedback recorded as the final evaluation of a call becomes the call's
    // (the first one: the call keeps it).
    db::ProcRegistry::add(QStringLiteral("SPIcomFeedback"), {idFeedback, idVenda, idTipoFeedback, idUsuario, dsObservacao, flScriptFeedback},
                          [](ProcContext& c) {
        const qint64 venda = chave(c, idVenda);
        const QString comentario = texto(c, dsObservacao);
        if (comentario.size() > TamanhoObservacaoFeedback || chave(c, idUsuario) <= 0 ||
            !existe(c, QStringLiteral("SELECT 1 FROM comTipoFeedback WHERE idTipoFeedback = :id"), chave(c, idTipoFeedback)) ||
            !existe(c, QStringLiteral("SELECT 1 FROM tbgVenda WHERE idVenda = :id"), venda))
            return c.setRetorno(0);
        const bool avaliacao = flag(c, flScriptFeedback) == 1;
        const QVariant id = c.scalar(QStringLiteral("INSERT INTO comFeedback (idVenda, idTipoFeedback, idUsuario, dsObservacao, flScriptFeedback, dtRegistro) "
                                                    "VALUES (:v, :t, :u, :o, :s, ") +
                                         c.dialect().now() + QStringLiteral(") RETURNING idFeedback"),
                                     {{QStringLiteral("v"), venda},
                                      {QStringLiteral("t"), chave(c, idTipoFeedback)},
                                      {QStringLiteral("u"), chave(c, idUsuario)},
                                      {QStringLiteral("o"), comentario.isEmpty() ? QVariant() : QVariant(comentario)},
                                      {QStringLiteral("s"), avaliacao ? 1 : 0}});
        if (avaliacao)
            c.exec(QStringLiteral("UPDATE comPosVenda SET idFeedback = :f WHERE idVenda = :v AND idFeedback IS NULL"),
                   {{QStringLiteral("f"), id}, {QStringLiteral("v"), venda}});
        c.out(idFeedback, id);
        c.setRetorno(1);
    });

    // Deleting a call's final evaluation lets it be recorded again.
    db::ProcRegistry::add(QStringLiteral("SPDcomFeedback"), {idFeedback}, [](ProcContext& c) {
        const qint64 id = chave(c, idFeedback);
        c.exec(QStringLiteral("UPDATE comPosVenda SET idFeedback = NULL WHERE idFeedback = :id"), {{QStringLiteral("id"), id}});
        const qint64 n = c.exec(QStringLiteral("DELETE FROM comFeedback WHERE idFeedback = :id"), {{QStringLiteral("id"), id}}).rowsAffected;
        c.setRetorno(n == 1 ? 1 : 0);
    });
}

} // namespace database
