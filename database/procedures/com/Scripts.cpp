// The call scripts and their questions, the feedback types and the fixed
// recipients of the dissatisfaction e-mail.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;
// These names are used twice: in the parameter lists given to the registry in registerComScripts,
// and in the procedures that read or set the parameters. Sharing one constant keeps the two
// spellings the same.
const QString idScript = u"@idScript"_s;
const QString dsTitulo = u"@dsTitulo"_s;
const QString flDesativado = u"@flDesativado"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString idScriptPergunta = u"@idScriptPergunta"_s;
const QString nnOrdem = u"@nnOrdem"_s;
const QString dsPergunta = u"@dsPergunta"_s;
const QString flNPS = u"@flNPS"_s;
const QString idTipoFeedback = u"@idTipoFeedback"_s;
const QString dsTipoFeedback = u"@dsTipoFeedback"_s;
const QString flNegativo = u"@flNegativo"_s;
const QString idScriptEmail = u"@idScriptEmail"_s;
const QString dsIdentificacao = u"@dsIdentificacao"_s;
const QString dsEmail = u"@dsEmail"_s;

// Limits in QString units (UTF-16), as textoValido compares them with size(): a character outside
// the basic plane, such as an emoji, counts as 2.
constexpr int TamanhoTitulo = 100;
constexpr int TamanhoPergunta = 200;
constexpr int TamanhoTipoFeedback = 200;
constexpr int TamanhoIdentificacao = 200;
constexpr int TamanhoEmail = 250;

// A text that must be there and fit its column: nothing is cut short.
bool textoValido(const QString& t, int tamanho) { return !t.isEmpty() && t.size() <= tamanho; }

// Turns the row count of a write by key into the return value: 1 row for key 7 returns 7, while 0
// rows (no such key, or a row the WHERE clause left out) returns -1. The callers therefore need no
// lookup beforehand to learn whether the row exists.
void respondeLinhas(ProcContext& c, qint64 linhas, qint64 chave) {
    c.setRetorno(linhas == 1 ? QVariant(chave) : QVariant(-1));
}

// Only existence matters, so the search stops at the first answer.
const QString sqlPerguntaRespondida =
        u"SELECT 1 FROM comPosVendaResposta WHERE idScriptPergunta = :p LIMIT 1"_s;

// The query selects the constant 1, so a null scalar can only mean that no answer was found.
// SPDcomScriptPergunta chooses between deactivating and deleting by this.
bool perguntaRespondida(ProcContext& c, qint64 pergunta) {
    return !c.scalar(sqlPerguntaRespondida, {{u"p"_s, pergunta}}).isNull();
}

// RETURNING yields the new key from the insert itself, so no second query has to find it.
const QString sqlInsereScript =
        u"INSERT INTO comScriptAtendimento (dsTitulo, flDesativado, idUsuario) "
        "VALUES (:t, :d, :u) RETURNING idScript"_s;

// A refused title returns -1 before anything is written. @idScript is output here: the new key
// goes out both there and as the return value.
void SPIcomScriptAtendimento(ProcContext& c) {
    const QString titulo = texto(c, dsTitulo);
    if (!textoValido(titulo, TamanhoTitulo)) return c.setRetorno(-1);
    const QVariant id = c.scalar(sqlInsereScript, {{u"t"_s, titulo},
                                                   {u"d"_s, flag(c, flDesativado)},
                                                   {u"u"_s, chaveOuNula(c, idUsuario)}});
    c.out(idScript, id);
    c.setRetorno(id);
}

// idUsuario is left out on purpose of the SET list's reach: the user stored at the insert stays
// through later changes.
const QString sqlAlteraScript = u"UPDATE comScriptAtendimento SET dsTitulo = :t, flDesativado = :d "
                                "WHERE idScript = :id"_s;

void SPUcomScriptAtendimento(ProcContext& c) {
    const QString titulo = texto(c, dsTitulo);
    const qint64 id = chave(c, idScript);
    if (!textoValido(titulo, TamanhoTitulo)) return c.setRetorno(-1);
    respondeLinhas(c,
                   c.exec(sqlAlteraScript,
                          {{u"t"_s, titulo}, {u"d"_s, flag(c, flDesativado)}, {u"id"_s, id}})
                           .rowsAffected,
                   id);
}

// Answers point at questions and not at scripts, hence the join. It does not filter on
// flDesativada, so an answered question that was since deactivated still keeps its script from
// being deleted.
const QString sqlScriptRespondido =
        u"SELECT 1 FROM comPosVendaResposta R JOIN comScriptPergunta P "
        "ON P.idScriptPergunta = R.idScriptPergunta WHERE P.idScript = :s LIMIT 1"_s;
const QString sqlExcluiPerguntasDoScript = u"DELETE FROM comScriptPergunta WHERE idScript = :s"_s;
const QString sqlExcluiScript = u"DELETE FROM comScriptAtendimento WHERE idScript = :s"_s;

// A script whose questions calls answered stays (it can be deactivated):
// deleting it would leave those answers without their question.
void SPDcomScriptAtendimento(ProcContext& c) {
    const qint64 id = chave(c, idScript);
    const bool usado = !c.scalar(sqlScriptRespondido, {{u"s"_s, id}}).isNull();
    if (id <= 0 || usado) return c.setRetorno(-1);
    // The questions go before the script because their rows refer to it by idScript. The check
    // above has to come first, since this removes every question of the script, deactivated ones
    // included.
    c.exec(sqlExcluiPerguntasDoScript, {{u"s"_s, id}});
    respondeLinhas(c, c.exec(sqlExcluiScript, {{u"s"_s, id}}).rowsAffected, id);
}

const QString sqlExisteScript = u"SELECT 1 FROM comScriptAtendimento WHERE idScript = :s"_s;
const QString sqlInserePergunta =
        u"INSERT INTO comScriptPergunta (idScript, nnOrdem, dsPergunta, flNPS) "
        "VALUES (:s, :o, :p, :n) RETURNING idScriptPergunta"_s;

// Needs a valid text, an order and an existing script. The tests short-circuit, so the script is
// looked up only once the other two pass. Only a missing @nnOrdem is refused; 0 is accepted as an
// order.
void SPIcomScriptPergunta(ProcContext& c) {
    const QString pergunta = texto(c, dsPergunta);
    const qint64 script = chave(c, idScript);
    if (!textoValido(pergunta, TamanhoPergunta) || c.isNull(nnOrdem) ||
        c.scalar(sqlExisteScript, {{u"s"_s, script}}).isNull())
        return c.setRetorno(-1);
    // flDesativada is not among the inserted columns, so a new question starts with that column's
    // default.
    const QVariant id = c.scalar(sqlInserePergunta, {{u"s"_s, script},
                                                     {u"o"_s, c.inInt(nnOrdem)},
                                                     {u"p"_s, pergunta},
                                                     {u"n"_s, flag(c, flNPS)}});
    c.out(idScriptPergunta, id);
    c.setRetorno(id);
}

// idScript is a condition here and not a new value: a question cannot be moved to another script
// this way. A wrong script or a deactivated question matches 0 rows, and the procedure returns -1.
const QString sqlAlteraPergunta =
        u"UPDATE comScriptPergunta SET nnOrdem = :o, dsPergunta = :p, flNPS = :n "
        "WHERE idScriptPergunta = :id AND idScript = :s AND flDesativada = 0"_s;

// A question changes in place, so the answers given to it keep pointing at it.
void SPUcomScriptPergunta(ProcContext& c) {
    const QString pergunta = texto(c, dsPergunta);
    const qint64 id = chave(c, idScriptPergunta);
    if (!textoValido(pergunta, TamanhoPergunta) || c.isNull(nnOrdem)) return c.setRetorno(-1);
    respondeLinhas(c,
                   c.exec(sqlAlteraPergunta, {{u"o"_s, c.inInt(nnOrdem)},
                                              {u"p"_s, pergunta},
                                              {u"n"_s, flag(c, flNPS)},
                                              {u"id"_s, id},
                                              {u"s"_s, chave(c, idScript)}})
                           .rowsAffected,
                   id);
}

// Both this and the delete below require flDesativada = 0, so a question already deactivated is
// neither changed nor removed, and removing it again returns -1.
const QString sqlDesativaPergunta =
        u"UPDATE comScriptPergunta SET flDesativada = 1 WHERE idScriptPergunta = :id AND "
        "flDesativada = 0"_s;
const QString sqlExcluiPergunta =
        u"DELETE FROM comScriptPergunta WHERE idScriptPergunta = :id AND flDesativada = 0"_s;

// A question already answered leaves the script deactivated; one nobody
// answered is deleted.
void SPDcomScriptPergunta(ProcContext& c) {
    const qint64 id = chave(c, idScriptPergunta);
    // Just one of the two statements runs, and both report through the same row count. For an
    // answered question 12 the first call updates 1 row and returns 12; a second call matches 0
    // rows and returns -1. The caller is not told whether the row was deactivated or deleted.
    const qint64 linhas = perguntaRespondida(c, id)
                                  ? c.exec(sqlDesativaPergunta, {{u"id"_s, id}}).rowsAffected
                                  : c.exec(sqlExcluiPergunta, {{u"id"_s, id}}).rowsAffected;
    respondeLinhas(c, linhas, id);
}

const QString sqlInsereTipoFeedback = u"INSERT INTO comTipoFeedback (dsTipoFeedback, "
                                      "flNegativo) VALUES (:d, :n) RETURNING idTipoFeedback"_s;

// Same pattern as the script insert: -1 for an empty or overlong text, else the new key in
// @idTipoFeedback and as the return value.
void SPIcomTipoFeedback(ProcContext& c) {
    const QString descricao = texto(c, dsTipoFeedback);
    if (!textoValido(descricao, TamanhoTipoFeedback)) return c.setRetorno(-1);
    const QVariant id =
            c.scalar(sqlInsereTipoFeedback, {{u"d"_s, descricao}, {u"n"_s, flag(c, flNegativo)}});
    c.out(idTipoFeedback, id);
    c.setRetorno(id);
}

const QString sqlAlteraTipoFeedback =
        u"UPDATE comTipoFeedback SET dsTipoFeedback = :d, flNegativo = :n "
        "WHERE idTipoFeedback = :id"_s;

// The text is checked before the update; an unknown key shows only as 0 rows, which also gives -1.
void SPUcomTipoFeedback(ProcContext& c) {
    const QString descricao = texto(c, dsTipoFeedback);
    const qint64 id = chave(c, idTipoFeedback);
    if (!textoValido(descricao, TamanhoTipoFeedback)) return c.setRetorno(-1);
    respondeLinhas(c,
                   c.exec(sqlAlteraTipoFeedback,
                          {{u"d"_s, descricao}, {u"n"_s, flag(c, flNegativo)}, {u"id"_s, id}})
                           .rowsAffected,
                   id);
}

const QString sqlTipoFeedbackEmUso =
        u"SELECT 1 FROM comFeedback WHERE idTipoFeedback = :id LIMIT 1"_s;
const QString sqlExcluiTipoFeedback = u"DELETE FROM comTipoFeedback WHERE idTipoFeedback = :id"_s;

// A type some feedback was recorded with stays: the feedback keeps its meaning.
void SPDcomTipoFeedback(ProcContext& c) {
    const qint64 id = chave(c, idTipoFeedback);
    // Unlike questions, a type in use has no deactivated state to fall back on here: the call is
    // refused with -1 and the row is left as it was.
    if (!c.scalar(sqlTipoFeedbackEmUso, {{u"id"_s, id}}).isNull()) return c.setRetorno(-1);
    respondeLinhas(c, c.exec(sqlExcluiTipoFeedback, {{u"id"_s, id}}).rowsAffected, id);
}

const QString sqlInsereScriptEmail = u"INSERT INTO comScriptEmail (dsIdentificacao, dsEmail) "
                                     "VALUES (:i, :e) RETURNING idScriptEmail"_s;

// These two answer 1 for success, as their form reads them.

void SPIcomScriptEmail(ProcContext& c) {
    // The address is required, up to 250. The identification may be empty and is refused only
    // above 200.
    const QString email = texto(c, dsEmail);
    const QString identificacao = texto(c, dsIdentificacao);
    // An address is one line: a line break would reach the mail's headers.
    if (!textoValido(email, TamanhoEmail) || identificacao.size() > TamanhoIdentificacao ||
        email.contains(QLatin1Char('\r')) || email.contains(QLatin1Char('\n')))
        return c.setRetorno(0);
    // The local identificacao served only the length check; the insert reads the parameter again
    // through textoOuNulo.
    const QVariant id = c.scalar(sqlInsereScriptEmail,
                                 {{u"i"_s, textoOuNulo(c, dsIdentificacao)}, {u"e"_s, email}});
    c.out(idScriptEmail, id);
    // As the return value is only a success mark, the new key reaches the caller through
    // @idScriptEmail alone.
    c.setRetorno(1);
}

const QString sqlExcluiScriptEmail = u"DELETE FROM comScriptEmail WHERE idScriptEmail = :id"_s;

// Returns 1 when the row was deleted and 0 when the key matched none, so a repeated delete gives
// 0.
void SPDcomScriptEmail(ProcContext& c) {
    const qint64 n =
            c.exec(sqlExcluiScriptEmail, {{u"id"_s, chave(c, idScriptEmail)}}).rowsAffected;
    c.setRetorno(n == 1 ? 1 : 0);
}

} // namespace

// The procedures sit in the unnamed namespace, so other files can reach them only by the names
// registered here. Each list holds the parameters its procedure reads or sets; a parameter newly
// used in a procedure belongs in its list too.
void registerComScripts() {
    db::ProcRegistry::add(u"SPIcomScriptAtendimento"_s,
                          {idScript, dsTitulo, flDesativado, idUsuario}, SPIcomScriptAtendimento);
    // No @idUsuario here, in step with sqlAlteraScript, which leaves that column alone.
    db::ProcRegistry::add(u"SPUcomScriptAtendimento"_s, {idScript, dsTitulo, flDesativado},
                          SPUcomScriptAtendimento);
    db::ProcRegistry::add(u"SPDcomScriptAtendimento"_s, {idScript}, SPDcomScriptAtendimento);
    db::ProcRegistry::add(u"SPIcomScriptPergunta"_s,
                          {idScriptPergunta, idScript, nnOrdem, dsPergunta, flNPS},
                          SPIcomScriptPergunta);
    db::ProcRegistry::add(u"SPUcomScriptPergunta"_s,
                          {idScriptPergunta, idScript, nnOrdem, dsPergunta, flNPS},
                          SPUcomScriptPergunta);
    db::ProcRegistry::add(u"SPDcomScriptPergunta"_s, {idScriptPergunta}, SPDcomScriptPergunta);
    db::ProcRegistry::add(u"SPIcomTipoFeedback"_s, {idTipoFeedback, dsTipoFeedback, flNegativo},
                          SPIcomTipoFeedback);
    db::ProcRegistry::add(u"SPUcomTipoFeedback"_s, {idTipoFeedback, dsTipoFeedback, flNegativo},
                          SPUcomTipoFeedback);
    db::ProcRegistry::add(u"SPDcomTipoFeedback"_s, {idTipoFeedback}, SPDcomTipoFeedback);
    db::ProcRegistry::add(u"SPIcomScriptEmail"_s, {idScriptEmail, dsIdentificacao, dsEmail},
                          SPIcomScriptEmail);
    db::ProcRegistry::add(u"SPDcomScriptEmail"_s, {idScriptEmail}, SPDcomScriptEmail);
}

} // namespace database
