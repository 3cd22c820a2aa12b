#include "FieldSizing.h"
#include "NumericEdits.h"

#include <QAbstractSpinBox>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace ui {

namespace {

// Set on a box whose width was chosen from what it holds (capLineEdit).
const char* const kLarguraEscolhidaFieldSizing = "ivelo_larguraEscolhida";

// Qt's internal parts of composite controls (a combo's or spin box's line edit).
bool isInnerPartFieldSizing(const QWidget* w) {
    const QWidget* p = w->parentWidget();
    return (p && (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p))) ||
           w->objectName().startsWith(QLatin1String("qt_"));
}

// The widest number a numeric box is expected to hold.
QString numericSampleFieldSizing(const QLineEdit* e) {
    if (qobject_cast<const TIntegerEdt*>(e)) {
        const int n = e->maxLength() < 32767 ? e->maxLength() : 7;
        return QString(qMax(n, 2), u'0');
    }
    if (auto* d = qobject_cast<const TDecimalEdt*>(e)) {
        // A negative value adds its blank and sign to what can be typed.
        if (d->MaxDigitado() > 0) return QString(d->MaxDigitado() + 2, u'0');
        if (e->maxLength() < 32767) return QString(qMax(e->maxLength(), 3), u'0');
        return QStringLiteral("-00000,") + QString(qMax(d->CasasDecimais(), 0), u'0');
    }
    // Money: up to millions with their points, as the lists show it.
    return QStringLiteral("0.000.000,00");
}

} // namespace

int textWidthForChars(const QWidget* w, int chars) {
    const QFontMetrics fm = w->fontMetrics();
    // Upper-case text is the rule in the registrations: 'N' is an ordinary
    // capital, neither the narrowest nor the widest.
    return fm.horizontalAdvance(QString(qMax(chars, 1), u'N'));
}

int lineEditWidthFor(const QLineEdit* edit, const QString& sample) {
    const QFontMetrics fm = edit->fontMetrics();
    // sizeHint is 17 'x' plus the frame, margins and side buttons: keep the
    // rest and put the sample in place of the x's.
    const int resto = edit->sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x'));
    const int caret = edit->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, edit) + 4;
    return fm.horizontalAdvance(sample) + resto + caret;
}

QString fittingSample(const QLineEdit* edit) {
    if (!edit->inputMask().isEmpty()) {
        // The mask as shown empty, every place (and blank) counted as a digit:
        // a little wider than the widest text it can hold.
        QLineEdit probe;
        probe.setInputMask(edit->inputMask());
        QString s = probe.displayText();
        for (QChar& c : s)
            if (c == u'_' || (!c.isPunct() && !c.isSymbol())) c = u'0';
        return s;
    }
    if (qobject_cast<const TNumericEdtBase*>(edit)) return numericSampleFieldSizing(edit);
    // A few characters (a state's "MG") are sized for wide capitals.
    if (edit->maxLength() <= 5) return QString(edit->maxLength(), u'M');
    if (edit->maxLength() < 32767) return QString(qMin(edit->maxLength(), MaxFittedChars), u'N');
    // Nothing declared (a search box, a code): never squeezed below a short word.
    return QString(MinFittedChars, u'N');
}

void fitLineEdit(QLineEdit* edit, const QString& sample) {
    const QString s = sample.isEmpty() ? fittingSample(edit) : sample;
    if (s.isEmpty()) return;
    const int w = lineEditWidthFor(edit, s);
    if (w > edit->minimumWidth()) edit->setMinimumWidth(w);
    // A cap set before from an old pixel value must not cut the text.
    if (edit->maximumWidth() < w) edit->setMaximumWidth(w);
}

void capLineEdit(QLineEdit* edit, int chars) {
    const QString s = chars > 0 ? QString(chars, u'N') : fittingSample(edit);
    if (s.isEmpty()) return;
    const int justa = lineEditWidthFor(edit, s);
    edit->setMinimumWidth(qMax(edit->minimumWidth(), justa));
    edit->setMaximumWidth(qMax(justa + edit->fontMetrics().horizontalAdvance(QLatin1Char('N')),
                               edit->minimumWidth()));
    edit->setProperty(kLarguraEscolhidaFieldSizing, chars);
}

int comboWidthFor(const QComboBox* combo, const QString& text) {
    const QFontMetrics fm = combo->fontMetrics();
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    const QSize conteudo(fm.horizontalAdvance(text) + fm.horizontalAdvance(QLatin1Char('N')),
                         fm.height());
    return combo->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, conteudo, combo).width();
}

namespace {
// Grows the combo to its widest item among rows first..last.
void fitComboBoxLinhas(QComboBox* combo, int primeira, int ultima) {
    int texto = 0;
    QString maior;
    const QFontMetrics fm = combo->fontMetrics();
    for (int i = primeira; i <= ultima && i < combo->count(); ++i) {
        const int w = fm.horizontalAdvance(combo->itemText(i));
        if (w > texto) {
            texto = w;
            maior = combo->itemText(i);
        }
    }
    if (texto == 0) return;
    const QString teto(MaxFittedChars, u'N');
    if (texto > fm.horizontalAdvance(teto)) maior = teto;
    const int w = comboWidthFor(combo, maior);
    if (w > combo->minimumWidth()) combo->setMinimumWidth(w);
    if (combo->maximumWidth() < w) combo->setMaximumWidth(w);
}
} // namespace

void fitComboBox(QComboBox* combo) {
    fitComboBoxLinhas(combo, 0, combo->count() - 1);
    // Combos are filled again long after the window opened (a store chosen,
    // a record shown): each filling is fitted as it comes.
    static const char* const kAcompanha = "ivelo_comboAcompanhado";
    if (combo->property(kAcompanha).toBool() || !combo->model()) return;
    combo->setProperty(kAcompanha, true);
    QAbstractItemModel* m = combo->model();
    QObject::connect(m, &QAbstractItemModel::rowsInserted, combo,
                     [combo](const QModelIndex&, int primeira, int ultima) {
                         fitComboBoxLinhas(combo, primeira, ultima);
                     });
    QObject::connect(m, &QAbstractItemModel::dataChanged, combo,
                     [combo](const QModelIndex& a, const QModelIndex& b) {
                         fitComboBoxLinhas(combo, a.row(), b.row());
                     });
    QObject::connect(m, &QAbstractItemModel::modelReset, combo,
                     [combo] { fitComboBoxLinhas(combo, 0, combo->count() - 1); });
}

void fitFields(QWidget* root) {
    for (QLineEdit* e : root->findChildren<QLineEdit*>()) {
        if (isInnerPartFieldSizing(e)) continue;
        // A capped box is fitted again to its own sample (the font may have
        // changed since), without the floor of boxes that declare nothing.
        const QVariant escolhida = e->property(kLarguraEscolhidaFieldSizing);
        if (escolhida.isValid())
            capLineEdit(e, escolhida.toInt());
        else
            fitLineEdit(e);
    }
    for (QComboBox* c : root->findChildren<QComboBox*>()) fitComboBox(c);
}

} // namespace ui
