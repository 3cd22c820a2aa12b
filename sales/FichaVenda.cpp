/*
 * Gathers what the sale sheet prints and hands it to a report. Monta first has Abre fill the three
 * datasets for one sale, then loads a layout, from the report folder or else from the program's
 * resources, and finally attaches the datasets under the names the layout reaches them by. The
 * queries take their connection from DM when the object is built, so DM must be ready before that.
 */
#include "FichaVenda.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/report/Report.h"

#include <QFile>

// Outside any namespace, as the resource system requires: the layout lives in
// this library and must be linked in with it.
static void iniciaModeloFicha() { Q_INIT_RESOURCE(FichaVenda); }

FichaVenda::FichaVenda()
    : qryVenda(DM->ADOConnection1),
      qryProdutos(DM->ADOConnection1),
      qryPagamentos(DM->ADOConnection1) {}

void FichaVenda::Abre(int idVenda) {
    // Each dataset is the sale's own rows, keyed by :v.
    auto abre = [idVenda](db::Query& q, const QString& sql) {
        // The same objects serve one sale after another, so the old rows and parameters are
        // dropped before the new SQL is set.
        q.Close();
        q.Parameters.Clear();
        q.SQL.setText(sql);
        q.ParamByName(QStringLiteral("v")).Value = idVenda;
        Local->AbreConexao(q);
    };
    // The product lines are summed in a subquery before the join, which keeps the result at one
    // row per sale. Lines of 2 x 50.00 less 10.00 and 1 x 30.00 give products 130.00, discount
    // 10.00 and total 120.00; a sale without lines gets zeros. An unknown idVenda gives no row.
    abre(qryVenda,
         QStringLiteral(
                 "SELECT V.idVenda, V.cdVenda, V.dtVenda, P.nmPessoa, "
                 "CASE WHEN P.flPessoaFisica = 1 THEN 'CPF: ' || "
                 "COALESCE(formatarCPF(P.cdCPFCNPJ), '') "
                 "     ELSE 'CNPJ: ' || COALESCE(formatarCNPJ(P.cdCPFCNPJ), '') END AS cdCPFCNPJ, "
                 "P.cdTelefoneC1, P.cdTelefoneC2, P.cdTelefoneFixo, E.nmLogradouro, P.nnEndereco, "
                 "E.nmBairro, "
                 "E.nmCidade || ' - ' || E.sgEstado AS nmCidade, P.dsComplemento, L.nmLoja, "
                 "L.nmCidade AS nmCidadeLoja, "
                 "COALESCE(T.vlTotaProdutos, 0) AS vlTotaProdutos, COALESCE(T.vlTotalDesconto, 0) "
                 "AS vlTotalDesconto, "
                 "COALESCE(T.vlTotaProdutos, 0) - COALESCE(T.vlTotalDesconto, 0) AS vlTotalVenda, "
                 "ivelo_now() AS dtAtual "
                 "FROM tbgVenda V "
                 "LEFT JOIN vwPessoa P ON P.idPessoa = V.idPessoa "
                 "LEFT JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro "
                 "LEFT JOIN vwLoja L ON L.idLoja = V.idLoja "
                 "LEFT JOIN (SELECT idVenda, SUM(qtProduto * vlVenda) AS vlTotaProdutos, "
                 "SUM(vlDesconto) AS vlTotalDesconto "
                 "           FROM tbgVendaProduto WHERE idVenda = :v GROUP BY idVenda) T ON "
                 "T.idVenda = V.idVenda "
                 "WHERE V.idVenda = :v"));

    // The discount belongs to the whole line, not to the unit: 2 x 50.00 less 10.00 gives a
    // subtotal of 90.00.
    abre(qryProdutos,
         QStringLiteral(
                 "SELECT VP.idVendaProduto, VP.idVenda, PR.dsProduto, VP.qtProduto, VP.vlVenda, "
                 "VP.vlDesconto, "
                 "VP.qtProduto * VP.vlVenda - VP.vlDesconto AS vlSubTotal "
                 "FROM tbgVendaProduto VP JOIN vwProduto PR ON PR.idProdutoLoja = VP.idProdutoLoja "
                 "WHERE VP.idVenda = :v ORDER BY VP.idVendaProduto"));

    // The LEFT JOIN keeps a payment line whose payment form is not found, with a null description.
    // Three instalments of 40.00 give a subtotal of 120.00.
    abre(qryPagamentos, QStringLiteral("SELECT FP.idVendaFormaPagamento, FP.idVenda, "
                                       "F.dsFormaPagamento, FP.qtParcela, FP.vlParcela, "
                                       "FP.qtParcela * FP.vlParcela AS vlSubTotalParcela "
                                       "FROM tbgVendaFormaPagamento FP LEFT JOIN finFormaPagamento "
                                       "F ON F.idFormaPagamento = FP.idFormaPagamento "
                                       "WHERE FP.idVenda = :v ORDER BY FP.idVendaFormaPagamento"));
}

void FichaVenda::Monta(int idVenda, report::Report& rep) {
    Abre(idVenda);
    if (!Local->CarregaRelatorio(QStringLiteral("FichaVenda.fr3"), rep)) {
        // Must run before the ":/" path is opened: resources in a static library are not
        // registered unless something refers to them.
        iniciaModeloFicha();
        QFile padrao(QStringLiteral(":/reports/FichaVenda.ivr"));
        if (!padrao.open(QIODevice::ReadOnly))
            throw ivelo::Exception(
                    QStringLiteral("O modelo da ficha de venda não está no programa."));
        rep.loadFromXml(padrao.readAll());
    }
    // Done after either layout is loaded, so both get the same three names; a name changed here
    // must be changed in the layouts too.
    rep.setDataset(QStringLiteral("FichaVenda"), qryVenda);
    rep.setDataset(QStringLiteral("Produtos"), qryProdutos);
    rep.setDataset(QStringLiteral("Pagamentos"), qryPagamentos);
}
