// The root form and the registration toolbar.
#include "FrameworkTest.h"
#include "core/ufrmCad.h"
#include "platform/ui/EnterAsTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A registration form with one control of each audited kind.
class TfrmCadTeste : public TfrmCad {
public:
    // The object names identify the controls, and the tooltips give the names used in the change
    // text, so the odd tooltips below are part of what the tests check.
    explicit TfrmCadTeste(QWidget* parent = nullptr) : TfrmCad(parent) {
        setObjectName(QStringLiteral("frmCadTeste"));
        auto* corpo = new QWidget(this);
        auto* l = new QVBoxLayout(corpo);
        edtNome = new QLineEdit(corpo);
        edtNome->setObjectName(QStringLiteral("edtNome"));
        // The change text is expected to name this field "Nome", the part before the bar.
        edtNome->setToolTip(QStringLiteral("Nome|nome completo"));
        edtCPF = new QLineEdit(corpo);
        edtCPF->setObjectName(QStringLiteral("edtCPF"));
        // With a mask, text() returns the separators even when no digit was typed, so emptiness
        // has to be judged by the digits.
        edtCPF->setInputMask(QStringLiteral("999.999.999-99"));
        // The quotes belong to the tooltip; the change text is expected to show CPF without them.
        edtCPF->setToolTip(QStringLiteral("\"CPF\""));
        cmbTipo = new QComboBox(corpo);
        cmbTipo->setObjectName(QStringLiteral("cmbTipo"));
        cmbTipo->addItems(
                {QStringLiteral("<Selecione>"), QStringLiteral("A"), QStringLiteral("B")});
        cmbTipo->setToolTip(QStringLiteral("Tipo"));
        // Gets no entries, so its index is -1 from the start. It covers the combo that has nothing
        // to select.
        cmbVazio = new QComboBox(corpo);
        cmbVazio->setObjectName(QStringLiteral("cmbVazio"));
        mmoObs = new QPlainTextEdit(corpo);
        mmoObs->setObjectName(QStringLiteral("mmoObs"));
        chbAtivo = new QCheckBox(QStringLiteral("Ativo"), corpo);
        chbAtivo->setObjectName(QStringLiteral("chbAtivo"));
        chbAtivo->setToolTip(QStringLiteral("Ativo"));
        rgSexo = new QGroupBox(QStringLiteral("Sexo"), corpo);
        rgSexo->setObjectName(QStringLiteral("rgSexo"));
        rgSexo->setToolTip(QStringLiteral("Sexo"));
        auto* rl = new QVBoxLayout(rgSexo);
        for (const char* s : {"Feminino", "Masculino"})
            rl->addWidget(new QRadioButton(QLatin1String(s), rgSexo));
        // Left without a tooltip on purpose of the change text: its change is listed under an
        // empty name.
        edtSemDica = new QLineEdit(corpo);
        edtSemDica->setObjectName(QStringLiteral("edtSemDica"));
        dtpData = new QDateEdit(corpo);
        dtpData->setObjectName(QStringLiteral("dtpData"));
        for (QWidget* w :
             std::initializer_list<QWidget*>{edtNome, edtCPF, cmbTipo, cmbVazio, mmoObs, chbAtivo,
                                             rgSexo, edtSemDica, dtpData})
            l->addWidget(w);
        LayoutPrincipal->addWidget(corpo);
    }
    QLineEdit* edtNome;
    QLineEdit* edtCPF;
    QComboBox* cmbTipo;
    QComboBox* cmbVazio;
    QPlainTextEdit* mmoObs;
    QCheckBox* chbAtivo;
    QGroupBox* rgSexo;
    QLineEdit* edtSemDica;
    QDateEdit* dtpData;
};

// The field order is the order of the five values in the table of expected states below.
struct Botoes {
    bool inclui, altera, exclui, cancela, grava;
};

} // namespace

class FrmCad : public FrameworkTest {};

// Runs each operation from the browsing state. Some values are commands more than states: after s,
// c or l the form is still at b, although c and l switch the buttons to those of an edit.
TEST_F(FrmCad, OperacaoSetsTheStateAndTheButtons) {
    struct Caso {
        TOperacao passada;
        TOperacao estado; // after starting from b
        Botoes botoes;
    };
    const Caso casos[] = {
            {TOperacao::b, TOperacao::b, {true, true, true, false, false}},
            {TOperacao::s, TOperacao::b, {true, true, true, false, false}},
            {TOperacao::d, TOperacao::d, {false, false, false, false, false}},
            {TOperacao::i, TOperacao::i, {false, false, false, true, true}},
            {TOperacao::u, TOperacao::u, {false, false, false, true, true}},
            {TOperacao::c, TOperacao::b, {false, false, false, true, true}},
            {TOperacao::l, TOperacao::b, {false, false, false, true, true}},
    };
    TfrmCadTeste f;
    for (const Caso& c : casos) {
        // Goes back to b first, because where Op stays unchanged the result depends on the state
        // before the call.
        f.Operacao(TOperacao::b);
        f.Operacao(c.passada);
        const int n = static_cast<int>(c.passada);
        EXPECT_EQ(f.Op, c.estado) << "Op " << n;
        EXPECT_EQ(f.tbtInclui->isEnabled(), c.botoes.inclui) << "Op " << n;
        EXPECT_EQ(f.tbtAltera->isEnabled(), c.botoes.altera) << "Op " << n;
        EXPECT_EQ(f.tbtExclui->isEnabled(), c.botoes.exclui) << "Op " << n;
        EXPECT_EQ(f.tbtCancela->isEnabled(), c.botoes.cancela) << "Op " << n;
        EXPECT_EQ(f.tbtGrava->isEnabled(), c.botoes.grava) << "Op " << n;
    }
    // The order the forms compare against.
    EXPECT_LT(TOperacao::i, TOperacao::b);
    // Since both editing states lie below b, a comparison such as Op < b holds for i and u.
    // Reordering the enum would change the outcome of such tests without a compile error.
    EXPECT_LT(TOperacao::u, TOperacao::b);
    EXPECT_GT(TOperacao::l, TOperacao::u);
}

// Op is set to i beforehand so that the check fails unless showing the form really resets it.
TEST_F(FrmCad, ShownFormStartsBrowsing) {
    TfrmCadTeste f;
    f.Op = TOperacao::i;
    f.show();
    EXPECT_EQ(f.Op, TOperacao::b);
    EXPECT_TRUE(f.tbtInclui->isEnabled());
    EXPECT_FALSE(f.tbtGrava->isEnabled());
}

// Crosses four permission sets with the three actions, each on a fresh form. Tag 0 needs no code,
// another tag needs its code to be held, and a denial wins over holding it.
TEST_F(FrmCad, ButtonPermissionsFollowTheirTags) {
    struct Caso {
        const char* nome;
        int tag;
        QStringList permissoes;
        QStringList negacoes;
        bool permitido;
    };
    const Caso casos[] = {
            {"tag 0 with no codes at all", 0, {}, {}, true},
            {"held code", 100000200, {QStringLiteral("100000200")}, {}, true},
            {"missing code", 100000200, {QStringLiteral("100000201")}, {}, false},
            {"denied code",
             100000200,
             {QStringLiteral("100000200")},
             {QStringLiteral("100000200")},
             false},
    };
    // Pointers to members let one loop body press each button and read its flag; a new action
    // needs just another row.
    struct Acao {
        QToolButton* TfrmCad::*botao;
        void (TfrmCad::*setTag)(int);
        bool TfrmCad::*flag;
        TOperacao estado;
        const char* mensagem;
    };
    const Acao acoes[] = {
            {&TfrmCad::tbtInclui, &TfrmCad::setTagInclui, &TfrmCad::NaoInclui, TOperacao::i,
             "Sem permissão para Incluir nesta janela!"},
            {&TfrmCad::tbtAltera, &TfrmCad::setTagAltera, &TfrmCad::NaoAltera, TOperacao::u,
             "Sem permissão para Alterar nesta janela!"},
            {&TfrmCad::tbtExclui, &TfrmCad::setTagExclui, &TfrmCad::NaoExclui, TOperacao::d,
             "Sem permissão para Excluir nesta janela!"},
    };
    for (const Caso& c : casos) {
        for (const Acao& a : acoes) {
            // The rights are in place before the tag is set, and the tag before the click, so
            // whichever of these steps evaluates them sees the values of this case.
            Local->Permissoes = StringList(c.permissoes);
            Local->Negacoes = StringList(c.negacoes);
            TfrmCadTeste f;
            f.show();
            (f.*a.setTag)(c.tag);
            if (!c.permitido) dialogs->answer(mrOk, QString::fromUtf8(a.mensagem));
            QTest::mouseClick(f.*a.botao, Qt::LeftButton);
            EXPECT_EQ(f.*a.flag, !c.permitido) << c.nome << " / " << a.mensagem;
            // When allowed, the click must leave the form in the action's state; when refused, it
            // must still be browsing.
            EXPECT_EQ(f.Op, c.permitido ? a.estado : TOperacao::b) << c.nome << " / " << a.mensagem;
            if (!c.permitido) {
                ASSERT_FALSE(dialogs->messages.empty());
                EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Information);
            }
            dialogs->verifyConsumed();
            f.Op = TOperacao::b;
        }
    }
}

// Answering no must leave the form open with Enter still moving between fields. The second attempt
// uses Esc, which has to ask the same question as close().
TEST_F(FrmCad, ClosingWhileEditingAsksAndNoKeepsTheForm) {
    const QString pergunta = QStringLiteral(
            "Se sair agora perderá todas as alterações.\r\rTem certeza que deseja prosseguir ?");
    TfrmCadTeste f;
    f.show();
    f.Operacao(TOperacao::i);
    dialogs->answer(mrNo, pergunta);
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.ACBrEnterTab1->enabled);
    dialogs->answer(mrYes, pergunta);
    QTest::keyClick(f.edtNome, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(dialogs->messages.back().text, pergunta);
}

// An empty message list matters in both halves: the refusal during d gives no explanation, and
// browsing asks for no confirmation.
TEST_F(FrmCad, ClosingIsRefusedSilentlyWhileDeletingAndFreeWhileBrowsing) {
    TfrmCadTeste f;
    f.show();
    f.Operacao(TOperacao::d);
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(dialogs->messages.empty());
    f.Operacao(TOperacao::b);
    EXPECT_TRUE(f.close());
    EXPECT_TRUE(dialogs->messages.empty());
}

// The same key is sent twice to the same form, so the flag alone makes the difference. Once
// allowed, Esc also sets the modal result to cancel.
TEST_F(FrmCad, EscIsIgnoredWhenBlocked) {
    TfrmSimples f;
    f.flBloqueiaESC = true;
    f.show();
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    f.flBloqueiaESC = false;
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.ModalResult(), mrCancel);
}

// A child of the MDI area has nobody waiting for it and must free itself, while a modal form
// belongs to its caller.
TEST_F(FrmCad, AnMdiChildIsFreedWhenClosedAndAModalFormIsNot) {
    QMdiArea area;
    area.show();
    // QPointer turns null when the object is destroyed, so the test can look at the form after it
    // is gone.
    QPointer<TfrmCadTeste> filho = new TfrmCadTeste;
    area.addSubWindow(filho);
    filho->show();
    QTest::keyClick(filho->edtNome, Qt::Key_Escape);
    // No event loop is running to carry out a deferred delete, so it is delivered by hand before
    // the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(filho.isNull());
    EXPECT_TRUE(area.subWindowList().isEmpty());

    TfrmCadTeste modal;
    // Registered before ShowModal, whose call is answered by this handler: it shows the form,
    // presses Esc and hands back the result.
    dialogs->onModal(QStringLiteral("frmCadTeste"), [](QDialog& d) {
        d.show();
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    });
    EXPECT_EQ(Local->ShowModal(modal), mrCancel);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(modal.isVisible()); // still alive: its owner frees it
}

TEST_F(FrmCad, EnterMovesToTheNextField) {
    TfrmCadTeste f;
    f.show();
    // Focus is given to widgets of the active window, so without this hasFocus could fail for
    // reasons unrelated to Enter.
    QApplication::setActiveWindow(&f);
    f.edtNome->setFocus();
    QTest::keyClick(f.edtNome, Qt::Key_Return);
    EXPECT_TRUE(f.edtCPF->hasFocus());
    // With the helper off, Return must leave the focus where it is.
    f.ACBrEnterTab1->enabled = false;
    QTest::keyClick(f.edtCPF, Qt::Key_Return);
    EXPECT_TRUE(f.edtCPF->hasFocus());
}

TEST_F(FrmCad, DefaultPositionIsCentredOverTheMainWindowNeverAboveItsTop) {
    QWidget principal;
    principal.resize(1000, 700);
    principal.move(0, 0);
    Local->JanelaPrincipal = &principal;
    TfrmSimples f;
    f.Position = TfrmSimples::poDefault;
    f.resize(400, 300);
    f.show();
    // Worked out with integer division: x is 500 - 200 = 300 and y is 595 / 2 - 150 = 297 - 150 =
    // 147, relative to the main window's frame.
    EXPECT_EQ(f.pos() - principal.frameGeometry().topLeft(),
              QPoint(1000 / 2 - 400 / 2, (700 - 105) / 2 - 300 / 2));
    TfrmSimples alto;
    alto.Position = TfrmSimples::poDefault;
    alto.resize(400, 900);
    alto.show();
    // The same sum gives 297 - 450 = -153 for this taller form, which must be held at 0 so its
    // title stays within reach.
    EXPECT_EQ((alto.pos() - principal.frameGeometry().topLeft()).y(), 0);
    // principal is a local variable, so the shared pointer is cleared before it is destroyed.
    Local->JanelaPrincipal = nullptr;
}

// Every control gets a value other than its cleared one first. The combo without entries is the
// exception and must stay at -1 instead of being moved to 0.
TEST_F(FrmCad, LimpaClearsEditsAndResetsChoices) {
    TfrmCadTeste f;
    f.edtNome->setText(QStringLiteral("X"));
    f.edtCPF->setText(QStringLiteral("12345678901"));
    f.cmbTipo->setCurrentIndex(2);
    f.mmoObs->setPlainText(QStringLiteral("obs"));
    f.chbAtivo->setChecked(true);
    f.rgSexo->findChildren<QRadioButton*>()[1]->setChecked(true);
    f.Limpa();
    EXPECT_EQ(f.edtNome->text(), QString());
    // Compares the digits alone, as the mask keeps its separators in the text.
    EXPECT_TRUE(f.edtCPF->text().remove(QRegularExpression(QStringLiteral("[^0-9]"))).isEmpty());
    EXPECT_EQ(f.cmbTipo->currentIndex(), 0);
    EXPECT_EQ(f.cmbVazio->currentIndex(), -1);
    EXPECT_EQ(f.mmoObs->toPlainText(), QString());
    EXPECT_FALSE(f.chbAtivo->isChecked());
    // A radio group is reset to its first button, not to none checked; Masculino was checked
    // before.
    EXPECT_TRUE(f.rgSexo->findChildren<QRadioButton*>()[0]->isChecked());
}

// An empty field shows the message and then throws EAbort, so the caller's save stops there. A
// filled one returns false.
TEST_F(FrmCad, ComponenteVazioStopsOnEmptyRequiredFields) {
    TfrmCadTeste f;
    f.show();
    dialogs->answer(mrOk, QStringLiteral("Campo Obrigatório!"));
    EXPECT_THROW(f.ComponenteVazio(f.edtNome), EAbort);
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
    dialogs->answer(mrOk, QStringLiteral("Campo Obrigatório!"));
    EXPECT_THROW(f.ComponenteVazio(f.edtCPF), EAbort);
    dialogs->answer(mrOk, QStringLiteral("Campo Obrigatório!"));
    // Index 0 is the "<Selecione>" entry, which counts as empty although the combo has a
    // selection.
    f.cmbTipo->setCurrentIndex(0);
    EXPECT_THROW(f.ComponenteVazio(f.cmbTipo), EAbort);
    f.edtNome->setText(QStringLiteral("ANA"));
    f.edtCPF->setText(QStringLiteral("12345678901"));
    f.cmbTipo->setCurrentIndex(1);
    EXPECT_FALSE(f.ComponenteVazio(f.edtNome));
    EXPECT_FALSE(f.ComponenteVazio(f.edtCPF));
    EXPECT_FALSE(f.ComponenteVazio(f.cmbTipo));
    EXPECT_FALSE(f.ComponenteVazio(f.cmbVazio)); // no selection is not reported
    EXPECT_FALSE(f.ComponenteVazio(f.dtpData));
}

// GravaInformacoesJanela records the current values and MontaDescricaoAlteracao compares the form
// with that record. Recording again starts a new comparison, so each step below reports its own
// change alone.
TEST_F(FrmCad, ChangeTextListsWhatAnEditChanged) {
    TfrmCadTeste f;
    f.edtNome->setText(QStringLiteral("ANA"));
    f.chbAtivo->setChecked(true);
    f.GravaInformacoesJanela();
    EXPECT_EQ(f.MontaDescricaoAlteracao(false, false),
              QStringLiteral("Não foram detectadas alterações no registro."));

    f.edtNome->setText(QStringLiteral("ANA MARIA"));
    f.edtCPF->setText(QStringLiteral("12345678901"));
    // With both arguments false the names are listed without values.
    EXPECT_EQ(f.MontaDescricaoAlteracao(false, false), QStringLiteral("Alterações: Nome; CPF; "));

    f.GravaInformacoesJanela();
    f.chbAtivo->setChecked(false);
    // With both arguments true the old and new values follow the name, and a check box is written
    // as a word instead of true or false.
    EXPECT_EQ(f.MontaDescricaoAlteracao(true, true),
              QStringLiteral("Alterações: Ativo de: Marcado para: Desmarcado; "));

    f.GravaInformacoesJanela();
    f.edtSemDica->setText(QStringLiteral("x"));
    EXPECT_EQ(f.MontaDescricaoAlteracao(false, false), QStringLiteral("Alterações: ; "));

    // A masked edit's change is named; its old and new texts never reach the audit.
    f.edtNome->setEchoMode(QLineEdit::Password);
    f.GravaInformacoesJanela();
    f.edtNome->setText(QStringLiteral("segredo novo"));
    EXPECT_EQ(f.MontaDescricaoAlteracao(true, true), QStringLiteral("Alterações: Nome; "));
}

// The form must lose exactly the bar's height, so the space left for the fields does not grow.
TEST_F(FrmCad, OcultarBarraSuperiorHidesTheToolbarAndShortensTheForm) {
    TfrmCadTeste f;
    f.resize(500, 700);
    f.show();
    // Lets pending layout work finish, so that both heights are the final ones before they are
    // stored.
    QCoreApplication::processEvents();
    const int altura = f.height();
    const int barra = f.ToolBar1->height();
    f.OcultarBarraSuperior();
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.ToolBar1->isVisible());
    EXPECT_EQ(f.height(), altura - barra);
}
