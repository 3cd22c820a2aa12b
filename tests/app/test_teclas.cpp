// The keys of every registered form and dialog. While a form is open in the
// main window its Alt letters reach its own controls, never the menu bar,
// which keeps the letters no open window uses (F10 reaches the bar whatever
// letters it kept). Enter walked from a window's first field never leaves it
// ("Cancelar", "Fechar" or "Sair" are passed over, the window never ends as
// cancelled). Esc and Ctrl+F4 close the active child window, maximised or
// not, asking what its own close asks.
#include "IveloTest.h"
#include "TestDatabase.h"
#include "app/RegisterForms.h"
#include "core/FormRegistry.h"
#include "core/ModalResult.h"
#include "core/ufrmCad_SP.h"
#include "core/ufrmPrincipal.h"
#include "platform/ui/Aceleradores.h"
#include "platform/ui/EnterAsTab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

class Teclas : public IveloTest {
protected:
    void SetUp() override {
        IveloTest::SetUp();
        if (HasFatalFailure()) return;
        ivelo::registerAllForms();
        logaCom({});
        dialogs->allowUnscriptedMessages = true;
        dialogs->allowUnscriptedInputs = true;
        // What a window opens while it is walked ends at once, cancelled.
        dialogs->onAnyModal([](QDialog&) { return int(mrCancel); });
        // No outside service is reached from here.
        qputenv("IVELO_VIACEPHOST", "https://127.0.0.1:9");
    }
    void TearDown() override {
        qunsetenv("IVELO_VIACEPHOST");
        IveloTest::TearDown();
    }
};

void assentaTeclas() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

// The letters of the bar's own menus.
QString letrasDaBarra(QMenuBar* barra) {
    QString letras;
    for (QAction* a : barra->actions())
        if (a->isVisible())
            if (const QChar c = ui::Acelerador(a->text()); !c.isNull()) letras += c;
    return letras;
}

void fechaTudo(TfrmPrincipal& p) {
    for (QMdiSubWindow* s : p.MDI->subWindowList()) delete s;
    assentaTeclas();
}

TEST_F(Teclas, TheLettersOfEveryOpenFormAreItsOwnNotTheMenuBars) {
    if (TestDatabase::isPostgres()) GTEST_SKIP() << "the same windows as on SQLite";
    TfrmPrincipal principal;
    principal.show();
    assentaTeclas();
    for (const QString& classe : FormRegistry::instance().classNames()) {
        SCOPED_TRACE(classe.toStdString());
        Local->CriaForm(classe);
        assentaTeclas();
        QMdiSubWindow* sub = principal.MDI->activeSubWindow();
        if (!sub || !sub->widget()) {
            fechaTudo(principal);
            continue;
        }
        const QString daJanela = ui::LetrasUsadas(sub->widget());
        const QString daBarra = letrasDaBarra(principal.menuBar());
        for (QChar c : daBarra)
            EXPECT_FALSE(daJanela.contains(c))
                    << "Alt+" << QString(c).toStdString() << " abre um menu";
        for (QChar c : daBarra)
            EXPECT_EQ(daBarra.count(c), 1)
                    << "Alt+" << QString(c).toStdString() << " em dois menus";
        EXPECT_EQ(ui::ConflitosAceleradores(sub->widget()), QStringList());
        fechaTudo(principal);
    }
    // Every window closed, every menu has its letter back.
    principal.AtualizaAtalhosMenu();
    for (QAction* a : principal.menuBar()->actions())
        if (a->isVisible())
            EXPECT_FALSE(ui::Acelerador(a->text()).isNull()) << a->text().toStdString();
}

TEST_F(Teclas, AltReachesTheActiveFormsButtonAndF10TheMenuBar) {
    TfrmPrincipal principal;
    principal.show();
    QApplication::setActiveWindow(&principal);
    assentaTeclas();
    Local->CriaForm(QStringLiteral("TfrmCadCidade"));
    assentaTeclas();
    auto* form = qobject_cast<TfrmCad_SP*>(principal.MDI->activeSubWindow()->widget());
    ASSERT_TRUE(form);
    ASSERT_EQ(ui::Acelerador(form->tbtInclui->text()), QChar(u'i'));
    QSignalSpy incluir(form->tbtInclui, &QAbstractButton::clicked);
    QWidget* foco = QApplication::focusWidget();
    ASSERT_TRUE(foco && form->isAncestorOf(foco));
    QTest::keyClick(foco, Qt::Key_I, Qt::AltModifier);
    // A mnemonic presses its button as a click shows it, a moment later.
    if (incluir.count() == 0) incluir.wait(2000);
    EXPECT_EQ(incluir.count(), 1);
    EXPECT_EQ(principal.menuBar()->activeAction(), nullptr) << "a menu opened instead";
    // Alt alone and F10 reach the bar, whatever letters it gave up.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Alt);
    assentaTeclas();
    EXPECT_NE(principal.menuBar()->activeAction(), nullptr) << "Alt alone";
    QTest::keyClick(principal.menuBar(), Qt::Key_Escape);
    assentaTeclas();
    principal.menuBar()->setActiveAction(nullptr);
    form->EdtTextoLocaliza->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    assentaTeclas();
    EXPECT_NE(principal.menuBar()->activeAction(), nullptr);
    if (QAction* a = principal.menuBar()->activeAction(); a && a->menu()) a->menu()->close();
    principal.menuBar()->setActiveAction(nullptr);
    form->tbtCancelaClick();
    fechaTudo(principal);
}

TEST_F(Teclas, EscAndCtrlF4CloseTheActiveChildWindowAskingAsItsCloseAsks) {
    // The city registration, with the right to add a city.
    logaCom({102012000, 102012001});
    TfrmPrincipal principal;
    principal.show();
    QApplication::setActiveWindow(&principal);
    assentaTeclas();
    struct Caso {
        const char* nome;
        bool maximizada;
        bool editando; // a record being typed: its close asks first
        Qt::Key tecla;
        Qt::KeyboardModifiers mods;
        int resposta; // to the question, when asked
        bool fechou;
    };
    const Caso casos[] = {
            {"Esc", false, false, Qt::Key_Escape, Qt::NoModifier, 0, true},
            {"Esc, maximised", true, false, Qt::Key_Escape, Qt::NoModifier, 0, true},
            {"Ctrl+F4, maximised", true, false, Qt::Key_F4, Qt::ControlModifier, 0, true},
            {"Esc while typing, kept", true, true, Qt::Key_Escape, Qt::NoModifier, mrNo, false},
            {"Ctrl+F4 while typing, left", true, true, Qt::Key_F4, Qt::ControlModifier, mrYes,
             true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Local->CriaForm(QStringLiteral("TfrmCadCidade"));
        assentaTeclas();
        QMdiSubWindow* sub = principal.MDI->activeSubWindow();
        ASSERT_TRUE(sub);
        auto* form = qobject_cast<TfrmCad_SP*>(sub->widget());
        ASSERT_TRUE(form);
        if (c.editando) {
            form->tbtInclui->click();
            ASSERT_EQ(form->Op, TOperacao::i);
        }
        if (c.maximizada) {
            sub->showMaximized();
            // Maximising leaves the focus on the window's frame.
            sub->setFocus();
        }
        assentaTeclas();
        if (c.editando)
            dialogs->answer(c.resposta,
                            QStringLiteral("Se sair agora perderá todas as alterações."));
        QWidget* foco = QApplication::focusWidget() ? QApplication::focusWidget()
                                                    : static_cast<QWidget*>(sub);
        QTest::keyClick(foco, c.tecla, c.mods);
        assentaTeclas();
        EXPECT_EQ(principal.MDI->subWindowList().isEmpty(), c.fechou);
        dialogs->verifyConsumed();
        if (!principal.MDI->subWindowList().isEmpty()) {
            form->tbtCancelaClick();
            fechaTudo(principal);
        }
    }
}

// The first control Enter starts from: the one the window focused, else the
// first that takes the focus.
QWidget* primeiroCampo(QWidget* janela) {
    if (QWidget* f = QApplication::focusWidget(); f && f->window() == janela) return f;
    for (QWidget* w = janela->nextInFocusChain(); w && w != janela; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() &&
            !w->focusProxy())
            return w;
    return nullptr;
}

// Presses Enter on whatever has the focus, as often as the window has
// controls, and tells what Enter left by.
QStringList andaComEnter(QWidget& janela) {
    QStringList saidas;
    QList<QSignalSpy*> espioes;
    for (QAbstractButton* b : janela.findChildren<QAbstractButton*>())
        if (BotaoDeSaida(b)) {
            auto* e = new QSignalSpy(b, &QAbstractButton::clicked);
            e->setObjectName(b->objectName() + QStringLiteral(" \"") + b->text() +
                             QLatin1Char('"'));
            espioes << e;
        }
    int fimCancelado = 0;
    if (auto* d = qobject_cast<QDialog*>(&janela))
        QObject::connect(d, &QDialog::finished, d, [&fimCancelado](int r) {
            if (r == QDialog::Rejected || r == mrCancel) ++fimCancelado;
        });
    QPointer<QWidget> vivo(&janela);
    QWidget* foco = primeiroCampo(&janela);
    if (foco) foco->setFocus();
    const int passos = janela.findChildren<QWidget*>().size() / 2 + 4;
    for (int i = 0; i < passos && vivo && janela.isVisible(); ++i) {
        QWidget* f = QApplication::focusWidget();
        if (!f || f->window() != &janela) break;
        QTest::keyClick(f, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    for (QSignalSpy* e : espioes) {
        if (e->count() > 0) saidas << e->objectName();
        delete e;
    }
    if (fimCancelado > 0) saidas << QStringLiteral("a janela terminou cancelada");
    return saidas;
}

TEST_F(Teclas, EnterNeverLeavesAWindowWithoutItsWork) {
    if (TestDatabase::isPostgres()) GTEST_SKIP() << "the same windows as on SQLite";
    const FormRegistry& r = FormRegistry::instance();
    QStringList nomes = r.classNames();
    const QStringList dialogos = r.dialogNames();
    nomes += dialogos;
    for (const QString& classe : nomes) {
        SCOPED_TRACE(classe.toStdString());
        std::unique_ptr<QWidget> w(dialogos.contains(classe) ? r.createDialogo(classe)
                                                             : r.create(classe));
        ASSERT_TRUE(w);
        QPointer<QWidget> vivo(w.get());
        w->show();
        QApplication::setActiveWindow(w.get());
        assentaTeclas();
        if (!vivo || !w->isVisible()) {
            if (!vivo) w.release();
            continue;
        }
        EXPECT_EQ(andaComEnter(*w), QStringList());
        if (!vivo) w.release();
    }
}

// The delivery's name: Enter goes from the name to "Gravar", never to "Cancelar".
TEST_F(Teclas, TheDeliveryNameGoesOnToRecordingItWithEnter) {
    std::unique_ptr<QWidget> w(
            FormRegistry::instance().createDialogo(QStringLiteral("TfrmModificarAtividade")));
    ASSERT_TRUE(w);
    w->show();
    QApplication::setActiveWindow(w.get());
    assentaTeclas();
    auto* nome = w->findChild<QLineEdit*>(QStringLiteral("edtNome"));
    auto* gravar = w->findChild<QAbstractButton*>(QStringLiteral("btnGravar"));
    auto* cancelar = w->findChild<QAbstractButton*>(QStringLiteral("btnCancelar"));
    ASSERT_TRUE(nome && gravar && cancelar);
    QSignalSpy cancelou(cancelar, &QAbstractButton::clicked);
    nome->setFocus();
    QTest::keyClicks(nome, QStringLiteral("MARIA DA SILVA"));
    QTest::keyClick(nome, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), gravar);
    // Tab still reaches "Cancelar"; Enter there moves on instead of leaving.
    cancelar->setFocus();
    QTest::keyClick(cancelar, Qt::Key_Return);
    EXPECT_EQ(cancelou.count(), 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_NE(QApplication::focusWidget(), cancelar);
}

} // namespace
