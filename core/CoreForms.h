#pragma once
// Registers the forms of the application core with the form registry.
void registerCoreForms();
