#pragma once
#include "core/ufrmCad_SP.h"
#include "platform/db/Currency.h"

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TAbaLinhas;
class TFloatEdt;
class TIntegerEdt;

// Losses of goods of a shop (parts broken while serving a customer): the shop,
// the moment, a justification and the lost products with quantity and unit
// cost. A part missing from the catalogue is registered on the spot. The loss
// and its lines are written as one (the lines through the page of lines).
class TfrmCadPerda : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadPerda(QWidget* parent = nullptr);

    QComboBox* cmbLoja;
    QDateTimeEdit* dtpEvento;      // "Data Lançamento:"
    QPlainTextEdit* mmoObservacao; // "Descrição:" (the justification)
    QLineEdit* edtCodigo;          // "Código do Produto:"
    QToolButton* btnProduto;
    QLineEdit* edtReferencia;
    QLineEdit* edtDescricao;
    QComboBox* cmbGrupo;
    QComboBox* cmbMarca;
    TFloatEdt* edtValor; // "Valor(Un.):"
    TIntegerEdt* edtQtd; // "Qtde.:"
    QPushButton* btnLimpar;
    TAbaLinhas* tbsProdutos;   // the lost products
    QPushButton* btnAdicionar; // the page's
    QTreeWidget* lsvProdutos;  // the page's list, "Adicionados:"

    // The product being added (0 when none is chosen).
    int idProduto = 0;
    QString cdProduto;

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

    void MontaLoja(int idLoja);
    void btnProdutoClick();
    // Picks the product into the entry fields (as the pick does).
    void EscolheProduto(int id);
    void btnAdicionarClick();
    void btnLimparClick();
    void RemoverItem();
    void RemoverTudo();

protected:
    void FormShow() override;

private:
    bool CadastraProduto();
    void LimpaProduto();
    void BloqueiaProduto(bool bloqueado);
    // The line page: its list, the procedures of a line and how the fields fill a line.
    TAbaLinhas* CriaAbaProdutos();
};
