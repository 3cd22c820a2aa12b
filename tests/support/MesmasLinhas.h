#pragma once
// The rows of a statement as texts, so a statement rewritten to read less can
// be compared with the one it replaces: each row "column=value|...", values
// written one way whatever type the engine gave them (numbers to four
// decimals, dates as "yyyy-MM-dd HH:mm:ss", null as "NULL").
#include "platform/db/ResultSet.h"

#include <QStringList>

namespace mesmaslinhas {

// The cell as text, normalised as above.
QString valor(const QVariant& v);

// Every row in the statement's order; only `colunas` (all, in the statement's
// order, when empty), matched without regard to case.
QStringList linhas(const db::ResultSet& r, const QStringList& colunas = {});

// The same, sorted: for statements whose order is not part of the answer.
QStringList ordenadas(const db::ResultSet& r, const QStringList& colunas = {});

} // namespace mesmaslinhas
