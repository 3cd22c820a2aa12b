/*
 * Compares what sold products brought in with what they cost, line by line and in totals per store
 * and per product. Prepara reads the query once, keeping each line in memory while it adds up
 * three sets of totals, and then builds three in-memory tables for the report. The second step is
 * needed because a line also carries the totals of its whole sale, known only after the last row.
 * The mode in cbbTipo decides which tables get rows, and EscolhePaginas shows the pages that go
 * with them.
 */
#include "ufrmImpMakeUp.h"
#include "MarkUp.h"
#include "ModelosRelatorios.h"
#include "core/DM.h"
#include "core/Local.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>

using namespace Qt::StringLiterals;
using report::ColumnKind;

namespace {

// Sales of every status, in the stores the user may see.
QString sqlMarkUp(const QList<int>& regioes, const QList<int>& lojas, const QList<int>& unidades) {
    // Two prices share a name in the tables: the product's vlVenda is renamed vlTabela, and the
    // plain vlVenda is the price on the sold line. The inner join on the visibility view, tied to
    // :usuario, is what drops the stores the user may not see.
    return u"SELECT P.nmGrupo, P.cdProduto, P.dsProduto, P.vlCustoMarkUp, P.vlVenda AS vlTabela, "
           u"VP.vlVenda, VP.qtProduto, "
           "COALESCE(VP.vlDesconto, 0) AS vlDesconto, V.idVenda, V.cdVenda, V.dtVenda, L.nmLoja "
           "FROM tbgVendaProduto VP "
           "JOIN vwProduto P ON P.idProdutoLoja = VP.idProdutoLoja "
           "JOIN tbgVenda V ON V.idVenda = VP.idVenda "
           "JOIN vwLojaVisibilidade L ON L.idLoja = V.idLoja AND L.idPessoa = :usuario WHERE "_s +
           TPeriodo::Condicao(u"V.dtVenda"_s) +
           TFiltroRelatorio::CondicaoIn(u"L.idRegiao"_s, regioes) +
           TFiltroRelatorio::CondicaoIn(u"V.idLoja"_s, lojas) +
           TFiltroRelatorio::CondicaoUnidades(u"V.idUnidade"_s, unidades) +
           u" ORDER BY L.nmLoja, V.cdVenda, VP.idVendaProduto"_s;
}

// Rows are filled by position, so this order must match the values Prepara collects: fifteen from
// the first pass, then TotalVenda and TotalVendaCusto from the second.
const QStringList CamposMarkUp{
        u"nmGrupo"_s,      u"nmProduto"_s,      u"vlCusto"_s,     u"vlTabela"_s,   u"vlVenda"_s,
        u"vlVendaTotal"_s, u"vlVendaReal"_s,    u"vlCustoReal"_s, u"vlDesconto"_s, u"qtProduto"_s,
        u"cdVenda"_s,      u"dtVenda"_s,        u"nmLoja"_s,      u"mpVenda"_s,    u"mpTabela"_s,
        u"TotalVenda"_s,   u"TotalVendaCusto"_s};

struct Soma {
    Currency venda, custo;
};

// Gives one row per map key, in key order, and a table without rows for an empty map. A total cost
// of zero is replaced by 1: a store with 150.00 sold and no cost calls Arredondado with 150.00 and
// 1.
std::shared_ptr<report::TableDataSource> resumo(const QString& campo,
                                                const std::map<QString, Soma>& somas) {
    auto t = std::make_shared<report::TableDataSource>(
            QStringList{campo, u"TotalVenda"_s, u"TotalCusto"_s, u"mpTotal"_s});
    for (const auto& [nome, s] : somas)
        t->appendRow({nome, s.venda, s.custo,
                      markup::Arredondado(s.venda,
                                          s.custo.raw() == 0 ? Currency::fromInt(1) : s.custo)});
    return t;
}

} // namespace

// A selection from CamposMarkUp: vlVendaTotal and the two totals of the sale are in the table but
// get no column here.
const report::Columns TfrmImpMakeUp::ColunasVendas{
        {u"nmLoja"_s, u"Loja"_s, ColumnKind::Text},
        {u"cdVenda"_s, u"Venda"_s, ColumnKind::Integer},
        {u"dtVenda"_s, u"Data"_s, ColumnKind::Date},
        {u"nmGrupo"_s, u"Grupo"_s, ColumnKind::Text},
        {u"nmProduto"_s, u"Produto"_s, ColumnKind::Text},
        {u"qtProduto"_s, u"Qtd."_s, ColumnKind::Integer},
        {u"vlCusto"_s, u"Custo"_s, ColumnKind::Money},
        {u"vlTabela"_s, u"Tabela"_s, ColumnKind::Money},
        {u"vlVenda"_s, u"Venda"_s, ColumnKind::Money},
        {u"vlDesconto"_s, u"Desconto"_s, ColumnKind::Money},
        {u"vlVendaReal"_s, u"Venda Real"_s, ColumnKind::Money},
        {u"vlCustoReal"_s, u"Custo Real"_s, ColumnKind::Money},
        {u"mpVenda"_s, u"MarkUp Venda"_s, ColumnKind::Money},
        {u"mpTabela"_s, u"MarkUp Tabela"_s, ColumnKind::Money}};

TfrmImpMakeUp::TfrmImpMakeUp(QWidget* parent) : TfrmRelatorio(TFonteLojas::Visiveis, parent) {
    setObjectName(u"frmImpMakeUp"_s);
    relatorios::IniciaModelos();
    setWindowTitle(u"MarkUp"_s);
    Filtro->CriaRegioes(this, u"REGIÃO"_s);
    Filtro->CriaLojas(this);
    Filtro->CriaUnidades(this, u"- UNIDADE NÃO INFORMADA -"_s);
    TDefinicaoPeriodo periodo = TDefinicaoPeriodo::VendasDoDia(u"edtInicio"_s, u"edtFinal"_s);
    periodo.MensagemInicio = u"Verifique a Data Inicial Informada!"_s;
    periodo.MensagemFim = u"Verifique a Data Final Informada!"_s;
    TCampoPeriodo* datas = Filtro->CriaPeriodo(this, periodo);
    edtInicio = datas->edtInicio;
    edtFinal = datas->edtFim;
    cbbTipo = new QComboBox(this);
    cbbTipo->setObjectName(u"cbbTipo"_s);
    // The order of the items must follow the enum Modo, because the current index is compared with
    // its values.
    cbbTipo->addItems(
            {u"--COMPLETO"_s, u"--SOMENTE ANALÍTICO POR VENDA"_s, u"--SOMENTE RESUMOS"_s});
    btnGerarResumo = CriaVisualizar(u"btnGerarResumo"_s);
    ArquivoRelatorio = u"makeup.fr3"_s;

    auto* listas = new QGridLayout;
    listas->addWidget(Filtro->Regioes, 0, 0);
    listas->addWidget(Filtro->Lojas, 0, 1);
    listas->addWidget(Filtro->Unidades, 0, 2);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(datas);
    rodape->addWidget(new QLabel(u"Modo do Relatório:"_s, this));
    rodape->addWidget(cbbTipo);
    rodape->addStretch();
    rodape->addWidget(btnGerarResumo);
    auto* l = new QVBoxLayout(this);
    l->addLayout(listas, 1);
    l->addLayout(rodape);
    resize(860, 520);
}

bool TfrmImpMakeUp::Prepara() {
    const std::optional<TPeriodo> periodo = Filtro->LePeriodo();
    if (!periodo) return false;
    Competencia = u"Período: "_s + periodo->Inicio.toString(u"dd/MM/yyyy"_s) + u"  a  "_s +
                  periodo->Fim.toString(u"dd/MM/yyyy"_s);
    // A local query is enough, since its rows are copied into tables before Prepara returns.
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(sqlMarkUp(Filtro->SelecaoRegioes().Ids, Filtro->SelecaoLojas().Ids,
                            Filtro->SelecaoUnidades().Ids));
    q.ParamByName(u"usuario"_s).Value = Local->idUsuario;
    periodo->Vincula(q);
    Local->AbreConexao(q);

    struct Linha {
        int venda;
        std::vector<report::Value> valores;
    };
    std::vector<Linha> linhas;
    std::map<int, Soma> porVenda;
    // The keys are the printed texts, so stores with the same name, or products with the same code
    // and description, share one total.
    std::map<QString, Soma> porLoja, porProduto;
    for (q.First(); !q.Eof(); q.Next()) {
        const auto campo = [&q](const QString& nome) { return q.FieldByName(nome); };
        const qint64 quantidade = campo(u"qtProduto"_s).AsLargeInt();
        const Currency custo = campo(u"vlCustoMarkUp"_s).AsCurrency();
        const Currency tabela = campo(u"vlTabela"_s).AsCurrency();
        const Currency preco = campo(u"vlVenda"_s).AsCurrency();
        const Currency desconto = campo(u"vlDesconto"_s).AsCurrency();
        // The discount belongs to the whole line and is not multiplied. With quantity 2, price
        // 100.00, discount 20.00 and cost 40.00, total is 200.00, real 180.00 and custoReal 80.00.
        const Currency total = preco * static_cast<int64_t>(quantidade);
        const Currency real = total - desconto;
        const Currency custoReal = custo * static_cast<int64_t>(quantidade);
        const Currency divisor = markup::Divisor(custo, quantidade);
        const QString produto =
                campo(u"cdProduto"_s).AsString() + u" - "_s + campo(u"dsProduto"_s).AsString();
        const QString loja = campo(u"nmLoja"_s).AsString();
        const int venda = campo(u"idVenda"_s).AsInteger();
        for (Soma* s : {&porVenda[venda], &porLoja[loja], &porProduto[produto]}) {
            s->venda += real;
            s->custo += custoReal;
        }
        // The two mark-ups share the divisor but not the amount: mpVenda uses the value after
        // discount, mpTabela the list price times the quantity, with no discount taken off.
        linhas.push_back({venda,
                          {campo(u"nmGrupo"_s).AsString(), produto, custo, tabela, preco, total,
                           real, custoReal, desconto, quantidade, campo(u"cdVenda"_s).AsInteger(),
                           campo(u"dtVenda"_s).AsDate(), loja, markup::Cortado(real, divisor),
                           markup::Cortado(tabela * static_cast<int64_t>(quantidade), divisor)}});
    }
    const int modo = cbbTipo->currentIndex();
    Vendas = std::make_shared<report::TableDataSource>(CamposMarkUp);
    if (modo != SomenteResumos)
        for (Linha& l : linhas) {
            // Each line of a sale repeats the sale's totals: two lines of 180.00 and 70.00 both
            // carry 250.00. Adding this column up over the lines would count the sale twice.
            l.valores.emplace_back(porVenda[l.venda].venda);
            l.valores.emplace_back(porVenda[l.venda].custo);
            Vendas->appendRow(std::move(l.valores));
        }
    // The analytic mode passes an empty map, so the dataset still exists under its name but has no
    // rows.
    Lojas = resumo(u"nmLoja"_s, modo == SomenteAnalitico ? std::map<QString, Soma>{} : porLoja);
    Produtos = resumo(u"nmProduto"_s,
                      modo == SomenteAnalitico ? std::map<QString, Soma>{} : porProduto);
    frxReport.setDataset(u"Vendas"_s, Vendas);
    frxReport.setDataset(u"Lojas"_s, Lojas);
    frxReport.setDataset(u"Produtos"_s, Produtos);
    frxReport.setColumns(u"Vendas"_s, ColunasVendas);
    Variaveis = {{u"Competencia"_s, Competencia}};
    return true;
}

void TfrmImpMakeUp::EscolhePaginas() {
    const int modo = cbbTipo->currentIndex();
    // The tests mirror those in Prepara, so a page is hidden in the same mode that leaves its
    // tables empty.
    frxReport.setPageVisible(u"Vendas"_s, modo != SomenteResumos);
    frxReport.setPageVisible(u"Resumos"_s, modo != SomenteAnalitico);
}
