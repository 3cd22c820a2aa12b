/*
 * Reports what the chosen stores have in unpaid booklet instalments, overdue and still to fall due
 * at a base date, once per store and once per city grouped by area. Prepara checks the filters,
 * copies them into members and then runs the two builders, which read those members and not the
 * lists on screen. Both builders share the same sums, conditions and value columns, so their
 * figures are calculated alike. Each reads its query into local rows, sorts them by overdue rate
 * and leaves a table data source that Prepara hands to the report.
 */
#include "ufrmImpRelatorioInadimplencia.h"
#include "CarteiraInadimplencia.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Dialect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace inadimplencia;

namespace {

// Makes the two area lists alike, because MontaAreas fills both with the same columns and
// areasMarcadas reads either.
QTreeWidget* criaListaAreas(QWidget* parent, const QString& nome) {
    auto* l = new QTreeWidget(parent);
    l->setObjectName(nome);
    l->setRootIsDecorated(false);
    l->setHeaderLabels({QStringLiteral("Área"), QStringLiteral("Responsável")});
    return l;
}

// Gives the keys of the ticked areas. An empty result means no restriction by area, as
// condicoesCobranca adds nothing for it.
QList<int> areasMarcadas(const QTreeWidget* lsv) { return SelecaoListView(lsv).Ids; }

// Sets all rows to one state, whatever was ticked before. The lists are flat, so the top-level
// items are all there is to visit.
void marcaAreas(QTreeWidget* lsv, bool marcado) {
    for (int i = 0; i < lsv->topLevelItemCount(); ++i)
        lsv->topLevelItem(i)->setCheckState(0, marcado ? Qt::Checked : Qt::Unchecked);
}

// The four amounts over the counted instalments of a view F joined to its
// payment method FP; the base date plus one day is :dtBaseMaisUm.
const QString SomasCobranca =
        QStringLiteral("SUM(CASE WHEN FP.flEmiteCarne = 0 AND F.dtPago IS NOT NULL THEN F.vlFatura "
                       "END) AS vlFaturado, "
                       "SUM(CASE WHEN FP.flEmiteCarne = 1 AND F.dtPago IS NULL THEN F.vlFatura "
                       "END) AS vlCarteira, "
                       "SUM(CASE WHEN FP.flEmiteCarne = 1 AND F.dtPago IS NULL AND F.dtVencimento "
                       "< :dtBaseMaisUm THEN F.vlFatura END) AS vlVencido, "
                       "SUM(CASE WHEN FP.flEmiteCarne = 1 AND F.dtPago IS NULL AND F.dtVencimento "
                       ">= :dtBaseMaisUm THEN F.vlFatura END) AS vlAVencer ");

// The amounts of one store or city with the rate derived from them. It goes from query to table in
// two steps: le takes it from the current row, acrescenta appends it to a table row after the key
// columns.
struct ValoresCobranca {
    // A sum over no matching instalments comes back as null, and the optional keeps that apart
    // from an amount of zero.
    std::optional<Currency> faturado, carteira, vencido, aVencer;
    std::optional<double> taxa;
    void le(const db::Query& q) {
        faturado = Valor(q.FieldByName(QStringLiteral("vlFaturado")).Value());
        carteira = Valor(q.FieldByName(QStringLiteral("vlCarteira")).Value());
        vencido = Valor(q.FieldByName(QStringLiteral("vlVencido")).Value());
        aVencer = Valor(q.FieldByName(QStringLiteral("vlAVencer")).Value());
        // Overdue set against the whole unpaid portfolio, so it must follow the two reads above.
        // With 1000 unpaid, of which 250 is overdue and 750 still to fall due, a quarter is late.
        taxa = Percentual(vencido, carteira);
    }
    // Appends the five values in the order of ColunasValores. The table matches values to names by
    // position, so both must change together.
    void acrescenta(std::vector<report::Value>& linha) const {
        for (const auto& v : {faturado, carteira, vencido, aVencer})
            linha.push_back(ValorRelatorio(v));
        linha.push_back(ValorRelatorio(taxa));
    }
};

// Names of the value columns in both tables, placed after their own key columns; the last one
// holds the calculated rate, which is not a field of the queries.
const QStringList ColunasValores{QStringLiteral("vlFaturado"), QStringLiteral("vlCarteira"),
                                 QStringLiteral("vlVencido"), QStringLiteral("vlAVencer"),
                                 QStringLiteral("prcAtraso")};

using report::ColumnKind;
using namespace Qt::StringLiterals;

// The figures of a store or a city, as the pages print them.
const report::Columns ColunasCobrancaFiguras{{u"vlCarteira"_s, u"Carteira"_s, ColumnKind::Money},
                                             {u"vlAVencer"_s, u"A Vencer"_s, ColumnKind::Money},
                                             {u"vlVencido"_s, u"Vencido"_s, ColumnKind::Money},
                                             {u"prcAtraso"_s, u"Atraso (%)"_s, ColumnKind::Number}};
// The report declares fewer columns than the table has: idLoja and vlFaturado are in the rows but
// not in this list.
const report::Columns ColunasCobrancaLojas =
        report::Columns{{u"nmLoja"_s, u"Loja"_s, ColumnKind::Text}} + ColunasCobrancaFiguras;
// The cities under their area and its responsible, as grouped on the page.
const report::Columns ColunasCobrancaCidades =
        report::Columns{{u"nmArea"_s, u"Área"_s, ColumnKind::Text},
                        {u"nmUsuario"_s, u"Responsável"_s, ColumnKind::Text},
                        {u"nmCidade"_s, u"Cidade"_s, ColumnKind::Text}} +
        ColunasCobrancaFiguras;

} // namespace

// Builds the controls and their wiring. The area lists and the base date are left empty here and
// are filled when the form is shown.
TfrmImpRelatorioInadimplencia::TfrmImpRelatorioInadimplencia(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Atribuidas, parent), qryDados(DM->ADOConnection1) {
    inadimplencia::IniciaModelos();
    setObjectName(QStringLiteral("frmImpRelatorioInadimplencia"));
    setWindowTitle(QStringLiteral("Inadimplência Cobrança"));
    Filtro->CriaRegioes(this, QStringLiteral("REGIÃO"));
    Filtro->Regioes->RecarregaComTodos = true;
    Filtro->CriaLojas(this, QStringLiteral("LOJAS"));
    Filtro->Lojas->chkTodos->setObjectName(QStringLiteral("chkLoja"));
    lsvAreas = criaListaAreas(this, QStringLiteral("lsvAreas"));
    chkArea = new QCheckBox(QStringLiteral("Marca / Desmarca Todos"), this);
    chkArea->setObjectName(QStringLiteral("chkArea"));
    lsvAreaCall = criaListaAreas(this, QStringLiteral("lsvAreaCall"));
    chkMarcarAreaCall = new QCheckBox(QStringLiteral("Marca / Desmarca Todos"), this);
    chkMarcarAreaCall->setObjectName(QStringLiteral("chkMarcarAreaCall"));
    EdtBase = TFiltroRelatorio::CriaEditData(this, QStringLiteral("EdtBase"));
    cmbOrdem = new QComboBox(this);
    cmbOrdem->setObjectName(QStringLiteral("cmbOrdem"));
    // The order of the entries matters: the builders take index 0 as ascending and anything else
    // as descending. The start value is descending, the highest rates first.
    cmbOrdem->addItems({QStringLiteral("CRESCENTE"), QStringLiteral("DECRESCENTE")});
    cmbOrdem->setCurrentIndex(1);
    CriaVisualizar();
    ArquivoRelatorio = QStringLiteral("InadimplenciaCobranca.fr3");

    // Adding the list and its check box to the layout of the group box makes the box their parent,
    // although both were created on the form.
    auto caixa = [this](const QString& titulo, QTreeWidget* lista, QCheckBox* todos) {
        auto* g = new QGroupBox(titulo, this);
        auto* l = new QVBoxLayout(g);
        l->addWidget(lista, 1);
        l->addWidget(todos);
        return g;
    };
    auto* listas = new QHBoxLayout;
    listas->addWidget(Filtro->Regioes, 1);
    listas->addWidget(Filtro->Lojas, 2);
    listas->addWidget(caixa(QStringLiteral("ÁREAS"), lsvAreas, chkArea), 2);
    listas->addWidget(caixa(QStringLiteral("ÁREAS CALL CENTER"), lsvAreaCall, chkMarcarAreaCall),
                      2);
    auto* opcoes = new QHBoxLayout;
    opcoes->addWidget(new QLabel(QStringLiteral("Data Base:"), this));
    opcoes->addWidget(EdtBase);
    opcoes->addWidget(new QLabel(QStringLiteral("Ordem:"), this));
    opcoes->addWidget(cmbOrdem);
    opcoes->addStretch();
    opcoes->addWidget(btnVisualizar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(listas, 1);
    l->addLayout(opcoes);

    // The clicked signal comes from the user's action and not from setChecked in code, so a change
    // made by the program would leave the ticks in the list alone.
    connect(chkArea, &QCheckBox::clicked, this, [this](bool m) { marcaAreas(lsvAreas, m); });
    connect(chkMarcarAreaCall, &QCheckBox::clicked, this,
            [this](bool m) { marcaAreas(lsvAreaCall, m); });
    resize(980, 520);
}

// Puts the server's date in as the base date, not that of the workstation, and loads the areas
// anew, which clears earlier ticks.
void TfrmImpRelatorioInadimplencia::FormShow() {
    TfrmRelatorio::FormShow();
    EdtBase->setText(Local->dtServidor.date().toString(QStringLiteral("dd/MM/yyyy")));
    MontaAreas();
}

// Loads all areas in one query and deals them out to the two lists by their call center flag, so
// an area appears in one list or the other. An area whose responsible user is not found by the
// join is not listed.
void TfrmImpRelatorioInadimplencia::MontaAreas() {
    qryDados.Close();
    qryDados.Parameters.Clear();
    qryDados.SQL.setText(QStringLiteral(
            "SELECT A.idArea, A.nmArea, A.flCallCenter, U.NomeEUsuario FROM finArea A "
            "JOIN vwUsuario U ON U.idUsuario = A.idFuncionario ORDER BY A.nmArea, A.idArea"));
    Local->AbreConexao(qryDados);
    // Both lists are emptied before the loop, since a second showing of the form would otherwise
    // append the same areas again.
    lsvAreas->clear();
    lsvAreaCall->clear();
    for (qryDados.First(); !qryDados.Eof(); qryDados.Next()) {
        QTreeWidget* lista = qryDados.FieldByName(QStringLiteral("flCallCenter")).AsBoolean()
                                     ? lsvAreaCall
                                     : lsvAreas;
        // Creating the item with the list as parent also inserts it there and gives the list its
        // ownership.
        auto* item = new QTreeWidgetItem(lista);
        item->setText(0, qryDados.FieldByName(QStringLiteral("nmArea")).AsString().trimmed());
        // The key travels with the row in the user role of column 0, the column that also carries
        // the tick.
        item->setData(0, Qt::UserRole, qryDados.FieldByName(QStringLiteral("idArea")).AsInteger());
        item->setText(1, qryDados.FieldByName(QStringLiteral("NomeEUsuario")).AsString().trimmed());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The tick box is drawn once a check state is set, so the state is given explicitly even
        // though the row starts unticked.
        item->setCheckState(0, Qt::Unchecked);
    }
}

namespace {

// The counted instalments: methods that count in the cash, any band but the
// settled one (a sale or duplicata without band counts), of the checked
// stores the user may see, in the checked areas of their stores.
QString condicoesCobranca(const QList<int>& lojas, const QList<int>& areas,
                          const QList<int>& areasCall) {
    // Comparing a null band with 8 gives null, which a WHERE treats as false; turning null into 0
    // is what keeps the instalments without a band.
    QString s = QStringLiteral(" WHERE FP.flContabilizaCaixa = 1 AND "
                               "COALESCE(F.idStatusAdimplencia, 0) <> 8") +
                TFiltroRelatorio::CondicaoIn(QStringLiteral("F.idLoja"), lojas);
    // Each list with ticks adds a condition of its own. When both have ticks, the store must be
    // linked to one of the ticked areas and also to one of the ticked call center areas. EXISTS is
    // used because a join would repeat an instalment for every matching link: a store linked
    // through three cities would count its amounts three times.
    for (const QList<int>* lista : {&areas, &areasCall})
        if (!lista->isEmpty())
            s += QStringLiteral(
                         " AND EXISTS (SELECT 1 FROM finAreaCidade AC WHERE AC.idLoja = F.idLoja") +
                 TFiltroRelatorio::CondicaoIn(QStringLiteral("AC.idArea"), *lista) +
                 QLatin1Char(')');
    return s;
}

} // namespace

// Builds qry with one row per chosen store that the user may see. It reads idLojas, DataBase,
// Areas and AreasCall, so Prepara must have set them.
void TfrmImpRelatorioInadimplencia::MontaRelatorioLojas() {
    db::Query q(DM->ADOConnection1);
    // The amounts are summed per store in a subquery and joined with LEFT JOIN, so a store without
    // counted instalments keeps its row, with null amounts. The join to the visibility view
    // outside the subquery removes the stores the user may not see.
    q.SQL.setText(
            QStringLiteral(
                    "SELECT L.idLoja, L.nmLoja, X.vlFaturado, X.vlCarteira, X.vlVencido, "
                    "X.vlAVencer FROM tbgLoja L "
                    "JOIN vwLojaVisibilidade LV ON LV.idLoja = L.idLoja AND LV.idPessoa = :usuario "
                    "LEFT JOIN (SELECT F.idLoja, ") +
            SomasCobranca +
            QStringLiteral("FROM vwFaturaArea F JOIN finFormaPagamento FP ON FP.idFormaPagamento = "
                           "F.idFormaPagamento") +
            condicoesCobranca(idLojas, Areas, AreasCall) +
            QStringLiteral(" GROUP BY F.idLoja) X ON X.idLoja = L.idLoja WHERE L.idLoja IN ") +
            db::Dialect::inList(idLojas) + QStringLiteral(" ORDER BY L.nmLoja, L.idLoja"));
    q.ParamByName(QStringLiteral("usuario")).Value = Local->idUsuario;
    // Midnight after the base date is the limit, so the whole base day counts as overdue whatever
    // time a due date carries. With a base date of 10 March, an instalment due on 10 March at
    // 15:00 is overdue and one due on 11 March at 00:00 is not.
    q.ParamByName(QStringLiteral("dtBaseMaisUm")).Value =
            QDateTime(DataBase.addDays(1), QTime(0, 0));
    Local->AbreConexao(q);
    struct Linha {
        int idLoja;
        QString nmLoja;
        ValoresCobranca v;
    };
    // The rows are collected first because the rate is worked out after reading and the query
    // cannot sort by it.
    std::vector<Linha> linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        Linha l{q.FieldByName(QStringLiteral("idLoja")).AsInteger(),
                q.FieldByName(QStringLiteral("nmLoja")).AsString().trimmed(),
                {}};
        l.v.le(q);
        linhas.push_back(l);
    }
    // The query delivers the stores by name; this puts them in the order of their rates, in the
    // direction chosen on the form.
    OrdenaPorTaxa(linhas, cmbOrdem->currentIndex() == 0, [](const Linha& l) { return l.v.taxa; });
    // A new table is made for each run, with the two key columns first and the values behind them,
    // the order in which the loop below fills each row.
    qry = std::make_shared<report::TableDataSource>(
            QStringList{QStringLiteral("idLoja"), QStringLiteral("nmLoja")} + ColunasValores);
    for (const Linha& l : linhas) {
        std::vector<report::Value> r{report::Value(l.idLoja), report::Value(l.nmLoja)};
        l.v.acrescenta(r);
        qry->appendRow(std::move(r));
    }
}

// Builds qryRelatorioCidade from the same filters as the store table, grouped by the city of the
// instalment instead of its store.
void TfrmImpRelatorioInadimplencia::MontaRelatorioCidades() {
    // Each city with unpaid booklet instalments, once per area linked to it
    // (a city linked to no area once, with the area empty).
    db::Query q(DM->ADOConnection1);
    // The sums are finished per city before the areas are joined, so the links cannot multiply
    // them; a city linked to two areas shows its full amounts under each. DISTINCT is needed
    // because the link table also holds the store, and a pair of area and city could otherwise
    // come back once per store. Cities with nothing unpaid are dropped, as a comparison with null
    // is not true either.
    q.SQL.setText(
            QStringLiteral(
                    "SELECT A.idArea, A.nmArea, U.idUsuario, U.nmUsuario, C.idCidade, C.nmCidade, "
                    "X.vlFaturado, X.vlCarteira, X.vlVencido, X.vlAVencer FROM tbgCidade C "
                    "JOIN (SELECT F.idCidade, ") +
            SomasCobranca +
            QStringLiteral("FROM vwFaturaCidade F JOIN finFormaPagamento FP ON FP.idFormaPagamento "
                           "= F.idFormaPagamento "
                           "JOIN vwLojaVisibilidade LV ON LV.idLoja = F.idLoja AND LV.idPessoa = "
                           ":usuario") +
            condicoesCobranca(idLojas, Areas, AreasCall) +
            QStringLiteral(" GROUP BY F.idCidade) X ON X.idCidade = C.idCidade "
                           "LEFT JOIN (SELECT DISTINCT idArea, idCidade FROM finAreaCidade) AC ON "
                           "AC.idCidade = C.idCidade "
                           "LEFT JOIN finArea A ON A.idArea = AC.idArea "
                           "LEFT JOIN vwUsuario U ON U.idUsuario = A.idFuncionario "
                           "WHERE X.vlCarteira > 0 OR X.vlVencido > 0 OR X.vlAVencer > 0 "
                           "ORDER BY C.nmCidade, C.idCidade"));
    q.ParamByName(QStringLiteral("usuario")).Value = Local->idUsuario;
    q.ParamByName(QStringLiteral("dtBaseMaisUm")).Value =
            QDateTime(DataBase.addDays(1), QTime(0, 0));
    Local->AbreConexao(q);
    struct Linha {
        // Area and responsible stay variants because they are null for a city linked to no area,
        // and the sort below has to tell that from an empty name.
        QVariant idArea, nmArea, idUsuario, nmUsuario;
        int idCidade;
        QString nmCidade;
        ValoresCobranca v;
    };
    std::vector<Linha> linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        auto campo = [&q](const char* c) { return q.FieldByName(QLatin1String(c)).Value(); };
        Linha l{campo("idArea"),
                campo("nmArea"),
                campo("idUsuario"),
                campo("nmUsuario"),
                q.FieldByName(QStringLiteral("idCidade")).AsInteger(),
                q.FieldByName(QStringLiteral("nmCidade")).AsString().trimmed(),
                {}};
        l.v.le(q);
        linhas.push_back(l);
    }
    // By area (no area first), then by rate in the chosen direction.
    OrdenaPorTaxa(linhas, cmbOrdem->currentIndex() == 0, [](const Linha& l) { return l.v.taxa; });
    // The sort must be stable and come after the one by rate, so that each area keeps its cities
    // in rate order. Rates of 40 in area B, 30 in B and 10 in A end as 10 under A, then 40 and 30
    // under B.
    std::stable_sort(linhas.begin(), linhas.end(), [](const Linha& a, const Linha& b) {
        if (a.nmArea.isNull() != b.nmArea.isNull()) return a.nmArea.isNull();
        const int c = QString::compare(a.nmArea.toString(), b.nmArea.toString());
        if (c != 0) return c < 0;
        // Two areas may share a name; comparing their keys keeps the cities of each together, so
        // that they do not mix into one group.
        return a.idArea.toInt() < b.idArea.toInt();
    });
    // The names must stand in the order in which the loop below pushes the values, with the keys
    // of area, responsible and city ahead of the amounts.
    qryRelatorioCidade = std::make_shared<report::TableDataSource>(
            QStringList{QStringLiteral("idArea"), QStringLiteral("nmArea"),
                        QStringLiteral("idUsuario"), QStringLiteral("nmUsuario"),
                        QStringLiteral("idCidade"), QStringLiteral("nmCidade")} +
            ColunasValores);
    for (const Linha& l : linhas) {
        std::vector<report::Value> r{report::Value::fromVariant(l.idArea),
                                     report::Value::fromVariant(l.nmArea),
                                     report::Value::fromVariant(l.idUsuario),
                                     report::Value::fromVariant(l.nmUsuario),
                                     report::Value(l.idCidade),
                                     report::Value(l.nmCidade)};
        l.v.acrescenta(r);
        qryRelatorioCidade->appendRow(std::move(r));
    }
}

// Validates first and stores afterwards, so a refused request leaves the members of the previous
// one as they were. Stores and a readable base date are required; ticked areas are optional.
bool TfrmImpRelatorioInadimplencia::Prepara() {
    const TSelecaoFiltro lojas = Filtro->SelecaoLojas();
    if (lojas.Vazia()) {
        Local->MSG_OK(QStringLiteral("Informe ao menos uma loja!"), true);
        // Takes the user straight to the list that needs a tick before the request is given up.
        Filtro->Lojas->clb->setFocus();
        return false;
    }
    const auto base = TFiltroRelatorio::LeData(
            EdtBase, QStringLiteral("Verifique a data base para a consulta!"));
    if (!base) return false;
    // From here on the builders work from these members. They must all be set before the first
    // builder is called.
    idLojas = lojas.Ids;
    nmLojas = lojas.Textos.join(QStringLiteral(", "));
    DataBase = *base;
    Areas = areasMarcadas(lsvAreas);
    AreasCall = areasMarcadas(lsvAreaCall);
    MontaRelatorioLojas();
    MontaRelatorioCidades();
    if (qry->rowCount() == 0) {
        Local->MSG_OK(QStringLiteral("Nenhum lançamento localizado!"));
        return false;
    }
    // Each table is registered under the name its columns are declared for; the two names must
    // stay paired, since stores and cities have different columns.
    frxReport.setDataset(QStringLiteral("Relatorio"), qry);
    frxReport.setColumns(QStringLiteral("Relatorio"), ColunasCobrancaLojas);
    frxReport.setDataset(QStringLiteral("RelatorioCidade"), qryRelatorioCidade);
    frxReport.setColumns(QStringLiteral("RelatorioCidade"), ColunasCobrancaCidades);
    // The report prints the base date as its period and the names of all chosen stores as one text
    // separated by commas.
    Variaveis = {{QStringLiteral("PERIODO"), DataBase.toString(QStringLiteral("dd/MM/yyyy"))},
                 {QStringLiteral("LOJAVISUALIZA"), nmLojas}};
    return true;
}
