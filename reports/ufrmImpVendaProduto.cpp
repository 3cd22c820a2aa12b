/*
 * Builds a sales report with one row per product line sold in a period, filtered by what is ticked
 * on the form. Prepara checks the period and stores, then MontaRelatorio copies the widgets into a
 * FiltrosProduto, from which sqlItens and somaLoja write a single query. Its rows go two ways:
 * into Relatorio, the table that is printed and re-sorted for the brand summaries, and into Itens,
 * which keeps the customer data the sex and age summaries need. MontaRelatorio has to run before
 * the datasets are set, since it replaces the one and refills the other.
 */
#include "ufrmImpVendaProduto.h"
#include "SqlRelatorios.h"
#include "ModelosRelatorios.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/report/SortedDataSource.h"
#include "platform/ui/RadioGroup.h"
#include "stock/FiltroEstoque.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using report::ColumnKind;

namespace {

// Snapshot of the form, so that the SQL builders work from plain ids and flags and touch no
// widget.
struct FiltrosProduto {
    TPeriodo periodo;
    QList<int> lojas, unidades, grupos, marcas, fabricantes, formas, faixas, vendedores, produtos;
    QList<int> sexos; // flMasculino values
    bool naoFaturadas = false;
    int tipoVendedor = TfrmImpVendaProduto::VendedorDomiciliar;
};

QString colunaVendedor(int tipo, const QString& venda) {
    return venda +
           (tipo == TfrmImpVendaProduto::ConsultorOptico ? u".idVendedor"_s : u".idConsultor"_s);
}

// What the per-store totals count: the group, brand, product and unit
// filters, and for the value also the sellers (the two totals have always
// counted differently).
QString somaLoja(const QString& expressao, const QString& periodo, const FiltrosProduto& f,
                 bool comVendedor) {
    // The subquery is tied to the outer row by PR.idLoja, so each row of a store carries the same
    // total: if the store's lines are worth 100.00 and 50.00, both rows show 150.00. Read it once
    // per store and don't add it up over rows. The filter pieces are joined with no AND between
    // them, so each must bring its own or be empty. COALESCE turns the null that SUM gives over no
    // rows into 0.
    return u"(SELECT COALESCE("_s + expressao +
           u", 0) FROM tbgVenda V2 JOIN tbgVendaProduto VP2 ON VP2.idVenda = V2.idVenda "
           "JOIN vwProduto P2 ON P2.idProdutoLoja = VP2.idProdutoLoja WHERE P2.idLoja = PR.idLoja AND "_s +
           TPeriodo::Condicao(u"V2.dtVenda"_s, periodo) +
           TFiltroRelatorio::CondicaoIn(u"P2.idGrupo"_s, f.grupos) +
           TFiltroRelatorio::CondicaoIn(u"P2.idMarca"_s, f.marcas) +
           TFiltroRelatorio::CondicaoIn(u"P2.idProduto"_s, f.produtos) +
           TFiltroRelatorio::CondicaoUnidades(u"V2.idUnidade"_s, f.unidades) +
           (comVendedor ? TFiltroRelatorio::CondicaoIn(colunaVendedor(f.tipoVendedor, u"V2"_s),
                                                       f.vendedores)
                        : QString()) +
           u")"_s;
}

// Writes the query with one row per tbgVendaProduto line, so a sale of three products gives three
// rows that repeat cdVenda and vlFinal. With no range filter, a customer whose age fits no range
// keeps the row, with idFaixaEtaria 0. The ranges must not overlap: an age covered by two would
// return the line twice.
QString sqlItens(const db::Dialect& d, const FiltrosProduto& f) {
    const bool consultor = f.tipoVendedor == TfrmImpVendaProduto::ConsultorOptico;
    const QString vendedor = consultor ? u"UV"_s : u"UC"_s;
    // Both users are left joined, so with no seller filter a sale without a seller stays, as id 0
    // and 'Vendedor não informado'.
    QString sql =
            u"SELECT V.idVenda, V.cdVenda, V.vlFinal, V.idPessoa, C.flMasculino, PR.idLoja, "
            u"PR.nmLoja, PR.cdLoja, PR.idProduto, "
            "PR.cdProduto, PR.cdReferencia, PR.dsProduto, PR.idGrupo, PR.nmGrupo, PR.idMarca, "
            "PR.nmMarca, PR.nmFabricante, "
            "PR.vlVenda AS vlProduto, PR.vlCusto, VP.qtProduto, VP.vlVenda, "
            "COALESCE(VP.vlDesconto, 0) AS vlDesconto, "
            "COALESCE(U.nmUnidade, '') AS nmUnidade, COALESCE(FE.idFaixaEtaria, 0) AS idFaixaEtaria, FE.dsFaixaEtaria, "_s +
            u"COALESCE("_s + colunaVendedor(f.tipoVendedor, u"V"_s) +
            u", 0) AS idVendedor, COALESCE("_s + vendedor +
            u".nmUsuario, 'Vendedor não informado') AS nmVendedor, "_s +
            somaLoja(u"SUM(VP2.qtProduto)"_s, u"dtq"_s, f, false) + u" AS qt, "_s +
            somaLoja(u"SUM(VP2.qtProduto * VP2.vlVenda) - SUM(COALESCE(VP2.vlDesconto, 0))"_s,
                     u"dtl"_s, f, true) +
            u" AS vl FROM vwDetalhamentoVenda V "
            "JOIN tbgVendaProduto VP ON VP.idVenda = V.idVenda "
            "JOIN vwProduto PR ON PR.idProdutoLoja = VP.idProdutoLoja "
            "JOIN vwPessoa C ON C.idPessoa = V.idPessoa "
            "LEFT JOIN vwUsuario UV ON UV.idUsuario = V.idVendedor "
            "LEFT JOIN vwUsuario UC ON UC.idUsuario = V.idConsultor "
            "LEFT JOIN tbgFaixaEtaria FE ON "_s +
            relatorios::Idade(d, u"C.dtNascimento"_s) +
            u" BETWEEN FE.nnIni AND FE.nnFim "
            "LEFT JOIN tbgUnidade U ON U.idUnidade = V.idUnidade WHERE "_s +
            TPeriodo::Condicao(u"V.dtVenda"_s) +
            TFiltroRelatorio::CondicaoIn(u"PR.idLoja"_s, f.lojas) +
            TFiltroRelatorio::CondicaoIn(u"PR.idGrupo"_s, f.grupos) +
            TFiltroRelatorio::CondicaoIn(u"PR.idMarca"_s, f.marcas) +
            TFiltroRelatorio::CondicaoIn(u"PR.idFabricante"_s, f.fabricantes) +
            TFiltroRelatorio::CondicaoIn(u"PR.idProduto"_s, f.produtos) +
            TFiltroRelatorio::CondicaoUnidades(u"V.idUnidade"_s, f.unidades) +
            TFiltroRelatorio::CondicaoUnidades(u"FE.idFaixaEtaria"_s, f.faixas) +
            TFiltroRelatorio::CondicaoIn(colunaVendedor(f.tipoVendedor, u"V"_s), f.vendedores) +
            TFiltroRelatorio::CondicaoIn(u"C.flMasculino"_s, f.sexos);
    if (f.naoFaturadas) sql += u" AND V.idStatusAdimplencia = 1"_s;
    // EXISTS looks for a ticked payment form without adding rows: with a join, a line of a sale
    // paid in two ticked forms would come back twice. The outer test matters too, because with an
    // empty list the clause would still demand a payment row and drop sales that have none.
    if (!f.formas.isEmpty())
        sql += u" AND EXISTS (SELECT 1 FROM tbgVendaFormaPagamento FP WHERE FP.idVenda = V.idVenda"_s +
               TFiltroRelatorio::CondicaoIn(u"FP.idFormaPagamento"_s, f.formas) + u")"_s;
    return sql +
           u" ORDER BY PR.nmLoja, COALESCE(UC.nmUsuario, ''), PR.dsProduto, V.cdVenda, VP.idVendaProduto"_s;
}

// Names and order of the columns in Relatorio; MontaRelatorio walks this list to fill a row, so
// each value lands under its own name. prDesconto, vlSubTotal and qtVendas are worked out there,
// while any other name added here must also be a column of sqlItens.
const QStringList CamposProduto{
        u"idVenda"_s,   u"cdVenda"_s,    u"vlFinal"_s,    u"idLoja"_s,       u"nmLoja"_s,
        u"cdLoja"_s,    u"idProduto"_s,  u"cdProduto"_s,  u"cdReferencia"_s, u"dsProduto"_s,
        u"idGrupo"_s,   u"nmGrupo"_s,    u"idMarca"_s,    u"nmMarca"_s,      u"nmFabricante"_s,
        u"vlProduto"_s, u"vlCusto"_s,    u"qtProduto"_s,  u"vlVenda"_s,      u"vlDesconto"_s,
        u"nmUnidade"_s, u"prDesconto"_s, u"vlSubTotal"_s, u"idVendedor"_s,   u"nmVendedor"_s,
        u"qt"_s,        u"vl"_s,         u"qtVendas"_s};

} // namespace

// Each field name has to exist in CamposProduto, but the order here is free to differ.
const report::Columns TfrmImpVendaProduto::Colunas{
        {u"nmLoja"_s, u"Loja"_s, ColumnKind::Text},
        {u"nmUnidade"_s, u"Unidade"_s, ColumnKind::Text},
        {u"nmVendedor"_s, u"Vendedor"_s, ColumnKind::Text},
        {u"nmGrupo"_s, u"Grupo"_s, ColumnKind::Text},
        {u"nmFabricante"_s, u"Fabricante"_s, ColumnKind::Text},
        {u"nmMarca"_s, u"Marca"_s, ColumnKind::Text},
        {u"cdVenda"_s, u"Cód. Venda"_s, ColumnKind::Integer},
        {u"cdProduto"_s, u"Cód. Produto"_s, ColumnKind::Text},
        {u"cdReferencia"_s, u"Referrência"_s, ColumnKind::Text},
        {u"dsProduto"_s, u"Produto"_s, ColumnKind::Text},
        {u"vlCusto"_s, u"Custo"_s, ColumnKind::Money},
        {u"qtProduto"_s, u"Qtd. Venda"_s, ColumnKind::Integer},
        {u"vlVenda"_s, u"vl. Venda"_s, ColumnKind::Money},
        {u"vlDesconto"_s, u"vl. Desconto"_s, ColumnKind::Money},
        {u"vlSubTotal"_s, u"Sub-Total"_s, ColumnKind::Money},
        {u"prDesconto"_s, u"Desconto(%)"_s, ColumnKind::Number}};

// The filters and buttons are created first and laid out after, since the Cria calls make the
// widgets that the layout uses, such as lsvVendedores and btnExcel.
TfrmImpVendaProduto::TfrmImpVendaProduto(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Atribuidas, parent) {
    setObjectName(u"frmImpVendaProduto"_s);
    relatorios::IniciaModelos();
    setWindowTitle(u"Relatório de Vendas por Produto"_s);
    Filtro->CriaLojas(this);
    Filtro->CriaUnidades(this, u"- LOJA MATRIZ -"_s);
    clbGrupo = Filtro->CriaLista(
            this, u"GRUPOS"_s, u"Grupo"_s,
            u"SELECT idGrupo AS id, nmGrupo AS nome FROM tbgGrupo ORDER BY nmGrupo"_s);
    clbMarca = Filtro->CriaLista(
            this, u"MARCAS"_s, u"Marca"_s,
            u"SELECT idMarca AS id, nmMarca AS nome FROM tbgMarca ORDER BY nmMarca"_s);
    clbFormaPagamento = Filtro->CriaLista(
            this, u"FORMAS DE PAGAMENTO"_s, u"MarcaForma"_s,
            u"SELECT idFormaPagamento AS id, dsFormaPagamento AS nome FROM finFormaPagamento "
            "ORDER BY dsFormaPagamento"_s);
    clbFaixaEtaria = Filtro->CriaLista(
            this, u"FAIXA ETÁRIA"_s, u"FaixaEtaria"_s,
            u"SELECT idFaixaEtaria AS id, dsFaixaEtaria AS nome FROM tbgFaixaEtaria ORDER BY nnIni"_s);
    Filtro->CriaComboFuncao(this);
    Filtro->CriaVendedores(this);
    clbFabricante = Filtro->CriaLista(
            this, u"FABRICANTES"_s, u"Fabricante"_s,
            u"SELECT idFabricante AS id, nmFabricante AS nome FROM tbgFabricante ORDER BY nmFabricante"_s);
    // A fixed list: the ids stand for the sexes, read by position below.
    clbGenero = new TListaFiltro(u"GÊNERO"_s, u"Genero"_s, this);
    for (const auto& [texto, id] :
         {std::pair{u"FEMININO"_s, int(Feminino)}, std::pair{u"MASCULINO"_s, int(Masculino)}}) {
        auto* item = new QListWidgetItem(texto, clbGenero->clb);
        item->setData(Qt::UserRole, id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Qt draws a check box only on an item that has a check state, so setting Unchecked is
        // what makes the box appear.
        item->setCheckState(Qt::Unchecked);
    }
    chkVendedor = new QCheckBox(u"Marcar / Desmarcar todos"_s, this);
    chkVendedor->setObjectName(u"chkVendedor"_s);
    rgTipoVendedor = new RadioGroup(u"Tipo Vendedor"_s, this);
    rgTipoVendedor->setObjectName(u"rgTipoVendedor"_s);
    // The buttons must follow the order of TipoVendedor, because MontaRelatorio takes the index as
    // its value: 0 is VendedorDomiciliar.
    rgTipoVendedor->setItems({u"VENDEDOR DOMICILIAR   "_s, u"CONSULTOR ÓPTICO"_s});
    rgTipoVendedor->setItemIndex(VendedorDomiciliar);
    chkNaoFaturadas = new QCheckBox(u"Somente Vendas Não faturadas"_s, this);
    chkNaoFaturadas->setObjectName(u"chkNaoFaturadas"_s);
    Produtos =
            new TListaProdutosFiltro(u"PRODUTOS"_s, {u"Código"_s, u"Referência"_s, u"Descição"_s},
                                     u"Nenhum produto selecionado!"_s, false, this);
    TDefinicaoPeriodo periodo;
    periodo.NomeInicio = u"dtpInicio"_s;
    periodo.NomeFim = u"dtpFim"_s;
    periodo.Controle = TControlePeriodo::Seletor;
    TCampoPeriodo* datas = Filtro->CriaPeriodo(this, periodo);
    CriaVisualizar();
    ArquivoRelatorio = u"VendaProdutos.fr3"_s;
    CriaExcel();
    // The sheet has no title or filter lines: the table starts under two blank rows.
    NomeExcel = u"VendaProdutos"_s;

    auto* vendedores = new QVBoxLayout;
    vendedores->addWidget(Filtro->cmbFuncao);
    vendedores->addWidget(Filtro->lsvVendedores, 1);
    vendedores->addWidget(chkVendedor);
    vendedores->addWidget(rgTipoVendedor);
    auto* listas = new QGridLayout;
    listas->addWidget(Filtro->Lojas, 0, 0);
    listas->addWidget(Filtro->Unidades, 0, 1);
    listas->addWidget(clbGrupo, 0, 2);
    listas->addWidget(clbMarca, 0, 3);
    listas->addWidget(clbFabricante, 1, 0);
    listas->addWidget(clbFormaPagamento, 1, 1);
    listas->addWidget(clbFaixaEtaria, 1, 2);
    listas->addWidget(clbGenero, 1, 3);
    listas->addLayout(vendedores, 0, 4, 2, 1);
    listas->addWidget(Produtos, 2, 0, 1, 3);
    auto* opcoes = new QVBoxLayout;
    opcoes->addWidget(datas);
    opcoes->addWidget(chkNaoFaturadas);
    opcoes->addStretch();
    opcoes->addWidget(btnVisualizar);
    opcoes->addWidget(btnExcel);
    listas->addLayout(opcoes, 2, 3, 1, 2);
    auto* l = new QVBoxLayout(this);
    l->addLayout(listas);
    // clicked fires when the user clicks, not on setChecked from code. The ticks are set on the
    // sellers listed at that moment; sellers loaded later are not touched by it.
    Liga(chkVendedor, &QCheckBox::clicked, [this](bool marcado) {
        for (int i = 0; i < Filtro->lsvVendedores->topLevelItemCount(); ++i)
            Filtro->lsvVendedores->topLevelItem(i)->setCheckState(0, marcado ? Qt::Checked
                                                                             : Qt::Unchecked);
    });
    resize(1100, 720);
}

// Returns false to stop the report when the period or store is missing or no row is found. In the
// last case Relatorio and Itens have already been replaced.
bool TfrmImpVendaProduto::Prepara() {
    const std::optional<TPeriodo> periodo = Filtro->LePeriodo();
    if (!periodo) return false;
    if (!Filtro->ExigeLoja()) return false;
    Lojas = Filtro->LegendaLojas(u"TODAS AS LOJAS"_s);
    MontaRelatorio(*periodo);
    if (Relatorio->rowCount() == 0) {
        Local->MSG_OK(u"Nenhum lançamento localizado!"_s);
        return false;
    }
    frxReport.setDataset(u"Relatorio"_s, Relatorio);
    // Both brand summaries are sorted views over the same rows, not new queries: this one runs by
    // store and then brand, the next by brand across stores. idMarca at the end keeps the rows of
    // two brands with the same name from mixing.
    frxReport.setDataset(u"ResumoMarca"_s, std::make_shared<report::SortedDataSource>(
                                                   Relatorio, u"cdLoja, nmMarca, idMarca"_s));
    frxReport.setDataset(u"ResumoGeral"_s, std::make_shared<report::SortedDataSource>(
                                                   Relatorio, u"nmMarca, idMarca"_s));
    frxReport.setDataset(u"ResumoGenero"_s, vendaprodutos::ResumoGenero(Itens));
    frxReport.setDataset(u"ResumoFaixa"_s, vendaprodutos::ResumoFaixa(Itens));
    frxReport.setDataset(u"ResumoFaixaGrafico"_s, vendaprodutos::ResumoFaixaGrafico(Itens));
    frxReport.setColumns(u"Relatorio"_s, Colunas);
    Variaveis = {{u"LOJAVISUALIZA"_s, Lojas}};
    return true;
}

// Fills Relatorio and Itens in one pass over the query, so row i of the one and item i of the
// other are the same line sold.
void TfrmImpVendaProduto::MontaRelatorio(const TPeriodo& periodo) {
    FiltrosProduto f;
    f.periodo = periodo;
    f.lojas = Filtro->SelecaoLojas().Ids;
    f.unidades = Filtro->SelecaoUnidades().Ids;
    f.grupos = clbGrupo->Selecao().Ids;
    f.marcas = clbMarca->Selecao().Ids;
    f.fabricantes = clbFabricante->Selecao().Ids;
    f.formas = clbFormaPagamento->Selecao().Ids;
    f.faixas = clbFaixaEtaria->Selecao().Ids;
    f.vendedores = SelecaoListView(Filtro->lsvVendedores).Ids;
    // Every product listed is a filter value, ticked or not.
    f.produtos = Produtos->Ids();
    // The list ids are 1 and 2 but the column holds 0 and 1: Feminino (1) becomes 0 and Masculino
    // (2) becomes 1.
    for (int genero : clbGenero->Selecao().Ids) f.sexos << (genero == Masculino ? 1 : 0);
    f.naoFaturadas = chkNaoFaturadas->isChecked();
    f.tipoVendedor = rgTipoVendedor->ItemIndex();

    db::Query q(DM->ADOConnection1);
    q.SQL.setText(sqlItens(DM->ADOConnection1->dialect(), f));
    // The same dates are bound under three names, dt for the rows, dtq and dtl for the two store
    // totals; a name left out would leave its parameter without a value.
    for (const QString& nome : {u"dt"_s, u"dtq"_s, u"dtl"_s}) periodo.Vincula(q, nome);
    Local->AbreConexao(q);

    Itens.clear();
    Relatorio = std::make_shared<report::TableDataSource>(CamposProduto);
    for (q.First(); !q.Eof(); q.Next()) {
        const auto campo = [&q](const QString& nome) { return q.FieldByName(nome); };
        const qint64 quantidade = campo(u"qtProduto"_s).AsLargeInt();
        const Currency preco = campo(u"vlVenda"_s).AsCurrency();
        const Currency desconto = campo(u"vlDesconto"_s).AsCurrency();
        // The discount is for the whole line, not per unit: 3 units at 50.00 with a 10.00 discount
        // give 140.00. somaLoja does the same arithmetic in SQL for vl, so change both together.
        const Currency subTotal = preco * static_cast<int64_t>(quantidade) - desconto;
        std::vector<report::Value> linha;
        // A new money field in CamposProduto must be added to the AsCurrency test below, or it
        // goes through the generic branch with the type the query gives it. qtVendas is a constant
        // 1, so adding it up counts lines sold, not distinct sales.
        for (const QString& nome : CamposProduto) {
            if (nome == u"prDesconto"_s)
                linha.emplace_back(vendaprodutos::PercentualDesconto(quantidade, preco, desconto));
            else if (nome == u"vlSubTotal"_s)
                linha.emplace_back(subTotal);
            else if (nome == u"qtVendas"_s)
                linha.emplace_back(1);
            else if (nome == u"vlFinal"_s || nome == u"vlProduto"_s || nome == u"vlCusto"_s ||
                     nome == u"vlVenda"_s || nome == u"vlDesconto"_s || nome == u"vl"_s)
                linha.emplace_back(campo(nome).AsCurrency());
            else
                linha.push_back(report::Value::fromVariant(campo(nome).Value()));
        }
        Relatorio->appendRow(std::move(linha));
        // One item per line sold, so a sale of several products repeats idVenda and idPessoa, and
        // counting sales or customers means skipping the repeats.
        vendaprodutos::Item item;
        item.idVenda = campo(u"idVenda"_s).AsInteger();
        item.idLoja = campo(u"idLoja"_s).AsInteger();
        item.nmLoja = campo(u"nmLoja"_s).AsString();
        item.idPessoa = campo(u"idPessoa"_s).AsInteger();
        item.vlSubTotal = subTotal;
        // A null sex becomes -1 so that it isn't taken for 0, which stands for female.
        item.sexo = campo(u"flMasculino"_s).IsNull() ? -1 : campo(u"flMasculino"_s).AsInteger();
        item.idFaixaEtaria = campo(u"idFaixaEtaria"_s).AsInteger();
        item.dsFaixaEtaria = campo(u"dsFaixaEtaria"_s).AsString();
        Itens.push_back(item);
    }
}
