/*
 * Builds a report of accounting stock per store and product from one query over the stock
 * movements, for preview or for a workbook. Prepara reads the filters, has MontaAnalitico load the
 * movements into dsAnalitico, has MontaResumoItem reduce that table to dsResumoItem when a summary
 * is wanted, and binds both to the report. MontaExcel runs no query: it writes its sheets from
 * those two tables, so Prepara has to come first. The column lists and enums at the top tie the
 * code together, as rows are filled by position and read back by enum value.
 */
#include "ufrmImpMovimentoContabill.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/report/SortedDataSource.h"
#include "platform/ui/RadioGroup.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>

namespace {

// The fields of dsAnalitico in storage order. MontaAnalitico appends its values in this same
// sequence and ColAnalitico numbers it, so a column added, moved or removed here must change in
// all three places; otherwise values land under the wrong name.
const QStringList ColunasAnalitico{QStringLiteral("TipoMovimento"),
                                   QStringLiteral("QtdMovimento"),
                                   QStringLiteral("QtdMovimentoAcumulado"),
                                   QStringLiteral("vlCusto"),
                                   QStringLiteral("vlSubTotal"),
                                   QStringLiteral("vlAcumuladoCompra"),
                                   QStringLiteral("QtdAcumuladoCompra"),
                                   QStringLiteral("dtMovimento"),
                                   QStringLiteral("idLoja"),
                                   QStringLiteral("nmLoja"),
                                   QStringLiteral("cdCNPJ"),
                                   QStringLiteral("idProduto"),
                                   QStringLiteral("cdProduto"),
                                   QStringLiteral("cdReferencia"),
                                   QStringLiteral("dsProduto"),
                                   QStringLiteral("qtAtual"),
                                   QStringLiteral("qtAtualCompra"),
                                   QStringLiteral("vlAtualCompra"),
                                   QStringLiteral("vlCustoMedio"),
                                   QStringLiteral("vlTotal"),
                                   QStringLiteral("qtTotal")};
// Positions in ColunasAnalitico, counted from 0: aIdLoja is 8, as "idLoja" is the ninth name.
// MontaResumoItem and the analytic sheet read cells through these.
enum ColAnalitico {
    aTipo,
    aQtd,
    aQtdAcumulada,
    aCusto,
    aSubTotal,
    aAcumuladoCompra,
    aQtdAcumuladoCompra,
    aData,
    aIdLoja,
    aNmLoja,
    aCNPJ,
    aIdProduto,
    aCdProduto,
    aReferencia,
    aDsProduto,
    aQtAtual,
    aQtAtualCompra,
    aVlAtualCompra,
    aCustoMedio,
    aVlTotal,
    aQtTotal
};

// The fields of dsResumoItem, in the order in which MontaResumoItem lists the values of a row. The
// first ten and vlSubTotal belong to the product or identify its store; the last three are store
// totals, repeated on the rows of the store.
const QStringList ColunasResumo{QStringLiteral("idLoja"),           QStringLiteral("nmLoja"),
                                QStringLiteral("cdCNPJ"),           QStringLiteral("cdProduto"),
                                QStringLiteral("cdReferencia"),     QStringLiteral("dsProduto"),
                                QStringLiteral("qtAtual"),          QStringLiteral("vlCustoMedio"),
                                QStringLiteral("vlAtualCompra"),    QStringLiteral("qtAtualCompra"),
                                QStringLiteral("vlSubTotal"),       QStringLiteral("vlTotal"),
                                QStringLiteral("vlCutoMedioTotal"), QStringLiteral("vlTotalGeral")};
// Positions in ColunasResumo, to be kept in step with it. The summary sheet takes its store totals
// through rVlTotal, rCustoMedioTotal and rTotalGeral.
enum ColResumo {
    rIdLoja,
    rNmLoja,
    rCNPJ,
    rCdProduto,
    rReferencia,
    rDsProduto,
    rQtAtual,
    rCustoMedio,
    rVlAtualCompra,
    rQtAtualCompra,
    rSubTotal,
    rVlTotal,
    rCustoMedioTotal,
    rTotalGeral
};

using report::ColumnKind;
using namespace Qt::StringLiterals;

// The store, printed above its movements, heads each row.
const report::Columns ColunasContabilLoja{{u"nmLoja"_s, u"Loja"_s, ColumnKind::Text},
                                          {u"cdCNPJ"_s, u"CNPJ"_s, ColumnKind::Text}};
// Columns are matched to dsAnalitico by field name here, so their order is free and differs from
// the order of storage.
const report::Columns ColunasContabilAnalitico =
        ColunasContabilLoja +
        report::Columns{{u"TipoMovimento"_s, u"Tipo"_s, ColumnKind::Text},
                        {u"cdProduto"_s, u"Cod."_s, ColumnKind::Text},
                        {u"cdReferencia"_s, u"Ref. Prod."_s, ColumnKind::Text},
                        {u"dsProduto"_s, u"Produto"_s, ColumnKind::Text},
                        {u"dtMovimento"_s, u"Dt. Movimento"_s, ColumnKind::Date},
                        {u"QtdMovimento"_s, u"Qtd."_s, ColumnKind::Integer},
                        {u"vlSubTotal"_s, u"Sub-Total"_s, ColumnKind::Money},
                        {u"vlCusto"_s, u"vl. Custo"_s, ColumnKind::Money},
                        {u"QtdAcumuladoCompra"_s, u"Qtd. Acum. Compra"_s, ColumnKind::Integer},
                        {u"QtdMovimentoAcumulado"_s, u"Qtd. Acm."_s, ColumnKind::Integer},
                        {u"vlAcumuladoCompra"_s, u"Vl. Acum. Compra"_s, ColumnKind::Money}};
const report::Columns ColunasContabilResumo =
        ColunasContabilLoja +
        report::Columns{{u"cdProduto"_s, u"Cod."_s, ColumnKind::Text},
                        {u"cdReferencia"_s, u"Ref. Prod."_s, ColumnKind::Text},
                        {u"dsProduto"_s, u"Produto"_s, ColumnKind::Text},
                        {u"qtAtual"_s, u"Qtd."_s, ColumnKind::Integer},
                        {u"vlCustoMedio"_s, u"Custo Médio"_s, ColumnKind::Money},
                        {u"vlSubTotal"_s, u"Sub-Total"_s, ColumnKind::Money}};

// The workbook's blocks: one per store, with headings of their own.
const report::Columns PlanilhaAnalitica{
        {u"TipoMovimento"_s, u"Tipo"_s, ColumnKind::Text},
        {u"cdProduto"_s, u"Cód. "_s, ColumnKind::Text},
        {u"cdReferencia"_s, u"Ref."_s, ColumnKind::Text},
        {u"dsProduto"_s, u"Produto"_s, ColumnKind::Text},
        {u"dtMovimento"_s, u"dt. Movimento"_s, ColumnKind::Date},
        {u"QtdMovimento"_s, u"Qtd."_s, ColumnKind::Integer},
        {u"vlSubTotal"_s, u"Sub Total"_s, ColumnKind::Money},
        {u"QtdMovimentoAcumulado"_s, u"Qtd. Acumulada"_s, ColumnKind::Integer},
        {u"QtdAcumuladoCompra"_s, u"Qtd. Acumulada Compra"_s, ColumnKind::Integer},
        {u"vlAcumuladoCompra"_s, u"Vl. Acumulado Compra(R$)"_s, ColumnKind::Money},
        {u"vlCusto"_s, u"Vl. Custo"_s, ColumnKind::Money}};
// A number in "Qtd.", so that the store's quantity formula adds it up.
const report::Columns PlanilhaResumo{{u"cdProduto"_s, u"Cód. "_s, ColumnKind::Text},
                                     {u"cdReferencia"_s, u"Ref."_s, ColumnKind::Text},
                                     {u"dsProduto"_s, u"Produto"_s, ColumnKind::Text},
                                     {u"qtAtual"_s, u"Qtd."_s, ColumnKind::Integer},
                                     {u"vlCustoMedio"_s, u"Custo Medio"_s, ColumnKind::Money},
                                     {u"vlSubTotal"_s, u"Sub Total"_s, ColumnKind::Money}};

// The stock each "Tipo Estoque" keeps, per store and product.
QString condicaoEstoque(int tipo) {
    // The condition stands outside the subquery because qtAtual is a window sum, which SQL does
    // not accept in the WHERE of its own level. Since qtAtual is equal on all rows of a store and
    // product, those rows stay or go together: movements of 10 and -10 give qtAtual 0, so "Zerado"
    // keeps both and "Positivos" drops both.
    switch (tipo) {
    case TfrmImpMovimentoContabill::ZeradoPositivo: return QStringLiteral(" WHERE X.qtAtual >= 0");
    case TfrmImpMovimentoContabill::Zerado: return QStringLiteral(" WHERE X.qtAtual = 0");
    case TfrmImpMovimentoContabill::Negativos: return QStringLiteral(" WHERE X.qtAtual < 0");
    case TfrmImpMovimentoContabill::TodosEstoques: return {};
    // Covers Positivos and also any index outside the enum, such as a group with nothing chosen.
    default: return QStringLiteral(" WHERE X.qtAtual > 0");
    }
}

} // namespace

// Builds the filters and options, then lays them out: stores, groups and marks on top, products
// and options below. The widgets are created before the layouts because the layouts take the
// finished pointers.
TfrmImpMovimentoContabill::TfrmImpMovimentoContabill(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Atribuidas, parent) {
    setObjectName(QStringLiteral("frmImpMovimentoContabill"));
    filtroestoque::IniciaModelos();
    setWindowTitle(QStringLiteral("Movimento Estoque Contábil"));
    filtroestoque::ConfiguraLojas(*Filtro, true, true);
    Filtro->CriaLojas(this);
    clbGrupos = Filtro->CriaLista(this, QStringLiteral("GRUPOS"), QStringLiteral("Grupos"),
                                  filtroestoque::SqlGrupos());
    clbMarcas = Filtro->CriaLista(this, QStringLiteral("MARCAS"), QStringLiteral("Marcas"),
                                  filtroestoque::SqlMarcas());
    // Starts with no date. Without a reference date MontaAnalitico sets no upper limit on the
    // movements.
    DataReferencia = new TDataReferencia(QDate(), true, this);
    Produtos = new TListaProdutosFiltro(
            QStringLiteral("PRODUTO"),
            {QStringLiteral("Código"), QStringLiteral("Ref."), QStringLiteral("Descrição")},
            QStringLiteral("Nenhum produto selecionado!"), false, this);
    rgTipoRelatorio = new RadioGroup(QStringLiteral("Tipo Relatório"), this);
    rgTipoRelatorio->setObjectName(QStringLiteral("rgTipoRelatorio"));
    rgTipoRelatorio->setColumns(3);
    // The position of a caption is its TipoRelatorio value: "Tudo" 0, "Analítico" 1, "Resumo" 2.
    // Prepara, EscolhePaginas and MontaExcel compare the index with that enum.
    rgTipoRelatorio->setItems(
            {QStringLiteral("Tudo"), QStringLiteral("Analítico"), QStringLiteral("Resumo")});
    rgTipoRelatorio->setItemIndex(Tudo);
    rgTipoEstoque = new RadioGroup(QStringLiteral("Tipo Estoque"), this);
    rgTipoEstoque->setObjectName(QStringLiteral("rgTipoEstoque"));
    rgTipoEstoque->setColumns(2);
    // The captions follow TipoEstoque from 0 to 4, as condicaoEstoque receives the bare index.
    // Prepara also prints the chosen caption in the report.
    rgTipoEstoque->setItems({QStringLiteral("Positivos"), QStringLiteral("Zerado + Positivo"),
                             QStringLiteral("Zerado"), QStringLiteral("Negativos"),
                             QStringLiteral("Tudo")});
    rgTipoEstoque->setItemIndex(Positivos);
    CriaVisualizar();
    ArquivoRelatorio = QStringLiteral("EstoqueContabil.fr3");
    CriaExcel();
    NomeExcel = QStringLiteral("EstoqueContabil");

    auto* listas = new QHBoxLayout;
    listas->addWidget(Filtro->Lojas, 2);
    listas->addWidget(clbGrupos, 1);
    listas->addWidget(clbMarcas, 1);
    auto* opcoes = new QVBoxLayout;
    opcoes->addWidget(DataReferencia);
    opcoes->addWidget(rgTipoRelatorio);
    opcoes->addWidget(rgTipoEstoque);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnVisualizar);
    botoes->addWidget(btnExcel);
    opcoes->addLayout(botoes);
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(Produtos, 2);
    baixo->addLayout(opcoes, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(listas, 1);
    l->addLayout(baixo, 1);
    resize(880, 620);
}

// Runs in a fixed order: selections, reference date, analytic table, summary, binding. Each of the
// checks returns false before the report's datasets are touched, so a stopped run leaves the
// earlier binding in place.
bool TfrmImpMovimentoContabill::Prepara() {
    const TSelecaoFiltro grupos = clbGrupos->Selecao();
    // These id texts do not feed the query. MontaAnalitico asks the filter controls for their ids
    // again, so changing a text here does not change the rows found.
    idGrupos = grupos.IdLista();
    idMarcas = clbMarcas->Selecao().IdLista();
    // The product list yields bare ids; wrapping them in a TSelecaoFiltro gives them the same
    // IdLista text as the groups and marks.
    idProdutos = TSelecaoFiltro{Produtos->Ids(), {}, true}.IdLista();
    // Of the lists, just the groups are required by this method; focus goes to the list that has
    // to be filled.
    if (grupos.Vazia()) {
        Local->MSG_OK(QStringLiteral("Selecione ao menos um grupo!"));
        clbGrupos->clb->setFocus();
        return false;
    }
    // Must come before MontaAnalitico, which reads Referencia both for the text of its query and
    // for the parameter.
    if (!DataReferencia->Le(Referencia)) return false;
    const TSelecaoFiltro lojas = Filtro->SelecaoLojas();
    idLojas = lojas.IdLista();
    Lojas = lojas.Legenda(QStringLiteral("TODAS AS LOJAS"));
    MontaAnalitico();
    if (dsAnalitico->rowCount() == 0) {
        Local->MSG_OK(QStringLiteral("Nenhum Estoque localizado!"));
        return false;
    }
    // Drops the summary of an earlier run. Without this, a run for "Analítico" after one for
    // "Tudo" would bind old rows.
    dsResumoItem.reset();
    if (rgTipoRelatorio->ItemIndex() != Analitico) MontaResumoItem();
    // The summary is bound even when it was not built: its page is hidden then.
    frxReport.setDataset(QStringLiteral("Analitico"), dsAnalitico);
    // When no summary was built, an empty table with the same fields takes its place, so the
    // report still finds the dataset and its column names.
    frxReport.setDataset(QStringLiteral("ResumoItem"),
                         dsResumoItem ? std::shared_ptr<report::DataSource>(dsResumoItem)
                                      : std::make_shared<report::TableDataSource>(ColunasResumo));
    frxReport.setColumns(QStringLiteral("Analitico"), ColunasContabilAnalitico);
    frxReport.setColumns(QStringLiteral("ResumoItem"), ColunasContabilResumo);
    // Texts for the report: the reference date, the store caption and the stock kind, for example
    // "Tipo Estoque:Positivos".
    Variaveis = {{QStringLiteral("PERIODO"), TDataReferencia::Texto(Referencia)},
                 {QStringLiteral("LOJAVISUALIZA"), Lojas},
                 {QStringLiteral("TipoEstoque"),
                  QStringLiteral("Tipo Estoque:") +
                          rgTipoEstoque->Items().value(rgTipoEstoque->ItemIndex())}};
    return true;
}

// Page 0 holds the analytic part and page 1 the summary. Each is hidden just for the opposite
// choice, so "Tudo" passes both tests and shows both pages.
void TfrmImpMovimentoContabill::EscolhePaginas() {
    const int tipo = rgTipoRelatorio->ItemIndex();
    frxReport.setPageVisible(0, tipo != Resumo);
    frxReport.setPageVisible(1, tipo != Analitico);
}

// Loads the movements into dsAnalitico, with the store and product totals repeated beside each
// movement. The user's filters go inside the subquery, so the window sums see just the movements
// that pass; the stock condition goes outside, after the sums exist. The final order keeps the
// rows of a store and product together, which the last-row test below and MontaResumoItem rely on;
// idMovimentoProduto settles movements of equal date.
void TfrmImpMovimentoContabill::MontaAnalitico() {
    db::Query q(DM->ADOConnection1);
    // The store and product sums are window sums over the movements that pass
    // the filters: with a reference date they are the values at that date.
    q.SQL.setText(
            QStringLiteral(
                    "SELECT X.* FROM (SELECT CASE WHEN C.flEntrada = 1 THEN 'ENTRADA' ELSE 'SAÍDA' "
                    "END AS TipoMovimento, "
                    "C.QtdMovimento, C.QtdMovimentoAcumulado, C.vlCusto, C.vlSubTotal, "
                    "C.vlAcumuladoCompra, C.QtdAcumuladoCompra, "
                    "C.dtMovimento, L.idLoja, L.nmLoja, formatarCNPJ(L.cdCNPJ) AS cdCNPJ, "
                    "P.idProduto, P.cdProduto, P.cdReferencia, "
                    "P.dsProduto, C.idMovimentoProduto, "
                    "SUM(C.QtdMovimento) OVER (PARTITION BY C.idLoja, C.idProduto) AS qtAtual, "
                    "SUM(CASE WHEN C.flEntrada = 1 THEN C.QtdMovimento ELSE 0 END) OVER (PARTITION "
                    "BY C.idLoja, C.idProduto) AS qtAtualCompra, "
                    "SUM(CASE WHEN C.flEntrada = 1 THEN C.vlSubTotal ELSE 0 END) OVER (PARTITION "
                    "BY C.idLoja, C.idProduto) AS vlAtualCompra "
                    "FROM estMovimentoContabil C "
                    "JOIN vwLoja L ON L.idLoja = C.idLoja "
                    "JOIN vwProduto P ON P.idLoja = C.idLoja AND P.idProduto = C.idProduto WHERE 1 "
                    "= 1") +
            (Referencia ? QStringLiteral(" AND C.dtMovimento < :dtFimMaisUm") : QString()) +
            Filtro->CondicaoLojas(QStringLiteral("C.idLoja")) +
            TFiltroRelatorio::CondicaoIn(QStringLiteral("P.idGrupo"), clbGrupos->Selecao().Ids) +
            TFiltroRelatorio::CondicaoIn(QStringLiteral("P.idMarca"), clbMarcas->Selecao().Ids) +
            TFiltroRelatorio::CondicaoIn(QStringLiteral("P.idProduto"), Produtos->Ids()) +
            QStringLiteral(") X") + condicaoEstoque(rgTipoEstoque->ItemIndex()) +
            QStringLiteral(" ORDER BY X.idLoja, X.idProduto, X.dtMovimento, X.idMovimentoProduto"));
    // The parameter is bound under the same test that put it into the text. The bound is midnight
    // of the next day, excluded, so the whole reference day counts: for the 10th, a movement on
    // the 10th at 23:59 passes and one on the 11th at 00:00 does not.
    if (Referencia)
        q.ParamByName(QStringLiteral("dtFimMaisUm")).Value =
                QDateTime(Referencia->addDays(1), QTime(0, 0));
    q.Open();

    // A new table on each run, so rows do not pile up and a holder of the former table keeps it
    // unchanged.
    dsAnalitico = std::make_shared<report::TableDataSource>(ColunasAnalitico);
    dsAnalitico->reserve(q.RecordCount());
    const int n = q.RecordCount();
    for (q.First(); !q.Eof(); q.Next()) {
        auto campo = [&q](const QString& nome) { return q.FieldByName(nome); };
        // The values are appended strictly in the order of ColunasAnalitico; nothing here names
        // the target column.
        std::vector<report::Value> linha;
        linha.reserve(static_cast<size_t>(ColunasAnalitico.size()));
        linha.emplace_back(campo(QStringLiteral("TipoMovimento")).AsString());
        linha.emplace_back(campo(QStringLiteral("QtdMovimento")).AsLargeInt());
        linha.emplace_back(campo(QStringLiteral("QtdMovimentoAcumulado")).AsLargeInt());
        // Money is rounded to cents as it enters the table, so later sums and averages work on
        // rounded values.
        linha.emplace_back(campo(QStringLiteral("vlCusto")).AsCurrency().roundedToCents());
        linha.emplace_back(campo(QStringLiteral("vlSubTotal")).AsCurrency().roundedToCents());
        linha.emplace_back(
                campo(QStringLiteral("vlAcumuladoCompra")).AsCurrency().roundedToCents());
        linha.emplace_back(campo(QStringLiteral("QtdAcumuladoCompra")).AsLargeInt());
        linha.emplace_back(campo(QStringLiteral("dtMovimento")).AsDateTime());
        // These seven fields are copied with the type the query gave them, in the order aIdLoja to
        // aDsProduto.
        for (const char* c :
             {"idLoja", "nmLoja", "cdCNPJ", "idProduto", "cdProduto", "cdReferencia", "dsProduto"})
            linha.push_back(report::Value::fromVariant(campo(QLatin1String(c)).Value()));
        // The three window sums are equal on all rows of a store and product. Entries of 10 worth
        // 500.00 and 10 worth 700.00 give an average of 1200.00 / 20 = 60.00, while an exit of 12,
        // held as -12, changes just qtAtual, to 8. A qtAtual of 0 gets a cost of zero even where
        // there were entries.
        const qint64 qtAtual = campo(QStringLiteral("qtAtual")).AsLargeInt();
        const qint64 qtCompra = campo(QStringLiteral("qtAtualCompra")).AsLargeInt();
        const Currency vlCompra =
                campo(QStringLiteral("vlAtualCompra")).AsCurrency().roundedToCents();
        linha.emplace_back(qtAtual);
        linha.emplace_back(qtCompra);
        linha.emplace_back(vlCompra);
        // Exits do not change the average; a product with exits only has none.
        linha.emplace_back(qtAtual == 0 ? Currency()
                                        : filtroestoque::CustoMedio(vlCompra, qtCompra));
        // The entry value and quantity once per store and product, on its last
        // row, so a footer divides their sums into the store's average.
        const int r = q.RecNo() - 1;
        // The last row of the result closes its store and product, and there is no next row to
        // compare with. The test on n also keeps the look-ahead below inside the result.
        bool ultima = r + 1 >= n;
        if (!ultima) {
            const int idLoja = campo(QStringLiteral("idLoja")).AsInteger();
            const int idProduto = campo(QStringLiteral("idProduto")).AsInteger();
            // Reads the next row by index while the cursor stays on the current one. The store is
            // compared too, since the same product may end one store and begin the next.
            ultima = q.value(r + 1, q.fieldIndex(QStringLiteral("idLoja"))).toInt() != idLoja ||
                     q.value(r + 1, q.fieldIndex(QStringLiteral("idProduto"))).toInt() != idProduto;
        }
        // With 1200.00 and 20 on the last row of one product and 300.00 and 10 on that of another,
        // the columns add up to 1500.00 and 30, an average of 50.00. Repeating the values on each
        // movement would weight a product by its number of movements.
        linha.emplace_back(ultima ? vlCompra : Currency());
        linha.emplace_back(ultima ? qtCompra : qint64(0));
        dsAnalitico->appendRow(std::move(linha));
    }
}

// Works on dsAnalitico alone, so MontaAnalitico must have run. Two passes are needed: the first
// finds the last row of each store and product and adds up the stores, the second writes the rows,
// which can carry a store's totals just when they are complete.
void TfrmImpMovimentoContabill::MontaResumoItem() {
    // One row per store and product (its last movement row carries the totals),
    // with the store sums repeated on each row of the store.
    struct Loja {
        // subTotal is the stock valued product by product; vlCompra and qtCompra are the entries
        // behind the store's average; qtAtual is the stock that average is multiplied by.
        Currency subTotal, vlCompra;
        qint64 qtCompra = 0, qtAtual = 0;
    };
    std::map<qint64, Loja> lojas;
    // Row numbers in dsAnalitico, one per store and product, in the order of that table.
    std::vector<int> itens;
    const int n = dsAnalitico->rowCount();
    for (int r = 0; r < n; ++r) {
        const bool ultima =
                r + 1 >= n ||
                dsAnalitico->value(r + 1, aIdLoja) != dsAnalitico->value(r, aIdLoja) ||
                dsAnalitico->value(r + 1, aIdProduto) != dsAnalitico->value(r, aIdProduto);
        // The earlier movements of a product repeat the same totals, so adding them as well would
        // count the product several times.
        if (!ultima) continue;
        itens.push_back(r);
        Loja& l = lojas[dsAnalitico->value(r, aIdLoja).toInt()];
        const qint64 qt = dsAnalitico->value(r, aQtAtual).toInt();
        // With average costs of 60.00 and 30.00 and stocks of 8 and 5, the store gets 480.00 +
        // 150.00 = 630.00. Negative stock lowers the sum, and a product with stock 0 adds nothing
        // here although its entries still count in vlCompra and qtCompra.
        l.subTotal += dsAnalitico->value(r, aCustoMedio).toMoney() * static_cast<int64_t>(qt);
        l.vlCompra += dsAnalitico->value(r, aVlAtualCompra).toMoney();
        l.qtCompra += dsAnalitico->value(r, aQtAtualCompra).toInt();
        l.qtAtual += qt;
    }
    auto resumo = std::make_shared<report::TableDataSource>(ColunasResumo);
    for (int r : itens) {
        // The entry exists already, as the first pass made it from the same row.
        const Loja& l = lojas[dsAnalitico->value(r, aIdLoja).toInt()];
        // The store's average is weighted by its entries, not taken as the mean of the product
        // averages: 1500.00 / 30 = 50.00 in the example above.
        const Currency medioLoja = filtroestoque::CustoMedio(l.vlCompra, l.qtCompra);
        const qint64 qt = dsAnalitico->value(r, aQtAtual).toInt();
        // The values follow ColunasResumo. The last three belong to the store: the sum of the
        // product subtotals, the average, and that average times the stock. With the figures above
        // they are 630.00, 50.00 and 50.00 * 13 = 650.00, so the two totals may well differ.
        resumo->appendRow({dsAnalitico->value(r, aIdLoja), dsAnalitico->value(r, aNmLoja),
                           dsAnalitico->value(r, aCNPJ), dsAnalitico->value(r, aCdProduto),
                           dsAnalitico->value(r, aReferencia), dsAnalitico->value(r, aDsProduto),
                           report::Value(qt), dsAnalitico->value(r, aCustoMedio),
                           dsAnalitico->value(r, aVlAtualCompra),
                           dsAnalitico->value(r, aQtAtualCompra),
                           report::Value(dsAnalitico->value(r, aCustoMedio).toMoney() *
                                         static_cast<int64_t>(qt)),
                           report::Value(l.subTotal), report::Value(medioLoja),
                           report::Value(medioLoja * static_cast<int64_t>(l.qtAtual))});
    }
    // Copied into a table of its own so the workbook walks it in this order.
    const report::SortedDataSource ordenado(resumo, QStringLiteral("nmLoja, cdProduto"));
    dsResumoItem = std::make_shared<report::TableDataSource>(ColunasResumo);
    // Reads through the sorted view and stores the rows in that order. The order by store name
    // matters to fimDaLoja, which expects the rows of a store to be adjacent.
    for (int r = 0; r < ordenado.rowCount(); ++r) {
        std::vector<report::Value> linha;
        for (int c = 0; c < ordenado.columnCount(); ++c) linha.push_back(ordenado.value(r, c));
        dsResumoItem->appendRow(std::move(linha));
    }
}

// ------------------------------------------------------------------ workbook

void TfrmImpMovimentoContabill::MontaExcel() {
    // Starts from an empty workbook, so a second export does not add its sheets to the first.
    Excel = excel::Workbook();
    // Needs a Prepara made with the same choice: planilhaResumo dereferences dsResumoItem, which
    // stays null after a run for "Analítico".
    switch (rgTipoRelatorio->ItemIndex()) {
    case Analitico: planilhaAnalitica(Excel.addSheet()); break;
    case Resumo: planilhaResumo(Excel.addSheet()); break;
    default:
        planilhaAnalitica(Excel.addSheet());
        // The summary goes before the analytic sheet: it is the first tab.
        planilhaResumo(Excel.insertSheet(0));
        break;
    }
}

namespace {

// A store's row over the block's columns: name and CNPJ, white on the
// system's colour, merged and centred.
void linhaLoja(excel::Worksheet& p, int linha, int ultimaColuna, const QString& texto) {
    // Rows and columns count from 1. Text and font go on the first cell, the one whose content a
    // merged range shows.
    p.setValue(linha, 1, texto);
    excel::Style& s = p.style(linha, 1);
    s.fontSize = 12;
    s.bold = true;
    s.fontColor = excel::colorFromBgr(TGeralExcel::CorBranca);
    s.hAlign = excel::HAlign::Center;
    // The fill is set cell by cell over the full width before the cells are merged.
    for (int c = 1; c <= ultimaColuna; ++c) p.style(linha, c).fill = Local->CorSistema;
    p.merge(linha, 1, linha, ultimaColuna);
}

// The row after the last of the store that row r starts.
int fimDaLoja(const report::DataSource& ds, int r, int colNome) {
    // Compares trimmed names with the row the block starts at and stops at the first difference.
    // For names A, A, B and r = 0 it returns 2. The result is at least r + 1, so the loops that
    // move r to it always advance.
    const QString loja = ds.value(r, colNome).toText().trimmed();
    int fim = r + 1;
    while (fim < ds.rowCount() && ds.value(fim, colNome).toText().trimmed() == loja) ++fim;
    return fim;
}

QString lojaDe(const report::DataSource& ds, int r, int colNome, int colCNPJ) {
    return ds.value(r, colNome).toText().trimmed() + QStringLiteral(" - ") +
           ds.value(r, colCNPJ).toText().trimmed();
}

} // namespace

// Writes one block per store: title, headings, movements, totals. A store with 3 movements
// starting at row 5 has its title on 5, headings on 6, movements on 7 to 9 and totals on 10; the
// next store starts at 12.
void TfrmImpMovimentoContabill::planilhaAnalitica(excel::Worksheet& p) {
    const int colunas = static_cast<int>(PlanilhaAnalitica.size());
    TFiltroRelatorio::CabecalhoPlanilha(
            p, colunas, QStringLiteral("ESTOQUE CONTABIL - ANALITICO"),
            {TDataReferencia::Texto(Referencia), QStringLiteral("Lojas: ") + Lojas});
    const report::DataSource& ds = *dsAnalitico;
    int linha = 5;
    int r = 0;
    while (r < ds.rowCount()) {
        const int fim = fimDaLoja(ds, r, aNmLoja);
        linhaLoja(p, linha, colunas, lojaDe(ds, r, aNmLoja, aCNPJ));
        // Skips the title and the headings to reach the first movement row, where the sum starts.
        const int primeira = linha + 2;
        linha = TFiltroRelatorio::LinhasPlanilha(p, linha + 1, PlanilhaAnalitica, ds, r, fim);
        r = fim;
        // LinhasPlanilha gives back the row below the last movement; that row takes the totals,
        // and the one before it ends the sum.
        const int ultima = linha - 1;
        Local->AddRodapeExcel(linha, 1, QStringLiteral("TOTAIS"), false, false, p);
        // The blanks carry the footer's look across the full width. Columns 1 and 7 are left out
        // because they hold the caption and the sum.
        for (int c = 2; c <= colunas; ++c)
            if (c != 7) Local->AddRodapeExcel(linha, c, QStringLiteral(" "), false, false, p);
        // Column 7 is G, the place of vlSubTotal in PlanilhaAnalitica. Moving that column means
        // changing the 7 here and in the loop above as well as the letter in the formula.
        Local->AddRodapeExcel(linha, 7, QStringLiteral("=SUM(G%1:G%2)").arg(primeira).arg(ultima),
                              true, true, p);
        linha += 2;
    }
    p.autoFitColumns();
}

// Writes one block per store from dsResumoItem, each closed by four footer rows. With 2 products
// from row 5, the title is on 5, headings on 6, products on 7 and 8, footers on 9 to 12, and the
// next store starts at 14.
void TfrmImpMovimentoContabill::planilhaResumo(excel::Worksheet& p) {
    const int colunas = static_cast<int>(PlanilhaResumo.size());
    TFiltroRelatorio::CabecalhoPlanilha(
            p, colunas, QStringLiteral("ESTOQUE CONTABIL - RESUMO LOJA/PRODUTO"),
            {TDataReferencia::Texto(Referencia), QStringLiteral("Lojas: ") + Lojas});
    const report::DataSource& ds = *dsResumoItem;
    // Writes a full footer row: a column missing from celulas gets a blank, one missing from
    // dinheiro is not money, and a text that starts with "=" is passed as a formula.
    auto rodape = [&p](int linha, const QMap<int, QVariant>& celulas,
                       const QMap<int, bool>& dinheiro, int colunas) {
        for (int c = 1; c <= colunas; ++c) {
            const bool formula = celulas.value(c).toString().startsWith(QLatin1Char('='));
            Local->AddRodapeExcel(linha, c,
                                  celulas.contains(c) ? celulas.value(c)
                                                      : QVariant(QStringLiteral(" ")),
                                  dinheiro.value(c, false), formula, p);
        }
    };
    int linha = 5;
    int r = 0;
    while (r < ds.rowCount()) {
        const int fim = fimDaLoja(ds, r, rNmLoja);
        // The store totals are repeated on each of its rows, so this row serves as well as any
        // other of the block.
        const int ultimaDaLoja = fim - 1;
        linhaLoja(p, linha, colunas, lojaDe(ds, r, rNmLoja, rCNPJ));
        const int primeira = linha + 2;
        linha = TFiltroRelatorio::LinhasPlanilha(p, linha + 1, PlanilhaResumo, ds, r, fim);
        r = fim;
        const int totais = linha;
        rodape(totais, {{1, QStringLiteral("TOTAIS")}}, {}, colunas);
        // D is the place of qtAtual in PlanilhaResumo. The range runs on into the TOTAIS row,
        // whose D cell holds a blank text that SUM skips, and the formula itself sits in B,
        // outside the range. Column 4 takes the sum of the product subtotals already worked out by
        // MontaResumoItem.
        rodape(totais + 1,
               {{1, QStringLiteral("Qtd. Total")},
                {2, QStringLiteral("=SUM(D%1:D%2)").arg(primeira).arg(totais)},
                {3, QStringLiteral("Total Geral Produto")},
                {4, ds.value(ultimaDaLoja, rVlTotal).toMoney().toDouble()}},
               {{4, true}}, colunas);
        // The store's average over its entries, written as a plain number since the sheet has no
        // columns from which a formula could derive it.
        rodape(totais + 2,
               {{3, QStringLiteral("Custo Médio Geral")},
                {4, ds.value(ultimaDaLoja, rCustoMedioTotal).toMoney().toDouble()}},
               {{4, true}}, colunas);
        // The same average times the store's stock; it need not equal "Total Geral Produto", which
        // values each product at its own average.
        rodape(totais + 3,
               {{3, QStringLiteral("Sub Total Médio")},
                {4, ds.value(ultimaDaLoja, rTotalGeral).toMoney().toDouble()}},
               {{4, true}}, colunas);
        // Four footer rows and one empty row before the next title.
        linha = totais + 5;
    }
    p.autoFitColumns();
}
