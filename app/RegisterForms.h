#pragma once

namespace ivelo {
// Registers the forms of every subsystem with the form registry.
void registerAllForms();
// Logs in and runs the main window until it closes; returns the exit code.
int runMainWindow();
}
