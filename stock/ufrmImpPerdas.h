#pragma once
#include "core/ufrmRelatorio.h"
#include "platform/db/Query.h"

class QLineEdit;

// The losses of the user's chosen stores in a period, by store and product.
class TfrmImpPerdas : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpPerdas(QWidget* parent = nullptr);

    QLineEdit* dtpInicio; // "Vendas do Dia"
    QLineEdit* dtpFim;    // "Ao Dia"
    db::Query* qryPerdas;

    bool Prepara() override;
};
