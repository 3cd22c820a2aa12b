/*
 * Changes a user's password digest and stores the pictures shown by the login form and the main
 * window. The two procedures share no data; each takes its input from the call context, runs one
 * statement and answers with a key in @Retorno. Only the password change has a -1 result, for a
 * user that does not exist.
 */
#include "database/Procedures.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;

const QString dsSenha = u"@dsSenha"_s;
const QString dtVencimentoSenha = u"@dtVencimentoSenha"_s;
const QString idPessoa = u"@idPessoa"_s;
const QString imgLogin = u"@imgLogin"_s;
const QString imgPrincipal = u"@imgPrincipal"_s;
const QString dtInicio = u"@dtInicio"_s;
const QString dtFim = u"@dtFim"_s;
const QString cdCor = u"@cdCor"_s;
const QString idImagem = u"@idImagem"_s;

// Digest and expiry are always written together, so a call that leaves out the expiry clears the
// stored one. The digest must be computed before the call, as the value is stored as it comes.
const QString sqlAlteraSenha = u"UPDATE segUsuario SET dsSenha = :s, dtVencimentoSenha = :v "
                               "WHERE idPessoa = :id"_s;

// New password digest and expiry of a user (an empty expiry stays empty).
void SPUsegUsuario2(ProcContext& c) {
    const qint64 n = c.exec(sqlAlteraSenha, {{u"s"_s, c.in(dsSenha)},
                                             {u"v"_s, c.in(dtVencimentoSenha)},
                                             {u"id"_s, c.in(idPessoa)}})
                             .rowsAffected;
    c.setRetorno(n == 1 ? c.in(idPessoa) : QVariant(-1));
}

// Two columns differ from their parameters: @dtFim fills dtFinal and @cdCor fills cdCorLabels.
const QString sqlInsereImagemSistema =
        u"INSERT INTO segImagemSistema (imgLogin, imgPrincipal, dtInicio, dtFinal, "
        "cdCorLabels) VALUES (:l, :p, :i, :f, :c) RETURNING idImagem"_s;

// Pictures of the login form and of the main window for a period.
void SPIsegImagemSistemas(ProcContext& c) {
    // The colour text is cut to its first 50 characters, so a text of 60 loses the last 10 without
    // an error.
    const db::ResultSet r = c.exec(sqlInsereImagemSistema, {{u"l"_s, c.in(imgLogin)},
                                                            {u"p"_s, c.in(imgPrincipal)},
                                                            {u"i"_s, c.in(dtInicio)},
                                                            {u"f"_s, c.in(dtFim)},
                                                            {u"c"_s, c.inText(cdCor).left(50)}});
    const qint64 id = r.cell(0, 0).toLongLong();
    c.out(idImagem, id);
    c.setRetorno(id);
}

} // namespace

void registerSegLogin() {
    db::ProcRegistry::add(u"SPUsegUsuario2"_s, {idPessoa, dtVencimentoSenha, dsSenha},
                          SPUsegUsuario2);
    db::ProcRegistry::add(u"SPIsegImagemSistemas"_s,
                          {idImagem, imgLogin, imgPrincipal, dtInicio, dtFim, cdCor},
                          SPIsegImagemSistemas);
}

} // namespace database
