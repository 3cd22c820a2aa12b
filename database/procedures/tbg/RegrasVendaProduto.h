#pragma once
// The price rules of a sold line, one function for the sale form and for the
// procedures that write the line, so both refuse exactly the same lines.
#include "platform/db/Currency.h"

#include <QVariant>

namespace db {
class Connection;
}

namespace database::venda {

enum class RecusaLinha {
    Nenhuma,
    Quantidade,       // no units
    ValorTabela,      // below the table price of a group that forbids it
    DescontoNegativo, // a discount below zero
    SemDesconto,      // a discount from a user allowed none
    LimiteDesconto,   // more than the user's percentage of the gross value
    ValorUnitario,    // no unit price
};

// The first rule the line breaks, in the order the user is told: quantity,
// table price, discount, unit price. `limiteDesconto` is the user's limit in
// percent of quantity x unit price.
RecusaLinha VerificaLinha(qint64 quantidade, Currency valorUnitario, Currency desconto,
                          Currency valorTabela, bool flValorTabela, double limiteDesconto);

// The user's discount limit in percent as the database holds it now: that
// of the first of the user's groups (none: 0). Read at every check, so a
// change of the limit counts from the next line, not from the next login.
double LimiteDesconto(db::Connection& conn, const QVariant& idUsuario);

// A new database's administrators' group may give discounts up to this
// percentage; the limit is changed in "Segurança" > "Grupos" > "Desconto por Grupo".
inline constexpr double LimiteDescontoAdministradores = 10.0;

} // namespace database::venda
