#pragma once
// The payment part both posting forms of the cash desk show beside the
// booklet: the method chosen, the instalment's interest and discount, and
// the rules that tie them (the discount a method brings, a typed discount
// never above the interest). Each form lays the controls out and adds what
// it alone has (the lines of several methods, the back office's date).
#include "platform/db/Currency.h"

#include <QHash>

class QComboBox;
class QWidget;
class TFloatEdt;
namespace db {
class Query;
}

namespace recebiveis {

// A form with the payment panel derives from it (after its form base) and
// builds it in its constructor.
struct PainelPagamento {
    QComboBox* cmbFormaPagamento = nullptr;
    TFloatEdt* fedtJuros = nullptr;
    TFloatEdt* fedtDesconto = nullptr;

    Currency vlTotal;                   // value of the instalment posted
    Currency vlDesconto;                // discount as last accepted
    int qt = 0;                         // 1 while an instalment is posted
    QHash<int, double> FormasPagamento; // discount percentage per method
    // The instalment posted is past its grace days (the ledger's `atrasada`):
    // it lost its early-payment discount and only takes interest off.
    bool flFaturaVencida = false;

protected:
    // The method box, child of `pai`; then, where the form's order of
    // fields puts them, the interest (read only) and discount boxes.
    void MontaFormaPagamento(QWidget* pai);
    void MontaEncargos(QWidget* pai);
    // Lists the methods `q` (prepared, not yet open) answers (idFormaPagamento, dsFormaPagamento,
    // idTipoVenda, prcDesconto, and the card machine's cdMaquineta when the
    // query names it apart) and chooses the cash method, or the first. The
    // cash method is `idDinheiro`, or when 0 the first called DINHEIRO (0
    // when none); it is returned.
    int ListaFormasPagamento(db::Query& q, int idDinheiro = 0);
    // The method chosen: 0 when none.
    int FormaEscolhida() const;
    // A card-terminal method: its authorisation is asked for.
    bool formaCartao() const;
    // Shows the figures of the instalment posted (`ha` false: none).
    void MostraParcela(bool ha, Currency valor, Currency juros, Currency desconto);
    // The discount the method chosen brings to an instalment of `vlFatura`
    // with early-payment discount `descontoCarne`; `dinheiro`: it is cash.
    void AplicaDescontoDaForma(bool dinheiro, Currency vlFatura, Currency descontoCarne);
    // A discount typed is kept only on an overdue instalment, within its interest.
    void ConfereDesconto();
    // Value, plus interest, less discount.
    Currency ValorAReceber() const;

private:
    QHash<int, int> m_tipoVenda; // idTipoVenda per method
};

} // namespace recebiveis
