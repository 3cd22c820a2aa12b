#pragma once
#include "core/ufrmCad_SPMestreDetalhe.h"

#include <QDate>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class RadioGroup;
class TAbaLinhas;
class TFloatEdt;

// Award tables of the job functions: a function and a period on the first
// page; once saved, the percentage per payment form and the award per
// product, each written as it is added or removed.
class TfrmCadComissao : public TfrmCad_SPMestreDetalhe {
    Q_OBJECT
public:
    explicit TfrmCadComissao(QWidget* parent = nullptr);

    QCheckBox* chkAtivos; // "Somente Ativos", on the list's search panel
    QLineEdit* edtInicio;
    QLineEdit* edtFinal;
    QComboBox* cbbFuncao;

    QWidget* tbsPremiacoes;
    TAbaLinhas* abaPremiacoes;
    QComboBox* cbbForma;
    TFloatEdt* edtComissao;
    QPushButton* btnAdd;
    QTreeWidget* LSVPremios;

    QWidget* tbsProdutos;
    TAbaLinhas* abaProdutos;
    QLineEdit* edtProduto;
    QToolButton* btnProduto;
    RadioGroup* rgTipo;
    QLabel* lblComissaoProduto;
    TFloatEdt* edtComissaoProduto;
    QLineEdit* edtInicioProduto;
    QLineEdit* edtFinalProduto;
    QPushButton* btnAddProdutoComissao;
    QTreeWidget* lsvProdutos;

    // The product picked for the next product row; 0 when none.
    int idProduto = 0;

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
    void tbtIncluiClick() override;

    // The payment forms the table does not hold yet, in the page's combo.
    void MontaFormas();
    void btnProdutoClick();
    // What showing a detail page does: its combo and list filled again.
    void PaginaMostrada(int indice);

private:
    TAbaLinhas* CriaAbaPremiacoes();
    TAbaLinhas* CriaAbaProdutos();
    int TabelaMostrada() const;
    void LimpaProduto();
};
