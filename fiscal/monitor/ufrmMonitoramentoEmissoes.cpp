/*
 * Lists the sales of one store with the state of their fiscal document and prints the same result.
 * A store must be loaded first, by typed code or by pick; Buscar refuses to run without one, then
 * MontaRegistros builds the query, fills the list row by row and counts each row. The query stays
 * open after the fill because the report takes its rows from it, while the total and the sorting
 * work on values kept in the list rows. Loading another store empties both list and query, so
 * neither goes on showing the former store's sales.
 */
#include "ufrmMonitoramentoEmissoes.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/FiltroRelatorio.h"
#include "core/Local.h"
#include "platform/report/Report.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/Regional.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace monitor;

namespace {

// One role, a different number in each column: idVenda in cIcone, the status number in cStatus,
// idPessoa in cCliente and idUsuario in cUsuario.
constexpr int PapelIdEmissao = Qt::UserRole;
// Raw integer of the Currency, set only in cValor; sorting and summing read it instead of the
// formatted text.
constexpr int PapelValor = Qt::UserRole + 1;
// The Icone value as an int in cIcone, since the drawn icon cannot be turned back into its state.
constexpr int PapelIcone = Qt::UserRole + 2;

// Amounts compare as numbers, every other column as text without regard to case.
class ItemEmissao : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // The tree calls this while sorting, and the column comes from the tree (0 for an item outside
    // one). Compared as text, "R$ 1.000,00" would come before "R$ 200,00"; the raw amounts put 200
    // first.
    bool operator<(const QTreeWidgetItem& outro) const override {
        const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (c == TfrmMonitoramentoEmissoes::cValor)
            return data(c, PapelValor).toLongLong() < outro.data(c, PapelValor).toLongLong();
        return text(c).compare(outro.text(c), Qt::CaseInsensitive) < 0;
    }
};

QLabel* rotuloEmissoes(QWidget* pai, const char* nome, const QString& texto) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QLatin1String(nome));
    return l;
}

} // namespace

// The widgets are freed by Qt through their parent; qry is owned by hand and deleted in the
// destructor.
TfrmMonitoramentoEmissoes::TfrmMonitoramentoEmissoes(QWidget* parent)
    : TfrmSimples(parent), qry(new db::Query(DM->ADOConnection1)) {
    IniciaModelos();
    setObjectName(QStringLiteral("frmMonitoramentoEmissoes"));
    setWindowTitle(QStringLiteral("Monitor de emissões fiscais"));
    iedtCdLoja = new TIntegerEdt(this);
    iedtCdLoja->setObjectName(QStringLiteral("iedtCdLoja"));
    iedtCdLoja->setMaxDigitado(9);
    edtLoja = NovoEditLeitura(this, "edtLoja", QStringLiteral("Loja"), 30);
    SpeedButton1 = NovoBotao(this, "SpeedButton1", QStringLiteral("Localizar loja"),
                             QStringLiteral("..."));
    chkFiltroData = NovaCaixa(this, "chkFiltroData", QStringLiteral("Filtrar por data de Venda"));
    Periodo = NovoPeriodo(this, chkFiltroData);
    // These two point at the pickers inside Periodo; they are not widgets of their own.
    dedtIni = Periodo->dtpInicio;
    dedtFim = Periodo->dtpFim;
    chkAutorizadas = NovaCaixa(this, "chkAutorizadas", QStringLiteral("Exibir Vendas Autorizadas"));
    btnBuscar = new QPushButton(QStringLiteral("Buscar"), this);
    btnBuscar->setObjectName(QStringLiteral("btnBuscar"));
    // The titles stand in the order of Coluna, whose values index them: the blank one is cIcone,
    // "Valor " is cValor. A new column has to be added in both places at the same position.
    lsvRegistros = NovaLista(this, "lsvRegistros",
                             {QString(), QStringLiteral("Status"), QStringLiteral("Código"),
                              QStringLiteral("Data Venda"), QStringLiteral("Cliente"),
                              QStringLiteral("Valor "), QStringLiteral("Usuário Grava")});
    lsvRegistros->setColumnWidth(cIcone, 22);
    lsvRegistros->setSelectionMode(QAbstractItemView::SingleSelection);
    // QHeaderView emits sectionClicked only for clickable sections, and Ordena depends on that
    // signal.
    lsvRegistros->header()->setSectionsClickable(true);
    lblAutorizados = rotuloEmissoes(this, "lblAutorizados", QStringLiteral("Autorizados:"));
    lblCancelados = rotuloEmissoes(this, "lblCancelados", QStringLiteral("Cancelados:"));
    lblPendentes = rotuloEmissoes(this, "lblPendentes", QStringLiteral("Pendentes:"));
    lblTotal = rotuloEmissoes(this, "lblTotal", QStringLiteral("TOTAL:"));
    btnVisualizar = new QPushButton(QStringLiteral("Visualizar"), this);
    btnVisualizar->setObjectName(QStringLiteral("btnVisualizar"));

    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Cód:"), this));
    topo->addWidget(iedtCdLoja);
    topo->addWidget(new QLabel(QStringLiteral("Loja:"), this));
    topo->addWidget(edtLoja, 1);
    topo->addWidget(SpeedButton1);
    topo->addWidget(chkFiltroData);
    topo->addWidget(Periodo);
    topo->addWidget(chkAutorizadas);
    topo->addWidget(btnBuscar);
    auto* rodape = new QHBoxLayout;
    // Each counter is paired with the icon its rows carry, so the footer also serves as the legend
    // of the list.
    const std::pair<QLabel*, Icone> contadores[] = {{lblAutorizados, Icone::Autorizado},
                                                    {lblCancelados, Icone::Cancelado},
                                                    {lblPendentes, Icone::Pendente}};
    for (const auto& [l, i] : contadores) {
        auto* figura = new QLabel(this);
        figura->setPixmap(IconeStatus(i).pixmap(16, 16));
        rodape->addWidget(figura);
        rodape->addWidget(l);
    }
    rodape->addStretch(1);
    rodape->addWidget(lblTotal);
    rodape->addWidget(btnVisualizar);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(topo);
    lay->addWidget(lsvRegistros, 1);
    lay->addLayout(rodape);
    resize(1000, 540);

    // Only Enter or a pick loads a store. Buscar works on Loja and not on the text in the code
    // box.
    Liga(iedtCdLoja, &QLineEdit::returnPressed, [this] { MontaLoja(iedtCdLoja->Valor()); });
    Liga(SpeedButton1, &QToolButton::clicked, [this] { escolheLoja(); });
    Liga(btnBuscar, &QPushButton::clicked, [this] { Buscar(); });
    Liga(btnVisualizar, &QPushButton::clicked, [this] { btnVisualizarClick(); });
    connect(lsvRegistros->header(), &QHeaderView::sectionClicked, this,
            [this](int c) { Ordena(c); });
}

TfrmMonitoramentoEmissoes::~TfrmMonitoramentoEmissoes() { delete qry; }

// The pickers are set after the base class's own show step and run from the first of the month to
// today. The tick of the date filter is left as it is.
void TfrmMonitoramentoEmissoes::FormShow() {
    TfrmSimples::FormShow();
    PeriodoPadrao(Periodo);
}

void TfrmMonitoramentoEmissoes::MontaLoja(int cdLoja) {
    // List and query are emptied before the lookup, so a code that finds no store leaves no rows
    // of the previous one behind. Loja is then empty and Buscar refuses until a store is found.
    lsvRegistros->clear();
    qry->Close();
    Loja = MostraLoja(cdLoja, iedtCdLoja, edtLoja);
}

void TfrmMonitoramentoEmissoes::escolheLoja() {
    if (const std::optional<int> cd = EscolheLoja(this)) MontaLoja(*cd);
}

void TfrmMonitoramentoEmissoes::Buscar() {
    if (!Loja || Loja->cdLoja == 0) {
        Local->MSG_OK(QStringLiteral("Informe uma loja para realizar a busca!"));
        iedtCdLoja->setFocus();
        return;
    }
    MontaRegistros();
}

// The document that stands for a sale is its latest one in time: the newest
// issue date, an NF-e before an NFC-e before a coupon of the same moment.
void TfrmMonitoramentoEmissoes::MontaRegistros() {
    qtA = qtC = qtP = 0;
    // The LEFT JOINs keep a sale that lacks customer, user, total or document; COALESCE then gives
    // it status 0, 'PENDENTE' and amount 0. The subquery picks the nrTipo of one document: dated
    // before undated, then the newest, then the highest nrTipo. A sale with a coupon at 10:00 and
    // an NFC-e at 10:05 is therefore judged by the NFC-e. The EXISTS ties the result to the
    // logged-in user's stores in the query itself.
    QString sql = QStringLiteral(
            "SELECT V.idVenda, V.cdVenda, V.dtVenda, L.idLoja, L.nmLoja, P.idPessoa, P.nmPessoa, "
            "U.idUsuario, "
            "COALESCE(D.flNFC, 0) AS flNFC, UPPER(U.NomeEUsuario) AS nmUsuario, "
            "COALESCE(D.nmStatus, 'PENDENTE') AS nmStatus, "
            "COALESCE(D.idStatus, 0) AS idStatus, COALESCE(T.vlFinal, 0) AS ValorVenda, D.nmTipo "
            "FROM tbgVenda V "
            "INNER JOIN tbgLoja L ON L.idLoja = V.idLoja "
            "LEFT JOIN vwUsuario U ON U.idUsuario = V.idUsuario "
            "LEFT JOIN vwPessoa P ON P.idPessoa = V.idPessoa "
            "LEFT JOIN vwVendaTotal T ON T.idVenda = V.idVenda "
            "LEFT JOIN vwDocumentoEmissaoVenda D ON D.idVenda = V.idVenda AND D.nrTipo = ("
            "  SELECT X.nrTipo FROM vwDocumentoEmissaoVenda X WHERE X.idVenda = V.idVenda "
            "  ORDER BY CASE WHEN X.dtDocumento IS NULL THEN 0 ELSE 1 END DESC, X.dtDocumento "
            "DESC, X.nrTipo DESC LIMIT 1) "
            "WHERE L.idLoja = :idLoja "
            "AND EXISTS (SELECT 1 FROM segUsuarioLoja UL WHERE UL.idLoja = L.idLoja AND "
            "UL.idPessoa = :idUsuario)");
    // This condition brings the period's parameters into the text, and Vincula below fills them.
    // Both must depend on the same tick, or the text and the bound values no longer match.
    if (chkFiltroData->isChecked())
        sql += QStringLiteral(" AND ") + TPeriodo::Condicao(QStringLiteral("V.dtVenda"));
    // Unticked, only sales whose joined document has no status stay, which includes sales with no
    // document at all. Ticked, no condition on the status applies.
    if (!chkAutorizadas->isChecked()) sql += QStringLiteral(" AND D.idStatus IS NULL");
    // idVenda settles the order of sales made at the same moment.
    sql += QStringLiteral(" ORDER BY V.dtVenda DESC, V.idVenda DESC");
    qry->Close();
    qry->SQL.setText(sql);
    qry->ParamByName(QStringLiteral("idLoja")).Value = Loja->idLoja;
    qry->ParamByName(QStringLiteral("idUsuario")).Value = Local->idUsuario;
    if (chkFiltroData->isChecked()) Periodo->Le()->Vincula(*qry);
    Local->AbreConexao(*qry);

    lsvRegistros->clear();
    for (; !qry->Eof(); qry->Next()) {
        const int status = qry->FieldByName(QStringLiteral("idStatus")).AsInteger();
        // Pending is the starting value, so a status without a branch below, and the 0 of a sale
        // without document, both end there. Status 5 shows the difference between the branches:
        // with flNFC 1 it is cancelled, otherwise the sale is pending.
        Icone icone = Icone::Pendente;
        if (qry->FieldByName(QStringLiteral("flNFC")).AsInteger() == 1) {
            if (status == 1)
                icone = Icone::Autorizado;
            else if (status == 2 || status == 5)
                icone = Icone::Cancelado;
        } else {
            // A coupon emitted with error (or any status but these) is no
            // valid document: the sale stays pending.
            if (status == 1)
                icone = Icone::Autorizado;
            else if (status == 2)
                icone = Icone::Cancelado;
        }
        // Each row raises exactly one counter, so qtA + qtC + qtP equals the number of rows.
        if (icone == Icone::Autorizado)
            ++qtA;
        else if (icone == Icone::Cancelado)
            ++qtC;
        else
            ++qtP;

        // Giving the tree to the constructor adds the row at once and hands its ownership to the
        // list, whose clear() deletes it.
        auto* item = new ItemEmissao(lsvRegistros);
        item->setIcon(cIcone, IconeStatus(icone));
        item->setData(cIcone, PapelIcone, static_cast<int>(icone));
        item->setData(cIcone, PapelIdEmissao,
                      qry->FieldByName(QStringLiteral("idVenda")).AsInteger());
        item->setText(cStatus, qry->FieldByName(QStringLiteral("nmStatus")).AsString().trimmed());
        item->setData(cStatus, PapelIdEmissao, status);
        item->setText(cCodigo, qry->FieldByName(QStringLiteral("cdVenda")).AsString());
        const db::Field dt = qry->FieldByName(QStringLiteral("dtVenda"));
        item->setText(cDataVenda,
                      dt.IsNull() ? QString()
                                  : dt.AsDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")));
        item->setText(cCliente, qry->FieldByName(QStringLiteral("nmPessoa")).AsString().trimmed());
        item->setData(cCliente, PapelIdEmissao,
                      qry->FieldByName(QStringLiteral("idPessoa")).AsInteger());
        const Currency valor = qry->FieldByName(QStringLiteral("ValorVenda")).AsCurrency();
        item->setText(cValor, Dinheiro(valor));
        // Stored next to the formatted text for operator< and Total(), which would otherwise have
        // to parse "R$ 1.234,50".
        item->setData(cValor, PapelValor, QVariant::fromValue<qint64>(valor.raw()));
        item->setTextAlignment(cValor, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(cUsuario, qry->FieldByName(QStringLiteral("nmUsuario")).AsString().trimmed());
        item->setData(cUsuario, PapelIdEmissao,
                      qry->FieldByName(QStringLiteral("idUsuario")).AsInteger());
    }
    // The loop left the query at its end; it goes back to the first sale and stays open for the
    // report.
    qry->First();
    EscreveContador(lblAutorizados, qtA);
    EscreveContador(lblCancelados, qtC);
    EscreveContador(lblPendentes, qtP);
    // Total() reads the list rows, so it has to come after the loop that fills them.
    lblTotal->setText(QStringLiteral("TOTAL: ") + Dinheiro(Total()));
}

// Adds the raw amounts of all listed rows whatever their icon, so cancelled and pending sales
// count too.
Currency TfrmMonitoramentoEmissoes::Total() const {
    Currency total;
    for (int i = 0; i < lsvRegistros->topLevelItemCount(); ++i)
        total = total +
                Currency::fromRaw(
                        lsvRegistros->topLevelItem(i)->data(cValor, PapelValor).toLongLong());
    return total;
}

void TfrmMonitoramentoEmissoes::Ordena(int coluna) {
    // A click on the current column flips the direction, a click on another starts ascending.
    // ColIndex 0 with OrdAsc false as initial state makes a first click on the icon column
    // ascending as well.
    if (coluna == ColIndex)
        OrdAsc = !OrdAsc;
    else {
        ColIndex = coluna;
        OrdAsc = true;
    }
    // Sorts through ItemEmissao::operator<. Only the list rows move; the query keeps its own
    // order, newest sale first.
    lsvRegistros->sortItems(ColIndex, OrdAsc ? Qt::AscendingOrder : Qt::DescendingOrder);
}

namespace {

using report::ColumnKind;
using namespace Qt::StringLiterals;

// The emissions under their store, as the page groups them.
const report::Columns ColunasEmissoes{{u"nmLoja"_s, u"Loja"_s, ColumnKind::Text},
                                      {u"nmStatus"_s, u"Status CFe"_s, ColumnKind::Text},
                                      {u"cdVenda"_s, u"Código"_s, ColumnKind::Text},
                                      {u"dtVenda"_s, u"Dt. Venda"_s, ColumnKind::DateTime},
                                      {u"nmPessoa"_s, u"Cliente"_s, ColumnKind::Text},
                                      {u"ValorVenda"_s, u"Vl. Venda"_s, ColumnKind::Money},
                                      {u"nmUsuario"_s, u"Funcionário"_s, ColumnKind::Text}};

} // namespace

// The dataset and its columns are tied by the name "Relatorio", so both calls must use the same
// one. Loja may be empty when this is called directly, and the store name is then blank.
void TfrmMonitoramentoEmissoes::PreparaRelatorio(report::Report& rep) {
    const QString periodo = chkFiltroData->isChecked() ? Periodo->Le()->TextoCurto()
                                                       : QStringLiteral("- Todo o período -");
    rep.setDataset(QStringLiteral("Relatorio"), *qry);
    rep.setColumns(QStringLiteral("Relatorio"), ColunasEmissoes);
    TFiltroRelatorio::Carrega(rep, QStringLiteral("AcompanhamentoEmissoes.fr3"),
                              {{QStringLiteral("LOJAVISUALIZA"), Loja ? Loja->nmLoja : QString()},
                               {QStringLiteral("PERIODO"), periodo}});
}

void TfrmMonitoramentoEmissoes::btnVisualizarClick() {
    // Active() is asked first because the query is closed before the first search and after a
    // store change, when there is no result to test for rows.
    if (!qry->Active() || qry->IsEmpty()) {
        Local->MSG_OK(QStringLiteral("Nenhum lançamento localizado!"));
        return;
    }
    report::Report rep;
    PreparaRelatorio(rep);
    rep.showPreview(this);
}
