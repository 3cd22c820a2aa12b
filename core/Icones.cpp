#include "Icones.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>

// Outside any namespace, as the resource system requires: the icons live in
// the core library and must be linked in with it.
static void iniciaRecursosIcones() { Q_INIT_RESOURCE(icones); }

namespace Icones {

namespace {
// Every picture the toolbars ask for exists in this theme (Debian package
// breeze-icon-theme, installed by "ivelo.sh deps").
const QString TemaPreferido = QStringLiteral("breeze");

bool temTema(const QStringList& pastas) {
    for (const QString& pasta : pastas)
        if (QFileInfo::exists(pasta + QLatin1Char('/') + TemaPreferido + QStringLiteral("/index.theme"))) return true;
    return false;
}
} // namespace

QIcon Programa() {
    static const QIcon icone = [] {
        iniciaRecursosIcones();
        return QIcon(QStringLiteral(":/icones/ivelo.svg"));
    }();
    return icone;
}

void EscolheTema() {
    static bool escolhido = false;
    if (escolhido) return;
    escolhido = true;
    QStringList pastas = QIcon::themeSearchPaths();
    if (!temTema(pastas)) {
        // A platform without a desktop (offscreen) looks only inside the
        // program: add the system's icon folders.
        for (const QString& p : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                          QStandardPaths::LocateDirectory))
            if (!pastas.contains(p)) pastas << p;
        if (!temTema(pastas)) return;
        QIcon::setThemeSearchPaths(pastas);
    }
    QIcon::setThemeName(TemaPreferido);
}

QIcon DoTema(const char* nome, QStyle::StandardPixmap reserva) {
    EscolheTema();
    const QString n = QString::fromLatin1(nome);
    if (QIcon::hasThemeIcon(n)) return QIcon::fromTheme(n);
    return QApplication::style()->standardIcon(reserva);
}

} // namespace Icones
