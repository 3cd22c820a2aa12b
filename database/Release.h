#pragma once
#include <QString>

namespace database {

// This program's release number, four parts ("1.1.0.0"). It is the project's
// version in the top CMakeLists.txt, the one place a release raises it: the
// title, "Sobre", the installer's name, the releases recorded beside each
// migration and the minimum version an upgrade registers all come from here.
QString programRelease();

// The name this program's versions are registered under (segSistema.nmSistema).
QString systemName();

// Releases before the database recorded who applied each migration all
// called themselves this.
QString releaseBeforeRecording();

// Compares two release numbers part by part as numbers: <0, 0 or >0.
int compareReleases(const QString& a, const QString& b);

} // namespace database
