// Activities, responsibility centres and what each centre holds: its
// activities, its laboratory operations and its users.
#include "Laboratorio.h"
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;
const QString idAtividade = u"@idAtividade"_s;
const QString nmAtividade = u"@nmAtividade"_s;
const QString dsAtividade = u"@dsAtividade"_s;
const QString nnDias = u"@nnDias"_s;
const QString idCentro = u"@idCentroResponsabilidade"_s;
const QString cdCentro = u"@cdCentroResponsabilidade"_s;
const QString nmCentro = u"@nmCentroResponsabilidade"_s;
const QString dsCentro = u"@dsCentroResponsabilidade"_s;
const QString flAbaEventos = u"@flAbaEventos"_s;
const QString flAbaDetalhes = u"@flAbaDetalhes"_s;
const QString idAtividadeCentro = u"@idAtividadeCentro"_s;
const QString idOperacao = u"@idOperacao"_s;
const QString idOperacaoCentro = u"@idOperacaoCentro"_s;
const QString idPessoa = u"@idPessoa"_s;

// Days of an activity: none (Null) when 0 or less.
QVariant dias(const ProcContext& c) {
    const QVariant v = c.in(nnDias);
    return v.isNull() || v.toLongLong() <= 0 ? QVariant() : QVariant(v.toLongLong());
}

QVariant flagOuNula(const ProcContext& c, const QString& p) {
    return c.isNull(p) ? QVariant() : QVariant(flag(c, p));
}

bool fixa(qint64 atividade) {
    return atividade == lab::AtividadeConferenciaLoja ||
           atividade == lab::AtividadeAguardandoRetirada || atividade == lab::AtividadeAgencia;
}

const QString sqlAtividadeNoWorkflow =
        u"SELECT 1 FROM labWorkflowAtividade WA JOIN labAtividadeCentro AC "
        "ON AC.idAtividadeCentro = WA.idAtividadeCentro WHERE AC.idCentroResponsabilidade = :c "
        "AND (:a <= 0 OR AC.idAtividade = :a)"_s;

// Whether a workflow step (active or kept for the history of its orders)
// stands on one of the centre's activities (only `atividade` when above 0).
bool atividadeEmUso(ProcContext& c, qint64 centro, qint64 atividade) {
    return !c.scalar(sqlAtividadeNoWorkflow, {{u"c"_s, centro}, {u"a"_s, atividade}}).isNull();
}

const QString sqlInsereAtividade = u"INSERT INTO labAtividade (nmAtividade, dsAtividade, "
                                   "nnDias) VALUES (:n, :d, :q) RETURNING idAtividade"_s;

void SPIlabAtividade(ProcContext& c) {
    const QString nome = texto(c, nmAtividade);
    if (nome.isEmpty()) {
        c.setRetorno(-1);
        return;
    }
    const qint64 id = c.exec(sqlInsereAtividade, {{u"n"_s, nome.left(150)},
                                                  {u"d"_s, textoOuNulo(c, dsAtividade)},
                                                  {u"q"_s, dias(c)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(idAtividade, id);
    c.setRetorno(id);
}

const QString sqlAlteraAtividade =
        u"UPDATE labAtividade SET nmAtividade = :n, dsAtividade = :d, nnDias = :q "
        "WHERE idAtividade = :id"_s;

void SPUlabAtividade(ProcContext& c) {
    const QString nome = texto(c, nmAtividade);
    const qint64 id = chave(c, idAtividade);
    const qint64 n = nome.isEmpty()
                             ? 0
                             : c.exec(sqlAlteraAtividade, {{u"n"_s, nome.left(150)},
                                                           {u"d"_s, textoOuNulo(c, dsAtividade)},
                                                           {u"q"_s, dias(c)},
                                                           {u"id"_s, id}})
                                       .rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

const QString sqlAtividadeEmCentro = u"SELECT 1 FROM labAtividadeCentro WHERE idAtividade = :id"_s;
const QString sqlExcluiAtividade = u"DELETE FROM labAtividade WHERE idAtividade = :id"_s;

// The activities the program relies on, and those a centre performs, stay.
void SPDlabAtividade(ProcContext& c) {
    const qint64 id = chave(c, idAtividade);
    if (id <= 0 || fixa(id) || !c.scalar(sqlAtividadeEmCentro, {{u"id"_s, id}}).isNull()) {
        c.setRetorno(-1);
        return;
    }
    const qint64 n = c.exec(sqlExcluiAtividade, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

const QString sqlInsereCentro = u"INSERT INTO labCentroResponsabilidade "
                                "(nmCentroResponsabilidade, dsCentroResponsabilidade, "
                                "flAbaEventos, flAbaDetalhes) VALUES (:n, :d, :e, :t) "
                                "RETURNING idCentroResponsabilidade"_s;
const QString sqlCodigoDoCentro =
        u"UPDATE labCentroResponsabilidade SET cdCentroResponsabilidade = :id "
        "WHERE idCentroResponsabilidade = :id"_s;

// A centre's code is its key: unique and given by the insert itself, so
// two workstations never draw the same one.
void SPIlabCentroResponsabilidade(ProcContext& c) {
    const QString nome = texto(c, nmCentro);
    if (nome.isEmpty()) {
        c.setRetorno(-1);
        return;
    }
    const qint64 id = c.exec(sqlInsereCentro, {{u"n"_s, nome.left(100)},
                                               {u"d"_s, textoOuNulo(c, dsCentro)},
                                               {u"e"_s, flagOuNula(c, flAbaEventos)},
                                               {u"t"_s, flagOuNula(c, flAbaDetalhes)}})
                              .cell(0, 0)
                              .toLongLong();
    c.exec(sqlCodigoDoCentro, {{u"id"_s, id}});
    c.out(idCentro, id);
    c.out(cdCentro, id);
    c.setRetorno(id);
}

const QString sqlAlteraCentro =
        u"UPDATE labCentroResponsabilidade SET nmCentroResponsabilidade = :n, "
        "dsCentroResponsabilidade = :d WHERE idCentroResponsabilidade = :id"_s;

void SPUlabCentroResponsabilidade(ProcContext& c) {
    const QString nome = texto(c, nmCentro);
    const qint64 id = chave(c, idCentro);
    const qint64 n = nome.isEmpty() ? 0
                                    : c.exec(sqlAlteraCentro, {{u"n"_s, nome.left(100)},
                                                               {u"d"_s, textoOuNulo(c, dsCentro)},
                                                               {u"id"_s, id}})
                                              .rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

const QString sqlExcluiDoCentro = u"DELETE FROM %1 WHERE idCentroResponsabilidade = :id"_s;
const QString sqlExcluiCentro =
        u"DELETE FROM labCentroResponsabilidade WHERE idCentroResponsabilidade = :id"_s;

// A centre whose activities workflow steps stand on stays; otherwise its
// activities, operations and users go with it.
void SPDlabCentroResponsabilidade(ProcContext& c) {
    const qint64 id = chave(c, idCentro);
    if (id <= 0 || atividadeEmUso(c, id, 0)) {
        c.setRetorno(-1);
        return;
    }
    for (const char* tabela : {"labAtividadeCentro", "labOperacaoCentro", "labUsuarioCentro"})
        c.exec(sqlExcluiDoCentro.arg(QLatin1String(tabela)), {{u"id"_s, id}});
    const qint64 n = c.exec(sqlExcluiCentro, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

const QString sqlAtividadeDoCentro =
        u"SELECT idAtividadeCentro FROM labAtividadeCentro WHERE idCentroResponsabilidade = :c "
        "AND idAtividade = :a"_s;
const QString sqlInsereAtividadeCentro =
        u"INSERT INTO labAtividadeCentro (idAtividade, idCentroResponsabilidade) "
        "VALUES (:a, :c) RETURNING idAtividadeCentro"_s;

// Assigns an activity to a centre; one already assigned keeps its key
// (workflow steps point to it).
void SPIlabAtividadeCentro(ProcContext& c) {
    const qint64 centro = chave(c, idCentro);
    const qint64 atividade = chave(c, idAtividade);
    QVariant id = c.scalar(sqlAtividadeDoCentro, {{u"c"_s, centro}, {u"a"_s, atividade}});
    if (id.isNull())
        id = c.exec(sqlInsereAtividadeCentro, {{u"c"_s, centro}, {u"a"_s, atividade}}).cell(0, 0);
    c.out(idAtividadeCentro, id);
    c.setRetorno(id);
}

const QString sqlExcluiAtividadeCentro =
        u"DELETE FROM labAtividadeCentro WHERE idCentroResponsabilidade = :c AND (:a <= 0 OR "
        "idAtividade = :a)"_s;

// Removes one activity of a centre (@idAtividade), or all of them. A
// workflow step standing on one of them refuses the whole removal.
void SPDlabAtividadeCentro(ProcContext& c) {
    const qint64 centro = chave(c, idCentro);
    const qint64 atividade = chave(c, idAtividade);
    if (centro <= 0 || atividadeEmUso(c, centro, atividade)) {
        c.setRetorno(-1);
        return;
    }
    c.exec(sqlExcluiAtividadeCentro, {{u"c"_s, centro}, {u"a"_s, atividade}});
    c.setRetorno(centro);
}

const QString sqlExisteOperacaoCentro =
        u"SELECT 1 FROM labOperacaoCentro WHERE idCentroResponsabilidade = :c AND idOperacao = :o"_s;
const QString sqlInsereOperacaoCentro =
        u"INSERT INTO labOperacaoCentro (idCentroResponsabilidade, idOperacao) "
        "VALUES (:c, :o)"_s;

void SPIlabOperacaoCentro(ProcContext& c) {
    const qint64 centro = chave(c, idCentro);
    const qint64 operacao = chave(c, idOperacao);
    if (c.scalar(sqlExisteOperacaoCentro, {{u"c"_s, centro}, {u"o"_s, operacao}}).isNull())
        c.exec(sqlInsereOperacaoCentro, {{u"c"_s, centro}, {u"o"_s, operacao}});
    c.out(idOperacaoCentro, operacao);
    c.setRetorno(operacao);
}

const QString sqlExcluiOperacaoCentro =
        u"DELETE FROM labOperacaoCentro WHERE idCentroResponsabilidade = :c AND (:o <= 0 OR "
        "idOperacao = :o)"_s;

// Removes one operation of a centre (@idOperacao), or all of them.
void SPDlabOperacaoCentro(ProcContext& c) {
    const qint64 centro = chave(c, idCentro);
    c.exec(sqlExcluiOperacaoCentro, {{u"c"_s, centro}, {u"o"_s, chave(c, idOperacao)}});
    c.setRetorno(centro);
}

const QString sqlExcluiUsuarioCentro =
        u"DELETE FROM labUsuarioCentro WHERE idPessoa = :p AND idCentroResponsabilidade = :c"_s;

void SPDlabUsuarioCentro(ProcContext& c) {
    const qint64 n = c.exec(sqlExcluiUsuarioCentro,
                            {{u"p"_s, chave(c, idPessoa)}, {u"c"_s, chave(c, idCentro)}})
                             .rowsAffected;
    c.setRetorno(n == 1 ? QVariant(chave(c, idPessoa)) : QVariant(-1));
}

} // namespace

void registerLabCadastros() {
    db::ProcRegistry::add(u"SPIlabAtividade"_s, {idAtividade, nmAtividade, dsAtividade, nnDias},
                          SPIlabAtividade);
    db::ProcRegistry::add(u"SPUlabAtividade"_s, {idAtividade, nmAtividade, dsAtividade, nnDias},
                          SPUlabAtividade);
    db::ProcRegistry::add(u"SPDlabAtividade"_s, {idAtividade}, SPDlabAtividade);
    db::ProcRegistry::add(u"SPIlabCentroResponsabilidade"_s,
                          {idCentro, cdCentro, nmCentro, dsCentro, flAbaEventos, flAbaDetalhes},
                          SPIlabCentroResponsabilidade);
    db::ProcRegistry::add(u"SPUlabCentroResponsabilidade"_s,
                          {idCentro, nmCentro, dsCentro, flAbaEventos, flAbaDetalhes},
                          SPUlabCentroResponsabilidade);
    db::ProcRegistry::add(u"SPDlabCentroResponsabilidade"_s, {idCentro},
                          SPDlabCentroResponsabilidade);
    db::ProcRegistry::add(u"SPIlabAtividadeCentro"_s, {idAtividadeCentro, idAtividade, idCentro},
                          SPIlabAtividadeCentro);
    db::ProcRegistry::add(u"SPDlabAtividadeCentro"_s, {idCentro, idAtividade},
                          SPDlabAtividadeCentro);
    db::ProcRegistry::add(u"SPIlabOperacaoCentro"_s, {idOperacaoCentro, idOperacao, idCentro},
                          SPIlabOperacaoCentro);
    db::ProcRegistry::add(u"SPDlabOperacaoCentro"_s, {idCentro, idOperacao}, SPDlabOperacaoCentro);
    db::ProcRegistry::add(u"SPDlabUsuarioCentro"_s, {idPessoa, idCentro}, SPDlabUsuarioCentro);
}

} // namespace database
