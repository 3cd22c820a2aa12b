#pragma once
#include "core/ufrmCad_SP.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TIntegerEdt;

// Stock rows created, corrected and deleted by hand in the user's shops;
// every change is justified and recorded with its user.
class TfrmAlteraEstoqueLoja : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmAlteraEstoqueLoja(QWidget* parent = nullptr);

    // What a justification must hold: this many characters besides spaces.
    static constexpr int MinimoJustificativa = 20;

    QComboBox* cmbLojaFiltro;
    QLineEdit* bedtProduto;
    QToolButton* btnProduto;
    QLineEdit* edtDescricao;
    QLineEdit* edtReferencia;
    QComboBox* cmbLojaCadastro;
    TIntegerEdt* iedtQtDisponivel;
    TIntegerEdt* iedtQtIdeal;
    QPlainTextEdit* edtJustificativa;

    int idProduto = 0;      // the product on the data tab
    int qtAtualExibido = 0; // the units on hand as read when the row was shown

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;
    void tbsDadosShow() override;
    void tbtIncluiClick() override;
    void tbtAlteraClick() override;
    void tbtGravaClick() override;
    void btnProdutoClick();

protected:
    void FormShow() override;

private:
    // The user's shops, by name, the first selected.
    void MontaLojas(QComboBox* cmb);
    db::Query* qryDados;
};
