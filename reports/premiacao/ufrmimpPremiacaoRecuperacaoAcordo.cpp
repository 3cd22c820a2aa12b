/*
 * Lists the agreements that received payments in a period and exports them as a workbook. Prepara
 * reads the period and the ticked lists, has sqlAcordos build the query, and copies each row into
 * a table of typed values. That table and ColunasAcordos are registered under the same dataset
 * name, and the two must keep the same column order.
 */
#include "ufrmimpPremiacaoRecuperacaoAcordo.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Currency.h"
#include "platform/report/DataSource.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Carries the choices to sqlAcordos: the id lists become IN conditions there, while lojas arrives
// as finished SQL text.
struct FiltrosAcordo {
    QList<int> status, funcionarios;
    QString lojas; // always a condition: the stores the report covers
};

// One row per agreement with what its instalments paid in the period. The
// discount is a share of the debt before the agreement; a debt recorded as
// 0 has no share to give (NULL), instead of failing the whole report.
QString sqlAcordos(const FiltrosAcordo& f) {
    // An agreement hangs from a sale or from a duplicata, so both sides are LEFT JOINed and
    // COALESCE takes the one present. The period is tested on the instalments, so an agreement
    // with none paid in it drops out, and vlRecuperado adds just the payments inside it. A
    // discount of 30 on a debt of 200 gives 15. The optional conditions are appended with no
    // separator, so each one must bring its own leading AND. A new plain column in the SELECT must
    // also enter the GROUP BY.
    return u"SELECT A.idAcordo, COALESCE(LV.nmLoja, LD.nmLoja) AS nmLoja, COALESCE(PV.nmPessoa, "
           u"PD.nmPessoa) AS nmPessoa, "
           "CASE WHEN A.idVenda IS NOT NULL THEN 'Venda' ELSE 'Duplicata' END AS Tipo, "
           "CASE WHEN A.idVenda IS NOT NULL THEN V.dtVenda ELSE D.dtEmissao END AS dt, "
           "CASE WHEN A.idVenda IS NOT NULL THEN V.cdVenda ELSE D.cdDuplicata END AS cd, "
           "A.dtAcordo, A.vlOriginal, COALESCE(A.vlDesconto, 0) AS vlDesconto, "
           "CASE WHEN A.vlDesconto IS NULL THEN 0 ELSE A.vlDesconto * 100.0 / NULLIF(A.vlOriginal, "
           "0) END AS PercentualDesconto, "
           "SUM(F.vlPago) AS vlRecuperado, U.nmUsuario, S.nmStatusAdimplencia "
           "FROM finAcordo A "
           "JOIN vwUsuario U ON U.idUsuario = A.idFuncionario "
           "JOIN tbgStatusAdimplencia S ON S.idStatusAdimplencia = A.idStatusAdimplencia AND "
           "S.flRecuperacaoAcordoPremia = 1 "
           "JOIN finFaturaAcordo FA ON FA.idAcordo = A.idAcordo "
           "JOIN vwFatura F ON F.idFatura = FA.idFatura "
           "LEFT JOIN tbgVenda V ON V.idVenda = A.idVenda LEFT JOIN tbgLoja LV ON LV.idLoja = "
           "V.idLoja "
           "LEFT JOIN tbgPessoa PV ON PV.idPessoa = V.idPessoa "
           "LEFT JOIN finDuplicata D ON D.idDuplicata = A.idDuplicata LEFT JOIN tbgLoja LD ON "
           "LD.idLoja = D.idLoja "
           "LEFT JOIN tbgPessoa PD ON PD.idPessoa = D.idPessoa "
           "WHERE A.idStatusAcordo IN (1, 2) AND "_s +
           TPeriodo::Condicao(u"F.dtPago"_s) +
           TFiltroRelatorio::CondicaoIn(u"A.idStatusAdimplencia"_s, f.status) + f.lojas +
           TFiltroRelatorio::CondicaoIn(u"A.idFuncionario"_s, f.funcionarios) +
           u" GROUP BY A.idAcordo, LV.nmLoja, LD.nmLoja, PV.nmPessoa, PD.nmPessoa, A.idVenda, "
           u"V.dtVenda, D.dtEmissao, V.cdVenda, "
           "D.cdDuplicata, A.dtAcordo, A.vlOriginal, A.vlDesconto, U.nmUsuario, "
           "S.nmStatusAdimplencia "
           "ORDER BY nmLoja, A.dtAcordo, A.idAcordo"_s;
}

// The workbook's columns; the discount is written as text with two decimals.
const report::Columns ColunasAcordos{
        {u"nmLoja"_s, u"Loja"_s},
        {u"nmPessoa"_s, u"Cliente "_s},
        {u"Tipo"_s, u"Tipo"_s},
        {u"dt"_s, u"dt. Compra"_s, report::ColumnKind::Date},
        {u"cd"_s, u"Cód. Compra"_s},
        {u"dtAcordo"_s, u"dt. Acordo"_s, report::ColumnKind::Date},
        {u"vlOriginal"_s, u"vl. Original"_s, report::ColumnKind::Money},
        {u"PercentualDesconto"_s, u"Desconto(%)"_s},
        {u"vlRecuperado"_s, u"vl. Recuperado"_s, report::ColumnKind::Money},
        {u"nmUsuario"_s, u"Executante"_s},
        {u"nmStatusAdimplencia"_s, u"Status Adimplência"_s},
};

// A NULL date becomes an empty value, so the cell stays blank instead of showing a made-up date.
report::Value acordoData(const db::Field& f) {
    return f.IsNull() ? report::Value() : report::Value(f.AsDate());
}

// The percentage as text, two decimals with a comma; empty when there is none.
QString acordoPercentual(const db::Field& f) {
    // NULL reaches this point when the agreement has a discount but its original debt is 0.
    if (f.IsNull()) return QString();
    // 12.5 becomes "12.50" and then "12,50". The cell is therefore text, which is why its column
    // declares no number kind.
    return f.AsCurrency().toPlainString(2).replace(u'.', u',');
}

} // namespace

TfrmimpPremiacaoRecuperacaoAcordo::TfrmimpPremiacaoRecuperacaoAcordo(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Atribuidas, parent) {
    setObjectName(u"frmimpPremiacaoRecuperacaoAcordo"_s);
    setWindowTitle(u"Premiação - Recuperação Acordo"_s);
    // Ticking entries in one list does not narrow the others.
    Filtro->Cascata = false;
    TDefinicaoPeriodo periodo;
    periodo.NomeInicio = u"dtpIni"_s;
    periodo.NomeFim = u"dtpFim"_s;
    periodo.RotuloInicio = QString();
    periodo.RotuloFim = u"a"_s;
    // The picker control is what supplies dtpInicio and dtpFim below; the award form by function
    // uses the text edits of the same period field instead.
    periodo.Controle = TControlePeriodo::Seletor;
    periodo.Padrao = TPadraoPeriodo::InicioMesAteHoje;
    TCampoPeriodo* datas = Filtro->CriaPeriodo(this, periodo);
    dtpIni = datas->dtpInicio;
    dtpFim = datas->dtpFim;
    clbLojas = Filtro->CriaLojas(this, u"LOJAS"_s);
    clbVendedor = Filtro->CriaLista(
            this, u"EXECUTANTE"_s, u"Vendedor"_s,
            u"SELECT idUsuario AS id, NomeEUsuario AS nome FROM vwUsuario ORDER BY nmLogin"_s);
    clbVendedor->chkTodos->setText(u"Marcar todos"_s);
    // Offers the same statuses that the join in sqlAcordos accepts. Keep the two conditions alike:
    // a status listed here without the flag would find no agreement.
    clbStatuAcordo =
            Filtro->CriaLista(this, u"STATUS ADIMPLÊNCIA"_s, u"StatuAcordo"_s,
                              u"SELECT idStatusAdimplencia AS id, nmStatusAdimplencia AS nome FROM "
                              u"tbgStatusAdimplencia "
                              "WHERE flRecuperacaoAcordoPremia = 1 ORDER BY nmStatusAdimplencia"_s);
    clbStatuAcordo->chkTodos->hide();
    // The report is a workbook: its "Visualizar" writes it.
    CriaExcel(u"btnVisualizar"_s, u"Visualizar"_s)->setAutoDefault(false);
    TituloPlanilha = u"PREMIAÇÃO ACORDOS"_s;
    LinhaColunas = 5;
    NomeExcel = u"PremiacaoAcordos"_s;
    qryRelatorio = new db::Query(DM->ADOConnection1, this);
    qryRelatorio->setObjectName(u"qryRelatorio"_s);

    auto* l = new QVBoxLayout(this);
    auto* gbPeriodo = new QGroupBox(u"PERÍODO PAGAMENTO ACORDO"_s, this);
    auto* linhaPeriodo = new QHBoxLayout(gbPeriodo);
    linhaPeriodo->addWidget(new QLabel(u"Acordo Pago Entre:"_s, gbPeriodo));
    linhaPeriodo->addWidget(datas);
    linhaPeriodo->addStretch();
    l->addWidget(gbPeriodo);
    auto* listas = new QGridLayout;
    listas->addWidget(clbLojas, 0, 0);
    listas->addWidget(clbVendedor, 0, 1);
    // The status list takes the whole second row, under both lists above it.
    listas->addWidget(clbStatuAcordo, 1, 0, 1, 2);
    l->addLayout(listas, 1);
    l->addWidget(btnExcel, 0, Qt::AlignRight);
    resize(680, 560);
}

// Stops at an unreadable period before any member changes. An empty result also returns false, but
// by then Periodo, the id texts and the query already belong to the new run, while the report
// keeps its earlier dataset.
bool TfrmimpPremiacaoRecuperacaoAcordo::Prepara() {
    const std::optional<TPeriodo> periodo = Filtro->LePeriodo();
    if (!periodo) return false;
    Periodo = *periodo;
    const TSelecaoFiltro status = clbStatuAcordo->Selecao();
    const TSelecaoFiltro vendedores = clbVendedor->Selecao();
    const TSelecaoFiltro lojas = Filtro->SelecaoLojas();
    // These texts are kept for whoever reads the form; the query is built from the Ids lists
    // instead.
    idStatus = status.IdLista();
    idVendedor = vendedores.IdLista();
    idLoja = lojas.IdLista();
    // The members are filled by position: statuses, employees, stores. The store comes from the
    // sale or, when the agreement has none, from the duplicata, matching the COALESCE used for its
    // name.
    const FiltrosAcordo f{status.Ids, vendedores.Ids,
                          Filtro->CondicaoLojas(u"COALESCE(V.idLoja, D.idLoja)"_s)};
    // The same query object serves each run, so it is closed and its old parameters dropped before
    // the new text goes in. The period is bound after that, since its parameters belong to the new
    // SQL.
    qryRelatorio->Close();
    qryRelatorio->Parameters.Clear();
    qryRelatorio->SQL.setText(sqlAcordos(f));
    Periodo.Vincula(*qryRelatorio);
    Local->AbreConexao(*qryRelatorio);
    if (qryRelatorio->RecordCount() == 0) {
        Local->MSG_OK(u"Não Há dados Para Montar"_s, true);
        return false;
    }
    // The rows are copied rather than read straight from the query, so that dates, money and the
    // percentage text can be converted one by one.
    auto dados = std::make_shared<report::TableDataSource>(report::fieldsOf(ColunasAcordos));
    db::Query& q = *qryRelatorio;
    for (q.First(); !q.Eof(); q.Next()) {
        const auto texto = [&q](const char* campo) {
            return q.FieldByName(QString::fromLatin1(campo)).AsString().trimmed();
        };
        const auto dinheiro = [&q](const char* campo) {
            return q.FieldByName(QString::fromLatin1(campo)).AsCurrency();
        };
        // Values go in by position and must follow ColunasAcordos from nmLoja to
        // nmStatusAdimplencia; swapping two would put them under each other's headings.
        dados->appendRow({texto("nmLoja"), texto("nmPessoa"), texto("Tipo"),
                          acordoData(q.FieldByName(u"dt"_s)), texto("cd"),
                          acordoData(q.FieldByName(u"dtAcordo"_s)), dinheiro("vlOriginal"),
                          acordoPercentual(q.FieldByName(u"PercentualDesconto"_s)),
                          dinheiro("vlRecuperado"), texto("nmUsuario"),
                          texto("nmStatusAdimplencia")});
    }
    // The dataset and its columns are tied together by the name "Acordos", so a rename must change
    // both calls.
    frxReport.setDataset(u"Acordos"_s, dados);
    frxReport.setColumns(u"Acordos"_s, ColunasAcordos);
    FiltrosPlanilha = {u"Período De "_s + Periodo.Texto()};
    return true;
}
