// The card-payment fiscal answers the wait form carries for the pending-coupons monitor.
#include "ufrmAguardando.h"

bool TfrmAguardando::EnviarRespostaFiscal(int idVenda) {
    return CF->EnviaRespostasFiscais(idVenda);
}
