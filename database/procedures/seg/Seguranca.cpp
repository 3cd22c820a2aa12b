// Operations (permissions), permission groups, the operations of each group
// and the groups of each user.
#include "Operacoes.h"
#include "database/Procedures.h"
#include "platform/db/Dialect.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;

const QString idLoja = u"@idLoja"_s;
const QString idCentroResponsabilidade = u"@idCentroResponsabilidade"_s;
const QString SqlPossuiOperacao = u"SELECT 1 FROM segUsuarioGrupo UG INNER "
                                  "JOIN segOperacaoGrupo OG ON OG.idGrupo = UG.idGrupo "
                                  "INNER JOIN segOperacao O ON O.idOperacao = OG.idOperacao "
                                  "WHERE UG.idPessoa = :u AND O.cdOperacao = :cd"_s +
                                  db::Dialect::limit(1);
} // namespace

bool UsuarioPossuiOperacao(db::ProcContext& c, qint64 usuario, int codigo) {
    return !c.scalar(SqlPossuiOperacao, {{u"u"_s, usuario}, {u"cd"_s, codigo}}).isNull();
}

bool UsuarioPossuiOperacao(db::Connection& conn, qint64 usuario, int codigo) {
    return conn.execute(SqlPossuiOperacao, {{u"u"_s, usuario}, {u"cd"_s, codigo}}).rowCount() > 0;
}

namespace {
const QString idOperacao = u"@idOperacao"_s;
const QString cdOperacao = u"@cdOperacao"_s;
const QString nmOperacao = u"@nmOperacao"_s;
const QString dsOperacao = u"@dsOperacao"_s;
const QString idGrupo = u"@idGrupo"_s;
const QString nmGrupo = u"@nmGrupo"_s;
const QString dsGrupo = u"@dsGrupo"_s;
const QString idPessoa = u"@idPessoa"_s;

// The procedures' text parameters are as wide as the columns they fill; a
// longer value is cut, as a server's parameter of that size would.
QVariant texto(const db::ProcContext& c, const QString& nome, int tamanho) {
    const QVariant v = c.in(nome);
    return v.isNull() ? v : QVariant(v.toString().left(tamanho));
}

// The key, or -1 when the statement touched no row.
QVariant chaveSeAfetou(qint64 linhas, const QVariant& chave) {
    return linhas == 1 ? chave : QVariant(-1);
}

const QString sqlContaCodigoDeOperacao =
        u"SELECT COUNT(*) FROM segOperacao WHERE cdOperacao = :c"_s;
const QString sqlInsereOperacao = u"INSERT INTO segOperacao (cdOperacao, nmOperacao, "
                                  "dsOperacao) VALUES (:c, :n, :d) RETURNING idOperacao"_s;

// A new operation with the code drawn by the caller. @Retorno -1 when the
// code is no whole number or is already in use.
void SPIsegOperacao(ProcContext& c) {
    bool ok = false;
    const qint64 codigo = c.inText(cdOperacao).trimmed().left(16).toLongLong(&ok);
    if (!ok || codigo <= 0 || codigo > std::numeric_limits<qint32>::max() ||
        c.scalar(sqlContaCodigoDeOperacao, {{u"c"_s, codigo}}).toLongLong() > 0) {
        c.setRetorno(-1);
        return;
    }
    const db::ResultSet r = c.exec(sqlInsereOperacao, {{u"c"_s, codigo},
                                                       {u"n"_s, texto(c, nmOperacao, 100)},
                                                       {u"d"_s, texto(c, dsOperacao, 200)}});
    const qint64 id = r.cell(0, 0).toLongLong();
    c.out(idOperacao, id);
    c.setRetorno(id);
}

const QString sqlAlteraOperacao = u"UPDATE segOperacao SET nmOperacao = :n, dsOperacao = :d "
                                  "WHERE idOperacao = :id"_s;

// Name and description; the code never changes.
void SPUsegOperacao(ProcContext& c) {
    const qint64 n = c.exec(sqlAlteraOperacao, {{u"n"_s, texto(c, nmOperacao, 100)},
                                                {u"d"_s, texto(c, dsOperacao, 200)},
                                                {u"id"_s, c.in(idOperacao)}})
                             .rowsAffected;
    c.setRetorno(chaveSeAfetou(n, c.in(idOperacao)));
}

const QString sqlContaGruposDaOperacao =
        u"SELECT COUNT(*) FROM segOperacaoGrupo WHERE idOperacao = :id"_s;
const QString sqlExcluiOperacao = u"DELETE FROM segOperacao WHERE idOperacao = :id"_s;

// Refused (-1) while a group still grants the operation.
void SPDsegOperacao(ProcContext& c) {
    if (c.scalar(sqlContaGruposDaOperacao, {{u"id"_s, c.in(idOperacao)}}).toLongLong() > 0) {
        c.setRetorno(-1);
        return;
    }
    const qint64 n = c.exec(sqlExcluiOperacao, {{u"id"_s, c.in(idOperacao)}}).rowsAffected;
    c.setRetorno(chaveSeAfetou(n, c.in(idOperacao)));
}

const QString sqlInsereGrupo = u"INSERT INTO segGrupo (nmGrupo, dsGrupo) "
                               "VALUES (:n, :d) RETURNING idGrupo"_s;

void SPIsegGrupo(ProcContext& c) {
    const db::ResultSet r = c.exec(
            sqlInsereGrupo, {{u"n"_s, texto(c, nmGrupo, 60)}, {u"d"_s, texto(c, dsGrupo, 200)}});
    const qint64 id = r.cell(0, 0).toLongLong();
    c.out(idGrupo, id);
    c.setRetorno(id);
}

const QString sqlAlteraGrupo =
        u"UPDATE segGrupo SET nmGrupo = :n, dsGrupo = :d WHERE idGrupo = :id"_s;

void SPUsegGrupo(ProcContext& c) {
    const qint64 n = c.exec(sqlAlteraGrupo, {{u"n"_s, texto(c, nmGrupo, 60)},
                                             {u"d"_s, texto(c, dsGrupo, 200)},
                                             {u"id"_s, c.in(idGrupo)}})
                             .rowsAffected;
    c.setRetorno(chaveSeAfetou(n, c.in(idGrupo)));
}

const QString sqlContaUsosDoGrupo =
        u"SELECT (SELECT COUNT(*) FROM segUsuarioGrupo WHERE idGrupo = :id) + (SELECT COUNT(*) "
        "FROM segOperacaoGrupo WHERE idGrupo = :id)"_s;
const QString sqlExcluiGrupo = u"DELETE FROM segGrupo WHERE idGrupo = :id"_s;

// Refused (-1) while the group still has members or operations.
void SPDsegGrupo(ProcContext& c) {
    const QVariant emUso = c.scalar(sqlContaUsosDoGrupo, {{u"id"_s, c.in(idGrupo)}});
    if (emUso.toLongLong() > 0) {
        c.setRetorno(-1);
        return;
    }
    const qint64 n = c.exec(sqlExcluiGrupo, {{u"id"_s, c.in(idGrupo)}}).rowsAffected;
    c.setRetorno(chaveSeAfetou(n, c.in(idGrupo)));
}

const QString sqlExcluiOperacoesDoGrupo = u"DELETE FROM segOperacaoGrupo WHERE idGrupo = :g"_s;

// Every operation of the group goes.
void SPDsegOperacaoGrupo(ProcContext& c) {
    c.exec(sqlExcluiOperacoesDoGrupo, {{u"g"_s, c.in(idGrupo)}});
    c.setRetorno(c.in(idGrupo));
}

const QString sqlInsereOperacaoGrupo = u"INSERT INTO segOperacaoGrupo (idOperacao, idGrupo) "
                                       "VALUES (:o, :g)"_s;

void SPIsegOperacaoGrupo(ProcContext& c) {
    c.exec(sqlInsereOperacaoGrupo, {{u"o"_s, c.in(idOperacao)}, {u"g"_s, c.in(idGrupo)}});
    c.setRetorno(c.in(idGrupo));
}

const QString sqlInsereUsuarioGrupo =
        u"INSERT INTO segUsuarioGrupo (idPessoa, idGrupo) VALUES (:p, :g)"_s;

void SPIsegUsuarioGrupo(ProcContext& c) {
    c.exec(sqlInsereUsuarioGrupo, {{u"p"_s, c.in(idPessoa)}, {u"g"_s, c.in(idGrupo)}});
    c.setRetorno(c.in(idPessoa));
}

const QString sqlExcluiGruposDoUsuario = u"DELETE FROM segUsuarioGrupo WHERE idPessoa = :p"_s;

// Every group of the user goes.
void SPDsegUsuarioGrupo(ProcContext& c) {
    c.exec(sqlExcluiGruposDoUsuario, {{u"p"_s, c.in(idPessoa)}});
    c.setRetorno(c.in(idPessoa));
}

const QString sqlExcluiMembroDoGrupo =
        u"DELETE FROM segUsuarioGrupo WHERE idGrupo = :g AND idPessoa = :p"_s;

// One membership.
void SPDsegUsuarioGrupo2(ProcContext& c) {
    c.exec(sqlExcluiMembroDoGrupo, {{u"g"_s, c.in(idGrupo)}, {u"p"_s, c.in(idPessoa)}});
    c.setRetorno(c.in(idPessoa));
}

const QString sqlInsereUsuarioLoja =
        u"INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:p, :l)"_s;

// The shops a user may see, and the laboratory's responsibility centres.
void SPIsegUsuarioLoja(ProcContext& c) {
    c.exec(sqlInsereUsuarioLoja, {{u"p"_s, c.in(idPessoa)}, {u"l"_s, c.in(idLoja)}});
    c.setRetorno(c.in(idPessoa));
}

const QString sqlExcluiLojasDoUsuario = u"DELETE FROM segUsuarioLoja WHERE idPessoa = :p"_s;

void SPDsegUsuarioLoja(ProcContext& c) {
    c.exec(sqlExcluiLojasDoUsuario, {{u"p"_s, c.in(idPessoa)}});
    c.setRetorno(c.in(idPessoa));
}

const QString sqlInsereUsuarioCentro =
        u"INSERT INTO labUsuarioCentro (idPessoa, idCentroResponsabilidade) "
        "VALUES (:p, :c)"_s;

void SPIlabUsuarioCentro(ProcContext& c) {
    c.exec(sqlInsereUsuarioCentro,
           {{u"p"_s, c.in(idPessoa)}, {u"c"_s, c.in(idCentroResponsabilidade)}});
    c.setRetorno(c.in(idPessoa));
}

const QString sqlExcluiCentrosDoUsuario = u"DELETE FROM labUsuarioCentro WHERE idPessoa = :p"_s;

void SPDlabUsuarioCentroTodos(ProcContext& c) {
    c.exec(sqlExcluiCentrosDoUsuario, {{u"p"_s, c.in(idPessoa)}});
    c.setRetorno(c.in(idPessoa));
}

} // namespace

void registerSegSeguranca() {
    db::ProcRegistry::add(u"SPIsegOperacao"_s, {idOperacao, cdOperacao, nmOperacao, dsOperacao},
                          SPIsegOperacao);
    db::ProcRegistry::add(u"SPUsegOperacao"_s, {idOperacao, nmOperacao, dsOperacao},
                          SPUsegOperacao);
    db::ProcRegistry::add(u"SPDsegOperacao"_s, {idOperacao}, SPDsegOperacao);
    db::ProcRegistry::add(u"SPIsegGrupo"_s, {idGrupo, nmGrupo, dsGrupo}, SPIsegGrupo);
    db::ProcRegistry::add(u"SPUsegGrupo"_s, {idGrupo, nmGrupo, dsGrupo}, SPUsegGrupo);
    db::ProcRegistry::add(u"SPDsegGrupo"_s, {idGrupo}, SPDsegGrupo);
    db::ProcRegistry::add(u"SPDsegOperacaoGrupo"_s, {idGrupo}, SPDsegOperacaoGrupo);
    db::ProcRegistry::add(u"SPIsegOperacaoGrupo"_s, {idOperacao, idGrupo}, SPIsegOperacaoGrupo);
    db::ProcRegistry::add(u"SPIsegUsuarioGrupo"_s, {idPessoa, idGrupo}, SPIsegUsuarioGrupo);
    db::ProcRegistry::add(u"SPDsegUsuarioGrupo"_s, {idPessoa}, SPDsegUsuarioGrupo);
    db::ProcRegistry::add(u"SPDsegUsuarioGrupo2"_s, {idGrupo, idPessoa}, SPDsegUsuarioGrupo2);
    db::ProcRegistry::add(u"SPIsegUsuarioLoja"_s, {idPessoa, idLoja}, SPIsegUsuarioLoja);
    db::ProcRegistry::add(u"SPDsegUsuarioLoja"_s, {idPessoa}, SPDsegUsuarioLoja);
    db::ProcRegistry::add(u"SPIlabUsuarioCentro"_s, {idPessoa, idCentroResponsabilidade},
                          SPIlabUsuarioCentro);
    db::ProcRegistry::add(u"SPDlabUsuarioCentroTodos"_s, {idPessoa}, SPDlabUsuarioCentroTodos);
}

} // namespace database
