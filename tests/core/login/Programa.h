#pragma once
// Runs the built program as a person would, in a home of its own.
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QString>
#include <QStringList>
#include <sys/stat.h>

namespace programa {

struct Resultado {
    int codigo = -1;
    QString saida;
};

// Waits for the program; output and errors together. A program that does not
// end, or crashes, gives -1.
inline Resultado roda(const QStringList& args, const QProcessEnvironment& amb) {
    QProcess p;
    p.setProgram(QStringLiteral(IVELO_APP_BINARY));
    p.setArguments(args);
    p.setProcessEnvironment(amb);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The usual mask of a desktop session: what the program creates is
    // readable by others unless it says otherwise.
    p.setChildProcessModifier([] { ::umask(022); });
    p.start();
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        return {-1, QStringLiteral("tempo esgotado")};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll())};
}

// The environment of a user whose data and configuration folders are inside `home`.
inline QProcessEnvironment ambiente(const QTemporaryDir& home) {
    QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    amb.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    amb.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    amb.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return amb;
}

} // namespace programa
