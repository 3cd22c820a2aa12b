#pragma once
#include <QWidget>
#include <optional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TButtonedEdit;
class TVendaCabecalho;

// The "Outros" tab of the sale: the sale's financial status and the actions
// that change it, the fiscal document's key and the client-brand seller.
// Every action that writes more than one row (a status and its event, a
// seller and its event) writes them in one transaction, and a refusal is shown.
class TVendaOutrosAba : public QWidget {
    Q_OBJECT
public:
    explicit TVendaOutrosAba(TVendaCabecalho& venda, QWidget* parent = nullptr);

    static constexpr int OpAtivarCancelar = 100000074;
    static constexpr int OpNegociar = 100000075;
    static constexpr int OpAlterarVendedorZorvi = 100000108;
    static constexpr int OpDesativar = 100000153;
    // The form registered for debt agreements; the action stays off while none is.
    static inline const QString FormAcordo = QStringLiteral("TfrmAcordo");

    QLineEdit* edtStatus;
    QLineEdit* edtStatusAdimplenciaOutros;
    QPushButton* btnAtivar;
    QPushButton* btnCancelar;
    QPushButton* btnNegociar;
    QPushButton* btnDesativar;
    QLineEdit* edtCodigoFiscal;
    QLineEdit* edtChaveFiscal;
    QToolButton* btnCopiaChave;
    TButtonedEdit* bedtVendedorZorvi;
    QToolButton* btnLocalizaVendedorZorvi;
    QToolButton* btnRemoveVendedorZorvi;
    QLineEdit* edtCarreira;

    // The status and the seller as stored now.
    void Monta();
    // The sale's latest fiscal document, as the list row has it.
    void MostraDocumento(const QString& tipo, const QString& codigo, const QString& chave);
    // After the form's permission pass: negotiating also needs the agreement form.
    void AjustaPermissoes();
    void CorStatus(int status);
    bool AlteraVendedorZorvi(int idFuncionario);
    void btnAtivarClick();
    void btnCancelarClick();
    void btnDesativarClick();
    void btnNegociarClick();
    void btnLocalizaVendedorZorviClick();
    void btnRemoveVendedorZorviClick();
    void btnCopiaChaveClick();

private:
    QGroupBox* montaStatus();
    QGroupBox* montaFiscal();
    QGroupBox* montaVendedor();
    void liga();
    // The status on screen after a change: the colour and the name.
    void MostraStatus(int status, const QString& nome);
    // A status change with its event in one transaction; false after telling the user.
    // A deactivation (`motivoDesativacao` set) also removes the lens orders and the products but lenses.
    bool MudaStatus(int status, const QString& evento,
                    const std::optional<QString>& motivoDesativacao, const QString& mensagemErro);
    // The seller and its event are one change: the event never claims a seller that was not set.
    bool GravaVendedor(int idFuncionario, const QString& evento);

    TVendaCabecalho& m_venda;
};
