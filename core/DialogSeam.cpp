/*
 * Routes each message, input and modal form to the current responder: an installed one, or else a
 * screen responder that shows real Qt windows. The screen responder turns a request into a message
 * box, the program's message dialog, an input box or a file chooser, and turns the user's action
 * back into a code, an index or a text. Modal forms and dialog-style messages pass through a depth
 * counter that raises the modal-begin handler before the outermost one shows. The current
 * responder, the handler and the counter are plain globals with no locking, so calls belong on the
 * main thread.
 */
#include "DialogSeam.h"
#include "DialogMessage.h"
#include "ModalResult.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

QString TituloPrograma() { return QStringLiteral("Óticas Zorvi"); }

namespace {

class ScreenResponder : public DialogResponder {
public:
    int message(const MessageRequest& r) override {
        // Dialog style has its own window and returns a button index; everything below builds a
        // standard box.
        if (r.style == MsgStyle::Dialog) return TMessageDialog::execute(r);
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(r.title.isEmpty() ? TituloPrograma() : r.title);
        // The text is shown as it is: never read as markup, and a carriage
        // return alone breaks the line as it does in the forms' texts.
        box.setTextFormat(Qt::PlainText);
        QString shown = r.text;
        // The pair goes first: "a\r\nb" must give one break, and replacing the lone carriage
        // return first would give two.
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        shown.replace(u'\r', u'\n');
        box.setText(shown);
        switch (r.icon) {
        case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
        case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MsgIcon::Custom: box.setIconPixmap(QApplication::windowIcon().pixmap(32, 32)); break;
        case MsgIcon::None: break;
        }
        // Custom captions win over standardButtons, and the answer is then a position in this list
        // instead of a ModalResult code.
        if (!r.customButtons.isEmpty()) {
            QList<QPushButton*> buttons;
            for (const QString& caption : r.customButtons)
                buttons << box.addButton(caption, QMessageBox::ActionRole);
            // An index outside the list, such as the default -1 of cancelIndex, leaves the choice
            // to Qt.
            if (r.defaultIndex >= 0 && r.defaultIndex < buttons.size())
                box.setDefaultButton(buttons[r.defaultIndex]);
            if (r.cancelIndex >= 0 && r.cancelIndex < buttons.size())
                box.setEscapeButton(buttons[r.cancelIndex]);
            box.exec();
            const int idx = static_cast<int>(
                    buttons.indexOf(static_cast<QPushButton*>(box.clickedButton())));
            // When the clicked button is not one of these, indexOf gives -1 and the caller gets
            // its own cancel index, which may itself be -1.
            return idx >= 0 ? idx : r.cancelIndex;
        }
        QMap<QAbstractButton*, int> codes;
        for (int code : r.standardButtons) {
            QMessageBox::StandardButton sb = QMessageBox::Ok;
            switch (code) {
            case mrOk: sb = QMessageBox::Ok; break;
            case mrCancel: sb = QMessageBox::Cancel; break;
            case mrYes: sb = QMessageBox::Yes; break;
            case mrNo: sb = QMessageBox::No; break;
            case mrAbort: sb = QMessageBox::Abort; break;
            case mrRetry: sb = QMessageBox::Retry; break;
            case mrIgnore: sb = QMessageBox::Ignore; break;
            // An unlisted code shows an Ok button, yet the map below still returns the code that
            // was asked for.
            default: break;
            }
            QAbstractButton* b = box.addButton(sb);
            if (sb == QMessageBox::Yes) b->setText(QStringLiteral("&Sim"));
            if (sb == QMessageBox::No) b->setText(QStringLiteral("&Não"));
            if (sb == QMessageBox::Cancel) b->setText(QStringLiteral("Cancelar"));
            codes.insert(b, code);
        }
        box.exec();
        if (auto it = codes.find(box.clickedButton()); it != codes.end()) return it.value();
        // No known button was clicked, so the mildest answer offered is used: {mrYes, mrNo} gives
        // mrNo, and a list with neither mrCancel nor mrNo gives mrOk.
        return r.standardButtons.contains(mrCancel)
                       ? mrCancel
                       : (r.standardButtons.contains(mrNo) ? mrNo : mrOk);
    }

    int showModal(QDialog& dialog) override { return dialog.exec(); }

    std::optional<QString> input(const InputRequest& r) override {
        QWidget* parent = QApplication::activeWindow();
        switch (r.kind) {
        case InputKind::Text:
        case InputKind::Password: {
            bool ok = false;
            const QString v = QInputDialog::getText(
                    parent, r.title, r.prompt,
                    r.kind == InputKind::Password ? QLineEdit::Password : QLineEdit::Normal,
                    r.initial, &ok);
            // The flag, not the text, tells a cancel: an empty text that was accepted is returned
            // as a value.
            if (!ok) return std::nullopt;
            return v;
        }
        case InputKind::OpenFile: {
            const QString f = QFileDialog::getOpenFileName(parent, r.title, r.initial, r.filter);
            // Qt's choosers report a cancel as an empty path.
            if (f.isEmpty()) return std::nullopt;
            return f;
        }
        case InputKind::SaveFile: {
            const QString f = QFileDialog::getSaveFileName(parent, r.title, r.initial, r.filter);
            if (f.isEmpty()) return std::nullopt;
            return f;
        }
        case InputKind::Folder: {
            const QString f = QFileDialog::getExistingDirectory(parent, r.title, r.initial);
            if (f.isEmpty()) return std::nullopt;
            return f;
        }
        }
        return std::nullopt;
    }
};

ScreenResponder& screen() {
    static ScreenResponder s;
    return s;
}
DialogResponder* g_current = nullptr;
std::function<void()> g_modalBegin;
int g_modalDepth = 0;

// Counts the modal forms open through the seam; the first one to open
// raises the modal-begin handler.
class ModalScope {
public:
    ModalScope() {
        // The depth is raised first, whatever the other tests say, to match the decrement in the
        // destructor. A form opened from another form finds depth 1 and raises nothing, and so
        // does one opened over a modal widget that did not come through the seam.
        if (g_modalDepth++ == 0 && !QApplication::activeModalWidget() && g_modalBegin)
            g_modalBegin();
    }
    ~ModalScope() { --g_modalDepth; }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};

} // namespace

namespace DialogSeam {
DialogResponder& responder() { return g_current ? *g_current : screen(); }
void install(DialogResponder* r) { g_current = r; }
int message(const MessageRequest& r) {
    if (r.style == MsgStyle::Dialog) {
        // The scope lasts until the answer is back, so forms opened meanwhile count as nested.
        ModalScope scope;
        return responder().message(r);
    }
    return responder().message(r);
}
int showModal(QDialog& d) {
    ModalScope scope;
    return responder().showModal(d);
}
std::optional<QString> input(const InputRequest& r) { return responder().input(r); }
void setModalBeginHandler(std::function<void()> handler) { g_modalBegin = std::move(handler); }
} // namespace DialogSeam
