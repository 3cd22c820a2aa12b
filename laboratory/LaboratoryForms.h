#pragma once

// Registers the forms of the laboratory subsystem by class name.
void registerLaboratoryForms();
