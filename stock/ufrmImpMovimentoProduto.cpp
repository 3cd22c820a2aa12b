/*
 * Reports the product movements of the chosen stores in a period, the products of sales not yet
 * invoiced, or both together. Prepara checks the filters, has MontaMovimentos build and open the
 * detail query, and stops if that finds nothing. MontaResumo then wraps the same SQL text, kept in
 * m_sqlRelatorio, in a grouping query, so detail and summary rest on the same filters. It must
 * therefore run after MontaMovimentos and with the same period.
 */
#include "ufrmImpMovimentoProduto.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/report/SortedDataSource.h"
#include "platform/ui/RadioGroup.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Creates the two queries, the filters and the options, then arranges them with stores and
// movement types on top and products and options below.
TfrmImpMovimentoProduto::TfrmImpMovimentoProduto(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Atribuidas, parent) {
    setObjectName(QStringLiteral("frmImpMovimentoProduto"));
    filtroestoque::IniciaModelos();
    setWindowTitle(QStringLiteral("Relatório de Movimentos"));
    // Both queries are members because Prepara passes them on to the report after the methods that
    // open them have returned.
    qryRelatorio = new db::Query(DM->ADOConnection1, this);
    qryResumo = new db::Query(DM->ADOConnection1, this);
    filtroestoque::ConfiguraLojas(*Filtro, false, false);
    Filtro->CriaLojas(this);
    clbTipoMovimento =
            Filtro->CriaLista(this, QStringLiteral("TIPO MOVIMENTO"),
                              QStringLiteral("TipoMovimento"), filtroestoque::SqlTiposMovimento());
    TDefinicaoPeriodo definicao;
    definicao.NomeInicio = QStringLiteral("medtDataInicial");
    definicao.NomeFim = QStringLiteral("medtDataFinal");
    definicao.RotuloInicio = QStringLiteral("Vendas do Dia");
    definicao.RotuloFim = QStringLiteral("Ao Dia");
    // The period starts out as the current day.
    definicao.Padrao = TPadraoPeriodo::Hoje;
    TCampoPeriodo* datas = Filtro->CriaPeriodo(this, definicao);
    medtDataInicial = datas->edtInicio;
    medtDataFinal = datas->edtFim;
    Produtos = new TListaProdutosFiltro(
            QStringLiteral("PRODUTOS"),
            {QStringLiteral("Código"), QStringLiteral("Referência"), QStringLiteral("Descição")},
            QStringLiteral("Selecione ao menos um produto!"), true, this);
    rgTipoRelatorio = new RadioGroup(QStringLiteral("Tipo Relatório"), this);
    rgTipoRelatorio->setObjectName(QStringLiteral("rgTipoRelatorio"));
    rgTipoRelatorio->setColumns(2);
    // The index of a caption is compared with Movimentacoes, VendasPendentes and Tudo in
    // MontaMovimentos, so the captions must keep the order of those constants.
    rgTipoRelatorio->setItems({QStringLiteral("Movimentações"), QStringLiteral("Vendas Pendentes"),
                               QStringLiteral("Tudo")});
    rgTipoRelatorio->setItemIndex(Movimentacoes);
    CriaVisualizar();
    ArquivoRelatorio = QStringLiteral("MovimentacaoDeProdutos.fr3");

    auto* listas = new QHBoxLayout;
    listas->addWidget(Filtro->Lojas, 1);
    listas->addWidget(clbTipoMovimento, 1);
    auto* opcoes = new QVBoxLayout;
    opcoes->addWidget(datas);
    opcoes->addWidget(rgTipoRelatorio);
    opcoes->addStretch(1);
    opcoes->addWidget(btnVisualizar);
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(Produtos, 2);
    baixo->addLayout(opcoes, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(listas, 1);
    l->addLayout(baixo, 1);
    resize(820, 600);
}

// Checks come first, then the detail query, then the summary and the binding. A false return
// leaves the report's datasets as they were.
bool TfrmImpMovimentoProduto::Prepara() {
    // The id texts kept here and in idLojas are not used by MontaMovimentos, which reads the ids
    // from the controls itself.
    idProdutos = TSelecaoFiltro{Produtos->Ids(), {}, true}.IdLista();
    idTipoMov = clbTipoMovimento->Selecao().IdLista();
    if (!Filtro->ExigeLoja()) return false;
    const TSelecaoFiltro lojas = Filtro->SelecaoLojas();
    // A date that is not one stops here, before any query is built.
    const std::optional<TPeriodo> lido = Filtro->LePeriodo();
    if (!lido) return false;
    const TPeriodo& periodo = *lido;
    idLojas = lojas.IdLista();
    // Every ticked store by name, even when all are ticked.
    Lojas = lojas.Textos.join(QStringLiteral(", "));
    // Fills both qryRelatorio and m_sqlRelatorio; the second is what MontaResumo needs.
    MontaMovimentos(periodo);
    // Checked before the summary, which would group the same empty set of rows.
    if (qryRelatorio->IsEmpty()) {
        Local->MSG_OK(QStringLiteral("Nenhum lançamento localizado!"));
        return false;
    }
    MontaResumo(periodo);
    // The SQL has no ORDER BY, and UNION ALL promises no order between its parts. Sorting here
    // brings each store and product together and places pending sales among the movements by date.
    Relatorio = std::make_shared<report::SortedDataSource>(
            std::make_shared<report::QueryDataSource>(*qryRelatorio),
            QStringLiteral("idLoja , idProduto, dtMovimento"));
    frxReport.setDataset(QStringLiteral("Relatorio"), Relatorio);
    // The summary is bound as the query gives it, since its SQL already orders it by movement type
    // and product.
    frxReport.setDataset(QStringLiteral("Resumo"), *qryResumo);
    using report::ColumnKind;
    // qtProduto is the signed quantity, so exits appear as negative numbers in the detail.
    frxReport.setColumns(
            QStringLiteral("Relatorio"),
            {{QStringLiteral("nmLoja"), QStringLiteral("Loja"), ColumnKind::Text},
             {QStringLiteral("dsProduto"), QStringLiteral("Produto"), ColumnKind::Text},
             {QStringLiteral("cdReferencia"), QStringLiteral("Referência"), ColumnKind::Text},
             {QStringLiteral("cdProduto"), QStringLiteral("Código"), ColumnKind::Text},
             {QStringLiteral("dtMovimento"), QStringLiteral("Data"), ColumnKind::Date},
             {QStringLiteral("dsTipoMovimento"), QStringLiteral("Descrição"), ColumnKind::Text},
             {QStringLiteral("nmLogin"), QStringLiteral("Funcionário"), ColumnKind::Text},
             {QStringLiteral("qtProduto"), QStringLiteral("Qtde"), ColumnKind::Integer}});
    // Qtd is the unsigned sum; the direction of the movement can be told from its type.
    frxReport.setColumns(
            QStringLiteral("Resumo"),
            {{QStringLiteral("dsProduto"), QStringLiteral("Produto"), ColumnKind::Text},
             {QStringLiteral("TipoMovimento"), QStringLiteral("Tipo Movimento"), ColumnKind::Text},
             {QStringLiteral("Qtd"), QStringLiteral("Qt. Movimento"), ColumnKind::Integer}});
    Variaveis = {{QStringLiteral("LOJAVISUALIZA"), Lojas}};
    return true;
}

// Collects one SELECT per kind of row and joins them with UNION ALL. Both list the same 17 columns
// in the same order, as UNION matches columns by position; a column added to one needs its
// counterpart in the other.
void TfrmImpMovimentoProduto::MontaMovimentos(const TPeriodo& periodo) {
    const QList<int> lojas = Filtro->SelecaoLojas().Ids;
    const QList<int> produtos = Produtos->Ids();
    const int tipo = rgTipoRelatorio->ItemIndex();
    QStringList partes;
    // The movements. The description is built from the type: types 9 and 11 put the cdNFE after
    // the type's text, so 123 gives a text ending in " Nº 123", and type 2 does the same with
    // cdNota. COALESCE is needed because joining a NULL with || makes the whole text NULL. A
    // quantity of 5 becomes 5 when flEntrada is 1 and -5 otherwise, while QtdMovimento keeps the
    // plain 5 for the summary. The LEFT JOINs keep movements without a user or a note.
    if (tipo == Movimentacoes || tipo == Tudo)
        partes << QStringLiteral(
                          "SELECT PL.idLoja, VP.nmLoja, M.idMovimento, M.dtMovimento, "
                          "M.dsMovimento, M.idTipoMovimento, "
                          "CASE WHEN M.idTipoMovimento = 2 THEN COALESCE(M.dsMovimento, '') || ' "
                          "Nº ' || COALESCE(NF.cdNota, '') "
                          "     WHEN M.idTipoMovimento IN (9, 11) THEN TM.dsTipoMovimento || ' Nº "
                          "' || COALESCE(NFE.cdNFE, '') "
                          "     ELSE M.dsMovimento END AS dsTipoMovimento, "
                          "TM.flEntrada, VP.idProduto, VP.cdProduto, VP.cdReferencia, "
                          "VP.dsProduto, MP.vlProduto, "
                          "MP.qtProduto * CASE WHEN TM.flEntrada = 1 THEN 1 ELSE -1 END AS "
                          "qtProduto, U.nmLogin, "
                          "TM.dsTipoMovimento AS TipoMovimento, MP.qtProduto AS QtdMovimento "
                          "FROM estProdutoLoja PL "
                          "JOIN estMovimentoProduto MP ON MP.idProduto = PL.idProduto "
                          "JOIN estMovimento M ON M.idMovimento = MP.idMovimento AND M.idLoja = "
                          "PL.idLoja "
                          "JOIN estTipoMovimento TM ON TM.idTipoMovimento = M.idTipoMovimento "
                          "JOIN vwProduto VP ON VP.idProdutoLoja = PL.idProdutoLoja "
                          "LEFT JOIN segUsuario U ON U.idPessoa = M.idUsuario "
                          "LEFT JOIN fisNotaFiscal NF ON NF.idNota = M.idNota "
                          "LEFT JOIN fisNotaFiscalEletronica NFE ON NFE.idNFe = M.idNFe "
                          "WHERE ") +
                          TPeriodo::Condicao(QStringLiteral("M.dtMovimento")) +
                          TFiltroRelatorio::CondicaoIn(QStringLiteral("PL.idLoja"), lojas) +
                          TFiltroRelatorio::CondicaoIn(QStringLiteral("PL.idProduto"), produtos) +
                          TFiltroRelatorio::CondicaoIn(QStringLiteral("M.idTipoMovimento"),
                                                       clbTipoMovimento->Selecao().Ids);
    // Sale products whose sale has no stock movement and no idNFe; under "Tudo" this keeps a sale
    // already present as a movement from being listed again as pending. The NULLs are cast so that
    // their type agrees with the integer columns of the other SELECT. The ticked movement types do
    // not narrow these rows, which have no idTipoMovimento. The quantity is negative, as for an
    // exit, and the fixed TipoMovimento text gives them a group of their own in the summary.
    if (tipo == VendasPendentes || tipo == Tudo)
        partes << QStringLiteral("SELECT PL.idLoja, L.nmLoja, CAST(NULL AS INTEGER) AS "
                                 "idMovimento, VPR.dtRegistro AS dtMovimento, "
                                 "'Produto adicionado a venda' AS dsMovimento, CAST(NULL AS "
                                 "INTEGER) AS idTipoMovimento, "
                                 "'Produto pendente na venda ' || COALESCE(CAST(V.cdVenda AS "
                                 "TEXT), '') || ' não faturada.' AS dsTipoMovimento, "
                                 "0 AS flEntrada, P.idProduto, P.cdProduto, P.cdReferencia, "
                                 "P.dsProduto, VPR.vlVenda AS vlProduto, "
                                 "VPR.qtProduto * -1 AS qtProduto, U.nmLogin, 'SEM INFORMACAO - "
                                 "SAIDA' AS TipoMovimento, "
                                 "VPR.qtProduto AS QtdMovimento "
                                 "FROM estProdutoLoja PL "
                                 "JOIN tbgVendaProduto VPR ON VPR.idProdutoLoja = PL.idProdutoLoja "
                                 "JOIN tbgVenda V ON V.idVenda = VPR.idVenda "
                                 "JOIN tbgProduto P ON P.idProduto = PL.idProduto "
                                 "JOIN tbgLoja L ON L.idLoja = PL.idLoja "
                                 "LEFT JOIN segUsuario U ON U.idPessoa = V.idVendedor "
                                 "WHERE NOT EXISTS (SELECT 1 FROM estMovimento SM WHERE SM.idVenda "
                                 "= V.idVenda) AND V.idNFe IS NULL AND ") +
                          TPeriodo::Condicao(QStringLiteral("VPR.dtRegistro")) +
                          TFiltroRelatorio::CondicaoIn(QStringLiteral("PL.idLoja"), lojas) +
                          TFiltroRelatorio::CondicaoIn(QStringLiteral("PL.idProduto"), produtos);
    // With one part the join adds nothing. The text is kept without an ORDER BY so that
    // MontaResumo can use it as a subquery.
    m_sqlRelatorio = partes.join(QStringLiteral(" UNION ALL "));
    // The query object is used again on each run, so it is closed and cleared of the last run's
    // parameters before the new text goes in.
    qryRelatorio->Close();
    qryRelatorio->Parameters.Clear();
    qryRelatorio->SQL.setText(m_sqlRelatorio);
    // Both SELECTs take their period condition from TPeriodo::Condicao, and this single call after
    // the text is set supplies its values.
    periodo.Vincula(*qryRelatorio);
    Local->AbreConexao(*qryRelatorio);
}

// Groups the detail by product description, movement type and direction. Store and product id are
// not in the grouping, so the same description in two stores becomes one row.
void TfrmImpMovimentoProduto::MontaResumo(const TPeriodo& periodo) {
    qryResumo->Close();
    qryResumo->Parameters.Clear();
    // Sums QtdMovimento rather than the signed qtProduto: exits of 3 and 2 give Qtd 5 and QtdSaida
    // 5, with QtdEntrada 0. As flEntrada is part of the grouping, a row has its quantity in one of
    // the two split sums and 0 in the other; a NULL flEntrada falls on the exit side, as in the
    // detail.
    qryResumo->SQL.setText(
            QStringLiteral(
                    "SELECT X.dsProduto, X.TipoMovimento, X.flEntrada, SUM(X.QtdMovimento) AS Qtd, "
                    "SUM(CASE WHEN X.flEntrada = 1 THEN X.QtdMovimento ELSE 0 END) AS QtdEntrada, "
                    "SUM(CASE WHEN X.flEntrada = 1 THEN 0 ELSE X.QtdMovimento END) AS QtdSaida "
                    "FROM (") +
            m_sqlRelatorio +
            QStringLiteral(") X GROUP BY X.dsProduto, X.TipoMovimento, X.flEntrada "
                           "ORDER BY X.TipoMovimento, X.dsProduto"));
    // The nested text carries the same period parameters as the detail query, so they have to be
    // bound again for this query.
    periodo.Vincula(*qryResumo);
    qryResumo->Open();
}
