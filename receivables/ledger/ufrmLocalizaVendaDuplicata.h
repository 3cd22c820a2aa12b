#pragma once
#include "core/ufrmSimples.h"
#include "receivables/ledger/PainelBusca.h"

class QPushButton;
namespace db {
class Query;
}

// Picks a sale or a duplicata by customer name, customer code, sale code or
// duplicata code, with what is still owed on it. The caller sets the two
// inputs, shows it modally and on mrOk reads the pick (or the current row of
// QRY: ID, CD, TIPO, Data, nmPessoa, idPessoa, vlTotal, idStatusAdimplencia).
class TfrmLocalizaVendaDuplicata : public TfrmSimples, public recebiveis::PainelBusca {
    Q_OBJECT
public:
    explicit TfrmLocalizaVendaDuplicata(QWidget* parent = nullptr);

    // ---- inputs
    bool flSoVenda = false;      // sales only
    bool flTodasAsVenda = false; // also those whose instalments are all paid

    // ---- the pick
    int ChaveID = 0; // idVenda or idDuplicata
    int ChaveCD = 0; // cdVenda or cdDuplicata
    bool flVenda = false;

    QPushButton* Button2;
    db::Query* QRY;

    // Options of cmbLocalizaPor, in order.
    enum Opcao { Cliente, CodigoCliente, Venda, Duplicata };

    void bedtCodigoKeyDown();
    void cmbLocalizaPorChange();
    void dbgDblClick();
    void Button2Click();

protected:
    void FormShow() override;

private:
    bool MontaQry();
    void SetVisible();
    void SetFields();
};
