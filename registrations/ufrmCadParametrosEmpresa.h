#pragma once
#include "core/ufrmCad_SPMestreDetalhe.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class TAbaAtribuicao;
class TButtonedEdit;
class TFloatEdt;
class TIntegerEdt;

// Parameter sets of the head-office companies: the IBPT token, the interest
// on overdue instalments, the group at the cloud fiscal-document manager, and
// the shops that take their parameters from the set.
//
// The token and the group's password are secrets: they are stored sealed,
// never read by the list query, and opened only for a user holding the
// fiscal-settings operation. For anyone else both fields stay empty and
// disabled, and a save leaves the stored values as they are.
class TfrmCadParametrosEmpresa : public TfrmCad_SPMestreDetalhe {
    Q_OBJECT
public:
    explicit TfrmCadParametrosEmpresa(QWidget* parent = nullptr);

    // The operation that shows and changes the fiscal settings.
    static constexpr int OperacaoParametrosFiscais = 100000090;

    int idPessoaJuridica = 0;

    TButtonedEdit* bedtRazao;
    QLineEdit* edtNmFantasia;
    QLineEdit* medtCNPJ;
    QPlainTextEdit* mmoToken;
    TFloatEdt* fedtJuros;
    TIntegerEdt* iedtDiasJuros;
    QLineEdit* edtGrupo;
    TButtonedEdit* bedtSenha;

    // The "Lojas" page and its controls (the page's own, named here as the form knows them).
    TAbaAtribuicao* tbsLojas;
    QTreeWidget* LsvLojas;
    QCheckBox* chkExibirTodas;
    QCheckBox* chkMarcarTodas;
    QPushButton* btnGravaLojas;

    db::Query* qryDados;

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;

    void tbsDadosShow() override;
    void AjustaAbasAposGravar() override;
    void bedtRazaoRightButtonClick();
    void bedtSenhaRightButtonClick();
    // Fills the shop list of the set shown.
    void MontaLojas();

    // Whether the secrets of the set shown were opened for this user and may be written.
    bool EditaSegredos() const { return m_editaSegredos; }

private:
    void montaTela();
    void parametros(db::StoredProc& sp);
    void LiberaSegredos(bool liberar);
    void MascaraSenha();

    bool m_editaSegredos = false;
};
