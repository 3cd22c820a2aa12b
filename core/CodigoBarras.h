#pragma once
#include <QString>

// The product code a scanned or typed code stands for. A 13-character EAN
// label of the chain carries the code after a "7890000" or "7800000" prefix
// (each run removed wherever it stands, then the leading zeros); every code
// then loses its leading zeros, keeping at least its last character.
QString NormalizaCodigoBarras(const QString& codigo);
