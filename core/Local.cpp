/*
 * Fills the identity fields of the program's global object and then hands over to the inherited
 * start-up. The version text is cut into parts that are kept one by one.
 */
#include "Local.h"
#include "BuildSettings.h"
#include "database/Release.h"

#include <QCoreApplication>
#include <QDate>

TLocal* Local = nullptr;

// Returns exactly four entries, so the constructor can index 0 to 3: "1.12" gives "1", "12", "0",
// "0", and a fifth part is dropped.
QStringList TLocal::PartesVersao(const QString& versao) {
    QStringList parts = versao.split(QLatin1Char('.'));
    while (parts.size() < 4) parts << QStringLiteral("0");
    for (QString& p : parts) {
        p = p.trimmed();
        if (p.isEmpty()) p = QStringLiteral("0");
    }
    return parts.mid(0, 4);
}

TLocal::TLocal() {
    Sistema = database::systemName();
    Versao = QCoreApplication::applicationVersion();
    if (Versao.isEmpty()) Versao = QStringLiteral("0.0.0.0");
    nmSistema = database::systemName();
    dsSistema = QStringLiteral("Sistemas de vendas das Óticas Zorvi");
    CorSistema = QColor(56, 150, 150); // 9868856 as a Windows BGR value
    CorFontesLogin = QColor(0, 0, 0);
    Copyright = BuildSettings::value(BuildSettings::CopyrightPrefix) +
                QDate::currentDate().toString(QStringLiteral("yyyy")) +
                BuildSettings::value(BuildSettings::CopyrightOwner);
    // Each part is split on the points, so a part of 10 or more stays whole.
    const QStringList parts = PartesVersao(Versao);
    nnVersao1 = parts[0];
    nnVersao2 = parts[1];
    nnVersao3 = parts[2];
    nnVersao4 = parts[3];
    NomeDaPastaTemporaria = QStringLiteral("Ivelo");
    // Comes last, so the start-up finds the identity fields already set.
    Inicializa();
}

TLocal::~TLocal() = default;
