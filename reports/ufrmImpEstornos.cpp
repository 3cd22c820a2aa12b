/*
 * Lists the reversed instalments of a period, with the store that took each payment and the people
 * who settled and reversed it. The constructor creates the filters and the query; Prepara reads
 * the filters, has sqlEstornos write the text, binds the values and hands the open query to
 * frxReport. Text and binding follow one rule: an optional condition and its parameter appear
 * together or not at all. The query is a member that each run closes and fills again.
 */
#include "ufrmImpEstornos.h"
#include "ModelosRelatorios.h"
#include "core/DM.h"
#include "core/Geral.h"
#include "core/Local.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using report::ColumnKind;

namespace {

// The region and store filters test the sale's or the duplicata's store;
// the store shown is the one that had received the payment. A reversal's
// missing side reads as unit 0, so "VENDAS DA LOJA" lets every reversal pass.
QString sqlEstornos(bool regiao, bool loja, const QList<int>& unidades) {
    // A reversal points to a sale or to a duplicata, so both are left joined and CASE takes code
    // and type from the sale when idVenda is filled. finFaturaEstorno is an inner join: it spreads
    // the reversal over one row per instalment, and a reversal without instalments gives no row.
    QString sql =
            u"SELECT E.idEstorno, E.dsEstorno, E.dtEstorno, FE.dtPagamento, L.nmLoja, "
            u"U.NomeEUsuario, "
            "CASE WHEN E.idVenda IS NOT NULL THEN V.cdVenda ELSE D.cdDuplicata END AS Codigo, "
            "CASE WHEN E.idVenda IS NOT NULL THEN 'VENDA' ELSE 'DUPLICATA' END AS nmTipo, "
            "UE.nmUsuario, F.cdReferencia "
            "FROM finEstorno E "
            "LEFT JOIN tbgVenda V ON V.idVenda = E.idVenda LEFT JOIN tbgLoja LV ON LV.idLoja = "
            "V.idLoja "
            "LEFT JOIN finDuplicata D ON D.idDuplicata = E.idDuplicata LEFT JOIN tbgLoja LD ON "
            "LD.idLoja = D.idLoja "
            "JOIN finFaturaEstorno FE ON FE.idEstorno = E.idEstorno "
            "LEFT JOIN tbgLoja L ON L.idLoja = FE.idLojaPaga "
            "LEFT JOIN vwUsuario U ON U.idUsuario = FE.idUsuarioBaixa "
            "LEFT JOIN vwUsuario UE ON UE.idUsuario = E.idUsuario "
            "JOIN tbgFatura F ON F.idFatura = FE.idFatura WHERE "_s +
            TPeriodo::Condicao(u"E.dtEstorno"_s);
    // The missing side has a null store, which never equals the parameter, so the OR leaves the
    // decision to the side that exists.
    if (regiao) sql += u" AND (LV.idRegiao = :idRegiao OR LD.idRegiao = :idRegiao)"_s;
    if (loja) sql += u" AND (V.idLoja = :idLoja OR D.idLoja = :idLoja)"_s;
    // With only unit 3 ticked, a sale of unit 3 passes on its own side, while a sale of unit 5
    // reads as 5 and 0 and drops out. An empty list adds no condition.
    if (!unidades.isEmpty())
        sql += u" AND (COALESCE(V.idUnidade, 0) IN "_s + db::Dialect::inList(unidades) +
               u" OR COALESCE(D.idUnidade, 0) IN "_s + db::Dialect::inList(unidades) + u")"_s;
    // By the date itself, not by its dd/mm/yyyy text.
    return sql + u" ORDER BY nmTipo, E.dtEstorno, Codigo, F.cdReferencia"_s;
}

} // namespace

// The field names must match the names the SELECT gives its columns. NomeEUsuario is who settled
// the instalment, nmUsuario who reversed it.
const report::Columns TfrmImpEstornos::Colunas{
        {u"nmTipo"_s, u"Tipo"_s, ColumnKind::Text},
        {u"Codigo"_s, u"Código"_s, ColumnKind::Integer},
        {u"cdReferencia"_s, u"Parcela"_s, ColumnKind::Text},
        {u"dtEstorno"_s, u"Data Estorno"_s, ColumnKind::Date},
        {u"dsEstorno"_s, u"Motivo"_s, ColumnKind::Text},
        {u"nmUsuario"_s, u"Estornado por"_s, ColumnKind::Text},
        {u"dtPagamento"_s, u"Pagamento"_s, ColumnKind::Date},
        {u"nmLoja"_s, u"Loja do Pagamento"_s, ColumnKind::Text},
        {u"NomeEUsuario"_s, u"Baixado por"_s, ColumnKind::Text}};

TfrmImpEstornos::TfrmImpEstornos(QWidget* parent) : TfrmRelatorio(TFonteLojas::Todas, parent) {
    setObjectName(u"frmImpEstornos"_s);
    relatorios::IniciaModelos();
    setWindowTitle(u"Relatório de Estorno"_s);
    // Every store of the chain, and lists that do not depend on each other.
    Filtro->Cascata = false;
    cbbRegiao = Filtro->CriaComboRegiao(this, u"-- SEM FILTRO POR REGIÃO --"_s);
    cbbRegiao->setObjectName(u"cbbRegiao"_s);
    cmbLoja = Filtro->CriaComboLoja(this, u"-- SEM FILTRO POR LOJA --"_s);
    Filtro->CriaUnidades(this, u"VENDAS DA LOJA"_s, u"Unidades"_s);
    Filtro->Unidades->chkTodos->setText(u"Marcar / Desmarcar todos"_s);
    TDefinicaoPeriodo periodo;
    periodo.NomeInicio = u"dtpIni"_s;
    periodo.NomeFim = u"dtpFim"_s;
    periodo.RotuloInicio = QString();
    periodo.RotuloFim = u"a"_s;
    periodo.Controle = TControlePeriodo::Seletor;
    periodo.Padrao = TPadraoPeriodo::MesCorrente;
    TCampoPeriodo* datas = Filtro->CriaPeriodo(this, periodo);
    btnGerarResumo = CriaVisualizar(u"btnGerarResumo"_s);
    ArquivoRelatorio = u"Estornos.fr3"_s;
    qryRelatorio = new db::Query(DM->ADOConnection1, this);
    qryRelatorio->setObjectName(u"qryRelatorio"_s);

    auto* campos = new QFormLayout;
    campos->addRow(u"Região:"_s, cbbRegiao);
    campos->addRow(u"Loja:"_s, cmbLoja);
    auto* l = new QVBoxLayout(this);
    l->addLayout(campos);
    l->addWidget(Filtro->Unidades, 1);
    auto* periodoLinha = new QFormLayout;
    periodoLinha->addRow(u"Estornos entre:"_s, datas);
    l->addLayout(periodoLinha);
    l->addWidget(btnGerarResumo, 0, Qt::AlignRight);
    resize(460, 520);
}

bool TfrmImpEstornos::Prepara() {
    const std::optional<TPeriodo> periodo = Filtro->LePeriodo();
    if (!periodo) return false;
    Periodo = *periodo;
    const int regiao = TGeral::ChaveComboBox(cbbRegiao);
    const int loja = TGeral::ChaveComboBox(cmbLoja);
    // The set of parameters changes with the filters, so those of the last run are cleared first;
    // an idLoja left over would have no place in a text without the store condition.
    qryRelatorio->Close();
    qryRelatorio->Parameters.Clear();
    qryRelatorio->SQL.setText(sqlEstornos(regiao != 0, loja != 0, Filtro->SelecaoUnidades().Ids));
    Periodo.Vincula(*qryRelatorio);
    // Key 0 means no filter. These tests must stay the same as the flags given to sqlEstornos, or
    // a placeholder would go unbound.
    if (regiao != 0) qryRelatorio->ParamByName(u"idRegiao"_s).Value = regiao;
    if (loja != 0) qryRelatorio->ParamByName(u"idLoja"_s).Value = loja;
    Local->AbreConexao(*qryRelatorio);
    if (qryRelatorio->RecordCount() == 0) {
        Local->MSG_OK(u"Nenhum Registro Encontrado Pros Filtros Usados"_s);
        return false;
    }
    frxReport.setDataset(u"Listagem"_s, *qryRelatorio);
    frxReport.setColumns(u"Listagem"_s, Colunas);
    // Without a filter the combo's own text is printed, as in "Região: -- SEM FILTRO POR REGIÃO
    // --".
    Variaveis = {{u"Periodo"_s, u"Período De "_s + Periodo.Texto()},
                 {u"RegiaoFiltro"_s, u"Região: "_s + cbbRegiao->currentText()},
                 {u"LojaFiltro"_s, u"Loja: "_s + cmbLoja->currentText()}};
    return true;
}
