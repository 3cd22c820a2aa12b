#pragma once
#include "core/ufrmSimples.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TIntegerEdt;

// Creates the stock row of one product in many of the user's stores at once,
// with the same available and ideal quantity.
class TfrmAlteraEstoqueLojaLote : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmAlteraEstoqueLojaLote(QWidget* parent = nullptr);

    QLineEdit* edtCodigo; // "Código"
    QToolButton* btnProduto;
    QLineEdit* edtDescricao;
    QLineEdit* edtReferencia;
    TIntegerEdt* edtDisponiveis; // "Disponíveis"
    TIntegerEdt* edtQtIdeal;     // "Qt. Ideal"
    QListWidget* clbLojas;       // "Lojas"
    QCheckBox* chkTodas;         // "Marcar / Desmarcar Todas"
    QPushButton* btnGravar;
    QPushButton* btnCancelar;

    int idProduto = 0;
    QString idLojas;

    void btnProdutoClick();
    void EscolheProduto(int id);
    void MontaLoja();
    void btnGravarClick();
    void LimpaCampos();

protected:
    void FormShow() override;
};
