#include "ufrmImpOcorrencias.h"
#include "core/DM.h"
#include "laboratory/orders/LayoutsLaboratorio.h"
#include "core/Local.h"
#include "platform/ui/RadioGroup.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using report::ColumnKind;

// One row per occurrence of the selection. The sale's store, unit and region,
// the product and its newest supplier are optional: an occurrence without
// them stays, under "LOJA MATRIZ" and "NÃO INFORMADO", until a list that
// needs them is ticked.
QString sqlAnaliticoOcorrencias(const TFiltroOcorrencias& f) {
    QString sql =
            u"SELECT O.idOcorrencia, T.nmTipoOcorrencia, V.cdVenda, V.dtVenda, O.dtOcorrencia, "
            "COALESCE(UN.nmUnidade, 'LOJA MATRIZ') AS nmUnidade, COALESCE(P.dsProduto, 'NÃO "
            "INFORMADO') AS nmProduto, "
            "COALESCE(F.nmRazaoSocial, 'NÃO INFORMADO') AS nmFornecedor "
            "FROM tbgOcorrencia O "
            "JOIN tbgTipoOcorrencia T ON T.idTipoOcorrencia = O.idTipoOcorrencia "
            "LEFT JOIN vwUsuario U ON U.idUsuario = O.idUsuarioRegistro "
            "LEFT JOIN tbgVenda V ON V.idVenda = O.idVenda "
            "LEFT JOIN tbgLoja LO ON LO.idLoja = V.idLoja "
            "LEFT JOIN tbgUnidade UN ON UN.idUnidade = V.idUnidade "
            "LEFT JOIN tbgProduto P ON P.idProduto = O.idProduto "
            "LEFT JOIN (SELECT idProduto, MAX(idProdutoFornecedor) AS idProdutoFornecedor FROM "
            "tbgProdutoFornecedor "
            "GROUP BY idProduto) UPF ON UPF.idProduto = O.idProduto "
            "LEFT JOIN tbgProdutoFornecedor PF ON PF.idProdutoFornecedor = UPF.idProdutoFornecedor "
            "LEFT JOIN vwFornecedor F ON F.idFornecedor = PF.idFornecedor "
            "WHERE "_s +
            TPeriodo::Condicao(u"O.dtOcorrencia"_s);
    if (f.Lojas.isEmpty())
        sql += u" AND (O.idVenda IS NULL OR V.idLoja IN "_s + db::Dialect::inList(f.LojasVisiveis) +
               u')';
    else
        sql += TFiltroRelatorio::CondicaoIn(u"V.idLoja"_s, f.Lojas);
    return sql + TFiltroRelatorio::CondicaoIn(u"LO.idRegiao"_s, f.Regioes) +
           TFiltroRelatorio::CondicaoIn(u"V.idUnidade"_s, f.Unidades) +
           TFiltroRelatorio::CondicaoIn(u"O.idTipoOcorrencia"_s, f.Tipos) +
           TFiltroRelatorio::CondicaoIn(u"P.idMarca"_s, f.Marcas) +
           TFiltroRelatorio::CondicaoIn(u"P.idMaterial"_s, f.Materiais) +
           TFiltroRelatorio::CondicaoIn(u"O.idProduto"_s, f.Produtos);
}

// The rows of the selection counted by one of its columns, the largest count first.
QString sqlResumoOcorrencias(const TFiltroOcorrencias& f, const QString& coluna) {
    return u"SELECT X."_s + coluna + u" AS "_s + coluna + u", COUNT(*) AS Qtd FROM ("_s +
           sqlAnaliticoOcorrencias(f) + u") X GROUP BY X."_s + coluna +
           u" ORDER BY Qtd DESC, X."_s + coluna;
}

report::Columns colunasResumoOcorrencias(const QString& coluna, const QString& titulo) {
    return {{coluna, titulo, ColumnKind::Text}, {u"Qtd"_s, u"QTD."_s, ColumnKind::Integer}};
}

} // namespace

const report::Columns TfrmImpOcorrencias::ColunasAnalitico{
        {u"nmUnidade"_s, u"Unidade"_s, ColumnKind::Text},
        {u"nmTipoOcorrencia"_s, u"Tipo Ocorrência"_s, ColumnKind::Text},
        {u"dtOcorrencia"_s, u"dt. Ocorrência"_s, ColumnKind::Date},
        {u"cdVenda"_s, u"Cód. Venda"_s, ColumnKind::Integer}};

TfrmImpOcorrencias::TfrmImpOcorrencias(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Visiveis, parent) {
    setObjectName(u"frmImpOcorrencias"_s);
    setWindowTitle(u"Impressão de Ocorrências"_s);
    lab::IniciaLayouts();
    Filtro->CriaRegioes(this, u"REGIÃO"_s);
    Filtro->CriaLojas(this, u"LOJAS"_s);
    Filtro->CriaUnidades(this, QString(), u"UNIDADES"_s);
    Filtro->Unidades->clb->setObjectName(u"clbUnidades"_s);
    clbProdutos = Filtro->CriaLista(
            this, u"PRODUTO"_s, u"Produto"_s,
            u"SELECT idProduto AS id, dsProduto AS nome FROM tbgProduto WHERE idStatus = 1 ORDER BY dsProduto"_s);
    clbProdutos->clb->setObjectName(u"clbProdutos"_s);
    clbMarca = Filtro->CriaLista(
            this, u"MARCA"_s, u"Marca"_s,
            u"SELECT idMarca AS id, nmMarca AS nome FROM tbgMarca ORDER BY nmMarca"_s);
    clbMaterial = Filtro->CriaLista(
            this, u"MATERIAL"_s, u"Material"_s,
            u"SELECT idMaterial AS id, nmMaterial AS nome FROM tbgMaterial ORDER BY nmMaterial"_s);
    // Deactivated and warranty types too: their occurrences are counted.
    clbTipoOcorrencia = Filtro->CriaLista(
            this, u"TIPO OCORRÊNCIA"_s, u"TipoOcorrencia"_s,
            u"SELECT idTipoOcorrencia AS id, nmTipoOcorrencia AS nome FROM tbgTipoOcorrencia "
            "ORDER BY nmTipoOcorrencia"_s);
    TDefinicaoPeriodo periodo;
    periodo.NomeInicio = u"edtIni"_s;
    periodo.NomeFim = u"edtFim"_s;
    periodo.RotuloInicio = u"Ocorrências do Dia"_s;
    periodo.RotuloFim = u"Ao Dia"_s;
    TCampoPeriodo* datas = Filtro->CriaPeriodo(this, periodo);
    edtIni = datas->edtInicio;
    edtFim = datas->edtFim;
    rgTipo = new RadioGroup(u"Tipo Relatório"_s, this);
    rgTipo->setObjectName(u"rgTipo"_s);
    rgTipo->setItems({u"Completo"_s, u"Analitico"_s, u"Resumo"_s});
    rgTipo->setItemIndex(Completo);
    btnVisualiza = CriaVisualizar(u"btnVisualiza"_s);
    ArquivoRelatorio = u"Ocorrencias.fr3"_s;
    for (db::Query** q : {&qryAnalitico, &qryResumoTipoOcorrencia, &qryResumoUnidade,
                          &qryResumoProduto, &qryResumoFornecedor})
        *q = new db::Query(DM->ADOConnection1, this);

    auto* listas = new QGridLayout;
    listas->addWidget(Filtro->Regioes, 0, 0);
    listas->addWidget(Filtro->Lojas, 0, 1);
    listas->addWidget(Filtro->Unidades, 0, 2);
    listas->addWidget(clbTipoOcorrencia, 0, 3);
    listas->addWidget(clbMarca, 1, 0);
    listas->addWidget(clbMaterial, 1, 1);
    listas->addWidget(clbProdutos, 1, 2, 1, 2);
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(datas);
    baixo->addWidget(rgTipo);
    baixo->addStretch();
    baixo->addWidget(btnVisualiza);
    auto* l = new QVBoxLayout(this);
    l->addLayout(listas, 1);
    l->addLayout(baixo);
    resize(980, 620);
}

void TfrmImpOcorrencias::MontaAnalitico() {
    qryAnalitico->Close();
    qryAnalitico->Parameters.Clear();
    qryAnalitico->SQL.setText(sqlAnaliticoOcorrencias(Selecao) +
                              u" ORDER BY O.dtOcorrencia, O.idOcorrencia"_s);
    Selecao.Periodo.Vincula(*qryAnalitico);
    Local->AbreConexao(*qryAnalitico);
}

void TfrmImpOcorrencias::MontaResumo(db::Query* q, const QString& coluna) {
    q->Close();
    q->Parameters.Clear();
    q->SQL.setText(sqlResumoOcorrencias(Selecao, coluna));
    Selecao.Periodo.Vincula(*q);
    Local->AbreConexao(*q);
}

bool TfrmImpOcorrencias::Prepara() {
    const std::optional<TPeriodo> lido = Filtro->LePeriodo();
    if (!lido) return false;
    Selecao.Periodo = *lido;
    Selecao.Regioes = Filtro->SelecaoRegioes().Ids;
    Selecao.Lojas = Filtro->SelecaoLojas().Ids;
    Selecao.LojasVisiveis = Filtro->LojasDoRelatorio();
    Selecao.Unidades = Filtro->SelecaoUnidades().Ids;
    Selecao.Tipos = clbTipoOcorrencia->Selecao().Ids;
    Selecao.Marcas = clbMarca->Selecao().Ids;
    Selecao.Materiais = clbMaterial->Selecao().Ids;
    Selecao.Produtos = clbProdutos->Selecao().Ids;

    const int tipo = rgTipo->ItemIndex();
    for (db::Query* q : {qryAnalitico, qryResumoTipoOcorrencia, qryResumoUnidade, qryResumoProduto,
                         qryResumoFornecedor})
        q->Close();
    if (tipo != Analitico) {
        MontaResumo(qryResumoTipoOcorrencia, u"nmTipoOcorrencia"_s);
        MontaResumo(qryResumoUnidade, u"nmUnidade"_s);
        MontaResumo(qryResumoFornecedor, u"nmFornecedor"_s);
        MontaResumo(qryResumoProduto, u"nmProduto"_s);
    }
    if (tipo != Resumo) MontaAnalitico();

    // Only what was opened is bound: a page the type hides has no rows to read.
    auto liga = [this](const QString& nome, db::Query* q, const report::Columns& colunas) {
        if (!q->Active()) return frxReport.removeDataset(nome);
        frxReport.setDataset(nome, *q);
        frxReport.setColumns(nome, colunas);
    };
    liga(u"Analitico"_s, qryAnalitico, ColunasAnalitico);
    liga(u"ResumoTipoOcorrencia"_s, qryResumoTipoOcorrencia,
         colunasResumoOcorrencias(u"nmTipoOcorrencia"_s, u"Tipo de Ocorrência"_s));
    liga(u"ResumoUnidade"_s, qryResumoUnidade,
         colunasResumoOcorrencias(u"nmUnidade"_s, u"Unidade"_s));
    liga(u"ResumoProduto"_s, qryResumoProduto,
         colunasResumoOcorrencias(u"nmProduto"_s, u"Produto"_s));
    liga(u"ResumoFornecedor"_s, qryResumoFornecedor,
         colunasResumoOcorrencias(u"nmFornecedor"_s, u"Fornecedor"_s));
    Variaveis = {{u"Periodo"_s, u"Período De "_s + Selecao.Periodo.Texto()}};
    return true;
}

void TfrmImpOcorrencias::EscolhePaginas() {
    const int tipo = rgTipo->ItemIndex();
    frxReport.setPageVisible(1, tipo != Analitico);
    frxReport.setPageVisible(0, tipo != Resumo);
}
