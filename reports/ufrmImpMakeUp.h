#pragma once
#include "core/ufrmRelatorio.h"

#include <memory>

class QComboBox;
class QPushButton;

// The mark-up of the products sold in a period: per sold line, and summed
// per store and per product.
class TfrmImpMakeUp : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpMakeUp(QWidget* parent = nullptr);

    enum Modo { Completo = 0, SomenteAnalitico = 1, SomenteResumos = 2 };

    QLineEdit* edtInicio;
    QLineEdit* edtFinal;
    QComboBox* cbbTipo;
    QPushButton* btnGerarResumo;

    static const report::Columns ColunasVendas;
    std::shared_ptr<report::TableDataSource> Vendas, Lojas, Produtos;
    QString Competencia;

    bool Prepara() override;
    // An empty period still shows the report, with no line.

protected:
    // Only the pages of the mode chosen.
    void EscolhePaginas() override;
};
