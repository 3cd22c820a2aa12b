// The keyboard of a form: Alt+letter reaches one control only, menus each
// have their letter, a date-time takes one Enter, helper buttons are passed
// over by Enter, and a dialog opened from a form keeps its own Enter.
#include "core/ufrmSimples.h"
#include "platform/ui/Aceleradores.h"
#include "platform/ui/Regional.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(Aceleradores, ALetterTakenEarlierMovesToAnotherOfTheCaption) {
    // The taken letters are given in lower case and match capitals too. With i taken, "H&istórico
    // de Vendas" moves to the H that starts a word; "&Aceitar" has no other word, so with a taken
    // it goes on to the c. When "ab" takes all of "&Ab", the mark is removed. The flag sempre asks
    // for a letter even where the caption marks none.
    const struct {
        const char* nome;
        const char* texto;
        const char* usados;
        bool sempre;
        const char* esperado;
    } casos[] = {
            {"free letter kept", "&Incluir", "", false, "&Incluir"},
            {"taken: first letter of another word", "H&istórico de Vendas", "i", false,
             "&Histórico de Vendas"},
            {"taken: any letter left", "&Aceitar", "a", false, "A&ceitar"},
            {"no letter asked, none given", "Lista", "", false, "Lista"},
            {"menu item: always one", "Cadastro", "c", true, "C&adastro"},
            {"a doubled ampersand is text", "P && D", "", true, "&P && D"},
            {"every letter taken", "&Ab", "ab", false, "Ab"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ui::ComAceleradorLivre(QString::fromUtf8(c.texto), QString::fromUtf8(c.usados),
                                         c.sempre),
                  QString::fromUtf8(c.esperado))
                << c.nome;
}

TEST(Aceleradores, AFormShowsEveryLetterOnceTheToolbarFirst) {
    TfrmSimples f;
    auto* lay = new QVBoxLayout(&f);
    auto* barra = new QToolBar(&f);
    auto* incluir = new QToolButton(barra);
    incluir->setText(QStringLiteral("&Incluir"));
    barra->addWidget(incluir);
    auto* aceitar = new QToolButton(barra);
    aceitar->setText(QStringLiteral("&Aceitar"));
    barra->addWidget(aceitar);
    lay->addWidget(barra);
    auto* abas = new QTabWidget(&f);
    abas->addTab(new QWidget, QStringLiteral("H&istórico"));
    abas->addTab(new QWidget, QStringLiteral("&Alterações"));
    lay->addWidget(abas);
    lay->addWidget(new QPushButton(QStringLiteral("&Imprimir"), &f));
    ASSERT_FALSE(ui::ConflitosAceleradores(&f).isEmpty());
    // The test never calls the distribution itself; showing the form has to bring it about, and
    // the events are processed before the result is read.
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(ui::ConflitosAceleradores(&f), QStringList());
    // The toolbar buttons keep the letters they asked for, so the tab has to give up its i and
    // take h.
    EXPECT_EQ(incluir->text(), QStringLiteral("&Incluir"));
    EXPECT_EQ(aceitar->text(), QStringLiteral("&Aceitar"));
    EXPECT_EQ(ui::Acelerador(abas->tabText(0)), QChar(u'h'));
}

TEST(Aceleradores, EveryMenuOfTheBarGetsItsOwnLetter) {
    QMenuBar barra;
    QMenu* cadastro = barra.addMenu(QStringLiteral("Cadastro"));
    barra.addMenu(QStringLiteral("&Programa"));
    barra.addMenu(QStringLiteral("Ferramentas"));
    barra.addMenu(QStringLiteral("Financeiro"));
    cadastro->addAction(QStringLiteral("Locais"));
    cadastro->addAction(QStringLiteral("Loja"));
    cadastro->addAction(QStringLiteral("Alterar Ref. / Venc."));
    // Only Programa marks a letter, so no two marks clash here, yet the list must not be empty
    // until the letters have been given out.
    EXPECT_FALSE(ui::ConflitosAceleradores(&barra).isEmpty());
    ui::DistribuiAceleradores(&barra);
    // The bar's own menus and the items inside Cadastro are both covered. Locais and Loja start
    // with the same letter, so they cannot both use it.
    EXPECT_EQ(ui::ConflitosAceleradores(&barra), QStringList());
    EXPECT_EQ(barra.actions().at(1)->text(), QStringLiteral("&Programa"));
    EXPECT_EQ(cadastro->actions().at(2)->text(), QStringLiteral("&Alterar Ref. / Venc."));
}

// The letters of the windows open under the bar come first: a menu keeps its
// letter while no window uses it, takes another of its caption when one
// does, goes without when none is left, and gets its own back afterwards.
TEST(Aceleradores, TheBarsMenusGiveWayToTheOpenWindowsLetters) {
    QMenuBar barra;
    barra.addMenu(QStringLiteral("&Programa"));
    barra.addMenu(QStringLiteral("&Cadastro"));
    barra.addMenu(QStringLiteral("&Ferramentas"));
    barra.addMenu(QStringLiteral("F&inanceiro"));
    barra.addMenu(QStringLiteral("&Ok"));
    // Reads the captions afresh at each call, since giving way rewrites them.
    const auto textos = [&barra] {
        QStringList t;
        for (QAction* a : barra.actions()) t << a->text();
        return t;
    };
    // With "ic" reserved, Cadastro loses its c and moves to a; Financeiro loses its i, finds f
    // held by Ferramentas and moves to n. With "ok" reserved, both letters of Ok are gone and it
    // shows no mark.
    const struct {
        const char* nome;
        const char* reservadas;
        QStringList esperado;
    } casos[] = {
            {"no window",
             "",
             {u"&Programa"_s, u"&Cadastro"_s, u"&Ferramentas"_s, u"F&inanceiro"_s, u"&Ok"_s}},
            {"a form's &Incluir and &Confirma",
             "ic",
             {u"&Programa"_s, u"C&adastro"_s, u"&Ferramentas"_s, u"Fi&nanceiro"_s, u"&Ok"_s}},
            {"every letter of a caption taken",
             "ok",
             {u"&Programa"_s, u"&Cadastro"_s, u"&Ferramentas"_s, u"F&inanceiro"_s, u"Ok"_s}},
            {"the window closed",
             "",
             {u"&Programa"_s, u"&Cadastro"_s, u"&Ferramentas"_s, u"F&inanceiro"_s, u"&Ok"_s}},
    };
    // The cases share one bar and depend on their order: each starts from captions the previous
    // one may have changed. The last reserves nothing right after "ok" was reserved, so it passes
    // only if the original marks are remembered.
    for (const auto& c : casos) {
        ui::CedeAceleradores(&barra, QString::fromLatin1(c.reservadas));
        EXPECT_EQ(textos(), c.esperado) << c.nome;
        // Checks the rule apart from the expected captions: no menu uses a reserved letter and no
        // two menus share one. Captions left without a mark are skipped.
        QString letras;
        for (const QString& t : textos())
            if (const QChar l = ui::Acelerador(t); !l.isNull()) letras += l;
        for (QChar l : QString::fromLatin1(c.reservadas))
            EXPECT_FALSE(letras.contains(l)) << c.nome;
        for (QChar l : letras) EXPECT_EQ(letras.count(l), 1) << c.nome;
    }
}

TEST(Aceleradores, AWindowsLettersIncludeThoseOfItsHiddenPages) {
    TfrmSimples f;
    auto* lay = new QVBoxLayout(&f);
    auto* abas = new QTabWidget(&f);
    auto* lista = new QWidget;
    auto* dados = new QWidget;
    // The button sits on the second page, which stays hidden because the first tab added is the
    // current one. Its g must count all the same, or a menu could take it and clash once that page
    // is opened.
    auto* gravar = new QPushButton(QStringLiteral("&Gravar"), dados);
    (void)gravar;
    abas->addTab(lista, QStringLiteral("&Lista"));
    abas->addTab(dados, QStringLiteral("&Dados"));
    lay->addWidget(abas);
    lay->addWidget(new QPushButton(QStringLiteral("&Incluir"), &f));
    f.show();
    QApplication::processEvents();
    const QString letras = ui::LetrasUsadas(&f);
    // Only the presence of these letters is checked, in lower case; further letters in the result
    // would not fail the test.
    for (QChar l : QStringLiteral("ldgi"))
        EXPECT_TRUE(letras.contains(l)) << QString(l).toStdString();
}

TEST(Teclado, OneEnterLeavesADateTimeAndPassesOverHelperButtons) {
    TfrmSimples f;
    auto* lay = new QVBoxLayout(&f);
    auto* data = new QDateTimeEdit(QDateTime(QDate(2026, 3, 10), QTime(10, 0)), &f);
    data->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    auto* nome = new QLineEdit(&f);
    nome->setObjectName(QStringLiteral("nome"));
    // Qt's focus chain follows the order in which the children are created, so this button must be
    // created between the two line edits for Enter to have something to pass over.
    auto* mais = new QToolButton(&f);
    mais->setText(QStringLiteral("+"));
    // This dynamic property is what marks a control to be passed over by Enter.
    mais->setProperty("EnterSalta", true);
    auto* numero = new QLineEdit(&f);
    numero->setObjectName(QStringLiteral("numero"));
    for (QWidget* w : {static_cast<QWidget*>(data), static_cast<QWidget*>(nome),
                       static_cast<QWidget*>(mais), static_cast<QWidget*>(numero)})
        lay->addWidget(w);
    f.show();
    QApplication::setActiveWindow(&f);
    // The focus checks below depend on the window being active, so the test stops here if it does
    // not become so.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    data->setFocus();
    // The caret starts inside a control of five parts (day, month, year, hour, minute); one Enter
    // must leave it altogether, not step to the next part.
    QTest::keyClick(data, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), nome);
    QTest::keyClick(nome, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), numero);
    // Tab still reaches the button.
    nome->setFocus();
    QTest::keyClick(nome, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), mais);
}

TEST(Teclado, ADialogOpenedFromAFormKeepsItsOwnEnter) {
    TfrmSimples f;
    f.show();
    QDialog d(&f);
    auto* lay = new QVBoxLayout(&d);
    auto* nome = new QLineEdit(&d);
    auto* outro = new QLineEdit(&d);
    lay->addWidget(nome);
    lay->addWidget(outro);
    int aceitos = 0;
    // Counts the Enters that reach the edit itself, so a key swallowed on the way shows up as 0.
    QObject::connect(nome, &QLineEdit::returnPressed, &d, [&] { ++aceitos; });
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    nome->setFocus();
    QTest::keyClick(nome, Qt::Key_Return);
    EXPECT_EQ(aceitos, 1);
    // Had the form's handling of Enter applied to its child dialog, the focus would have moved on
    // to the second edit.
    EXPECT_EQ(QApplication::focusWidget(), nome);
}

TEST(Traducoes, QtsOwnDialogsSpeakPortuguese) {
    // The result depends on Qt's translation files being installed, so the message names the
    // package, and the test stops here without them.
    ASSERT_TRUE(regional::instalaTraducoesQt()) << "qt6-translations-l10n (ivelo.sh deps)";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    // Only asks that the text is no longer the English source, which leaves the exact wording free
    // to change.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "File &name:"),
              QStringLiteral("File &name:"));
}

TEST(Janelas, AModalFormOpensOverItsOwnerAndWholeOnTheScreen) {
    QWidget dono;
    // Placed near the top left corner so that, on a screen of ordinary size, the owner's centre
    // differs from the screen's and the two ways of centring can be told apart.
    dono.setGeometry(40, 40, 600, 400);
    dono.show();
    struct Caso {
        const char* nome;
        QWidget* pai;
        TfrmSimples::TPosition posicao;
        QPoint colocada;
    };
    const Caso casos[] = {
            {"over its owner", &dono, TfrmSimples::poScreenCenter, {}},
            {"no owner: over the screen", nullptr, TfrmSimples::poScreenCenter, {}},
            {"placed past the screen's edge", nullptr, TfrmSimples::poDesigned, QPoint(5000, 5000)},
    };
    for (const Caso& c : casos) {
        TfrmSimples f(c.pai);
        // The dialog flag makes the form a window of its own; with a parent and no such flag it
        // would be a child drawn inside the owner.
        f.setWindowFlags(Qt::Dialog);
        f.Position = c.posicao;
        f.resize(200, 120);
        // A null point means the case does not place the form itself. The one at 5000, 5000 has to
        // be brought back onto the screen when shown.
        if (!c.colocada.isNull()) f.move(c.colocada);
        f.show();
        QApplication::processEvents();
        const QRect tela = f.screen()->availableGeometry();
        // The frame is tested, not just the contents, so the title bar and borders must also lie
        // within the usable area.
        EXPECT_TRUE(tela.contains(f.frameGeometry())) << c.nome;
        // A form placed by hand has no centre to compare; being whole on the screen is all that is
        // asked of it.
        if (c.posicao != TfrmSimples::poDesigned) {
            const QPoint centro = c.pai ? dono.frameGeometry().center() : tela.center();
            // The Manhattan length adds the horizontal and vertical distances; up to 4 pixels in
            // total absorb the rounding of centres to whole pixels.
            EXPECT_LE((f.frameGeometry().center() - centro).manhattanLength(), 4) << c.nome;
        }
    }
}

TEST(Janelas, ALongReadOnlyTextShowsFromItsStartWithTheWholeTextAsTip) {
    TfrmSimples f;
    auto* lay = new QVBoxLayout(&f);
    auto* endereco = new QLineEdit(&f);
    endereco->setReadOnly(true);
    // The narrow fixed width makes the long address overflow, which is when the tip is needed.
    endereco->setFixedWidth(80);
    auto* editavel = new QLineEdit(&f);
    editavel->setFixedWidth(80);
    lay->addWidget(endereco);
    lay->addWidget(editavel);
    f.show();
    QApplication::processEvents();
    const QString longo =
            QStringLiteral("RUA DAS ACÁCIAS, 1234 - JARDIM DAS PALMEIRAS - CAMPINAS/SP");
    // The text arrives after the form is shown, so the edit must react to each change of text, not
    // just to the form's opening.
    endereco->setText(longo);
    editavel->setText(longo);
    EXPECT_EQ(endereco->cursorPosition(), 0);
    EXPECT_EQ(endereco->toolTip(), longo);
    // An editable field keeps Qt's usual behaviour: the caret goes to the end after setText and no
    // tip appears.
    EXPECT_EQ(editavel->cursorPosition(), longo.size());
    EXPECT_TRUE(editavel->toolTip().isEmpty());
    endereco->setText(QStringLiteral("CURTO"));
    // A text that fits needs no tip, and the one for the long address must not linger over the new
    // text.
    EXPECT_TRUE(endereco->toolTip().isEmpty());
}
