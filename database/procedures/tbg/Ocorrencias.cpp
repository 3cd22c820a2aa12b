// Occurrence types and occurrences. An occurrence is never changed: there is
// an insert (from the registration, or from a warranty request with its key)
// and a delete.
#include "database/Procedures.h"
#include "database/procedures/tbg/ParametrosPessoa.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {
using db::ProcContext;
using namespace pessoa;
// Keeps occurrence types and occurrences, with one SQL statement for each write. Both occurrence
// inserts go through insereOcorrencia and differ only in the warranty key they hand it. Updates
// and deletes judge success by the number of rows affected, so a key that matches nothing gives -1
// without a separate lookup. Types have one extra rule: a type can be deleted only while no
// occurrence uses it.
const QString idTipoOcorrencia = u"@idTipoOcorrencia"_s;
const QString nmTipoOcorrencia = u"@nmTipoOcorrencia"_s;
const QString flGeraGarantia = u"@flGeraGarantia"_s;
const QString flDesativada = u"@flDesativada"_s;
const QString idOcorrencia = u"@idOcorrencia"_s;
const QString idUsuarioRegistro = u"@idUsuarioRegistro"_s;
const QString dtOcorrencia = u"@dtOcorrencia"_s;
const QString idVenda = u"@idVenda"_s;
const QString dsObservacao = u"@dsObservacao"_s;
const QString idProduto = u"@idProduto"_s;
const QString idSolicitacaoGarantia = u"@idSolicitacaoGarantia"_s;

// The two limits act differently: a type name longer than 100 is cut to fit, while a description
// longer than 500 makes the insert fail with -1.
constexpr int TamanhoTipo = 100;
constexpr int TamanhoObservacao = 500;

const QString sqlInsereOcorrencia =
        u"INSERT INTO tbgOcorrencia (idUsuarioRegistro, dtOcorrencia, idTipoOcorrencia, "
        "idVenda, dsObservacao, idProduto, idSolicitacaoGarantia) "
        "VALUES (:u, :d, :t, :v, :o, :p, :g) RETURNING idOcorrencia"_s;

// The insert of both procedures; the warranty request's key only from the second.
void insereOcorrencia(ProcContext& c, const QVariant& garantia) {
    // The description is kept as typed, but one of blanks only says nothing.
    const QVariant observacao = c.in(dsObservacao);
    // This local hides the texto function for the rest of the body, which is fine here because the
    // trimmed reading is not wanted.
    const QString texto = observacao.isNull() ? QString() : observacao.toString();
    const QVariant data = c.in(dtOcorrencia);
    // User, type, date and description are required; sale and product are not. Trimming serves
    // only the blank test, while the length is that of the text as typed: 498 characters followed
    // by 3 spaces count as 501 and are refused.
    if (chave(c, idUsuarioRegistro) <= 0 || chave(c, idTipoOcorrencia) <= 0 || data.isNull() ||
        texto.trimmed().isEmpty() || texto.size() > TamanhoObservacao) {
        c.setRetorno(-1);
        return;
    }
    // A sale or product key of 0 or less is stored as Null, so "none" never looks like a reference
    // to row 0.
    const qint64 id = c.exec(sqlInsereOcorrencia, {{u"u"_s, chave(c, idUsuarioRegistro)},
                                                   {u"d"_s, data},
                                                   {u"t"_s, chave(c, idTipoOcorrencia)},
                                                   {u"v"_s, chaveOuNula(c, idVenda)},
                                                   {u"o"_s, texto},
                                                   {u"p"_s, chaveOuNula(c, idProduto)},
                                                   {u"g"_s, garantia}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(idOcorrencia, id);
    c.setRetorno(id);
}

const QString sqlInsereTipoOcorrencia =
        u"INSERT INTO tbgTipoOcorrencia (nmTipoOcorrencia, flGeraGarantia, flDesativada) "
        "VALUES (:n, :g, :d) RETURNING idTipoOcorrencia"_s;

void SPItbgTipoOcorrencia(ProcContext& c) {
    // Trimmed before the test and before the cut, so leading blanks do not use up any of the 100
    // characters.
    const QString nome = texto(c, nmTipoOcorrencia);
    if (nome.isEmpty()) {
        c.setRetorno(-1);
        return;
    }
    // Flags not sent are stored as 0, so a new type is active and generates no warranty unless
    // told otherwise.
    const qint64 id = c.exec(sqlInsereTipoOcorrencia, {{u"n"_s, nome.left(TamanhoTipo)},
                                                       {u"g"_s, flag(c, flGeraGarantia)},
                                                       {u"d"_s, flag(c, flDesativada)}})
                              .cell(0, 0)
                              .toLongLong();
    c.out(idTipoOcorrencia, id);
    c.setRetorno(id);
}

const QString sqlAlteraTipoOcorrencia =
        u"UPDATE tbgTipoOcorrencia SET nmTipoOcorrencia = :n, flGeraGarantia = :g, "
        "flDesativada = :d WHERE idTipoOcorrencia = :id"_s;

void SPUtbgTipoOcorrencia(ProcContext& c) {
    const QString nome = texto(c, nmTipoOcorrencia);
    const qint64 id = chave(c, idTipoOcorrencia);
    // A blank name skips the statement and counts as 0 rows, so it ends in the same -1 as an id
    // that does not exist.
    const qint64 n = nome.isEmpty()
                             ? 0
                             : c.exec(sqlAlteraTipoOcorrencia, {{u"n"_s, nome.left(TamanhoTipo)},
                                                                {u"g"_s, flag(c, flGeraGarantia)},
                                                                {u"d"_s, flag(c, flDesativada)},
                                                                {u"id"_s, id}})
                                       .rowsAffected;
    // Both branches are wrapped in QVariant so that the conditional has one type.
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

const QString sqlTipoEmUso = u"SELECT 1 FROM tbgOcorrencia WHERE idTipoOcorrencia = :id"_s;
const QString sqlExcluiTipoOcorrencia =
        u"DELETE FROM tbgTipoOcorrencia WHERE idTipoOcorrencia = :id"_s;

// A type some occurrence was registered with stays: deactivate it instead.
void SPDtbgTipoOcorrencia(ProcContext& c) {
    const qint64 id = chave(c, idTipoOcorrencia);
    // Null from scalar means that no occurrence has this type; anything else blocks the delete.
    if (!c.scalar(sqlTipoEmUso, {{u"id"_s, id}}).isNull()) {
        c.setRetorno(-1);
        return;
    }
    // No rows are affected when the type does not exist, which also gives -1; the caller cannot
    // tell this from a type in use.
    const qint64 n = c.exec(sqlExcluiTipoOcorrencia, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

// The warranty key is not among this procedure's registered parameters, so a Null is passed
// instead of reading it.
void SPItbgOcorrencia(ProcContext& c) { insereOcorrencia(c, QVariant()); }

void SPItbgOcorrencia2(ProcContext& c) {
    // A key of 0 or less becomes Null, which stores the same row as SPItbgOcorrencia would.
    insereOcorrencia(c, chaveOuNula(c, idSolicitacaoGarantia));
}

const QString sqlExcluiOcorrencia = u"DELETE FROM tbgOcorrencia WHERE idOcorrencia = :id"_s;

// Deletes by key with no check of its own for a linked sale, product or warranty request. The row
// count tells whether the occurrence existed: 1 returns its key, 0 returns -1.
void SPDtbgOcorrencia(ProcContext& c) {
    const qint64 id = chave(c, idOcorrencia);
    const qint64 n = c.exec(sqlExcluiOcorrencia, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
}

} // namespace

// The procedures above are local to this source file, so callers reach them through the names
// registered here. A parameter that a procedure starts to read must also be added to its list, and
// the two occurrence inserts have separate lists to keep in step.
void registerTbgOcorrencia() {
    db::ProcRegistry::add(u"SPItbgTipoOcorrencia"_s,
                          {idTipoOcorrencia, nmTipoOcorrencia, flGeraGarantia, flDesativada},
                          SPItbgTipoOcorrencia);
    db::ProcRegistry::add(u"SPUtbgTipoOcorrencia"_s,
                          {idTipoOcorrencia, nmTipoOcorrencia, flGeraGarantia, flDesativada},
                          SPUtbgTipoOcorrencia);
    db::ProcRegistry::add(u"SPDtbgTipoOcorrencia"_s, {idTipoOcorrencia}, SPDtbgTipoOcorrencia);
    db::ProcRegistry::add(u"SPItbgOcorrencia"_s,
                          {idOcorrencia, idUsuarioRegistro, dtOcorrencia, idTipoOcorrencia, idVenda,
                           dsObservacao, idProduto},
                          SPItbgOcorrencia);
    db::ProcRegistry::add(u"SPItbgOcorrencia2"_s,
                          {idOcorrencia, idUsuarioRegistro, dtOcorrencia, idTipoOcorrencia, idVenda,
                           dsObservacao, idProduto, idSolicitacaoGarantia},
                          SPItbgOcorrencia2);
    db::ProcRegistry::add(u"SPDtbgOcorrencia"_s, {idOcorrencia}, SPDtbgOcorrencia);
}

} // namespace database
