#pragma once
#include <QStyle>
#include "ufrmPrincipalPai.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

#include <QFrame>
#include <QMap>
#include <QScrollArea>
#include <QTimer>
#include <vector>

// One item of the main menu: its path of captions ("Cadastro/Produto/Marca"),
// the operation it needs (0: none) and the form it opens (none: a submenu).
struct ItemMenuPrincipal {
    const char16_t* caminho;
    int operacao;
    const char* formulario;
};
// A toolbar button of the main window.
struct BotaoPrincipal {
    const char* nome;
    const char16_t* texto;
    const char16_t* dica;
    int operacao;
    const char* formulario;         // a drop-down menu's name for the two menu buttons
    const char* icone;              // its picture in the icon theme
    QStyle::StandardPixmap reserva; // the style's picture when no theme has it
};
// An item of one of the toolbar's drop-down menus.
struct ItemSuspenso {
    const char* menu;
    const char* nome;
    const char16_t* texto;
    int operacao;
    const char* formulario;
};

// The main window: the whole menu and toolbar of the system, the notifications
// badge and panel, the periodic check of versions and reminders, F1 help.
class TfrmPrincipal : public TfrmPrincipalPai {
    Q_OBJECT
public:
    explicit TfrmPrincipal(QWidget* parent = nullptr);
    ~TfrmPrincipal() override;

    static const std::vector<ItemMenuPrincipal>& Menu();
    static const std::vector<BotaoPrincipal>& Botoes();
    static const std::vector<ItemSuspenso>& ItensSuspensos();

    // The captions of a menu path are joined by this ("Cadastro > Produto > Marca").
    static inline const QString SeparadorMenu = QStringLiteral(" > ");
    // The action of a menu path ("Cadastro > Produto > Marca"), or of a named
    // toolbar drop-down item; nullptr when there is none.
    QAction* AcaoDoMenu(const QString& caminho) const;
    // Every action and toolbar button that opens a form, with its class.
    QList<QPair<QObject*, QString>> ItensComFormulario() const;

    QToolButton* btnAjuda;
    QWidget* pnlNotif;
    QToolButton* btnNotifi;
    QFrame* pnlNotificacao;
    QScrollArea* ScrollBox1;
    QWidget* ConteudoNotificacoes;
    db::StoredProc SP_NotificacaoLida;
    db::Query* qryAtualizacoes;
    QTimer* tmrVersoes;
    QMenu* pmAcordos;
    bool PrimeiraMensagem = true;

    void FormActivate() override;
    void FazerLoginClick() override;
    void AlterarMinhaSenhaClick() override;
    void ReiniciarProgramaClick() override;

    void AtualizaContadorNotificacoes();
    void MontaNotificacoes(db::Query& qry);
    void ExibeNotificacoes();
    void MarcarNotificacaoLida(int idNotificacao);
    void AbrirLinkNotificacao();
    void btnNotifiClick();
    void btnAjudaClick();
    void lblNomeUsuarioClick();
    // Whether the user-name label opens the goals dashboard: only for the one
    // user the setting names, and only while he holds the dashboard's operation.
    static bool DashboardPeloNome(int idUsuario, const QString& usuarioConfigurado,
                                  const QStringList& permissoes);
    void VerificaVersaoELembretes();
    // The number shown on the badge: at least two digits, never cut.
    static QString TextoContador(int quantidade);
    // The user manual opened by F1.
    static QString ArquivoDeAjuda();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void MontaMenu();
    void MontaBarra();
    void MontaNotificacao();
    // Items whose form is not part of this build stay visible and disabled.
    void DesabilitaNaoRegistrados();
    QString SqlNotificacoes() const;
    QMap<QString, QAction*> m_acoes;
    QList<QPair<QObject*, QString>> m_formularios;
    QList<QWidget*> m_semFormulario;
    int m_contador = 0;
};
