/*
 * Shows the application's wait window and its message dialogs. The ShowMessageDialog overloads,
 * confirmations and error messages funnel into ShowCustomMessageDialog, which packs a request,
 * passes it to DialogSeam and turns the answer back into a one-based button number.
 * TMessageDialog::execute turns such a request into a modal window that sizes itself to its text.
 * The wait is kept in one process-wide state: ShowWaitMessage freezes the other windows and
 * CloseWaitMessage must follow to undo that. A modal form that begins during a wait closes it
 * through a handler set on DialogSeam.
 */
#include "DialogMessage.h"
#include "DialogSeam.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>
#include <exception>

namespace {

QString appTitle() { return TituloPrograma(); }

// Pairs are replaced before lone carriage returns. In the other order "a\r\nb" would become two
// line breaks instead of one.
QString displayLines(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// The style hint steers Qt to a similar font when the named family is not installed.
QFont namedFont(const QString& family, int pointSize, bool bold = false,
                QFont::StyleHint hint = QFont::SansSerif) {
    QFont f(family, pointSize);
    f.setStyleHint(hint);
    f.setBold(bold);
    return f;
}

// ---------------------------------------------------------------- the wait

struct WaitState {
    // A guarded pointer, so it reads as null once the form is deleted. Null means that no wait is
    // up.
    QPointer<TWaitForm> waitForm;
    QPointer<QWidget> savedForm;    // active when the wait began; gets the focus back
    QPointer<QWidget> lockedWindow; // frozen while the wait is up
    bool windowLocked = false;
    // Holds only the windows this wait disabled itself, so that closing it does not enable one
    // that was already disabled.
    QList<QPointer<QWidget>> disabledWindows;
    // Qt keeps override cursors on a stack. This flag keeps one push matched by one pop.
    bool cursorSet = false;
};

// The single state shared by ShowWaitMessage and CloseWaitMessage, created on first use.
WaitState& waitState() {
    static WaitState s;
    return s;
}

// Eats keyboard and mouse input while the events queued during the wait are
// flushed, so nothing typed or clicked then reaches the forms afterwards.
class InputSwallower : public QObject {
protected:
    // Returning true stops the event before its target sees it. Other events, such as painting, go
    // through normally.
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu: return true;
        default: return false;
        }
    }
};

// The filter sits on the application object, so it covers every window while the queue is drained.
// Events that are not input are still delivered, so slots and paint handlers can run inside this
// call.
void dropQueuedInput() {
    InputSwallower swallower;
    qApp->installEventFilter(&swallower);
    // Timers and sockets wait for the caller's own loop; only what is queued goes now.
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    qApp->removeEventFilter(&swallower);
}

} // namespace

// -------------------------------------------------------------- TResizableLabel

TResizableLabel::TResizableLabel(QWidget* parent) : QLabel(parent) {}

// Measures the text unwrapped, in a rectangle too large to limit it, so only the line breaks in
// the text itself count. The result depends on the current font and leaves out the label's
// margins.
void TResizableLabel::measure(const QString& text) {
    const QFontMetrics fm(font());
    const QRect r =
            fm.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::TextExpandTabs, displayLines(text));
    FTextWidth = r.width();
    FTextHeight = r.height();
}

// Measures and shows the same normalised text, so the size Build reads matches what is drawn.
void TResizableLabel::setCaption(const QString& text) {
    measure(text);
    setText(displayLines(text));
}

// A new font makes the stored size stale, so it is taken again from the current text.
void TResizableLabel::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange) measure(text());
    QLabel::changeEvent(e);
}

// Covers a label whose text did not come through setCaption and so has no size yet.
void TResizableLabel::resizeEvent(QResizeEvent* e) {
    if (FTextWidth == 0 || FTextHeight == 0) measure(text());
    QLabel::resizeEvent(e);
}

// ------------------------------------------------------------------- TWaitForm

TWaitForm::TWaitForm(QWidget* owner) : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
    // The form has no Qt parent even when an owner is given. The owner only decides size and
    // position, and CloseWaitMessage deletes the form.
    setObjectName(QStringLiteral("WaitForm"));
    setProperty("Tag", -99);
    setWindowTitle(appTitle());
    // Only the panel is seen: the rest of the form is see-through, and the
    // panel slightly so.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowOpacity(240.0 / 255.0);
    const QSize client = owner ? QSize(300, 250) : QSize(450, 120);
    setFixedSize(client);

    PanelContainer = new QFrame(this);
    PanelContainer->setObjectName(QStringLiteral("PanelContainer"));
    PanelContainer->setAutoFillBackground(true);
    PanelContainer->setStyleSheet(
            QStringLiteral("QFrame#PanelContainer { background-color: #004080; }"));
    PanelContainer->setFrameShape(owner ? QFrame::NoFrame : QFrame::Box);
    // The panel is always 120 high and centred vertically. With an owner it starts at 250 / 2 - 60
    // = 65, leaving see-through bands above and below; without one it starts at 0 and fills the
    // form.
    PanelContainer->setGeometry(0, client.height() / 2 - 60, client.width(), 120);

    LabelVersion = new QLabel(TDialogMessage::VersionText(), PanelContainer);
    LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
    LabelVersion->setFont(namedFont(QStringLiteral("Tahoma"), 7));
    LabelVersion->setStyleSheet(QStringLiteral("color: white;"));
    LabelVersion->move(8, 5);
    LabelVersion->adjustSize();
    LabelVersion->hide();

    LabelTitle = new QLabel(QStringLiteral("Aguarde"), PanelContainer);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    LabelTitle->setFont(namedFont(QStringLiteral("Tahoma"), 18, true));
    LabelTitle->setStyleSheet(QStringLiteral("color: white;"));
    LabelTitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The title's height depends on the font actually found, so the message label takes what is
    // left. A title 30 high puts the message at 45 with a height of 75.
    const int titleHeight = LabelTitle->sizeHint().height();
    LabelTitle->setGeometry(0, 15, client.width(), titleHeight);

    LabelMessage = new QLabel(QStringLiteral("Processando ..."), PanelContainer);
    LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
    LabelMessage->setFont(namedFont(QStringLiteral("Tahoma"), 12, true));
    LabelMessage->setStyleSheet(QStringLiteral("color: white;"));
    LabelMessage->setAlignment(Qt::AlignCenter);
    LabelMessage->setWordWrap(true);
    // Plain text keeps markup characters in a caller's message from being read as formatting.
    LabelMessage->setTextFormat(Qt::PlainText);
    const int top = 15 + titleHeight;
    LabelMessage->setGeometry(0, top, client.width(), 120 - top);

    // Centred on the owner, or on the screen without one.
    const QRect area = owner ? owner->frameGeometry()
                             : (QGuiApplication::primaryScreen()
                                        ? QGuiApplication::primaryScreen()->availableGeometry()
                                        : QRect(0, 0, 800, 600));
    move(area.center() - QPoint(client.width() / 2, client.height() / 2));
    if (owner && owner->windowHandle()) {
        // winId() forces the native window to exist, since windowHandle() may be null before that.
        // The transient parent then ties the form to its owner for the window manager.
        winId();
        if (windowHandle()) windowHandle()->setTransientParent(owner->windowHandle());
    }
}

// -------------------------------------------------------------- TMessageDialog

namespace {
constexpr int CaptionHeight = 25;
constexpr int IconSize = 32;
} // namespace

// Creates the parts without content or positions. Build supplies text, icon and buttons, and
// layoutParts places everything.
TMessageDialog::TMessageDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("MessageDialog"));
    setFont(namedFont(QStringLiteral("Tahoma"), 9));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xEA, 0xEA, 0xEA));
    setPalette(pal);
    setWindowOpacity(235.0 / 255.0);
    setLayoutDirection(QApplication::layoutDirection());

    PanelCaption = new QLabel(this);
    PanelCaption->setObjectName(QStringLiteral("PanelCaption"));
    PanelCaption->setAlignment(Qt::AlignCenter);
    PanelCaption->setTextFormat(Qt::PlainText);
    PanelCaption->setAutoFillBackground(true);
    PanelCaption->setStyleSheet(QStringLiteral(
            "QLabel#PanelCaption { background-color: #4F4F4F; color: white; font-weight: bold; }"));
    PanelCaption->setCursor(Qt::DragMoveCursor);
    PanelCaption->setFocusPolicy(Qt::NoFocus);
    // The frameless window has no system title bar, so eventFilter watches this label to let it be
    // dragged.
    PanelCaption->installEventFilter(this);

    ImageIcon = new QLabel(this);
    ImageIcon->setObjectName(QStringLiteral("ImageIcon"));
    ImageIcon->setAttribute(Qt::WA_TranslucentBackground);

    PanelButtons = new QFrame(this);
    PanelButtons->setObjectName(QStringLiteral("PanelButtons"));
    PanelButtons->setFrameShape(QFrame::NoFrame);
    PanelButtons->setFocusPolicy(Qt::NoFocus);

    LabelCopy = new QLabel(QStringLiteral("Copiar"), PanelButtons);
    LabelCopy->setObjectName(QStringLiteral("LabelCopy"));
    QFont cf = font();
    cf.setPointSize(7);
    cf.setUnderline(true);
    LabelCopy->setFont(cf);
    LabelCopy->setCursor(Qt::PointingHandCursor);
    LabelCopy->setToolTip(QStringLiteral("Copia a mensagem para a área de transferência"));
    LabelCopy->adjustSize();
    LabelCopy->installEventFilter(this);

    ScrollBoxMsg = new QScrollArea(this);
    ScrollBoxMsg->setObjectName(QStringLiteral("ScrollBoxMsg"));
    ScrollBoxMsg->setFrameShape(QFrame::NoFrame);
    ScrollBoxMsg->setFocusPolicy(Qt::ClickFocus);
    ScrollBoxMsg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBoxMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The label follows the viewport's width. As there is no horizontal scroll bar, long text has
    // to wrap and is reached by scrolling down.
    ScrollBoxMsg->setWidgetResizable(true);
    ScrollBoxMsg->setFont(
            namedFont(QStringLiteral("Lucida Sans Typewriter"), 10, false, QFont::TypeWriter));
    ScrollBoxMsg->viewport()->setAutoFillBackground(false);
    // Both are watched because keys go to the scroll area when it has the focus, while wheel
    // events arrive at its viewport.
    ScrollBoxMsg->installEventFilter(this);
    ScrollBoxMsg->viewport()->installEventFilter(this);

    // Created without a parent because setWidget below takes ownership of it.
    LabelMessage = new TResizableLabel;
    LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
    LabelMessage->setTextFormat(Qt::PlainText);
    LabelMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelMessage->setContentsMargins(3, 3, 3, 3);
    LabelMessage->setTextInteractionFlags(Qt::NoTextInteraction);
    LabelMessage->setAutoFillBackground(false);
    ScrollBoxMsg->setWidget(LabelMessage);
    // Has to be set before Build measures the message, since the dialog's size is derived from
    // this font.
    LabelMessage->setFont(ScrollBoxMsg->font());

    ExeVersion = TDialogMessage::VersionText();
}

// Fills the dialog and fixes its size. The default and cancel indexes are one-based, and 0 matches
// no button. SetHelpButton works on the buttons made here, so it has to come afterwards.
void TMessageDialog::Build(const QString& AMessage, MsgIcon icon, const QStringList& AButtons,
                           int buttonHeight, int minButtonWidth, int ADefaultIndex,
                           int ACancelIndex) {
    m_message = AMessage;
    QStyle* st = style();
    QIcon ic;
    switch (icon) {
    case MsgIcon::Warning: ic = st->standardIcon(QStyle::SP_MessageBoxWarning); break;
    case MsgIcon::Error: ic = st->standardIcon(QStyle::SP_MessageBoxCritical); break;
    case MsgIcon::Information: ic = st->standardIcon(QStyle::SP_MessageBoxInformation); break;
    case MsgIcon::Question: ic = st->standardIcon(QStyle::SP_MessageBoxQuestion); break;
    case MsgIcon::Custom: ic = QApplication::windowIcon(); break;
    case MsgIcon::None: break;
    }
    // With no icon the label stays empty, but layoutParts still keeps its column free.
    if (!ic.isNull()) ImageIcon->setPixmap(ic.pixmap(IconSize, IconSize));
    LabelMessage->setCaption(AMessage);

    // The 6 is the 3 pixel margin on both sides, which TextWidth() does not include.
    const int labelWidth = LabelMessage->TextWidth() + 6; // with its margins
    const int labelHeight = LabelMessage->TextHeight() + 6;
    // Icon, label and gaps, but at least 250. A label 106 wide gives 32 + 106 + 16 = 154, so 250
    // is used.
    const int contentWidth = qMax(IconSize + labelWidth + 16, 250);
    m_stripWidth = LabelCopy->width() + 10;

    // Drops the buttons of an earlier call. m_cancel is cleared too, as it would otherwise point
    // to a deleted button.
    qDeleteAll(ButtonArray);
    ButtonArray.clear();
    m_cancel = nullptr;
    const QFontMetrics fm(font());
    for (int i = 0; i < AButtons.size(); ++i) {
        auto* b = new QPushButton(AButtons[i], PanelButtons);
        b->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        QFont bf = b->font();
        bf.setBold(false);
        bf.setItalic(false);
        bf.setUnderline(false);
        b->setFont(bf);
        // The tag is the one-based result handed to done(). SetHelpButton changes it to 0, which
        // keeps the dialog open.
        b->setProperty("Tag", i + 1);
        // In a QDialog an auto-default button becomes the default when it gets the focus. Turning
        // that off leaves only the button chosen below as the default.
        b->setAutoDefault(false);
        // The ampersand only marks the shortcut letter and is not drawn, so "&Sim" is measured as
        // "Sim".
        QString plain = AButtons[i];
        plain.remove(u'&');
        b->resize(qMax(fm.horizontalAdvance(plain) + 20, minButtonWidth), buttonHeight);
        if (i + 1 == ADefaultIndex) {
            b->setDefault(true);
            b->setFocus();
        }
        if (i + 1 == ACancelIndex) m_cancel = b;
        b->installEventFilter(this);
        // The flag is set before done() because closeEvent refuses to close without it. The tag is
        // read at the click and not captured, so a later SetHelpButton still takes effect.
        connect(b, &QPushButton::clicked, this, [this, b] {
            CanCloseForm = true;
            const int tag = b->property("Tag").toInt();
            if (tag != 0) done(tag);
        });
        m_stripWidth += b->width() + 4;
        ButtonArray << b;
    }

    // The largest dialog: the work area, less the taskbar's thickness once
    // more on its side, less a margin.
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect full = screen ? screen->geometry() : QRect(0, 0, 800, 600);
    const QRect avail = screen ? screen->availableGeometry() : full;
    // On a 1920 x 1080 screen with a 40 pixel taskbar at the bottom, the width limit is 1920 - 0 -
    // 64 = 1856 and the height limit 1040 - 40 - 32 = 968.
    const int maxW = avail.width() - (full.width() - avail.width()) - 64;
    const int maxH = avail.height() - (full.height() - avail.height()) - 32;
    // Leaves 8 pixels above and below the buttons, matching the top of 8 used in layoutParts.
    const int buttonPanel = buttonHeight + 16;

    const int clientW = qMin(qMax(contentWidth, m_stripWidth) + 32, maxW);
    int shownLabelHeight = labelHeight;
    // Can hold only when the screen limit has cut the width, because contentWidth already includes
    // the whole label. The wrap width leaves out 80 pixels: 64 for the icon column and 16 on the
    // right.
    if (clientW < labelWidth) {
        LabelMessage->setWordWrap(true);
        LabelMessage->setMaximumWidth(clientW - 80);
        LabelMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        shownLabelHeight = LabelMessage->heightForWidth(clientW - 80);
    } else {
        LabelMessage->setWordWrap(false);
        // Lifts a width limit that an earlier Build may have set.
        LabelMessage->setMaximumWidth(QWIDGETSIZE_MAX);
        LabelMessage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // With 25 pixel buttons the panel is 41 high. A label 22 high then gives 25 + 41 + 22 + 32 +
    // 32 = 152, unless the screen limit is lower.
    const int clientH = qMin(qMax(CaptionHeight + buttonPanel + IconSize,
                                  CaptionHeight + buttonPanel + shownLabelHeight + 32) +
                                     32,
                             maxH);
    // layoutParts reads the panel's height back, so it must be set before the resize and the call
    // below.
    PanelButtons->setFixedHeight(buttonPanel);
    setFixedSize(clientW, clientH);
    // Called directly because the buttons are new even when the size stays the same and no resize
    // event comes.
    layoutParts();
}

// Places every part from the dialog's current size and holds no state of its own, so it can be run
// again at will.
void TMessageDialog::layoutParts() {
    const int w = width();
    const int h = height();
    const int buttonPanel = PanelButtons->height();
    PanelCaption->setGeometry(0, 0, w, CaptionHeight);
    ImageIcon->setGeometry(16, CaptionHeight + 16, IconSize, IconSize);
    PanelButtons->setGeometry(0, h - buttonPanel, w, buttonPanel);
    LabelCopy->move(16, (buttonPanel - LabelCopy->height()) / 2);
    // Takes the space between caption and buttons. A dialog 152 high with a 41 pixel panel leaves
    // 152 - 25 - 16 - 41 - 8 = 62. qMax prevents a negative size when the dialog is smaller than
    // its fixed parts.
    ScrollBoxMsg->setGeometry(64, CaptionHeight + 16, qMax(0, w - 64),
                              qMax(0, h - CaptionHeight - 16 - buttonPanel - 8));
    // Centres the copy link and buttons as one strip, then skips the link's share. With a link 30
    // wide and one button of 75 the strip is 30 + 10 + 79 = 119, so in a width of 282 the button
    // starts at 30 + 81 + 10 = 121.
    int left = LabelCopy->width() + (w - m_stripWidth) / 2 + 10;
    for (QPushButton* b : ButtonArray) {
        b->move(left, 8);
        left += b->width() + 6;
    }
}

void TMessageDialog::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    layoutParts();
}

// The caption bar shows the bare title, while the window title also carries the version when both
// are present. CopyText uses the window title, so copied text includes the version.
void TMessageDialog::SetTitle(const QString& title) {
    m_title = title;
    PanelCaption->setText(title);
    setWindowTitle(!ExeVersion.isEmpty() && !title.isEmpty()
                           ? ExeVersion + QStringLiteral(" - ") + title
                           : title);
}

// This index is zero-based, unlike those of Build. Any value outside the list, such as -1, leaves
// all buttons as they are.
void TMessageDialog::SetHelpButton(int index) {
    if (index >= 0 && index < ButtonArray.size()) ButtonArray[index]->setProperty("Tag", 0);
}

// Builds the text from the message as it was passed in, not as displayed. Buttons lose their
// shortcut marks, so "&Sim" and "&Não" become "|Sim|   |Não|" with trailing spaces.
QString TMessageDialog::CopyText() const {
    const QString dashes(80, u'-');
    const QString nl = QStringLiteral("\n");
    QString buttons;
    for (const QPushButton* b : ButtonArray) {
        QString c = b->text();
        c.remove(u'&');
        buttons += u'|' + c + u'|' + QStringLiteral("   ");
    }
    return dashes + nl + QFileInfo(QCoreApplication::applicationFilePath()).fileName() +
           QStringLiteral(" -> ") + windowTitle() + nl + dashes + nl + m_message + nl + dashes +
           nl + buttons + nl + dashes;
}

// May throw. Both callers run inside Qt event handling, which exceptions must not cross, so they
// catch it and show the message instead.
void TMessageDialog::CopyToClipboard() {
    const QString text = CopyText();
    QClipboard* cb = QGuiApplication::clipboard();
    if (!cb)
        throw ivelo::Exception(QStringLiteral("Não foi possível acessar a área de transferência."));
    cb->setText(text);
}

// CanCloseForm becomes true only through a button click, so closing the window by other means is
// refused until then.
void TMessageDialog::closeEvent(QCloseEvent* e) {
    if (CanCloseForm)
        e->accept();
    else
        e->ignore();
}

void TMessageDialog::reject() {
    // Esc and the close command work only through a cancel button.
    if (m_cancel) m_cancel->click();
}

// Returns true when the key was used up. It serves both keyPressEvent and eventFilter, so the
// shortcuts work wherever the focus is in the dialog.
bool TMessageDialog::handleKey(QKeyEvent* e) {
    QScrollBar* bar = ScrollBoxMsg->verticalScrollBar();
    // Other modifier bits, such as the keypad one, are masked out so that they do not spoil the
    // comparisons below.
    const Qt::KeyboardModifiers mods =
            e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::ControlModifier) {
        switch (e->key()) {
        case Qt::Key_C:
            QApplication::beep();
            try {
                CopyToClipboard();
            } catch (const std::exception& ex) {
                TDialogMessage::ShowErrorMessage(ivelo::exceptionMessage(ex));
            }
            return true;
        case Qt::Key_Home: bar->setValue(bar->minimum()); return true;
        case Qt::Key_End: bar->setValue(bar->maximum()); return true;
        default: return false;
        }
    }
    // Buttons would use the arrow keys to move the focus among themselves. Here the keys scroll
    // the message instead.
    if (mods == Qt::NoModifier && (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up)) {
        ScrollBoxMsg->setFocus();
        bar->setValue(bar->value() +
                      (e->key() == Qt::Key_Down ? bar->singleStep() : -bar->singleStep()));
        return true;
    }
    return false;
}

void TMessageDialog::keyPressEvent(QKeyEvent* e) {
    if (handleKey(e)) return;
    QDialog::keyPressEvent(e);
}

// Returning true ends an event here. Everything else goes to the base class and then to the
// watched widget.
bool TMessageDialog::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress && watched != LabelCopy && watched != PanelCaption) {
        // The dialog sees the keys before its buttons and its message area do.
        if (handleKey(static_cast<QKeyEvent*>(e))) return true;
    }
    if (watched == LabelCopy && e->type() == QEvent::MouseButtonRelease) {
        try {
            CopyToClipboard();
        } catch (const std::exception& ex) {
            TDialogMessage::ShowErrorMessage(ivelo::exceptionMessage(ex));
        }
        return true;
    }
    if (watched == PanelCaption) {
        // The caption bar moves the window, as a title bar does.
        auto* me = static_cast<QMouseEvent*>(e);
        // The cast above is made for any event type, so the type must be tested before me is read.
        if (e->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
            m_dragging = true;
            // Remembers where in the window it was grabbed. Grabbed at (510, 310) with the window
            // at (500, 300), the offset is (10, 10), and moving the cursor to (600, 400) puts the
            // window at (590, 390).
            m_dragOffset = me->globalPosition().toPoint() - frameGeometry().topLeft();
            return true;
        }
        if (e->type() == QEvent::MouseMove && m_dragging) {
            move(me->globalPosition().toPoint() - m_dragOffset);
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) m_dragging = false;
    }
    if (watched == ScrollBoxMsg->viewport() && e->type() == QEvent::Wheel) {
        // One increment per notch of the wheel.
        auto* we = static_cast<QWheelEvent*>(e);
        QScrollBar* bar = ScrollBoxMsg->verticalScrollBar();
        // Qt reports 120 units for one notch. A delta of 240 is two notches away from the user and
        // moves the bar up by two single steps.
        const int notches = we->angleDelta().y() / 120;
        if (notches != 0) bar->setValue(bar->value() - notches * bar->singleStep());
        // Handled here so that the scroll area does not scroll a second time by its own rule.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

// Runs one request modally and returns a zero-based button index. The request counts from 0 and
// Build from 1, so adding 1 also turns -1, meaning none, into 0.
int TMessageDialog::execute(const MessageRequest& r) {
    TMessageDialog dlg(nullptr);
    dlg.Build(r.text, r.icon, r.customButtons, 25, 75, r.defaultIndex + 1, r.cancelIndex + 1);
    QString title = r.title.trimmed();
    if (title.isEmpty()) title = appTitle().trimmed();
    dlg.SetTitle(title);
    dlg.SetHelpButton(r.helpIndex);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    // Needs the final size, so it comes after Build.
    QPoint pos = area.center() - QPoint(dlg.width() / 2, dlg.height() / 2);
    // With both coordinates negative the dialog is centred on the active window, if there is one.
    // Otherwise each coordinate that is given replaces the screen-centred one: (100, -1) sets the
    // left edge to 100 and keeps the vertical centring.
    if (r.positionX < 0 && r.positionY < 0) {
        if (QWidget* owner = QApplication::activeWindow())
            pos = owner->frameGeometry().center() - QPoint(dlg.width() / 2, dlg.height() / 2);
    } else {
        if (r.positionX >= 0) pos.setX(r.positionX);
        if (r.positionY >= 0) pos.setY(r.positionY);
    }
    dlg.move(pos);
    dlg.raise();
    dlg.activateWindow();
    const int tag = dlg.exec();
    // A click on the third button gives tag 3 and returns 2. A dialog that ended without a
    // button's tag counts as cancelled.
    return tag >= 1 ? tag - 1 : r.cancelIndex;
}

// -------------------------------------------------------------- TDialogMessage

TDialogMessage* TDialogMessage::GetInstance() {
    // The object carries no wait data; that lives in waitState(). Callers must not delete the
    // returned pointer.
    static TDialogMessage instance;
    return &instance;
}

// Always throws, which directs callers to GetInstance.
TDialogMessage* TDialogMessage::Create() {
    throw ivelo::Exception(QStringLiteral(
            "O método \"Create\" da classe não pode ser usado, utilize \"GetInstance\"."));
}

QString TDialogMessage::VersionText() {
    const QString v = QCoreApplication::applicationVersion().trimmed();
    if (v.isEmpty()) return {};
    QStringList p = v.split(u'.');
    while (p.size() < 4) p << QStringLiteral("0");
    return QStringLiteral("v%1.%2.%3 (%4) Debug")
            .arg(p[0].toInt())
            .arg(p[1].toInt())
            .arg(p[2].toInt())
            .arg(p[3].toInt(), 3, 10, QLatin1Char('0'));
}

// The first call puts up the wait and later calls only change its text. Calls are not counted, so
// a single CloseWaitMessage ends the wait however many there were.
TDialogMessage* TDialogMessage::ShowWaitMessage(const QString& AMessage) {
    WaitState& st = waitState();
    if (!st.waitForm) {
        if (!st.savedForm) {
            QWidget* active = QApplication::activeWindow();
            // A wait form is never saved, as it is not a window to return the focus to.
            if (active && !qobject_cast<TWaitForm*>(active)) {
                st.savedForm = active;
                // Nothing of the form behind repaints half-way while the work runs.
                active->setUpdatesEnabled(false);
                st.lockedWindow = active;
                st.windowLocked = true;
            }
        }
        // With no saved form the owner is null, which gives the wider form centred on the screen.
        st.waitForm = new TWaitForm(st.savedForm);
        // A modal form that opens while waiting takes the wait's place.
        DialogSeam::setModalBeginHandler([] { TDialogMessage::CloseWaitMessage(); });
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* w : windows) {
            // Skips the wait form itself and windows that are hidden or already disabled. Only the
            // rest are recorded for enabling again.
            if (w == st.waitForm || !w->isVisible() || !w->isEnabled()) continue;
            w->setEnabled(false);
            st.disabledWindows << w;
        }
        st.waitForm->show();
        st.waitForm->raise();
        st.waitForm->activateWindow();
        if (!st.cursorSet) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            st.cursorSet = true;
        }
    }
    const QString text = AMessage.trimmed();
    st.waitForm->LabelMessage->setText(text.isEmpty() ? QStringLiteral("Processando ...") : text);
    // The caller usually blocks the event loop next: paint now.
    st.waitForm->repaint();
    // User input is held back in the queue, not discarded. CloseWaitMessage removes it later
    // through dropQueuedInput.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    return GetInstance();
}

// Runs AProc under the wait and closes it on success and on failure, passing the exception on. It
// also ends a wait that was already up before the call. An empty function is allowed.
TDialogMessage* TDialogMessage::ShowWaitMessage(const QString& AMessage,
                                                const std::function<void()>& AProc) {
    ShowWaitMessage(AMessage);
    try {
        if (AProc) AProc();
    } catch (...) {
        CloseWaitMessage();
        throw;
    }
    CloseWaitMessage();
    return GetInstance();
}

// Undoes what ShowWaitMessage did. It can be called with no wait up, for example after a modal
// form has already closed it; queued input is still flushed then.
TDialogMessage* TDialogMessage::CloseWaitMessage() {
    WaitState& st = waitState();
    // An error while removing the form is kept until the end, so that cursor, focus and painting
    // are restored first.
    std::exception_ptr failure;
    try {
        if (st.waitForm) {
            DialogSeam::setModalBeginHandler(nullptr);
            // The windows are enabled before the form closes, so that one of them can become
            // active when it goes. Windows destroyed during the wait read as null and are skipped.
            for (const QPointer<QWidget>& w : std::as_const(st.disabledWindows))
                if (w) w->setEnabled(true);
            st.disabledWindows.clear();
            TWaitForm* form = st.waitForm;
            // Cleared before close() and delete, so that a nested call finds no form and cannot
            // delete it twice.
            st.waitForm = nullptr;
            form->setProperty("Tag", -1);
            form->close();
            delete form;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs after the windows are enabled again but before the focus returns, so keys typed during
    // the wait do not land in the saved form.
    dropQueuedInput();
    if (st.savedForm) st.savedForm->activateWindow();
    st.savedForm = nullptr;
    st.disabledWindows.clear();
    if (st.cursorSet) {
        QApplication::restoreOverrideCursor();
        st.cursorSet = false;
    }
    if (st.windowLocked) {
        // Turning updates back on also makes the window repaint what changed meanwhile.
        if (st.lockedWindow) st.lockedWindow->setUpdatesEnabled(true);
        st.lockedWindow = nullptr;
        st.windowLocked = false;
    }
    if (failure) std::rethrow_exception(failure);
    return GetInstance();
}

// ------------------------------------------------------------- message dialogs

namespace {
// A value outside the listed ones gives no icon.
MsgIcon iconFor(TMsgDlgType t) {
    switch (t) {
    case mtWarning: return MsgIcon::Warning;
    case mtError: return MsgIcon::Error;
    case mtInformation: return MsgIcon::Information;
    case mtConfirmation: return MsgIcon::Question;
    case mtCustom: return MsgIcon::Custom;
    }
    return MsgIcon::None;
}
} // namespace

// The common end of the message methods. Returns the one-based number of the button pressed, or 0
// for the help button or an answer outside the list.
int TDialogMessage::ShowCustomMessageDialog(const QString& AMessage, const QString& ATitle,
                                            TMsgDlgType ADialogType, const QStringList& AButtons,
                                            int ADefaultIndex, int ACancelIndex, int AHelpIndex,
                                            int AHelpContext, const QString& AHelpFileName,
                                            int APositionX, int APositionY) {
    Q_UNUSED(AHelpContext);
    Q_UNUSED(AHelpFileName);
    const int n = static_cast<int>(AButtons.size());
    MessageRequest r;
    r.style = MsgStyle::Dialog;
    r.title = ATitle.trimmed().isEmpty() ? appTitle().trimmed() : ATitle.trimmed();
    r.text = AMessage;
    r.icon = iconFor(ADialogType);
    r.customButtons = AButtons;
    // Converts from one-based to zero-based and turns anything out of range into -1. With three
    // buttons, 3 becomes 2, while 0 and 4 become -1.
    r.defaultIndex = ADefaultIndex >= 1 && ADefaultIndex <= n ? ADefaultIndex - 1 : -1;
    r.cancelIndex = ACancelIndex >= 1 && ACancelIndex <= n ? ACancelIndex - 1 : -1;
    // The help index is already zero-based, so it is only checked against the range.
    r.helpIndex = AHelpIndex >= 0 && AHelpIndex < n ? AHelpIndex : -1;
    r.positionX = APositionX;
    r.positionY = APositionY;
    const int index = DialogSeam::message(r);
    // Answer 0 returns 1, so callers can tell the first button from no answer.
    return index >= 0 && index < n && index != r.helpIndex ? index + 1 : 0;
}

int TDialogMessage::ShowCustomMessageDialogPos(const QString& AMessage, const QString& ATitle,
                                               TMsgDlgType ADialogType, const QStringList& AButtons,
                                               int ADefaultIndex, int ACancelIndex, int APositionX,
                                               int APositionY) {
    return ShowCustomMessageDialog(AMessage, ATitle, ADialogType, AButtons, ADefaultIndex,
                                   ACancelIndex, -1, 0, QString(), APositionX, APositionY);
}

int TDialogMessage::ShowMessageDialog(const QString& AMessage, const QString& ATitle,
                                      TMsgDlgType ADialogType, const QStringList& AButtons,
                                      int ADefaultIndex, int ACancelIndex) {
    // Two negative coordinates ask for centring, as execute treats them.
    return ShowCustomMessageDialogPos(AMessage, ATitle, ADialogType, AButtons, ADefaultIndex,
                                      ACancelIndex, -1, -1);
}

int TDialogMessage::ShowMessageDialog(const QString& AMessage, TMsgDlgType ADialogType,
                                      const QStringList& AButtons, int ADefaultIndex,
                                      int ACancelIndex) {
    // The empty title is replaced by the application's title in ShowCustomMessageDialog.
    return ShowMessageDialog(AMessage, QString(), ADialogType, AButtons, ADefaultIndex,
                             ACancelIndex);
}

int TDialogMessage::ShowMessageDialog(const QString& AMessage, const QString& ATitle,
                                      TMsgDlgType ADialogType, const QStringList& AButtons) {
    // The first button is the default and there is no cancel button, so in TMessageDialog the Esc
    // key does nothing.
    return ShowMessageDialog(AMessage, ATitle, ADialogType, AButtons, 1, -1);
}

int TDialogMessage::ShowMessageDialog(const QString& AMessage, TMsgDlgType ADialogType,
                                      const QStringList& AButtons) {
    return ShowMessageDialog(AMessage, QString(), ADialogType, AButtons);
}

void TDialogMessage::ShowMessageDialog(const QString& AMessage, const QString& ATitle) {
    ShowMessageDialog(AMessage, ATitle, mtInformation, QStringList{QStringLiteral("&Ok")});
}

void TDialogMessage::ShowMessageDialog(const QString& AMessage) {
    ShowMessageDialog(AMessage, appTitle());
}

// True only for the first button, "&Sim". "&Não" and "Cancela" both give false, so callers cannot
// tell them apart. No button is preset as default, and Esc acts as "Cancela", the third.
bool TDialogMessage::ConfirmMessage(const QString& AMessage, bool AWarningIcon) {
    QApplication::beep();
    const QStringList buttons{QStringLiteral("&Sim"), QStringLiteral("&Não"),
                              QStringLiteral("Cancela")};
    return ShowMessageDialog(AMessage, AWarningIcon ? mtWarning : mtConfirmation, buttons, 0, 3) ==
           1;
}

bool TDialogMessage::ConfirmMessage(const QString& AMessage) {
    return ConfirmMessage(AMessage, false);
}

// Blank text is replaced so that the dialog is never empty. Returns normally once the dialog is
// dismissed.
void TDialogMessage::ShowErrorMessage(const QString& AErrorMessage) {
    QString text = AErrorMessage.trimmed();
    if (text.isEmpty()) text = QStringLiteral("Error Message");
    ShowMessageDialog(text, appTitle(), mtError, QStringList{QStringLiteral("&Ok")}, 1, -1);
}

// Unlike ShowErrorMessage, this goes on to Abort() after the user has dismissed the dialog.
void TDialogMessage::ShowExceptionDialog(const QString& AErrorMessage) {
    ShowErrorMessage(AErrorMessage);
    Abort();
}

// Takes the text from the exception and then follows the same path, including Abort().
void TDialogMessage::ShowExceptionDialog(const std::exception& AException) {
    ShowExceptionDialog(ivelo::exceptionMessage(AException));
}
