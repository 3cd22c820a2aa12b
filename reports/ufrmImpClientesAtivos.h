#pragma once
#include "core/ufrmRelatorio.h"
#include "platform/db/Query.h"

// The customers who bought or received a duplicata in a period, with
// document, phones and address; previewed or written to a sheet.
class TfrmImpClientesAtivos : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpClientesAtivos(QWidget* parent = nullptr);

    TListaFiltro* clbCidades;
    QLineEdit* edtInicio;
    QLineEdit* edtFinal;
    db::Query* qryRelatorio;

    static const report::Columns Colunas;
    TPeriodo Periodo;
    QString Lojas;

    bool Prepara() override;

protected:
    // The count of customers with a document.
    void RodapePlanilha(excel::Worksheet& planilha, int Linha) override;
};
