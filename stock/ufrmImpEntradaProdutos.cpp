#include "ufrmImpEntradaProdutos.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/Regional.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QStringList ColunasListagem{QStringLiteral("Descricao"),     QStringLiteral("vlCustoReal"),
                                  QStringLiteral("vlVendaReal"),   QStringLiteral("QtdMovimentoEntrada"),
                                  QStringLiteral("vlCustoMedio"),  QStringLiteral("vlVendaMedio"),
                                  QStringLiteral("PerMediovlCustoCompra"), QStringLiteral("PerMediovlVendaCompra")};

// The grouping text of each report type; chosen by position, never typed.
QString descricao(int tipo) {
    switch (tipo) {
    case TfrmImpEntradaProdutos::Fornecedor: return QStringLiteral("COALESCE(F.nmFabricante, 'SEM INFORMACAO')");
    case TfrmImpEntradaProdutos::Loja: return QStringLiteral("L.nmLoja");
    case TfrmImpEntradaProdutos::Produto: return QStringLiteral("P.dsProduto");
    default: return QStringLiteral("COALESCE(MA.nmMarca, 'SEM INFORMACAO')");
    }
}

// A share as the sheet shows it: "75", "33,33".
QString percentual(double v) { return regional::formatGeneral(v); }

} // namespace

TfrmImpEntradaProdutos::TfrmImpEntradaProdutos(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmImpEntradaProdutos"));
    filtroestoque::IniciaModelos();
    setWindowTitle(QStringLiteral("Movimentação Estoque Por Tipo de Movimento"));
    Filtro = new TFiltroRelatorio(TFonteLojas::Atribuidas, this);
    filtroestoque::ConfiguraLojas(*Filtro, true, false);
    Filtro->CriaLojas(this);
    clbGrupos = Filtro->CriaLista(this, QStringLiteral("GRUPOS"), QStringLiteral("Grupos"), filtroestoque::SqlGrupos());
    clbTipoMovimento = Filtro->CriaLista(this, QStringLiteral("TIPOS DE MOVIMENTO"), QStringLiteral("TipoMovimento"),
                                         filtroestoque::SqlTiposMovimento({14}));
    clbMarcas = Filtro->CriaLista(this, QStringLiteral("MARCAS"), QStringLiteral("Marcas"), filtroestoque::SqlMarcas());
    clbFabricantes = Filtro->CriaLista(this, QStringLiteral("FABRICANTE"), QStringLiteral("Fabricantes"),
                                       filtroestoque::SqlFabricantes());
    medtDataInicial = TFiltroRelatorio::CriaEditData(this, QStringLiteral("medtDataInicial"));
    medtDataFinal = TFiltroRelatorio::CriaEditData(this, QStringLiteral("medtDataFinal"));
    cmbTipoRelatorio = new QComboBox(this);
    cmbTipoRelatorio->setObjectName(QStringLiteral("cmbTipoRelatorio"));
    cmbTipoRelatorio->addItems({QStringLiteral("MARCA"), QStringLiteral("FORNECEDOR"), QStringLiteral("LOJA"), QStringLiteral("PRODUTO")});
    btnVisualizar = new QPushButton(QStringLiteral("Visualizar"), this);
    btnVisualizar->setObjectName(QStringLiteral("btnVisualizar"));
    btnExcel = new QPushButton(QStringLiteral("Excel"), this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));

    auto* listas = new QGridLayout;
    listas->addWidget(Filtro->Lojas, 0, 0);
    listas->addWidget(clbGrupos, 0, 1);
    listas->addWidget(clbTipoMovimento, 0, 2);
    listas->addWidget(clbMarcas, 1, 0);
    listas->addWidget(clbFabricantes, 1, 1);
    auto* opcoes = new QFormLayout;
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(medtDataInicial);
    periodo->addWidget(medtDataFinal);
    opcoes->addRow(QStringLiteral("Período Movimentos"), periodo);
    opcoes->addRow(QStringLiteral("Tipo de Relatório"), cmbTipoRelatorio);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnVisualizar);
    botoes->addWidget(btnExcel);
    opcoes->addRow(botoes);
    listas->addLayout(opcoes, 1, 2);
    auto* l = new QVBoxLayout(this);
    l->addLayout(listas);
    connect(btnVisualizar, &QPushButton::clicked, this, [this] { Evento([this] { btnVisualizarClick(); }); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { Evento([this] { btnExcelClick(); }); });
    resize(860, 600);
}

void TfrmImpEntradaProdutos::FormShow() {
    TfrmSimples::FormShow();
    const QDate hoje = Local->dtServidor.date();
    const QDate inicio(hoje.year(), hoje.month(), 1);
    medtDataInicial->setText(inicio.toString(QStringLiteral("dd/MM/yyyy")));
    medtDataFinal->setText(inicio.addMonths(1).addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
    Filtro->Monta();
}

bool TfrmImpEntradaProdutos::Prepara() {
    const std::optional<QDate> inicio = TFiltroRelatorio::LeData(medtDataInicial, QStringLiteral("A data Inicio é Invalida!"));
    if (!inicio) return false;
    const std::optional<QDate> fim = TFiltroRelatorio::LeData(medtDataFinal, QStringLiteral("A data Final é Invalida!"));
    if (!fim) return false;
    Periodo = {*inicio, *fim};
    idLoja = Filtro->SelecaoLojas().IdLista();
    idMarca = clbMarcas->Selecao().IdLista();
    idGrupo = clbGrupos->Selecao().IdLista();
    idFabricante = clbFabricantes->Selecao().IdLista();
    idTipoMov = clbTipoMovimento->Selecao().IdLista();
    MontaMovimentos();
    if (Listagem->rowCount() == 0) {
        Local->MSG_OK(QStringLiteral("Não Há Resultado a Ser Mostrado!"));
        return false;
    }
    frxReport.setDataset(QStringLiteral("Listagem"), Listagem);
    return true;
}

void TfrmImpEntradaProdutos::btnVisualizarClick() {
    if (!Prepara()) return;
    TFiltroRelatorio::Visualiza(frxReport, QStringLiteral("EstoqueTipoMovimentoCusto.fr3"),
                                {{QStringLiteral("Periodo"), QStringLiteral("Período: ") + Periodo.Texto()},
                                 {QStringLiteral("Tipo"), QStringLiteral("POR ") + cmbTipoRelatorio->currentText()}});
}

void TfrmImpEntradaProdutos::btnExcelClick() {
    if (!Prepara()) return;
    GeraExcel();
    Local->MostraExcel(Excel, QStringLiteral("MovimentosEstoque"));
}

void TfrmImpEntradaProdutos::MontaMovimentos() {
    const QString texto = descricao(cmbTipoRelatorio->currentIndex());
    db::Query q(DM->ADOConnection1);
    // Products without a brand or manufacturer stay in the rows (under "SEM
    // INFORMACAO"), so the rows add up to the totals the shares divide by.
    q.SQL.setText(QStringLiteral("SELECT ") + texto +
                  QStringLiteral(" AS Descricao, SUM(COALESCE(P.vlCusto, 0) * MP.qtProduto) AS vlCustoReal, "
                                 "SUM(COALESCE(P.vlVenda, 0) * MP.qtProduto) AS vlVendaReal, "
                                 "SUM(MP.qtProduto) AS QtdMovimentoEntrada "
                                 "FROM estMovimento M "
                                 "JOIN estMovimentoProduto MP ON MP.idMovimento = M.idMovimento "
                                 "JOIN tbgProduto P ON P.idProduto = MP.idProduto "
                                 "LEFT JOIN tbgFabricante F ON F.idFabricante = P.idFabricante "
                                 "LEFT JOIN tbgMarca MA ON MA.idMarca = P.idMarca "
                                 "JOIN tbgLoja L ON L.idLoja = M.idLoja WHERE ") +
                  TPeriodo::Condicao(QStringLiteral("M.dtMovimento")) +
                  TFiltroRelatorio::CondicaoIn(QStringLiteral("M.idTipoMovimento"), clbTipoMovimento->Selecao().Ids) +
                  TFiltroRelatorio::CondicaoIn(QStringLiteral("P.idGrupo"), clbGrupos->Selecao().Ids) +
                  TFiltroRelatorio::CondicaoIn(QStringLiteral("P.idMarca"), clbMarcas->Selecao().Ids) +
                  TFiltroRelatorio::CondicaoIn(QStringLiteral("P.idFabricante"), clbFabricantes->Selecao().Ids) +
                  Filtro->CondicaoLojas(QStringLiteral("M.idLoja")) + QStringLiteral(" GROUP BY ") + texto +
                  QStringLiteral(" ORDER BY 1"));
    Periodo.Vincula(q);
    Local->AbreConexao(q);

    struct Linha {
        report::Value descricao;
        Currency custo, venda;
        qint64 quantidade;
    };
    std::vector<Linha> linhas;
    Currency totalCusto, totalVenda;
    for (q.First(); !q.Eof(); q.Next()) {
        Linha l{report::Value::fromVariant(q.FieldByName(QStringLiteral("Descricao")).Value()),
                q.FieldByName(QStringLiteral("vlCustoReal")).AsCurrency().roundedToCents(),
                q.FieldByName(QStringLiteral("vlVendaReal")).AsCurrency().roundedToCents(),
                q.FieldByName(QStringLiteral("QtdMovimentoEntrada")).AsLargeInt()};
        totalCusto += l.custo;
        totalVenda += l.venda;
        linhas.push_back(l);
    }
    Listagem = std::make_shared<report::TableDataSource>(ColunasListagem);
    for (const Linha& l : linhas)
        Listagem->appendRow({l.descricao, report::Value(l.custo), report::Value(l.venda), report::Value(l.quantidade),
                             report::Value(filtroestoque::CustoMedio(l.custo, l.quantidade)),
                             report::Value(filtroestoque::CustoMedio(l.venda, l.quantidade)),
                             report::Value(filtroestoque::Percentual(l.custo, totalCusto)),
                             report::Value(filtroestoque::Percentual(l.venda, totalVenda))});
}

void TfrmImpEntradaProdutos::GeraExcel() {
    Excel = excel::Workbook();
    excel::Worksheet& planilha = Excel.addSheet();
    TFiltroRelatorio::CabecalhoPlanilha(planilha, 8, QStringLiteral("MOVIMENTOS ESTOQUE POR ") + cmbTipoRelatorio->currentText(),
                                        {QStringLiteral("Movimentos Entre: ") + Periodo.Texto()});
    const QStringList titulos{QStringLiteral("Descricao"),     QStringLiteral("Custo Real"),  QStringLiteral("Venda Real"),
                              QStringLiteral("Qtd. Movimento"), QStringLiteral("Custo Médio"), QStringLiteral("Venda Médio"),
                              QStringLiteral("Custo Médio (%)"), QStringLiteral("Venda Médio(%)")};
    for (int c = 0; c < titulos.size(); ++c) Local->AddCabecalhoExcel(4, c + 1, titulos[c], planilha);
    for (int r = 0; r < Listagem->rowCount(); ++r) {
        const int linha = 5 + r;
        auto v = [this, r](int c) { return Listagem->value(r, c); };
        Local->AddConteudoExcel(linha, 1, v(0).toText().trimmed(), false, planilha);
        Local->AddConteudoExcel(linha, 2, v(1).toMoney().toDouble(), true, planilha);
        Local->AddConteudoExcel(linha, 3, v(2).toMoney().toDouble(), true, planilha);
        Local->AddConteudoExcel(linha, 4, QString::number(v(3).toInt()), false, planilha);
        Local->AddConteudoExcel(linha, 5, v(4).toMoney().toDouble(), true, planilha);
        Local->AddConteudoExcel(linha, 6, v(5).toMoney().toDouble(), true, planilha);
        Local->AddConteudoExcel(linha, 7, percentual(v(6).toDouble()), false, planilha);
        Local->AddConteudoExcel(linha, 8, percentual(v(7).toDouble()), false, planilha);
    }
    planilha.autoFitColumns();
}
