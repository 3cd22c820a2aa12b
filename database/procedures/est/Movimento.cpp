#include "Estoque.h"
#include "database/Procedures.h"
#include "platform/db/DbError.h"

namespace database {

namespace {

const QString idMovimento = QStringLiteral("@idMovimento");
const QString dsMovimento = QStringLiteral("@dsMovimento");
const QString dtMovimento = QStringLiteral("@dtMovimento");
const QString vlMovimento = QStringLiteral("@vlMovimento");
const QString idCFOP = QStringLiteral("@idCFOP");
const QString idTipoMovimento = QStringLiteral("@idTipoMovimento");
const QString idNota = QStringLiteral("@idNota");
const QString idVenda = QStringLiteral("@idVenda");
const QString idNFe = QStringLiteral("@idNFe");
const QString idLoja = QStringLiteral("@idLoja");
const QString idUsuario = QStringLiteral("@idUsuario");
const QString idMovimentoProduto = QStringLiteral("@idMovimentoProduto");
const QString idProduto = QStringLiteral("@idProduto");
const QString qtProduto = QStringLiteral("@qtProduto");
const QString vlProduto = QStringLiteral("@vlProduto");
const QString cdProdutoFornecedor = QStringLiteral("@cdProdutoFornecedor");
const QString idFornecedor = QStringLiteral("@idFornecedor");
const QString idProdutoFornecedor = QStringLiteral("@idProdutoFornecedor");

// A key parameter: null for nothing, 0 or less.
QVariant chave(const QVariant& v) { return v.isNull() || v.toLongLong() <= 0 ? QVariant() : QVariant(v.toLongLong()); }

// The movement date the callers send as text ("yyyy-MM-dd hh:mm", ISO, or
// the Brazilian "dd/mm/yyyy [hh:mm[:ss]]"); null when empty.
QVariant dataMovimento(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate) return v;
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return {};
    QDateTime d = db::parseIsoDateTime(t);
    for (const char* f : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
        if (d.isValid()) break;
        d = QDateTime::fromString(t, QLatin1String(f));
    }
    if (!d.isValid())
        throw db::DbError(db::ErrorKind::Other, QStringLiteral("Data do movimento inválida: %1").arg(t));
    return d;
}

} // namespace

void registerEstMovimento() {
    using db::ProcContext;

    // Writes a movement header; @idMovimento and @Retorno return its key. A
    // movement without a date takes the server's clock. The header moves no
    // stock: each line written into it is checked against the operation of
    // the movement's type (see aplicaLinha), naming its product, so checking
    // here as well would only hide that more precise refusal.
    db::ProcRegistry::add(QStringLiteral("SPIestMovimento6"),
        {idMovimento, dsMovimento, dtMovimento, vlMovimento, idCFOP, idTipoMovimento, idNota, idVenda, idNFe, idLoja,
         idUsuario},
        [](ProcContext& c) {
            const QVariant data = dataMovimento(c.in(dtMovimento));
            const QString dataSql = data.isNull() ? c.dialect().now() : QStringLiteral(":dt");
            const db::ResultSet r = c.exec(
                QStringLiteral("INSERT INTO estMovimento (dtMovimento, dsMovimento, vlMovimento, idCFOP, idTipoMovimento, "
                               "idNota, idVenda, idNFe, idUsuario, idLoja) VALUES (%1, :ds, :vl, :cfop, :tipo, :nota, "
                               ":venda, :nfe, :usuario, :loja) RETURNING idMovimento")
                    .arg(dataSql),
                {{QStringLiteral("dt"), data},
                 {QStringLiteral("ds"), c.in(dsMovimento)},
                 {QStringLiteral("vl"), c.in(vlMovimento)},
                 {QStringLiteral("cfop"), chave(c.in(idCFOP))},
                 {QStringLiteral("tipo"), c.in(idTipoMovimento)},
                 {QStringLiteral("nota"), chave(c.in(idNota))},
                 {QStringLiteral("venda"), chave(c.in(idVenda))},
                 {QStringLiteral("nfe"), chave(c.in(idNFe))},
                 {QStringLiteral("usuario"), chave(c.in(idUsuario))},
                 {QStringLiteral("loja"), chave(c.in(idLoja))}});
            const qint64 id = r.cell(0, 0).toLongLong();
            c.out(idMovimento, id);
            c.setRetorno(id);
        });

    // Writes one product line and brings it into the shop's stock as the
    // movement's type says, never below zero unless the product allows it
    // for that movement and the writer (@idUsuario, else the movement's user)
    // holds its operation, which the line then keeps. With a supplier and its
    // product code, the line is tied to that supplier's code for the product
    // (created on first use), returned in @idProdutoFornecedor.
    db::ProcRegistry::add(QStringLiteral("SPIestMovimentoProduto"),
        {idMovimentoProduto, idMovimento, idProduto, qtProduto, vlProduto, cdProdutoFornecedor, idFornecedor,
         idProdutoFornecedor, idUsuario},
        [](ProcContext& c) {
            const QVariant fornecedor = chave(c.in(idFornecedor));
            const QString codigo = c.inText(cdProdutoFornecedor).trimmed();
            QVariant vinculo = chave(c.in(idProdutoFornecedor));
            if (!fornecedor.isNull() && !codigo.isEmpty()) {
                const std::initializer_list<std::pair<QString, QVariant>> chaveVinculo{
                    {QStringLiteral("p"), c.in(idProduto)}, {QStringLiteral("f"), fornecedor}, {QStringLiteral("cd"), codigo}};
                vinculo = c.scalar(QStringLiteral("SELECT MIN(idProdutoFornecedor) FROM tbgProdutoFornecedor "
                                                  "WHERE idProduto = :p AND idFornecedor = :f AND cdProdutoFornecedor = :cd"),
                                   chaveVinculo);
                if (vinculo.isNull())
                    vinculo = c.exec(QStringLiteral("INSERT INTO tbgProdutoFornecedor (idProduto, idFornecedor, "
                                                    "cdProdutoFornecedor) VALUES (:p, :f, :cd) RETURNING idProdutoFornecedor"),
                                     chaveVinculo)
                                  .cell(0, 0);
            }
            const qint64 qt = c.inInt(qtProduto);
            const estoque::EfeitoLinha efeito = estoque::aplicaLinha(c, c.in(idMovimento), c.in(idProduto), qt, chave(c.in(idUsuario)));
            const db::ResultSet r = c.exec(
                QStringLiteral("INSERT INTO estMovimentoProduto (idMovimento, idProduto, qtProduto, vlProduto, "
                               "cdProdutoFornecedor, idFornecedor, idProdutoFornecedor, idProdutoLoja, qtEstoque, "
                               "cdOperacaoNegativo) VALUES (:m, :p, :q, :vl, :cd, :f, :pf, :pl, :qe, :op) "
                               "RETURNING idMovimentoProduto"),
                {{QStringLiteral("m"), c.in(idMovimento)},
                 {QStringLiteral("p"), c.in(idProduto)},
                 {QStringLiteral("q"), qt},
                 {QStringLiteral("vl"), c.in(vlProduto)},
                 {QStringLiteral("cd"), codigo.isEmpty() ? QVariant() : QVariant(codigo)},
                 {QStringLiteral("f"), fornecedor},
                 {QStringLiteral("pf"), vinculo},
                 {QStringLiteral("pl"), efeito.idProdutoLoja},
                 {QStringLiteral("qe"), efeito.qtEstoque},
                 {QStringLiteral("op"), efeito.cdOperacaoNegativo}});
            const qint64 id = r.cell(0, 0).toLongLong();
            c.out(idMovimentoProduto, id);
            c.out(idProdutoFornecedor, vinculo);
            c.setRetorno(id);
        });

    // Removes the movements of a supplier note (@idNota) or of a sale
    // (@idVenda) with their lines, giving the shops back the stock the lines
    // took or taking back what they added, for a user (@idUsuario) holding the
    // operation of each movement's type. @Retorno: the movements removed.
    db::ProcRegistry::add(QStringLiteral("SPDestMovimento"), {idNota, idVenda, idUsuario}, [](ProcContext& c) {
        const QVariant nota = chave(c.in(idNota));
        const QVariant venda = chave(c.in(idVenda));
        QStringList condicoes;
        if (!nota.isNull()) condicoes << QStringLiteral("idNota = :nota");
        if (!venda.isNull()) condicoes << QStringLiteral("idVenda = :venda");
        if (condicoes.isEmpty()) {
            c.setRetorno(0);
            return;
        }
        // The movements are locked first: a second client removing the same
        // ones waits here and then finds them gone, instead of undoing their
        // lines a second time.
        const db::ResultSet movimentos =
            c.exec(QStringLiteral("SELECT idMovimento, idTipoMovimento FROM estMovimento WHERE ") + condicoes.join(QStringLiteral(" OR ")) +
                       QStringLiteral(" ORDER BY idMovimento") + c.dialect().forUpdate(),
                   {{QStringLiteral("nota"), nota}, {QStringLiteral("venda"), venda}});
        QList<qint64> ids;
        for (int i = 0; i < movimentos.rowCount(); ++i) {
            estoque::exigeOperacaoDoMovimento(c, chave(c.in(idUsuario)), movimentos.cell(i, 1).toInt(),
                                              QStringLiteral("desfazer o movimento %1").arg(movimentos.cell(i, 0).toLongLong()));
            ids << movimentos.cell(i, 0).toLongLong();
        }
        if (!ids.isEmpty()) {
            const db::ResultSet linhas = c.exec(QStringLiteral("SELECT idMovimentoProduto FROM estMovimentoProduto "
                                                               "WHERE idMovimento IN ") +
                                                db::Dialect::inList(ids));
            QList<qint64> idsLinhas;
            for (int i = 0; i < linhas.rowCount(); ++i) idsLinhas << linhas.cell(i, 0).toLongLong();
            estoque::desfazLinhas(c, idsLinhas);
            c.exec(QStringLiteral("DELETE FROM estMovimento WHERE idMovimento IN ") + db::Dialect::inList(ids));
        }
        c.setRetorno(static_cast<qint64>(ids.size()));
    });
}

} // namespace database
