// The product lines of a sale. Each write moves the shop's stock through the
// stock procedures (one sale movement per sale and shop, one movement line
// per sold line) and re-checks the price rules the sale form applies, with
// the acting user's own discount limit, so a workstation cannot write a line
// the form would refuse. The change text goes to the sale's change history.
#include "RegrasVendaProduto.h"
#include "database/Procedures.h"
#include "database/procedures/est/Estoque.h"
#include "platform/db/ResultSet.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;

const QString idMovimento = u"@idMovimento"_s;
const QString pIdMovimentoProduto = u"@idMovimentoProduto"_s;

constexpr int MovimentoVenda = 3;

const QString idVendaProduto = u"@idVendaProduto"_s;
const QString idVenda = u"@idVenda"_s;
const QString idProdutoLoja = u"@idProdutoLoja"_s;
const QString idLoja = u"@idLoja"_s;
const QString qtProduto = u"@qtProduto"_s;
const QString vlVenda = u"@vlVenda"_s;
const QString vlDesconto = u"@vlDesconto"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString Alteracoes = u"@Alteracoes"_s;
const QString dtRegistro = u"@dtRegistro"_s;
const QString flExcluirMovimento = u"@flExcluirMovimento"_s;

struct LinhaVenda {
    qint64 idVendaProduto = 0, idVenda = 0, idProdutoLoja = 0, qtProduto = 0;
    Currency vlVenda, vlDesconto;
    QVariant idMovimentoProduto;
};

const QString sqlLojaDaVenda = u"SELECT idLoja FROM tbgVenda WHERE idVenda = :v"_s;

// The sale's shop, the sale row locked so its lines change one writer at a time; 0 when missing.
qint64 lojaDaVenda(ProcContext& c, const QVariant& venda) {
    return c.scalar(sqlLojaDaVenda + c.dialect().forUpdate(), {{u"v"_s, venda}}).toLongLong();
}

const QString sqlLeLinha =
        u"SELECT idVendaProduto, idVenda, idProdutoLoja, qtProduto, vlVenda, vlDesconto, "
        "idMovimentoProduto FROM tbgVendaProduto WHERE idVendaProduto = :id"_s;

std::optional<LinhaVenda> leLinha(ProcContext& c, const QVariant& id) {
    const db::ResultSet r = c.exec(sqlLeLinha, {{u"id"_s, id}});
    if (r.rowCount() == 0) return std::nullopt;
    return LinhaVenda{r.cell(0, 0).toLongLong(),
                      r.cell(0, 1).toLongLong(),
                      r.cell(0, 2).toLongLong(),
                      r.cell(0, 3).toLongLong(),
                      Currency::fromVariant(r.cell(0, 4)),
                      Currency::fromVariant(r.cell(0, 5)),
                      r.cell(0, 6)};
}

const QString sqlStatusDoCupom =
        u"SELECT idStatusCupomFiscal FROM fisCupomFiscal WHERE idVenda = :v "
        "ORDER BY idCupomFiscal DESC"_s;
const QString sqlSituacaoDaNFCe =
        u"SELECT idSituacao FROM fisNotaFiscalConsumidor WHERE idVenda = :v "
        "ORDER BY idNFC DESC"_s;

// A coupon (latest status 1) or an NFC-e (latest situation 1, 3, 4 or 7) was issued for the sale.
bool documentoFiscalEmitido(ProcContext& c, qint64 venda) {
    const QVariant cupom = c.scalar(sqlStatusDoCupom + db::Dialect::limit(1), {{u"v"_s, venda}});
    if (cupom.toInt() == 1) return true;
    const int nfce = c.scalar(sqlSituacaoDaNFCe + db::Dialect::limit(1), {{u"v"_s, venda}}).toInt();
    return nfce == 1 || nfce == 3 || nfce == 4 || nfce == 7;
}

const QString sqlProdutoDaLoja =
        u"SELECT PL.idProduto, P.vlVenda, COALESCE(G.flValorTabela, 0) "
        "FROM estProdutoLoja PL JOIN tbgProduto P ON P.idProduto = PL.idProduto "
        "LEFT JOIN tbgGrupo G ON G.idGrupo = P.idGrupo WHERE PL.idProdutoLoja = :pl AND "
        "PL.idLoja = :l"_s;

// The product of a stock row in the sale's shop, checked against the price
// rules with the user's discount limit; its key, or 0 when refused.
qint64 produtoPermitido(ProcContext& c, qint64 loja, qint64 produtoLoja, qint64 qt, Currency valor,
                        Currency desconto) {
    const db::ResultSet p = c.exec(sqlProdutoDaLoja, {{u"pl"_s, produtoLoja}, {u"l"_s, loja}});
    if (p.rowCount() == 0) return 0;
    // The limit the login gives the user: that of the first of its groups.
    const double limite = venda::LimiteDesconto(c.conn, c.in(idUsuario));
    const venda::RecusaLinha recusa =
            venda::VerificaLinha(qt, valor, desconto, Currency::fromVariant(p.cell(0, 1)),
                                 p.cell(0, 2).toInt() != 0, limite);
    return recusa == venda::RecusaLinha::Nenhuma ? p.cell(0, 0).toLongLong() : 0;
}

// Lenses are ordered for the sale: their stock is not counted.
constexpr int GrupoLentes = 2;

const QString sqlContagemDoProduto = u"SELECT COALESCE(flSemContagem, 0), idGrupo "
                                     "FROM tbgProduto WHERE idProduto = :p"_s;

// Refuses a line of more units than the shop holds, checked on the locked
// stock row where the line is written: two workstations selling the last
// unit at once cannot both take it. A product without counted stock
// (flSemContagem) and lenses pass here; the stock line then takes them below
// zero only for a user holding the sale's operation.
void verificaEstoque(ProcContext& c, qint64 loja, qint64 produto, qint64 qt) {
    const db::ResultSet p = c.exec(sqlContagemDoProduto, {{u"p"_s, produto}});
    if (p.rowCount() == 0 || p.cell(0, 0).toInt() != 0 || p.cell(0, 1).toInt() == GrupoLentes)
        return;
    const qint64 atual = estoque::quantidadeTravada(c, produto, loja);
    if (atual < qt)
        throw db::DbError(
                db::ErrorKind::Constraint,
                u"Estoque insuficiente: a loja tem %1 unidade(s) do produto %2 e a linha pede %3."_s
                        .arg(QString::number(atual), estoque::descreveEstoque(c, produto, loja),
                             QString::number(qt)));
}

const QString sqlMovimentoDaVenda =
        u"SELECT MIN(idMovimento) FROM estMovimento WHERE idVenda = :v AND idLoja = :l AND "
        "idTipoMovimento = :t"_s;

// Takes the units from the shop's stock as a line of the sale's movement; the movement line's key.
QVariant tiraDoEstoque(ProcContext& c, qint64 venda, qint64 loja, qint64 produto, qint64 qt,
                       Currency valor) {
    QVariant movimento = c.scalar(sqlMovimentoDaVenda,
                                  {{u"v"_s, venda}, {u"l"_s, loja}, {u"t"_s, MovimentoVenda}});
    if (movimento.isNull()) {
        db::StoredProc m(&c.conn, u"SPIestMovimento6"_s);
        m.ParamByName(idMovimento).Direction = db::ParamDirection::Output;
        m.ParamByName(u"@dsMovimento"_s).Value = u"VENDA"_s;
        m.ParamByName(u"@idTipoMovimento"_s).Value = MovimentoVenda;
        m.ParamByName(idVenda).Value = venda;
        m.ParamByName(idLoja).Value = loja;
        m.ParamByName(idUsuario).Value = c.in(idUsuario);
        m.ExecProc();
        movimento = m.ParamByName(idMovimento).Value;
    }
    db::StoredProc l(&c.conn, u"SPIestMovimentoProduto"_s);
    l.ParamByName(pIdMovimentoProduto).Direction = db::ParamDirection::Output;
    l.ParamByName(idMovimento).Value = movimento;
    l.ParamByName(u"@idProduto"_s).Value = produto;
    l.ParamByName(qtProduto).Value = qt;
    l.ParamByName(u"@vlProduto"_s).Value = valor.toVariant();
    l.ParamByName(idUsuario).Value = c.in(idUsuario);
    l.ExecProc();
    return l.ParamByName(pIdMovimentoProduto).Value;
}

const QString sqlSoltaMovimentoDaLinha = u"UPDATE tbgVendaProduto SET idMovimentoProduto = NULL "
                                         "WHERE idVendaProduto = :id"_s;

// Gives the shop back what the line took.
void devolveAoEstoque(ProcContext& c, const LinhaVenda& linha) {
    if (linha.idMovimentoProduto.isNull()) return;
    c.exec(sqlSoltaMovimentoDaLinha, {{u"id"_s, linha.idVendaProduto}});
    estoque::desfazLinhas(c, {linha.idMovimentoProduto.toLongLong()});
}

const QString sqlInsereVendaAlteracao =
        u"INSERT INTO tbgVendaAlteracao (idVenda, dsAlteracao, idUsuario, dtAlteracao) "
        "VALUES (:v, :d, :u, "_s;

void registraAlteracao(ProcContext& c, qint64 venda) {
    const QString texto = c.inText(Alteracoes).trimmed();
    if (texto.isEmpty()) return;
    c.exec(sqlInsereVendaAlteracao + c.dialect().now() + QLatin1Char(')'),
           {{u"v"_s, venda}, {u"d"_s, texto}, {u"u"_s, c.in(idUsuario)}});
}

const QString sqlProdutoLojaDoMovimento =
        u"SELECT idProdutoLoja FROM estMovimentoProduto WHERE idMovimentoProduto = :m"_s;
const QString sqlAlteraLinha =
        u"UPDATE tbgVendaProduto SET idProdutoLoja = :pl, qtProduto = :q, vlVenda = :vl, "
        "vlDesconto = :d, idMovimentoProduto = :m, idUsuario = :u "
        "WHERE idVendaProduto = :id"_s;

// Rewrites a line with another product and values, moving the stock of both.
void trocaLinha(ProcContext& c, const LinhaVenda& antes, qint64 produtoLoja, qint64 qt,
                Currency valor, Currency desconto) {
    const qint64 loja = lojaDaVenda(c, antes.idVenda);
    if (loja == 0 || documentoFiscalEmitido(c, antes.idVenda)) {
        c.setRetorno(-1);
        return;
    }
    const qint64 produto = produtoPermitido(c, loja, produtoLoja, qt, valor, desconto);
    if (produto == 0) {
        c.setRetorno(-1);
        return;
    }
    QList<qint64> linhasEstoque{antes.idProdutoLoja, produtoLoja};
    if (!antes.idMovimentoProduto.isNull())
        linhasEstoque << c.scalar(sqlProdutoLojaDoMovimento, {{u"m"_s, antes.idMovimentoProduto}})
                                 .toLongLong();
    estoque::travaEmOrdem(c, linhasEstoque);
    devolveAoEstoque(c, antes);
    verificaEstoque(c, loja, produto, qt);
    const QVariant movimento = tiraDoEstoque(c, antes.idVenda, loja, produto, qt, valor);
    c.exec(sqlAlteraLinha, {{u"pl"_s, produtoLoja},
                            {u"q"_s, qt},
                            {u"vl"_s, valor.toVariant()},
                            {u"d"_s, desconto.toVariant()},
                            {u"m"_s, movimento},
                            {u"u"_s, c.in(idUsuario)},
                            {u"id"_s, antes.idVendaProduto}});
    registraAlteracao(c, antes.idVenda);
    c.setRetorno(antes.idVendaProduto);
}

Currency dinheiro(ProcContext& c, const QString& nome) { return Currency::fromVariant(c.in(nome)); }

const QString sqlProdutoJaNaVenda =
        u"SELECT 1 FROM tbgVendaProduto WHERE idVenda = :v AND idProdutoLoja = :pl"_s;
const QString sqlInsereLinha =
        u"INSERT INTO tbgVendaProduto (idVenda, idProdutoLoja, qtProduto, vlVenda, vlDesconto, "
        "idUsuario, dtRegistro, idMovimentoProduto) VALUES (:v, :pl, :q, :vl, :d, :u, "
        "COALESCE(:dt, ivelo_now()), :m) RETURNING idVendaProduto"_s;

// Adds a line; @idVendaProduto and @Retorno give its key, -1 when the sale
// or the product is unknown, the product is already in the sale or the
// line breaks a price rule.
void SPItbgVendaProduto(ProcContext& c) {
    c.out(idVendaProduto, QVariant());
    const qint64 venda = c.inInt(idVenda);
    const qint64 loja = lojaDaVenda(c, venda);
    const qint64 produtoLoja = c.inInt(idProdutoLoja);
    const qint64 qt = c.inInt(qtProduto);
    const Currency valor = dinheiro(c, vlVenda), desconto = dinheiro(c, vlDesconto);
    const qint64 produto =
            loja == 0 ? 0 : produtoPermitido(c, loja, produtoLoja, qt, valor, desconto);
    const bool repetido =
            !c.scalar(sqlProdutoJaNaVenda, {{u"v"_s, venda}, {u"pl"_s, produtoLoja}}).isNull();
    if (produto == 0 || repetido) {
        c.setRetorno(-1);
        return;
    }
    verificaEstoque(c, loja, produto, qt);
    const QVariant movimento = tiraDoEstoque(c, venda, loja, produto, qt, valor);
    const QVariant quando = c.in(dtRegistro);
    const qint64 id = c.exec(sqlInsereLinha, {{u"v"_s, venda},
                                              {u"pl"_s, produtoLoja},
                                              {u"q"_s, qt},
                                              {u"vl"_s, valor.toVariant()},
                                              {u"d"_s, desconto.toVariant()},
                                              {u"u"_s, c.in(idUsuario)},
                                              {u"dt"_s, quando},
                                              {u"m"_s, movimento}})
                              .cell(0, 0)
                              .toLongLong();
    registraAlteracao(c, venda);
    c.out(idVendaProduto, id);
    c.setRetorno(id);
}

const QString sqlExcluiLinha = u"DELETE FROM tbgVendaProduto WHERE idVendaProduto = :id"_s;

// Removes a line; -1 when it is not a line of that sale. While no fiscal
// document was issued for the sale, the line's units only waited for it
// and go back to the shop. Once a coupon or an NFC-e was issued, the
// stock movement belongs to that document: it stays (the units left with
// it) unless @flExcluirMovimento asks to remove it too, as deactivating the
// whole sale does, and then the units go back.
void SPDtbgVendaProduto(ProcContext& c) {
    const std::optional<LinhaVenda> linha = leLinha(c, c.in(idVendaProduto));
    if (!linha || linha->idVenda != c.inInt(idVenda) || lojaDaVenda(c, linha->idVenda) == 0) {
        c.setRetorno(-1);
        return;
    }
    if (c.in(flExcluirMovimento).toBool() || !documentoFiscalEmitido(c, linha->idVenda))
        devolveAoEstoque(c, *linha);
    c.exec(sqlExcluiLinha, {{u"id"_s, linha->idVendaProduto}});
    registraAlteracao(c, linha->idVenda);
    c.setRetorno(linha->idVendaProduto);
}

// Puts another product on a line, keeping its quantity and values.
void prAlterarProdutoDaVenda(ProcContext& c) {
    const std::optional<LinhaVenda> linha = leLinha(c, c.in(idVendaProduto));
    if (!linha) return c.setRetorno(-1);
    trocaLinha(c, *linha, c.inInt(idProdutoLoja), linha->qtProduto, linha->vlVenda,
               linha->vlDesconto);
}

// Puts another product on a line, with new quantity and values.
void prAlteraProdutoVenda2(ProcContext& c) {
    const std::optional<LinhaVenda> linha = leLinha(c, c.in(idVendaProduto));
    if (!linha) return c.setRetorno(-1);
    trocaLinha(c, *linha, c.inInt(idProdutoLoja), c.inInt(qtProduto), dinheiro(c, vlVenda),
               dinheiro(c, vlDesconto));
}

// New quantity and values for the product of a line.
void SPUAlteraValorProdutoVenda(ProcContext& c) {
    const std::optional<LinhaVenda> linha = leLinha(c, c.in(idVendaProduto));
    if (!linha) return c.setRetorno(-1);
    trocaLinha(c, *linha, linha->idProdutoLoja, c.inInt(qtProduto), dinheiro(c, vlVenda),
               dinheiro(c, vlDesconto));
}

} // namespace

void registerTbgVendaProduto() {
    db::ProcRegistry::add(u"SPItbgVendaProduto"_s,
                          {idVendaProduto, idVenda, idProdutoLoja, qtProduto, vlDesconto, vlVenda,
                           idUsuario, Alteracoes, dtRegistro},
                          SPItbgVendaProduto);
    db::ProcRegistry::add(u"SPDtbgVendaProduto"_s,
                          {idVendaProduto, idProdutoLoja, qtProduto, idVenda, idUsuario, Alteracoes,
                           dtRegistro, flExcluirMovimento},
                          SPDtbgVendaProduto);
    db::ProcRegistry::add(u"prAlterarProdutoDaVenda"_s,
                          {idVendaProduto, idProdutoLoja, idLoja, idUsuario, Alteracoes},
                          prAlterarProdutoDaVenda);
    db::ProcRegistry::add(u"prAlteraProdutoVenda2"_s,
                          {idVendaProduto, idProdutoLoja, idLoja, qtProduto, vlVenda, vlDesconto,
                           idUsuario, Alteracoes},
                          prAlteraProdutoVenda2);
    db::ProcRegistry::add(u"SPUAlteraValorProdutoVenda"_s,
                          {idVendaProduto, qtProduto, vlVenda, vlDesconto, idUsuario, Alteracoes},
                          SPUAlteraValorProdutoVenda);
}

} // namespace database
