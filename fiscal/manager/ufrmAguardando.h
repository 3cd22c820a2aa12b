#pragma once
// The wait form of the fiscal-manager route: one coupon operation (emit,
// cancel, e-mail) runs on a worker thread while the form shows its steps;
// only "OK", enabled when the operation has ended, closes it. While the
// module's status is awaited, before anything is sent, "Cancelar" (or Esc)
// drops the wait and ends the operation.
//
// The worker changes no control itself: every change is queued to the main
// thread. The operations' results come back as their Boolean results (and in
// Local->flEmitiu / Local->flCancelou, which existing callers read).
#include "CFe.h"
#include "core/ufrmSimples.h"

#include <QLabel>
#include <QPushButton>
#include <atomic>
#include <functional>
#include <memory>

class QThread;

class TfrmAguardando : public TfrmSimples {
    Q_OBJECT
public:
    // The form's own CF-e client; a test hands one pointed at its fake.
    explicit TfrmAguardando(QWidget* parent = nullptr, std::unique_ptr<manager::TCFe> cf = nullptr);
    ~TfrmAguardando() override;

    enum Operacao { opEmitir = 0, opCancelar = 1, opImprimir = 2, opEmail = 3 };

    std::unique_ptr<manager::TCFe> CF;

    // The kept operation, repeated by "Tentar Novamente".
    int idVenda = 0;
    QString dsEmail;
    int cdOperacao = opEmitir;
    int idCupom = 0;
    QString dsMotivo;
    // The number of items the coupon must carry (set by the caller of an emission).
    int qtItens = -1;

    // Run on the worker thread.
    bool Emitir(int cdVenda, const QString& email);
    bool Cancelar(int cdVenda, int cdCupom, const QString& Motivo, const QString& email);
    bool EnviarEmail(int cdVenda, const QString& email);
    void Imprimir(int cdVenda, const QString& email);
    // Sends the fiscal answers of the sale's card payments (ufrmAguardandoRespostaFiscal.cpp).
    bool EnviarRespostaFiscal(int idVenda);

    void AlterarMensagem(const QString& titulo, const QString& msg, QLabel* img);
    void GuardaOperacao(int cdVenda, int operacao, int cupom, const QString& motivo,
                        const QString& email);
    // Repeats the kept operation on a new worker thread.
    void TentarNovamente();

    // The calling pattern of every caller: starts `operacao` on a worker
    // thread, shows the form modally until "OK", and returns the
    // operation's result once the worker has ended.
    bool Executa(const std::function<bool(TfrmAguardando&)>& operacao);
    // Whether an operation is running (OK disabled).
    bool Ocupado() const;

    QLabel* lblTitulo;
    QLabel* lblMensagem;
    QLabel* imgCarregando;
    QLabel* imgAccept;
    QLabel* imgDecline;
    QLabel* imgEmail;
    QLabel* lblEmail;
    QPushButton* btnNovamente;
    QPushButton* btnCancelar;
    QPushButton* btnOk;

    // Drops the wait for the module's status; nothing when the operation is
    // past it (main thread).
    void CancelaEspera();
    bool Cancelavel() const { return m_espera == Espera::Cancelavel; }

protected:
    void FormClose(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // The module's status, awaited with "Cancelar" shown (worker thread).
    // Raises manager::ConsultaCancelada when the user cancelled.
    void consultaCancelavel();
    // Ends the cancellable part: from here on a cancel is no longer heard.
    // False when the user had cancelled before.
    bool fimCancelavel();
    // Runs `f` on the main thread after the current event (queued from the worker).
    void naTela(std::function<void()> f);
    // The operations of a route's wait form enable OK when they end.
    void habilitaOk(bool sim);

private:
    void inicia(const std::function<bool(TfrmAguardando&)>& operacao);
    void aguardaTrabalho();

    QThread* m_trabalho = nullptr;
    bool m_resultado = false;
    bool m_ocupado = false;
    // One state, so a cancel and the start of the send cannot both win.
    enum class Espera { Nenhuma, Cancelavel, Cancelada };
    std::atomic<Espera> m_espera{Espera::Nenhuma};
};
