#pragma once
// What the sale form and the dialogs that change a sold line tell the user
// when a line breaks a price rule (the rules themselves are the database's,
// shared with the procedures that write the line).
#include "database/procedures/tbg/RegrasVendaProduto.h"

#include <QString>

class QWidget;

namespace linhavenda {

using database::venda::RecusaLinha;

// "%m" and "%n" of the program's money and numbers.
QString Moeda(double v);
QString Numero(double v);

// The logged-in user's discount limit, read from the database now (and
// kept in Local->prcDesconto for the screens that show it).
double LimiteDescontoAtual();

// Where the discount limits are set, as the refusals name it.
inline const QString OndeLimiteDesconto =
        QStringLiteral("O limite de desconto de cada grupo é definido em \"Segurança\" > "
                       "\"Grupos\" > \"Desconto por Grupo\".");

// The message of a refusal; empty for none.
QString Mensagem(RecusaLinha r, Currency valorTabela, double limiteDesconto);

// The stock refusal: the units the shop has, whole, at least two digits.
QString MensagemEstoque(int disponiveis);

} // namespace linhavenda
