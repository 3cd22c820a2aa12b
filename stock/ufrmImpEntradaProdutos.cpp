/*
 * Totals the stock movements of a period by brand, manufacturer, store or product and hands the
 * result to a printed report and a spreadsheet. The constructor builds the filters; Prepara reads
 * the period, calls MontaMovimentos to query and fill Listagem, then sets the dataset, columns and
 * captions. MontaMovimentos takes the period from Periodo and the other choices straight from the
 * filter lists, so Periodo must be read first. ColunasListagem ties the parts together: it gives
 * the table its fields and the report its columns.
 */
#include "ufrmImpEntradaProdutos.h"
#include "core/DM.h"
#include "core/Local.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using report::ColumnKind;

// The grouping text of each report type; chosen by position, never typed.
QString descricao(int tipo) {
    // The position is the index of cmbTipoRelatorio, so the enum and the combo items must keep the
    // same order. FORNECEDOR groups by the manufacturer's name. The default covers Marca and also
    // an index of -1, when nothing is selected. Grouping is by text, so two products with the same
    // description share one line.
    switch (tipo) {
    case TfrmImpEntradaProdutos::Fornecedor:
        return QStringLiteral("COALESCE(F.nmFabricante, 'SEM INFORMACAO')");
    case TfrmImpEntradaProdutos::Loja: return QStringLiteral("L.nmLoja");
    case TfrmImpEntradaProdutos::Produto: return QStringLiteral("P.dsProduto");
    default: return QStringLiteral("COALESCE(MA.nmMarca, 'SEM INFORMACAO')");
    }
}

} // namespace

// MontaMovimentos fills its rows by position in this order. A column added, removed or moved here
// needs the same change in appendRow, or values land under the wrong heading.
const report::Columns TfrmImpEntradaProdutos::ColunasListagem{
        {QStringLiteral("Descricao"), QStringLiteral("Descricao"), ColumnKind::Text},
        {QStringLiteral("vlCustoReal"), QStringLiteral("Custo Real"), ColumnKind::Money},
        {QStringLiteral("vlVendaReal"), QStringLiteral("Venda Real"), ColumnKind::Money},
        {QStringLiteral("QtdMovimentoEntrada"), QStringLiteral("Qtd. Movimento"),
         ColumnKind::Integer},
        {QStringLiteral("vlCustoMedio"), QStringLiteral("Custo Médio"), ColumnKind::Money},
        {QStringLiteral("vlVendaMedio"), QStringLiteral("Venda Médio"), ColumnKind::Money},
        {QStringLiteral("PerMediovlCustoCompra"), QStringLiteral("Custo Médio (%)"),
         ColumnKind::Number},
        {QStringLiteral("PerMediovlVendaCompra"), QStringLiteral("Venda Médio(%)"),
         ColumnKind::Number}};

TfrmImpEntradaProdutos::TfrmImpEntradaProdutos(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Atribuidas, parent) {
    setObjectName(QStringLiteral("frmImpEntradaProdutos"));
    filtroestoque::IniciaModelos();
    setWindowTitle(QStringLiteral("Movimentação Estoque Por Tipo de Movimento"));
    filtroestoque::ConfiguraLojas(*Filtro, true, false);
    Filtro->CriaLojas(this);
    clbGrupos = Filtro->CriaLista(this, QStringLiteral("GRUPOS"), QStringLiteral("Grupos"),
                                  filtroestoque::SqlGrupos());
    clbTipoMovimento = Filtro->CriaLista(this, QStringLiteral("TIPOS DE MOVIMENTO"),
                                         QStringLiteral("TipoMovimento"),
                                         filtroestoque::SqlTiposMovimento({14}));
    clbMarcas = Filtro->CriaLista(this, QStringLiteral("MARCAS"), QStringLiteral("Marcas"),
                                  filtroestoque::SqlMarcas());
    clbFabricantes =
            Filtro->CriaLista(this, QStringLiteral("FABRICANTE"), QStringLiteral("Fabricantes"),
                              filtroestoque::SqlFabricantes());
    TDefinicaoPeriodo definicao;
    definicao.NomeInicio = QStringLiteral("medtDataInicial");
    definicao.NomeFim = QStringLiteral("medtDataFinal");
    // Both captions are blank because the form row "Período Movimentos" labels the two dates
    // together.
    definicao.RotuloInicio = definicao.RotuloFim = QString();
    definicao.Padrao = TPadraoPeriodo::MesCorrente;
    definicao.MensagemInicio = QStringLiteral("A data Inicio é Invalida!");
    definicao.MensagemFim = QStringLiteral("A data Final é Invalida!");
    TCampoPeriodo* periodo = Filtro->CriaPeriodo(this, definicao);
    // The two edits belong to the period field; these members just give access to them under the
    // form's own names.
    medtDataInicial = periodo->edtInicio;
    medtDataFinal = periodo->edtFim;
    cmbTipoRelatorio = new QComboBox(this);
    cmbTipoRelatorio->setObjectName(QStringLiteral("cmbTipoRelatorio"));
    // The order is that of TipoRelatorio, from index 0 for MARCA to 3 for PRODUTO. The text of the
    // chosen item is also printed in the report and in the spreadsheet title.
    cmbTipoRelatorio->addItems({QStringLiteral("MARCA"), QStringLiteral("FORNECEDOR"),
                                QStringLiteral("LOJA"), QStringLiteral("PRODUTO")});
    CriaVisualizar();
    CriaExcel();
    ArquivoRelatorio = QStringLiteral("EstoqueTipoMovimentoCusto.fr3");
    NomeExcel = QStringLiteral("MovimentosEstoque");

    auto* listas = new QGridLayout;
    listas->addWidget(Filtro->Lojas, 0, 0);
    listas->addWidget(clbGrupos, 0, 1);
    listas->addWidget(clbTipoMovimento, 0, 2);
    listas->addWidget(clbMarcas, 1, 0);
    listas->addWidget(clbFabricantes, 1, 1);
    auto* opcoes = new QFormLayout;
    opcoes->addRow(QStringLiteral("Período Movimentos"), periodo);
    opcoes->addRow(QStringLiteral("Tipo de Relatório"), cmbTipoRelatorio);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnVisualizar);
    botoes->addWidget(btnExcel);
    opcoes->addRow(botoes);
    listas->addLayout(opcoes, 1, 2);
    auto* l = new QVBoxLayout(this);
    l->addLayout(listas);
    resize(860, 600);
}

// Gets the data and captions ready for output. False stops the output, either because the period
// could not be read or because no movement matched the filters.
bool TfrmImpEntradaProdutos::Prepara() {
    const std::optional<TPeriodo> lido = Filtro->LePeriodo();
    if (!lido) return false;
    // Stored before MontaMovimentos runs, because that method binds these dates to its query; the
    // captions below use the same period.
    Periodo = *lido;
    idLoja = Filtro->SelecaoLojas().IdLista();
    idMarca = clbMarcas->Selecao().IdLista();
    idGrupo = clbGrupos->Selecao().IdLista();
    idFabricante = clbFabricantes->Selecao().IdLista();
    idTipoMov = clbTipoMovimento->Selecao().IdLista();
    MontaMovimentos();
    // MontaMovimentos builds a new table on each call, so Listagem is not null here and an empty
    // one means that nothing matched.
    if (Listagem->rowCount() == 0) {
        Local->MSG_OK(QStringLiteral("Não Há Resultado a Ser Mostrado!"));
        return false;
    }
    // The data and its column definitions are joined by the name "Listagem", so both calls must
    // use the same one.
    frxReport.setDataset(QStringLiteral("Listagem"), Listagem);
    frxReport.setColumns(QStringLiteral("Listagem"), ColunasListagem);
    // With LOJA chosen, the report receives "POR LOJA" and the spreadsheet title reads "MOVIMENTOS
    // ESTOQUE POR LOJA".
    Variaveis = {
            {QStringLiteral("Periodo"), QStringLiteral("Período: ") + Periodo.Texto()},
            {QStringLiteral("Tipo"), QStringLiteral("POR ") + cmbTipoRelatorio->currentText()}};
    TituloPlanilha = QStringLiteral("MOVIMENTOS ESTOQUE POR ") + cmbTipoRelatorio->currentText();
    FiltrosPlanilha = {QStringLiteral("Movimentos Entre: ") + Periodo.Texto()};
    return true;
}

void TfrmImpEntradaProdutos::MontaMovimentos() {
    // The same expression goes into SELECT and GROUP BY, so the database groups by exactly the
    // text it shows, and ORDER BY 1 sorts by it. Values are the moved quantity times the cost and
    // sale price in the product's record, not a price kept with the movement. A product without a
    // price adds to the quantity but adds zero to the value. The period condition stands right
    // after WHERE, and the conditions after it bring their own AND.
    const QString texto = descricao(cmbTipoRelatorio->currentIndex());
    db::Query q(DM->ADOConnection1);
    // Products without a brand or manufacturer stay in the rows (under "SEM
    // INFORMACAO"), so the rows add up to the totals the shares divide by.
    q.SQL.setText(
            QStringLiteral("SELECT ") + texto +
            QStringLiteral(
                    " AS Descricao, SUM(COALESCE(P.vlCusto, 0) * MP.qtProduto) AS vlCustoReal, "
                    "SUM(COALESCE(P.vlVenda, 0) * MP.qtProduto) AS vlVendaReal, "
                    "SUM(MP.qtProduto) AS QtdMovimentoEntrada "
                    "FROM estMovimento M "
                    "JOIN estMovimentoProduto MP ON MP.idMovimento = M.idMovimento "
                    "JOIN tbgProduto P ON P.idProduto = MP.idProduto "
                    "LEFT JOIN tbgFabricante F ON F.idFabricante = P.idFabricante "
                    "LEFT JOIN tbgMarca MA ON MA.idMarca = P.idMarca "
                    "JOIN tbgLoja L ON L.idLoja = M.idLoja WHERE ") +
            TPeriodo::Condicao(QStringLiteral("M.dtMovimento")) +
            TFiltroRelatorio::CondicaoIn(QStringLiteral("M.idTipoMovimento"),
                                         clbTipoMovimento->Selecao().Ids) +
            TFiltroRelatorio::CondicaoIn(QStringLiteral("P.idGrupo"), clbGrupos->Selecao().Ids) +
            TFiltroRelatorio::CondicaoIn(QStringLiteral("P.idMarca"), clbMarcas->Selecao().Ids) +
            TFiltroRelatorio::CondicaoIn(QStringLiteral("P.idFabricante"),
                                         clbFabricantes->Selecao().Ids) +
            Filtro->CondicaoLojas(QStringLiteral("M.idLoja")) + QStringLiteral(" GROUP BY ") +
            texto + QStringLiteral(" ORDER BY 1"));
    // Fills the date parameters that TPeriodo::Condicao placed in the text, so it comes after the
    // SQL is set and before the query is opened.
    Periodo.Vincula(q);
    Local->AbreConexao(q);

    // The rows wait here between two passes: a line's share needs the totals of the whole period,
    // which are known after the last row is read.
    struct Linha {
        report::Value descricao;
        Currency custo, venda;
        qint64 quantidade;
    };
    std::vector<Linha> linhas;
    Currency totalCusto, totalVenda;
    for (q.First(); !q.Eof(); q.Next()) {
        // Money is rounded to cents before it is added, so the totals match the sum of the printed
        // lines. Two lines of 10.004 count as 10.00 each and total 20.00, where adding first would
        // give 20.01.
        Linha l{report::Value::fromVariant(q.FieldByName(QStringLiteral("Descricao")).Value()),
                q.FieldByName(QStringLiteral("vlCustoReal")).AsCurrency().roundedToCents(),
                q.FieldByName(QStringLiteral("vlVendaReal")).AsCurrency().roundedToCents(),
                q.FieldByName(QStringLiteral("QtdMovimentoEntrada")).AsLargeInt()};
        totalCusto += l.custo;
        totalVenda += l.venda;
        linhas.push_back(l);
    }
    // A new table replaces the one from the previous run, so no old rows remain; its fields are
    // taken from ColunasListagem.
    Listagem = std::make_shared<report::TableDataSource>(report::fieldsOf(ColunasListagem));
    // CustoMedio serves for the sale price as well, since both averages are a value over a
    // quantity. A line with a cost of 150.00 and 30 units, in a period costing 600.00, has an
    // average cost of 5.00 and a quarter of the total cost. Cost and sale shares use separate
    // totals, so the two can differ on the same line.
    for (const Linha& l : linhas)
        Listagem->appendRow({l.descricao, report::Value(l.custo), report::Value(l.venda),
                             report::Value(l.quantidade),
                             report::Value(filtroestoque::CustoMedio(l.custo, l.quantidade)),
                             report::Value(filtroestoque::CustoMedio(l.venda, l.quantidade)),
                             report::Value(filtroestoque::Percentual(l.custo, totalCusto)),
                             report::Value(filtroestoque::Percentual(l.venda, totalVenda))});
}
