#pragma once

// Registers the sales and checkout forms by class name.
void registerSalesForms();
