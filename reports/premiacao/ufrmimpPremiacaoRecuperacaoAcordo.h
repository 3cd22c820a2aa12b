#pragma once
#include "core/ufrmRelatorio.h"
#include "platform/db/Query.h"

class QDateEdit;

// What the agreements of delinquent debts brought in during a period, per
// agreement, for the award of the employees who made them: an Excel workbook.
class TfrmimpPremiacaoRecuperacaoAcordo : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmimpPremiacaoRecuperacaoAcordo(QWidget* parent = nullptr);

    QDateEdit* dtpIni;
    QDateEdit* dtpFim;
    TListaFiltro* clbLojas;
    TListaFiltro* clbVendedor;
    TListaFiltro* clbStatuAcordo;
    db::Query* qryRelatorio;

    // The ticked statuses, employees and stores as id lists ("1, 2").
    QString idStatus;
    QString idVendedor;
    QString idLoja;
    TPeriodo Periodo;

    // Reads the filters, runs the query and declares its rows as the
    // "PREMIAÇÃO ACORDOS" sheet's; false after the message.
    bool Prepara() override;
};
