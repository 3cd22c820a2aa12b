/*
 * Prints the stock of chosen stores and product groups, priced at cost or at sale price, either
 * from the present balances or from accounting movements added up to a date. FormShow adapts the
 * choices to the user's permission to see costs, and Prepara checks the filters before anything is
 * queried. MontaEstoque then builds the table Relatorio, and MontaResumo and MontaResumoGeral
 * present that same table in other orders, so they must run after it. The report receives the
 * three as separate datasets with the same columns.
 */
#include "ufrmImpEstoqueLojas.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/report/SortedDataSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// MontaEstoque adds its values by position in this order: ten fields copied from the query, then
// quantity, unit value and total. The sort keys of the two summaries are also names from this
// list.
const QStringList ColunasRelatorio{
        QStringLiteral("idLoja"),    QStringLiteral("nmLoja"),       QStringLiteral("cdLoja"),
        QStringLiteral("cdCNPJ"),    QStringLiteral("idProduto"),    QStringLiteral("dsProduto"),
        QStringLiteral("cdProduto"), QStringLiteral("cdReferencia"), QStringLiteral("idGrupo"),
        QStringLiteral("nmGrupo"),   QStringLiteral("qtAtual"),      QStringLiteral("Valor"),
        QStringLiteral("vlTotal")};

using report::ColumnKind;
using namespace Qt::StringLiterals;

// Every page lists the same products (by store, by group, overall), so
// whichever is printed exports them alike.
const report::Columns ColunasEstoqueLojas{{u"nmLoja"_s, u"Loja"_s, ColumnKind::Text},
                                          {u"cdCNPJ"_s, u"CNPJ"_s, ColumnKind::Text},
                                          {u"nmGrupo"_s, u"Grupo"_s, ColumnKind::Text},
                                          {u"cdProduto"_s, u"Código"_s, ColumnKind::Text},
                                          {u"cdReferencia"_s, u"Referência"_s, ColumnKind::Text},
                                          {u"dsProduto"_s, u"Descrição"_s, ColumnKind::Text},
                                          {u"qtAtual"_s, u"Qt. Atual"_s, ColumnKind::Integer},
                                          {u"Valor"_s, u"Valor (Un.)"_s, ColumnKind::Money},
                                          {u"vlTotal"_s, u"Valor Total"_s, ColumnKind::Money}};
} // namespace

// Builds the filters and options. The price combo is left empty here because its items depend on a
// permission that FormShow reads.
TfrmImpEstoqueLojas::TfrmImpEstoqueLojas(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Atribuidas, parent) {
    setObjectName(QStringLiteral("frmImpEstoqueLojas"));
    filtroestoque::IniciaModelos();
    setWindowTitle(QStringLiteral("Impressão de Estoque"));
    filtroestoque::ConfiguraLojas(*Filtro, true, true);
    Filtro->CriaLojas(this);
    clbGrupos = Filtro->CriaLista(this, QStringLiteral("GRUPOS"), QStringLiteral("Grupos"),
                                  filtroestoque::SqlGrupos());
    clbMarcas = Filtro->CriaLista(this, QStringLiteral("MARCAS"), QStringLiteral("Marcas"),
                                  filtroestoque::SqlMarcas());

    cmbPreco = new QComboBox(this);
    cmbPreco->setObjectName(QStringLiteral("cmbPreco"));
    chkEstoque = new QCheckBox(QStringLiteral("Estoque Contabil"), this);
    chkEstoque->setObjectName(QStringLiteral("chkEstoque"));
    chkEstoqueZerado = new QCheckBox(QStringLiteral("Exibir estoque zerado"), this);
    chkEstoqueZerado->setObjectName(QStringLiteral("chkEstoqueZerado"));
    // Starts without a date; FormShow puts the server's date in it.
    DataReferencia = new TDataReferencia(QDate(), false, this);
    Produtos = new TListaProdutosFiltro(
            QStringLiteral("FILTRAR PRODUTO"),
            {QStringLiteral("Código"), QStringLiteral("Referência"), QStringLiteral("Descição")},
            QStringLiteral("Nenhum produto selecionado!"), false, this);
    CriaVisualizar();
    ArquivoRelatorio = QStringLiteral("EstoqueLoja.fr3");

    auto* listas = new QHBoxLayout;
    listas->addWidget(Filtro->Lojas, 2);
    listas->addWidget(clbGrupos, 1);
    listas->addWidget(clbMarcas, 1);
    auto* opcoes = new QGridLayout;
    opcoes->addWidget(new QLabel(QStringLiteral("Visualizar preço:"), this), 0, 0);
    opcoes->addWidget(cmbPreco, 0, 1);
    opcoes->addWidget(chkEstoque, 1, 0);
    opcoes->addWidget(chkEstoqueZerado, 1, 1);
    opcoes->addWidget(DataReferencia, 2, 0, 1, 2);
    opcoes->addWidget(btnVisualizar, 3, 1);
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(Produtos, 2);
    baixo->addLayout(opcoes, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(listas, 1);
    l->addLayout(baixo, 1);

    // The clicked signal comes from the user and not from setChecked, so changing the box in code
    // does not run chkEstoqueClick.
    Liga(chkEstoque, &QCheckBox::clicked, [this] { chkEstoqueClick(); });
    resize(860, 620);
}

// Runs at each showing and puts the price choice and the reference date back to their defaults.
// The permission is read first because the combo items and the accounting box depend on it.
void TfrmImpEstoqueLojas::FormShow() {
    TfrmRelatorio::FormShow();
    flPermissaoVerCusto = Local->PossuiOperacao(OperacaoVerCusto);
    cmbPreco->clear();
    // With the permission, CUSTO is first and becomes the default; without it, VENDA takes index
    // 0. The position of VENDA therefore varies, which is why MontaEstoque compares the text and
    // not the index.
    if (flPermissaoVerCusto) cmbPreco->addItem(QStringLiteral("CUSTO"));
    cmbPreco->addItem(QStringLiteral("VENDA"));
    cmbPreco->setCurrentIndex(0);
    // Accounting stock is offered just to users who may see costs. Disabling the box does not
    // clear it, so MontaEstoque tests the permission again.
    chkEstoque->setEnabled(flPermissaoVerCusto);
    DataReferencia->edtDataReferencia->setText(
            Local->dtServidor.date().toString(QStringLiteral("dd/MM/yyyy")));
    Filtro->Lojas->clb->setFocus();
}

// The accounting query keeps positive balances only, so showing zero stock has no meaning there.
// The option is cleared whenever the accounting box is clicked, on or off, and can be chosen again
// once that box is off.
void TfrmImpEstoqueLojas::chkEstoqueClick() {
    chkEstoqueZerado->setChecked(false);
    chkEstoqueZerado->setEnabled(!chkEstoque->isChecked());
}

// Checks the choices in turn and stops at the first problem with false. At least one store and one
// group are required, while brands and products are not checked. After the query, an empty result
// also stops the report.
bool TfrmImpEstoqueLojas::Prepara() {
    const TSelecaoFiltro grupos = clbGrupos->Selecao();
    const TSelecaoFiltro marcas = clbMarcas->Selecao();
    idGrupos = grupos.IdLista();
    idMarcas = marcas.IdLista();
    // The product ids are wrapped in a selection so that they turn into text by the same IdLista
    // as the other filters.
    idProdutos = TSelecaoFiltro{Produtos->Ids(), {}, true}.IdLista();
    const TSelecaoFiltro lojas = Filtro->SelecaoLojas();
    if (lojas.Vazia()) {
        Local->MSG_OK(QStringLiteral("Selecione ao menos uma loja!"));
        Filtro->Lojas->clb->setFocus();
        return false;
    }
    if (grupos.Vazia()) {
        Local->MSG_OK(QStringLiteral("Selecione ao menos um grupo!"));
        clbGrupos->clb->setFocus();
        return false;
    }
    // Stays empty when no reference date is given, and MontaEstoque then leaves the date condition
    // out; a false from Le stops the report.
    std::optional<QDate> referencia;
    if (!DataReferencia->Le(referencia)) return false;
    idLojas = lojas.IdLista();
    Lojas = lojas.Legenda(QStringLiteral("TODAS AS LOJAS"));
    MontaEstoque(referencia);
    if (Relatorio->rowCount() == 0) {
        Local->MSG_OK(QStringLiteral("Nenhum lançamento localizado!"));
        return false;
    }
    // Both summaries hold the table that Relatorio points to at this moment. Called before
    // MontaEstoque, they would show the rows of the previous run.
    MontaResumo();
    MontaResumoGeral();
    Variaveis = {
            {QStringLiteral("PERIODO"), TDataReferencia::Texto(referencia)},
            {QStringLiteral("LOJAVISUALIZA"), Lojas},
            {QStringLiteral("Preco"), QStringLiteral("PREÇO: ") + cmbPreco->currentText()},
            {QStringLiteral("Contabil"),
             QStringLiteral("ESTOQUE CONTÁBIL: ") +
                     (chkEstoque->isChecked() ? QStringLiteral("SIM") : QStringLiteral("NÃO"))}};
    frxReport.setDataset(QStringLiteral("Relatorio"), Relatorio);
    frxReport.setDataset(QStringLiteral("Resumo"), Resumo);
    frxReport.setDataset(QStringLiteral("ResumoGeral"), ResumoGeral);
    for (const char* nome : {"Relatorio", "Resumo", "ResumoGeral"})
        frxReport.setColumns(QLatin1String(nome), ColunasEstoqueLojas);
    return true;
}

// Runs one of two queries, chosen by the accounting option, and turns its rows into the table
// Relatorio. Both queries return the same descriptive columns but different value columns, so the
// row loop must follow the same choice.
void TfrmImpEstoqueLojas::MontaEstoque(const std::optional<QDate>& dataReferencia) {
    // The permission is tested here as well as in the widgets. Without it both flags are false,
    // and the report uses the present balances at sale price whatever the controls show.
    const bool contabil = chkEstoque->isChecked() && flPermissaoVerCusto;
    const bool custo = cmbPreco->currentText() == QLatin1String("CUSTO") && flPermissaoVerCusto;
    const QList<int> lojas = Filtro->SelecaoLojas().Ids;
    const QList<int> grupos = clbGrupos->Selecao().Ids;
    const QList<int> marcas = clbMarcas->Selecao().Ids;
    const QList<int> produtos = Produtos->Ids();

    db::Query q(DM->ADOConnection1);
    // The user's own shops only, whatever the ids say.
    const QString filtros = TFiltroRelatorio::CondicaoIn(QStringLiteral("L.idLoja"), lojas) +
                            TFiltroRelatorio::CondicaoIn(QStringLiteral("P.idGrupo"), grupos) +
                            TFiltroRelatorio::CondicaoIn(QStringLiteral("P.idMarca"), marcas) +
                            TFiltroRelatorio::CondicaoIn(QStringLiteral("P.idProduto"), produtos);
    // Shared by both queries. The accounting one also groups, so a column added here must be added
    // to its GROUP BY too; the CNPJ is grouped unformatted, as J.cdCNPJ.
    const QString colunas = QStringLiteral("L.idLoja, L.nmLoja, L.cdLoja, formatarCNPJ(J.cdCNPJ) "
                                           "AS cdCNPJ, P.idProduto, P.dsProduto, P.cdProduto, "
                                           "P.cdReferencia, P.idGrupo, G.nmGrupo, ");
    // %1 is the alias of the table that supplies the stock, C or PL. The inner join with
    // segUsuarioLoja limits the rows to the user's stores, while the left joins keep stores
    // without a company record and products without a group.
    const QString origem = QStringLiteral(
            "JOIN tbgLoja L ON L.idLoja = %1.idLoja "
            "JOIN segUsuarioLoja UL ON UL.idLoja = L.idLoja AND UL.idPessoa = :usuario "
            "LEFT JOIN tbgPessoaJuridica J ON J.idPessoa = L.idPessoaJuridica "
            "JOIN tbgProduto P ON P.idProduto = %1.idProduto "
            "LEFT JOIN tbgGrupo G ON G.idGrupo = P.idGrupo ");
    // In the accounting query, HAVING drops products whose movements cancel out or go negative, so
    // the average is worked out on a positive balance. In the other query a reference date decides
    // which products appear, but the quantity is still the present PL.qtAtual, not the balance on
    // that day.
    if (contabil) {
        // The stock at the date and the value of its movements, summed; the
        // average cost is computed below, in money.
        q.SQL.setText(
                QStringLiteral("SELECT ") + colunas +
                QStringLiteral("SUM(C.qtProduto) AS qtAtual, SUM(C.qtProduto * C.vlCusto) AS "
                               "vlMovimentos, "
                               "COALESCE(P.vlVenda, 0) AS vlVenda "
                               "FROM vwEstoqueMovimentoContabil C ") +
                origem.arg(QStringLiteral("C")) + QStringLiteral("WHERE 1 = 1") + filtros +
                (dataReferencia ? QStringLiteral(" AND C.dtMovimento < :dtFimMaisUm") : QString()) +
                QStringLiteral(" GROUP BY L.idLoja, L.nmLoja, L.cdLoja, J.cdCNPJ, P.idProduto, "
                               "P.dsProduto, P.cdProduto, "
                               "P.cdReferencia, P.idGrupo, G.nmGrupo, P.vlVenda "
                               "HAVING SUM(C.qtProduto) > 0 ORDER BY L.cdLoja, P.dsProduto"));
    } else {
        // Every product-store of the user's shops, with or without accounting
        // movements; a reference date keeps those moved up to that day.
        q.SQL.setText(QStringLiteral("SELECT ") + colunas +
                      QStringLiteral("PL.qtAtual, COALESCE(") +
                      (custo ? QStringLiteral("P.vlCusto") : QStringLiteral("P.vlVenda")) +
                      QStringLiteral(", 0) AS Valor FROM estProdutoLoja PL ") +
                      origem.arg(QStringLiteral("PL")) + QStringLiteral("WHERE 1 = 1") + filtros +
                      (chkEstoqueZerado->isChecked() ? QString()
                                                     : QStringLiteral(" AND PL.qtAtual > 0")) +
                      (dataReferencia ? QStringLiteral(" AND EXISTS (SELECT 1 FROM "
                                                       "estMovimentoContabil C WHERE C.idLoja = "
                                                       "PL.idLoja AND C.idProduto = PL.idProduto "
                                                       "AND C.dtMovimento < :dtFimMaisUm)")
                                      : QString()) +
                      QStringLiteral(" ORDER BY L.cdLoja, P.dsProduto"));
    }
    // Both queries contain this parameter, through the join in origem.
    q.ParamByName(QStringLiteral("usuario")).Value = Local->idUsuario;
    // The parameter exists in the text only when a date was given. The limit is midnight of the
    // following day, excluded: for 31/03 it is 01/04 00:00, so a movement at 23:59 on 31/03 still
    // counts.
    if (dataReferencia)
        q.ParamByName(QStringLiteral("dtFimMaisUm")).Value =
                QDateTime(dataReferencia->addDays(1), QTime(0, 0));
    Local->AbreConexao(q);

    Relatorio = std::make_shared<report::TableDataSource>(ColunasRelatorio);
    Relatorio->reserve(q.RecordCount());
    for (q.First(); !q.Eof(); q.Next()) {
        auto campo = [&q](const char* nome) { return q.FieldByName(QLatin1String(nome)); };
        const qint64 quantidade = campo("qtAtual").AsLargeInt();
        // The present-stock query has already chosen cost or sale price and returns it as Valor, a
        // field the accounting query does not have. There the cost is the value of the movements
        // over the balance: 1250.00 over 50 units gives 25.00.
        Currency valor;
        if (!contabil)
            valor = campo("Valor").AsCurrency().roundedToCents();
        else if (custo)
            valor = filtroestoque::CustoMedio(campo("vlMovimentos").AsCurrency(), quantidade);
        else
            valor = campo("vlVenda")
                            .AsCurrency()
                            .roundedToCents(); // "VENDA" means the sale price here too
        // Filled in the order of ColunasRelatorio; the loop covers its first ten names, and the
        // three computed values follow.
        std::vector<report::Value> linha;
        linha.reserve(static_cast<size_t>(ColunasRelatorio.size()));
        for (const char* c : {"idLoja", "nmLoja", "cdLoja", "cdCNPJ", "idProduto", "dsProduto",
                              "cdProduto", "cdReferencia", "idGrupo", "nmGrupo"})
            linha.push_back(report::Value::fromVariant(campo(c).Value()));
        linha.emplace_back(quantidade);
        linha.emplace_back(valor);
        // The total uses the unit value after any rounding above, so it agrees with the printed
        // price. A sale price of 2.346 becomes 2.35, and 100 units total 235.00, not 234.60.
        linha.emplace_back(valor * static_cast<int64_t>(quantidade));
        Relatorio->appendRow(std::move(linha));
    }
}

// Orders the rows by store, group and product without a second query. Relatorio itself comes by
// store code and product, which leaves the groups mixed within a store.
void TfrmImpEstoqueLojas::MontaResumo() {
    Resumo = std::make_shared<report::SortedDataSource>(
            Relatorio, QStringLiteral("nmLoja, nmGrupo, dsProduto"));
}

// Sorting by group alone brings together the rows of all chosen stores, so a group is no longer
// split by store as it is in Resumo.
void TfrmImpEstoqueLojas::MontaResumoGeral() {
    ResumoGeral = std::make_shared<report::SortedDataSource>(Relatorio, QStringLiteral("nmGrupo"));
}
