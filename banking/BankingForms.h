#pragma once

// Registers the forms of the boleto and bank-file subsystem by class name.
void registerBankingForms();
