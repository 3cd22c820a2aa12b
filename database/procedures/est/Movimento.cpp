#include "Estoque.h"
#include "database/Procedures.h"
#include "platform/db/DbError.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;

const QString idMovimento = u"@idMovimento"_s;
const QString dsMovimento = u"@dsMovimento"_s;
const QString dtMovimento = u"@dtMovimento"_s;
const QString vlMovimento = u"@vlMovimento"_s;
const QString idCFOP = u"@idCFOP"_s;
const QString idTipoMovimento = u"@idTipoMovimento"_s;
const QString idNota = u"@idNota"_s;
const QString idVenda = u"@idVenda"_s;
const QString idNFe = u"@idNFe"_s;
const QString idLoja = u"@idLoja"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString idMovimentoProduto = u"@idMovimentoProduto"_s;
const QString idProduto = u"@idProduto"_s;
const QString qtProduto = u"@qtProduto"_s;
const QString vlProduto = u"@vlProduto"_s;
const QString cdProdutoFornecedor = u"@cdProdutoFornecedor"_s;
const QString idFornecedor = u"@idFornecedor"_s;
const QString idProdutoFornecedor = u"@idProdutoFornecedor"_s;
const QString vlTotal = u"@vlTotal"_s;

// A key parameter: null for nothing, 0 or less.
QVariant chave(const QVariant& v) {
    return v.isNull() || v.toLongLong() <= 0 ? QVariant() : QVariant(v.toLongLong());
}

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
        throw db::DbError(db::ErrorKind::Other, u"Data do movimento inválida: %1"_s.arg(t));
    return d;
}

const QString sqlInsereMovimento =
        u"INSERT INTO estMovimento (dtMovimento, dsMovimento, vlMovimento, idCFOP, "
        "idTipoMovimento, idNota, idVenda, idNFe, idUsuario, idLoja) "
        "VALUES (%1, :ds, :vl, :cfop, :tipo, :nota, :venda, :nfe, :usuario, :loja) "
        "RETURNING idMovimento"_s;

constexpr int TipoVenda = 3;
constexpr int TipoSaidaNFe = 11;

const QString sqlNotaQueLevouAVenda =
        u"SELECT MIN(NF.cdNFE), COUNT(*) FROM tbgVenda V "
        "INNER JOIN fisNotaFiscalEletronica NF ON NF.idNFe = V.idNFe "
        "INNER JOIN estMovimento M ON M.idNFe = NF.idNFe WHERE V.idVenda = :v"_s;

// A sale's units leave once: once its NF-e has a movement, that movement is
// the sale's exit, and no sale movement is written for it again.
void recusaSaidaJaDaNota(ProcContext& c, const QVariant& venda) {
    const db::ResultSet r = c.exec(sqlNotaQueLevouAVenda, {{u"v"_s, venda}});
    if (r.rowCount() == 0 || r.cell(0, 1).toLongLong() == 0) return;
    throw db::DbError(
            db::ErrorKind::Constraint,
            u"Os produtos desta venda já saíram do estoque pela NF-e %1: cancele a NF-e "
            u"antes de movimentar a venda de novo."_s.arg(r.cell(0, 0).toString().trimmed()));
}

// Writes a movement header; @idMovimento and @Retorno return its key. A
// movement without a date takes the server's clock. The header moves no
// stock: each line written into it is checked against the operation of the
// movement's type (see aplicaLinha), naming its product, so checking here as
// well would only hide that more precise refusal.
void SPIestMovimento6(ProcContext& c) {
    if (c.in(idTipoMovimento).toInt() == TipoVenda && !chave(c.in(idVenda)).isNull())
        recusaSaidaJaDaNota(c, chave(c.in(idVenda)));
    const QVariant data = dataMovimento(c.in(dtMovimento));
    const QString dataSql = data.isNull() ? c.dialect().now() : u":dt"_s;
    const db::ResultSet r =
            c.exec(sqlInsereMovimento.arg(dataSql), {{u"dt"_s, data},
                                                     {u"ds"_s, c.in(dsMovimento)},
                                                     {u"vl"_s, c.in(vlMovimento)},
                                                     {u"cfop"_s, chave(c.in(idCFOP))},
                                                     {u"tipo"_s, c.in(idTipoMovimento)},
                                                     {u"nota"_s, chave(c.in(idNota))},
                                                     {u"venda"_s, chave(c.in(idVenda))},
                                                     {u"nfe"_s, chave(c.in(idNFe))},
                                                     {u"usuario"_s, chave(c.in(idUsuario))},
                                                     {u"loja"_s, chave(c.in(idLoja))}});
    const qint64 id = r.cell(0, 0).toLongLong();
    c.out(idMovimento, id);
    c.setRetorno(id);
}

const QString sqlProdutoDoFornecedor =
        u"SELECT MIN(idProdutoFornecedor) FROM tbgProdutoFornecedor "
        "WHERE idProduto = :p AND idFornecedor = :f AND cdProdutoFornecedor = :cd"_s;
const QString sqlInsereProdutoFornecedor =
        u"INSERT INTO tbgProdutoFornecedor (idProduto, idFornecedor, cdProdutoFornecedor) "
        "VALUES (:p, :f, :cd) RETURNING idProdutoFornecedor"_s;
const QString sqlInsereMovimentoProduto =
        u"INSERT INTO estMovimentoProduto (idMovimento, idProduto, qtProduto, vlProduto, "
        "cdProdutoFornecedor, idFornecedor, idProdutoFornecedor, idProdutoLoja, qtEstoque, "
        "cdOperacaoNegativo, vlTotal) VALUES (:m, :p, :q, :vl, :cd, :f, :pf, :pl, :qe, :op, :tot) "
        "RETURNING idMovimentoProduto"_s;

// Writes one product line and brings it into the shop's stock as the
// movement's type says, never below zero unless the product allows it
// for that movement and the writer (@idUsuario, else the movement's user)
// holds its operation, which the line then keeps. With a supplier and its
// product code, the line is tied to that supplier's code for the product
// (created on first use), returned in @idProdutoFornecedor. @vlTotal keeps
// the line's total as its document states it (a supplier note's item total).
void SPIestMovimentoProduto(ProcContext& c) {
    const QVariant fornecedor = chave(c.in(idFornecedor));
    const QString codigo = c.inText(cdProdutoFornecedor).trimmed();
    QVariant vinculo = chave(c.in(idProdutoFornecedor));
    if (!fornecedor.isNull() && !codigo.isEmpty()) {
        const std::initializer_list<std::pair<QString, QVariant>> chaveVinculo{
                {u"p"_s, c.in(idProduto)}, {u"f"_s, fornecedor}, {u"cd"_s, codigo}};
        vinculo = c.scalar(sqlProdutoDoFornecedor, chaveVinculo);
        if (vinculo.isNull()) vinculo = c.exec(sqlInsereProdutoFornecedor, chaveVinculo).cell(0, 0);
    }
    const qint64 qt = c.inInt(qtProduto);
    const estoque::EfeitoLinha efeito =
            estoque::aplicaLinha(c, c.in(idMovimento), c.in(idProduto), qt, chave(c.in(idUsuario)));
    const db::ResultSet r =
            c.exec(sqlInsereMovimentoProduto,
                   {{u"m"_s, c.in(idMovimento)},
                    {u"p"_s, c.in(idProduto)},
                    {u"q"_s, qt},
                    {u"vl"_s, c.in(vlProduto)},
                    {u"cd"_s, codigo.isEmpty() ? QVariant() : QVariant(codigo)},
                    {u"f"_s, fornecedor},
                    {u"pf"_s, vinculo},
                    {u"pl"_s, efeito.idProdutoLoja},
                    {u"qe"_s, efeito.qtEstoque},
                    {u"op"_s, efeito.cdOperacaoNegativo},
                    {u"tot"_s,
                     c.isNull(vlTotal)
                             ? QVariant()
                             : Currency::fromVariant(c.in(vlTotal)).roundedToCents().toVariant()}});
    const qint64 id = r.cell(0, 0).toLongLong();
    c.out(idMovimentoProduto, id);
    c.out(idProdutoFornecedor, vinculo);
    c.setRetorno(id);
}

const QString sqlMovimentosDe = u"SELECT idMovimento, idTipoMovimento FROM estMovimento WHERE "_s;

// Removes the movements of a supplier note (@idNota) or of a sale
// (@idVenda) with their lines, giving the shops back the stock the lines
// took or taking back what they added, for a user (@idUsuario) holding the
// operation of each movement's type. @Retorno: the movements removed.
void SPDestMovimento(ProcContext& c) {
    const QVariant nota = chave(c.in(idNota));
    const QVariant venda = chave(c.in(idVenda));
    QStringList condicoes;
    if (!nota.isNull()) condicoes << u"idNota = :nota"_s;
    if (!venda.isNull()) condicoes << u"idVenda = :venda"_s;
    if (condicoes.isEmpty()) {
        c.setRetorno(0);
        return;
    }
    // The movements are locked first: a second client removing the same
    // ones waits here and then finds them gone, instead of undoing their
    // lines a second time.
    const db::ResultSet movimentos =
            c.exec(sqlMovimentosDe + condicoes.join(u" OR "_s) + u" ORDER BY idMovimento"_s +
                           c.dialect().forUpdate(),
                   {{u"nota"_s, nota}, {u"venda"_s, venda}});
    QList<qint64> ids;
    for (int i = 0; i < movimentos.rowCount(); ++i) {
        estoque::exigeOperacaoDoMovimento(
                c, chave(c.in(idUsuario)), movimentos.cell(i, 1).toInt(),
                u"desfazer o movimento %1"_s.arg(movimentos.cell(i, 0).toLongLong()));
        ids << movimentos.cell(i, 0).toLongLong();
    }
    estoque::desfazMovimentos(c, ids);
    c.setRetorno(static_cast<qint64>(ids.size()));
}

const QString sqlVendasDaNota =
        u"SELECT V.idVenda FROM tbgVenda V INNER JOIN fisNotaFiscalEletronica NF "
        "ON NF.idNFe = V.idNFe INNER JOIN tbgLoja L ON L.idLoja = V.idLoja "
        "AND L.idPessoaJuridica = NF.idEmitente WHERE V.idNFe = :n ORDER BY V.idVenda"_s;
const QString sqlMovimentosDaVenda =
        u"SELECT idMovimento FROM estMovimento WHERE idVenda = :v AND idTipoMovimento = :t "
        "ORDER BY idMovimento"_s;
const QString sqlSoltaLinhasDaVenda =
        u"UPDATE tbgVendaProduto SET idMovimentoProduto = NULL WHERE idVenda = :v"_s;

// The NF-e of a sale (@idNFe) takes over the sale's exit: the sale lines of
// the note's emitting shop are untied and their sale movement undone (its
// units back in the shop), so the note's own movement, written next in the
// same transaction, takes them once. Run inside the note's flow, by a user
// (@idUsuario) holding the operation of the note's movement (the NF-e
// screen's or the sale's NF-e). @Retorno: the sale movements undone.
void SPDestMovimentoVendaNFe(ProcContext& c) {
    const QVariant nota = chave(c.in(idNFe));
    const db::ResultSet vendas = c.exec(sqlVendasDaNota, {{u"n"_s, nota}});
    qint64 desfeitos = 0;
    for (int v = 0; v < vendas.rowCount(); ++v) {
        const QVariant venda = vendas.cell(v, 0);
        const db::ResultSet movimentos = c.exec(sqlMovimentosDaVenda + c.dialect().forUpdate(),
                                                {{u"v"_s, venda}, {u"t"_s, TipoVenda}});
        if (movimentos.rowCount() == 0) continue;
        estoque::exigeOperacaoDoMovimento(
                c, chave(c.in(idUsuario)), TipoSaidaNFe,
                u"passar à NF-e a saída da venda %1"_s.arg(venda.toLongLong()), {}, {}, true);
        QList<qint64> ids;
        for (int i = 0; i < movimentos.rowCount(); ++i) ids << movimentos.cell(i, 0).toLongLong();
        c.exec(sqlSoltaLinhasDaVenda, {{u"v"_s, venda}});
        estoque::desfazMovimentos(c, ids);
        desfeitos += ids.size();
    }
    c.setRetorno(desfeitos);
}

} // namespace

void registerEstMovimento() {
    db::ProcRegistry::add(u"SPIestMovimento6"_s,
                          {idMovimento, dsMovimento, dtMovimento, vlMovimento, idCFOP,
                           idTipoMovimento, idNota, idVenda, idNFe, idLoja, idUsuario},
                          SPIestMovimento6);
    db::ProcRegistry::add(u"SPIestMovimentoProduto"_s,
                          {idMovimentoProduto, idMovimento, idProduto, qtProduto, vlProduto,
                           cdProdutoFornecedor, idFornecedor, idProdutoFornecedor, idUsuario,
                           vlTotal},
                          SPIestMovimentoProduto);
    db::ProcRegistry::add(u"SPDestMovimento"_s, {idNota, idVenda, idUsuario}, SPDestMovimento);
    db::ProcRegistry::add(u"SPDestMovimentoVendaNFe"_s, {idNFe, idUsuario},
                          SPDestMovimentoVendaNFe);
}

} // namespace database
