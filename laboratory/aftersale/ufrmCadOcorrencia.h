#pragma once
#include "core/ufrmCad_SP.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TButtonedEdit;

// After-sale occurrences: a typed, dated text on a sale and, optionally, one
// of its products, with the user who registered it. An occurrence is never
// changed; it may be deleted by whoever holds the right.
class TfrmCadOcorrencia : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadOcorrencia(QWidget* parent = nullptr);

    // Deleting an occurrence.
    static constexpr int OpExcluir = 100000261;
    // Options of cmbLocalizaPor, in order.
    enum Busca { PorTipo, PorUsuario, PorData, PorVenda };

    QComboBox* cbbTipoOcorrencia;
    TButtonedEdit* edtVenda;
    QLineEdit* edtOcorrencia;
    QComboBox* cbbProdutoVenda;
    QPlainTextEdit* edtDescricao;
    QLabel* lblRegistrado;
    db::Query* qryDados;

    // The sale of the occurrence (0: none).
    int idVenda = 0;

    // Puts the sale in the sale field and offers its products (the look-up
    // and whoever opens the form for a given sale).
    void DefineVenda(int venda, const QString& cdVenda);

    void MontaQry(bool PreencherCampos) override;
    void RetornaDados() override;
    void SetVisible() override;
    void SetInsert() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;
    bool ValidaGravacao() override;

    void tbtIncluiClick() override;
    void tbtAlteraClick() override;
    void cmbLocalizaPorChange();
    void edtVendaRightButtonClick();

private:
    // The sale's products after "--SEM PRODUTO" (key 0), `selecionado` chosen.
    void MontaProdutos(int selecionado = 0);
};
