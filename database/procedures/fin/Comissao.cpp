#include "database/Procedures.h"
#include "platform/db/DbError.h"

#include <QDate>
#include <QDateTime>

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;

const QString idComissao = u"@idComissao"_s;
const QString idFuncao = u"@idFuncao"_s;
const QString dtInicio = u"@dtInicio"_s;
const QString dtFinal = u"@dtFinal"_s;
const QString idPagamentoPremiacao = u"@idPagamentoPremiacao"_s;
const QString idFormaPagamento = u"@idFormaPagamento"_s;
const QString prComissao = u"@prComissao"_s;
const QString idComissaoProduto = u"@idComissaoProduto"_s;
const QString idProduto = u"@idProduto"_s;
const QString flValor = u"@flValor"_s;

// Periods are whole days: whatever time of day comes with a date is dropped,
// so two tables compare day by day.
QDateTime dia(const db::ProcContext& c, const QString& parametro) {
    const QVariant v = c.in(parametro);
    const QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
    if (!d.isValid()) throw db::Recusa(u"Informe as datas da tabela de premiação."_s);
    return QDateTime(d, QTime(0, 0));
}

QVariant flag(const QVariant& v) { return v.isNull() ? QVariant(0) : QVariant(v.toBool() ? 1 : 0); }

const QString sqlExisteFuncao = u"SELECT idFuncao FROM tbgFuncao WHERE idFuncao = :f"_s;
const QString sqlContaSobrepostas =
        u"SELECT COUNT(*) FROM finComissao WHERE idFuncao = :f AND idComissao <> :id AND "
        "dtInicio <= :fim AND dtFinal >= :inicio"_s;

// One table of a function in force on any day: two tables covering the same
// day would each pay the sales of that day. The function's row is locked
// first, so two workstations saving tables of one function take turns.
// Returns false when the function does not exist.
bool validaPeriodo(db::ProcContext& c, qint64 chave) {
    const QDateTime inicio = dia(c, dtInicio);
    const QDateTime fim = dia(c, dtFinal);
    if (inicio > fim) throw db::Recusa(u"A data Inicial é maior que a data Final!"_s);
    const db::ResultSet funcao =
            c.exec(sqlExisteFuncao + c.dialect().forUpdate(), {{u"f"_s, c.in(idFuncao)}});
    if (funcao.rowCount() == 0) return false;
    const qint64 sobrepostas = c.scalar(sqlContaSobrepostas, {{u"f"_s, c.in(idFuncao)},
                                                              {u"id"_s, chave},
                                                              {u"inicio"_s, inicio},
                                                              {u"fim"_s, fim}})
                                       .toLongLong();
    if (sobrepostas > 0)
        throw db::Recusa(
                u"Já existe uma Tabela de Premiação desta Função com vigência neste período!"_s);
    return true;
}

const QString sqlInsereComissao = u"INSERT INTO finComissao (idFuncao, dtInicio, dtFinal) "
                                  "VALUES (:f, :i, :t) RETURNING idComissao"_s;

// A job function's award table; @idComissao and @Retorno return its key,
// -1 when the function does not exist.
void SPIfinComissao(ProcContext& c) {
    if (!validaPeriodo(c, 0)) {
        c.setRetorno(-1);
        return;
    }
    const db::ResultSet r = c.exec(
            sqlInsereComissao,
            {{u"f"_s, c.in(idFuncao)}, {u"i"_s, dia(c, dtInicio)}, {u"t"_s, dia(c, dtFinal)}});
    const qint64 id = r.cell(0, 0).toLongLong();
    c.out(idComissao, id);
    c.setRetorno(id);
}

const QString sqlAlteraComissao =
        u"UPDATE finComissao SET idFuncao = :f, dtInicio = :i, dtFinal = :t "
        "WHERE idComissao = :id"_s;

// The table's function and period; -1 when there is no such table.
void SPUfinComissao(ProcContext& c) {
    if (!validaPeriodo(c, c.inInt(idComissao))) {
        c.setRetorno(-1);
        return;
    }
    const qint64 n = c.exec(sqlAlteraComissao, {{u"f"_s, c.in(idFuncao)},
                                                {u"i"_s, dia(c, dtInicio)},
                                                {u"t"_s, dia(c, dtFinal)},
                                                {u"id"_s, c.in(idComissao)}})
                             .rowsAffected;
    c.setRetorno(n == 1 ? c.in(idComissao) : QVariant(-1));
}

const QString sqlExcluiModalidadesDaTabela =
        u"DELETE FROM finComissaoModalidade WHERE idComissao = :id"_s;
const QString sqlExcluiProdutosDaTabela =
        u"DELETE FROM finComissaoProduto WHERE idComissao = :id"_s;
const QString sqlExcluiComissao = u"DELETE FROM finComissao WHERE idComissao = :id"_s;

// The table goes with its rows: they mean nothing without it.
void SPDfinComissao(ProcContext& c) {
    const std::initializer_list<std::pair<QString, QVariant>> chave{{u"id"_s, c.in(idComissao)}};
    c.exec(sqlExcluiModalidadesDaTabela, chave);
    c.exec(sqlExcluiProdutosDaTabela, chave);
    const qint64 n = c.exec(sqlExcluiComissao, chave).rowsAffected;
    c.setRetorno(n == 1 ? c.in(idComissao) : QVariant(-1));
}

const QString sqlInsereModalidade =
        u"INSERT INTO finComissaoModalidade (idComissao, idFormaPagamento, prComissao) "
        "VALUES (:c, :f, :p) RETURNING idPagamentoPremiacao"_s;

void SPIfinComissaoModalidade(ProcContext& c) {
    const db::ResultSet r = c.exec(
            sqlInsereModalidade, {{u"c"_s, c.in(idComissao)},
                                  {u"f"_s, c.in(idFormaPagamento)},
                                  {u"p"_s, c.isNull(prComissao) ? QVariant(0) : c.in(prComissao)}});
    const qint64 id = r.cell(0, 0).toLongLong();
    c.out(idPagamentoPremiacao, id);
    c.setRetorno(id);
}

const QString sqlExcluiModalidade =
        u"DELETE FROM finComissaoModalidade WHERE idPagamentoPremiacao = :id"_s;

void SPDfinComissaoModalidade(ProcContext& c) {
    const qint64 n =
            c.exec(sqlExcluiModalidade, {{u"id"_s, c.in(idPagamentoPremiacao)}}).rowsAffected;
    c.setRetorno(n == 1 ? c.in(idPagamentoPremiacao) : QVariant(-1));
}

const QString sqlInsereProduto =
        u"INSERT INTO finComissaoProduto (idComissao, idProduto, prComissao, flValor, "
        "dtInicio, dtFinal) VALUES (:c, :p, :v, :fl, :i, :t) "
        "RETURNING idComissaoProduto"_s;

void SPIfinComissaoProduto(ProcContext& c) {
    const db::ResultSet r = c.exec(sqlInsereProduto, {{u"c"_s, c.in(idComissao)},
                                                      {u"p"_s, c.in(idProduto)},
                                                      {u"v"_s, c.in(prComissao)},
                                                      {u"fl"_s, flag(c.in(flValor))},
                                                      {u"i"_s, dia(c, dtInicio)},
                                                      {u"t"_s, dia(c, dtFinal)}});
    const qint64 id = r.cell(0, 0).toLongLong();
    c.out(idComissaoProduto, id);
    c.setRetorno(id);
}

const QString sqlExcluiProduto = u"DELETE FROM finComissaoProduto WHERE idComissaoProduto = :id"_s;

void SPDfinComissaoProduto(ProcContext& c) {
    const qint64 n = c.exec(sqlExcluiProduto, {{u"id"_s, c.in(idComissaoProduto)}}).rowsAffected;
    c.setRetorno(n == 1 ? c.in(idComissaoProduto) : QVariant(-1));
}

} // namespace

void registerFinComissao() {
    db::ProcRegistry::add(u"SPIfinComissao"_s, {idComissao, idFuncao, dtInicio, dtFinal},
                          SPIfinComissao);
    db::ProcRegistry::add(u"SPUfinComissao"_s, {idComissao, idFuncao, dtInicio, dtFinal},
                          SPUfinComissao);
    db::ProcRegistry::add(u"SPDfinComissao"_s, {idComissao}, SPDfinComissao);
    db::ProcRegistry::add(u"SPIfinComissaoModalidade"_s,
                          {idPagamentoPremiacao, idComissao, idFormaPagamento, prComissao},
                          SPIfinComissaoModalidade);
    db::ProcRegistry::add(u"SPDfinComissaoModalidade"_s, {idPagamentoPremiacao},
                          SPDfinComissaoModalidade);
    db::ProcRegistry::add(
            u"SPIfinComissaoProduto"_s,
            {idComissaoProduto, idComissao, idProduto, prComissao, flValor, dtInicio, dtFinal},
            SPIfinComissaoProduto);
    db::ProcRegistry::add(u"SPDfinComissaoProduto"_s, {idComissaoProduto}, SPDfinComissaoProduto);
}

} // namespace database
