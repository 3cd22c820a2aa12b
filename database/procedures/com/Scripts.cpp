// The call scripts and their questions, the feedback types and the fixed
// recipients of the dissatisfaction e-mail.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;
const QString idScript = QStringLiteral("@idScript");
const QString dsTitulo = QStringLiteral("@dsTitulo");
const QString flDesativado = QStringLiteral("@flDesativado");
const QString idUsuario = QStringLiteral("@idUsuario");
const QString idScriptPergunta = QStringLiteral("@idScriptPergunta");
const QString nnOrdem = QStringLiteral("@nnOrdem");
const QString dsPergunta = QStringLiteral("@dsPergunta");
const QString flNPS = QStringLiteral("@flNPS");
const QString idTipoFeedback = QStringLiteral("@idTipoFeedback");
const QString dsTipoFeedback = QStringLiteral("@dsTipoFeedback");
const QString flNegativo = QStringLiteral("@flNegativo");
const QString idScriptEmail = QStringLiteral("@idScriptEmail");
const QString dsIdentificacao = QStringLiteral("@dsIdentificacao");
const QString dsEmail = QStringLiteral("@dsEmail");

constexpr int TamanhoTitulo = 100;
constexpr int TamanhoPergunta = 200;
constexpr int TamanhoTipoFeedback = 200;
constexpr int TamanhoIdentificacao = 200;
constexpr int TamanhoEmail = 250;

// A text that must be there and fit its column: nothing is cut short.
bool textoValido(const QString& t, int tamanho) { return !t.isEmpty() && t.size() <= tamanho; }

void respondeLinhas(ProcContext& c, qint64 linhas, qint64 chave) { c.setRetorno(linhas == 1 ? QVariant(chave) : QVariant(-1)); }

bool perguntaRespondida(ProcContext& c, qint64 pergunta) {
    return !c.scalar(QStringLiteral("SELECT 1 FROM comPosVendaResposta WHERE idScriptPergunta = :p LIMIT 1"), {{QStringLiteral("p"), pergunta}})
                .isNull();
}

void registraScripts() {
    db::ProcRegistry::add(QStringLiteral("SPIcomScriptAtendimento"), {idScript, dsTitulo, flDesativado, idUsuario}, [](ProcContext& c) {
        const QString titulo = texto(c, dsTitulo);
        if (!textoValido(titulo, TamanhoTitulo)) return c.setRetorno(-1);
        const QVariant id = c.scalar(QStringLiteral("INSERT INTO comScriptAtendimento (dsTitulo, flDesativado, idUsuario) "
                                                    "VALUES (:t, :d, :u) RETURNING idScript"),
                                     {{QStringLiteral("t"), titulo},
                                      {QStringLiteral("d"), flag(c, flDesativado)},
                                      {QStringLiteral("u"), chaveOuNula(c, idUsuario)}});
        c.out(idScript, id);
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPUcomScriptAtendimento"), {idScript, dsTitulo, flDesativado}, [](ProcContext& c) {
        const QString titulo = texto(c, dsTitulo);
        const qint64 id = chave(c, idScript);
        if (!textoValido(titulo, TamanhoTitulo)) return c.setRetorno(-1);
        respondeLinhas(c,
                       c.exec(QStringLiteral("UPDATE comScriptAtendimento SET dsTitulo = :t, flDesativado = :d WHERE idScript = :id"),
                              {{QStringLiteral("t"), titulo}, {QStringLiteral("d"), flag(c, flDesativado)}, {QStringLiteral("id"), id}})
                           .rowsAffected,
                       id);
    });

    // A script whose questions calls answered stays (it can be deactivated):
    // deleting it would leave those answers without their question.
    db::ProcRegistry::add(QStringLiteral("SPDcomScriptAtendimento"), {idScript}, [](ProcContext& c) {
        const qint64 id = chave(c, idScript);
        const bool usado = !c.scalar(QStringLiteral("SELECT 1 FROM comPosVendaResposta R "
                                                    "JOIN comScriptPergunta P ON P.idScriptPergunta = R.idScriptPergunta "
                                                    "WHERE P.idScript = :s LIMIT 1"),
                                     {{QStringLiteral("s"), id}})
                                 .isNull();
        if (id <= 0 || usado) return c.setRetorno(-1);
        c.exec(QStringLiteral("DELETE FROM comScriptPergunta WHERE idScript = :s"), {{QStringLiteral("s"), id}});
        respondeLinhas(c, c.exec(QStringLiteral("DELETE FROM comScriptAtendimento WHERE idScript = :s"), {{QStringLiteral("s"), id}}).rowsAffected,
                       id);
    });
}

void registraPerguntas() {
    db::ProcRegistry::add(QStringLiteral("SPIcomScriptPergunta"), {idScriptPergunta, idScript, nnOrdem, dsPergunta, flNPS}, [](ProcContext& c) {
        const QString pergunta = texto(c, dsPergunta);
        const qint64 script = chave(c, idScript);
        if (!textoValido(pergunta, TamanhoPergunta) || c.isNull(nnOrdem) ||
            c.scalar(QStringLiteral("SELECT 1 FROM comScriptAtendimento WHERE idScript = :s"), {{QStringLiteral("s"), script}}).isNull())
            return c.setRetorno(-1);
        const QVariant id = c.scalar(QStringLiteral("INSERT INTO comScriptPergunta (idScript, nnOrdem, dsPergunta, flNPS) "
                                                    "VALUES (:s, :o, :p, :n) RETURNING idScriptPergunta"),
                                     {{QStringLiteral("s"), script},
                                      {QStringLiteral("o"), c.inInt(nnOrdem)},
                                      {QStringLiteral("p"), pergunta},
                                      {QStringLiteral("n"), flag(c, flNPS)}});
        c.out(idScriptPergunta, id);
        c.setRetorno(id);
    });

    // A question changes in place, so the answers given to it keep pointing at it.
    db::ProcRegistry::add(QStringLiteral("SPUcomScriptPergunta"), {idScriptPergunta, idScript, nnOrdem, dsPergunta, flNPS}, [](ProcContext& c) {
        const QString pergunta = texto(c, dsPergunta);
        const qint64 id = chave(c, idScriptPergunta);
        if (!textoValido(pergunta, TamanhoPergunta) || c.isNull(nnOrdem)) return c.setRetorno(-1);
        respondeLinhas(c,
                       c.exec(QStringLiteral("UPDATE comScriptPergunta SET nnOrdem = :o, dsPergunta = :p, flNPS = :n "
                                             "WHERE idScriptPergunta = :id AND idScript = :s AND flDesativada = 0"),
                              {{QStringLiteral("o"), c.inInt(nnOrdem)},
                               {QStringLiteral("p"), pergunta},
                               {QStringLiteral("n"), flag(c, flNPS)},
                               {QStringLiteral("id"), id},
                               {QStringLiteral("s"), chave(c, idScript)}})
                           .rowsAffected,
                       id);
    });

    // A question already answered leaves the script deactivated; one nobody
    // answered is deleted.
    db::ProcRegistry::add(QStringLiteral("SPDcomScriptPergunta"), {idScriptPergunta}, [](ProcContext& c) {
        const qint64 id = chave(c, idScriptPergunta);
        const qint64 linhas =
            perguntaRespondida(c, id)
                ? c.exec(QStringLiteral("UPDATE comScriptPergunta SET flDesativada = 1 WHERE idScriptPergunta = :id AND flDesativada = 0"),
                         {{QStringLiteral("id"), id}})
                      .rowsAffected
                : c.exec(QStringLiteral("DELETE FROM comScriptPergunta WHERE idScriptPergunta = :id AND flDesativada = 0"),
                         {{QStringLiteral("id"), id}})
                      .rowsAffected;
        respondeLinhas(c, linhas, id);
    });
}

void registraTiposFeedback() {
    db::ProcRegistry::add(QStringLiteral("SPIcomTipoFeedback"), {idTipoFeedback, dsTipoFeedback, flNegativo}, [](ProcContext& c) {
        const QString descricao = texto(c, dsTipoFeedback);
        if (!textoValido(descricao, TamanhoTipoFeedback)) return c.setRetorno(-1);
        const QVariant id = c.scalar(QStringLiteral("INSERT INTO comTipoFeedback (dsTipoFeedback, flNegativo) VALUES (:d, :n) "
                                                    "RETURNING idTipoFeedback"),
                                     {{QStringLiteral("d"), descricao}, {QStringLiteral("n"), flag(c, flNegativo)}});
        c.out(idTipoFeedback, id);
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPUcomTipoFeedback"), {idTipoFeedback, dsTipoFeedback, flNegativo}, [](ProcContext& c) {
        const QString descricao = texto(c, dsTipoFeedback);
        const qint64 id = chave(c, idTipoFeedback);
        if (!textoValido(descricao, TamanhoTipoFeedback)) return c.setRetorno(-1);
        respondeLinhas(c,
                       c.exec(QStringLiteral("UPDATE comTipoFeedback SET dsTipoFeedback = :d, flNegativo = :n WHERE idTipoFeedback = :id"),
                              {{QStringLiteral("d"), descricao}, {QStringLiteral("n"), flag(c, flNegativo)}, {QStringLiteral("id"), id}})
                           .rowsAffected,
                       id);
    });

    // A type some feedback was recorded with stays: the feedback keeps its meaning.
    db::ProcRegistry::add(QStringLiteral("SPDcomTipoFeedback"), {idTipoFeedback}, [](ProcContext& c) {
        const qint64 id = chave(c, idTipoFeedback);
        if (!c.scalar(QStringLiteral("SELECT 1 FROM comFeedback WHERE idTipoFeedback = :id LIMIT 1"), {{QStringLiteral("id"), id}}).isNull())
            return c.setRetorno(-1);
        respondeLinhas(c, c.exec(QStringLiteral("DELETE FROM comTipoFeedback WHERE idTipoFeedback = :id"), {{QStringLiteral("id"), id}}).rowsAffected,
                       id);
    });
}

// These two answer 1 for success, as their form reads them.
void registraEmails() {
    db::ProcRegistry::add(QStringLiteral("SPIcomScriptEmail"), {idScriptEmail, dsIdentificacao, dsEmail}, [](ProcContext& c) {
        const QString email = texto(c, dsEmail);
        const QString identificacao = texto(c, dsIdentificacao);
        // An address is one line: a line break would reach the mail's headers.
        if (!textoValido(email, TamanhoEmail) || identificacao.size() > TamanhoIdentificacao ||
            email.contains(QLatin1Char('\r')) || email.contains(QLatin1Char('\n')))
            return c.setRetorno(0);
        const QVariant id = c.scalar(QStringLiteral("INSERT INTO comScriptEmail (dsIdentificacao, dsEmail) VALUES (:i, :e) "
                                                    "RETURNING idScriptEmail"),
                                     {{QStringLiteral("i"), textoOuNulo(c, dsIdentificacao)}, {QStringLiteral("e"), email}});
        c.out(idScriptEmail, id);
        c.setRetorno(1);
    });

    db::ProcRegistry::add(QStringLiteral("SPDcomScriptEmail"), {idScriptEmail}, [](ProcContext& c) {
        const qint64 n = c.exec(QStringLiteral("DELETE FROM comScriptEmail WHERE idScriptEmail = :id"), {{QStringLiteral("id"), chave(c, idScriptEmail)}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? 1 : 0);
    });
}
} // namespace

void registerComScripts() {
    registraScripts();
    registraPerguntas();
    registraTiposFeedback();
    registraEmails();
}

} // namespace database
