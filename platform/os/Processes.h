#pragma once
#include <QString>
#include <QStringList>

namespace os {

// Executable names (and full command lines) of the running processes, from /proc.
struct ProcessEntry {
    QString exeName; // file name of the executable
    QString cmdLine; // the whole command line, arguments joined by blanks
};
QList<ProcessEntry> runningProcesses();

// True when a running process's executable name or whole entry equals `name`, ignoring case.
bool processExists(const QString& name);

} // namespace os
