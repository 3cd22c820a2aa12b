/*
 * Reports sales and their overdue instalments by the band each sale is in. TfrmImpInadimplencia
 * collects period, region, store, sellers and a customer flag into a TFiltroInadimplencia and
 * opens TfrmInadimplencia modally with it. That window lists the bands with their totals and, from
 * there, produces a detailed list for the ticked bands or a count of sales per band, as a report
 * or as a spreadsheet. All three statements start from the same set of sales and take their
 * conditions from Condicoes and the matching values from Vincula, so these two must change
 * together.
 */
#include "ufrmImpInadimplencia.h"
#include "CarteiraInadimplencia.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Dialect.h"
#include "platform/report/DataSource.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/Regional.h"
#include "receivables/collection/CorStatus.h"
#include "database/SqlPessoa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Rounds while the amount is still a Currency, so the double only carries a value already in cents
// to the formatter.
QString dinheiroLista(const db::Field& f) {
    return regional::formatGrouped(f.AsCurrency().roundedToCents().toDouble(), 2);
}

// The sales of the summary: each sale with its band, in a store the user may
// see, and its customer (from the person's tables: see sqlpessoa).
QString origemVendasInadimplencia() {
    // The inner joins drop a sale without a band or in a store not visible to :usuario. Counts
    // rely on the view giving one row per store and user; a second one would count the sale twice.
    // Callers append JOIN or WHERE without a leading space, so the text has to end in one.
    return QStringLiteral(
                   "FROM tbgVenda V "
                   "JOIN tbgStatusAdimplencia S ON S.idStatusAdimplencia = V.idStatusAdimplencia "
                   "JOIN vwLojaVisibilidade LV ON LV.idLoja = V.idLoja AND LV.idPessoa = "
                   ":usuario ") +
           sqlpessoa::JuntaPessoa(QStringLiteral("P"), QStringLiteral("V.idPessoa"));
}

// Gives the expression from sqlpessoa its plain column name back, since fields are later looked up
// by that name: pessoa("cdRG") ends in AS cdRG. The statement must have joined the person as P.
QString pessoa(const char* coluna) {
    return sqlpessoa::Pessoa(QStringLiteral("P"), QLatin1String(coluna)) + QStringLiteral(" AS ") +
           QLatin1String(coluna);
}
// Works as pessoa does, for the address joined as E, which only SqlAnalitico does.
QString endereco(const char* coluna) {
    return sqlpessoa::Endereco(QStringLiteral("E"), QLatin1String(coluna)) +
           QStringLiteral(" AS ") + QLatin1String(coluna);
}

} // namespace

// ------------------------------------------------------------------ filter

QString TFiltroInadimplencia::Condicoes() const {
    // Each piece begins with AND, so the statement must already have an open WHERE; those without
    // a condition of their own write WHERE 1 = 1. A region or store key of zero or less means no
    // filter, and then its marker is left out of the text.
    QString s = QStringLiteral(" AND V.dtVenda >= :dtIni AND V.dtVenda < :dtFimMaisUm");
    if (idRegiao > 0) s += QStringLiteral(" AND LV.idRegiao = :idRegiao");
    if (idLoja > 0) s += QStringLiteral(" AND V.idLoja = :idLoja");
    // The sellers are passed to be written into the text, which is why Vincula has no parameter
    // for them.
    s += TFiltroRelatorio::CondicaoIn(QStringLiteral("V.idVendedor"), Vendedores);
    if (flNegativados)
        s += QStringLiteral(" AND ") +
             sqlpessoa::Pessoa(QStringLiteral("P"), QStringLiteral("flNegativada")) +
             QStringLiteral(" = 1");
    return s;
}

// Repeats the tests of Condicoes, so that a region or store is bound only when its marker is in
// the text. :usuario belongs to the shared FROM clause, while :agora is bound by the callers, as
// not every statement has it.
void TFiltroInadimplencia::Vincula(db::Query& q) const {
    q.ParamByName(QStringLiteral("usuario")).Value = Local->idUsuario;
    q.ParamByName(QStringLiteral("dtIni")).Value = QDateTime(dtIni, QTime(0, 0));
    // The end is the midnight after the last day and is compared with <, so the whole last day
    // counts: with dtFim 31 March the bound is 1 April 00:00, and a sale of 31 March at 23:59 is
    // in.
    q.ParamByName(QStringLiteral("dtFimMaisUm")).Value = QDateTime(dtFim.addDays(1), QTime(0, 0));
    if (idRegiao > 0) q.ParamByName(QStringLiteral("idRegiao")).Value = idRegiao;
    if (idLoja > 0) q.ParamByName(QStringLiteral("idLoja")).Value = idLoja;
}

// ------------------------------------------------------------------ summary window

TfrmInadimplencia::TfrmInadimplencia(QWidget* parent)
    : TfrmSimples(parent), qryDados(DM->ADOConnection1), qryRelatorio(DM->ADOConnection1) {
    inadimplencia::IniciaModelos();
    setObjectName(QStringLiteral("frmInadimplencia"));
    setWindowTitle(QStringLiteral("Resumo Inadimplencia "));
    LSV = new QTreeWidget(this);
    LSV->setObjectName(QStringLiteral("LSV"));
    LSV->setRootIsDecorated(false);
    // Stops editing of the cells' text; the tick boxes still answer to clicks.
    LSV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LSV->setHeaderLabels({QStringLiteral("Status da Adimplência"), QStringLiteral("Qt. Vendas"),
                          QStringLiteral("Total"), QStringLiteral("Pago"),
                          QStringLiteral("Pendente"), QStringLiteral("Vencido")});
    LSV->setColumnWidth(0, 180);
    LSV->setColumnWidth(1, 68);
    for (int c = 2; c <= 5; ++c) LSV->setColumnWidth(c, 63);
    LSV->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    rgTIpo = new RadioGroup(QStringLiteral("Tipo Relatório"), this);
    rgTIpo->setObjectName(QStringLiteral("rgTIpo"));
    // The order of the entries has to agree with Analitico, the index the handlers compare with;
    // any other index is treated as the summary.
    rgTIpo->setItems({QStringLiteral("Analítico"), QStringLiteral("Resumo")});
    rgTIpo->setItemIndex(Analitico);
    btnVisualiazar = new QPushButton(QStringLiteral("Visualizar"), this);
    btnVisualiazar->setObjectName(QStringLiteral("btnVisualiazar"));
    btnExcel = new QPushButton(QStringLiteral("Excel"), this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(rgTIpo);
    botoes->addStretch();
    botoes->addWidget(btnVisualiazar);
    botoes->addWidget(btnExcel);
    auto* l = new QVBoxLayout(this);
    l->addWidget(LSV, 1);
    l->addLayout(botoes);
    Liga(btnVisualiazar, &QPushButton::clicked, [this] { btnVisualiazarClick(); });
    Liga(btnExcel, &QPushButton::clicked, [this] { btnExcelClick(); });
    resize(560, 360);
}

// The list is loaded on showing, so Filtro must be filled between construction and ShowModal, as
// btnGerarResumoClick does.
void TfrmInadimplencia::FormShow() {
    TfrmSimples::FormShow();
    MontaStatus();
}

// Overdue is due before the moment the report asks for, read once from the
// server's clock and bound as a value. Each sale of the period sums its own
// instalments, found by its key: a join of the period's sales to the
// instalments may be planned as a read of every instalment when the
// statistics say so, a sale's own sums never are.
QString TfrmInadimplencia::SqlStatus(const TFiltroInadimplencia& filtro) {
    // Makes a subquery that sums one expression over the instalments of the sale in the outer row.
    // It gives null when the sale has none, or when the expression is null for each of them.
    const auto soma = [](const QString& valor) {
        return QStringLiteral("(SELECT SUM(%1) FROM tbgFatura F WHERE F.idVenda = V.idVenda AND "
                              "F.flExcluida = 0)")
                .arg(valor);
    };
    // The inner select gives one row per sale, so COUNT(*) counts sales and not instalments: a
    // sale with three instalments of 100.00 adds 1 to qtTotal and 300.00 to vlTotal. The outer SUM
    // skips nulls, so a sale without instalments adds to the count alone. The CASE has no ELSE for
    // the same reason: paid instalments and those not yet due stay out of vlVencido.
    return QStringLiteral("SELECT X.idStatusAdimplencia, X.nmStatusAdimplencia, X.nnOrdem, "
                          "COUNT(*) AS qtTotal, SUM(X.vlTotal) AS vlTotal, SUM(X.vlPago) AS "
                          "vlPago, SUM(X.vlVencido) AS vlVencido FROM (SELECT "
                          "S.idStatusAdimplencia, S.nmStatusAdimplencia, S.nnOrdem, ") +
           soma(QStringLiteral("F.vlFatura")) + QStringLiteral(" AS vlTotal, ") +
           soma(QStringLiteral("F.vlPago")) + QStringLiteral(" AS vlPago, ") +
           soma(QStringLiteral("CASE WHEN F.dtPago IS NULL AND F.dtVencimento < :agora THEN "
                               "F.vlFatura END")) +
           QStringLiteral(" AS vlVencido ") + origemVendasInadimplencia() +
           QStringLiteral("WHERE 1 = 1") + filtro.Condicoes() +
           QStringLiteral(") X GROUP BY X.idStatusAdimplencia, X.nmStatusAdimplencia, "
                          "X.nnOrdem ORDER BY X.nnOrdem, X.idStatusAdimplencia");
}

void TfrmInadimplencia::MontaStatus() {
    // Sales without instalments (not invoiced yet) still count as sales of
    // their band; replaced instalments are left out of the amounts.
    qryDados.Close();
    // The filter decides which markers the text has, so the parameters of an earlier run are
    // dropped before the new text is set.
    qryDados.Parameters.Clear();
    qryDados.SQL.setText(SqlStatus(Filtro));
    qryDados.ParamByName(QStringLiteral("agora")).Value = Local->DataServidor();
    Filtro.Vincula(qryDados);
    Local->AbreConexao(qryDados);
    // Clearing the list also discards the ticks; the reloaded bands start unticked.
    LSV->clear();
    for (qryDados.First(); !qryDados.Eof(); qryDados.Next()) {
        // Built with the tree as parent, the item adds itself to the list and is owned by it.
        auto* item = new QTreeWidgetItem(LSV);
        item->setText(
                0,
                qryDados.FieldByName(QStringLiteral("nmStatusAdimplencia")).AsString().trimmed());
        // The band's key travels hidden in the first column; Prepara reads it back for the ticked
        // rows.
        item->setData(0, Qt::UserRole,
                      qryDados.FieldByName(QStringLiteral("idStatusAdimplencia")).AsInteger());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Needed even though the box starts empty: Qt draws a tick box only for an item that has a
        // check state.
        item->setCheckState(0, Qt::Unchecked);
        item->setText(1,
                      QString::number(qryDados.FieldByName(QStringLiteral("qtTotal")).AsInteger()));
        item->setTextAlignment(1, Qt::AlignCenter);
        const Currency total = qryDados.FieldByName(QStringLiteral("vlTotal")).AsCurrency();
        const Currency pago = qryDados.FieldByName(QStringLiteral("vlPago")).AsCurrency();
        item->setText(2, dinheiroLista(qryDados.FieldByName(QStringLiteral("vlTotal"))));
        item->setText(3, dinheiroLista(qryDados.FieldByName(QStringLiteral("vlPago"))));
        // Pending is everything invoiced less everything paid, so it includes instalments not yet
        // due, unlike the next column: 1,000.00 invoiced and 400.00 paid leave 600.00 pending, of
        // which perhaps only 200.00 is overdue. The subtraction comes before the rounding.
        item->setText(4, regional::formatGrouped((total - pago).roundedToCents().toDouble(), 2));
        item->setText(5, dinheiroLista(qryDados.FieldByName(QStringLiteral("vlVencido"))));
    }
}

// Gives one row per unpaid instalment past due, with the data of sale, customer and store repeated
// in each. The inner join to tbgFatura leaves out sales with nothing overdue, so a band can show
// fewer sales here than its count in the summary. The ticked bands go through CondicaoIn into the
// text, and :agora, :usuario and the filter's values must be bound before opening.
QString TfrmInadimplencia::SqlAnalitico(const TFiltroInadimplencia& filtro,
                                        const QList<int>& status) {
    // Seller, customer and address are outer joins, so the list holds the same
    // sales as the summary.
    return QStringLiteral("SELECT V.idVenda, V.dtVenda, V.cdVenda, V.flPessoaFisica, ") +
           sqlpessoa::Usuario(QStringLiteral("U"), QStringLiteral("NomeEUsuario")) +
           QStringLiteral(" AS Vendedor, P.nmPessoa, ") + pessoa("nmRazaoSocial") +
           QStringLiteral(", ") + pessoa("flMasculino") + QStringLiteral(", ") +
           pessoa("dtNascimento") + QStringLiteral(", ") + pessoa("cdCPFCNPJ") +
           QStringLiteral(", ") + pessoa("cdRG") +
           QStringLiteral(", P.dsEmail, "
                          "formatarCelular(P.cdTelefoneC1) AS cdTelefoneC1, "
                          "formatarCelular(P.cdTelefoneC2) AS cdTelefoneC2, "
                          "formatarTelefoneFixo(P.cdTelefoneFixo) AS cdTelefoneFixo, "
                          "E.nmLogradouro, P.nnEndereco, P.dsComplemento, ") +
           endereco("nmBairro") + QStringLiteral(", ") + endereco("nmCidade") +
           QStringLiteral(", ") + endereco("sgEstado") + QStringLiteral(", ") +
           endereco("nmEstado") +
           QStringLiteral(", EL.nmEstado AS nmEstadoL, L.nmCidade AS nmCidadeL, L.nmLoja, "
                          "formatarCNPJ(L.cdCNPJ) AS cdCNPJ, "
                          "S.idStatusAdimplencia, S.nmStatusAdimplencia, S.dsStatusAdimplencia, "
                          "S.qtVencidasInicio, S.qtVencidasFim, "
                          "S.qtPagasInicio, S.qtPagasFim, S.nnOrdem, S.cdCor, "
                          "S.flRecuperacaoAcordoPremia, "
                          "F.idFatura, F.idDuplicata, F.idFormaPagamento, F.cdReferencia, "
                          "F.dtVencimento, F.vlFatura, F.vlFaturaTaxa, "
                          "F.prcDesconto, F.dtPago, F.vlPago, F.vlJuros, F.vlDesconto, "
                          "F.idAcordo, F.dtRegistro, 'VENDA' AS tipo ") +
           origemVendasInadimplencia() +
           QStringLiteral("JOIN tbgFatura F ON F.idVenda = V.idVenda AND F.flExcluida = 0 "
                          "JOIN vwLoja L ON L.idLoja = V.idLoja "
                          "LEFT JOIN tbgEstado EL ON EL.idEstado = L.idEstado ") +
           sqlpessoa::JuntaUsuario(QStringLiteral("U"), QStringLiteral("V.idVendedor")) +
           sqlpessoa::JuntaEndereco(QStringLiteral("E"), QStringLiteral("P.idLogradouro")) +
           QStringLiteral("WHERE F.dtPago IS NULL AND F.dtVencimento < :agora") +
           filtro.Condicoes() +
           TFiltroRelatorio::CondicaoIn(QStringLiteral("V.idStatusAdimplencia"), status) +
           // The report groups by store and band inside the store's city, so
           // those come before the sale's date.
           QStringLiteral(" ORDER BY EL.nmEstado, L.nmCidade, L.nmLogradouro, L.nmLoja, V.idLoja, "
                          "S.nnOrdem, S.idStatusAdimplencia, "
                          "V.dtVenda, P.nmPessoa, V.idVenda, F.dtVencimento, F.idFatura");
}

// Uses StatusA as it stands, so Prepara has to collect the ticks first.
void TfrmInadimplencia::MontaRelatorioAnalitico() {
    qryRelatorio.Close();
    qryRelatorio.Parameters.Clear();
    qryRelatorio.SQL.setText(SqlAnalitico(Filtro, StatusA));
    // The clock is read again, not carried over from the summary: an instalment that fell due
    // while the window was open appears here although the Vencido column did not include it.
    qryRelatorio.ParamByName(QStringLiteral("agora")).Value = Local->DataServidor();
    Filtro.Vincula(qryRelatorio);
    Local->AbreConexao(qryRelatorio);
}

using report::ColumnKind;

// Used twice: btnVisualiazarClick hands it to the report, and MontaExcel takes the spreadsheet's
// fields and headings from it, in this order. A change here therefore reaches both outputs.
const report::Columns TfrmInadimplencia::ColunasAnalitico{
        {QStringLiteral("nmLoja"), QStringLiteral("Loja"), ColumnKind::Text},
        {QStringLiteral("nmStatusAdimplencia"), QStringLiteral("Status Adimplência"),
         ColumnKind::Text},
        {QStringLiteral("cdVenda"), QStringLiteral("Cód. Venda"), ColumnKind::Text},
        {QStringLiteral("dtVenda"), QStringLiteral("dt. Venda"), ColumnKind::Date},
        {QStringLiteral("nmPessoa"), QStringLiteral("Cliente"), ColumnKind::Text},
        {QStringLiteral("Tipo"), QStringLiteral("Tipo"), ColumnKind::Text},
        {QStringLiteral("cdCPFCNPJ"), QStringLiteral("CPF/CNPJ"), ColumnKind::Text},
        {QStringLiteral("cdTelefoneC1"), QStringLiteral("Contato 1"), ColumnKind::Text},
        {QStringLiteral("cdTelefoneC2"), QStringLiteral("Contato 2"), ColumnKind::Text},
        {QStringLiteral("nmLogradouro"), QStringLiteral("Endereço"), ColumnKind::Text},
        {QStringLiteral("nnEndereco"), QStringLiteral("Nº Endereço"), ColumnKind::Text},
        {QStringLiteral("nmBairro"), QStringLiteral("Bairro"), ColumnKind::Text},
        {QStringLiteral("nmCidade"), QStringLiteral("Cidade"), ColumnKind::Text},
        {QStringLiteral("nmEstado"), QStringLiteral("Estado"), ColumnKind::Text},
        {QStringLiteral("cdReferencia"), QStringLiteral("Referência"), ColumnKind::Text},
        {QStringLiteral("dtVencimento"), QStringLiteral("Vencimento"), ColumnKind::Date},
        {QStringLiteral("vlfatura"), QStringLiteral("Valor"), ColumnKind::Money}};

// Leaves out cdCor and Cor, which the table for the report carries, so the colours do not become
// spreadsheet columns.
const report::Columns TfrmInadimplencia::ColunasSintetico{
        {QStringLiteral("nmStatusAdimplencia"), QStringLiteral("Status Adimplência"),
         ColumnKind::Text},
        {QStringLiteral("qtVendas"), QStringLiteral("Qt. Venda"), ColumnKind::Integer}};

namespace {

// The synthetic rows with the band's colour as the chart paints it.
std::shared_ptr<report::TableDataSource> sinteticoComCores(const db::Query& q) {
    // The column names must stand in the order in which the values are pushed below: the four
    // fields copied from the query, then the computed Cor.
    auto t = std::make_shared<report::TableDataSource>(QStringList{
            QStringLiteral("idStatusAdimplencia"), QStringLiteral("nmStatusAdimplencia"),
            QStringLiteral("cdCor"), QStringLiteral("qtVendas"), QStringLiteral("Cor")});
    report::QueryDataSource origem(q);
    for (int r = 0; r < origem.rowCount(); ++r) {
        std::vector<report::Value> linha;
        for (const char* c : {"idStatusAdimplencia", "nmStatusAdimplencia", "cdCor", "qtVendas"})
            linha.push_back(origem.value(r, origem.columnIndex(QLatin1String(c))));
        quint32 cor = 0;
        // Index 2 is cdCor by its place in the list of the loop above; reordering that list would
        // read another field as the colour.
        const QString texto = linha[2].isNull() ? QString() : linha[2].toText().trimmed();
        // The condition runs first and fills cor, which CorTela then reads. When TextoParaCor
        // returns false, Cor is an empty string and not the colour of the initial 0.
        linha.emplace_back(recebiveis::TextoParaCor(texto, cor) ? recebiveis::CorTela(cor).name()
                                                                : QString());
        t->appendRow(std::move(linha));
    }
    return t;
}
} // namespace

// Counts sales from the same joins and conditions as SqlStatus, so for the same filter and data
// the figures match the Qt. Vendas column. No instalment is read, hence there is no :agora to
// bind. A band without sales under the filter gives no row.
QString TfrmInadimplencia::SqlSintetico(const TFiltroInadimplencia& filtro) {
    return QStringLiteral("SELECT S.idStatusAdimplencia, S.nmStatusAdimplencia, S.cdCor, "
                          "COUNT(V.idVenda) AS qtVendas ") +
           origemVendasInadimplencia() + QStringLiteral("WHERE 1 = 1") + filtro.Condicoes() +
           QStringLiteral(" GROUP BY S.idStatusAdimplencia, S.nmStatusAdimplencia, S.cdCor, "
                          "S.nnOrdem "
                          "ORDER BY S.nnOrdem, S.idStatusAdimplencia");
}

// The bands ticked in the list play no part here; all bands of the filter are counted. The query
// stays open after the copy into Sintetico, because MontaExcel reads the query itself.
void TfrmInadimplencia::MontaRelatorioSintetico() {
    qryRelatorio.Close();
    qryRelatorio.Parameters.Clear();
    qryRelatorio.SQL.setText(SqlSintetico(Filtro));
    Filtro.Vincula(qryRelatorio);
    Local->AbreConexao(qryRelatorio);
    Sintetico = sinteticoComCores(qryRelatorio);
}

// Runs the query for the chosen kind of report, for both the preview and the spreadsheet. When it
// returns false the message has been shown and qryRelatorio still holds its previous state.
bool TfrmInadimplencia::Prepara() {
    if (rgTIpo->ItemIndex() == Analitico) {
        // Rebuilt on each call, otherwise bands ticked for an earlier report would remain in the
        // list.
        StatusA.clear();
        for (int i = 0; i < LSV->topLevelItemCount(); ++i)
            if (LSV->topLevelItem(i)->checkState(0) == Qt::Checked)
                StatusA << LSV->topLevelItem(i)->data(0, Qt::UserRole).toInt();
        // Stopping here also means that SqlAnalitico is not built from an empty list of bands.
        if (StatusA.isEmpty()) {
            Local->MSG_OK(QStringLiteral("Escolha ao menos um status!"));
            return false;
        }
        MontaRelatorioAnalitico();
    } else {
        MontaRelatorioSintetico();
    }
    return true;
}

// The detailed report is fed straight from the query, the summary from the in-memory copy, since
// only that one has the colour column. Both sources are members and so outlive this handler.
void TfrmInadimplencia::btnVisualiazarClick() {
    if (!Prepara()) return;
    if (rgTIpo->ItemIndex() == Analitico) {
        frxAnalitico.setDataset(QStringLiteral("Analitico"), qryRelatorio);
        frxAnalitico.setColumns(QStringLiteral("Analitico"), ColunasAnalitico);
        TFiltroRelatorio::Visualiza(frxAnalitico, QStringLiteral("InadimplenciaAnalitico.fr3"), {});
    } else {
        frxSintetico.setDataset(QStringLiteral("Sintetico"), Sintetico);
        frxSintetico.setColumns(QStringLiteral("Sintetico"), ColunasSintetico);
        TFiltroRelatorio::Visualiza(frxSintetico, QStringLiteral("InadimplenciaSintetico.fr3"), {});
    }
}

// Runs the query afresh, so the sheet does not depend on a preview having been opened first.
void TfrmInadimplencia::btnExcelClick() {
    if (!Prepara()) return;
    MontaExcel(rgTIpo->ItemIndex() == Analitico);
}

// Writes qryRelatorio for either kind, as Prepara has just loaded it with the rows that analitico
// asks for. Calling it with the other kind would pair the wrong columns with the query.
void TfrmInadimplencia::MontaExcel(bool analitico) {
    // Starts from an empty workbook, so that a second export does not add its sheet to the one
    // before.
    Excel = excel::Workbook();
    excel::Worksheet& planilha = Excel.addSheet();
    planilha.setPaperSize(9);
    // The sheet writes the query's fields by their types, under the headings
    // the report declares.
    QList<TColumnExcel> colunas;
    for (const report::Column& c : analitico ? ColunasAnalitico : ColunasSintetico)
        colunas.append({c.field, c.heading});
    // Column styles are numbered from 1, so the loop includes size() itself: 17 columns for the
    // detailed list and 2 for the summary.
    for (int c = 1; c <= colunas.size(); ++c) {
        excel::Style& s = planilha.columnStyle(c);
        s.fontName = QStringLiteral("Tahoma");
        s.hAlign = excel::HAlign::Left;
    }
    Local->ExportAdoQueryToExcel(3, 1, qryRelatorio, colunas, planilha);
    Local->MostraExcel(Excel, analitico ? QStringLiteral("InadimplenciaAnalitico")
                                        : QStringLiteral("InadimplenciaSintetico"));
}

// ------------------------------------------------------------------ filter dialog

TfrmImpInadimplencia::TfrmImpInadimplencia(QWidget* parent) : TfrmSimples(parent) {
    inadimplencia::IniciaModelos();
    setObjectName(QStringLiteral("frmImpInadimplencia"));
    setWindowTitle(QStringLiteral("Relatório de inadimplencia "));
    FiltroLojas = new TFiltroRelatorio(TFonteLojas::Atribuidas, this);
    cbbRegiao = FiltroLojas->CriaComboRegiao(this, QStringLiteral("-- SEM FILTRO POR REGIAO --"));
    cbbRegiao->setObjectName(QStringLiteral("cbbRegiao"));
    cmbLoja = FiltroLojas->CriaComboLoja(this, QStringLiteral("- TODAS AS LOJAS -"));
    TDefinicaoPeriodo definicao;
    definicao.NomeInicio = QStringLiteral("edtInicio");
    definicao.NomeFim = QStringLiteral("edtFinal");
    definicao.RotuloInicio = QStringLiteral("Vendas do Dia");
    definicao.RotuloFim = QStringLiteral("Ao Dia");
    definicao.MensagemInicio = QStringLiteral("Verifique a Data Inicial Informada!");
    definicao.MensagemFim = QStringLiteral("Verifique a Data Final Informada!");
    TCampoPeriodo* periodo = FiltroLojas->CriaPeriodo(this, definicao);
    // The date fields are made by the period panel; the form only keeps pointers to them, as it
    // does below for the sellers' list and its tick-all box.
    edtInicio = periodo->edtInicio;
    edtFinal = periodo->edtFim;
    // The sellers of the stores listed, all ticked at each reload.
    TListaFiltro* vendedores =
            FiltroLojas->CriaUsuarios(this, QStringLiteral("Vendedor"), QStringLiteral("Vendedor"));
    // Set before FormShow calls Monta, so that it already holds when the lists are loaded.
    vendedores->ComecaMarcada = true;
    vendedores->chkTodos->setText(QStringLiteral("Marcar todos"));
    clbVendedor = vendedores->clb;
    chkVendedor = vendedores->chkTodos;
    CheckBox1 = new QCheckBox(QStringLiteral("Somente clientes negativados"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    btnGerarResumo = new QPushButton(QStringLiteral("Gerar Resumo"), this);
    btnGerarResumo->setObjectName(QStringLiteral("btnGerarResumo"));

    auto* g = new QGridLayout;
    g->addWidget(periodo, 0, 0, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("Região"), this), 2, 0, 1, 2);
    g->addWidget(cbbRegiao, 3, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Loja"), this), 4, 0, 1, 2);
    g->addWidget(cmbLoja, 5, 0, 1, 2);
    g->addWidget(vendedores, 6, 0, 2, 2);
    g->addWidget(CheckBox1, 8, 1);
    g->addWidget(btnGerarResumo, 9, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);

    Liga(btnGerarResumo, &QPushButton::clicked, [this] { btnGerarResumoClick(); });
    resize(440, 520);
}

// The region, store and seller lists are filled on showing and not in the constructor, which only
// creates the controls and lays them out.
void TfrmImpInadimplencia::FormShow() {
    TfrmSimples::FormShow();
    FiltroLojas->Monta();
}

// Copies the choices on the form into the summary's filter before showing it, as that window loads
// its list when it appears. Without a valid period nothing opens.
void TfrmImpInadimplencia::btnGerarResumoClick() {
    const std::optional<TPeriodo> periodo = FiltroLojas->LePeriodo();
    if (!periodo) return;
    // A local object although it has a parent: it is destroyed when the handler returns and then
    // takes itself off the parent's list of children, so it is not deleted twice.
    TfrmInadimplencia resumo(this);
    resumo.Filtro.dtIni = periodo->Inicio;
    resumo.Filtro.dtFim = periodo->Fim;
    // A key of zero or less, here or for the region, switches that condition off in Condicoes.
    resumo.Filtro.idLoja = TGeralControles::ChaveComboBox(cmbLoja);
    resumo.Filtro.idRegiao = TGeralControles::ChaveComboBox(cbbRegiao);
    resumo.Filtro.Vendedores = SelecaoCheckList(clbVendedor).Ids;
    resumo.Filtro.flNegativados = CheckBox1->isChecked();
    // Keeps a copy, because the window and the filter inside it are gone once the handler returns.
    UltimoFiltro = resumo.Filtro;
    Local->ShowModal(resumo);
}
