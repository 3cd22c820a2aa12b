#include "Release.h"

#include <QStringList>

#ifndef IVELO_RELEASE
#error "IVELO_RELEASE comes from the project's version (database/CMakeLists.txt)"
#endif

namespace database {

QString programRelease() { return QStringLiteral(IVELO_RELEASE); }

QString systemName() { return QStringLiteral("IVELO"); }

QString releaseBeforeRecording() { return QStringLiteral("1.0.0.0"); }

int compareReleases(const QString& a, const QString& b) {
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < 4; ++i) {
        const int x = i < pa.size() ? pa[i].trimmed().toInt() : 0;
        const int y = i < pb.size() ? pb[i].trimmed().toInt() : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace database
