#pragma once
#include <QString>

namespace database {

// The refusal of a second pending count of a shop, naming the open one.
QString MensagemBalancoPendente(qint64 cdBalanco);

} // namespace database
