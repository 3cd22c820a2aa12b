#pragma once

// Registers the forms of the receivables subsystem by class name.
void registerReceivablesForms();
