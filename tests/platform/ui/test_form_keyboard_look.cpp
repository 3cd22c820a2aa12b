// What every form does for the keyboard and the eye, whatever the form: Enter
// presses a focused button, Tab and Enter follow the screen and pass over
// read-only boxes, a read-only value and a disabled field each have their own
// look, and boxes fit what they hold.
#include "core/ufrmSimples.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/EnterAsTab.h"
#include "platform/ui/FieldSizing.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/TabOrder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

#include "TestTexto.h"

namespace {

// The parent owns the box, so it goes away with the form and needs no delete. The object name
// matters because the focus tests compare lists of names, not pointers.
QLineEdit* edit(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    return e;
}

// The names of the controls Enter visits from `inicio`, `passos` times.
QStringList visitaComEnter(QWidget* inicio, int passos) {
    // The starting control is not in the result: each entry is where focus stands after one
    // Return. From `nome`, two steps past a skipped field give two names, neither of them `nome`.
    QStringList nomes;
    inicio->setFocus();
    for (int i = 0; i < passos; ++i) {
        // The key goes to whatever has focus now, so each step starts where the last one ended.
        // With no focus at all the loop stops and the list comes out shorter than `passos`, which
        // fails the comparison instead of sending a key to a null widget.
        QWidget* atual = QApplication::focusWidget();
        if (!atual) break;
        QTest::keyClick(atual, Qt::Key_Return);
        nomes << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                              : QStringLiteral("?"));
    }
    return nomes;
}

// Focus and key handling need an active window, so tests call this before sending keys. A failed
// ASSERT here leaves only this helper; the calling test goes on.
void mostraAtiva(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// The colour a box is painted with, well inside its frame and away from text.
QColor fundo(QWidget* w) {
    // The sample is taken 6 pixels in from the right edge at mid height, where short left-aligned
    // text does not reach. The sizes come from the grabbed image itself, not from the widget, so a
    // scaled screen is sampled in the same place.
    const QImage img = w->grab().toImage();
    return img.pixelColor(img.width() - 6, img.height() / 2);
}

} // namespace

// The button stands between two fields, so one Enter must bring focus to it and the next must
// press it. The first must not do both.
TEST(FormKeyboard, EnterOnAFocusedButtonPressesIt) {
    // `make` receives the form as parent, so the form owns the button it builds.
    struct Case {
        const char* name;
        std::function<QAbstractButton*(QWidget*)> make;
    };
    const Case cases[] = {
            {"push button",
             [](QWidget* p) { return new QPushButton(QStringLiteral("Consultar CEP"), p); }},
            {"push button, not auto-default",
             [](QWidget* p) {
                 auto* b = new QPushButton(QStringLiteral("..."), p);
                 // Qt's own handling of Return presses a push button only while it is default or
                 // auto-default. With that off, the press has to come from the form's keyboard
                 // handling.
                 b->setAutoDefault(false);
                 return b;
             }},
            {"tool button",
             [](QWidget* p) {
                 auto* b = new QToolButton(p);
                 b->setText(QStringLiteral("+"));
                 // Tab focus alone is enough for Enter to stop here; the button need not take
                 // focus on a click.
                 b->setFocusPolicy(Qt::TabFocus);
                 return b;
             }},
    };
    // A new form for each case keeps focus and click counts from carrying over.
    for (const Case& c : cases) {
        TfrmSimples f;
        auto* lay = new QVBoxLayout(&f);
        QLineEdit* antes = edit(&f, "antes");
        QAbstractButton* botao = c.make(&f);
        QLineEdit* depois = edit(&f, "depois");
        lay->addWidget(antes);
        lay->addWidget(botao);
        lay->addWidget(depois);
        mostraAtiva(f);
        // The spy starts before the first Enter, so if merely arriving on the button clicked it,
        // the count of 1 below would come out as 2.
        QSignalSpy cliques(botao, &QAbstractButton::clicked);
        antes->setFocus();
        QTest::keyClick(antes, Qt::Key_Return);
        ASSERT_TRUE(botao->hasFocus()) << c.name;
        QTest::keyClick(botao, Qt::Key_Return);
        EXPECT_EQ(cliques.count(), 1) << c.name;
        // Key_Return is the main key and Key_Enter the one on the keypad. Qt reports them as
        // different keys, so both are tried.
        QTest::keyClick(botao, Qt::Key_Enter);
        EXPECT_EQ(cliques.count(), 2) << c.name;
        // Pressing must not also move on, or a second Enter would land in `depois` instead of
        // repeating the action.
        EXPECT_TRUE(botao->hasFocus()) << c.name;
    }
}

// Enter never leaves a window: from the last field it passes over the way
// out to the button that confirms (which the next Enter presses), and on a
// way out reached with Tab it moves on instead of pressing it.
TEST(FormKeyboard, EnterPassesOverTheWaysOutToTheButtonThatConfirms) {
    struct Caso {
        const char* nome;
        std::function<QAbstractButton*(QWidget*)> saida;
    };
    // The first three are known by their caption, once with a mnemonic ampersand and once on a
    // tool button. The last has another word as its caption and is known by its `Papel` property.
    const Caso casos[] = {
            {"Cancelar", [](QWidget* p) { return new QPushButton(QStringLiteral("Cancelar"), p); }},
            {"&Fechar", [](QWidget* p) { return new QPushButton(QStringLiteral("&Fechar"), p); }},
            {"Sair as a tool button",
             [](QWidget* p) {
                 auto* b = new QToolButton(p);
                 b->setText(QStringLiteral("Sair"));
                 b->setFocusPolicy(Qt::StrongFocus);
                 return b;
             }},
            {"marked as a way out",
             [](QWidget* p) {
                 auto* b = new QPushButton(QStringLiteral("Desistir"), p);
                 b->setProperty("Papel", QStringLiteral("Sair"));
                 return b;
             }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmSimples f;
        auto* lay = new QVBoxLayout(&f);
        QLineEdit* nome = edit(&f, "nome");
        QAbstractButton* saida = c.saida(&f);
        // The way out is laid out between the field and this button, so Enter has to skip it to
        // get here. The object name is what `visitaComEnter` reports.
        auto* gravar = new QPushButton(QStringLiteral("Gravar"), &f);
        gravar->setObjectName(QStringLiteral("gravar"));
        lay->addWidget(nome);
        lay->addWidget(saida);
        lay->addWidget(gravar);
        mostraAtiva(f);
        QSignalSpy saiu(saida, &QAbstractButton::clicked);
        QSignalSpy gravou(gravar, &QAbstractButton::clicked);
        // The first Enter goes from `nome` over `saida` to `gravar`; the second presses `gravar`,
        // and focus stays there. That is why the same name is expected twice while the click count
        // is 1.
        EXPECT_EQ(visitaComEnter(nome, 2),
                  (QStringList{QStringLiteral("gravar"), QStringLiteral("gravar")}));
        EXPECT_EQ(gravou.count(), 1);
        // Enter would not bring focus here, so it is set directly, as Tab could do.
        saida->setFocus();
        QTest::keyClick(saida, Qt::Key_Return);
        EXPECT_EQ(saiu.count(), 0);
        EXPECT_TRUE(f.isVisible());
        EXPECT_NE(QApplication::focusWidget(), saida);
        // Space and a click still leave.
        saida->setFocus();
        // Enter has just moved focus away, hence the renewed setFocus. Qt presses a button on
        // Space by itself, and the total of 1 also shows that the Enter before added no click.
        QTest::keyClick(saida, Qt::Key_Space);
        EXPECT_EQ(saiu.count(), 1);
    }
    // A button whose caption reads like a way out but acts (cancels a document) says so.
    auto* acao = new QPushButton(QStringLiteral("Cancelar"));
    // The same caption counted as a way out in the first case above, so the property has to win
    // over the text.
    acao->setProperty("Papel", QStringLiteral("Acao"));
    EXPECT_FALSE(BotaoDeSaida(acao));
    // This button was made without a parent, so nothing else deletes it. The check before it is an
    // EXPECT, which lets the delete run even when it fails.
    delete acao;
}

// A check box is a QAbstractButton too, so the rule that Enter presses a focused button has to
// leave it out. Otherwise walking through a form with Enter would change its answers.
TEST(FormKeyboard, EnterOnACheckBoxMovesOnWithoutTickingIt) {
    TfrmSimples f;
    auto* lay = new QVBoxLayout(&f);
    auto* caixa = new QCheckBox(QStringLiteral("Permite estoque negativo"), &f);
    caixa->setObjectName(QStringLiteral("caixa"));
    QLineEdit* depois = edit(&f, "depois");
    lay->addWidget(caixa);
    lay->addWidget(depois);
    mostraAtiva(f);
    caixa->setFocus();
    QTest::keyClick(caixa, Qt::Key_Return);
    EXPECT_TRUE(depois->hasFocus());
    EXPECT_FALSE(caixa->isChecked());
}

TEST(FormKeyboard, APickerOpensItsChooserFromTheKeyboard) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        // How many times the chooser's action must fire for this key: one for an opening key, none
        // for any other.
        int triggers;
    };
    const Case cases[] = {
            {"F4", Qt::Key_F4, Qt::NoModifier, 1},
            {"Alt+Down", Qt::Key_Down, Qt::AltModifier, 1},
            {"Space", Qt::Key_Space, Qt::NoModifier, 1},
            {"a letter", Qt::Key_A, Qt::NoModifier, 0},
    };
    TfrmSimples f;
    auto* lay = new QVBoxLayout(&f);
    QLineEdit* seletor = edit(&f, "seletor");
    // Read-only together with an action of its own is what makes this box a picker: the value is
    // chosen, not typed.
    seletor->setReadOnly(true);
    QAction* botao = seletor->addAction(f.style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                        QLineEdit::TrailingPosition);
    lay->addWidget(seletor);
    mostraAtiva(f);
    QSignalSpy disparos(botao, &QAction::triggered);
    for (const Case& c : cases) {
        // One form serves the whole table, so the count from the previous key is cleared and the
        // focus is set again before the next one.
        disparos.clear();
        seletor->setFocus();
        QTest::keyClick(seletor, c.key, c.mods);
        EXPECT_EQ(disparos.count(), c.triggers) << c.name;
    }
    // An editable box with a button (a name typed or picked) types its space
    // and still opens its chooser with F4.
    seletor->setReadOnly(false);
    disparos.clear();
    // While the box was read-only, Space opened the chooser. Now it is a character of the text, so
    // it must reach the box and leave the action alone.
    QTest::keyClick(seletor, Qt::Key_Space);
    EXPECT_EQ(disparos.count(), 0);
    // Exactly one space also shows that the letter sent while the box was read-only left nothing
    // behind.
    EXPECT_EQ(s(seletor->text()), " ");
    QTest::keyClick(seletor, Qt::Key_F4);
    EXPECT_EQ(disparos.count(), 1);
}

// Controls made in an order unlike the screen's: a grid filled bottom row
// first, a group box to the right made before the one to the left.
TEST(FormKeyboard, TabAndEnterFollowTheLayoutNotTheCreationOrder) {
    TfrmSimples f;
    auto* raiz = new QHBoxLayout(&f);
    auto* direita = new QGroupBox(QStringLiteral("Contato"), &f);
    auto* esquerda = new QGroupBox(QStringLiteral("Dados Pessoais"), &f);
    auto* gd = new QVBoxLayout(direita);
    QLineEdit* email = edit(direita, "email");
    QLineEdit* fone = edit(direita, "fone");
    gd->addWidget(email);
    gd->addWidget(fone);
    auto* ge = new QGridLayout(esquerda);
    QLineEdit* pai = edit(esquerda, "pai");
    QLineEdit* mae = edit(esquerda, "mae");
    QLineEdit* nome = edit(esquerda, "nome");
    QLineEdit* uf = edit(esquerda, "uf");
    QLineEdit* cidade = edit(esquerda, "cidade");
    auto* novaCidade = new QToolButton(esquerda);
    novaCidade->setObjectName(QStringLiteral("novaCidade"));
    novaCidade->setFocusPolicy(Qt::TabFocus);
    // By position the left box reads `nome` on row 0, then `uf`, `cidade` and `novaCidade` on row
    // 1, then `pai` and `mae` on row 2. The calls here add row 2 first, so neither the order of
    // creation nor the order of adding gives the expected path.
    ge->addWidget(pai, 2, 0);
    ge->addWidget(mae, 2, 1, 1, 2);
    ge->addWidget(nome, 0, 0, 1, 3);
    ge->addWidget(uf, 1, 0);
    ge->addWidget(cidade, 1, 1);
    ge->addWidget(novaCidade, 1, 2);
    raiz->addWidget(esquerda);
    raiz->addWidget(direita);
    mostraAtiva(f);

    // `nome` is missing because it is the starting point. The seven names are the stops after it:
    // the rest of the left box row by row, then the right box from the top.
    const QStringList esperado{QStringLiteral("uf"),         QStringLiteral("cidade"),
                               QStringLiteral("novaCidade"), QStringLiteral("pai"),
                               QStringLiteral("mae"),        QStringLiteral("email"),
                               QStringLiteral("fone")};
    nome->setFocus();
    QStringList comTab;
    // Seven Tabs, one for each name in `esperado`.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        comTab << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(comTab, esperado);
    // Enter goes the same way (a button it would press instead).
    EXPECT_EQ(visitaComEnter(nome, 2), esperado.mid(0, 2));
    // Index 4 is `mae`, so the three stops are `mae`, `email` and `fone`, crossing from the left
    // box into the right one. Starting at `pai` keeps `novaCidade`, which Enter would press, off
    // the path.
    EXPECT_EQ(visitaComEnter(pai, 3), esperado.mid(4, 3));
}

TEST(FormKeyboard, ReadOnlyBoxesTakeNoStopUntilTheyBecomeEditable) {
    TfrmSimples f;
    auto* lay = new QVBoxLayout(&f);
    QLineEdit* nome = edit(&f, "nome");
    QLineEdit* codigo = edit(&f, "codigo");
    codigo->setReadOnly(true);
    // A numeric box is included so that the rule is tried on a derived class as well as on a plain
    // QLineEdit.
    auto* margem = new TFloatEdt(&f);
    margem->setObjectName(QStringLiteral("margem"));
    margem->setReadOnly(true);
    QLineEdit* pessoa = edit(&f, "pessoa"); // a picker: read-only with its own button
    pessoa->setReadOnly(true);
    pessoa->addAction(f.style()->standardIcon(QStyle::SP_FileDialogContentsView),
                      QLineEdit::TrailingPosition);
    QLineEdit* email = edit(&f, "email");
    for (QWidget* w : std::initializer_list<QWidget*>{nome, codigo, margem, pessoa, email})
        lay->addWidget(w);
    mostraAtiva(f);

    // Two steps cover five boxes: `codigo` and `margem` are passed over, while `pessoa` is a stop
    // although read-only, because it has a button to open.
    EXPECT_EQ(visitaComEnter(nome, 2),
              (QStringList{QStringLiteral("pessoa"), QStringLiteral("email")}));
    // Made read-only after the form was shown, and back.
    email->setReadOnly(true);
    // Whether a box is a stop has to follow its current state, not the one it had when the form
    // was shown. `codigo` now comes right after `nome`, pushing `pessoa` to second place.
    codigo->setReadOnly(false);
    EXPECT_EQ(visitaComEnter(nome, 2),
              (QStringList{QStringLiteral("codigo"), QStringLiteral("pessoa")}));
    email->setReadOnly(false);
    EXPECT_EQ(visitaComEnter(pessoa, 1), (QStringList{QStringLiteral("email")}));
    // Still reachable by a click (to copy from it).
    QTest::mouseClick(margem, Qt::LeftButton);
    // Being passed over by Enter must not take away focus by click.
    EXPECT_TRUE(margem->hasFocus());
}

TEST(FormLook, AReadOnlyValueAndADisabledFieldLookApartAndUnlikeAnEditableBox) {
    TfrmSimples f;
    auto* lay = new QVBoxLayout(&f);
    QLineEdit* editavel = edit(&f, "editavel");
    QLineEdit* leitura = edit(&f, "leitura");
    leitura->setReadOnly(true);
    QLineEdit* desabilitado = edit(&f, "desabilitado");
    // Disabled before the window is shown, like `leitura`; only `depois` changes its state
    // afterwards.
    desabilitado->setEnabled(false);
    QLineEdit* depois = edit(&f, "depois"); // made read-only once shown
    for (QWidget* w : std::initializer_list<QWidget*>{editavel, leitura, desabilitado, depois})
        lay->addWidget(w);
    mostraAtiva(f);
    depois->setReadOnly(true);

    // The backgrounds are sampled while the boxes are still empty; `corTexto` fills them with
    // solid blocks further down.
    const QColor cEditavel = fundo(editavel);
    const QColor cLeitura = fundo(leitura);
    const QColor cDesabilitado = fundo(desabilitado);
    // The three looks are compared pairwise: matching any two would leave the user unable to tell
    // those states apart.
    EXPECT_NE(cLeitura, cEditavel);
    EXPECT_NE(cDesabilitado, cEditavel);
    EXPECT_NE(cLeitura, cDesabilitado);
    // Equality, not mere difference: a box made read-only late must look the same as one that was
    // read-only from the start.
    EXPECT_EQ(fundo(depois), cLeitura);

    // A read-only value reads as plainly as typed text; a disabled one is
    // greyed but not faded away.
    const auto corTexto = [](QLineEdit* e) {
        // Full blocks leave no gaps or thin strokes, so a pixel among them has the pure text
        // colour and not a smoothed edge.
        e->setText(QStringLiteral("█████████"));
        // Brings the start of the text into view if the nine blocks are wider than the box.
        e->setCursorPosition(0);
        const QImage img = e->grab().toImage();
        // Two block widths plus 4 lands well inside the row of blocks. With blocks 8 pixels wide,
        // x is 20.
        const int x = e->fontMetrics().horizontalAdvance(QStringLiteral("██")) + 4;
        return img.pixelColor(x, img.height() / 2);
    };
    const QColor tEditavel = corTexto(editavel);
    const QColor tLeitura = corTexto(leitura);
    const QColor tDesabilitado = corTexto(desabilitado);
    // Lightness runs from 0 for black to 255 for white. With typed text at 0, a read-only value
    // may go up to 40, while disabled text must be lighter than the read-only one yet stay under
    // 150.
    EXPECT_LE(std::abs(tLeitura.lightness() - tEditavel.lightness()), 40);
    EXPECT_GT(tDesabilitado.lightness(), tLeitura.lightness());
    EXPECT_LT(tDesabilitado.lightness(), 150);
}

TEST(FormSizing, AMaskedCnpjBoxShowsAWholeFormattedCnpj) {
    // Several font sizes, because a width that is right at one of them may cut the text at
    // another.
    for (int pontos : {8, 10, 14}) {
        TfrmSimples f;
        QFont fonte = f.font();
        fonte.setPointSize(pontos);
        f.setFont(fonte);
        auto* lay = new QHBoxLayout(&f);
        QLineEdit* cnpj = edit(&f, "medtCNPJ");
        // The backslashes make the dots, slash and dash fixed characters, so fourteen digits are
        // shown as eighteen characters.
        ui::setEditMask(cnpj, QStringLiteral("99\\.999\\.999\\/9999\\-99;0;_"));
        // Set before the form is shown, so the fitting has to get past this limit wherever the
        // font needs more room.
        cnpj->setMaximumWidth(90); // an old pixel width taken at another font
        lay->addWidget(cnpj);
        lay->addStretch();
        // A window this small gives no spare width, and the stretch beside the box would take it
        // anyway. The box is wide enough only if it asks for it.
        f.resize(60, 40);
        mostraAtiva(f);
        cnpj->setText(QStringLiteral("33000000000181"));
        // An ASSERT, since measuring the width means nothing unless the whole formatted text is
        // being shown.
        ASSERT_EQ(s(cnpj->displayText()), "33.000.000/0001-81");

        // Asks the style for the area left inside the frame and takes off the box's text margins.
        // The outer width would count pixels where no text can be drawn.
        QStyleOptionFrame opt;
        opt.initFrom(cnpj);
        opt.rect = cnpj->rect();
        opt.lineWidth = cnpj->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, cnpj);
        const QRect texto = cnpj->style()->subElementRect(QStyle::SE_LineEditContents, &opt, cnpj) -
                            cnpj->textMargins();
        // QLineEdit keeps 2 pixels free on each side inside this area, hence the 4.
        EXPECT_GE(texto.width() - 4, cnpj->fontMetrics().horizontalAdvance(cnpj->displayText()))
                << pontos << " pt";
    }
}

// A combo filled after its window opened (a record shown, a store chosen)
// grows to what it was given, instead of cutting it ("--SELECION").
TEST(FormSizing, AComboFilledLaterGrowsToItsItems) {
    TfrmSimples f;
    auto* lay = new QHBoxLayout(&f);
    auto* tipo = new QComboBox(&f);
    tipo->setObjectName(QStringLiteral("cbbTipoOcorrencia"));
    lay->addWidget(tipo);
    lay->addStretch();
    f.resize(60, 40);
    mostraAtiva(f);
    const QString item = QStringLiteral("--SELECIONE UM TIPO");
    tipo->addItem(item);
    // Lets pending layout work run; before that, `width()` could still be the old one.
    QApplication::processEvents();
    // The minimum keeps the layout from squeezing the combo; the actual width shows that the
    // layout has followed it.
    EXPECT_GE(tipo->minimumWidth(), ui::comboWidthFor(tipo, item));
    EXPECT_GE(tipo->width(), ui::comboWidthFor(tipo, item));
    // Filled again, wider.
    tipo->clear();
    const QString maior = QStringLiteral("- SELECIONE O TIPO DE OCORRÊNCIA DA GARANTIA -");
    // The long item comes second, so the width must follow the widest item and not the first,
    // which is the one displayed.
    tipo->addItems({QStringLiteral("A"), maior});
    QApplication::processEvents();
    // Growth has a ceiling: an item wider than `MaxFittedChars` letters N need not fit whole, so
    // the smaller of the two widths is required.
    EXPECT_GE(tipo->width(), qMin(ui::comboWidthFor(tipo, maior),
                                  ui::comboWidthFor(tipo, QString(ui::MaxFittedChars, u'N'))));
}

TEST(FormSizing, ABoxOfFewCharactersFitsThemAndALongOneAsksForAFairPart) {
    // This window is not shown, so `fitFields` is called directly and only the minimum widths it
    // sets are checked.
    QWidget w;
    QLineEdit* uf = edit(&w, "uf");
    uf->setMaxLength(2);
    QLineEdit* nome = edit(&w, "nome");
    nome->setMaxLength(200);
    ui::fitFields(&w);
    EXPECT_GE(uf->minimumWidth(), uf->fontMetrics().horizontalAdvance(QStringLiteral("MG")));
    // Two hundred characters would be far too wide to ask for. The minimum must reach the width of
    // `MaxFittedChars` characters but stay below twice that.
    EXPECT_GE(nome->minimumWidth(), ui::textWidthForChars(nome, ui::MaxFittedChars));
    EXPECT_LT(nome->minimumWidth(), ui::textWidthForChars(nome, ui::MaxFittedChars * 2));
}
