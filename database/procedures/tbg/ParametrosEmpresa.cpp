// Parameter sets of the head-office companies and the shops that take their
// parameters from them.
//
// TokenIBPT and dsSenha arrive already sealed by the client (core/Segredo.h)
// and are stored as they come. Null in either one means "keep what is
// stored": a user who may not see the secrets saves the rest of the set
// without touching them. An empty text clears the stored value.
#include "ParametrosPessoa.h"
#include "database/Procedures.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

const QString idParametrosEmpresa = u"@idParametrosEmpresa"_s;
const QString idPessoaJuridica = u"@idPessoaJuridica"_s;
const QString TokenIBPT = u"@TokenIBPT"_s;
const QString qtDiasJuros = u"@qtDiasJuros"_s;
const QString vlJuros = u"@vlJuros"_s;
const QString nmGrupo = u"@nmGrupo"_s;
const QString dsSenha = u"@dsSenha"_s;
// The link table names the set without the "s".
const QString idParametroEmpresa = u"@idParametroEmpresa"_s;
const QString idLoja = u"@idLoja"_s;

const QStringList parametros{
        idParametrosEmpresa, idPessoaJuridica, TokenIBPT, qtDiasJuros, vlJuros, nmGrupo, dsSenha};

// A sealed secret as stored: Null for an empty text.
QVariant segredo(const ProcContext& c, const QString& param) {
    const QString t = texto(c, param);
    return t.isEmpty() ? QVariant() : QVariant(t);
}

const QString sqlExistePessoaJuridica = u"SELECT 1 FROM tbgPessoaJuridica WHERE idPessoa = :id"_s;

// The company is optional; when given it must be a legal person.
bool empresaValida(ProcContext& c) {
    const qint64 id = chave(c, idPessoaJuridica);
    if (id <= 0) return true;
    return !c.scalar(sqlExistePessoaJuridica, {{u"id"_s, id}}).isNull();
}

const QString sqlExisteConjunto =
        u"SELECT 1 FROM tbgParametrosEmpresa WHERE idParametrosEmpresa = :id"_s;

bool conjuntoExiste(ProcContext& c, qint64 id) {
    return id > 0 && !c.scalar(sqlExisteConjunto, {{u"id"_s, id}}).isNull();
}

db::Params valores(const ProcContext& c) {
    const QString grupo = texto(c, nmGrupo).left(100);
    return {{u"pj"_s, chaveOuNula(c, idPessoaJuridica)},
            {u"dias"_s, c.isNull(qtDiasJuros) ? 0 : c.inInt(qtDiasJuros)},
            {u"juros"_s, c.isNull(vlJuros) ? 0.0 : c.in(vlJuros).toDouble()},
            {u"grupo"_s, grupo.isEmpty() ? QVariant() : QVariant(grupo)}};
}

const QString sqlInsereConjunto =
        u"INSERT INTO tbgParametrosEmpresa (idPessoaJuridica, TokenIBPT, qtDiasJuros, vlJuros, "
        "nmGrupo, dsSenha) VALUES (:pj, :token, :dias, :juros, :grupo, :senha) "
        "RETURNING idParametrosEmpresa"_s;

void SPItbgParametrosEmpresa(ProcContext& c) {
    if (!empresaValida(c)) {
        c.setRetorno(-1);
        return;
    }
    const qint64 id =
            c.exec(sqlInsereConjunto, valores(c),
                   {{u"token"_s, segredo(c, TokenIBPT)}, {u"senha"_s, segredo(c, dsSenha)}})
                    .cell(0, 0)
                    .toLongLong();
    c.out(idParametrosEmpresa, id);
    c.setRetorno(id);
}

const QString sqlAlteraConjunto =
        u"UPDATE tbgParametrosEmpresa SET idPessoaJuridica = :pj, qtDiasJuros = :dias, vlJuros = "
        ":juros, nmGrupo = :grupo"_s;
const QString sqlAlteraToken = u", TokenIBPT = :token"_s;
const QString sqlAlteraSenha = u", dsSenha = :senha"_s;
const QString sqlDoConjunto = u" WHERE idParametrosEmpresa = :id"_s;

void SPUtbgParametrosEmpresa(ProcContext& c) {
    const qint64 id = chave(c, idParametrosEmpresa);
    if (!conjuntoExiste(c, id) || !empresaValida(c)) {
        c.setRetorno(-1);
        return;
    }
    QString sql = sqlAlteraConjunto;
    if (!c.isNull(TokenIBPT)) sql += sqlAlteraToken;
    if (!c.isNull(dsSenha)) sql += sqlAlteraSenha;
    sql += sqlDoConjunto;
    const qint64 n = c.exec(sql, valores(c),
                            {{u"id"_s, id},
                             {u"token"_s, segredo(c, TokenIBPT)},
                             {u"senha"_s, segredo(c, dsSenha)}})
                             .rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

const QString sqlExcluiLojasDoConjunto =
        u"DELETE FROM tbgParametrosEmpresaLoja WHERE idParametroEmpresa = :id"_s;
const QString sqlExcluiConjunto =
        u"DELETE FROM tbgParametrosEmpresa WHERE idParametrosEmpresa = :id"_s;

// Deleting a set frees its shops: their links go with it, in the same
// transaction, so no link is left pointing to a set that is gone.
void SPDtbgParametrosEmpresa(ProcContext& c) {
    const qint64 id = chave(c, idParametrosEmpresa);
    if (!conjuntoExiste(c, id)) {
        c.setRetorno(-1);
        return;
    }
    c.exec(sqlExcluiLojasDoConjunto, {{u"id"_s, id}});
    const qint64 n = c.exec(sqlExcluiConjunto, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

// Removes every shop link of the set.
void SPDtbgParametrosEmpresaLoja(ProcContext& c) {
    const qint64 id = chave(c, idParametroEmpresa);
    if (!conjuntoExiste(c, id)) {
        c.setRetorno(-1);
        return;
    }
    c.exec(sqlExcluiLojasDoConjunto, {{u"id"_s, id}});
    c.setRetorno(id);
}

const QString sqlExisteLoja = u"SELECT 1 FROM tbgLoja WHERE idLoja = :l"_s;
const QString sqlConjuntoDaLoja = u"SELECT idParametroEmpresa FROM tbgParametrosEmpresaLoja "
                                  "WHERE idLoja = :l"_s;
const QString sqlInsereConjuntoLoja =
        u"INSERT INTO tbgParametrosEmpresaLoja (idLoja, idParametroEmpresa) "
        "VALUES (:l, :p)"_s;

// Links one shop. A shop that another set holds is refused, never moved:
// the set that holds it keeps it until that set lets it go.
void SPItbgParametrosEmpresaLoja(ProcContext& c) {
    const qint64 conjunto = chave(c, idParametroEmpresa);
    const qint64 loja = chave(c, idLoja);
    const bool lojaExiste = loja > 0 && !c.scalar(sqlExisteLoja, {{u"l"_s, loja}}).isNull();
    if (!conjuntoExiste(c, conjunto) || !lojaExiste) {
        c.setRetorno(-1);
        return;
    }
    const QVariant dono = c.scalar(sqlConjuntoDaLoja, {{u"l"_s, loja}});
    if (!dono.isNull()) {
        c.setRetorno(dono.toLongLong() == conjunto ? QVariant(loja) : QVariant(-1));
        return;
    }
    // Two clients linking the same shop at once: the primary key lets one through.
    c.exec(sqlInsereConjuntoLoja, {{u"l"_s, loja}, {u"p"_s, conjunto}});
    c.setRetorno(loja);
}

} // namespace

void registerTbgParametrosEmpresa() {
    db::ProcRegistry::add(u"SPItbgParametrosEmpresa"_s, parametros, SPItbgParametrosEmpresa);
    db::ProcRegistry::add(u"SPUtbgParametrosEmpresa"_s, parametros, SPUtbgParametrosEmpresa);
    db::ProcRegistry::add(u"SPDtbgParametrosEmpresa"_s, {idParametrosEmpresa},
                          SPDtbgParametrosEmpresa);
    db::ProcRegistry::add(u"SPDtbgParametrosEmpresaLoja"_s, {idParametroEmpresa},
                          SPDtbgParametrosEmpresaLoja);
    db::ProcRegistry::add(u"SPItbgParametrosEmpresaLoja"_s, {idParametroEmpresa, idLoja},
                          SPItbgParametrosEmpresaLoja);
}

} // namespace database
