#pragma once

namespace ivelo {
// The program: initialises the application, the data module and the global
// object, then the main window; also the command-line tools (--init-db).
int runApplication(int argc, char** argv);
} // namespace ivelo
