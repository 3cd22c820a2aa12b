/*
 * Fills combos, lists and trees from database queries, reads back what the user picked, clears
 * forms, adds grid columns and wires search edits. Rows pass through one walker that hands over
 * trimmed text and an integer key; the key is stored on the item under a shared role, and the
 * selecting and reading methods look it up there. Key 0 marks the default or generic entry and is
 * also what an item without a key yields. A search edit needs its button moved inside it first,
 * because the Enter handlers look for a button among the direct children of the widget.
 */
#include "GeralControles.h"
#include "Geral.h"
#include "platform/ui/DBGrid.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTreeWidget>

// The cast is unchecked, so an object of this class must always be the base part of a real TGeral.
TGeral& TGeralControles::geral() { return static_cast<TGeral&>(*this); }
const TGeral& TGeralControles::geral() const { return static_cast<const TGeral&>(*this); }

namespace {

// Must stay Qt::UserRole: QComboBox::addItem(text, key) stores its data under that role, and the
// combo lookups read it back through this constant.
constexpr int KeyRole = Qt::UserRole;

int keyOf(const QListWidgetItem* item) { return item->data(KeyRole).toInt(); }
int keyOf(const QTreeWidgetItem* item) { return item->data(0, KeyRole).toInt(); }

QListWidgetItem* addListItem(QListWidget* lb, const QString& text, int key, bool checkable) {
    auto* item = new QListWidgetItem(text, lb);
    item->setData(KeyRole, key);
    if (checkable) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    return item;
}

// Keeps a query's bound grids still while a helper walks its rows.
class QuerySilence {
public:
    explicit QuerySilence(db::Query* q) : m_blocker(q) {}

private:
    QSignalBlocker m_blocker;
};

// Walks the rows from the current one to the last, calling add for each.
template <typename Add>
void eachRow(db::Query* q, const QString& campoChave, const QString& campoTexto, Add add) {
    // Starts wherever the query stands, so the caller positions it first, and leaves it at the
    // end. The row is read before Next moves on; an empty result never calls add.
    while (!q->Eof()) {
        add(q->FieldByName(campoTexto).AsString().trimmed(),
            q->FieldByName(campoChave).AsInteger());
        q->Next();
    }
}

struct Selection {
    QStringList keys, texts, quoted;
    int count = 0;
};

// Builds four lines: keys, texts, flag, quoted texts. The flag is "1" when nothing or everything
// is checked, otherwise someFlag. With keys 3 and 7 checked out of 5 items, the first line is "3,
// 7" and the third is someFlag.
StringList selectionLines(const Selection& s, int total, const QString& someFlag) {
    const bool allOrNone = s.count == 0 || s.count == total;
    return StringList{s.keys.join(QStringLiteral(", ")), s.texts.join(QStringLiteral(", ")),
                      allOrNone ? QStringLiteral("1") : someFlag,
                      s.quoted.join(QStringLiteral(", "))};
}

QString dateTimeText(const QVariant& v, const QString& format) {
    // Text that does not convert directly is retried on its first 19 characters, the length of
    // "2024-03-05T14:30:00", which drops fractions and offsets. A pure time has no date to convert
    // and is formatted as a time; anything else invalid gives empty text.
    QDateTime d = v.toDateTime();
    if (!d.isValid() && v.typeId() == QMetaType::QString)
        d = QDateTime::fromString(v.toString().left(19), Qt::ISODate);
    if (!d.isValid() && v.typeId() == QMetaType::QTime) return v.toTime().toString(format);
    return d.isValid() ? d.toString(format) : QString();
}

const char* const SearchHint = "Pressione Enter para pesquisar...";

// Wires a search edit's focus and Enter to the TGeral handlers.
class SearchEditFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit) return false;
        switch (e->type()) {
        case QEvent::FocusIn: TGeralControles::EditEnter(edit); break;
        case QEvent::FocusOut: TGeralControles::EditExit(edit); break;
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(e);
            // A local copy, because KeyD takes the key by reference; the event itself stays
            // unchanged.
            int key = ke->key();
            TGeralControles::KeyD(edit, key, ke->modifiers());
            break;
        }
        default: break;
        }
        // False lets the edit go on to process the event itself, so focus and typing keep working.
        return false;
    }
};

QAbstractButton* firstButton(QWidget* w) {
    return w ? w->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Qt's own codes for Return and keypad Enter both differ from 13, so a caller passing the plain
// number 13 is accepted as well.
bool isEnter(int key) { return key == 13 || key == Qt::Key_Return || key == Qt::Key_Enter; }

// Index of the first item holding the key; -1 when none does.
int indexOfKey(const QComboBox* c, int key) {
    for (int i = 0; i < c->count(); ++i)
        if (c->itemData(i, KeyRole).toInt() == key) return i;
    return -1;
}

} // namespace

// ---------------------------------------------------------------------- filling

void TGeralControles::MontaComboBox(const QString& TextoPadrao, const QString& CampoChave,
                                    const QString& CampoTexto, QComboBox* CMB, db::Query* QRY,
                                    TComboBoxStyle Style) {
    // Neither refilling the combo nor choosing its first entry notifies handlers. Unlike the list
    // fillers below, this method does not open the query, so it must be open already.
    const QSignalBlocker block(CMB);
    QRY->First();
    CMB->clear();
    CMB->setEditable(Style == csDropDown || Style == csSimple);
    // Added before the rows so that it takes index 0 and becomes the selected entry at the end.
    if (!TextoPadrao.isEmpty()) CMB->addItem(TextoPadrao, 0);
    CMB->setUpdatesEnabled(false);
    {
        // The inner scope ends the silence before the closing First, so whatever that call signals
        // reaches the bound grids.
        QuerySilence silence(QRY);
        eachRow(QRY, CampoChave, CampoTexto,
                [CMB](const QString& text, int key) { CMB->addItem(text, key); });
    }
    CMB->setUpdatesEnabled(true);
    QRY->First();
    CMB->setCurrentIndex(CMB->count() > 0 ? 0 : -1);
}

void TGeralControles::MontaListBox(const QString& CampoChave, const QString& CampoTexto,
                                   QListWidget* LB, db::Query* QRY, bool FechaQuery) {
    QRY->Open();
    LB->clear();
    LB->setUpdatesEnabled(false);
    // Reading a row may throw; without the handler the list would stay frozen with updates off.
    // The exception travels on, and in that case the query is left open even when FechaQuery is
    // set.
    try {
        QuerySilence silence(QRY);
        eachRow(QRY, CampoChave, CampoTexto,
                [LB](const QString& text, int key) { addListItem(LB, text, key, false); });
    } catch (...) {
        LB->setUpdatesEnabled(true);
        throw;
    }
    LB->setUpdatesEnabled(true);
    if (FechaQuery) QRY->Close();
}

void TGeralControles::MontaCheckListBox(const QString& CampoChave, const QString& CampoTexto,
                                        QListWidget* CLB, db::Query* QRY,
                                        const QString& ItemGenerico) {
    QRY->Open();
    CLB->clear();
    // A blank ItemGenerico adds no entry; otherwise it comes first, with key 0 and unchecked.
    if (!ItemGenerico.trimmed().isEmpty()) addListItem(CLB, ItemGenerico, 0, true);
    {
        QuerySilence silence(QRY);
        eachRow(QRY, CampoChave, CampoTexto,
                [CLB](const QString& text, int key) { addListItem(CLB, text, key, true); });
    }
    QRY->Close();
}

void TGeralControles::MontaCheckListView(const QString& CampoChave, const QString& CampoTexto,
                                         QTreeWidget* LSV, db::Query* QRY,
                                         const QString& ItemGenerico, bool MarcarPrimeiroItem) {
    QRY->Open();
    LSV->clear();
    auto add = [LSV](const QString& text, int key, bool checked) {
        auto* item = new QTreeWidgetItem(LSV, QStringList{text});
        item->setData(0, KeyRole, key);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    };
    // MarcarPrimeiroItem affects only the generic entry. When that text is blank the first row
    // from the query is still added unchecked.
    if (!ItemGenerico.trimmed().isEmpty()) add(ItemGenerico, 0, MarcarPrimeiroItem);
    // Lasts until the method returns. The query is left open at its end, unlike in
    // MontaCheckListBox, which closes it.
    QuerySilence silence(QRY);
    eachRow(QRY, CampoChave, CampoTexto,
            [&add](const QString& text, int key) { add(text, key, false); });
}

// -------------------------------------------------------- reading and selecting

int TGeralControles::ChaveComboBox(const QComboBox* CBB) {
    // No selection gives 0, the same answer as the default entry.
    const int i = CBB->currentIndex();
    return i < 0 ? 0 : CBB->itemData(i, KeyRole).toInt();
}

void TGeralControles::LocalizaItemComboBox(QComboBox* CBB, int ItemID) {
    const QSignalBlocker block(CBB);
    // Key 0 selects the first entry whatever its key. Any other key that is not found leaves the
    // combo with no selection, whereas RetornaIndexComboBox answers 0 for it.
    if (ItemID == 0) {
        CBB->setCurrentIndex(CBB->count() > 0 ? 0 : -1);
        return;
    }
    CBB->setCurrentIndex(indexOfKey(CBB, ItemID));
}

int TGeralControles::RetornaIndexComboBox(const QComboBox* cmb, int ItemID) {
    return qMax(0, indexOfKey(cmb, ItemID));
}

// Looks at top-level items without stopping at a match, so the last of several duplicates wins. A
// result of 0 means either the first item or no match.
int TGeralControles::LsvIndex(const QTreeWidget* lsv, int busca) {
    int found = 0;
    for (int i = 0; i < lsv->topLevelItemCount(); ++i)
        if (keyOf(lsv->topLevelItem(i)) == busca) found = i;
    return found;
}

QString TGeralControles::ChavesClb(const QListWidget* CLB) {
    QStringList keys;
    for (int i = 0; i < CLB->count(); ++i)
        if (CLB->item(i)->checkState() == Qt::Checked) keys << QString::number(keyOf(CLB->item(i)));
    return keys.join(QStringLiteral(", "));
}

StringList TGeralControles::RetornaValoresCheckList(const QListWidget* clb, int Indice) {
    Selection s;
    // A negative Indice counts as 0; items before Indice are left out of the result.
    for (int i = qMax(0, Indice); i < clb->count(); ++i) {
        const QListWidgetItem* item = clb->item(i);
        if (item->checkState() != Qt::Checked) continue;
        s.keys << QString::number(keyOf(item));
        s.texts << item->text();
        s.quoted << u'\'' + item->text() + u'\'';
        ++s.count;
    }
    return selectionLines(s, clb->count(), QStringLiteral("2"));
}

StringList TGeralControles::RetornaValoresListView(const QTreeWidget* lsv, int Indice,
                                                   bool flVerificaSeMarcado) {
    Selection s;
    const int total = lsv->topLevelItemCount();
    // Without the check test, every key from Indice on is returned with flag "1"; the two text
    // lines stay empty so that the result still has four lines.
    if (!flVerificaSeMarcado) {
        for (int i = qMax(0, Indice); i < total; ++i)
            s.keys << QString::number(keyOf(lsv->topLevelItem(i)));
        return StringList{s.keys.join(QStringLiteral(", ")), QString(), QStringLiteral("1"),
                          QString()};
    }
    for (int i = qMax(0, Indice); i < total; ++i) {
        const QTreeWidgetItem* item = lsv->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked) continue;
        s.keys << QString::number(keyOf(item));
        s.texts << item->text(0);
        s.quoted << u'\'' + item->text(0) + u'\'';
        ++s.count;
    }
    // A partial selection is flagged "0" here, but "2" in RetornaValoresCheckList, so callers
    // cannot treat the two results alike.
    return selectionLines(s, total, QStringLiteral("0"));
}

void TGeralControles::MarcarDesmarcarCheckListBox(QListWidget* CLB, Qt::CheckState States) {
    // Spares handlers one itemChanged for every item.
    const QSignalBlocker block(CLB);
    for (int i = 0; i < CLB->count(); ++i) CLB->item(i)->setCheckState(States);
    CLB->viewport()->update();
}

// --------------------------------------------------------------------- clearing

void TGeralControles::limpa(QWidget* container, ComboClear combos, const QMetaObject* skipClass,
                            const QString& skipName) {
    // Only direct children are cleared; fields inside a nested panel or group keep their values.
    const QList<QWidget*> children =
            container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        // Also skips classes derived from skipClass.
        if (skipClass && w->metaObject()->inherits(skipClass)) continue;
        if (!skipName.isEmpty() && w->objectName() == skipName) continue;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->clear();
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            // Only combos are cleared silently; edits, check boxes and date fields still emit
            // their change signals.
            const QSignalBlocker block(c);
            if (combos == ComboClear::Empty)
                c->clear();
            else
                c->setCurrentIndex(c->count() > 0 ? 0 : -1);
        } else if (auto* k = qobject_cast<QCheckBox*>(w)) {
            k->setChecked(false);
        } else if (auto* d = qobject_cast<QDateTimeEdit*>(w)) {
            d->setDateTime(geral().DataServidor());
        } else if (auto* l = qobject_cast<QTreeWidget*>(w)) {
            l->clear();
        }
    }
}

void TGeralControles::LimpaGroupBox(QGroupBox* GB) {
    limpa(GB, ComboClear::FirstItem, nullptr, QString());
}

void TGeralControles::LimpaGroupBoxCampos(QGroupBox* GB, const QMetaObject& Ignorar) {
    limpa(GB, ComboClear::FirstItem, &Ignorar, QString());
}

void TGeralControles::LimpaGroupBoxCampos(QGroupBox* GB, const QObject* Ignorar) {
    // The object stands for its whole class: passing one line edit spares all direct line edits in
    // the group, not just that one. Null spares nothing.
    limpa(GB, ComboClear::FirstItem, Ignorar ? Ignorar->metaObject() : nullptr, QString());
}

void TGeralControles::LimpaPanelCampos(QWidget* Panel, const QString& Ignorar) {
    // Unlike the group box variants, this removes the combos' items, so they must be filled again
    // before use.
    limpa(Panel, ComboClear::Empty, nullptr, Ignorar);
}

// ----------------------------------------------------------------- grid columns

void TGeralControles::AdicionaColuna(const QString& Campo, const QString& Titulo, int Tamanho,
                                     TAlignment Alinhamento, DBGrid* Grid, int TipoFormato) {
    db::GridColumn c;
    c.field = Campo;
    c.title = Titulo;
    c.width = Tamanho;
    c.alignment = toQtAlignment(Alinhamento);
    // Types 3 and 4 have no column format; they are rendered by the text functions set below.
    // Unlisted types keep the column's default format.
    switch (TipoFormato) {
    case 1: c.format = db::ColumnFormat::Money; break;
    case 2: c.format = db::ColumnFormat::Date; break;
    case 5: c.format = db::ColumnFormat::YesNo; break;
    default: break;
    }
    Grid->addColumn(c);
    if (Campo.isEmpty()) return;
    if (TipoFormato == 3)
        Grid->setFieldText(Campo, [](const QVariant& v) {
            return dateTimeText(v, QStringLiteral("dd/MM/yyyy HH:mm"));
        });
    else if (TipoFormato == 4)
        Grid->setFieldText(
                Campo, [](const QVariant& v) { return dateTimeText(v, QStringLiteral("HH:mm")); });
    else
        Grid->setFieldText(Campo, nullptr);
}

// ----------------------------------------------------------------- search edits

void TGeralControles::BtnEdit(QLineEdit* Edit, QAbstractButton* Botao) {
    QWidget* parent = Edit->parentWidget();
    // Must run before the button is reparented, while both positions share one parent. The edit
    // grows only if the button overlaps its right edge by one pixel: with x 10 and width 100, a
    // button at 109 and 25 wide makes the edit 125 wide.
    if (Botao->parentWidget() == parent && Edit->x() + Edit->width() == Botao->x() + 1)
        Edit->resize(Edit->width() + Botao->width(), Edit->height());
    // The edit owns the filter and deletes it. Each call installs another one, so call this once
    // per edit, or a single Enter would click the button repeatedly.
    Edit->installEventFilter(new SearchEditFilter(Edit));
    // Makes the button a direct child, which is where KeyD finds it. Reparenting also hides it,
    // hence the show below.
    Botao->setParent(Edit);
    Botao->setToolTip(QStringLiteral("Pesquisar..."));
    // Otherwise the button would inherit the edit's text cursor.
    Botao->setCursor(Qt::ArrowCursor);
    const QRect client = Edit->contentsRect();
    // QRect::right() is the last pixel inside, hence the + 1: for a client area from 0 to 124 the
    // button starts at 100. The position is computed once, so the edit needs its final size
    // beforehand.
    Botao->setGeometry(client.right() - 25 + 1, client.top(), 25, client.height());
    Botao->show();
    // The text stops short of the button.
    QMargins m = Edit->textMargins();
    m.setRight(25);
    Edit->setTextMargins(m);
}

void TGeralControles::EditEnter(QLineEdit* Sender) {
    // The hint becomes the edit's real text, so code reading the edit while it has focus can
    // receive it; EditExit removes it only if it is unchanged.
    if (Sender->text().isEmpty()) Sender->setText(QString::fromUtf8(SearchHint));
}

void TGeralControles::EditExit(QLineEdit* Sender) {
    if (Sender->text() == QString::fromUtf8(SearchHint)) Sender->clear();
}

void TGeralControles::KeyD(QWidget* Sender, int& Key, Qt::KeyboardModifiers Shift) {
    Q_UNUSED(Shift);
    if (!isEnter(Key)) return;
    if (QAbstractButton* b = firstButton(Sender); b && b->isEnabled()) b->click();
}

void TGeralControles::KeyDown(QWidget* Sender, int& Key, Qt::KeyboardModifiers Shift) {
    Q_UNUSED(Shift);
    if (!isEnter(Key)) return;
    // A disabled button stays unpressed: it may be disabled for lack of permission.
    if (QAbstractButton* b = firstButton(Sender); b && b->isEnabled()) b->click();
}

// ----------------------------------------------------------------- payment line

std::unique_ptr<TFormaPagamento> TGeralControles::NovaFormaPagamento() {
    // Each call creates a separate object that the caller owns.
    return std::make_unique<TFormaPagamento>();
}
