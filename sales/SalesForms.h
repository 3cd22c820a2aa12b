#pragma once

// Registers the forms of the sales subsystem by class name.
void registerSalesForms();
