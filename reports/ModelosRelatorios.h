#pragma once

namespace relatorios {
// Links in the layouts built into this library (the copy a report falls
// back on when the report folder lacks its file). Every form calls it.
void IniciaModelos();
} // namespace relatorios
