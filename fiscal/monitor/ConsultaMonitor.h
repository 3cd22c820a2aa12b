#pragma once
// The search of the fiscal monitors: one query per kind of document, all
// with the same column names, so the list, the counters and both reports
// read any kind alike.
//
//   id, cd, ch          the row key, the number and the access key
//   nmStatus, idStatus  the status text and its event type or situation
//   Data, dtEmissao     the event (or registration) date and the emission date
//   cdCFOP, vlMovimento, flContabiliza, vlContabiliza
//   nmEmitente, nmDestinatario, nmPessoa, nmLoja, NomeEUsuario, dsIDNota,
//   flManual, flPossuiAnexo, cdSerie, cdVenda
//   dtExtrato, dsFormaPagamento and the store's nmRazaoSocial, nmLogradouro,
//   nnEndereco, nmBairro, nmCidade, sgEstado, cdCNPJ, cdIE, cdIM
#include "MonitorFiscal.h"

#include <QDate>

namespace monitor {

struct FiltroMonitor {
    Tipo tipo = Tipo::Cupom;
    Rota rota = Rota::Manager;
    int idLoja = 0;
    // A sale code; 0 for every sale.
    int cdVenda = 0;
    std::optional<QDate> inicio, fim;
};

// Sets the query's text and values for the filter.
void MontaConsulta(db::Query& q, const FiltroMonitor& f);

} // namespace monitor
