/*
 * Resolves a key from the environment first and from the settings file second, with a permission
 * check on the file when the key is a secret.
 */
#include "BuildSettings.h"
#include "IniFile.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

QString BuildSettings::filePath() {
    // An empty variable counts as unset here, unlike in value().
    const QString env = qEnvironmentVariable("IVELO_SETTINGS_FILE");
    if (!env.isEmpty()) return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/ivelo/ivelo.conf");
}

QString BuildSettings::value(const QString& key, const QString& def) {
    // The key gets no separators: "ViaCepHost" is read from IVELO_VIACEPHOST.
    const QByteArray envName = "IVELO_" + key.toUpper().toUtf8();
    // A variable that is set but empty still wins, and `def` is not used.
    if (qEnvironmentVariableIsSet(envName.constData()))
        return qEnvironmentVariable(envName.constData());
    IniFile ini(filePath());
    return ini.ReadString(QStringLiteral("Ivelo"), key, def);
}

QString BuildSettings::secret(const QString& key) {
    const QByteArray envName = "IVELO_" + key.toUpper().toUtf8();
    if (qEnvironmentVariableIsSet(envName.constData()))
        return qEnvironmentVariable(envName.constData());
    const QFileInfo fi(filePath());
    if (!fi.exists()) return {};
    // A secret in a file that the group or others can read is not used.
    if (fi.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) {
        // The caller gets the same empty text as for a secret never set, so this warning is what
        // tells the two apart.
        qWarning("ivelo: %s is readable by others; secrets in it are ignored (chmod 600)",
                 qPrintable(fi.filePath()));
        return {};
    }
    IniFile ini(fi.filePath());
    return ini.ReadString(QStringLiteral("Ivelo"), key);
}
