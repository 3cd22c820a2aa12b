#pragma once
#include "core/ufrmCad_SPMestreDetalhe.h"

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class TAbaAtribuicao;

// The system's users: a natural person with a login, a password, a home shop
// and service point, a job function and an optional corporate account; its
// detail pages put the user into permission groups, shops and laboratory
// centres.
class TfrmCadUsuario : public TfrmCad_SPMestreDetalhe {
    Q_OBJECT
    // Set by a form that opens this one by class name.
    Q_PROPERTY(bool LocalizaID MEMBER LocalizaID)
public:
    explicit TfrmCadUsuario(QWidget* parent = nullptr);

    // Principal
    QLineEdit* bedtNome; // read-only; its right button picks the person
    QAction* bedtNomeBotao;
    QLineEdit* edtLogin;
    QLineEdit* edtSenha;
    QLineEdit* EdtDtInativo;
    QLineEdit* EdtDtVencimentoSenha;
    QComboBox* cmbRegiao;
    QComboBox* cmbLoja;
    QComboBox* cmbUnidade;
    QComboBox* cmbFuncao;
    QPushButton* btnFuncao;
    QComboBox* cmbUsuario;
    // Detail pages
    TAbaAtribuicao* tbsGrupos;
    TAbaAtribuicao* tbsLojas;
    TAbaAtribuicao* tbsCentro;

    QString Login;        // the login as loaded, to tell whether an update changes it
    int idPessoaNova = 0; // the person the user belongs to after an update
    // A caller's "show only the person ChaveID": the next list holds that row alone.
    bool LocalizaID = false;

    void MontaQry(bool PreencherCampos) override;
    void RetornaDados() override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;

    void tbtIncluiClick() override;
    void tbtAlteraClick() override;
    bool ValidaGravacao() override;
    void tbtGravaClick() override;

    void MontaRegiao();
    void MontaLoja();
    void MontaUnidade();
    void MontaFuncao();
    void MontaUsuarioCorporativo();
    void bedtNomeRightButtonClick();
    void btnFuncaoClick();
    // While updating: an expiry beyond one year from today is brought back to it.
    void AjustaVencimento();

    // What the password edit shows for a stored password: random text of the
    // digest's length, unrelated to the digest, so nothing stored can be read
    // from the form. Left unchanged, the password is not changed.
    const QString& SenhaMascara() const { return m_senhaMascara; }

protected:
    void FormShow() override;
    void FormClose(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVariant digestInformado() const;
    QVariant dataDoCampo(const QLineEdit* edt) const;
    void parametrosComuns(db::StoredProc& sp);
    QString m_senhaMascara;
};
