#include "database/Procedures.h"
#include "platform/db/Currency.h"
#include "platform/db/DbError.h"

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;

const QString idInventario = u"@idInventario"_s;
const QString dsObservacao = u"@dsObservacao"_s;
const QString idPessoa = u"@idPessoa"_s;
const QString nnInscricao = u"@nnInscricao"_s;
const QString cdCNPJ = u"@cdCNPJ"_s;
const QString dtInventario = u"@dtInventario"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString idProdutoLoja = u"@idProdutoLoja"_s;
const QString qtProduto = u"@qtProduto"_s;
const QString vlCusto = u"@vlCusto"_s;
const QString vlVenda = u"@vlVenda"_s;
const QString vlTotal = u"@vlTotal"_s;

QVariant chave(const QVariant& v) {
    return v.isNull() || v.toLongLong() <= 0 ? QVariant() : QVariant(v.toLongLong());
}
QVariant texto(const QVariant& v, int maximo) {
    const QString t = v.toString().trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t.left(maximo));
}

const QString sqlProximoCodigo = u"SELECT "_s;
const QString sqlInsereInventario =
        u"INSERT INTO fisInventario (cdInventario, dtInventario, idPessoa, nnInscricao, "
        "cdCNPJ, dsObservacao, dtRegistro, idUsuario) VALUES (:n, :dt, :p, :crc, :cnpj, :ds, "_s;

// An inventory header: numbered from a sequence and stamped with the
// server's clock. An accountant and a date are required.
void SPIfisInventario(ProcContext& c) {
    const QVariant pessoa = chave(c.in(idPessoa));
    if (pessoa.isNull() || c.in(dtInventario).isNull()) {
        c.out(idInventario, QVariant());
        c.setRetorno(-1);
        return;
    }
    const QVariant numero =
            c.scalar(sqlProximoCodigo + c.dialect().nextValue(u"SQ_cdInventario"_s));
    const qint64 id =
            c.exec(sqlInsereInventario + c.dialect().now() + u", :u) RETURNING idInventario"_s,
                   {{u"n"_s, numero},
                    {u"dt"_s, c.in(dtInventario)},
                    {u"p"_s, pessoa},
                    {u"crc"_s, texto(c.in(nnInscricao), 50)},
                    {u"cnpj"_s, texto(c.in(cdCNPJ), 50)},
                    {u"ds"_s, texto(c.in(dsObservacao), 250)},
                    {u"u"_s, chave(c.in(idUsuario))}})
                    .cell(0, 0)
                    .toLongLong();
    c.out(idInventario, id);
    c.setRetorno(id);
}

const QString sqlExcluiInventarioProduto =
        u"DELETE FROM fisInventarioProduto WHERE idInventario = :id"_s;
const QString sqlExcluiInventario = u"DELETE FROM fisInventario WHERE idInventario = :id"_s;

// An inventory goes with its lines.
void SPDfisInventario(ProcContext& c) {
    c.exec(sqlExcluiInventarioProduto, {{u"id"_s, c.in(idInventario)}});
    const qint64 n = c.exec(sqlExcluiInventario, {{u"id"_s, c.in(idInventario)}}).rowsAffected;
    c.setRetorno(n == 1 ? c.in(idInventario) : QVariant(-1));
}

const QString sqlInsereInventarioProduto =
        u"INSERT INTO fisInventarioProduto (idInventario, idProdutoLoja, qtProduto, vlCusto, "
        "vlVenda, vlTotal) VALUES (:i, :pl, :q, :c, :v, :t) "
        "RETURNING idInventarioProduto"_s;

// A line of an inventory; @vlTotal is its book value (when not sent,
// quantity x unit cost).
void SPIestInventarioProduto(ProcContext& c) {
    const QVariant total =
            c.isNull(vlTotal) ? (Currency::fromVariant(c.in(vlCusto)) *
                                 static_cast<int64_t>(c.inInt(qtProduto)))
                                        .roundedToCents()
                                        .toVariant()
                              : Currency::fromVariant(c.in(vlTotal)).roundedToCents().toVariant();
    const qint64 id = c.exec(sqlInsereInventarioProduto, {{u"i"_s, c.in(idInventario)},
                                                          {u"pl"_s, c.in(idProdutoLoja)},
                                                          {u"q"_s, c.inInt(qtProduto)},
                                                          {u"c"_s, c.in(vlCusto)},
                                                          {u"v"_s, c.in(vlVenda)},
                                                          {u"t"_s, total}})
                              .cell(0, 0)
                              .toLongLong();
    c.setRetorno(id);
}

} // namespace

void registerFisInventario() {
    db::ProcRegistry::add(
            u"SPIfisInventario"_s,
            {idInventario, dsObservacao, idPessoa, nnInscricao, cdCNPJ, dtInventario, idUsuario},
            SPIfisInventario);
    db::ProcRegistry::add(u"SPDfisInventario"_s, {idInventario}, SPDfisInventario);
    db::ProcRegistry::add(u"SPIestInventarioProduto"_s,
                          {idInventario, idProdutoLoja, qtProduto, vlCusto, vlVenda, vlTotal},
                          SPIestInventarioProduto);
}

} // namespace database
