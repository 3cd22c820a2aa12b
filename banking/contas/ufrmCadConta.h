#pragma once
#include "core/ufrmCad_SPMestreDetalhe.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// Bank accounts that issue boletos and the stores each one collects for.
// Agency, account, wallet and beneficiary code follow the chosen bank's
// masks; an account is saved only when every field the bank's boletos and
// files copy as they are has the length the bank expects.
class TfrmCadConta : public TfrmCad_SPMestreDetalhe {
    Q_OBJECT
public:
    explicit TfrmCadConta(QWidget* parent = nullptr);

    QComboBox* cbbBanco;
    QLineEdit* edtCdEmpresa;
    QLineEdit* edtNmCedente;
    QLineEdit* edtCdCNPJCedente;
    QLabel* lblCedente;
    QLineEdit* edtCdCedente;
    QLineEdit* edtConvenio;
    QLineEdit* edtDsLocalPagamento;
    QLineEdit* edtDsEnderecoBeneficiario;
    QLineEdit* edtCdAgencia;
    QLineEdit* edtCdConta;
    QLineEdit* edtCdCarteira;
    QComboBox* cmbEspecieDoc;
    QComboBox* cmbCdAceite;
    QLineEdit* edtDsInstrucoes1;
    QLineEdit* edtDsInstrucoes2;
    QLineEdit* edtQtdBoletosARegistrar;
    QLineEdit* edtQtdMaximaParcelasAtraso;
    QLineEdit* edtChave240;
    QLineEdit* edtChave400;
    QLineEdit* edtComplemento;
    QLineEdit* edtcdEstacao;

    // Homologation and PIX service: holders of the homologation operation only.
    QGroupBox* grpHomologacao;
    QCheckBox* chkHomologada;
    QCheckBox* chkGeraPix;
    QLineEdit* edtTipoChave;
    QLineEdit* edtChavePix;
    QLineEdit* edtMensagemPix;
    QLineEdit* edtURLWebServicePIX;

    QWidget* tbsLojas;
    QTreeWidget* lsvFiliais;
    QComboBox* cbbLoja;
    QPushButton* btnAdicionar;

    db::Query* qryDados;

    void MontaQry(bool PreencherCampos) override;
    void RetornaDados() override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;
    bool ValidaGravacao() override;
    bool GravaDetalhes() override;

    void tbtIncluiClick() override;
    void tbtAlteraClick() override;
    void tbtCancelaClick() override;
    void tbtExcluiClick() override;
    void tbsDadosShow() override;

    void cbbBancoChange();
    void btnAdicionarClick();
    void tbsLojasShow();

protected:
    void AjustaAbasAposGravar() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int banco() const;
    void carregaEspecies(int idBanco);
    void aplicaMascaras(int idBanco);
    void preencheParametros(db::StoredProc& sp);
    QList<QWidget*> camposIdentidade() const;
    QList<QWidget*> camposDados() const;
    bool administradorContas() const;
    void ajustaPaginaLojas();
    void removeLojaSelecionada();
    bool m_homologada = false;
};
