#pragma once
// What the return-file procedures of both boleto kinds tell a workstation
// that reads a file already read (or being read by another one right now).
#include <QString>

namespace database::retorno {

inline const QString JaProcessado = QStringLiteral("Este arquivo de retorno já foi processado.");

} // namespace database::retorno
