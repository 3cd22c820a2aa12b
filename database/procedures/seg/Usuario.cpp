// Users: a natural person with a login, a password digest and a home shop.
#include "database/Procedures.h"

namespace database {

namespace {
const QString idPessoa = QStringLiteral("@idPessoa");
const QString idPessoaNova = QStringLiteral("@idPessoaNova");
const QString nmLogin = QStringLiteral("@nmLogin");
const QString dsSenha = QStringLiteral("@dsSenha");
const QString dtVencimentoSenha = QStringLiteral("@dtVencimentoSenha");
const QString dtInativo = QStringLiteral("@dtInativo");
const QString idUsuarioCorporativo = QStringLiteral("@idUsuarioCorporativo");
const QString idFuncao = QStringLiteral("@idFuncao");
const QString idUsuarioCadastra = QStringLiteral("@idUsuarioCadastra");
const QString idLoja = QStringLiteral("@idLoja");
const QString idUnidade = QStringLiteral("@idUnidade");
const QString nmLoginConectado = QStringLiteral("@nmLoginConectado");

qint64 conta(db::ProcContext& c, const QString& sql, std::initializer_list<std::pair<QString, QVariant>> v) {
    return c.scalar(sql, v).toLongLong();
}

// Another user already holds the login, whatever its letter case (logins are
// matched that way at login).
bool loginEmUso(db::ProcContext& c, const QVariant& login, const QVariant& excetoPessoa) {
    return conta(c, QStringLiteral("SELECT COUNT(*) FROM segUsuario WHERE LOWER(nmLogin) = LOWER(:l) AND idPessoa <> :p"),
                 {{QStringLiteral("l"), login}, {QStringLiteral("p"), excetoPessoa.isNull() ? QVariant(0) : excetoPessoa}}) > 0;
}

bool ehUsuario(db::ProcContext& c, const QVariant& pessoa) {
    return conta(c, QStringLiteral("SELECT COUNT(*) FROM segUsuario WHERE idPessoa = :p"), {{QStringLiteral("p"), pessoa}}) > 0;
}

bool ehPessoa(db::ProcContext& c, const QVariant& pessoa) {
    return conta(c, QStringLiteral("SELECT COUNT(*) FROM tbgPessoa WHERE idPessoa = :p"), {{QStringLiteral("p"), pessoa}}) > 0;
}

// The tables that hold a user's assignments, keyed by the user's person.
const char* const Atribuicoes[] = {"segUsuarioGrupo", "segUsuarioLoja", "labUsuarioCentro"};

// Moves the user row of `de` and its assignments to the person `para`.
void moveUsuario(db::ProcContext& c, const QVariant& de, const QVariant& para) {
    const std::initializer_list<std::pair<QString, QVariant>> chaves{{QStringLiteral("de"), de}, {QStringLiteral("para"), para}};
    c.exec(QStringLiteral("INSERT INTO segUsuario (idPessoa, nmLogin, dsSenha, dtVencimentoSenha, dtInativo, idLoja, "
                          "idUnidade, idFuncao, idUsuarioCorporativo, idUsuarioCadastra) "
                          "SELECT :para, '#' || nmLogin, dsSenha, dtVencimentoSenha, dtInativo, idLoja, idUnidade, idFuncao, "
                          "idUsuarioCorporativo, idUsuarioCadastra FROM segUsuario WHERE idPessoa = :de"),
           chaves);
    for (const char* tabela : Atribuicoes)
        c.exec(QStringLiteral("UPDATE %1 SET idPessoa = :para WHERE idPessoa = :de").arg(QLatin1String(tabela)), chaves);
    const QVariant login = c.scalar(QStringLiteral("SELECT nmLogin FROM segUsuario WHERE idPessoa = :de"), {{QStringLiteral("de"), de}});
    c.exec(QStringLiteral("DELETE FROM segUsuario WHERE idPessoa = :de"), {{QStringLiteral("de"), de}});
    c.exec(QStringLiteral("UPDATE segUsuario SET nmLogin = :l WHERE idPessoa = :para"),
           {{QStringLiteral("l"), login}, {QStringLiteral("para"), para}});
}

} // namespace

void registerSegUsuario() {
    using db::ProcContext;
    // A new user for a person that is not a user yet; -1 when the person is
    // unknown or already a user, or the login is taken.
    db::ProcRegistry::add(QStringLiteral("SPIsegUsuario"),
        {idPessoa, nmLogin, dsSenha, dtVencimentoSenha, dtInativo, idUsuarioCorporativo, idFuncao, idUsuarioCadastra, idLoja,
         idUnidade},
        [](ProcContext& c) {
            const QVariant pessoa = c.in(idPessoa);
            if (!ehPessoa(c, pessoa) || ehUsuario(c, pessoa) || loginEmUso(c, c.in(nmLogin), pessoa)) {
                c.setRetorno(-1);
                return;
            }
            c.exec(QStringLiteral("INSERT INTO segUsuario (idPessoa, nmLogin, dsSenha, dtVencimentoSenha, dtInativo, "
                                  "idUsuarioCorporativo, idFuncao, idUsuarioCadastra, idLoja, idUnidade) "
                                  "VALUES (:p, :l, :s, :v, :i, :uc, :f, :cad, :loja, :un)"),
                   {{QStringLiteral("p"), pessoa},
                    {QStringLiteral("l"), c.inText(nmLogin).left(100)},
                    {QStringLiteral("s"), c.in(dsSenha)},
                    {QStringLiteral("v"), c.in(dtVencimentoSenha)},
                    {QStringLiteral("i"), c.in(dtInativo)},
                    {QStringLiteral("uc"), c.in(idUsuarioCorporativo)},
                    {QStringLiteral("f"), c.in(idFuncao)},
                    {QStringLiteral("cad"), c.in(idUsuarioCadastra)},
                    {QStringLiteral("loja"), c.in(idLoja)},
                    {QStringLiteral("un"), c.in(idUnidade)}});
            c.setRetorno(pessoa);
        });

    // Updates a user. A null @dsSenha keeps the stored digest. When
    // @idPessoaNova names another person, the user (its row and assignments)
    // moves to that person, which must not be a user already. @Retorno is the
    // user's key after the update, -1 when nothing was written.
    db::ProcRegistry::add(QStringLiteral("SPUsegUsuario"),
        {idPessoa, idPessoaNova, nmLogin, dsSenha, dtVencimentoSenha, dtInativo, idUsuarioCorporativo, nmLoginConectado,
         idFuncao, idLoja, idUnidade},
        [](ProcContext& c) {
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
            c.exec(QStringLiteral("UPDATE segUsuario SET nmLogin = :l, dsSenha = COALESCE(:s, dsSenha), dtVencimentoSenha = :v, "
                                  "dtInativo = :i, idUsuarioCorporativo = :uc, idFuncao = :f, idLoja = :loja, idUnidade = :un "
                                  "WHERE idPessoa = :p"),
                   {{QStringLiteral("l"), c.inText(nmLogin).left(100)},
                    {QStringLiteral("s"), c.in(dsSenha)},
                    {QStringLiteral("v"), c.in(dtVencimentoSenha)},
                    {QStringLiteral("i"), c.in(dtInativo)},
                    {QStringLiteral("uc"), c.in(idUsuarioCorporativo)},
                    {QStringLiteral("f"), c.in(idFuncao)},
                    {QStringLiteral("loja"), c.in(idLoja)},
                    {QStringLiteral("un"), c.in(idUnidade)},
                    {QStringLiteral("p"), nova}});
            c.setRetorno(nova);
        });

    // Removes a user with its assignments; the person stays.
    db::ProcRegistry::add(QStringLiteral("SPDsegUsuario"), {idPessoa}, [](ProcContext& c) {
        const QVariant pessoa = c.in(idPessoa);
        for (const char* tabela : Atribuicoes)
            c.exec(QStringLiteral("DELETE FROM %1 WHERE idPessoa = :p").arg(QLatin1String(tabela)), {{QStringLiteral("p"), pessoa}});
        const qint64 n = c.exec(QStringLiteral("DELETE FROM segUsuario WHERE idPessoa = :p"), {{QStringLiteral("p"), pessoa}}).rowsAffected;
        c.setRetorno(n == 1 ? pessoa : QVariant(-1));
    });
}

} // namespace database
