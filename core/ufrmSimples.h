#pragma once
#include "EAbort.h"
#include "ModalResult.h"
#include "platform/db/Exception.h"

#include <QDialog>
#include <functional>
#include <type_traits>

class EnterAsTab;
class QMdiSubWindow;

// The root of almost every form: Enter moves to the next control, Esc closes
// the form unless blocked, an MDI child frees itself when closed, and a modal
// one ends with a ModalResult code.
class TfrmSimples : public QDialog {
    Q_OBJECT
public:
    // Runs an event handler: an EAbort ends it quietly, any other exception
    // goes to the application's handler instead of through Qt's event loop.
    // Helpers that wire a form's controls run their handlers through it too.
    void Evento(const std::function<void()>& fn);

    // Connects a signal to a handler run through Evento, so what it throws
    // reaches the user like every handler's:
    //   Liga(btnVisualizar, &QPushButton::clicked, &TfrmImpPerdas::btnVisualizarClick);
    //   Liga(chkTodos, &QCheckBox::toggled, [this](bool marcado) { ... });
    // A functor gets the signal's arguments when it takes them.
    template <typename Emissor, typename Sinal, typename F>
    requires(!std::is_member_function_pointer_v<std::decay_t<F>>) QMetaObject::Connection
            Liga(const Emissor* emissor, Sinal sinal, F&& tratador) {
        return connect(emissor, sinal, this,
                       [this, f = std::forward<F>(tratador)](auto&&... args) mutable {
                           Evento([&] {
                               if constexpr (std::is_invocable_v<decltype(f)&, decltype(args)...>)
                                   f(args...);
                               else
                                   f();
                           });
                       });
    }
    template <typename Emissor, typename Sinal, typename Form>
    requires std::is_base_of_v<TfrmSimples, Form> QMetaObject::Connection
    Liga(const Emissor* emissor, Sinal sinal, void (Form::*metodo)()) {
        Form* form = static_cast<Form*>(this);
        return Liga(emissor, sinal, [form, metodo] { (form->*metodo)(); });
    }

    // Where the form appears when first shown: poDefault is centred over the
    // main window by the form itself; a form shown as a window of its own
    // opens over its owner, or where its caller put it (poDesigned), and
    // always whole on the screen.
    enum TPosition { poDesigned, poDefault, poScreenCenter, poMainFormCenter };

    explicit TfrmSimples(QWidget* parent = nullptr);

    EnterAsTab* ACBrEnterTab1;
    bool flBloqueiaESC = false;
    TPosition Position = poScreenCenter;

    // The form's own operation code (property "Tag").
    int Tag() const;
    void setTag(int tag);

    // Ends the form with a result, like assigning ModalResult (an MDI child closes).
    void setModalResult(int r);
    int ModalResult() const { return result(); }

    // Closes the form as the user would: its MDI window when it is an MDI
    // child, else the dialog (ending a modal one with mrCancel). FormClose may refuse.
    bool Fechar();
    // The MDI window holding the form, or nullptr when it is not an MDI child.
    QMdiSubWindow* JanelaMDI() const;

    void reject() override;

    // Where the exceptions of event handlers go (the application's error
    // handler installs itself here); without one they are shown with MSG_ERRO.
    static void setTratadorExcecoes(std::function<void(const std::exception&)> f);
    static void TrataExcecao(const std::exception& e);

protected:
    // Runs once, when the form is first shown.
    virtual void FormShow();
    // Every key pressed anywhere in the form, before the control that has the
    // focus; accept the event to keep it from the control. Esc, when no control
    // takes it, closes the form unless flBloqueiaESC (keyPressEvent).
    virtual void FormKeyDown(QKeyEvent* e);
    // The form is about to close; ignore the event to refuse.
    virtual void FormClose(QCloseEvent* e);

    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void instalaFiltroTeclas(QObject* o);
    void ArrumaTela();
    void centraNaJanelaPrincipal();
    // A window of its own (a modal form) opens over its owner (its parent's
    // window, else the main window, else the screen) and whole on the screen.
    void posicionaJanela();
    bool m_shownOnce = false;
    const QEvent* m_ultimaTecla = nullptr;
};
