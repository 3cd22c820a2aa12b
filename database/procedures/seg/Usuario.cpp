// Users: a natural person with a login, a password digest and a home shop.
#include "database/Procedures.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
const QString idPessoa = u"@idPessoa"_s;
const QString idPessoaNova = u"@idPessoaNova"_s;
const QString nmLogin = u"@nmLogin"_s;
const QString dsSenha = u"@dsSenha"_s;
const QString dtVencimentoSenha = u"@dtVencimentoSenha"_s;
const QString dtInativo = u"@dtInativo"_s;
const QString idUsuarioCorporativo = u"@idUsuarioCorporativo"_s;
const QString idFuncao = u"@idFuncao"_s;
const QString idUsuarioCadastra = u"@idUsuarioCadastra"_s;
const QString idLoja = u"@idLoja"_s;
const QString idUnidade = u"@idUnidade"_s;
const QString nmLoginConectado = u"@nmLoginConectado"_s;

qint64 conta(db::ProcContext& c, const QString& sql,
             std::initializer_list<std::pair<QString, QVariant>> v) {
    return c.scalar(sql, v).toLongLong();
}

const QString sqlContaLoginEmUso =
        u"SELECT COUNT(*) FROM segUsuario WHERE LOWER(nmLogin) = LOWER(:l) AND idPessoa <> :p"_s;

// Another user already holds the login, whatever its letter case (logins are
// matched that way at login).
bool loginEmUso(db::ProcContext& c, const QVariant& login, const QVariant& excetoPessoa) {
    return conta(c, sqlContaLoginEmUso,
                 {{u"l"_s, login}, {u"p"_s, excetoPessoa.isNull() ? QVariant(0) : excetoPessoa}}) >
           0;
}

const QString sqlContaUsuario = u"SELECT COUNT(*) FROM segUsuario WHERE idPessoa = :p"_s;

bool ehUsuario(db::ProcContext& c, const QVariant& pessoa) {
    return conta(c, sqlContaUsuario, {{u"p"_s, pessoa}}) > 0;
}

const QString sqlContaPessoa = u"SELECT COUNT(*) FROM tbgPessoa WHERE idPessoa = :p"_s;

bool ehPessoa(db::ProcContext& c, const QVariant& pessoa) {
    return conta(c, sqlContaPessoa, {{u"p"_s, pessoa}}) > 0;
}

// The tables that hold a user's assignments, keyed by the user's person.
const char* const Atribuicoes[] = {"segUsuarioGrupo", "segUsuarioLoja", "labUsuarioCentro"};

const QString sqlCopiaUsuario =
        u"INSERT INTO segUsuario (idPessoa, nmLogin, dsSenha, dtVencimentoSenha, dtInativo, "
        "idLoja, idUnidade, idFuncao, idUsuarioCorporativo, idUsuarioCadastra) "
        "SELECT :para, '#' || nmLogin, dsSenha, dtVencimentoSenha, dtInativo, idLoja, "
        "idUnidade, idFuncao, idUsuarioCorporativo, idUsuarioCadastra "
        "FROM segUsuario WHERE idPessoa = :de"_s;
const QString sqlMoveAtribuicoes = u"UPDATE %1 SET idPessoa = :para WHERE idPessoa = :de"_s;
const QString sqlLoginDoUsuario = u"SELECT nmLogin FROM segUsuario WHERE idPessoa = :de"_s;
const QString sqlExcluiUsuarioMovido = u"DELETE FROM segUsuario WHERE idPessoa = :de"_s;
const QString sqlDevolveLogin = u"UPDATE segUsuario SET nmLogin = :l WHERE idPessoa = :para"_s;

// Moves the user row of `de` and its assignments to the person `para`.
void moveUsuario(db::ProcContext& c, const QVariant& de, const QVariant& para) {
    const std::initializer_list<std::pair<QString, QVariant>> chaves{{u"de"_s, de},
                                                                     {u"para"_s, para}};
    c.exec(sqlCopiaUsuario, chaves);
    for (const char* tabela : Atribuicoes)
        c.exec(sqlMoveAtribuicoes.arg(QLatin1String(tabela)), chaves);
    const QVariant login = c.scalar(sqlLoginDoUsuario, {{u"de"_s, de}});
    c.exec(sqlExcluiUsuarioMovido, {{u"de"_s, de}});
    c.exec(sqlDevolveLogin, {{u"l"_s, login}, {u"para"_s, para}});
}

const QString sqlInsereUsuario =
        u"INSERT INTO segUsuario (idPessoa, nmLogin, dsSenha, dtVencimentoSenha, dtInativo, "
        "idUsuarioCorporativo, idFuncao, idUsuarioCadastra, idLoja, idUnidade) "
        "VALUES (:p, :l, :s, :v, :i, :uc, :f, :cad, :loja, :un)"_s;

// A new user for a person that is not a user yet; -1 when the person is
// unknown or already a user, or the login is taken.
void SPIsegUsuario(ProcContext& c) {
    const QVariant pessoa = c.in(idPessoa);
    if (!ehPessoa(c, pessoa) || ehUsuario(c, pessoa) || loginEmUso(c, c.in(nmLogin), pessoa)) {
        c.setRetorno(-1);
        return;
    }
    c.exec(sqlInsereUsuario, {{u"p"_s, pessoa},
                              {u"l"_s, c.inText(nmLogin).left(100)},
                              {u"s"_s, c.in(dsSenha)},
                              {u"v"_s, c.in(dtVencimentoSenha)},
                              {u"i"_s, c.in(dtInativo)},
                              {u"uc"_s, c.in(idUsuarioCorporativo)},
                              {u"f"_s, c.in(idFuncao)},
                              {u"cad"_s, c.in(idUsuarioCadastra)},
                              {u"loja"_s, c.in(idLoja)},
                              {u"un"_s, c.in(idUnidade)}});
    c.setRetorno(pessoa);
}

const QString sqlAlteraUsuario =
        u"UPDATE segUsuario SET nmLogin = :l, dsSenha = COALESCE(:s, dsSenha), "
        "dtVencimentoSenha = :v, dtInativo = :i, idUsuarioCorporativo = :uc, idFuncao = :f, "
        "idLoja = :loja, idUnidade = :un WHERE idPessoa = :p"_s;

// Updates a user. A null @dsSenha keeps the stored digest. When
// @idPessoaNova names another person, the user (its row and assignments)
// moves to that person, which must not be a user already. @Retorno is the
// user's key after the update, -1 when nothing was written.
void SPUsegUsuario(ProcContext& c) {
    const QVariant atual = c.in(idPessoa);
    QVariant nova = c.isNull(idPessoaNova) ? atual : c.in(idPessoaNova);
    if (!ehUsuario(c, atual) || loginEmUso(c, c.in(nmLogin), atual)) {
        c.setRetorno(-1);
        return;
    }
    if (nova.toLongLong() != atual.toLongLong()) {
        if (!ehPessoa(c, nova) || ehUsuario(c, nova)) {
            c.setRetorno(-1);
            return;
        }
        moveUsuario(c, atual, nova);
    }
    c.exec(sqlAlteraUsuario, {{u"l"_s, c.inText(nmLogin).left(100)},
                              {u"s"_s, c.in(dsSenha)},
                              {u"v"_s, c.in(dtVencimentoSenha)},
                              {u"i"_s, c.in(dtInativo)},
                              {u"uc"_s, c.in(idUsuarioCorporativo)},
                              {u"f"_s, c.in(idFuncao)},
                              {u"loja"_s, c.in(idLoja)},
                              {u"un"_s, c.in(idUnidade)},
                              {u"p"_s, nova}});
    c.setRetorno(nova);
}

const QString sqlExcluiAtribuicoes = u"DELETE FROM %1 WHERE idPessoa = :p"_s;
const QString sqlExcluiUsuario = u"DELETE FROM segUsuario WHERE idPessoa = :p"_s;

// Removes a user with its assignments; the person stays.
void SPDsegUsuario(ProcContext& c) {
    const QVariant pessoa = c.in(idPessoa);
    for (const char* tabela : Atribuicoes)
        c.exec(sqlExcluiAtribuicoes.arg(QLatin1String(tabela)), {{u"p"_s, pessoa}});
    const qint64 n = c.exec(sqlExcluiUsuario, {{u"p"_s, pessoa}}).rowsAffected;
    c.setRetorno(n == 1 ? pessoa : QVariant(-1));
}

} // namespace

void registerSegUsuario() {
    db::ProcRegistry::add(u"SPIsegUsuario"_s,
                          {idPessoa, nmLogin, dsSenha, dtVencimentoSenha, dtInativo,
                           idUsuarioCorporativo, idFuncao, idUsuarioCadastra, idLoja, idUnidade},
                          SPIsegUsuario);
    db::ProcRegistry::add(u"SPUsegUsuario"_s,
                          {idPessoa, idPessoaNova, nmLogin, dsSenha, dtVencimentoSenha, dtInativo,
                           idUsuarioCorporativo, nmLoginConectado, idFuncao, idLoja, idUnidade},
                          SPUsegUsuario);
    db::ProcRegistry::add(u"SPDsegUsuario"_s, {idPessoa}, SPDsegUsuario);
}

} // namespace database
