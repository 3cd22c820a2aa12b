#pragma once
#include "Workflows.h"
#include "core/ufrmCad_SPMestreDetalhe.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TAbaAtribuicao;

// The laboratory workflow of the stores: its ordered steps (one activity of
// one centre each) and the stores that follow it. The steps are saved with
// the workflow, all of them or none.
class TfrmCadWorkFlow : public TfrmCad_SPMestreDetalhe {
    Q_OBJECT
public:
    explicit TfrmCadWorkFlow(QWidget* parent = nullptr);

    QLineEdit* edtDescricao;
    QLineEdit* edtRegistro;
    QTreeWidget* lsvWorkflow;
    QPushButton* btnAdicionar;
    QPushButton* btnAlterar;
    QPushButton* btnRemover;
    QLabel* lblEstimativa;
    TAbaAtribuicao* tbsLojas; // list lsvLojas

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

    void btnAdicionarClick();
    void btnAlterarClick();
    void btnRemoverClick();
    // The steps as listed, in list order.
    QList<lab::PassoWorkflow> Passos() const;

private:
    void montaEtapas();
    void montaLojas();
    void renumera();
    QTreeWidgetItem* novaLinha();
    QList<qint64> m_removidos; // saved steps taken off the list, deactivated by the save
};
