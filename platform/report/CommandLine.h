#pragma once
#include <QStringList>

namespace report {

// ivelo --render-report LAYOUT [--data FILE.json] [--pdf OUT.pdf] [--csv OUT.csv] [--xlsx OUT.xlsx]
// Renders a layout over the datasets and variables of a JSON file (see
// DataSource.h) without opening a window. Returns the process exit code:
// 0 done, 1 a file or the layout failed, 2 wrong arguments.
int renderCommandLine(const QStringList& arguments);

} // namespace report
