#pragma once

namespace ivelo {
// Registers the forms of every subsystem with the form registry.
void registerAllForms();
} // namespace ivelo
