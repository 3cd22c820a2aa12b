#pragma once
#include "core/ufrmSimples.h"

class QTreeWidget;

// The history of one supplier note, as the database returns it.
class TfrmHistoricoNotaFiscal : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmHistoricoNotaFiscal(QWidget* parent = nullptr);

    int idNota = 0; // set by the caller before showing
    QTreeWidget* lsvHistorico;

    void MontaHistorico();

protected:
    void FormShow() override;
};
