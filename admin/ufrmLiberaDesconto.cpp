/*
 * Lets a user give each user group a discount limit in percent and lists the limits now stored in
 * segGrupo. One open query, qryDados, feeds both the list and the combo box, and stays open so
 * that choosing a group can look up its limit without another trip to the database. Choosing in
 * either control ends in cmbGrupoChange, which fills the edit. Saving runs an update on its own
 * query, then reloads everything and selects a row again, so the screen shows what the table
 * holds.
 */
#include "ufrmLiberaDesconto.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/Regional.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <cmath>

namespace {
const QLocale ptBR(QLocale::Portuguese, QLocale::Brazil);

// With nothing selected the key is 0, the same value localizaItemCombo takes to mean "no
// particular group".
int chaveCombo(const QComboBox* c) { return c->currentIndex() < 0 ? 0 : c->currentData().toInt(); }

// Key 0 picks the first entry. A key that isn't in the combo leaves it with no selection, because
// findData then gives -1.
void localizaItemCombo(QComboBox* c, int id) {
    if (id == 0) {
        c->setCurrentIndex(c->count() > 0 ? 0 : -1);
        return;
    }
    c->setCurrentIndex(c->findData(id));
}
} // namespace

TfrmLiberaDesconto::TfrmLiberaDesconto(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmLiberaDesconto"));
    setWindowTitle(QStringLiteral("Desconto por Grupo"));
    resize(511, 359);
    qryDados = new db::Query(DM->ADOConnection1, this);
    qryDados->setObjectName(QStringLiteral("qryDados"));
    qryAlteraGrupo = new db::Query(DM->ADOConnection1, this);
    qryAlteraGrupo->setObjectName(QStringLiteral("qryAlteraGrupo"));

    auto* lay = new QGridLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Grupo do Usuário:"), this), 0, 0);
    cmbGrupo = new QComboBox(this);
    cmbGrupo->setObjectName(QStringLiteral("cmbGrupo"));
    lay->addWidget(cmbGrupo, 1, 0);
    lay->addWidget(new QLabel(QStringLiteral("Desc (%):"), this), 0, 1);
    fedtDesc = new QLineEdit(this);
    fedtDesc->setObjectName(QStringLiteral("fedtDesc"));
    fedtDesc->setAlignment(Qt::AlignRight);
    auto* v = new QDoubleValidator(fedtDesc);
    // The comma is the decimal mark while typing, matching Valor and setValor. No range or number
    // of decimals is set here, so rounding waits until btnAssociarClick.
    v->setLocale(ptBR);
    v->setNotation(QDoubleValidator::StandardNotation);
    fedtDesc->setValidator(v);
    fedtDesc->installEventFilter(this);
    lay->addWidget(fedtDesc, 1, 1);
    btnAssociar = new QPushButton(QStringLiteral("Associar"), this);
    btnAssociar->setObjectName(QStringLiteral("btnAssociar"));
    btnAssociar->setAutoDefault(false);
    lay->addWidget(btnAssociar, 1, 2);
    lsvGrupos = new QTreeWidget(this);
    lsvGrupos->setObjectName(QStringLiteral("lsvGrupos"));
    lsvGrupos->setHeaderLabels({QStringLiteral("Grupo"), QStringLiteral("Prc. Desconto")});
    lsvGrupos->setColumnWidth(0, 200);
    lsvGrupos->setColumnWidth(1, 100);
    lsvGrupos->setRootIsDecorated(false);
    lsvGrupos->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvGrupos->setSelectionMode(QAbstractItemView::SingleSelection);
    lsvGrupos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lay->addWidget(lsvGrupos, 2, 0, 1, 3);
    lay->setRowStretch(2, 1);
    lay->setColumnStretch(0, 1);

    // Qt emits activated only when the user picks an entry, so code that sets the index must call
    // cmbGrupoChange itself.
    Liga(cmbGrupo, &QComboBox::activated, [this] { cmbGrupoChange(); });
    Liga(lsvGrupos, &QTreeWidget::itemSelectionChanged, [this] { lsvGruposChange(); });
    Liga(btnAssociar, &QPushButton::clicked, [this] { btnAssociarClick(); });
}

// Reads the text as Brazilian first, then with the point as decimal mark: "12,5" and "12.5" both
// give 12.5, but "1.234" is already valid Brazilian grouping and gives 1234. Empty or unreadable
// text gives 0.
double TfrmLiberaDesconto::Valor() const {
    const QString t = fedtDesc->text().trimmed();
    if (t.isEmpty()) return 0;
    bool ok = false;
    double v = ptBR.toDouble(t, &ok);
    if (!ok) v = QLocale::c().toDouble(t, &ok);
    return ok ? v : 0;
}

// Drops the thousands points so the text stays plain to edit: 1234.5 is formatted as "1.234,50"
// and shown as "1234,50".
void TfrmLiberaDesconto::setValor(double v) {
    fedtDesc->setText(ptBR.toString(v, 'f', 2).remove(QLatin1Char('.')));
}

bool TfrmLiberaDesconto::eventFilter(QObject* watched, QEvent* event) {
    // A click in the limit selects the whole of it, ready to be typed over.
    if (watched == fedtDesc && event->type() == QEvent::MouseButtonRelease) fedtDesc->selectAll();
    return TfrmSimples::eventFilter(watched, event);
}

void TfrmLiberaDesconto::FormShow() {
    TfrmSimples::FormShow();
    MontaGrupos();
    cmbGrupoChange();
}

void TfrmLiberaDesconto::MontaGrupos() {
    qryDados->Close();
    qryDados->SQL.setText(
            QStringLiteral("SELECT idGrupo, nmGrupo, prcDesconto FROM segGrupo ORDER BY nmGrupo"));
    Local->AbreConexao(*qryDados);
    // Keeps lsvGruposChange from running while the rows are being replaced.
    const QSignalBlocker bl(lsvGrupos);
    lsvGrupos->clear();
    cmbGrupo->clear();
    for (qryDados->First(); !qryDados->Eof(); qryDados->Next()) {
        const int id = qryDados->FieldByName(QStringLiteral("idGrupo")).AsInteger();
        const QString nome = qryDados->FieldByName(QStringLiteral("nmGrupo")).AsString().trimmed();
        const db::Field prc = qryDados->FieldByName(QStringLiteral("prcDesconto"));
        // The stored percentage written as every number of the program is, then " %".
        const QString desconto = prc.IsNull()
                                         ? QStringLiteral("N/D")
                                         : regional::formatGrouped(prc.AsCurrency().toDouble(), 2) +
                                                   QStringLiteral(" %");
        auto* it = new QTreeWidgetItem(lsvGrupos, {nome, desconto.trimmed()});
        // The group's key ties the row to the combo entry, so the two are matched by key and not
        // by name.
        it->setData(0, Qt::UserRole, id);
        cmbGrupo->addItem(nome, id);
    }
    cmbGrupo->setCurrentIndex(cmbGrupo->count() > 0 ? 0 : -1);
}

// Looks the group up in the rows MontaGrupos loaded, so that must have run first. A NULL limit
// shows as 0,00, and a key not found leaves the edit as it was.
void TfrmLiberaDesconto::cmbGrupoChange() {
    if (qryDados->Locate(QStringLiteral("idGrupo"), chaveCombo(cmbGrupo))) {
        const db::Field prc = qryDados->FieldByName(QStringLiteral("prcDesconto"));
        setValor(prc.IsNull() ? 0 : prc.AsFloat());
    }
}

void TfrmLiberaDesconto::lsvGruposChange() {
    const QList<QTreeWidgetItem*> sel = lsvGrupos->selectedItems();
    if (sel.isEmpty()) return;
    localizaItemCombo(cmbGrupo, sel.first()->data(0, Qt::UserRole).toInt());
    cmbGrupoChange();
}

void TfrmLiberaDesconto::btnAssociarClick() {
    // Read before the edit is cleared further down.
    const double v = Valor();
    qryAlteraGrupo->Close();
    qryAlteraGrupo->Parameters.Clear();
    qryAlteraGrupo->SQL.setText(QStringLiteral(
            "UPDATE segGrupo SET prcDesconto = :prcDesconto WHERE idGrupo = :idGrupo"));
    // 0 means no limit set (NULL); any other value is kept with two decimals.
    qryAlteraGrupo->ParamByName(QStringLiteral("prcDesconto")).Value =
            v == 0 ? QVariant() : QVariant(std::round(v * 100.0) / 100.0);
    qryAlteraGrupo->ParamByName(QStringLiteral("idGrupo")).Value = chaveCombo(cmbGrupo);
    QString lembrado;
    // Success means exactly one row reported; any other result shows the error message.
    if (Local->ExecutaComando(*qryAlteraGrupo) == 1) {
        Local->MSG_OK(QStringLiteral("Desconto atualizado com sucesso!"));
        // Taken before the combo is reset and refilled, which would lose the chosen name.
        lembrado = cmbGrupo->currentText().trimmed();
    } else {
        Local->MSG_OK(QStringLiteral("Erro ao atualizar desconto, tente novamente!"), true);
    }
    cmbGrupo->setCurrentIndex(cmbGrupo->count() > 0 ? 0 : -1);
    fedtDesc->clear();
    MontaGrupos();
    for (int i = 0; i < lsvGrupos->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = lsvGrupos->topLevelItem(i);
        // After a failed update the remembered name is empty, which matches at once, so the first
        // row is selected.
        if (it->text(0).startsWith(lembrado)) {
            // Signals are active again here, so this selection runs lsvGruposChange and brings the
            // combo and the edit back to the same group.
            lsvGrupos->setCurrentItem(it);
            it->setSelected(true);
            lsvGrupos->scrollToItem(it);
            break;
        }
    }
}
