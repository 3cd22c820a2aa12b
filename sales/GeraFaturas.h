#pragma once
#include "platform/db/Connection.h"

#include <QString>

// The invoices of a sale, one per instalment of each payment line not yet
// generated: reference "nn/tt", monthly due dates, the value net of the card
// terminal's fee, and at once settled for methods that settle automatically.
namespace Faturamento {

// Who acts on this workstation: the invoices are launched in this shop, and
// automatic settlements of card and credit sales are made in its name.
struct Atuante {
    int idUsuario = 0;
    int idLoja = 0;
    QString nmLogin;
};

// Holders generate a sale's invoices ("Gerar Faturas").
inline constexpr int OpGerarFaturas = 100000098;

// Whether the sale has instalments that count: deleted ones and those an
// agreement replaced do not. Every guard that asks "does the sale have
// invoices?" asks this.
bool TemFaturas(db::Connection& conn, int idVenda);

// "nn/tt": the running number and the sale's instalment count, each at least
// two digits and as wide as the count needs ("01/05", "100/120").
QString Referencia(int n, int total);

// Generates in one transaction: the invoices, the lines marked generated, the
// sale's invoicing date, every reference of the sale renumbered to the new
// count and event 5. Raises on any refusal (the acting user without the
// right to generate, among them), leaving nothing of the run. Returns the
// number of invoices written; with no line left to generate it writes
// nothing at all and returns 0.
int GravaFaturas(db::Connection& conn, int idVenda, int idUsuarioVenda, int idLojaVenda,
                 const Atuante& atuante);

// The same for the logged-in user, showing its own success or error message
// (or that there was nothing to generate); never raises. True when invoices
// were generated.
bool GeraFaturas(int idVenda, int idUsuarioVenda, int idLojaVenda);

} // namespace Faturamento
