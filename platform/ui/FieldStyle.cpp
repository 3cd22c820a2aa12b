#include "FieldStyle.h"

#include <QLineEdit>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>

namespace ui {

namespace {

// The marker that tells the sheet is already there.
const QLatin1String kMarcaEstiloCampos("/* ivelo-field-style */");

QString estiloCampos() {
    // Read-only: dark text on a cool grey, flat border. Disabled: grey text
    // on a lighter grey with a dotted border, so the two never look alike and
    // neither looks like a white box waiting for input.
    return QString(kMarcaEstiloCampos) + QStringLiteral(R"(
QLineEdit:read-only,
QPlainTextEdit[readOnly="true"], QTextEdit[readOnly="true"], QAbstractSpinBox[readOnly="true"] {
    background-color: #e3e8ef;
    color: #1b1f24;
    border: 1px solid #a9b3c1;
    border-radius: 2px;
    padding: 1px 2px;
}
QLineEdit:disabled, QLineEdit:read-only:disabled,
QPlainTextEdit:disabled, QTextEdit:disabled, QAbstractSpinBox:disabled {
    background-color: #f3f3f3;
    color: #6e6e6e;
    border: 1px dotted #9a9a9a;
    border-radius: 2px;
    padding: 1px 2px;
}
QComboBox:disabled, QCheckBox:disabled, QRadioButton:disabled, QLabel:disabled, QGroupBox:disabled {
    color: #6e6e6e;
}
)");
}

} // namespace

void installFieldStyle() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || app->styleSheet().contains(kMarcaEstiloCampos)) return;
    app->setStyleSheet(app->styleSheet() + QLatin1Char('\n') + estiloCampos());
}

void refreshFieldStyle(QWidget* w) {
    if (!qobject_cast<QPlainTextEdit*>(w) && !qobject_cast<QTextEdit*>(w) &&
        !qobject_cast<QAbstractSpinBox*>(w))
        return;
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

} // namespace ui

namespace ui {

namespace {

constexpr const char* kDicaPropria = "iveloDicaDoTexto";

void mostraInicio(QLineEdit* e) {
    if (!e->isReadOnly()) return;
    e->setCursorPosition(0);
    // The tip is the text only where the text does not fit; a tip of the form's own stays.
    const bool nossa = e->property(kDicaPropria).toBool();
    if (!nossa && !e->toolTip().isEmpty()) return;
    const bool cabe =
            e->fontMetrics().horizontalAdvance(e->text()) <= e->contentsRect().width() - 8;
    e->setToolTip(cabe ? QString() : e->text());
    e->setProperty(kDicaPropria, true);
}

} // namespace

void showFromStart(QWidget* w) {
    auto* e = qobject_cast<QLineEdit*>(w);
    if (!e) return;
    if (!e->property("iveloMostraInicio").toBool()) {
        e->setProperty("iveloMostraInicio", true);
        QObject::connect(e, &QLineEdit::textChanged, e, [e] { mostraInicio(e); });
    }
    mostraInicio(e);
}

} // namespace ui
