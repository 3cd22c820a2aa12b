#pragma once
#include "ufrmSimples.h"

#include <QList>
#include <QString>

class QToolBar;
class QToolButton;
class QAction;
class QVBoxLayout;

// The operation in progress on a registration form. The order matters:
// forms test whether Op comes before b (editing) or after u.
enum class TOperacao { i, u, b, d, s, c, l };

// The audit snapshot of one control.
class TComponenteForm {
public:
    QString Valor;        // the control's value as text
    QString nmComponente; // the control's object name
    QString NomeCampo;    // the field name shown to the user (hint before "|")
    bool flHabilitado = false;
    bool flAdicionar = false; // the control is of a kind that is audited
    // A masked edit (a password, a code): its change is named, its value never written out.
    bool flOculto = false;
};

// The registration toolbar: five buttons driven by the operation in progress,
// a permission check per button, clearing, a required-field check and the
// change-audit text.
class TfrmCad : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmCad(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QToolButton* tbtInclui;
    QToolButton* tbtAltera;
    QAction* tbs2;
    QToolButton* tbtCancela;
    QToolButton* tbtGrava;
    QAction* tbtSeparador;
    QToolButton* tbtExclui;

    TOperacao Op = TOperacao::b;
    // Audit snapshot in the order of the form's controls.
    QList<TComponenteForm> HistoricoComponente;
    bool NaoInclui = false;
    bool NaoAltera = false;
    bool NaoExclui = false;

    // The operation codes the insert, edit and delete buttons need (their
    // "Tag"); 0 leaves the action free. Set them in the derived constructor.
    int TagInclui() const;
    int TagAltera() const;
    int TagExclui() const;
    void setTagInclui(int cdOperacao);
    void setTagAltera(int cdOperacao);
    void setTagExclui(int cdOperacao);

    // Sets the state and the toolbar; s, c and l change only the buttons.
    bool Operacao(TOperacao op);

    virtual void tbtIncluiClick();
    virtual void tbtAlteraClick();
    virtual void tbtExcluiClick();
    virtual void tbtCancelaClick();
    virtual void tbtGravaClick();

    // Whether the user may use a toolbar button (its Tag held and not denied).
    bool PermiteBotao(const QToolButton* botao) const;

    // Clears every edit, puts combos and radio groups on their first item and
    // unticks check boxes.
    void Limpa();
    // Required field: an empty edit or a combo on its placeholder item gets the
    // focus, "Campo Obrigatório!" and a silent abort; anything else is false.
    bool ComponenteVazio(QWidget* Componente);
    // A check before a save refused a field: its page comes to the front, the
    // message is shown and the field gets the focus (RecusaCampo). Always
    // false, so a check reads `return Recusa(...)`.
    bool Recusa(const QString& mensagem, QWidget* controle, bool iconeDeErro = false);
    // Hides the toolbar and makes the form shorter by its height.
    void OcultarBarraSuperior();
    // Takes one toolbar button off the bar (a button placed on a toolbar is
    // shown by its action, so hiding the button alone leaves it there).
    void OcultarBotao(QToolButton* botao);

    // The change audit: snapshot after the fields were filled, text at save time.
    void GravaInformacoesJanela();
    TComponenteForm AdicionaHistoricoComponente(QWidget* Componente);
    QString MontaDescricaoAlteracao(bool De, bool Para);
    // Whether any audited field differs from the snapshot (a flag, never
    // inferred from the description's wording).
    bool ExistemAlteracoes();

protected:
    void FormShow() override;
    void FormClose(QCloseEvent* e) override;
    // The changed fields as MontaDescricaoAlteracao lists them; empty when none changed.
    QString ListaAlteracoes(bool De, bool Para);
    // Below the toolbar; derived forms add their content here.
    QVBoxLayout* LayoutPrincipal;

    // The permission check of one button: refused shows the button's message.
    bool VerificaPermissao(QToolButton* botao, bool& flag, const QString& acao);
};
