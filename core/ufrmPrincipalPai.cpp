/*
 * Runs the main window from login to exit and gives errors one route. Inicia logs the user in
 * before the window is built, while FormCreate does it through FazerLoginClick on a window that
 * already exists; after a successful login both reach AposLogin, which checks the version, applies
 * permissions and fills the labels. Window activation, child-window changes and a timer then read
 * the permissions again. Exceptions from event handlers go from notify through Trata to the
 * installed handler, by default AppException. The global Local holds the shared session state and
 * must exist before either start path runs.
 */
#include "ufrmPrincipalPai.h"
#include "AmbienteFiscal.h"
#include "IndicadorEspera.h"
#include "DialogSeam.h"
#include "Atualizacao.h"
#include "BuildSettings.h"
#include "DM.h"
#include "FormRegistry.h"
#include "Local.h"
#include "Seguranca.h"
#include "ufrmBoasVindas.h"
#include "ufrmAlteraSenha.h"
#include "ufrmErro.h"
#include "ufrmLogin.h"
#include "ufrmSimples.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/Aceleradores.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QProcessEnvironment>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <QWidgetAction>

// ------------------------------------------------------------ application

namespace {
// The function-local static is built on first use, so a handler is in place even when
// InstalaTratador has not been called yet.
std::function<void(const std::exception&)>& tratadorAplicacao() {
    static std::function<void(const std::exception&)> t = &TfrmPrincipalPai::AppException;
    return t;
}
// True while a handler runs. Handlers open modal dialogs, whose nested event loop passes through
// notify again, so a second exception can arrive before the first call has returned.
bool g_tratando = false;
} // namespace

TAplicacao::TAplicacao(int& argc, char** argv) : QApplication(argc, argv) {}

// An empty function falls back to AppException, so Trata does not end up calling an empty
// std::function, which would throw std::bad_function_call and lose the error.
void TAplicacao::InstalaTratador(std::function<void(const std::exception&)> t) {
    tratadorAplicacao() =
            t ? std::move(t)
              : std::function<void(const std::exception&)>(&TfrmPrincipalPai::AppException);
}

void TAplicacao::Trata(const std::exception& e) {
    // An error inside the handler (the user leaving the reconnect dialog) ends
    // there; it must not come back into the handler.
    if (g_tratando) return;
    // Set before the handler runs and cleared after the catch-all, so a handler that throws cannot
    // leave the flag on and silence every later error.
    g_tratando = true;
    try {
        tratadorAplicacao()(e);
    } catch (...) {}
    g_tratando = false;
}

// Qt does not support exceptions passing through its event loop, so they stop here. Events sent
// from inside a handler come through notify too, and the innermost call catches: the code that
// sent that event goes on and sees it as not handled.
bool TAplicacao::notify(QObject* receiver, QEvent* e) {
    try {
        return QApplication::notify(receiver, e);
    } catch (const std::exception& ex) {
        Trata(ex);
    } catch (...) {
        // The handlers take a std::exception, so anything else that is thrown gets wrapped in one
        // with a fixed text.
        Trata(ivelo::Exception(QStringLiteral("Erro desconhecido.")));
    }
    // Reached after an exception alone; normal delivery returns Qt's own answer above.
    return false;
}

// ------------------------------------------------------------ MDI area

TAreaMDI::TAreaMDI(QWidget* parent) : QMdiArea(parent) {
    setObjectName(QStringLiteral("MDI"));
    setBackground(QColor(0xD8, 0xDC, 0xE2)); // 14867672 as a Windows colour
}

// The base class paints the plain background first and the pictures go over it. The painter opens
// on the viewport because a scroll area draws its content there. imgPrincipal is stretched over
// the whole viewport without keeping its proportions; Image1 keeps its size, 24 pixels from the
// right and bottom edges. In a viewport of 1000 x 600 the 260 x 70 logo starts at 716, 506.
void TAreaMDI::paintEvent(QPaintEvent* e) {
    QMdiArea::paintEvent(e);
    QPainter p(viewport());
    if (!imgPrincipal.isNull()) p.drawPixmap(viewport()->rect(), imgPrincipal);
    if (!Image1.isNull())
        p.drawPixmap(viewport()->width() - Image1.width() - 24,
                     viewport()->height() - Image1.height() - 24, Image1);
}

// ------------------------------------------------------------ user item

namespace {

// The first item of the login drop-down: the user's login and name.
class TItemUsuario : public QWidget {
public:
    // The action is kept without ownership; it is the action that owns this widget once it becomes
    // its default widget.
    explicit TItemUsuario(QAction* acao) : m_acao(acao) {
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
    }
    // Must match the offsets in paintEvent: 24 pixels left of the text and 4 to its right, 4 above
    // the first line, 4 between the lines and 4 below. With line heights of 18 and 16 the hint is
    // 46 high; the second line starts at 26 and ends at 42.
    QSize sizeHint() const override {
        const QFontMetrics f1(fonte1()), f2(fonte2());
        return {qMax(f1.horizontalAdvance(linha1()), f2.horizontalAdvance(Local->Nome)) + 28,
                f1.height() + f2.height() + 12};
    }

protected:
    // Login, name and colours are read from Local at each paint, so a new login shows without a
    // setter. The size hint is the part that has to be announced, which AtualizaRotulosUsuario
    // does.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const bool quente = underMouse();
        p.fillRect(rect(), quente ? palette().color(QPalette::Highlight) : Local->CorSistema);
        p.setPen(quente ? palette().color(QPalette::HighlightedText) : Local->CorFontesLogin);
        const QFontMetrics f1(fonte1());
        p.setFont(fonte1());
        // drawText takes the baseline, not the top of the line, hence the ascent added to the
        // offset.
        p.drawText(24, 4 + f1.ascent(), linha1());
        p.setFont(fonte2());
        p.drawText(24, f1.height() + 8 + QFontMetrics(fonte2()).ascent(), Local->Nome);
    }
    // A custom widget in a menu gets the mouse itself, so it has to close the menu and trigger the
    // action on its own. The menu closes first because trigger runs synchronously and opens the
    // modal login.
    void mouseReleaseEvent(QMouseEvent*) override {
        if (auto* m = qobject_cast<QMenu*>(parentWidget())) m->close();
        m_acao->trigger();
    }
    // The highlight depends on underMouse, so entering and leaving must each ask for a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    static QFont fonte1() {
        QFont f(QStringLiteral("Calibri"), 11);
        f.setBold(true);
        return f;
    }
    static QFont fonte2() { return QFont(QStringLiteral("Calibri"), 10); }
    static QString linha1() { return QStringLiteral("Usuário: ") + Local->nmLogin.toUpper(); }
    QAction* m_acao;
};

// The new action belongs to dono and is deleted with it. The object name is read as Latin-1, so it
// should stay plain ASCII.
QAction* acao(QObject* dono, const char* nome, const QString& texto) {
    auto* a = new QAction(texto, dono);
    a->setObjectName(QString::fromLatin1(nome));
    return a;
}

QString instanciaPrincipal() { return BuildSettings::value(BuildSettings::MainInstance); }

// Draws the system's name right-aligned on a transparent picture. Local may still be null here, in
// which case a fixed colour and a fixed name stand in. A QPixmap needs the application object to
// exist already.
QPixmap logotipo() {
    QPixmap p(260, 70);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("Calibri"));
    f.setPixelSize(48);
    f.setBold(true);
    g.setFont(f);
    g.setPen(Local ? Local->CorSistema : QColor(56, 150, 150));
    g.drawText(p.rect(), Qt::AlignRight | Qt::AlignVCenter,
               Local ? Local->nmSistema : QStringLiteral("IVELO"));
    return p;
}

// Colour names of the period's picture rows.
QColor corDelphi(const QString& nome) {
    // The keys are in lower case because the lookup trims and lowers the name first: " clNavy "
    // finds QColor(0, 0, 128). A key added with capitals would not be found.
    static const QHash<QString, QColor> cores = {
            {QStringLiteral("clblack"), Qt::black}, {QStringLiteral("clwhite"), Qt::white},
            {QStringLiteral("clred"), Qt::red},     {QStringLiteral("clblue"), Qt::blue},
            {QStringLiteral("clgray"), Qt::gray},   {QStringLiteral("clnavy"), QColor(0, 0, 128)},
    };
    // An unknown or empty name gives a default QColor, which is not valid; LeImagensLogin tests
    // for that and then keeps the current label colour.
    return cores.value(nome.trimmed().toLower());
}

// Environment of a program started from here: the settings stay, the secrets
// meant only for this run do not.
QProcessEnvironment ambienteFilho() {
    // This is a copy, so the removals below touch the child's environment and not that of the
    // running program.
    QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    for (const QString& k :
         {QStringLiteral("IVELO_SMOKE_PASSWORD"), QStringLiteral("IVELO_SMOKE_NEWPASSWORD"),
          QStringLiteral("IVELO_ADMINPASSWORD"), QStringLiteral("IVELO_LOGIN")})
        amb.remove(k);
    return amb;
}

} // namespace

// ------------------------------------------------------------ the window

TfrmPrincipalPai::TfrmPrincipalPai(QWidget* parent) : QMainWindow(parent) {
    // The constructor builds the menus, the top panel, the child-window area and the status bar,
    // then wires them. It does not log anyone in: that is left to Inicia or FormCreate.
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(QStringLiteral("Dexmora"));
    setMinimumSize(652, 492);

    menuBar()->setObjectName(QStringLiteral("MNU"));
    mnuPrograma = menuBar()->addMenu(QStringLiteral("&Programa"));
    mnuPrograma->setObjectName(QStringLiteral("mnuPrograma"));
    FazerLogin = acao(this, "FazerLogin", QStringLiteral("Fazer Login"));
    FazerLogin->setStatusTip(QStringLiteral("Bloqueia o programa, exinbindo a janela de Login"));
    mniProtocolosConcludosouRejeitados1 =
            acao(this, "mniProtocolosConcludosouRejeitados1",
                 QStringLiteral("Protocolos Concluídos ou Rejeitados"));
    mniCadastrodeProtocolo1 =
            acao(this, "mniCadastrodeProtocolo1", QStringLiteral("Cadastro de Protocolo"));
    ReiniciarProgra2 = acao(this, "ReiniciarProgra2", QStringLiteral("&Reiniciar programa"));
    InstalarltimaVerso2 =
            acao(this, "InstalarltimaVerso2", QStringLiteral("&Instalar Última Versão"));
    FecharPrograma = acao(this, "FecharPrograma", QStringLiteral("&Fechar programa"));
    mnuPrograma->addAction(FazerLogin);
    mnuPrograma->addSeparator();
    mnuPrograma->addAction(mniProtocolosConcludosouRejeitados1);
    mnuPrograma->addAction(mniCadastrodeProtocolo1);
    mnuPrograma->addSeparator();
    mnuPrograma->addAction(ReiniciarProgra2);
    mnuPrograma->addAction(InstalarltimaVerso2);
    mnuPrograma->addSeparator();
    mnuPrograma->addAction(FecharPrograma);

    mnuJanela = menuBar()->addMenu(QStringLiteral("&Janela"));
    mnuJanela->setObjectName(QStringLiteral("mnuJanela"));
    FecharTodas = acao(this, "FecharTodas", QStringLiteral("Fechar Todas"));
    RestaurarTodas = acao(this, "RestaurarTodas", QStringLiteral("Restaurar Todas"));
    MinimizarTodas = acao(this, "MinimizarTodas", QStringLiteral("Minimizar Todas"));
    OrganizaremCascata1 = acao(this, "OrganizaremCascata1", QStringLiteral("Organizar em Cascata"));
    mnuJanela->addActions({FecharTodas, RestaurarTodas, MinimizarTodas, OrganizaremCascata1});

    mnuAjuda = menuBar()->addMenu(QStringLiteral("Aj&uda"));
    mnuAjuda->setObjectName(QStringLiteral("mnuAjuda"));
    Novidades2 = acao(this, "Novidades2", QStringLiteral("Novidades"));
    PortalGrupoBrandel1 = acao(this, "PortalGrupoBrandel1", QStringLiteral("Portal Grupo Brandel"));
    Sobre1 = acao(this, "Sobre1", QStringLiteral("Sobre..."));
    mnuAjuda->addActions({Novidades2, PortalGrupoBrandel1, Sobre1});

    popFazerLogin = new QMenu(this);
    popFazerLogin->setObjectName(QStringLiteral("popFazerLogin"));
    // A QWidgetAction lets the first item draw two lines with its own widget. setDefaultWidget
    // hands the widget over to the action, so nothing else may delete it.
    auto* item = new QWidgetAction(this);
    item->setObjectName(QStringLiteral("FazerLogin1"));
    item->setText(QStringLiteral("Fazer Login"));
    item->setDefaultWidget(new TItemUsuario(item));
    // AtualizaRotulosUsuario casts this back to QWidgetAction with a static_cast, so it must not
    // become a plain QAction.
    FazerLogin1 = item;
    AlteraMinhaSenha1 = acao(this, "AlteraMinhaSenha1", QStringLiteral("Altera Minha Senha"));
    ReiniciarPrograma1 = acao(this, "ReiniciarPrograma1", QStringLiteral("&Reiniciar Programa"));
    InstalarltimaVerso1 =
            acao(this, "InstalarltimaVerso1", QStringLiteral("&Instalar Última Versão"));
    FecharPrograma1 = acao(this, "FecharPrograma1", QStringLiteral("&Fechar Programa"));
    popFazerLogin->addAction(FazerLogin1);
    popFazerLogin->addSeparator();
    popFazerLogin->addActions({AlteraMinhaSenha1, ReiniciarPrograma1, InstalarltimaVerso1});
    popFazerLogin->addSeparator();
    popFazerLogin->addAction(FecharPrograma1);

    // Top panel: the toolbar on the left, the user's labels on the right.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    TLB = new QToolBar(Panel1);
    TLB->setObjectName(QStringLiteral("TLB"));
    TLB->setIconSize(QSize(48, 48));
    TLB->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolButton2 = new QToolButton(TLB);
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    ToolButton2->setToolTip(QStringLiteral("Bloqueia o programa, exibindo a janela de Login"));
    ToolButton2->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    ToolButton2->setMenu(popFazerLogin);
    // With InstantPopup a press opens the menu at once; the button itself has no action of its own
    // to run.
    ToolButton2->setPopupMode(QToolButton::InstantPopup);
    ToolButton2->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    TLB->addWidget(ToolButton2);
    TLB->addSeparator();

    lblUsuario = new QLabel(Panel1);
    lblUsuario->setObjectName(QStringLiteral("lblUsuario"));
    lblNomeUsuario = new QLabel(Panel1);
    lblNomeUsuario->setObjectName(QStringLiteral("lblNomeUsuario"));
    lblLoja = new QLabel(Panel1);
    lblLoja->setObjectName(QStringLiteral("lblLoja"));
    auto* rotulos = new QVBoxLayout;
    rotulos->setSpacing(0);
    for (QLabel* l : {lblUsuario, lblNomeUsuario, lblLoja}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFont(QFont(QStringLiteral("Calibri"), 10));
        rotulos->addWidget(l);
    }
    LayoutPainelSuperior = new QHBoxLayout(Panel1);
    LayoutPainelSuperior->setContentsMargins(0, 0, 16, 0);
    LayoutPainelSuperior->addWidget(TLB);
    // The stretch takes the free width between the two sides, keeping the toolbar at the left edge
    // and the labels at the right.
    LayoutPainelSuperior->addStretch();
    LayoutPainelSuperior->addLayout(rotulos);

    MDI = new TAreaMDI(this);
    MDI->Image1 = logotipo();
    AreaCentral = new QWidget(this);
    auto* central = new QVBoxLayout(AreaCentral);
    central->setContentsMargins(0, 0, 0, 0);
    central->setSpacing(0);
    central->addWidget(Panel1);
    LayoutCorpo = new QHBoxLayout;
    LayoutCorpo->setSpacing(0);
    // The stretch factor of 1 gives the child-window area the width left over by whatever else is
    // placed in this row.
    LayoutCorpo->addWidget(MDI, 1);
    central->addLayout(LayoutCorpo, 1);
    setCentralWidget(AreaCentral);

    // Rights granted or taken, here or at another workstation, count without
    // logging in again: they are read again when the user turns to a window
    // and every minute, and applied where they changed.
    connect(MDI, &QMdiArea::subWindowActivated, this, [] { RelePermissoes(); });
    tmrPermissoes = new QTimer(this);
    tmrPermissoes->setObjectName(QStringLiteral("tmrPermissoes"));
    tmrPermissoes->setInterval(60000);
    connect(tmrPermissoes, &QTimer::timeout, this, [] { RelePermissoes(); });
    // The timer may tick before anyone has logged in; RelePermissoes returns at once in that case.
    tmrPermissoes->start();

    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // These are minimum widths, so a long name widens its panel. AtualizaRotulosUsuario fills
    // panels 0 to 3 by index, so their order matters.
    const int larguras[5] = {100, 250, 100, 250, 50};
    for (int i = 0; i < 5; ++i) {
        Paineis[i] = new QLabel(StatusBar1);
        Paineis[i]->setObjectName(QStringLiteral("Painel%1").arg(i));
        Paineis[i]->setMinimumWidth(larguras[i]);
        StatusBar1->addWidget(Paineis[i]);
    }
    // Always in sight, also while the status bar shows a passing word.
    lblAmbienteFiscal = new QLabel(StatusBar1);
    lblAmbienteFiscal->setObjectName(QStringLiteral("lblAmbienteFiscal"));
    lblAmbienteFiscal->setStyleSheet(QStringLiteral(
            "QLabel { color: white; background: #b00000; font-weight: bold; padding: 0 6px; }"));
    lblAmbienteFiscal->setToolTip(QStringLiteral(
            "Os documentos fiscais emitidos neste ambiente são de teste e não têm valor fiscal."));
    StatusBar1->addPermanentWidget(lblAmbienteFiscal);
    // The window is not visible yet, so this call sets the label and leaves the title to
    // showEvent.
    AtualizaAmbienteFiscal();

    // The keys of the active child window win over the bar's: the bar's
    // letters are handed out again as windows open and close, and once
    // more when Alt is pressed, after the window's own captions settled.
    connect(MDI, &QMdiArea::subWindowActivated, this,
            [this] { QTimer::singleShot(0, this, &TfrmPrincipalPai::AtualizaAtalhosMenu); });
    // Installed on the application, not on this window, so that Alt is seen whichever control has
    // the focus. Every event of the GUI thread then passes through eventFilter, which has to stay
    // cheap.
    qApp->installEventFilter(this);
    // Opens the first menu that is visible, enabled and has items under it, so a bar whose first
    // entry is hidden or disabled still answers F10.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setObjectName(QStringLiteral("atalhoMenu"));
    connect(f10, &QShortcut::activated, this, [this] {
        for (QAction* a : menuBar()->actions())
            if (a->isVisible() && a->isEnabled() && a->menu()) return menuBar()->setActiveAction(a);
    });
    // Qt does not activate a shortcut whose key is claimed twice in the same context, which is why
    // AtualizaAtalhosMenu strips the shortcuts from the child frames' own menus.
    auto* ctrlF4 = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), this);
    ctrlF4->setObjectName(QStringLiteral("atalhoFechaJanela"));
    connect(ctrlF4, &QShortcut::activated, this, [this] { FechaJanelaAtiva(false); });

    // The lambdas call virtual methods, so when the window is a TfrmPrincipal its overrides are
    // what these menu items run.
    connect(FazerLogin, &QAction::triggered, this, [this] { FazerLoginClick(); });
    connect(FazerLogin1, &QAction::triggered, this, [this] { FazerLoginClick(); });
    connect(AlteraMinhaSenha1, &QAction::triggered, this, [this] { AlterarMinhaSenhaClick(); });
    connect(ReiniciarProgra2, &QAction::triggered, this, [this] { ReiniciarProgramaClick(); });
    connect(ReiniciarPrograma1, &QAction::triggered, this, [this] { ReiniciarProgramaClick(); });
    connect(InstalarltimaVerso2, &QAction::triggered, this,
            &TfrmPrincipalPai::InstalarUltimaVersaoClick);
    connect(InstalarltimaVerso1, &QAction::triggered, this,
            &TfrmPrincipalPai::InstalarUltimaVersaoClick);
    // close() goes through closeEvent, so both exit items meet the same checks as the title bar's
    // button.
    connect(FecharPrograma, &QAction::triggered, this, &QWidget::close);
    connect(FecharPrograma1, &QAction::triggered, this, &QWidget::close);
    connect(mniProtocolosConcludosouRejeitados1, &QAction::triggered, this,
            [] { Local->CriaForm(QStringLiteral("TfrmProtocolosConcluidosOuRejeitados")); });
    connect(FecharTodas, &QAction::triggered, this, [this] {
        // The list is a copy, so closing windows does not disturb the loop. It goes from the
        // newest to the oldest: windows created as A, B, C close as C, B, A. A window that refuses
        // to close stays open and the loop goes on.
        const auto filhas = MDI->subWindowList(QMdiArea::CreationOrder);
        for (auto it = filhas.crbegin(); it != filhas.crend(); ++it) (*it)->close();
    });
    connect(RestaurarTodas, &QAction::triggered, this, [this] {
        for (QMdiSubWindow* w : MDI->subWindowList(QMdiArea::CreationOrder)) w->showNormal();
    });
    connect(MinimizarTodas, &QAction::triggered, this, [this] {
        const auto filhas = MDI->subWindowList(QMdiArea::CreationOrder);
        for (auto it = filhas.crbegin(); it != filhas.crend(); ++it) (*it)->showMinimized();
    });
    connect(OrganizaremCascata1, &QAction::triggered, MDI, &QMdiArea::cascadeSubWindows);
    connect(Novidades2, &QAction::triggered, this, [] {
        TfrmBoasVindas frm;
        Local->ShowModal(frm);
    });
    connect(PortalGrupoBrandel1, &QAction::triggered, this,
            [] { QDesktopServices::openUrl(QUrl(Local->PaginaDeSuporte)); });
    connect(Sobre1, &QAction::triggered, this,
            [] { Local->CriaForm(QStringLiteral("TfrmSobre"), nullptr, true); });
    // The item stays visible but disabled when the form's class is not registered. The class is
    // found by its text, so this name, the one in the connection above and the one in
    // MostraProtocolosConcluidos have to stay the same.
    mniProtocolosConcludosouRejeitados1->setEnabled(FormRegistry::instance().contains(
            QStringLiteral("TfrmProtocolosConcluidosOuRejeitados")));

    // Every call to an outside service that lasts shows what it awaits and may be stopped.
    IndicadorEspera = std::make_unique<TIndicadorEspera>();
    // The window keeps ownership and hands over a bare pointer, which the destructor withdraws
    // before the indicator is destroyed.
    net::instalaIndicadorEspera(IndicadorEspera.get());

    // Only the base part of the object exists at this moment, so code that reaches the window
    // through this pointer must not count on a derived class yet.
    if (Local) Local->JanelaPrincipal = this;
}

// Each registration is cleared only when it is still this window's own, so a second window that
// has registered itself since keeps its place. The body runs before the members are destroyed, so
// the indicator is withdrawn while it is still alive.
TfrmPrincipalPai::~TfrmPrincipalPai() {
    if (net::indicadorEspera() == IndicadorEspera.get()) net::instalaIndicadorEspera(nullptr);
    if (Local && Local->JanelaPrincipal == this) Local->JanelaPrincipal = nullptr;
}

// Matches prefixes with exact case and takes what follows: mid(6) skips "Login=" or "Senha=",
// mid(9) skips "Servidor=". "Login=ana" gives "ana", while "login=ana" is ignored, as is the
// program's path. When an argument is repeated, the last one wins.
TfrmPrincipalPai::LinhaDeComando TfrmPrincipalPai::LeArgumentos(const QStringList& argumentos) {
    LinhaDeComando r;
    for (const QString& a : argumentos) {
        if (a.startsWith(QLatin1String("Login=")))
            r.login = a.mid(6);
        else if (a.startsWith(QLatin1String("Senha=")))
            r.senha = a.mid(6);
        else if (a.startsWith(QLatin1String("Servidor=")))
            r.servidor = a.mid(9);
    }
    // An installer hands the login over in the environment, never the password.
    if (r.login.isEmpty()) r.login = qEnvironmentVariable("IVELO_LOGIN");
    return r;
}

// Keeps the values for the login form. FazerLoginClick clears L and S after a successful login but
// leaves SRV, so a later login starts with the same server.
void TfrmPrincipalPai::LeLinhaDeComando(const QStringList& argumentos) {
    const LinhaDeComando r = LeArgumentos(argumentos);
    L = r.login;
    S = r.senha;
    SRV = r.servidor;
}

// Start path for a window that already exists. It has to be called after construction, because
// FazerLoginClick is virtual. The handlers are installed before the login so that an error in it
// already has somewhere to go.
void TfrmPrincipalPai::FormCreate(const QStringList& argumentos) {
    PrimeiraExecucao = true;
    LeLinhaDeComando(argumentos);
    TAplicacao::InstalaTratador(&TfrmPrincipalPai::AppException);
    TfrmSimples::setTratadorExcecoes(&TAplicacao::Trata);
    Local->JanelaPrincipal = this;
    try {
        FazerLoginClick();
    } catch (const std::exception& e) {
        // The window is never usable without a successful login.
        AppException(e);
        // The exit code 1 marks a start that failed; a login the user gives up ends the
        // application without it, inside FazerLoginClick.
        Local->EncerraAplicacao(1);
    }
}

// The first test that matches decides, so the order counts: a network failure is tested before the
// database kinds and leads to reconnecting instead of an error window. Nothing is thrown on from
// here by the tests themselves, but the dialogs may throw, which Trata absorbs.
void TfrmPrincipalPai::AppException(const std::exception& E) {
    const QString msg = ivelo::exceptionMessage(E);
    if (TGeral::ErroNaRede(E)) {
        Local->ReestabeleceConexao();
        return;
    }
    // A refusal is shown with its own text, without the "ACONTECEU UM ERRO" heading that the last
    // case adds.
    if (dynamic_cast<const db::Recusa*>(&E)) {
        Local->MSG_OK(msg, true);
        return;
    }
    // The pointer is null when the error is not a DbError, so kind() is read only behind that
    // check. The message tests below let errors of other types reach the same screen: one reading
    // "Incorrect syntax near..." goes there whatever its class. They are case sensitive.
    const auto* db = dynamic_cast<const db::DbError*>(&E);
    if ((db && db->kind() == db::ErrorKind::Syntax) ||
        msg.contains(QLatin1String("Incorrect syntax")) ||
        msg.contains(QLatin1String("Invalid column"))) {
        ExibeTelaErro(QStringLiteral("Erro na Consulta"),
                      QStringLiteral("Entre em contato com o suporte!"), true);
        return;
    }
    if ((db && db->kind() == db::ErrorKind::Constraint) ||
        ivelo::exceptionClassName(E) == QLatin1String("EOleException")) {
        ExibeTelaErro(QStringLiteral("Chave Externa"),
                      QStringLiteral("Entre em contato com o suporte!"), true);
        return;
    }
    Local->MSG_OK(QStringLiteral("ACONTECEU UM ERRO: \r") + msg, true);
}

// Returns null pictures for whatever could not be read, and callers must accept that. It also has
// two effects beyond its result: it may open the shared connection, and it may change
// Local->CorFontesLogin.
TfrmPrincipalPai::ImagensLogin TfrmPrincipalPai::LeImagensLogin() {
    ImagensLogin imagens;
    // The pictures only decorate the login: a database that cannot be read yet
    // (none created, server away) leaves the design pictures, and the login
    // form then reports the connection itself.
    try {
        db::Connection* c = DM->ADOConnection1;
        if (!c->Connected()) {
            const db::ConnectionSettings s = TGeral::SettingsFor(Local->Servidor, Local->DataBase);
            // An SQLite database is a file; while it does not exist there is nothing to read, so
            // no connection is tried.
            if (s.engine == db::Engine::Sqlite && !QFileInfo::exists(s.file)) return imagens;
            QString erro;
            // The error text is dropped on purpose here, since the login form reports the
            // connection itself.
            if (!Local->ConectaBD(erro)) return imagens;
        }
        db::Query qry(c);
        // Picks the picture row in force now, the lowest idImagem when periods overlap. The day
        // added to dtFinal makes the last day count in full: a dtFinal of the 10th at midnight
        // still matches during the afternoon of the 10th. A row with a null date never matches, as
        // SQL comparisons with null are not true.
        qry.SQL.setText(
                QStringLiteral("SELECT imgLogin, imgPrincipal, cdCorLabels FROM segImagemSistema "
                               "WHERE dtInicio <= ") +
                c->dialect().now() + QStringLiteral(" AND ") +
                c->dialect().addDays(QStringLiteral("dtFinal"), 1) + QStringLiteral(" >= ") +
                c->dialect().now() + QStringLiteral(" ORDER BY idImagem") + db::Dialect::limit(1));
        qry.Open();
        if (qry.IsEmpty()) return imagens;

        // Each picture is loaded into a temporary and copied only on success, so an empty field or
        // data that is not PNG leaves that picture null without affecting the other.
        QPixmap login, principal;
        if (login.loadFromData(qry.FieldByName(QStringLiteral("imgLogin")).Value().toByteArray(),
                               "PNG"))
            imagens.login = login;
        if (principal.loadFromData(
                    qry.FieldByName(QStringLiteral("imgPrincipal")).Value().toByteArray(), "PNG"))
            imagens.principal = principal;
        const QColor cor = corDelphi(qry.FieldByName(QStringLiteral("cdCorLabels")).AsString());
        if (cor.isValid()) Local->CorFontesLogin = cor;
    } catch (const db::DbError&) {}
    // After a DbError halfway through, the pictures already read are still returned. Other
    // exception types are not caught above and reach the caller.
    return imagens;
}

// A null picture keeps the one on display. The repaint is asked of the viewport, because that is
// where TAreaMDI draws.
void TfrmPrincipalPai::AplicaImagemPrincipal(const QPixmap& imagem) {
    if (imagem.isNull()) return;
    MDI->imgPrincipal = imagem;
    MDI->viewport()->update();
}

// Runs the login modally and returns whether the form closed with success; the form lives on the
// stack and is gone afterwards.
bool TfrmPrincipalPai::ExecutaLogin(QWidget* parent, const QPixmap& imagem, const QString& login,
                                    const QString& senha, const QString& servidor) {
    TfrmLogin frm(parent);
    if (!imagem.isNull()) frm.setImagemLogin(imagem);
    frm.L = login;
    frm.S = senha;
    // -1 means no selection. findText also gives -1 for a name that is not in the list, so an
    // unknown server behaves like none given.
    frm.SRV = servidor.isEmpty() ? -1 : frm.cmbConexao->findText(servidor);
    Local->ShowModal(frm);
    return frm.FecharComOK;
}

// Start path that builds the window only after the login succeeded. The caller owns the result and
// must test it: null means the application is already being ended. The arguments stay in a local
// variable, so the password is not stored in the window.
std::unique_ptr<TfrmPrincipalPai>
TfrmPrincipalPai::Inicia(const QStringList& argumentos,
                         const std::function<std::unique_ptr<TfrmPrincipalPai>()>& cria) {
    TAplicacao::InstalaTratador(&TfrmPrincipalPai::AppException);
    TfrmSimples::setTratadorExcecoes(&TAplicacao::Trata);
    try {
        // If something throws after cria, the window is destroyed before the catch block runs, and
        // its destructor has by then cleared Local->JanelaPrincipal, so AppException does not see
        // a dead window through it.
        const LinhaDeComando linha = LeArgumentos(argumentos);
        const ImagensLogin imagens = LeImagensLogin();
        if (!ExecutaLogin(nullptr, imagens.login, linha.login, linha.senha, linha.servidor)) {
            Local->EncerraAplicacao();
            return nullptr;
        }
        std::unique_ptr<TfrmPrincipalPai> w = cria();
        // Makes the first activation show the concluded tickets; see FormActivate.
        w->PrimeiraExecucao = true;
        Local->JanelaPrincipal = w.get();
        w->AplicaImagemPrincipal(imagens.principal);
        w->AposLogin();
        return w;
    } catch (const std::exception& e) {
        // The window is never usable without a successful login.
        AppException(e);
        Local->EncerraAplicacao(1);
        return nullptr;
    }
}

// Reached from the menus, F2 and FormCreate. It refuses while child windows are open, so no form
// opened under one user stays open under the next.
void TfrmPrincipalPai::FazerLoginClick() {
    if (!MDI->subWindowList().isEmpty()) {
        Local->MSG_OK(QStringLiteral("Feche todas as janelas antes de Fazer Login."));
        return;
    }
    const ImagensLogin imagens = LeImagensLogin();
    AplicaImagemPrincipal(imagens.principal);
    if (!ExecutaLogin(this, imagens.login, L, S, SRV)) {
        // Giving up the login ends the application; it does not return to the session that was
        // open before.
        Local->EncerraAplicacao();
        return;
    }
    // Cleared so that the next login does not offer the command line's user and password again.
    // SRV is kept.
    L.clear();
    S.clear();
    AposLogin();
}

// Common end of both start paths and of each later login. The labels and MetodosAposLogin run in
// every case, also when the version check has just asked the application to end.
void TfrmPrincipalPai::AposLogin() {
    if (Local->Logado) {
        // Reset at each login because an earlier check may have left it false.
        // VerificaVersaoMinima reports through this flag, which is why its return value is not
        // used here.
        Local->ContinuaAposLogin = true;
        VerificaVersaoMinima();
        if (Local->ContinuaAposLogin) {
            // A version without release notes has nothing to show: no empty window, no menu item.
            const bool temNotas = !TfrmBoasVindas::NotasDaVersao().isEmpty();
            Novidades2->setVisible(temNotas);
            // The notes open by themselves when the version stored in the settings differs from
            // the running one: with 5.1 stored and 5.2 running they show, with 5.2 stored they do
            // not. The menu item stays available as long as there are notes.
            if (temNotas &&
                Local->Ini->ReadString(Local->nmSistema, QStringLiteral("MensagemUltimaVersao")) !=
                        Local->Versao) {
                TfrmBoasVindas novidades;
                Local->ShowModal(novidades);
            }
            AplicaPermissoes();
        }
    }
    AtualizaRotulosUsuario();
    Local->MetodosAposLogin();
}

bool TfrmPrincipalPai::VerificaVersaoMinima() {
    const std::optional<VersaoSistema> minima = Atualizacao::VersaoMinima();
    if (!minima || VersaoSistema::Atual() >= *minima) return false;
    Local->MSG_OK(QStringLiteral("A versão deste aplicativo é inferior à versão mínima exigida e "
                                 "por isso não pode mais ser "
                                 "utilizada.\r\rPara continuar a acessar o ") +
                          Local->nmSistema.toUpper() +
                          QStringLiteral(" você deve atualizá-lo para a versão mais recente.") +
                          QStringLiteral("\r\r") +
                          QStringLiteral("Este aplicativo será encerrado."),
                  true);
    // AposLogin reads this flag to skip the release notes and the permissions.
    Local->ContinuaAposLogin = false;
    Local->EncerraAplicacao();
    return true;
}

void TfrmPrincipalPai::AtualizaRotulosUsuario() {
    lblUsuario->setText(Local->nmLogin.toUpper());
    lblLoja->setText(Local->nmLoja);
    lblNomeUsuario->setText(Local->Nome);
    Paineis[0]->setText(QStringLiteral("VOQA ") + Local->Versao);
    Paineis[1]->setText(Local->Servidor.contains(instanciaPrincipal())
                                ? QStringLiteral("Servidor Principal")
                                : QStringLiteral("Servidor de Testes"));
    Paineis[2]->setText(Local->nmLogin.toUpper());
    Paineis[3]->setText(Local->Nome);
    // The drop-down's first item is as wide as the user's name, so its size hint has to be
    // measured again after a login.
    if (FazerLogin1) {
        if (auto* w = static_cast<QWidgetAction*>(FazerLogin1)->defaultWidget())
            w->updateGeometry();
    }
}

void TfrmPrincipalPai::AplicaPermissoes() {
    // One place for the permission calls of the login road.
    Local->SelecionaOperacoes();
    Local->DesabilitaOperacoes(this);
    Local->SelecionaOperacoesLaboratorio();
}

void TfrmPrincipalPai::AlterarMinhaSenhaClick() {
    TfrmAlteraSenha frm(this);
    frm.AlteracaoObrigatoria = false;
    Local->ShowModal(frm);
}

// The new process is started first and this one ends only if that worked, so a failed start leaves
// the user with a running program. The login travels as a "Login=" argument, which LeArgumentos
// reads in the new process.
void TfrmPrincipalPai::ReiniciarProgramaClick() {
    if (Local->MSG_SIM_NAO(QStringLiteral("Deseja reiniciar o aplicativo?")) != mrYes) return;
    // The login goes along; the password is typed again.
    if (Atualizacao::ExecutaPrograma(QCoreApplication::applicationFilePath(),
                                     {QStringLiteral("Login=") + Local->nmLogin}, ambienteFilho()))
        Local->EncerraAplicacao();
    else
        Local->MSG_OK(QStringLiteral("Não foi possível reiniciar o aplicativo."), true);
}

// Does nothing when no available version is found, and otherwise asks before downloading. The
// second address stays empty when the version has no dsURLLocal.
void TfrmPrincipalPai::InstalarUltimaVersaoClick() {
    const std::optional<VersaoDisponivel> v = Atualizacao::BuscaUltimaVersao();
    if (!v) return;
    if (Local->MSG_SIM_NAO(QStringLiteral("A versão mais nova deste programa é: ") + v->nnVersao +
                           QStringLiteral("\r\r") + QStringLiteral("DESEJA ATUALIZAR?")) != mrYes)
        return;
    const QString url1 = Atualizacao::EnderecoInstalador(v->dsURL, v->versao);
    const QString url2 = v->dsURLLocal.isEmpty()
                                 ? QString()
                                 : Atualizacao::EnderecoInstalador(v->dsURLLocal, v->versao);
    const QString arquivo = Atualizacao::ArquivoInstalador(QStringLiteral("Ivelo"), v->versao);
    const Atualizacao::Resultado r =
            Atualizacao::BaixaEInstala(*v, url1, url2, arquivo, {}, [](const QString& erro) {
                Local->MSG_OK(QStringLiteral("ERRO: \r\r") + erro, true);
            });
    // The application is marked as ending before close(), because closeEvent skips its questions
    // once AplicacaoEncerrada() is true.
    if (r == Atualizacao::Resultado::Iniciado) {
        Local->EncerraAplicacao();
        close();
        return;
    }
    // This result ends without a further message; the other failures get the text below.
    if (r == Atualizacao::Resultado::ArquivoAusente) return;
    Local->MSG_OK(Atualizacao::MensagemFalha(
                          r, QStringLiteral("Não foi possível baixar o arquivo de instalação.\r"
                                            "Baixe da internet e faça a instalação manualmente.")),
                  true);
}

void TfrmPrincipalPai::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Maximised over the screen's free area, its frame and title bar inside
    // it: a window laid over the whole area would push its own bottom edge
    // (and the bottom of every form in it) under the task bar.
    if (QScreen* s = screen()) {
        QRect area = s->availableGeometry();
        // setGeometry takes the area without the frame, so the frame is subtracted first. For a
        // free area of 1920 x 1040 and margins of 8 left, 31 top, 8 right and 8 bottom, the inside
        // becomes 1904 x 1001. Without a native window there are no margins to read yet.
        if (QWindow* w = windowHandle()) area = area.marginsRemoved(w->frameMargins());
        setGeometry(area);
    }
    setWindowState(windowState() | Qt::WindowMaximized);
    AtualizaAmbienteFiscal();
    setWindowTitle(TituloJanela());
    AtualizaRotulosUsuario();
    // Written after AtualizaRotulosUsuario, which puts the mixed-case text in the same panel; the
    // other order would lose the capitals.
    Paineis[1]->setText(Local->Servidor.contains(instanciaPrincipal())
                                ? QStringLiteral("SERVIDOR PRINCIPAL")
                                : QStringLiteral("SERVIDOR DE TESTES"));
}

// ActivationChange comes both when the window gains and when it loses activation, so
// isActiveWindow keeps only the gain. Nothing is read again once the application is ending.
void TfrmPrincipalPai::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !Local->AplicacaoEncerrada())
        FormActivate();
}

// Called by the timer, by child-window changes and by FormActivate, so it runs often and also
// before login, when it returns at once. Errors go to the forms' common handler and do not stop
// the caller: FormActivate still goes on after a failed read.
void TfrmPrincipalPai::RelePermissoes() {
    if (!Local->Logado || Local->AplicacaoEncerrada()) return;
    try {
        Seguranca::AtualizaPermissoes();
    } catch (const std::exception& e) {
        TfrmSimples::TrataExcecao(e);
    }
}

void TfrmPrincipalPai::FormActivate() {
    RelePermissoes();
    if (!PrimeiraExecucao) return;
    // Cleared before the tickets are shown: closing that modal dialog activates this window again,
    // and FormActivate would otherwise open it once more.
    PrimeiraExecucao = false;
    MostraProtocolosConcluidos();
}

void TfrmPrincipalPai::MostraProtocolosConcluidos() {
    // The user's concluded or rejected support tickets, when there are any.
    const QString classe = QStringLiteral("TfrmProtocolosConcluidosOuRejeitados");
    // The class may not be registered, in which case the step is skipped without a message.
    if (!FormRegistry::instance().contains(classe)) return;
    // Created without a parent, so the unique_ptr is the sole owner. The form is built even when
    // there are no tickets, because it does the counting itself, and is then discarded unseen.
    std::unique_ptr<QWidget> frm(FormRegistry::instance().create(classe, nullptr));
    int quantidade = 0;
    // The call goes by name through Qt's meta-object: MontaProtocolos must be a slot or
    // Q_INVOKABLE returning int. Renaming it there still compiles, but invokeMethod then returns
    // false and the tickets are no longer shown.
    if (!QMetaObject::invokeMethod(frm.get(), "MontaProtocolos", Q_RETURN_ARG(int, quantidade)))
        return;
    if (quantidade > 0) {
        if (auto* d = qobject_cast<QDialog*>(frm.get())) Local->ShowModal(*d);
    }
}

void TfrmPrincipalPai::keyPressEvent(QKeyEvent* e) {
    // Masks out the other modifiers, such as the keypad flag, so that only Shift, Alt and Ctrl
    // stop F2 and Esc from being taken here.
    const Qt::KeyboardModifiers mods =
            e->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    if (e->key() == Qt::Key_F2 && mods == 0) {
        FazerLoginClick();
        return;
    }
    // Esc that no control of a child window took (its frame has the focus,
    // as when it is maximised) is still that window's Esc.
    if (e->key() == Qt::Key_Escape && mods == 0 && MDI->activeSubWindow()) {
        FechaJanelaAtiva(true);
        return;
    }
    QMainWindow::keyPressEvent(e);
}

// Looks at the key without consuming it: the base class decides the result, so Alt still reaches
// the menu bar. One press may pass here for several receivers, so AtualizaAtalhosMenu has to bear
// being repeated.
bool TfrmPrincipalPai::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Alt &&
        isActiveWindow())
        AtualizaAtalhosMenu();
    return QMainWindow::eventFilter(o, e);
}

void TfrmPrincipalPai::AtualizaAtalhosMenu() {
    // Collects letters from all open child windows, not just the active one, and a letter may
    // occur more than once. A J found in a form, for example, competes with the one in "&Janela".
    QString reservadas;
    for (QMdiSubWindow* s : MDI->subWindowList()) {
        if (QWidget* w = s->widget()) reservadas += ui::LetrasUsadas(w);
        // The frame's own menu would take Ctrl+F4 from the window's close.
        if (QMenu* m = s->systemMenu())
            for (QAction* a : m->actions())
                if (!a->shortcuts().isEmpty()) a->setShortcuts({});
    }
    ui::CedeAceleradores(menuBar(), reservadas);
}

// Ctrl+F4 passes false and closes the frame directly. Esc passes true, and a TfrmSimples then gets
// the key and decides for itself; any other widget is closed as with Ctrl+F4. Without an active
// child window nothing happens.
void TfrmPrincipalPai::FechaJanelaAtiva(bool comoEsc) {
    QMdiSubWindow* s = MDI->activeSubWindow();
    if (!s) return;
    auto* form = qobject_cast<TfrmSimples*>(s->widget());
    if (comoEsc && form) {
        // The form's own Esc: its key handler, then its close unless a wait blocks Esc.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack.
        QCoreApplication::sendEvent(form, &esc);
        return;
    }
    s->close();
}

// Joins program name, version and, when there is one, the fiscal environment's warning, giving
// "name - Versão 5.2 - warning". An empty warning adds no trailing dash.
QString TfrmPrincipalPai::TituloJanela() const {
    QString titulo = TituloPrograma() + QStringLiteral(" - Versão ") + Local->Versao;
    if (const QString aviso = AmbienteFiscal::AvisoJanelaPrincipal(); !aviso.isEmpty())
        titulo += QStringLiteral(" - ") + aviso;
    return titulo;
}

void TfrmPrincipalPai::AtualizaAmbienteFiscal() {
    const QString aviso = AmbienteFiscal::AvisoJanelaPrincipal();
    lblAmbienteFiscal->setText(aviso);
    lblAmbienteFiscal->setVisible(!aviso.isEmpty());
    // Before the first show the title is left alone, since showEvent sets it.
    if (isVisible()) setWindowTitle(TituloJanela());
}

// The order of the checks matters: an application already ending must not be held up by questions,
// open child windows refuse the close, and only then is the user asked. FormClose runs only after
// a yes.
void TfrmPrincipalPai::closeEvent(QCloseEvent* e) {
    if (Local->AplicacaoEncerrada()) {
        e->accept();
        return;
    }
    if (!MDI->subWindowList().isEmpty()) {
        Local->MSG_OK(QStringLiteral("Feche todas as janelas primeiro."));
        e->ignore();
        return;
    }
    if (Local->MSG_SIM_NAO(QStringLiteral("Deseja realmente sair do programa?")) != mrYes) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

// Updates the access history without letting a standard exception hold up the exit. A network
// failure gets one reconnection and one more try, whose errors are ignored; any other
// std::exception is dropped at once.
void TfrmPrincipalPai::FormClose() {
    try {
        Local->AtualizaHistoricoAcesso();
    } catch (const std::exception& e) {
        if (!TGeral::ErroNaRede(e)) return;
        try {
            Local->ReestabeleceConexao();
            Local->AtualizaHistoricoAcesso();
        } catch (...) {}
    }
}
