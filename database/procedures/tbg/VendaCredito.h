#pragma once
// The credit a warranty request may give its sale, over the credit's whole
// life: the request's product line and the sale's total bound everything the
// sale's credit ever lets out, so what payment lines already spent of it
// counts against a credit given again after a cancel.
#include "platform/db/Connection.h"
#include "platform/db/Currency.h"

namespace database {

// Rights of the credit, checked where it is written.
inline constexpr int OpGerarCreditoVenda = 100000269;
inline constexpr int OpCancelarCreditoVenda = 100000270;

struct LimitesCreditoVenda {
    qint64 idVenda = 0;
    Currency
            vlProduto; // the request's product line: quantity x price - its discount (first such line)
    Currency vlVenda; // the sale's products less their discounts
    Currency vlGasto; // what payment lines have already spent of the sale's credit
    // What may still be given now.
    Currency restanteProduto() const { return vlProduto - vlGasto; }
    Currency restanteVenda() const { return vlVenda - vlGasto; }
};
// The limits of the credit `idSolicitacao` may give its sale (idVenda 0 when
// the request has no sale).
LimitesCreditoVenda LimitesCreditoGarantia(db::Connection& conn, qint64 idSolicitacao);

} // namespace database
