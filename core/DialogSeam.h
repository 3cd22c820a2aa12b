#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QDialog;

// The program's title: over its message boxes and in its main window's
// caption. It is not Qt's application display name, which the window system
// would add to every window's title a second time.
QString TituloPrograma();

enum class MsgIcon {
    None,
    Information,
    Warning,
    Error,
    Question,
    Custom /* the application's icon */
};

// How the program's own screen shows a message: a standard message box, or
// the program's message dialog (TMessageDialog: scrolling text, "Copiar",
// any list of buttons). The dialog is a modal form; the box is not.
enum class MsgStyle { Box, Dialog };

// A message box or a custom message dialog.
struct MessageRequest {
    QString title;
    QString text;
    MsgIcon icon = MsgIcon::None;
    // Standard boxes: the ModalResult codes of their buttons (mrOk, mrCancel, mrYes, mrNo).
    QList<int> standardButtons;
    // Custom dialogs: captions; the answer is the index of the button pressed.
    QStringList customButtons;
    int defaultIndex = 0;
    int cancelIndex = -1;
    MsgStyle style = MsgStyle::Box;
    // Dialog style only: the button (index) that does not close the dialog
    // because it stands for help, or -1; the dialog's left and top edges on
    // the screen, -1 to centre it.
    int helpIndex = -1;
    int positionX = -1;
    int positionY = -1;
};

enum class InputKind { Text, Password, OpenFile, SaveFile, Folder };

// An input box or a file or folder chooser.
struct InputRequest {
    InputKind kind = InputKind::Text;
    QString title;
    QString prompt;
    QString initial; // text, or the starting file/folder
    QString filter;  // file choosers: "Descrição (*.ext)"
};

// Every message, question, input box, chooser and modal form of the program
// goes through the responder installed here. The program's own shows real
// windows; a test installs one that answers from a script and records each call.
class DialogResponder {
public:
    virtual ~DialogResponder() = default;
    // Returns the ModalResult of a standard box, or the button index of a custom one.
    virtual int message(const MessageRequest& request) = 0;
    // Shows the dialog modally and returns its result.
    virtual int showModal(QDialog& dialog) = 0;
    // Returns the value, or nothing when the user cancelled.
    virtual std::optional<QString> input(const InputRequest& request) = 0;
};

namespace DialogSeam {
DialogResponder& responder();
// Installs a responder (not owned); nullptr puts the program's own back.
void install(DialogResponder* r);

int message(const MessageRequest& r);
int showModal(QDialog& d);
std::optional<QString> input(const InputRequest& r);

// Called when the first modal form opens (modal forms and dialog-style
// messages; message boxes do not count), before it shows. The wait message
// closes there, so that the form takes its place instead of hiding behind it.
void setModalBeginHandler(std::function<void()> handler);
} // namespace DialogSeam
