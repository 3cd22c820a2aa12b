#pragma once

namespace relacionamento {

// The relationship reports' layouts built into the program (used when the
// report folder lacks one).
void IniciaModelos();

} // namespace relacionamento
