#pragma once

// Registers the forms of the sales subsystem with the form registry.
void registerSalesForms();
