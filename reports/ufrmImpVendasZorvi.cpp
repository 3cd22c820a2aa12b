/*
 * Prepares a workbook of the sales made at a service point, ordered by branch, with the employee
 * who recorded each one. Prepara reads the filters, runs one query and turns each sale into one
 * row, or into two when its value is shared between the customer and a beneficiary. The rows are
 * copied into Lista, which the sheet takes its data from, so the query need not outlive Prepara.
 * The sheet's title and layout are fixed in the constructor, while its filter line is set on each
 * run.
 */
#include "ufrmImpVendasZorvi.h"
#include "core/DM.h"
#include "core/Local.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using report::ColumnKind;

namespace {

// Three lists of the same type filled by position in Prepara: regions, stores, units. A swap would
// compile and filter by the wrong ids.
struct FiltrosZorvi {
    QList<int> regioes, lojas, unidades;
};

// One row per sale of a service point (the branch comes from the service
// point), of every status, with its net value, its service orders and the
// seller's latest career in the payroll database.
QString sqlVendasZorvi(const FiltrosZorvi& f) {
    // The service orders are counted in a subquery and not joined, so a sale with 3 orders still
    // comes back as one row with QtdOS 3. The payroll table is a LEFT JOIN to keep sales whose
    // seller is absent or not found there. The inner joins to unit and branch mean that a sale
    // whose unit has no branch is not listed.
    return u"SELECT FI.nmFilial, L.nmLoja, P.nmPessoa, V.dtVenda, V.cdVenda, V.nmFavorecido, "
           u"V.idVendedorZorvi, "
           "DV.vlTotaProdutos - DV.vlDesconto AS vlLiquido, "
           "(SELECT COUNT(*) FROM labOS O WHERE O.idVenda = V.idVenda) AS QtdOS, F.nmFuncionario, "
           "F.flVenda "
           "FROM tbgVenda V "
           "JOIN vwDetalhamentoVenda DV ON DV.idVenda = V.idVenda "
           "JOIN tbgLoja L ON L.idLoja = V.idLoja "
           "JOIN tbgPessoa P ON P.idPessoa = V.idPessoa "
           "LEFT JOIN dbFolha.vwUltimaCarreiraFuncionario F ON F.idFuncionario = V.idVendedorZorvi "
           "JOIN tbgUnidade U ON U.idUnidade = V.idUnidade "
           "JOIN dbCorporativo.tbgFilial FI ON FI.idFilial = U.idFilial "
           "WHERE V.idUnidade IS NOT NULL AND "_s +
           TPeriodo::Condicao(u"V.dtVenda"_s) +
           TFiltroRelatorio::CondicaoIn(u"L.idRegiao"_s, f.regioes) +
           TFiltroRelatorio::CondicaoLojas(u"V.idLoja"_s, f.lojas) +
           TFiltroRelatorio::CondicaoIn(u"V.idUnidade"_s, f.unidades) +
           u" ORDER BY FI.nmFilial, V.cdVenda"_s;
}

// The order must match the values in appendRow. vlTotal and nmTipo are not fields of the query:
// Prepara works them out from vlLiquido and QtdOS, and from flVenda.
const QStringList CamposZorvi{u"nmFilial"_s, u"nmLoja"_s,  u"nmPessoa"_s,      u"dtVenda"_s,
                              u"cdVenda"_s,  u"vlTotal"_s, u"nmFuncionario"_s, u"nmTipo"_s};

} // namespace

// The date and the sale number are Text because Prepara already stores them as strings, the date
// as dd/MM/yyyy. Only the value is kept as a number with a money format.
const report::Columns TfrmImpVendasZorvi::Colunas{
        {u"nmFilial"_s, u"Agência"_s, ColumnKind::Text},
        {u"nmLoja"_s, u"Loja "_s, ColumnKind::Text},
        {u"nmPessoa"_s, u"Cliente"_s, ColumnKind::Text},
        {u"dtVenda"_s, u"dt. Venda"_s, ColumnKind::Text},
        {u"cdVenda"_s, u"Nº Venda"_s, ColumnKind::Text},
        {u"vlTotal"_s, u"Valor"_s, ColumnKind::Money},
        {u"nmFuncionario"_s, u"Marcado Por"_s, ColumnKind::Text},
        {u"nmTipo"_s, u"ADM | COM"_s, ColumnKind::Text}};

TfrmImpVendasZorvi::TfrmImpVendasZorvi(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Visiveis, parent) {
    setObjectName(u"frmImpVendasZorvi"_s);
    setWindowTitle(u"Relatório de Vendas - Zorvi"_s);
    Filtro->CriaRegioes(this, u"REGIÃO"_s)->RecarregaComTodos = true;
    Filtro->CriaLojas(this)->RecarregaComTodos = true;
    Filtro->CriaUnidades(this, u"- UNIDADE NÃO INFORMADA -"_s);
    TDefinicaoPeriodo periodo = TDefinicaoPeriodo::VendasDoDia(u"edtInicio"_s, u"edtFinal"_s);
    periodo.MensagemInicio = u"Verifique a Data Inicial Informada!"_s;
    periodo.MensagemFim = u"Verifique a Data Final Informada!"_s;
    TCampoPeriodo* datas = Filtro->CriaPeriodo(this, periodo);
    // Shortcuts to the period field's own edits, which Prepara reads again for the sheet's filter
    // line.
    edtInicio = datas->edtInicio;
    edtFinal = datas->edtFim;
    // The report is a workbook: its "Visualizar" writes it.
    btnexcel = CriaExcel(u"btnexcel"_s, u"Visualizar"_s);
    TituloPlanilha = u"VENDAS ZORVI"_s;
    LinhaColunas = 5;
    NomeExcel = u"VendasZorvi"_s;

    auto* listas = new QGridLayout;
    listas->addWidget(Filtro->Regioes, 0, 0);
    listas->addWidget(Filtro->Lojas, 0, 1);
    listas->addWidget(Filtro->Unidades, 0, 2);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(datas);
    rodape->addStretch();
    rodape->addWidget(btnexcel);
    auto* l = new QVBoxLayout(this);
    l->addLayout(listas, 1);
    l->addLayout(rodape);
    resize(860, 520);
}

bool TfrmImpVendasZorvi::Prepara() {
    const std::optional<TPeriodo> periodo = Filtro->LePeriodo();
    if (!periodo) return false;
    Periodo = *periodo;
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(sqlVendasZorvi({Filtro->SelecaoRegioes().Ids, Filtro->LojasDoRelatorio(),
                                  Filtro->SelecaoUnidades().Ids}));
    Periodo.Vincula(q);
    Local->AbreConexao(q);
    Lista = std::make_shared<report::TableDataSource>(CamposZorvi);
    for (q.First(); !q.Eof(); q.Next()) {
        // Reads from the row the query is on, so it may only be used before q.Next().
        const auto campo = [&q](const QString& nome) { return q.FieldByName(nome); };
        const bool temVendedor = !campo(u"idVendedorZorvi"_s).IsNull();
        // The name is NULL both when the sale has no seller and when the LEFT JOIN finds no
        // employee for the id; both cases print the same text.
        const QString funcionario = campo(u"nmFuncionario"_s).IsNull()
                                            ? u"NÃO DEFINIDO"_s
                                            : campo(u"nmFuncionario"_s).AsString();
        // Without a seller id the type stays blank. Otherwise flVenda 1 gives COM and another
        // value gives ADM.
        const QString tipo = !temVendedor                           ? QString()
                             : campo(u"flVenda"_s).AsInteger() == 1 ? u"COM"_s
                                                                    : u"ADM"_s;
        const QString favorecido = campo(u"nmFavorecido"_s).AsString();
        const Currency liquido = campo(u"vlLiquido"_s).AsCurrency();
        // A sale made for a beneficiary with more than one service order
        // counts half for each, the two halves adding up to the sale.
        const bool dividida =
                campo(u"QtdOS"_s).AsInteger() > 1 && !campo(u"nmFavorecido"_s).IsNull();
        // A sale of 100.00 with 2 service orders and a beneficiary becomes 50.00 and 50.00. With 3
        // orders it is still split in two, since the shares go to two people and not to the
        // orders. With one order, or with nmFavorecido NULL, the full 100.00 stays in a single
        // part.
        const QList<Currency> partes = dividida ? liquido.split(2) : QList<Currency>{liquido};
        // The two rows of a split sale differ only in person and value; branch, store, date,
        // number and seller are repeated.
        const auto linha = [&](const QString& pessoa, const Currency& valor) {
            Lista->appendRow({campo(u"nmFilial"_s).AsString(), campo(u"nmLoja"_s).AsString(),
                              pessoa, campo(u"dtVenda"_s).AsDateTime().toString(u"dd/MM/yyyy"_s),
                              campo(u"cdVenda"_s).AsString(), valor, funcionario, tipo});
        };
        // The customer takes the first part, which is the whole value when there is no split. The
        // beneficiary's name reaches the sheet only through the second row.
        linha(campo(u"nmPessoa"_s).AsString(), partes.value(0));
        if (dividida) linha(favorecido, partes.value(1));
    }
    if (Lista->rowCount() == 0) {
        Local->MSG_OK(u"Nenhum lançamento localizado!"_s);
        return false;
    }
    frxReport.setDataset(u"Lista"_s, Lista);
    frxReport.setColumns(u"Lista"_s, Colunas);
    // The dates are printed as they stand in the two edits.
    FiltrosPlanilha = {u"Periodo de: "_s + edtInicio->text() + u" até "_s + edtFinal->text()};
    return true;
}
