#pragma once

// Registers the catalogue and stock forms by class name.
void registerStockForms();
