#pragma once
#include "core/BuscaPorTexto.h"
#include "core/ufrmSimples.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

// Sets brand, material, model, manufacturer, NCM and status of every ticked
// product of a search in one write.
class TfrmAlteraLoteProduto : public TfrmSimples, public IBuscaPorTexto {
    Q_OBJECT
public:
    explicit TfrmAlteraLoteProduto(QWidget* parent = nullptr);

    QComboBox* cmbLocalizaPor; // "Localizar por:"
    QLineEdit* edtLocaliza;
    QPushButton* btnBuscar;
    QTreeWidget* lsvProdutos;
    QCheckBox* chkTodos; // "&Marca/desmarca todos"
    QCheckBox* chkMarca;
    QComboBox* cmbMarca;
    QToolButton* btnMarca;
    QCheckBox* chkMaterial;
    QComboBox* cmbMaterial;
    QToolButton* btnMaterial;
    QCheckBox* chkModelo;
    QComboBox* cmbModelo;
    QToolButton* btnModelo;
    QCheckBox* chkFabricante;
    QComboBox* cmbFabricante;
    QToolButton* btnFabricante;
    QCheckBox* chkNCM;
    QLineEdit* edtNCM;
    QCheckBox* chkStatus; // "Status do Produto"
    QComboBox* cmbStatus;
    QPushButton* btnAtualizar;

    QString Produtos; // the ticked product ids, "1, 2"

    void btnBuscarClick();
    QStringList OpcoesDeBusca() const override;
    // The code is matched whole, as typed; reference and description anywhere.
    bool BuscaComoTexto(int) const override { return true; }
    void Busca(int opcao, const QString& texto) override;
    int Encontrados() const override;
    void MontaQry();
    void btnAtualizarClick();
    // One write, in one transaction; false when it failed (the user was told).
    bool GravaAlteracoes();
    void MontaCombos();

protected:
    void FormShow() override;
};
