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

namespace database {

namespace {

using db::ProcContext;

constexpr int MovimentoVenda = 3;

const QString idVendaProduto = QStringLiteral("@idVendaProduto");
const QString idVenda = QStringLiteral("@idVenda");
const QString idProdutoLoja = QStringLiteral("@idProdutoLoja");
const QString idLoja = QStringLiteral("@idLoja");
const QString qtProduto = QStringLiteral("@qtProduto");
const QString vlVenda = QStringLiteral("@vlVenda");
const QString vlDesconto = QStringLiteral("@vlDesconto");
const QString idUsuario = QStringLiteral("@idUsuario");
const QString Alteracoes = QStringLiteral("@Alteracoes");
const QString dtRegistro = QStringLiteral("@dtRegistro");
const QString flExcluirMovimento = QStringLiteral("@flExcluirMovimento");

struct LinhaVenda {
    qint64 idVendaProduto = 0, idVenda = 0, idProdutoLoja = 0, qtProduto = 0;
    Currency vlVenda, vlDesconto;
    QVariant idMovimentoProduto;
};

// The sale's shop, the sale row locked so its lines change one writer at a time; 0 when missing.
qint64 lojaDaVenda(ProcContext& c, const QVariant& venda) {
    return c.scalar(QStringLiteral("SELECT idLoja FROM tbgVenda WHERE idVenda = :v") + c.dialect().forUpdate(),
                    {{QStringLiteral("v"), venda}})
        .toLongLong();
}

std::optional<LinhaVenda> leLinha(ProcContext& c, const QVariant& id) {
    const db::ResultSet r = c.exec(QStringLiteral("SELECT idVendaProduto, idVenda, idProdutoLoja, qtProduto, vlVenda, vlDesconto, "
                                                  "idMovimentoProduto FROM tbgVendaProduto WHERE idVendaProduto = :id"),
                                   {{QStringLiteral("id"), id}});
    if (r.rowCount() == 0) return std::nullopt;
    return LinhaVenda{r.cell(0, 0).toLongLong(), r.cell(0, 1).toLongLong(), r.cell(0, 2).toLongLong(), r.cell(0, 3).toLongLong(),
                      Currency::fromVariant(r.cell(0, 4)), Currency::fromVariant(r.cell(0, 5)), r.cell(0, 6)};
}

// A coupon (latest status 1) or an NFC-e (latest situation 1, 3, 4 or 7) was issued for the sale.
bool documentoFiscalEmitido(ProcContext& c, qint64 venda) {
    const QVariant cupom = c.scalar(QStringLiteral("SELECT idStatusCupomFiscal FROM fisCupomFiscal WHERE idVenda = :v "
                                                   "ORDER BY idCupomFiscal DESC") +
                                        db::Dialect::limit(1),
                                    {{QStringLiteral("v"), venda}});
    if (cupom.toInt() == 1) return true;
    const int nfce = c.scalar(QStringLiteral("SELECT idSituacao FROM fisNotaFiscalConsumidor WHERE idVenda = :v ORDER BY idNFC DESC") +
                                  db::Dialect::limit(1),
                              {{QStringLiteral("v"), venda}})
                         .toInt();
    return nfce == 1 || nfce == 3 || nfce == 4 || nfce == 7;
}

// The product of a stock row in the sale's shop, checked against the price
// rules with the user's discount limit; its key, or 0 when refused.
qint64 produtoPermitido(ProcContext& c, qint64 loja, qint64 produtoLoja, qint64 qt, Currency valor, Currency desconto) {
    const db::ResultSet p = c.exec(QStringLiteral("SELECT PL.idProduto, P.vlVenda, COALESCE(G.flValorTabela, 0) FROM estProdutoLoja PL "
                                                  "JOIN tbgProduto P ON P.idProduto = PL.idProduto "
                                                  "LEFT JOIN tbgGrupo G ON G.idGrupo = P.idGrupo "
                                                  "WHERE PL.idProdutoLoja = :pl AND PL.idLoja = :l"),
                                   {{QStringLiteral("pl"), produtoLoja}, {QStringLiteral("l"), loja}});
    if (p.rowCount() == 0) return 0;
    // The limit the login gives the user: that of the first of its groups.
    const double limite = venda::LimiteDesconto(c.conn, c.in(idUsuario));
    const venda::RecusaLinha recusa =
        venda::VerificaLinha(qt, valor, desconto, Currency::fromVariant(p.cell(0, 1)), p.cell(0, 2).toInt() != 0, limite);
    return recusa == venda::RecusaLinha::Nenhuma ? p.cell(0, 0).toLongLong() : 0;
}

// Lenses are ordered for the sale: their stock is not counted.
constexpr int GrupoLentes = 2;

// Refuses a line of more units than the shop holds, checked on the locked
// stock row where the line is written: two workstations selling the last
// unit at once cannot both take it. A product without counted stock
// (flSemContagem) and lenses pass here; the stock line then takes them below
// zero only for a user holding the sale's operation.
void verificaEstoque(ProcContext& c, qint64 loja, qint64 produto, qint64 qt) {
    const db::ResultSet p = c.exec(QStringLiteral("SELECT COALESCE(flSemContagem, 0), idGrupo FROM tbgProduto WHERE idProduto = :p"),
                                   {{QStringLiteral("p"), produto}});
    if (p.rowCount() == 0 || p.cell(0, 0).toInt() != 0 || p.cell(0, 1).toInt() == GrupoLentes) return;
    const qint64 atual = estoque::quantidadeTravada(c, produto, loja);
    if (atual < qt)
        throw db::DbError(db::ErrorKind::Constraint, QStringLiteral("Estoque insuficiente: a loja tem %1 unidade(s) do produto %2 e a linha pede %3.")
                                                         .arg(QString::number(atual), estoque::descreveEstoque(c, produto, loja),
                                                              QString::number(qt)));
}

// Takes the units from the shop's stock as a line of the sale's movement; the movement line's key.
QVariant tiraDoEstoque(ProcContext& c, qint64 venda, qint64 loja, qint64 produto, qint64 qt, Currency valor) {
    QVariant movimento = c.scalar(QStringLiteral("SELECT MIN(idMovimento) FROM estMovimento WHERE idVenda = :v AND idLoja = :l "
                                                 "AND idTipoMovimento = :t"),
                                  {{QStringLiteral("v"), venda}, {QStringLiteral("l"), loja}, {QStringLiteral("t"), MovimentoVenda}});
    if (movimento.isNull()) {
        db::StoredProc m(&c.conn, QStringLiteral("SPIestMovimento6"));
        m.ParamByName(QStringLiteral("@idMovimento")).Direction = db::ParamDirection::Output;
        m.ParamByName(QStringLiteral("@dsMovimento")).Value = QStringLiteral("VENDA");
        m.ParamByName(QStringLiteral("@idTipoMovimento")).Value = MovimentoVenda;
        m.ParamByName(QStringLiteral("@idVenda")).Value = venda;
        m.ParamByName(QStringLiteral("@idLoja")).Value = loja;
        m.ParamByName(QStringLiteral("@idUsuario")).Value = c.in(idUsuario);
        m.ExecProc();
        movimento = m.ParamByName(QStringLiteral("@idMovimento")).Value;
    }
    db::StoredProc l(&c.conn, QStringLiteral("SPIestMovimentoProduto"));
    l.ParamByName(QStringLiteral("@idMovimentoProduto")).Direction = db::ParamDirection::Output;
    l.ParamByName(QStringLiteral("@idMovimento")).Value = movimento;
    l.ParamByName(QStringLiteral("@idProduto")).Value = produto;
    l.ParamByName(QStringLiteral("@qtProduto")).Value = qt;
    l.ParamByName(QStringLiteral("@vlProduto")).Value = valor.toVariant();
    l.ParamByName(QStringLiteral("@idUsuario")).Value = c.in(idUsuario);
    l.ExecProc();
    return l.ParamByName(QStringLiteral("@idMovimentoProduto")).Value;
}

// Gives the shop back what the line took.
void devolveAoEstoque(ProcContext& c, const LinhaVenda& linha) {
    if (linha.idMovimentoProduto.isNull()) return;
    c.exec(QStringLiteral("UPDATE tbgVendaProduto SET idMovimentoProduto = NULL WHERE idVendaProduto = :id"),
           {{QStringLiteral("id"), linha.idVendaProduto}});
    estoque::desfazLinhas(c, {linha.idMovimentoProduto.toLongLong()});
}

void registraAlteracao(ProcContext& c, qint64 venda) {
    const QString texto = c.inText(Alteracoes).trimmed();
    if (texto.isEmpty()) return;
    c.exec(QStringLiteral("INSERT INTO tbgVendaAlteracao (idVenda, dsAlteracao, idUsuario, dtAlteracao) VALUES (:v, :d, :u, ") +
               c.dialect().now() + QLatin1Char(')'),
           {{QStringLiteral("v"), venda}, {QStringLiteral("d"), texto}, {QStringLiteral("u"), c.in(idUsuario)}});
}

// Rewrites a line with another product and values, moving the stock of both.
void trocaLinha(ProcContext& c, const LinhaVenda& antes, qint64 produtoLoja, qint64 qt, Currency valor, Currency desconto) {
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
        linhasEstoque << c.scalar(QStringLiteral("SELECT idProdutoLoja FROM estMovimentoProduto WHERE idMovimentoProduto = :m"),
                                  {{QStringLiteral("m"), antes.idMovimentoProduto}})
                             .toLongLong();
    estoque::travaEmOrdem(c, linhasEstoque);
    devolveAoEstoque(c, antes);
    verificaEstoque(c, loja, produto, qt);
    const QVariant movimento = tiraDoEstoque(c, antes.idVenda, loja, produto, qt, valor);
    c.exec(QStringLiteral("UPDATE tbgVendaProduto SET idProdutoLoja = :pl, qtProduto = :q, vlVenda = :vl, vlDesconto = :d, "
                          "idMovimentoProduto = :m, idUsuario = :u WHERE idVendaProduto = :id"),
           {{QStringLiteral("pl"), produtoLoja},
            {QStringLiteral("q"), qt},
            {QStringLiteral("vl"), valor.toVariant()},
            {QStringLiteral("d"), desconto.toVariant()},
            {QStringLiteral("m"), movimento},
            {QStringLiteral("u"), c.in(idUsuario)},
            {QStringLiteral("id"), antes.idVendaProduto}});
    registraAlteracao(c, antes.idVenda);
    c.setRetorno(antes.idVendaProduto);
}

Currency dinheiro(ProcContext& c, const QString& nome) { return Currency::fromVariant(c.in(nome)); }

} // namespace

void registerTbgVendaProduto() {
    // Adds a line; @idVendaProduto and @Retorno give its key, -1 when the sale
    // or the product is unknown, the product is already in the sale or the
    // line breaks a price rule.
    db::ProcRegistry::add(QStringLiteral("SPItbgVendaProduto"),
        {idVendaProduto, idVenda, idProdutoLoja, qtProduto, vlDesconto, vlVenda, idUsuario, Alteracoes, dtRegistro},
        [](ProcContext& c) {
            c.out(idVendaProduto, QVariant());
            const qint64 venda = c.inInt(idVenda);
            const qint64 loja = lojaDaVenda(c, venda);
            const qint64 produtoLoja = c.inInt(idProdutoLoja);
            const qint64 qt = c.inInt(qtProduto);
            const Currency valor = dinheiro(c, vlVenda), desconto = dinheiro(c, vlDesconto);
            const qint64 produto = loja == 0 ? 0 : produtoPermitido(c, loja, produtoLoja, qt, valor, desconto);
            const bool repetido = !c.scalar(QStringLiteral("SELECT 1 FROM tbgVendaProduto WHERE idVenda = :v AND idProdutoLoja = :pl"),
                                            {{QStringLiteral("v"), venda}, {QStringLiteral("pl"), produtoLoja}})
                                       .isNull();
            if (produto == 0 || repetido) {
                c.setRetorno(-1);
                return;
            }
            verificaEstoque(c, loja, produto, qt);
            const QVariant movimento = tiraDoEstoque(c, venda, loja, produto, qt, valor);
            const QVariant quando = c.in(dtRegistro);
            const qint64 id = c.exec(QStringLiteral("INSERT INTO tbgVendaProduto (idVenda, idProdutoLoja, qtProduto, vlVenda, vlDesconto, "
                                                    "idUsuario, dtRegistro, idMovimentoProduto) VALUES (:v, :pl, :q, :vl, :d, :u, "
                                                    "COALESCE(:dt, ivelo_now()), :m) RETURNING idVendaProduto"),
                                     {{QStringLiteral("v"), venda},
                                      {QStringLiteral("pl"), produtoLoja},
                                      {QStringLiteral("q"), qt},
                                      {QStringLiteral("vl"), valor.toVariant()},
                                      {QStringLiteral("d"), desconto.toVariant()},
                                      {QStringLiteral("u"), c.in(idUsuario)},
                                      {QStringLiteral("dt"), quando},
                                      {QStringLiteral("m"), movimento}})
                                  .cell(0, 0)
                                  .toLongLong();
            registraAlteracao(c, venda);
            c.out(idVendaProduto, id);
            c.setRetorno(id);
        });

    // Removes a line; -1 when it is not a line of that sale. While no fiscal
    // document was issued for the sale, the line's units only waited for it
    // and go back to the shop. Once a coupon or an NFC-e was issued, the
    // stock movement belongs to that document: it stays (the units left with
    // it) unless @flExcluirMovimento asks to remove it too, as deactivating the
    // whole sale does, and then the units go back.
    db::ProcRegistry::add(QStringLiteral("SPDtbgVendaProduto"),
        {idVendaProduto, idProdutoLoja, qtProduto, idVenda, idUsuario, Alteracoes, dtRegistro, flExcluirMovimento},
        [](ProcContext& c) {
            const std::optional<LinhaVenda> linha = leLinha(c, c.in(idVendaProduto));
            if (!linha || linha->idVenda != c.inInt(idVenda) || lojaDaVenda(c, linha->idVenda) == 0) {
                c.setRetorno(-1);
                return;
            }
            if (c.in(flExcluirMovimento).toBool() || !documentoFiscalEmitido(c, linha->idVenda)) devolveAoEstoque(c, *linha);
            c.exec(QStringLiteral("DELETE FROM tbgVendaProduto WHERE idVendaProduto = :id"), {{QStringLiteral("id"), linha->idVendaProduto}});
            registraAlteracao(c, linha->idVenda);
            c.setRetorno(linha->idVendaProduto);
        });

    // Puts another product on a line, keeping its quantity and values.
    db::ProcRegistry::add(QStringLiteral("prAlterarProdutoDaVenda"), {idVendaProduto, idProdutoLoja, idLoja, idUsuario, Alteracoes},
        [](ProcContext& c) {
            const std::optional<LinhaVenda> linha = leLinha(c, c.in(idVendaProduto));
            if (!linha) return c.setRetorno(-1);
            trocaLinha(c, *linha, c.inInt(idProdutoLoja), linha->qtProduto, linha->vlVenda, linha->vlDesconto);
        });

    // Puts another product on a line, with new quantity and values.
    db::ProcRegistry::add(QStringLiteral("prAlteraProdutoVenda2"),
        {idVendaProduto, idProdutoLoja, idLoja, qtProduto, vlVenda, vlDesconto, idUsuario, Alteracoes},
        [](ProcContext& c) {
            const std::optional<LinhaVenda> linha = leLinha(c, c.in(idVendaProduto));
            if (!linha) return c.setRetorno(-1);
            trocaLinha(c, *linha, c.inInt(idProdutoLoja), c.inInt(qtProduto), dinheiro(c, vlVenda), dinheiro(c, vlDesconto));
        });

    // New quantity and values for the product of a line.
    db::ProcRegistry::add(QStringLiteral("SPUAlteraValorProdutoVenda"),
        {idVendaProduto, qtProduto, vlVenda, vlDesconto, idUsuario, Alteracoes},
        [](ProcContext& c) {
            const std::optional<LinhaVenda> linha = leLinha(c, c.in(idVendaProduto));
            if (!linha) return c.setRetorno(-1);
            trocaLinha(c, *linha, linha->idProdutoLoja, c.inInt(qtProduto), dinheiro(c, vlVenda), dinheiro(c, vlDesconto));
        });
}

} // namespace database
