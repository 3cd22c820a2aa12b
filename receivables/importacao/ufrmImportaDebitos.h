#pragma once
#include "RelatorioDebitos.h"
#include "registrations/ufrmImportacao.h"

class QComboBox;
class QToolButton;

// Moves the open receivables of the old system's report into the ledger for
// one shop and payment method. All or nothing: a line that cannot be read, a
// customer the ledger refuses or a lost connection leaves nothing written,
// and the log says which lines stood in the way.
class TfrmImportaDebitos : public TfrmImportacao {
    Q_OBJECT
public:
    explicit TfrmImportaDebitos(QWidget* parent = nullptr);

    QComboBox* cmbLoja;
    QToolButton* btnGrupo; // picks the shop in the shop registration
    QComboBox* cmbFormaPagamento;

    void Button1Click();

protected:
    void FormShow() override;
};
