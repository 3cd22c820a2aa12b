#include "LoginFixture.h"
#include "core/FormRegistry.h"
#include "core/Icones.h"
#include "core/ufrmNovasAtualizacoes.h"
#include "core/ufrmPrincipal.h"
#include "core/ufrmSimples.h"
#include "core/ufrmCad_SP.h"
#include "admin/ufrmSobre.h"
#include "platform/ui/Aceleradores.h"

#include <QDesktopServices>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSet>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <cstdlib>

namespace {

// Plain child form for the CriaForm tests. TfrmTesteB derives from it so that a lookup by
// inheritance instead of by exact class would be noticed.
class TfrmTesteA : public TfrmSimples {
public:
    explicit TfrmTesteA(QWidget* p = nullptr) : TfrmSimples(p) {
        setWindowTitle(QStringLiteral("Teste A"));
    }
};
class TfrmTesteB : public TfrmTesteA {
public:
    using TfrmTesteA::TfrmTesteA;
};
// Stands for a form of a later subsystem that the menu opens.
class TfrmFalso : public TfrmSimples {
public:
    using TfrmSimples::TfrmSimples;
};
// A registration form opened in pick mode.
class TfrmCadTeste : public TfrmCad_SP {
public:
    using TfrmCad_SP::TfrmCad_SP;
};
// Stands for the goals dashboard.
class TfrmDashboardFalso : public TfrmSimples {
public:
    // The object name matters here: the dashboard test scripts its modal answer under
    // "frmdashBoardMeta", not under the class name.
    explicit TfrmDashboardFalso(QWidget* p = nullptr) : TfrmSimples(p) {
        setObjectName(QStringLiteral("frmdashBoardMeta"));
    }
};
// Stands for the after-sale call list of the periodic check.
class TfrmRelacionamentoFalso : public TfrmSimples {
public:
    using TfrmSimples::TfrmSimples;
};

// Catches what the window asks the desktop to open.
class Navegador : public QObject {
    Q_OBJECT
public:
    // URLs in the order they were received, so a test can check both how many were opened and
    // which.
    QList<QUrl> abertos;
public slots:
    // QDesktopServices calls this slot by its name, given as the string "abre", so renaming it
    // breaks the help test at run time and not at compile time. This is also why the class needs
    // Q_OBJECT and the moc include further down.
    void abre(const QUrl& u) { abertos << u; }
};

} // namespace

// Fixture for tests that need a current user and a set of known forms. It skips the login screen
// by writing the user straight into Local.
class PrincipalTest : public LoginTest {
protected:
    // The base set-up runs first, since creating the user and writing to Local build on what it
    // prepares. Several menu forms share TfrmFalso: for the menu it matters that a name is
    // registered, not what the form does.
    void SetUp() override {
        LoginTest::SetUp();
        FormRegistry& r = FormRegistry::instance();
        r.add<TfrmTesteA>(QStringLiteral("TfrmTesteA"));
        r.add<TfrmTesteB>(QStringLiteral("TfrmTesteB"));
        // This name and the next make "Região" and "Bairro" openable. "Logradouro" gets no
        // registration here, and the menu test relies on that to see an item switched off for want
        // of a form.
        r.add<TfrmFalso>(QStringLiteral("TfrmCadRegiao"));
        r.add<TfrmFalso>(QStringLiteral("TfrmCadBairro"));
        r.add<TfrmFalso>(QStringLiteral("TfrmVendaProdutos"));
        r.add<TfrmRelacionamentoFalso>(QStringLiteral("TfrmRelacionamentoCliente"));
        r.add<TfrmCadTeste>(QStringLiteral("TfrmCadTeste"));
        // The id returned here ties together the rights, notifications and reminders that the
        // tests insert, so it must be the same one as in Local->idUsuario.
        usuario = criaUsuario(QStringLiteral("maria"), Senha::GeraDigest(QStringLiteral("certa1")));
        Local->idUsuario = usuario;
        Local->nmLogin = QStringLiteral("maria");
    }
    // Id of the user "maria"; 0 until SetUp has run.
    int usuario = 0;
};

// Two conditions decide whether an item is enabled: the right to its operation and, for an item
// that opens a form, a registered form. An item without an operation code needs only the form. A
// submenu follows its own code even when none of its forms can be opened, as "Pagamento" shows.
TEST_F(PrincipalTest, MenuItemsFollowTheUsersOperationCodes) {
    // "Cadastro" 100000000, "Locais" 100000001, "Região" 100000003, "Pagamento" 100000011,
    // "VENDAS" 100000042; "Ferramentas" (100000014) and "CAIXA" (100000038) not held.
    daOperacoes(usuario, {100000000, 100000001, 100000003, 100000042, 100000011});
    TfrmPrincipal w;
    // Rights are applied explicitly, so the codes must be granted before this call.
    w.AplicaPermissoes();
    struct Case {
        const char* name;
        QString caminho;
        bool habilitado;
    };
    const Case cases[] = {
            {"held code, registered form", QStringLiteral("Cadastro > Locais > Região"), true},
            {"no code, registered form", QStringLiteral("Cadastro > Locais > Bairro"), true},
            {"no code, form not in this build", QStringLiteral("Cadastro > Locais > Logradouro"),
             false},
            {"whole menu code held", QStringLiteral("Cadastro"), true},
            {"submenu code held", QStringLiteral("Cadastro > Locais"), true},
            {"whole menu code not held", QStringLiteral("Ferramentas"), false},
            {"submenu of forms not in this build", QStringLiteral("Cadastro > Pagamento"), true},
    };
    for (const auto& c : cases) {
        // Items are addressed by their captions joined with " > ". The ASSERT stops the test on a
        // wrong path, since the next line would dereference a null action.
        QAction* a = w.AcaoDoMenu(c.caminho);
        ASSERT_TRUE(a) << c.name;
        EXPECT_EQ(a->isEnabled(), c.habilitado) << c.name;
    }
    // The toolbar buttons follow the same codes as the menu: "VENDAS" (100000042) is held, so
    // btnVenda is on, while ToolButton1 needs 100000038 and stays off.
    auto* vendas = w.findChild<QToolButton*>(QStringLiteral("btnVenda"));
    auto* caixa = w.findChild<QToolButton*>(QStringLiteral("ToolButton1"));
    ASSERT_TRUE(vendas && caixa);
    EXPECT_TRUE(vendas->isEnabled());
    EXPECT_FALSE(caixa->isEnabled()) << "code 100000038 not held";
    // The codes are kept in Permissoes as text, one entry per code; a count of 2 would mean that
    // the rights were added twice.
    EXPECT_EQ(Local->Permissoes.count(QStringLiteral("100000042")), 1);
    // A user or group form applies the rights again: items without their form stay off.
    Local->DesabilitaOperacoes(&w);
    EXPECT_FALSE(w.AcaoDoMenu(QStringLiteral("Cadastro > Locais > Logradouro"))->isEnabled());
    EXPECT_TRUE(w.AcaoDoMenu(QStringLiteral("Cadastro > Locais > Região"))->isEnabled());
}

// Fiscal documents issued in homologation have no fiscal value: the main
// window says so, in its title and on its status bar, until both go out in
// production.
TEST_F(PrincipalTest, TheWindowSaysWhenFiscalDocumentsGoOutInHomologation) {
    // A null value means that the variable is not set at all, which counts as homologation. Only
    // "1" in both variables removes the notice, and with just one set the text names the other
    // document alone.
    const struct {
        const char* nome;
        const char* nfce;
        const char* nfe;
        const char* aviso; // empty: nothing shown
    } casos[] = {
            {"nothing set", nullptr, nullptr, "HOMOLOGAÇÃO: NFC-e e NF-e sem valor fiscal"},
            {"NFC-e in production", "1", nullptr, "HOMOLOGAÇÃO: NF-e sem valor fiscal"},
            {"NF-e in production", nullptr, "1", "HOMOLOGAÇÃO: NFC-e sem valor fiscal"},
            {"both in production", "1", "1", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Null removes the variable instead of setting it to an empty text, so that a case does
        // not inherit the value left by the case before.
        const auto define = [](const char* nome, const char* valor) {
            if (valor)
                qputenv(nome, valor);
            else
                qunsetenv(nome);
        };
        define("IVELO_FISCALMANAGERNFCEENVIRONMENT", c.nfce);
        define("IVELO_FISCALMANAGERNFEENVIRONMENT", c.nfe);
        // A new window per case, built after the variables are set, because the notice has to come
        // from the environment of that case.
        TfrmPrincipal w;
        w.show();
        QApplication::processEvents();
        const QString aviso = QString::fromUtf8(c.aviso);
        // isVisible() is true only when the parents are shown too, hence the show() and
        // processEvents() before it.
        EXPECT_EQ(w.lblAmbienteFiscal->isVisible(), !aviso.isEmpty());
        if (!aviso.isEmpty()) {
            EXPECT_EQ(w.lblAmbienteFiscal->text(), aviso);
            EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" - ") + aviso))
                    << w.windowTitle().toStdString();
        } else {
            EXPECT_FALSE(w.windowTitle().contains(QStringLiteral("HOMOLOGAÇÃO")))
                    << w.windowTitle().toStdString();
        }
        // A word on the status bar (a save) never hides it.
        Local->AvisoBarraDeStatus(QStringLiteral("Registro gravado com sucesso!"));
        // QStatusBar hides its ordinary widgets while a temporary message is up and keeps the
        // permanent ones. The label must therefore stay visible at the same time as the message
        // checked next.
        EXPECT_EQ(w.lblAmbienteFiscal->isVisible(), !aviso.isEmpty());
        EXPECT_EQ(w.statusBar()->currentMessage(), QStringLiteral("Registro gravado com sucesso!"));
    }
    // The environment belongs to the whole process, so leftovers would change the window title in
    // tests that run later.
    qunsetenv("IVELO_FISCALMANAGERNFCEENVIRONMENT");
    qunsetenv("IVELO_FISCALMANAGERNFEENVIRONMENT");
}

// Alt opens every top menu by a letter of its own, each item of a menu has
// its own letter, and captions with a "/" stay one item.
TEST_F(PrincipalTest, EveryMenuHasItsOwnAltLetterAndCaptionsStayWhole) {
    TfrmPrincipal w;
    // The list holds the clashes found, so an empty list means that no two entries of the same
    // menu claim one letter.
    EXPECT_EQ(ui::ConflitosAceleradores(w.menuBar()), QStringList());
    const struct {
        QString caminho;
        QString texto;
    } inteiros[] = {
            {QStringLiteral("Financeiro > Pagamentos > Alterar Ref. / Venc."),
             QStringLiteral("Alterar Ref. / Venc.")},
            {QStringLiteral("Financeiro > Conciliação Cartão/PIX"),
             QStringLiteral("Conciliação Cartão/PIX")},
            {QStringLiteral("Cadastro > Laboratório > Usuários / Centro R."),
             QStringLiteral("Usuários / Centro R.")},
    };
    for (const auto& i : inteiros) {
        QAction* a = w.AcaoDoMenu(i.caminho);
        ASSERT_TRUE(a) << i.caminho.toStdString();
        // remove() changes the string in place, so it works on a copy of the caption. Dropping the
        // "&" leaves the text the user reads, whichever letter was chosen for Alt.
        EXPECT_EQ(QString(a->text()).remove(u'&'), i.texto);
        // A null menu proves that the item is a leaf. Had the "/" been taken for a path separator,
        // the first half of the caption would have become a submenu.
        EXPECT_EQ(a->menu(), nullptr) << i.caminho.toStdString();
    }
}

// The title names the program and its version once: "<program> - Versão <n>".
TEST_F(PrincipalTest, TheTitleIsTheProgramsNameAndItsVersion) {
    // The version must be in Local before the window is built, because the title is composed from
    // it.
    Local->Versao = QStringLiteral("2.0.1.15");
    // Both documents in production: no homologation notice after the version.
    qputenv("IVELO_FISCALMANAGERNFCEENVIRONMENT", "1");
    qputenv("IVELO_FISCALMANAGERNFEENVIRONMENT", "1");
    TfrmPrincipal w;
    w.show();
    qunsetenv("IVELO_FISCALMANAGERNFCEENVIRONMENT");
    qunsetenv("IVELO_FISCALMANAGERNFEENVIRONMENT");
    // The variables are already gone when the title is read, so the window must have settled its
    // notice while it was being built or shown.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Óticas Zorvi - Versão 2.0.1.15"));
}

// Guards the link between the menu table and segOperacao: a code in the menu without a row there
// could not be granted by way of that table.
TEST_F(PrincipalTest, EveryOperationOfTheMenuIsRegistered) {
    for (const ItemMenuPrincipal& i : TfrmPrincipal::Menu()) {
        // 0 marks an item that is not tied to an operation, so there is no row to look for.
        if (i.operacao == 0) continue;
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM segOperacao WHERE cdOperacao = :c"),
                         {{QStringLiteral("c"), i.operacao}})
                          .toInt(),
                  1)
                << QString::fromUtf16(i.caminho).toStdString();
    }
    // Spot check that the code belongs to the expected operation and does not merely exist.
    EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT nmOperacao FROM segOperacao WHERE cdOperacao = 100000003"))
                      .toString(),
              QStringLiteral("Região"));
}

// CriaForm looks for an open child of exactly the requested class. If there is one it is restored
// and the output pointer stays null; otherwise a form is created inside a new MDI subwindow.
TEST_F(PrincipalTest, CriaFormBringsBackTheOpenChildOfTheSameClassOnly) {
    TfrmPrincipal w;
    w.show();
    QWidget* a = nullptr;
    // -1 is the result for a form opened as a child; a modal call returns the dialog's own result,
    // such as mrOk.
    EXPECT_EQ(Local->CriaForm(QStringLiteral("TfrmTesteA"), &a), -1);
    ASSERT_TRUE(a);
    ASSERT_EQ(w.MDI->subWindowList().size(), 1);
    w.MDI->subWindowList().first()->showMinimized();
    // A separate pointer that starts null: reusing "a" would hide whether the second call created
    // anything.
    QWidget* de_novo = nullptr;
    Local->CriaForm(QStringLiteral("TfrmTesteA"), &de_novo);
    EXPECT_EQ(de_novo, nullptr) << "nothing is created";
    ASSERT_EQ(w.MDI->subWindowList().size(), 1);
    EXPECT_FALSE(w.MDI->subWindowList().first()->isMinimized()) << "brought back in normal size";
    Local->CriaForm(QStringLiteral("TfrmTesteB"));
    EXPECT_EQ(w.MDI->subWindowList().size(), 2) << "a descendant class is another form";
    // A form that closes itself closes its window.
    static_cast<QDialog*>(a)->done(mrCancel);
    // The subwindow leaves the list only once the event loop has handled the closing, so the check
    // retries instead of comparing at once. What remains is the TfrmTesteB window.
    QTRY_COMPARE(w.MDI->subWindowList().size(), 1);
    // An unregistered name raises an exception; it does not quietly return a null form.
    EXPECT_THROW(Local->CriaForm(QStringLiteral("TfrmQueNaoExiste")), ivelo::Exception);
    // subWindowList() returns a list by value, so closing windows inside the loop does not disturb
    // the iteration.
    for (QMdiSubWindow* s : w.MDI->subWindowList()) s->close();
}

// A child opens in the middle of the main window's work area (never above
// its top edge) and shows the program's icon, not the toolkit's.
TEST_F(PrincipalTest, ChildrenOpenCentredWithTheProgramsIcon) {
    TfrmPrincipal w;
    // Large enough to leave free space around the 300 x 200 form, so that centring can be seen in
    // both directions.
    w.resize(1100, 800);
    w.show();
    const QImage programa = Icones::Programa().pixmap(16, 16).toImage();
    ASSERT_FALSE(programa.isNull());
    struct Caso {
        const char* nome;
        QSize tamanho;
    };
    const Caso casos[] = {
            {"small form", QSize(300, 200)},
            {"form as tall as the area", QSize(400, 5000)},
    };
    for (const Caso& c : casos) {
        // The factory captures the case by value because the registry keeps the function after
        // this loop iteration, when a reference to c would no longer be valid.
        FormRegistry::instance().add(QStringLiteral("TfrmTesteTamanho"),
                                     [c](QWidget* p) -> QWidget* {
                                         auto* t = new TfrmTesteA(p);
                                         t->resize(c.tamanho);
                                         return t;
                                     });
        Local->CriaForm(QStringLiteral("TfrmTesteTamanho"));
        ASSERT_EQ(w.MDI->subWindowList().size(), 1) << c.nome;
        QMdiSubWindow* sub = w.MDI->subWindowList().first();
        const QSize area = w.MDI->viewport()->size();
        // One pixel of tolerance absorbs integer halving. In an area 1000 wide the middle is 500,
        // while a window 300 wide placed at x = 350 spans 350 to 649 and QRect gives its centre as
        // 499.
        EXPECT_LE(std::abs(sub->geometry().center().x() - area.width() / 2), 1) << c.nome;
        // Centring is expected only when the window is shorter than the area. Centring a height of
        // 5000 in 700 would give y = (700 - 5000) / 2 = -2150 and put the title bar out of reach,
        // so the top edge must be 0 instead.
        if (sub->height() < area.height())
            EXPECT_LE(std::abs(sub->geometry().center().y() - area.height() / 2), 1) << c.nome;
        else
            EXPECT_EQ(sub->y(), 0) << c.nome;
        // The rendered pixels are compared, since two QIcon objects cannot be compared with each
        // other directly.
        EXPECT_EQ(sub->windowIcon().pixmap(16, 16).toImage(), programa) << c.nome;
        sub->close();
        // Waits until the subwindow is really gone; otherwise the next case would find two
        // children and fail its size check.
        QTRY_COMPARE(w.MDI->subWindowList().size(), 0);
    }
}

// Each toolbar button has a picture of its own from the icon theme, all of
// the toolbar's size; a picture no theme has falls back to the style's.
TEST_F(PrincipalTest, ToolbarPicturesAreDistinctAndOfOneSize) {
    TfrmPrincipal w;
    const QSize tamanho = w.TLB->iconSize();
    // Holds the raw pixels of the pictures. Identical pictures collapse into one entry, so a
    // shared picture shows up as a set smaller than the list of buttons.
    QSet<QByteArray> vistas;
    for (const BotaoPrincipal& b : TfrmPrincipal::Botoes()) {
        auto* t = w.findChild<QToolButton*>(QString::fromLatin1(b.nome));
        ASSERT_TRUE(t) << b.nome;
        // One common format makes the bytes comparable whatever the source of the icon; at four
        // bytes per pixel the rows also carry no padding.
        const QImage img =
                t->icon().pixmap(tamanho).toImage().convertToFormat(QImage::Format_ARGB32);
        // QIcon::pixmap may return a smaller picture than requested, so the size is checked and
        // not assumed.
        EXPECT_EQ(img.size(), tamanho) << b.nome;
        vistas.insert(
                QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()));
    }
    EXPECT_EQ(vistas.size(), qsizetype(TfrmPrincipal::Botoes().size()))
            << "two buttons share a picture";
    // The name is one that no theme provides, which forces the fallback branch; the result must
    // match the style's own icon pixel for pixel.
    EXPECT_EQ(Icones::DoTema("nenhum-tema-tem-este", QStyle::SP_TrashIcon).pixmap(16, 16).toImage(),
              w.style()->standardIcon(QStyle::SP_TrashIcon).pixmap(16, 16).toImage());
}

// With the last argument true the form runs as a dialog: the scripted handler supplies the result,
// CriaForm passes it on and the MDI area stays empty. A null output pointer is accepted in this
// mode.
TEST_F(PrincipalTest, ModalFormsGoThroughTheSeam) {
    TfrmPrincipal w;
    dialogs->onModal(QStringLiteral("TfrmTesteA"), [](QDialog&) { return int(mrOk); });
    EXPECT_EQ(Local->CriaForm(QStringLiteral("TfrmTesteA"), nullptr, true), mrOk);
    EXPECT_TRUE(w.MDI->subWindowList().isEmpty());
}

// The handler runs in place of the dialog's display, so the flags it copies are those set before
// the user could have seen the form. Reading them after the call would not prove that order.
TEST_F(PrincipalTest, PickModeFormsAreMarkedBeforeTheyShow) {
    bool secundaria = false, consulta = false;
    dialogs->onModal(QStringLiteral("TfrmCadTeste"), [&](QDialog& d) {
        // The cast to a reference throws if the dialog is not a TfrmCad_SP, so a wrong form cannot
        // pass unnoticed.
        auto& f = dynamic_cast<TfrmCad_SP&>(d);
        secundaria = f.Secundaria;
        consulta = f.Consulta;
        return int(mrOk);
    });
    QWidget* frm = nullptr;
    EXPECT_EQ(Local->CriaFormSP(QStringLiteral("TfrmCadTeste"), &frm, true, true, 10, 20), mrOk);
    EXPECT_TRUE(secundaria);
    EXPECT_TRUE(consulta);
    // The form outlives its modal run so that the caller can read the choice from it. That leaves
    // the caller to delete it, as done below.
    ASSERT_TRUE(frm);
    EXPECT_EQ(frm->pos(), QPoint(10, 20));
    delete frm;
    // TfrmTesteA is registered but is not a TfrmCad_SP, so it cannot take the pick-mode flags and
    // is refused. The output pointer must also be reset to null, because it still holds the
    // address of the form just deleted.
    EXPECT_THROW(Local->CriaFormSP(QStringLiteral("TfrmTesteA"), &frm, true, false, 0, 0),
                 ivelo::Exception);
    EXPECT_EQ(frm, nullptr);
}

// Three refusals in sequence: login with a child open, closing with a child open, and closing with
// no children when the user answers no. Each expected message is queued just before the action
// that shows it.
TEST_F(PrincipalTest, LoginRoadRefusesWithAChildOpenAndClosingAsksFirst) {
    TfrmPrincipal w;
    w.show();
    Local->CriaForm(QStringLiteral("TfrmTesteA"));
    dialogs->answer(mrOk, QStringLiteral("Feche todas as janelas antes de Fazer Login."));
    w.FazerLoginClick();
    dialogs->answer(mrOk, QStringLiteral("Feche todas as janelas primeiro."));
    EXPECT_FALSE(w.close());
    w.FecharTodas->trigger();
    // Children close through the event loop, and the exit question below is reached only once none
    // is left.
    QTRY_VERIFY(w.MDI->subWindowList().isEmpty());
    dialogs->answer(mrNo, QStringLiteral("Deseja realmente sair do programa?"));
    EXPECT_FALSE(w.close());
}

// The badge and the card list must apply the same filter. Of eight rows, four are left out: type
// 5, the missing warranty request 999, the one already read and the one of another user. That
// leaves 4, shown as "04".
TEST_F(PrincipalTest, NotificationsAreCountedAndListedAlike) {
    // One listable notification of each type 1 to 4, one of type 5, one whose
    // warranty request is gone and one read.
    exec(QStringLiteral("INSERT INTO proProtocoloEntrega DEFAULT VALUES"));
    // The visible number 555 is deliberately set apart from the row's own id, so the card text
    // shows which of the two is displayed. Sale 9001 and order 321 serve the same end.
    exec(QStringLiteral(
            "INSERT INTO comSolicitacaoGarantia (cdSolicitacao, idStatus) VALUES (555, 1)"));
    exec(QStringLiteral("INSERT INTO tbgVenda (cdVenda) VALUES (9001)"));
    exec(QStringLiteral("INSERT INTO tbgVendaSolicitacao (idVenda, idStatus) SELECT MAX(idVenda), "
                        "2 FROM tbgVenda"));
    exec(QStringLiteral("INSERT INTO labCentroResponsabilidade (nmCentroResponsabilidade) VALUES "
                        "('SURFAÇAGEM')"));
    exec(QStringLiteral("INSERT INTO labAtividade (nmAtividade) VALUES ('Montagem')"));
    // A type 4 card names the current activity of a laboratory order, so the whole chain has to
    // exist: activity, centre, workflow, shop and step. The stored 'Montagem' is expected on the
    // card as "MONTAGEM".
    exec(QStringLiteral(
            "INSERT INTO labAtividadeCentro (idAtividade, idCentroResponsabilidade) "
            "SELECT MAX(idAtividade), 1 FROM labAtividade WHERE nmAtividade = 'Montagem'"));
    exec(QStringLiteral("INSERT INTO labWorkflow (dsWorkflow) VALUES ('Padrão')"));
    exec(QStringLiteral("INSERT INTO labWorkflowLojas (idWorkflow, idLoja) VALUES (1, :l)"),
         {{QStringLiteral("l"), idLoja}});
    exec(QStringLiteral("INSERT INTO labWorkflowAtividade (idWorkflow, nnOrdem, idAtividadeCentro) "
                        "VALUES (1, 1, 1)"));
    exec(QStringLiteral(
                 "INSERT INTO labOS (cdOS, idLoja, idWorkflowAtividade) VALUES (321, :l, 1)"),
         {{QStringLiteral("l"), idLoja}});
    const struct {
        int tipo;
        // SQL text, not a value: it is pasted in parentheses into the INSERT as a subquery,
        // because the ids of the rows above are not known beforehand.
        QString chave;
        int lida;
    } linhas[] = {
            {1, QStringLiteral("SELECT MAX(idProtocoloEntrega) FROM proProtocoloEntrega"), 0},
            {2, QStringLiteral("SELECT MAX(idSolicitacao) FROM comSolicitacaoGarantia"), 0},
            {3, QStringLiteral("SELECT MAX(idSolicitacao) FROM tbgVendaSolicitacao"), 0},
            {4, QStringLiteral("SELECT MAX(idOS) FROM labOS"), 0},
            {5, QStringLiteral("SELECT MAX(idProtocoloEntrega) FROM proProtocoloEntrega"), 0},
            {2, QStringLiteral("SELECT 999"), 0},
            {1, QStringLiteral("SELECT MAX(idProtocoloEntrega) FROM proProtocoloEntrega"), 1},
    };
    for (const auto& l : linhas)
        exec(QStringLiteral("INSERT INTO proNotificacao (idTipoNotificacao, idUsuarioNotifica, "
                            "idChaveTabela, flLida) "
                            "VALUES (:t, :u, (") +
                     l.chave + QStringLiteral("), :f)"),
             {{QStringLiteral("t"), l.tipo},
              {QStringLiteral("u"), usuario},
              {QStringLiteral("f"), l.lida}});
    // Another user's notification is not counted.
    exec(QStringLiteral("INSERT INTO proNotificacao (idTipoNotificacao, idUsuarioNotifica, "
                        "idChaveTabela) VALUES (4, :u, 1)"),
         {{QStringLiteral("u"), usuario + 1000}});

    TfrmPrincipal w;
    w.show();
    // The rows were written directly to the database, so the badge is recounted explicitly instead
    // of waiting for a timer.
    w.AtualizaContadorNotificacoes();
    EXPECT_TRUE(w.pnlNotif->isVisible());
    EXPECT_EQ(w.btnNotifi->text(), QStringLiteral("04"));
    w.btnNotifi->click();
    ASSERT_TRUE(w.pnlNotificacao->isVisible());
    // Only direct children count as cards; a recursive search would also pick up frames, QLabel
    // included, nested inside a card.
    QList<QFrame*> cards =
            w.ConteudoNotificacoes->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(cards.size(), 4);
    QStringList textos;
    for (QLabel* l : w.ConteudoNotificacoes->findChildren<QLabel*>()) textos << l->text();
    for (const QString& t :
         {QStringLiteral("PENDENTE CONFIRMAÇÃO RECEBIMENTO"), QStringLiteral("Nº: 555"),
          QStringLiteral("NOVA"), QStringLiteral("Nº: 9001"), QStringLiteral("ATENDIDO"),
          QStringLiteral("Nº: 321"), QStringLiteral("MONTAGEM")})
        EXPECT_TRUE(textos.contains(t)) << t.toStdString();
    EXPECT_EQ(w.ConteudoNotificacoes->findChildren<QLabel*>(QStringLiteral("lblAbrirLink")).size(),
              1)
            << "only the delivery has a link";

    // Marking every card read hides the badge and the panel.
    for (int i = 0; i < 4; ++i) {
        // The list is searched again in every round because marking a card changes the contents;
        // the first label found belongs to a card still unread.
        auto* lido = w.ConteudoNotificacoes
                             ->findChildren<TLabelClicavel*>(QStringLiteral("lblMarcarComoLido"))
                             .value(0);
        ASSERT_TRUE(lido);
        // The label carries the id of its notification in the "Tag" property.
        w.MarcarNotificacaoLida(lido->property("Tag").toInt());
        // Widgets released with deleteLater stay alive until their DeferredDelete event is
        // handled. Sending those events now keeps the next round from finding the card just
        // dismissed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // One fewer after each card: i = 0 expects "03" and i = 3 expects "00".
        EXPECT_EQ(w.btnNotifi->text(), TfrmPrincipal::TextoContador(3 - i));
    }
    EXPECT_FALSE(w.pnlNotif->isVisible());
    EXPECT_FALSE(w.pnlNotificacao->isVisible());
    // A fresh count must also give "00", which shows that the read mark was stored and not merely
    // taken off the screen.
    w.AtualizaContadorNotificacoes();
    EXPECT_EQ(w.btnNotifi->text(), QStringLiteral("00"));
}

// Needs no fixture, as the text depends on the number alone. Two digits are a minimum width: 7
// becomes "07", while 1234 is left whole.
TEST(ContadorNotificacoes, ShowsTwoDigitsAtLeastAndNeverCutsALargeCount) {
    EXPECT_EQ(TfrmPrincipal::TextoContador(0), QStringLiteral("00"));
    EXPECT_EQ(TfrmPrincipal::TextoContador(7), QStringLiteral("07"));
    EXPECT_EQ(TfrmPrincipal::TextoContador(100), QStringLiteral("100"));
    EXPECT_EQ(TfrmPrincipal::TextoContador(1234), QStringLiteral("1234"));
}

// The reminder question counts sales, not reminders. Sale 1 has two for today, sale 2 has one and
// sale 3 is due only tomorrow, so four rows give "(2)".
TEST_F(PrincipalTest, ThePeriodicCheckAsksAboutRemindersThenOffersTheMandatoryVersion) {
    // The check compares dates with the current moment, so the clock is fixed to the same value
    // from which the rows are computed.
    setClock(agora);
    exec(QStringLiteral("INSERT INTO comObservacoesCobranca (idVenda, idFuncionario, dtLembrete) "
                        "VALUES (1, :u, :d)"),
         {{QStringLiteral("u"), usuario}, {QStringLiteral("d"), agora.addSecs(3600)}});
    exec(QStringLiteral("INSERT INTO comObservacoesCobranca (idVenda, idFuncionario, dtLembrete) "
                        "VALUES (1, :u, :d)"),
         {{QStringLiteral("u"), usuario}, {QStringLiteral("d"), agora}});
    exec(QStringLiteral("INSERT INTO comObservacoesCobranca (idVenda, idFuncionario, dtLembrete) "
                        "VALUES (2, :u, :d)"),
         {{QStringLiteral("u"), usuario}, {QStringLiteral("d"), agora}});
    exec(QStringLiteral("INSERT INTO comObservacoesCobranca (idVenda, idFuncionario, dtLembrete) "
                        "VALUES (3, :u, :d)"),
         {{QStringLiteral("u"), usuario}, {QStringLiteral("d"), agora.addDays(1)}});
    criaVersao(QStringLiteral("2.0.8.9"), false, agora.addDays(-1));
    criaVersao(QStringLiteral("2.0.9.0"), true, agora.addDays(-1));
    criaVersao(QStringLiteral("2.1.0.0"), true, agora.addDays(1));
    TfrmPrincipal w;
    dialogs->answer(mrYes, QStringLiteral("Existem (2) vendas com lembretes agendados para hoje, "
                                          "gostaria de visualizar ?"));
    bool notificando = false;
    // The property is read inside the handler, so it must be set before the list is shown.
    dialogs->onModal(QStringLiteral("TfrmRelacionamentoCliente"), [&](QDialog& d) {
        notificando = d.property("flNotificando").toBool();
        return int(mrOk);
    });
    QString versao;
    dialogs->onModal(QStringLiteral("TfrmNovasAtualizacoes"), [&](QDialog& d) {
        versao = dynamic_cast<TfrmNovasAtualizacoes&>(d).qry->nnVersao;
        return int(mrCancel);
    });
    w.VerificaVersaoELembretes();
    EXPECT_TRUE(notificando);
    EXPECT_EQ(versao, QStringLiteral("2.0.9.0"));
    // The timer must be running again after both dialogs, with its interval of 600000 ms, that is
    // ten minutes.
    EXPECT_TRUE(w.tmrVersoes->isActive());
    EXPECT_EQ(w.tmrVersoes->interval(), 600000);
}

// The missing table makes the reminder query fail. The exception still reaches the caller, but the
// timer has to be restarted on that path as well, or a single database error would end the
// periodic checks for the rest of the session.
TEST_F(PrincipalTest, TheTimerRunsAgainWhenTheCheckFails) {
    TfrmPrincipal w;
    // Dropped only after the window is built, so that the failure comes from the check itself.
    exec(QStringLiteral("DROP TABLE comObservacoesCobranca"));
    EXPECT_THROW(w.VerificaVersaoELembretes(), std::exception);
    EXPECT_TRUE(w.tmrVersoes->isActive());
}

TEST_F(PrincipalTest, HelpOpensTheUserManual) {
    Navegador navegador;
    // Takes over "file" URLs for the whole process, so the manual is recorded instead of opening
    // in a real viewer.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &navegador, "abre");
    TfrmPrincipal w;
    w.show();
    QTest::keyClick(&w, Qt::Key_F1);
    // Removed before the first ASSERT, because a failing ASSERT leaves the test at once and the
    // handler would then point at a destroyed object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(navegador.abertos.size(), 1);
    EXPECT_TRUE(navegador.abertos[0].toLocalFile().endsWith(QStringLiteral("/help/manual.html")));
}

TEST_F(PrincipalTest, TheAboutBoxSavesTheMenuTagsWhenTagIsTypedFirst) {
    TfrmPrincipal w;
    // The process id in the name keeps test runs going on side by side from writing to the same
    // file.
    const QString arquivo = QDir::temp().filePath(
            QStringLiteral("ivelo-tags-%1.txt").arg(QCoreApplication::applicationPid()));
    QFile::remove(arquivo);
    // Queued as the answer to the prompt for a file name.
    dialogs->input(arquivo);
    TfrmSobre s;
    s.show();
    // The keys go to the OK button, and the box has to recognise the word there. It is typed twice
    // to show that the second time brings no further prompt.
    QTest::keyClicks(s.btnOK, QStringLiteral("tag"));
    QTest::keyClicks(s.btnOK, QStringLiteral("tag"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file starts with a heading, followed by lines made of the caption, " - ", a tab and the
    // operation code.
    const QStringList linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    EXPECT_EQ(linhas.value(0), QStringLiteral("LISTA DE TAGS DA JANELA PRINCIPAL"));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Região - \t100000003")));
    EXPECT_EQ(dialogs->inputs.size(), 1u) << "offered once per showing";
    QFile::remove(arquivo);
}

#include "test_principal.moc"

// The goals dashboard: once, at the first activation after login, for the
// holders of its operation; from the user-name label only for the user the
// setting names, and only while he holds that operation too.
TEST_F(PrincipalTest, TheGoalsDashboardOpensOnItsOwnOnceForTheHoldersOfItsOperation) {
    FormRegistry::instance().add<TfrmDashboardFalso>(QStringLiteral("TfrmdashBoardMeta"));
    for (const bool detem : {true, false}) {
        // 100000248 is the dashboard's operation. The other code is held in both rounds, so having
        // some right is not enough to open it.
        Local->Permissoes =
                detem ? StringList{QStringLiteral("100000001"), QStringLiteral("100000248")}
                      : StringList{QStringLiteral("100000001")};
        TfrmPrincipal w;
        int vezes = 0;
        // The answer is scripted only for the holder; in the other round no dashboard is expected.
        if (detem)
            dialogs->onModal(QStringLiteral("frmdashBoardMeta"),
                             [&](QDialog&) { return ++vezes, int(mrOk); });
        // Activated twice in a row, because a window is activated again whenever the user comes
        // back to it and the dashboard must not reopen then.
        w.FormActivate();
        w.FormActivate();
        dialogs->verifyConsumed();
        EXPECT_EQ(vezes, detem ? 1 : 0) << detem;
        EXPECT_TRUE(w.MDI->subWindowList().isEmpty()) << "shown modally, not as a child";
    }
}

TEST_F(PrincipalTest, TheUserNameLabelOpensTheDashboardOnlyForTheNamedHolder) {
    FormRegistry::instance().add<TfrmDashboardFalso>(QStringLiteral("TfrmdashBoardMeta"));
    struct Caso {
        const char* nome;
        bool nomeado, detem, abre;
    };
    const Caso casos[] = {
            {"the named user holding the operation", true, true, true},
            {"the named user without the operation", true, false, false},
            {"another user holding the operation", false, true, false},
            {"another user without it", false, false, false},
    };
    for (const Caso& k : casos) {
        // The setting holds a user id as text; usuario + 1 names somebody else.
        qputenv("IVELO_DASHBOARDUSER", QByteArray::number(k.nomeado ? usuario : usuario + 1));
        Local->Permissoes = k.detem ? StringList{QStringLiteral("100000248")} : StringList{};
        TfrmPrincipal w;
        w.show();
        // Unlike the automatic opening, the label opens the dashboard as an MDI child, so the
        // result is read from the subwindow list.
        w.lblNomeUsuarioClick();
        EXPECT_EQ(w.MDI->subWindowList().size(), k.abre ? 1 : 0) << k.nome;
        for (QMdiSubWindow* s : w.MDI->subWindowList()) s->close();
        // The static rule gets the same inputs as the click, so that rule and window cannot drift
        // apart.
        EXPECT_EQ(TfrmPrincipal::DashboardPeloNome(
                          Local->idUsuario, QString::number(k.nomeado ? usuario : usuario + 1),
                          Local->Permissoes),
                  k.abre)
                << k.nome;
    }
    qunsetenv("IVELO_DASHBOARDUSER");
    EXPECT_FALSE(
            TfrmPrincipal::DashboardPeloNome(usuario, QString(), {QStringLiteral("100000248")}))
            << "no user named";
}

// A right granted at another workstation while the user works counts without
// logging in again: it is read when the user turns to a window (and every
// minute), and the menu follows.
TEST_F(PrincipalTest, RightsGrantedMeanwhileCountWhenTheUserTurnsToAWindow) {
    // The code of "Região" (100000003) is left out at first, so the item starts disabled although
    // its form is registered.
    daOperacoes(usuario, {100000000, 100000001});
    Local->Logado = true;
    TfrmPrincipal w;
    w.AplicaPermissoes();
    w.show();
    const QString regiao = QStringLiteral("Cadastro > Locais > Região");
    EXPECT_FALSE(w.AcaoDoMenu(regiao)->isEnabled());
    EXPECT_TRUE(w.tmrPermissoes->isActive());
    // 60000 ms is the one-minute interval at which the rights are read again.
    EXPECT_EQ(w.tmrPermissoes->interval(), 60000);

    daOperacoes(usuario, {100000003});
    EXPECT_FALSE(w.AcaoDoMenu(regiao)->isEnabled()) << "nothing read yet";
    // Opening a child is used here only to make another window active, which triggers the reading.
    Local->CriaForm(QStringLiteral("TfrmTesteA"));
    EXPECT_TRUE(w.AcaoDoMenu(regiao)->isEnabled()) << "read when a window became the active one";

    // Removes the user from the newest group, the one that brought 100000003 in the second grant;
    // the rights granted first are left alone.
    exec(QStringLiteral("DELETE FROM segUsuarioGrupo WHERE idPessoa = :u AND idGrupo = (SELECT "
                        "MAX(idGrupo) FROM segGrupo)"),
         {{QStringLiteral("u"), usuario}});
    // Runs the reading directly, without waiting for the timer or for a change of window.
    TfrmPrincipalPai::RelePermissoes();
    EXPECT_FALSE(w.AcaoDoMenu(regiao)->isEnabled()) << "a right taken away goes too";
    for (QMdiSubWindow* s : w.MDI->subWindowList()) s->close();
    Local->Logado = false;
}
