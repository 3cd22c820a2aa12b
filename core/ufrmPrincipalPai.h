#pragma once
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <exception>
#include <functional>
#include <memory>

class TIndicadorEspera;

// The application object: every exception that escapes an event handler goes
// to the application-wide handler instead of ending the program.
class TAplicacao : public QApplication {
public:
    TAplicacao(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* e) override;
    // The handler in use (the main window's AppException by default).
    static void InstalaTratador(std::function<void(const std::exception&)> tratador);
    static void Trata(const std::exception& e);
};

// The MDI area, with the period's background picture and the logo.
class TAreaMDI : public QMdiArea {
    Q_OBJECT
public:
    explicit TAreaMDI(QWidget* parent = nullptr);
    QPixmap imgPrincipal;
    QPixmap Image1;

protected:
    void paintEvent(QPaintEvent* e) override;
};

// Base of the main window: command line, application-wide error handling,
// the login road, the user and status labels, the "Programa", "Janela" and
// "Ajuda" menus, restart and the close rules.
class TfrmPrincipalPai : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmPrincipalPai(QWidget* parent = nullptr);
    ~TfrmPrincipalPai() override;

    // Creation: reads the command line, installs the exception handler and
    // runs the login road. Afterwards Local->AplicacaoEncerrada() tells whether
    // the program must end without showing the window.
    virtual void FormCreate(const QStringList& argumentos);

    // Start-up: the login road first, with no main window yet; `cria` builds
    // the window only for a user who got in, and the steps that follow a
    // login run on it. Nothing when the program must end (then
    // Local->AplicacaoEncerrada() is true).
    static std::unique_ptr<TfrmPrincipalPai>
    Inicia(const QStringList& argumentos,
           const std::function<std::unique_ptr<TfrmPrincipalPai>()>& cria);

    TAreaMDI* MDI;
    QWidget* Panel1;
    QToolBar* TLB;
    QToolButton* ToolButton2;
    QMenu* mnuPrograma;
    QMenu* mnuJanela;
    QMenu* mnuAjuda;
    QMenu* popFazerLogin;
    QStatusBar* StatusBar1;
    QLabel* Paineis[5];
    QLabel* lblUsuario;
    QLabel* lblNomeUsuario;
    QLabel* lblLoja;

    QAction* FazerLogin;
    QAction* mniProtocolosConcludosouRejeitados1;
    QAction* mniCadastrodeProtocolo1;
    QAction* ReiniciarProgra2;
    QAction* InstalarltimaVerso2;
    QAction* FecharPrograma;
    QAction* FecharTodas;
    QAction* RestaurarTodas;
    QAction* MinimizarTodas;
    QAction* OrganizaremCascata1;
    QAction* Novidades2;
    QAction* PortalGrupoBrandel1;
    QAction* Sobre1;
    QAction* FazerLogin1;
    QAction* AlteraMinhaSenha1;
    QAction* ReiniciarPrograma1;
    QAction* InstalarltimaVerso1;
    QAction* FecharPrograma1;

    QString L, S, SRV;
    bool PrimeiraExecucao = true;

    // The application-wide exception handler.
    static void AppException(const std::exception& E);

    virtual void FazerLoginClick();
    virtual void AlterarMinhaSenhaClick();
    virtual void ReiniciarProgramaClick();
    void InstalarUltimaVersaoClick();
    // Loads the user's operation codes and enables the window's items by them.
    virtual void AplicaPermissoes();
    // The open windows' Alt letters come first: the bar's menus keep the
    // letters no open window uses (F10 and Alt alone reach them all).
    void AtualizaAtalhosMenu();
    // Closes the active child window as its own close does (asking what it
    // asks); Esc goes through the window's own rule (a wait may block it).
    void FechaJanelaAtiva(bool comoEsc);
    // Says on the title and the status bar when fiscal documents go out in
    // homologation (no fiscal value).
    void AtualizaAmbienteFiscal();
    QLabel* lblAmbienteFiscal;
    // The indicator of long calls to outside services, while the window lives.
    std::unique_ptr<TIndicadorEspera> IndicadorEspera;
    // Reads "Login=", "Senha=" and "Servidor=".
    void LeLinhaDeComando(const QStringList& argumentos);
    // Whether the running version is below the minimum (then the program ends).
    bool VerificaVersaoMinima();
    void AtualizaRotulosUsuario();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

public:
    // Every activation of the window (the first one shows the user's
    // concluded or rejected support tickets).
    virtual void FormActivate();
    // Reads the logged-in user's rights again and applies them when they
    // changed (Seguranca::AtualizaPermissoes); on every activation, every
    // window turned to, and every minute (tmrPermissoes).
    static void RelePermissoes();
    QTimer* tmrPermissoes;

protected:
    void MostraProtocolosConcluidos();
    QHBoxLayout* LayoutCorpo;
    // Adds the right-hand widgets of the top panel (after the toolbar).
    QHBoxLayout* LayoutPainelSuperior;
    QWidget* AreaCentral;

private:
    // The period's pictures of the login and of the main window's background.
    struct ImagensLogin {
        QPixmap login, principal;
    };
    static ImagensLogin LeImagensLogin();
    struct LinhaDeComando {
        QString login, senha, servidor;
    };
    static LinhaDeComando LeArgumentos(const QStringList& argumentos);
    // The login form; false when the user gave up.
    static bool ExecutaLogin(QWidget* parent, const QPixmap& imagem, const QString& login,
                             const QString& senha, const QString& servidor);
    void AplicaImagemPrincipal(const QPixmap& imagem);
    // What follows a successful login: minimum version, release notes,
    // permissions, the user's labels.
    void AposLogin();
    void FormClose();
    // The caption of the window: the program, its version and, in
    // homologation, which documents have no fiscal value.
    QString TituloJanela() const;
};
