#pragma once
#include "core/FiltroRelatorio.h"
#include "core/ufrmSimples.h"
#include "platform/report/Report.h"

#include <memory>

class QComboBox;
class QPushButton;

// The mark-up of the products sold in a period: per sold line, and summed
// per store and per product.
class TfrmImpMakeUp : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmImpMakeUp(QWidget* parent = nullptr);

    enum Modo { Completo = 0, SomenteAnalitico = 1, SomenteResumos = 2 };

    TFiltroRelatorio* Filtro;
    QLineEdit* edtInicio;
    QLineEdit* edtFinal;
    QComboBox* cbbTipo;
    QPushButton* btnGerarResumo;

    static const report::Columns ColunasVendas;
    std::shared_ptr<report::TableDataSource> Vendas, Lojas, Produtos;
    QString Competencia;
    report::Report frxReport;

    bool Prepara();
    void btnGerarResumoClick();

protected:
    void FormShow() override;
};
