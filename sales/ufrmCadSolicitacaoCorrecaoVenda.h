#pragma once
#include "core/ufrmSimples.h"

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace db {
class Query;
}

// A sale's correction request: the shop sees the latest request of the sale
// and files a new one; the back office (attendant mode, a given request)
// attends or rejects it, and the requester is notified.
class TfrmCadSolicitacaoCorrecaoVenda : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmCadSolicitacaoCorrecaoVenda(QWidget* parent = nullptr);

    // Set by the caller before showing; idSolicitacao > 0 is attendant mode.
    int idVenda = 0;
    int idSolicitacao = 0;
    // The requester of the loaded request.
    int idUsuarioSolicita = 0;
    // Attendant mode offering the rejection only (the back office's list
    // rejects through here, so a rejection always has its reason and its
    // notification).
    bool SomenteRejeicao = false;

    QGroupBox* gbSolicitacao;
    QLineEdit* edtUsuarioSolicita;
    QLineEdit* edtnnSolicitacao;
    QLineEdit* edtStatusSolicitacao;
    QLineEdit* edtdtSolicitacao;
    QPlainTextEdit* mmoSolicitacao;
    QGroupBox* gbAtendimento;
    QLineEdit* edtUsuarioAtende;
    QLineEdit* edtdtAtendimento;
    QPlainTextEdit* mmoAtendimento;
    QPushButton* btnNova;
    QPushButton* btnGravar;
    QPushButton* btnAtender;
    QPushButton* btnRejeitar;
    QPushButton* btnCancelar;

    // Loads the request into the dialog and sets the buttons.
    void MontaDados();
    void btnNovaClick();
    void btnGravarClick();
    void btnAtenderClick();
    void btnRejeitarClick();
    void btnCancelarClick();

protected:
    void FormShow() override;

private:
    bool ModoAtendente() const { return idSolicitacao > 0; }
    // Attends (2) or rejects (3) the loaded request and notifies the
    // requester, in one transaction; false (nothing kept) when the request
    // was not open any more or the notification was refused.
    bool Finaliza(int idStatus);
    void Conclui(int idStatus);
    db::Query* qrySolicitacao;
};
