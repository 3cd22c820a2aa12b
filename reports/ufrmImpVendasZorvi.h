#pragma once
#include "core/ufrmRelatorio.h"
#include "platform/report/DataSource.h"

#include <memory>

class QLineEdit;
class QPushButton;

// The sales of a period per branch of the client chain, with the value each
// counts for and the client-brand seller who recorded it, as a workbook.
class TfrmImpVendasZorvi : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpVendasZorvi(QWidget* parent = nullptr);

    QLineEdit* edtInicio;
    QLineEdit* edtFinal;
    QPushButton* btnexcel;

    static const report::Columns Colunas;
    std::shared_ptr<report::TableDataSource> Lista;
    TPeriodo Periodo;

    bool Prepara() override;
};
