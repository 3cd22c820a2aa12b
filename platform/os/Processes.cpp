#include "Processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace os {

QList<ProcessEntry> runningProcesses() {
    QList<ProcessEntry> out;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        pid.toInt(&numeric);
        if (!numeric) continue;
        ProcessEntry e;
        QFile cmd(proc.filePath(pid + QStringLiteral("/cmdline")));
        if (cmd.open(QIODevice::ReadOnly)) {
            QByteArray raw = cmd.readAll();
            const QList<QByteArray> args = raw.split('\0');
            QStringList parts;
            for (const auto& a : args)
                if (!a.isEmpty()) parts << QString::fromLocal8Bit(a);
            e.cmdLine = parts.join(QLatin1Char(' '));
            if (!parts.isEmpty()) e.exeName = QFileInfo(parts.first()).fileName();
        }
        if (e.exeName.isEmpty()) {
            QFile comm(proc.filePath(pid + QStringLiteral("/comm")));
            if (comm.open(QIODevice::ReadOnly))
                e.exeName = QString::fromLocal8Bit(comm.readAll()).trimmed();
        }
        if (!e.exeName.isEmpty()) out << e;
    }
    return out;
}

bool processExists(const QString& name) {
    for (const auto& p : runningProcesses())
        if (p.exeName.compare(name, Qt::CaseInsensitive) == 0 ||
            p.cmdLine.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace os
