#pragma once

// Registers the forms of the registrations subsystem with the form registry.
void registerRegistrationsForms();
