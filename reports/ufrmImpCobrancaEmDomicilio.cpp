/*
 * Lists unpaid instalments with the customer's address and phones, for collection at the door. The
 * query joins two halves, one for sales and one for duplicatas, which parteDomicilio writes with
 * the same columns in the same order. Prepara reads the form into FiltrosDomicilio, sets the SQL,
 * binds the user and the period once for both halves and passes the open query to the preview. The
 * form offers a preview but creates no Excel button.
 */
#include "ufrmImpCobrancaEmDomicilio.h"
#include "ModelosRelatorios.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/RadioGroup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using report::ColumnKind;

namespace {

// Prepara fills this by position, and the five lists share one type, so a changed order would
// compile and filter by the wrong ids. With porVenda the period applies to the date of the sale or
// duplicata, otherwise to the instalment's due date.
struct FiltrosDomicilio {
    bool porVenda;
    QList<int> regioes, lojas, unidades, areas, areasCall;
};

// One side of the list: a sale's or a duplicata's open instalments, at its
// customer's address, in the stores the user may see. An address belongs
// to the areas linked to its city.
QString parteDomicilio(const FiltrosDomicilio& f, bool venda) {
    // The alias of the document table in this half; the shared joins and conditions below are
    // built on it.
    const QString doc = venda ? u"V"_s : u"D"_s;
    // A column added for one half needs a counterpart at the same place in the other, as a union
    // matches columns by position. Sales enter only if their collection type has flDomicilio set;
    // duplicatas have no such test. The join with vwLojaVisibilidade applies even when no store is
    // ticked, so an empty store list means the user's visible stores. The address join is an inner
    // one: a customer without an address is left out.
    QString sql = u"SELECT LV.nmLoja, P.nmPessoa, "_s +
                  (venda ? u"V.cdVenda, V.dtVenda, "_s : u"D.cdDuplicata, D.dtEmissao, "_s) +
                  u"F.cdReferencia, F.dtVencimento, F.vlFatura, E.nmLogradouro, E.nmBairro, "
                  u"E.nmCidade || ' - ' || E.sgEstado AS nmCidade, "
                  "P.dsComplemento, P.nnEndereco, formatarCelular(P.cdTelefoneC1) AS C1, "
                  "formatarCelular(P.cdTelefoneC2) AS C2, "
                  "P.cdTelefoneFixo, "_s +
                  (venda ? u"'Venda'"_s : u"'Duplicata'"_s) + u" AS Tipo FROM "_s +
                  (venda ? u"tbgVenda V JOIN finTipoCobranca TC ON TC.idTipoCobranca = "
                           u"V.idTipoCobranca AND TC.flDomicilio = 1 "
                           "JOIN tbgFatura F ON F.idVenda = V.idVenda "_s
                         : u"finDuplicata D JOIN tbgFatura F ON F.idDuplicata = D.idDuplicata "_s) +
                  u"JOIN tbgPessoa P ON P.idPessoa = "_s + doc +
                  u".idPessoa "
                  "JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro "
                  "JOIN vwLojaVisibilidade LV ON LV.idLoja = "_s +
                  doc +
                  u".idLoja AND LV.idPessoa = :usuario "
                  "WHERE F.flExcluida = 0 AND F.dtPago IS NULL AND "_s +
                  TPeriodo::Condicao(f.porVenda ? doc + (venda ? u".dtVenda"_s : u".dtEmissao"_s)
                                                : u"F.dtVencimento"_s) +
                  TFiltroRelatorio::CondicaoIn(u"LV.idRegiao"_s, f.regioes) +
                  TFiltroRelatorio::CondicaoIn(doc + u".idLoja"_s, f.lojas) +
                  TFiltroRelatorio::CondicaoUnidades(doc + u".idUnidade"_s, f.unidades);
    // Each list with ticked areas adds its own EXISTS, so both must hold: with areas 3 and 5 and
    // call centre area 9 ticked, the city must be linked to 3 or 5 and also to 9. EXISTS, unlike a
    // join, does not repeat an instalment whose city is linked to two of the ticked areas.
    for (const QList<int>* areas : {&f.areas, &f.areasCall})
        if (!areas->isEmpty())
            sql += u" AND EXISTS (SELECT 1 FROM finAreaCidade AC WHERE AC.idCidade = E.idCidade"_s +
                   TFiltroRelatorio::CondicaoIn(u"AC.idArea"_s, *areas) + u")"_s;
    return sql;
}

QString sqlDomicilio(const FiltrosDomicilio& f) {
    // UNION ALL keeps two instalments that agree in all the selected columns. The names come from
    // the first half, so the sales must stay first: the ORDER BY and Colunas ask for cdVenda. By
    // Tipo, a store's duplicatas come before its sales.
    return parteDomicilio(f, true) + u" UNION ALL "_s + parteDomicilio(f, false) +
           u" ORDER BY nmLoja, Tipo, cdVenda, dtVencimento"_s;
}

} // namespace

// For a duplicata, cdVenda holds its own code and dtVenda its issue date, hence the neutral
// headings for these two columns.
const report::Columns TfrmImpCobrancaEmDomicilio::Colunas{
        {u"nmLoja"_s, u"Loja"_s, ColumnKind::Text},
        {u"Tipo"_s, u"Tipo"_s, ColumnKind::Text},
        {u"cdVenda"_s, u"Código"_s, ColumnKind::Integer},
        {u"dtVenda"_s, u"Data"_s, ColumnKind::Date},
        {u"nmPessoa"_s, u"Cliente"_s, ColumnKind::Text},
        {u"cdReferencia"_s, u"Parcela"_s, ColumnKind::Text},
        {u"dtVencimento"_s, u"Vencimento"_s, ColumnKind::Date},
        {u"vlFatura"_s, u"Valor"_s, ColumnKind::Money},
        {u"nmLogradouro"_s, u"Logradouro"_s, ColumnKind::Text},
        {u"nnEndereco"_s, u"Número"_s, ColumnKind::Text},
        {u"dsComplemento"_s, u"Complemento"_s, ColumnKind::Text},
        {u"nmBairro"_s, u"Bairro"_s, ColumnKind::Text},
        {u"nmCidade"_s, u"Cidade"_s, ColumnKind::Text},
        {u"C1"_s, u"Celular 1"_s, ColumnKind::Text},
        {u"C2"_s, u"Celular 2"_s, ColumnKind::Text},
        {u"cdTelefoneFixo"_s, u"Telefone"_s, ColumnKind::Text}};

TfrmImpCobrancaEmDomicilio::TfrmImpCobrancaEmDomicilio(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Visiveis, parent) {
    setObjectName(u"frmImpCobrancaEmDomicilio"_s);
    relatorios::IniciaModelos();
    setWindowTitle(u"Cobrança em Domiclio"_s);
    Filtro->CriaRegioes(this, u"REGIÃO"_s)->RecarregaComTodos = true;
    Filtro->CriaLojas(this)->RecarregaComTodos = true;
    // The lists exist only after their Cria calls, so their check boxes are renamed afterwards.
    Filtro->Lojas->chkTodos->setObjectName(u"chkLoja"_s);
    Filtro->CriaUnidades(this, u"- UNIDADE NÃO INFORMADA -"_s);
    Filtro->Unidades->clb->setObjectName(u"clbUnidade"_s);
    Filtro->Unidades->chkTodos->setObjectName(u"chkUnidade"_s);
    // The value of flCallCenter splits the areas between this list and the next, so an area cannot
    // be in both.
    clbArea = Filtro->CriaLista(
            this, u"ÁREAS"_s, u"Area"_s,
            u"SELECT idArea AS id, nmArea AS nome FROM finArea WHERE flCallCenter = 0 ORDER BY nmArea"_s);
    clbAreaCall = Filtro->CriaLista(
            this, u"ÁREAS CALL CENTER"_s, u"AreaCall"_s,
            u"SELECT idArea AS id, nmArea AS nome FROM finArea WHERE flCallCenter = 1 ORDER BY nmArea"_s);
    clbAreaCall->chkTodos->setObjectName(u"chkMarcarTodosCall"_s);
    rgFiltroData = new RadioGroup(u"Filtrar Por Data"_s, this);
    rgFiltroData->setObjectName(u"rgFiltroData"_s);
    // The positions must agree with DoVencimento and DaVenda: Prepara compares the chosen index
    // with DaVenda and prints the chosen label in the report.
    rgFiltroData->setItems({u"Do Vencimento"_s, u"Da Venda"_s});
    rgFiltroData->setItemIndex(DoVencimento);
    TDefinicaoPeriodo periodo;
    periodo.NomeInicio = u"edtIni"_s;
    periodo.NomeFim = u"edtFim"_s;
    periodo.Controle = TControlePeriodo::Seletor;
    periodo.Padrao = TPadraoPeriodo::MesCorrente;
    periodo.MensagemInicio = u"Verifique a Data Inicial para a consulta!"_s;
    periodo.MensagemFim = u"Verifique a Data Final para a consulta!"_s;
    TCampoPeriodo* datas = Filtro->CriaPeriodo(this, periodo);
    // Has to come before the layout below, which places btnVisualizar.
    CriaVisualizar();
    ArquivoRelatorio = u"CobrancaEmDomicilio.fr3"_s;
    // Owned by the form through its parent, and reused for each run.
    qryRelatorio = new db::Query(DM->ADOConnection1, this);
    qryRelatorio->setObjectName(u"qryRelatorio"_s);

    auto* listas = new QGridLayout;
    listas->addWidget(Filtro->Regioes, 0, 0);
    listas->addWidget(Filtro->Lojas, 0, 1);
    listas->addWidget(Filtro->Unidades, 0, 2);
    listas->addWidget(clbArea, 1, 0);
    listas->addWidget(clbAreaCall, 1, 1);
    listas->addWidget(rgFiltroData, 1, 2);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(datas);
    rodape->addStretch();
    rodape->addWidget(btnVisualizar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(listas, 1);
    l->addLayout(rodape);
    resize(860, 600);
}

// Stops with false on an unreadable period or an empty result; in both cases the report keeps
// whatever dataset it had.
bool TfrmImpCobrancaEmDomicilio::Prepara() {
    const std::optional<TPeriodo> periodo = Filtro->LePeriodo();
    if (!periodo) return false;
    Periodo = *periodo;
    // The ticked stores are passed as they are, since the visibility join in the SQL already
    // limits the result to the user's stores.
    const FiltrosDomicilio f{rgFiltroData->ItemIndex() == DaVenda,
                             Filtro->SelecaoRegioes().Ids,
                             Filtro->SelecaoLojas().Ids,
                             Filtro->SelecaoUnidades().Ids,
                             clbArea->Selecao().Ids,
                             clbAreaCall->Selecao().Ids};
    qryRelatorio->Close();
    qryRelatorio->Parameters.Clear();
    qryRelatorio->SQL.setText(sqlDomicilio(f));
    // Both halves use the marker :usuario, so one value serves the two; the period is likewise
    // bound once, under its default name. This must follow the new SQL text, because the old
    // parameters were cleared.
    qryRelatorio->ParamByName(u"usuario"_s).Value = Local->idUsuario;
    Periodo.Vincula(*qryRelatorio);
    Local->AbreConexao(*qryRelatorio);
    if (qryRelatorio->RecordCount() == 0) {
        Local->MSG_OK(u"Nenhum registro localizado!"_s);
        return false;
    }
    frxReport.setDataset(u"RelatorioDomicilio"_s, *qryRelatorio);
    frxReport.setColumns(u"RelatorioDomicilio"_s, Colunas);
    // The captions describe the selection used in the query; where nothing is ticked, Legenda is
    // given the wording for all of them.
    Variaveis = {{u"DataF"_s,
                  u"Filtro Por Data "_s + rgFiltroData->Items().value(rgFiltroData->ItemIndex())},
                 {u"Periodo"_s, u"Periodo De "_s + Periodo.Inicio.toString(u"dd/MM/yyyy"_s) +
                                        u" Até "_s + Periodo.Fim.toString(u"dd/MM/yyyy"_s)},
                 {u"RegiaoF"_s,
                  u"Regiões: "_s + Filtro->SelecaoRegioes().Legenda(u"TODAS AS REGIÕES"_s)},
                 {u"lojaF"_s, u"Lojas: "_s + Filtro->SelecaoLojas().Legenda(u"TODAS AS LOJAS"_s)},
                 {u"UnidadeF"_s,
                  u"Unidade: "_s + Filtro->SelecaoUnidades().Legenda(u"TODAS AS UNIDADES"_s)},
                 {u"AreaF"_s, u"Área: "_s + clbArea->Selecao().Legenda(u"TODAS AS ÁREAS"_s)}};
    return true;
}
