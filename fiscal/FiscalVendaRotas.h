#pragma once
#include <QString>

namespace fiscal {

// Installs the two fiscal routes as the sale form's fiscal service.
void InstalaFiscalVenda();

// Whether a document address handed out by the gateway may be followed:
// https, no credentials in it, on the gateway's own host.
bool EnderecoDoGateway(const QString& url, const QString& enderecoGateway);

} // namespace fiscal
