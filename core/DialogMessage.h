#pragma once
#include "EAbort.h"
// The wait message ("Aguarde" / "Processando ...") shown while a procedure
// runs, and the program's own message dialog with any list of buttons, a
// "Copiar" link and a scrolling message area. Everything runs on the main
// thread; the dialogs go through the dialog seam, so tests answer them.
#include "DialogSeam.h"
#include "platform/db/Exception.h"

#include <QDialog>
#include <QLabel>
#include <QList>
#include <QStringList>
#include <functional>

class QFrame;
class QPushButton;
class QScrollArea;

// The icon of a message dialog.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// A label that knows the width and height of its text in its font, so the
// message dialog can size itself around the message.
class TResizableLabel : public QLabel {
    Q_OBJECT
public:
    explicit TResizableLabel(QWidget* parent = nullptr);
    // Sets the text after measuring it.
    void setCaption(const QString& text);
    int TextWidth() const { return FTextWidth; }
    int TextHeight() const { return FTextHeight; }

protected:
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    int FTextHeight = 0;
    int FTextWidth = 0;

private:
    void measure(const QString& text);
};

// The translucent "Aguarde" panel.
class TWaitForm : public QWidget {
    Q_OBJECT
public:
    explicit TWaitForm(QWidget* owner);
    QFrame* PanelContainer;
    QLabel* LabelMessage;
    QLabel* LabelVersion;
    QLabel* LabelTitle;
};

// The message dialog: title bar of its own, icon, scrolling monospace text,
// one button per caption. It closes only through a button (Esc presses the
// cancel button when there is one).
class TMessageDialog : public QDialog {
    Q_OBJECT
public:
    explicit TMessageDialog(QWidget* owner = nullptr);

    // Builds the dialog for one message. Default and cancel buttons are given
    // by position counted from 1; any other value means none.
    void Build(const QString& AMessage, MsgIcon icon, const QStringList& AButtons, int buttonHeight,
               int minButtonWidth, int ADefaultIndex, int ACancelIndex);
    // The title shown on the dialog; the window caption adds the version.
    void SetTitle(const QString& title);
    // The button at this position (from 0) stands for help: it does not close.
    void SetHelpButton(int index);
    // The text "Copiar" and Ctrl+C put on the clipboard.
    QString CopyText() const;
    // Throws ivelo::Exception when the clipboard cannot be reached.
    void CopyToClipboard();

    // Shows a dialog-style message modally and returns the index (from 0) of
    // the button pressed: the program's own presentation of such a message.
    static int execute(const MessageRequest& r);

    bool CanCloseForm = false;
    QScrollArea* ScrollBoxMsg;
    QLabel* PanelCaption;
    QFrame* PanelButtons;
    TResizableLabel* LabelMessage;
    QLabel* LabelCopy;
    QLabel* ImageIcon;
    QList<QPushButton*> ButtonArray;
    QString ExeVersion;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool handleKey(QKeyEvent* e);
    void layoutParts();
    QString m_message;
    QString m_title;
    QPushButton* m_cancel = nullptr;
    int m_stripWidth = 0;
    QPoint m_dragOffset;
    bool m_dragging = false;
};

// The wait message and the message dialogs, through class methods only.
class TDialogMessage {
public:
    static TDialogMessage* GetInstance();
    // The class is used through its class methods: creating one is refused.
    [[noreturn]] static TDialogMessage* Create();

    // Shows the wait message, or changes its text when one is up ("Processando ..."
    // for a blank text). Other windows are disabled while it is up.
    static TDialogMessage* ShowWaitMessage(const QString& AMessage);
    // Shows it, runs AProc (when given; a result it returns is dropped) and
    // closes it whether AProc ends or throws; the exception goes on to the caller.
    static TDialogMessage* ShowWaitMessage(const QString& AMessage,
                                           const std::function<void()>& AProc);
    // Closes the wait message and drops the keys and clicks made while it was
    // up; harmless when none is up. Waits are not counted: the first close ends it.
    static TDialogMessage* CloseWaitMessage();

    // The message dialog; returns the position (from 1) of the button pressed.
    // Default and cancel buttons count from 1 (another value: none); the help
    // button counts from 0 and does not close the dialog. There is no help
    // viewer here, so the help context and file only travel along. Negative
    // positions centre the dialog.
    static int ShowCustomMessageDialog(const QString& AMessage, const QString& ATitle,
                                       TMsgDlgType ADialogType, const QStringList& AButtons,
                                       int ADefaultIndex, int ACancelIndex, int AHelpIndex,
                                       int AHelpContext, const QString& AHelpFileName,
                                       int APositionX, int APositionY);
    static int ShowCustomMessageDialogPos(const QString& AMessage, const QString& ATitle,
                                          TMsgDlgType ADialogType, const QStringList& AButtons,
                                          int ADefaultIndex, int ACancelIndex, int APositionX,
                                          int APositionY);
    static int ShowMessageDialog(const QString& AMessage, const QString& ATitle,
                                 TMsgDlgType ADialogType, const QStringList& AButtons,
                                 int ADefaultIndex, int ACancelIndex);
    static int ShowMessageDialog(const QString& AMessage, TMsgDlgType ADialogType,
                                 const QStringList& AButtons, int ADefaultIndex, int ACancelIndex);
    // The short forms make their first button the default one.
    static int ShowMessageDialog(const QString& AMessage, const QString& ATitle,
                                 TMsgDlgType ADialogType, const QStringList& AButtons);
    static int ShowMessageDialog(const QString& AMessage, TMsgDlgType ADialogType,
                                 const QStringList& AButtons);
    // Information with one button "&Ok"; the title defaults to the application's.
    static void ShowMessageDialog(const QString& AMessage, const QString& ATitle);
    static void ShowMessageDialog(const QString& AMessage);

    // "&Sim", "&Não", "Cancela" after a beep; true only for "&Sim".
    static bool ConfirmMessage(const QString& AMessage, bool AWarningIcon);
    static bool ConfirmMessage(const QString& AMessage);
    // Error dialog with "&Ok"; a blank text becomes "Error Message".
    static void ShowErrorMessage(const QString& AErrorMessage);
    // ShowErrorMessage, then a silent abort (EAbort) that stops the current action.
    [[noreturn]] static void ShowExceptionDialog(const QString& AErrorMessage);
    [[noreturn]] static void ShowExceptionDialog(const std::exception& AException);

    // "v<major>.<minor>.<release> (<build, 3 digits>) Debug" from the program's
    // version; empty when it has none.
    static QString VersionText();

    TDialogMessage(const TDialogMessage&) = delete;
    TDialogMessage& operator=(const TDialogMessage&) = delete;

private:
    TDialogMessage() = default;
};
