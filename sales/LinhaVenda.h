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

// The message of a refusal; empty for none.
QString Mensagem(RecusaLinha r, Currency valorTabela, double limiteDesconto);

// The stock refusal: the units the shop has, whole, at least two digits.
QString MensagemEstoque(int disponiveis);

} // namespace linhavenda
