#pragma once
#include "core/ufrmSimples.h"
#include "platform/db/Currency.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TFloatEdt;
class TIntegerEdt;
namespace manager {
class TCFe;
}

// Waits for the terminal's answer to one card payment announced to the
// payment integrator: polls its state (paced, starting once the window is on
// screen), compares the amount paid with the line to the cent, and writes
// the authorisation and NSU into the payment line; a mismatch offers a
// correction, and after a few seconds the data may be typed by hand.
class TfrmAguardandoPagamento : public TfrmSimples {
    Q_OBJECT
public:
    // `cf` is the sale form's shared client (not owned).
    explicit TfrmAguardandoPagamento(manager::TCFe& cf, QWidget* parent = nullptr);
    ~TfrmAguardandoPagamento() override;

    // Set by the caller.
    int cdPagamento = 0;
    int idVendaPagamento = 0;
    QString nnDocumento;
    QString chAcessoValidador;
    QString CNPJ;
    QString dsForma;
    int qtForma = 0;
    Currency vlParcela;
    Currency vlForma;
    // Filled by the window.
    QString Retorno;
    QString cdAutorizacao;
    QString cdNSU;
    int qtParcelas = 0;
    Currency vlPago;

    bool flParar = false;
    int CountLoop = 0;
    // Pause between two state requests, and the time the "authorised"
    // picture stays before the window closes.
    int IntervaloConsultaMs = 1000;
    int EsperaAutorizadoMs = 2000;

    QLabel* imgCarregando;
    QLabel* imgAccept;
    QLabel* imgDecline;
    QLabel* lblStatus;
    QGroupBox* pnlComparacao;
    QLabel* lblForma;
    QLabel* lblParcVerificada;
    QLabel* lblValorVerificado;
    TIntegerEdt* iedtParcInformadas;
    TFloatEdt* fedtValorInformado;
    QPushButton* btnCorrigir;
    QPushButton* btnInformarDados;
    QGroupBox* pnlManual;
    QLineEdit* edtAutorizacao;
    QLineEdit* edtNSU;
    QPushButton* btnGravar;
    QPushButton* btnCancelar;
    QTimer* tmrContador;

    // One state request; true when it ended the polling with a result.
    bool ConsultaPagamento();
    void VerificarPagamento();
    void TimerTick();
    void btnCorrigirClick();
    void btnInformarDadosClick();
    void btnGravarClick();
    void btnCancelarClick();
    // The line gets the authorisation, the NSU and the instalments.
    void GravaPagamento(int qtParcela, Currency vlParcelaNova);

protected:
    void FormShow() override;

private:
    void IniciaConsulta();
    void agendaConsulta();
    void mostra(QLabel* imagem, const QString& status);
    manager::TCFe& m_cf;
    QTimer* m_consulta;
    bool m_consultando = false;
};
