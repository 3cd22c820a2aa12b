#pragma once

// Makes the after-sale report layouts built into the program available
// (":/reports/..."), for when the report folder lacks them. Idempotent.
void IniciaModelosPosVenda();
