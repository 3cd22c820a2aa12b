#pragma once
// Installs the boleto service of core/Boletos.h (done with the banking forms).
void InstalaServicoBoletos();
