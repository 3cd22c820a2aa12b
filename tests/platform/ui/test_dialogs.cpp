// Message boxes, the message dialog, the wait message and the justification
// dialog: through the scripted responder and as real windows offscreen.
#include "TestTexto.h"
#include "IveloTest.h"
#include "ScriptedResponder.h"
#include "core/DialogMessage.h"
#include "core/DialogSeam.h"
#include "core/ufrmMensagemJustificativa.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// Checks the text, buttons, icons, results and side effects of the message dialogs, message boxes,
// wait window and justification dialog. Most tests queue an answer in a scripted responder, call
// the dialog code and then read the request the responder recorded, so the answer has to be queued
// before the call. Tests that need real widgets take the responder out for one scope and first
// register a callback that drives the next modal window, because the call under test blocks until
// that window closes. Wait tests look for a visible wait window among the top-level widgets, where
// null means no wait is showing.
TWaitForm* waitForm() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TWaitForm*>(w); f && f->isVisible()) return f;
    return nullptr;
}

// Runs `f` on the next modal window once it is up (from inside its event loop).
void onNextModal(std::function<void(QWidget*)> f) {
    // Call this before opening the dialog: the opening call blocks in a nested event loop, and
    // this timer ticks inside that loop every 5 ms until a modal window exists.
    auto* t = new QTimer;
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, f] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            // Stopped before `f` runs, because `f` may process events while the window is still
            // up, and another tick would run it twice. Deletion is deferred because the timer is
            // still emitting and its connection owns the running lambda.
            t->stop();
            t->deleteLater();
            f(m);
        }
    });
    t->start();
}

// Shows the program's own windows instead of the script for one scope.
class RealScreen {
public:
    // With no responder installed, requests open real windows. The pointer is only borrowed, so
    // the responder must outlive this object.
    explicit RealScreen(DialogResponder* back) : m_back(back) { DialogSeam::install(nullptr); }
    // Puts the script back even when a failed ASSERT returns early from the test body.
    ~RealScreen() { DialogSeam::install(m_back); }

private:
    DialogResponder* m_back;
};

// GoogleTest builds a new fixture for each test, so queued answers and recorded messages do not
// carry over from one test to the next.
class DialogMessageTest : public ::testing::Test {
protected:
    // Runs after the test body, even one cut short by an ASSERT, while the responder member is
    // still alive.
    void TearDown() override { dialogs.verifyConsumed(); }
    ScriptedResponder dialogs;
};

} // namespace

// --------------------------------------------------------------- through the seam

TEST_F(DialogMessageTest, ConfirmMessageOffersSimNaoCancela) {
    struct Case {
        const char* name;
        bool warning;
        // Zero-based position of the pressed button: 0 is Sim, 1 is Não, 2 is Cancela. Only 0
        // gives true, so a caller of ConfirmMessage cannot tell Não from Cancela.
        int answer;
        bool result;
        MsgIcon icon;
    };
    const Case cases[] = {
            {"Sim", false, 0, true, MsgIcon::Question},
            {"Não", false, 1, false, MsgIcon::Question},
            {"Cancela", true, 2, false, MsgIcon::Warning},
            {"Sim with warning", true, 0, true, MsgIcon::Warning},
    };
    for (const auto& c : cases) {
        dialogs.answer(c.answer, u("Continuar?"));
        EXPECT_EQ(TDialogMessage::ConfirmMessage(u("Continuar?"), c.warning), c.result) << c.name;
        const MessageRequest& r = dialogs.messages.back();
        EXPECT_EQ(r.style, MsgStyle::Dialog) << c.name;
        EXPECT_EQ(r.icon, c.icon) << c.name;
        EXPECT_EQ(r.customButtons, (QStringList{u("&Sim"), u("&Não"), u("Cancela")})) << c.name;
        // -1 stands for no default button, so a confirmation has none preselected. The real dialog
        // test checks the same on the widgets.
        EXPECT_EQ(r.defaultIndex, -1) << c.name;
        // Index 2 is Cancela, the button that Esc presses in the real dialog.
        EXPECT_EQ(r.cancelIndex, 2) << c.name;
        EXPECT_EQ(s(r.title), "Óticas Zorvi") << c.name;
    }
}

TEST_F(DialogMessageTest, ErrorMessagesAndTheSilentAbort) {
    dialogs.answer(0);
    // A message of nothing but whitespace is replaced by a fixed text instead of showing an empty
    // dialog.
    TDialogMessage::ShowErrorMessage(u("   \n "));
    EXPECT_EQ(s(dialogs.messages.back().text), "Error Message");
    EXPECT_EQ(dialogs.messages.back().icon, MsgIcon::Error);
    EXPECT_EQ(dialogs.messages.back().customButtons, QStringList{u("&Ok")});

    dialogs.answer(0, u("Falhou"));
    // The dialog is answered first and EAbort is thrown afterwards, so code after the call does
    // not run. The text arrives trimmed: "  Falhou  " is recorded as "Falhou".
    EXPECT_THROW(TDialogMessage::ShowExceptionDialog(u("  Falhou  ")), EAbort);
    EXPECT_EQ(s(dialogs.messages.back().text), "Falhou");

    dialogs.answer(0, u("Sem estoque"));
    // The overload taking an exception object ends in EAbort too, not in the exception it was
    // given.
    EXPECT_THROW(TDialogMessage::ShowExceptionDialog(ivelo::Exception(u("Sem estoque"))), EAbort);
}

TEST_F(DialogMessageTest, MessageDialogCountsButtonsFromOne) {
    // The script counts from 0 and the caller's result from 1: answer 1 presses "B" and the call
    // returns 2.
    dialogs.answer(1);
    EXPECT_EQ(TDialogMessage::ShowMessageDialog(u("Qual?"), u(" Título "), mtCustom,
                                                {u("A"), u("B"), u("C")}),
              2);
    const MessageRequest& r = dialogs.messages.back();
    EXPECT_EQ(s(r.title), "Título");
    EXPECT_EQ(r.icon, MsgIcon::Custom);
    // When the caller names no buttons for these roles, the first one becomes the default and none
    // acts as cancel.
    EXPECT_EQ(r.defaultIndex, 0);
    EXPECT_EQ(r.cancelIndex, -1);

    dialogs.answer(0);
    // Default and cancel are given counting from 1 and recorded counting from 0: 2 becomes
    // defaultIndex 1, and 1 becomes cancelIndex 0. The position 10, -1 passes through unchanged,
    // and the empty title falls back to the standard one.
    EXPECT_EQ(TDialogMessage::ShowCustomMessageDialogPos(u("x"), QString(), mtWarning,
                                                         {u("A"), u("B")}, 2, 1, 10, -1),
              1);
    EXPECT_EQ(dialogs.messages.back().defaultIndex, 1);
    EXPECT_EQ(dialogs.messages.back().cancelIndex, 0);
    EXPECT_EQ(dialogs.messages.back().positionX, 10);
    EXPECT_EQ(dialogs.messages.back().positionY, -1);
    EXPECT_EQ(s(dialogs.messages.back().title), "Óticas Zorvi");

    dialogs.answer(0);
    // With only a text, the dialog is an information message with a single Ok button.
    TDialogMessage::ShowMessageDialog(u("Pronto"));
    EXPECT_EQ(dialogs.messages.back().icon, MsgIcon::Information);
    EXPECT_EQ(dialogs.messages.back().customButtons, QStringList{u("&Ok")});
}

TEST_F(DialogMessageTest, CreateIsRefusedAndTheVersionIsShown) {
    // Caught by hand instead of with EXPECT_THROW so that the message text can be compared as
    // well.
    try {
        TDialogMessage::Create();
        ADD_FAILURE() << "Create did not refuse";
    } catch (const ivelo::Exception& e) {
        EXPECT_EQ(s(e.Message()),
                  "O método \"Create\" da classe não pode ser usado, utilize \"GetInstance\".");
    }
    // Two calls must give the same pointer, so callers share one instance.
    EXPECT_EQ(TDialogMessage::GetInstance(), TDialogMessage::GetInstance());
    EXPECT_EQ(s(TDialogMessage::VersionText()), "v2.0.8 (008) Debug");
}

TEST_F(DialogMessageTest, AnUnexpectedDialogFailsTheTest) {
    // No answer is queued here. The macro intercepts the failure the responder reports and passes
    // only if exactly one non-fatal failure containing this text occurs.
    EXPECT_NONFATAL_FAILURE(TDialogMessage::ShowMessageDialog(u("Ninguém esperava")),
                            "unexpected message");
    EXPECT_NONFATAL_FAILURE(
            {
                QDialog d;
                DialogSeam::showModal(d);
            },
            "unexpected modal form");
}

// -------------------------------------------------------- the real message dialog

TEST_F(DialogMessageTest, RealDialogAnswersWithTheButtonPressed) {
    RealScreen screen(&dialogs);
    // Registered before ConfirmMessage, which does not return until a button is pressed. The same
    // order holds for each real dialog below.
    onNextModal([](QWidget* m) {
        auto* d = qobject_cast<TMessageDialog*>(m);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(s(d->windowTitle()), "v2.0.8 (008) Debug - Óticas Zorvi");
        EXPECT_EQ(s(d->PanelCaption->text()), "Óticas Zorvi");
        ASSERT_EQ(d->ButtonArray.size(), 3);
        for (QPushButton* b : d->ButtonArray) EXPECT_FALSE(b->isDefault());
        EXPECT_FALSE(d->ImageIcon->pixmap().isNull());
        // Button 1 is Não, so the confirmation returns false.
        QTest::mouseClick(d->ButtonArray[1], Qt::LeftButton);
    });
    EXPECT_FALSE(TDialogMessage::ConfirmMessage(u("Excluir?")));

    onNextModal([](QWidget* m) {
        auto* d = qobject_cast<TMessageDialog*>(m);
        ASSERT_NE(d, nullptr);
        QTest::keyClick(d, Qt::Key_Escape); // Esc presses "Cancela"
    });
    EXPECT_FALSE(TDialogMessage::ConfirmMessage(u("Excluir?"), true));

    onNextModal([](QWidget* m) {
        auto* d = qobject_cast<TMessageDialog*>(m);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->ButtonArray[0]->isDefault());
        // Without a cancel button neither Esc nor the close command closes it.
        QTest::keyClick(d, Qt::Key_Escape);
        // The window has to survive both Esc and close(). Only the click on the third button ends
        // the loop, giving index 2 plus 1, which is 3.
        d->close();
        EXPECT_TRUE(d->isVisible());
        QTest::mouseClick(d->ButtonArray[2], Qt::LeftButton);
    });
    EXPECT_EQ(
            TDialogMessage::ShowMessageDialog(u("Qual?"), mtInformation, {u("A"), u("B"), u("C")}),
            3);
}

TEST_F(DialogMessageTest, CopyPutsTheDialogOnTheClipboard) {
    RealScreen screen(&dialogs);
    // Emptied first so that text left from earlier cannot satisfy the comparison.
    QGuiApplication::clipboard()->clear();
    const QString dashes(80, u'-');
    // The copied layout is the program file name, version and title, then the message, then the
    // buttons, each block between rows of 80 dashes. Button captions lose their "&" and stand
    // between bars followed by three spaces.
    const QString expected =
            dashes + u("\n") + QFileInfo(QCoreApplication::applicationFilePath()).fileName() +
            u(" -> v2.0.8 (008) Debug - Título\n") + dashes + u("\nLinha 1\nLinha 2\n") + dashes +
            u("\n|Sim|   |Não|   \n") + dashes;
    onNextModal([](QWidget* m) {
        auto* d = qobject_cast<TMessageDialog*>(m);
        ASSERT_NE(d, nullptr);
        QTest::mouseClick(d->LabelCopy, Qt::LeftButton);
        // Copying leaves the dialog open, so a button click is still needed to end the blocking
        // call.
        QTest::mouseClick(d->ButtonArray[0], Qt::LeftButton);
    });
    TDialogMessage::ShowMessageDialog(u("Linha 1\nLinha 2"), u("Título"), mtConfirmation,
                                      {u("&Sim"), u("&Não")});
    EXPECT_EQ(s(QGuiApplication::clipboard()->text()), s(expected));

    // Cleared again, otherwise the result of the label click would make the Ctrl+C check pass
    // without any copying.
    QGuiApplication::clipboard()->clear();
    onNextModal([](QWidget* m) {
        auto* d = qobject_cast<TMessageDialog*>(m);
        ASSERT_NE(d, nullptr);
        // Ctrl+C from a button: the dialog sees the keys first.
        QTest::keyClick(d->ButtonArray[0], Qt::Key_C, Qt::ControlModifier);
        QTest::mouseClick(d->ButtonArray[0], Qt::LeftButton);
    });
    TDialogMessage::ShowMessageDialog(u("Linha 1\nLinha 2"), u("Título"), mtConfirmation,
                                      {u("&Sim"), u("&Não")});
    EXPECT_EQ(s(QGuiApplication::clipboard()->text()), s(expected));
}

TEST_F(DialogMessageTest, DialogSizeFollowsTheMessage) {
    RealScreen screen(&dialogs);
    QScreen* sc = QGuiApplication::primaryScreen();
    // The space taken by desktop panels is subtracted a second time, plus a margin of 64. On a
    // screen 1920 wide with 1860 available this gives 1860 - 60 - 64 = 1736.
    const int maxW = sc->availableGeometry().width() -
                     (sc->geometry().width() - sc->availableGeometry().width()) - 64;
    // The height follows the same rule with a margin of 32: 1080 high with 1040 available gives
    // 1040 - 40 - 32 = 968.
    const int maxH = sc->availableGeometry().height() -
                     (sc->geometry().height() - sc->availableGeometry().height()) - 32;

    onNextModal([](QWidget* m) {
        auto* d = qobject_cast<TMessageDialog*>(m);
        ASSERT_NE(d, nullptr);
        // Even a very short message keeps a minimum width, and its label does not wrap.
        EXPECT_GE(d->width(), 250 + 32);
        EXPECT_FALSE(d->LabelMessage->wordWrap());
        QTest::mouseClick(d->ButtonArray[0], Qt::LeftButton);
    });
    TDialogMessage::ShowMessageDialog(u("Ok."));

    onNextModal([maxW](QWidget* m) {
        auto* d = qobject_cast<TMessageDialog*>(m);
        ASSERT_NE(d, nullptr);
        // 200 words on one line, 1600 characters, run into the width limit. Only then does the
        // label wrap, at 80 pixels less than the window.
        EXPECT_EQ(d->width(), maxW);
        EXPECT_TRUE(d->LabelMessage->wordWrap());
        EXPECT_EQ(d->LabelMessage->maximumWidth(), maxW - 80);
        QTest::mouseClick(d->ButtonArray[0], Qt::LeftButton);
    });
    TDialogMessage::ShowMessageDialog(u("palavra ").repeated(200));

    QStringList lines;
    // Two hundred separate lines push the window to its height limit, so the message has to
    // scroll.
    for (int i = 1; i <= 200; ++i) lines << u("linha %1").arg(i);
    onNextModal([maxH](QWidget* m) {
        auto* d = qobject_cast<TMessageDialog*>(m);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->height(), maxH);
        QScrollBar* bar = d->ScrollBoxMsg->verticalScrollBar();
        EXPECT_GT(bar->maximum(), 0);
        // The keys go to a button, yet the message scrolls: the dialog handles the scrolling keys
        // whichever child receives them.
        QTest::keyClick(d->ButtonArray[0], Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(bar->value(), bar->maximum());
        QTest::keyClick(d->ButtonArray[0], Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(bar->value(), 0);
        QTest::keyClick(d->ButtonArray[0], Qt::Key_Down);
        // Ctrl+Home left the bar at 0, so one Down key puts it at exactly one single step.
        EXPECT_EQ(bar->value(), bar->singleStep());
        QTest::mouseClick(d->ButtonArray[0], Qt::LeftButton);
    });
    TDialogMessage::ShowMessageDialog(lines.join(u'\n'));
}

// ---------------------------------------------------------------------- the wait

TEST_F(DialogMessageTest, WaitMessageBlocksTheOtherWindowsWhileItsWorkRuns) {
    QWidget other;
    other.show();
    bool ran = false;
    // Blank text falls back to "Processando ...". The work runs before the call returns, which is
    // why it may capture locals by reference.
    TDialogMessage::ShowWaitMessage(u("   "), [&] {
        TWaitForm* w = waitForm();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(s(w->LabelMessage->text()), "Processando ...");
        EXPECT_EQ(s(w->LabelTitle->text()), "Aguarde");
        EXPECT_EQ(w->property("Tag").toInt(), -99);
        EXPECT_FALSE(other.isEnabled());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Without work, the call made during a wait only changes the text. The pointer comparison
        // below shows that the same window is reused.
        TDialogMessage::ShowWaitMessage(u("Gerando o DANFE..."));
        EXPECT_EQ(s(waitForm()->LabelMessage->text()), "Gerando o DANFE...");
        EXPECT_EQ(waitForm(), w);
        ran = true;
    });
    // Proves that the work ran to its end; a skipped callback would otherwise pass unnoticed.
    EXPECT_TRUE(ran);
    EXPECT_EQ(waitForm(), nullptr);
    EXPECT_TRUE(other.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    TDialogMessage::CloseWaitMessage(); // harmless without one
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A function's result is dropped; an empty procedure only flashes the wait.
    int calls = 0;
    // Returns bool on purpose, to show that work with a result is accepted. The counter shows it
    // runs exactly once.
    const std::function<bool()> validate = [&calls] { return ++calls > 0; };
    TDialogMessage::ShowWaitMessage(u("Validando..."), validate);
    // Calling an empty std::function would throw std::bad_function_call, so the wait has to check
    // for it before running the work.
    TDialogMessage::ShowWaitMessage(u("Nada"), std::function<void()>());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(waitForm(), nullptr);
}

TEST_F(DialogMessageTest, NestedWaitsAreNotCounted) {
    bool outerGoesOn = false;
    TDialogMessage::ShowWaitMessage(u("Enviando NFe a SEFAZ ..."), [&] {
        TDialogMessage::ShowWaitMessage(u("Consultando NFe na SEFAZ..."), [] {
            ASSERT_NE(waitForm(), nullptr);
            EXPECT_EQ(s(waitForm()->LabelMessage->text()), "Consultando NFe na SEFAZ...");
        });
        // The end of the inner wait closes the window for the outer one too. The outer work
        // carries on with no wait showing.
        EXPECT_EQ(waitForm(), nullptr);
        outerGoesOn = true;
    });
    EXPECT_TRUE(outerGoesOn);
}

TEST_F(DialogMessageTest, AnErrorOfTheWorkClosesTheWaitAndReachesTheCaller) {
    // The exception leaves with its own type, and both the window and the wait cursor are gone by
    // the time the caller sees it.
    EXPECT_THROW(
            TDialogMessage::ShowWaitMessage(u("x"), [] { throw ivelo::Exception(u("falhou")); }),
            ivelo::Exception);
    EXPECT_EQ(waitForm(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(DialogMessageTest, AModalFormTakesTheWaitsPlaceAMessageBoxDoesNot) {
    // Queued in the order the work uses them: the box, the modal form, then the confirmation.
    dialogs.answer(mrOk, u("Atenção"));
    dialogs.onModal(u("frmPergunta"), [](QDialog&) {
        // Checked while the form is being shown, so the wait must close before the form opens, not
        // after.
        EXPECT_EQ(waitForm(), nullptr);
        return int(mrOk);
    });
    dialogs.answer(0, u("Confirma?"));
    TDialogMessage::ShowWaitMessage(u("Processando"), [] {
        MessageRequest box;
        box.text = u("Atenção");
        box.standardButtons = {mrOk};
        DialogSeam::message(box);
        // A plain message box leaves the wait on screen.
        EXPECT_NE(waitForm(), nullptr);
        QDialog pergunta;
        pergunta.setObjectName(u("frmPergunta"));
        DialogSeam::showModal(pergunta);
        // The wait does not come back once the form has closed; the work has to ask for it again.
        EXPECT_EQ(waitForm(), nullptr);
        // A message dialog is a modal form as well.
        TDialogMessage::ShowWaitMessage(u("De novo"));
        EXPECT_NE(waitForm(), nullptr);
        TDialogMessage::ConfirmMessage(u("Confirma?"));
        EXPECT_EQ(waitForm(), nullptr);
    });
}

TEST_F(DialogMessageTest, KeysAndClicksMadeWhileWaitingAreDropped) {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* button = new QPushButton(u("OK"), &window);
    auto* lay = new QVBoxLayout(&window);
    lay->addWidget(edit);
    lay->addWidget(button);
    window.show();
    window.activateWindow();
    // Input checks need an active window, so the test stops here if activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });

    auto type = [edit](const char* ch, Qt::Key key) {
        // Posted, not sent, so the events sit in the queue as real input does while the program is
        // busy. Qt takes ownership of posted events.
        QCoreApplication::postEvent(edit,
                                    new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, u(ch)));
        QCoreApplication::postEvent(edit,
                                    new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, u(ch)));
    };
    auto click = [button] {
        const QPointF c = QRectF(button->rect()).center();
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, c,
                                                            button->mapToGlobal(c), Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, c,
                                                            button->mapToGlobal(c), Qt::LeftButton,
                                                            Qt::NoButton, Qt::NoModifier));
    };

    // Outside a wait the same input arrives.
    type("a", Qt::Key_A);
    click();
    QCoreApplication::processEvents();
    // Baseline proving that both helpers reach the widgets. Without it, the later checks for
    // dropped input could pass because the helpers did nothing.
    ASSERT_EQ(s(edit->text()), "a");
    ASSERT_EQ(clicks, 1);

    TDialogMessage::ShowWaitMessage(u("Aguarde"), [&] {
        // During the work the other window is both disabled and kept from repainting; both states
        // have to be restored afterwards.
        EXPECT_FALSE(window.isEnabled());
        EXPECT_FALSE(window.updatesEnabled());
        type("b", Qt::Key_B);
        click();
    });
    // Gives any event that outlived the wait its chance to arrive, so unchanged text and click
    // count mean the input was really dropped.
    QCoreApplication::processEvents();
    EXPECT_EQ(s(edit->text()), "a");
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(window.isEnabled());
    EXPECT_TRUE(window.updatesEnabled());

    // And input after the wait arrives again.
    type("c", Qt::Key_C);
    QCoreApplication::processEvents();
    EXPECT_EQ(s(edit->text()), "ac");
}

// ------------------------------------------------------ message boxes of TGeral

class MensagensTest : public IveloTest {};

TEST_F(MensagensTest, BoxesCarryTitleIconAndButtons) {
    struct Case {
        const char* name;
        std::function<int()> call;
        int answer;
        // Kept apart from the answer so that the yes/no rows can expect the plain numbers 6 and 7,
        // which pins the values of mrYes and mrNo as well.
        int result;
        MsgIcon icon;
        QList<int> buttons;
    };
    const Case cases[] = {
            {"ok",
             [] { return Local->MSG_OK(u("Gravado!")); },
             mrOk,
             mrOk,
             MsgIcon::Information,
             {mrOk}},
            {"ok with error icon",
             [] { return Local->MSG_OK(u("Falhou!"), true); },
             mrOk,
             mrOk,
             MsgIcon::Error,
             {mrOk}},
            {"ok/cancel cancelled",
             [] { return Local->MSG_OK_CANCELAR(u("Continuar?")); },
             mrCancel,
             mrCancel,
             MsgIcon::Question,
             {mrOk, mrCancel}},
            {"yes/no yes",
             [] { return Local->MSG_SIM_NAO(u("Excluir?")); },
             mrYes,
             6,
             MsgIcon::Question,
             {mrYes, mrNo}},
            {"yes/no no",
             [] { return Local->MSG_SIM_NAO(u("Excluir?")); },
             mrNo,
             7,
             MsgIcon::Question,
             {mrYes, mrNo}},
    };
    for (const auto& c : cases) {
        dialogs->answer(c.answer);
        EXPECT_EQ(c.call(), c.result) << c.name;
        const MessageRequest& r = dialogs->messages.back();
        EXPECT_EQ(s(r.title), "Óticas Zorvi") << c.name;
        EXPECT_EQ(r.icon, c.icon) << c.name;
        EXPECT_EQ(r.standardButtons, c.buttons) << c.name;
        EXPECT_EQ(r.style, MsgStyle::Box) << c.name;
    }
}

TEST_F(MensagensTest, ErrorBoxNamesTheExceptionClass) {
    dialogs->answer(mrOk);
    // The second constructor argument is the class name that the text quotes. The two parts are
    // separated by a carriage return alone.
    EXPECT_EQ(Local->MSG_ERRO(ivelo::Exception(u("Falha de automação"), u("EOleException"))), mrOk);
    EXPECT_EQ(s(dialogs->messages.back().text),
              "Erro: EOleException.\rMenssagem: Falha de automação");
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
}

TEST_F(MensagensTest, RealBoxShowsTheTextAsItIs) {
    RealScreen screen(dialogs.get());
    onNextModal([](QWidget* m) {
        auto* box = qobject_cast<QMessageBox*>(m);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        // Plain text format keeps the tags visible instead of making the line bold. The "\r"
        // passed in arrives as "\n", so the line break survives.
        EXPECT_EQ(s(box->text()), "<b>Linha 1</b>\nLinha 2");
        EXPECT_EQ(s(box->windowTitle()), "Óticas Zorvi");
        QAbstractButton* nao = nullptr;
        // Looked up by caption because QMessageBox orders its buttons by platform style, so a
        // fixed index would not be reliable.
        for (QAbstractButton* b : box->buttons())
            if (b->text() == u("&Não")) nao = b;
        ASSERT_NE(nao, nullptr);
        QTest::mouseClick(nao, Qt::LeftButton);
    });
    EXPECT_EQ(Local->MSG_SIM_NAO(u("<b>Linha 1</b>\rLinha 2")), mrNo);
}

// ------------------------------------------------------- the justification dialog

class JustificativaTest : public IveloTest {};

TEST_F(JustificativaTest, StartsAsTheCallersExpect) {
    TfrmMensagemJustificativa f;
    EXPECT_EQ(s(f.windowTitle()), "Motivo");
    EXPECT_EQ(s(f.lblTitulo->text()), "JUSTIFIQUE A DESAUTORIZAÇÃO");
    EXPECT_EQ(f.size(), QSize(368, 163));
    EXPECT_EQ(s(f.btnConfirmar->text()), "&Confirmar");
    EXPECT_EQ(s(f.Button1->text()), "Cancelar");
    // Cancelar takes no focus from Tab or from a click, so the keyboard stays with the other
    // controls.
    EXPECT_EQ(f.Button1->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(f.msg.isEmpty());
}

TEST_F(JustificativaTest, AtLeastTwentyCharactersAfterTrimming) {
    const QString nineteen = u("  Cliente desistiu...\n\n "); // 19 after trimming
    const QString twenty = u("\tCliente desistiu!!!!  ");     // 20 after trimming
    // Guards the test data itself: the two texts must lie exactly on either side of the limit of
    // 20.
    ASSERT_EQ(nineteen.trimmed().size(), 19);
    ASSERT_EQ(twenty.trimmed().size(), 20);
    // One answer only, for the refusal of the shorter text. The message count at the end confirms
    // that the longer one raised no complaint.
    dialogs->answer(mrOk, u("A justificativa deve conter no mínimo 20 caracteres!"));
    dialogs->onModal(u("TfrmMensagemJustificativa"), [&](QDialog& d) {
        auto& f = static_cast<TfrmMensagemJustificativa&>(d);
        // Queued before exec() and run once its event loop starts, when the form is already
        // visible.
        QTimer::singleShot(0, &f, [&] {
            f.mmoMsg->setPlainText(nineteen);
            QTest::mouseClick(f.btnConfirmar, Qt::LeftButton);
            // A refused text keeps the form open so that the user can go on typing.
            EXPECT_TRUE(f.isVisible());
            // Focus goes back to the text field. Having no focus widget at all is accepted too, as
            // happens when no window of the program is active.
            EXPECT_TRUE(f.mmoMsg->hasFocus() || !QApplication::focusWidget());
            f.mmoMsg->setPlainText(twenty);
            QTest::mouseClick(f.btnConfirmar, Qt::LeftButton);
        });
        // Runs the real form from inside the script and passes its result on to ShowModal.
        return d.exec();
    });
    TfrmMensagemJustificativa f;
    f.setWindowTitle(u("Cancelamento de Duplicata"));
    f.lblTitulo->setText(u("Justifique o cancelamento:"));
    EXPECT_EQ(Local->ShowModal(f), mrOk);
    // The stored reason is the trimmed text, without the leading tab and trailing spaces.
    EXPECT_EQ(s(f.msg), "Cliente desistiu!!!!");
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

TEST_F(JustificativaTest, CancelAndEscGiveNoReason) {
    struct Case {
        const char* name;
        bool esc;
    };
    for (const Case c : {Case{"Cancelar", false}, Case{"Esc", true}}) {
        // Each round first confirms "curto", 5 characters, and uses up this answer on the refusal.
        // Cancelling afterwards shows that a refused text is not left behind in msg.
        dialogs->answer(mrOk, u("mínimo 20"));
        dialogs->onModal(u("TfrmMensagemJustificativa"), [&](QDialog& d) {
            auto& f = static_cast<TfrmMensagemJustificativa&>(d);
            QTimer::singleShot(0, &f, [&] {
                f.mmoMsg->setPlainText(u("curto"));
                QTest::mouseClick(f.btnConfirmar, Qt::LeftButton);
                if (c.esc)
                    QTest::keyClick(f.mmoMsg, Qt::Key_Escape);
                else
                    QTest::mouseClick(f.Button1, Qt::LeftButton);
            });
            return d.exec();
        });
        TfrmMensagemJustificativa f;
        EXPECT_EQ(Local->ShowModal(f), mrCancel) << c.name;
        // Both ways out return mrCancel and leave msg empty.
        EXPECT_TRUE(f.msg.isEmpty()) << c.name;
    }
}
