#include "database/Procedures.h"
#include "platform/db/DbError.h"

#include <QDate>
#include <QDateTime>

namespace database {

namespace {

const QString idComissao = QStringLiteral("@idComissao");
const QString idFuncao = QStringLiteral("@idFuncao");
const QString dtInicio = QStringLiteral("@dtInicio");
const QString dtFinal = QStringLiteral("@dtFinal");
const QString idPagamentoPremiacao = QStringLiteral("@idPagamentoPremiacao");
const QString idFormaPagamento = QStringLiteral("@idFormaPagamento");
const QString prComissao = QStringLiteral("@prComissao");
const QString idComissaoProduto = QStringLiteral("@idComissaoProduto");
const QString idProduto = QStringLiteral("@idProduto");
const QString flValor = QStringLiteral("@flValor");

// Periods are whole days: whatever time of day comes with a date is dropped,
// so two tables compare day by day.
QDateTime dia(const db::ProcContext& c, const QString& parametro) {
    const QVariant v = c.in(parametro);
    const QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
    if (!d.isValid()) throw db::Recusa(QStringLiteral("Informe as datas da tabela de premiação."));
    return QDateTime(d, QTime(0, 0));
}

QVariant flag(const QVariant& v) { return v.isNull() ? QVariant(0) : QVariant(v.toBool() ? 1 : 0); }

// One table of a function in force on any day: two tables covering the same
// day would each pay the sales of that day. The function's row is locked
// first, so two workstations saving tables of one function take turns.
// Returns false when the function does not exist.
bool validaPeriodo(db::ProcContext& c, qint64 chave) {
    const QDateTime inicio = dia(c, dtInicio);
    const QDateTime fim = dia(c, dtFinal);
    if (inicio > fim) throw db::Recusa(QStringLiteral("A data Inicial é maior que a data Final!"));
    const db::ResultSet funcao =
        c.exec(QStringLiteral("SELECT idFuncao FROM tbgFuncao WHERE idFuncao = :f") + c.dialect().forUpdate(), {{QStringLiteral("f"), c.in(idFuncao)}});
    if (funcao.rowCount() == 0) return false;
    const qint64 sobrepostas = c.scalar(QStringLiteral("SELECT COUNT(*) FROM finComissao WHERE idFuncao = :f AND idComissao <> :id "
                                                       "AND dtInicio <= :fim AND dtFinal >= :inicio"),
                                        {{QStringLiteral("f"), c.in(idFuncao)},
                                         {QStringLiteral("id"), chave},
                                         {QStringLiteral("inicio"), inicio},
                                         {QStringLiteral("fim"), fim}})
                                   .toLongLong();
    if (sobrepostas > 0)
        throw db::Recusa(QStringLiteral("Já existe uma Tabela de Premiação desta Função com vigência neste período!"));
    return true;
}

} // namespace

void registerFinComissao() {
    using db::ProcContext;

    // A job function's award table; @idComissao and @Retorno return its key,
    // -1 when the function does not exist.
    db::ProcRegistry::add(QStringLiteral("SPIfinComissao"), {idComissao, idFuncao, dtInicio, dtFinal}, [](ProcContext& c) {
        if (!validaPeriodo(c, 0)) {
            c.setRetorno(-1);
            return;
        }
        const db::ResultSet r = c.exec(QStringLiteral("INSERT INTO finComissao (idFuncao, dtInicio, dtFinal) VALUES (:f, :i, :t) "
                                                      "RETURNING idComissao"),
                                       {{QStringLiteral("f"), c.in(idFuncao)},
                                        {QStringLiteral("i"), dia(c, dtInicio)},
                                        {QStringLiteral("t"), dia(c, dtFinal)}});
        const qint64 id = r.cell(0, 0).toLongLong();
        c.out(idComissao, id);
        c.setRetorno(id);
    });

    // The table's function and period; -1 when there is no such table.
    db::ProcRegistry::add(QStringLiteral("SPUfinComissao"), {idComissao, idFuncao, dtInicio, dtFinal}, [](ProcContext& c) {
        if (!validaPeriodo(c, c.inInt(idComissao))) {
            c.setRetorno(-1);
            return;
        }
        const qint64 n = c.exec(QStringLiteral("UPDATE finComissao SET idFuncao = :f, dtInicio = :i, dtFinal = :t WHERE idComissao = :id"),
                                {{QStringLiteral("f"), c.in(idFuncao)},
                                 {QStringLiteral("i"), dia(c, dtInicio)},
                                 {QStringLiteral("t"), dia(c, dtFinal)},
                                 {QStringLiteral("id"), c.in(idComissao)}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? c.in(idComissao) : QVariant(-1));
    });

    // The table goes with its rows: they mean nothing without it.
    db::ProcRegistry::add(QStringLiteral("SPDfinComissao"), {idComissao}, [](ProcContext& c) {
        const std::initializer_list<std::pair<QString, QVariant>> chave{{QStringLiteral("id"), c.in(idComissao)}};
        c.exec(QStringLiteral("DELETE FROM finComissaoModalidade WHERE idComissao = :id"), chave);
        c.exec(QStringLiteral("DELETE FROM finComissaoProduto WHERE idComissao = :id"), chave);
        const qint64 n = c.exec(QStringLiteral("DELETE FROM finComissao WHERE idComissao = :id"), chave).rowsAffected;
        c.setRetorno(n == 1 ? c.in(idComissao) : QVariant(-1));
    });

    db::ProcRegistry::add(QStringLiteral("SPIfinComissaoModalidade"), {idPagamentoPremiacao, idComissao, idFormaPagamento, prComissao},
                          [](ProcContext& c) {
                              const db::ResultSet r =
                                  c.exec(QStringLiteral("INSERT INTO finComissaoModalidade (idComissao, idFormaPagamento, prComissao) "
                                                        "VALUES (:c, :f, :p) RETURNING idPagamentoPremiacao"),
                                         {{QStringLiteral("c"), c.in(idComissao)},
                                          {QStringLiteral("f"), c.in(idFormaPagamento)},
                                          {QStringLiteral("p"), c.isNull(prComissao) ? QVariant(0) : c.in(prComissao)}});
                              const qint64 id = r.cell(0, 0).toLongLong();
                              c.out(idPagamentoPremiacao, id);
                              c.setRetorno(id);
                          });

    db::ProcRegistry::add(QStringLiteral("SPDfinComissaoModalidade"), {idPagamentoPremiacao}, [](ProcContext& c) {
        const qint64 n = c.exec(QStringLiteral("DELETE FROM finComissaoModalidade WHERE idPagamentoPremiacao = :id"),
                                {{QStringLiteral("id"), c.in(idPagamentoPremiacao)}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? c.in(idPagamentoPremiacao) : QVariant(-1));
    });

    db::ProcRegistry::add(QStringLiteral("SPIfinComissaoProduto"),
                          {idComissaoProduto, idComissao, idProduto, prComissao, flValor, dtInicio, dtFinal}, [](ProcContext& c) {
                              const db::ResultSet r = c.exec(
                                  QStringLiteral("INSERT INTO finComissaoProduto (idComissao, idProduto, prComissao, flValor, dtInicio, dtFinal) "
                                                 "VALUES (:c, :p, :v, :fl, :i, :t) RETURNING idComissaoProduto"),
                                  {{QStringLiteral("c"), c.in(idComissao)},
                                   {QStringLiteral("p"), c.in(idProduto)},
                                   {QStringLiteral("v"), c.in(prComissao)},
                                   {QStringLiteral("fl"), flag(c.in(flValor))},
                                   {QStringLiteral("i"), dia(c, dtInicio)},
                                   {QStringLiteral("t"), dia(c, dtFinal)}});
                              const qint64 id = r.cell(0, 0).toLongLong();
                              c.out(idComissaoProduto, id);
                              c.setRetorno(id);
                          });

    db::ProcRegistry::add(QStringLiteral("SPDfinComissaoProduto"), {idComissaoProduto}, [](ProcContext& c) {
        const qint64 n = c.exec(QStringLiteral("DELETE FROM finComissaoProduto WHERE idComissaoProduto = :id"),
                                {{QStringLiteral("id"), c.in(idComissaoProduto)}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? c.in(idComissaoProduto) : QVariant(-1));
    });
}

} // namespace database
