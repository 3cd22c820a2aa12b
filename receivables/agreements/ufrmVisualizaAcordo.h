#pragma once
#include "core/ufrmSimples.h"
#include "receivables/ledger/PainelBusca.h"

class QPushButton;
namespace db {
class Query;
}

// Finds the agreements of a customer, sale or duplicata among the stores the
// user works for, shows an agreement's instalments with their payment state
// and cancels one while none of them is paid.
class TfrmVisualizaAcordo : public TfrmSimples, public recebiveis::PainelBusca {
    Q_OBJECT
public:
    explicit TfrmVisualizaAcordo(QWidget* parent = nullptr);

    enum Opcao { Cliente, CodigoCliente, Cpf, Venda, Duplicata };

    int CHaveID = 0;
    bool flVenda = false;

    QPushButton* Button2;
    db::Query* QRY;
    db::Query* qryFaturas;

    void bedtCodigoKeyDown();
    void dbgDblClick();
    void Button2Click();

protected:
    void FormShow() override;

private:
    bool Pesquisa();
    void SetVisible();
    void MontaFaturas();
};
