#pragma once
#include <QString>

// The installation's own settings: addresses, accounts and texts that the
// original fixed when it was built. They are read from the environment
// (IVELO_<KEY>) first, then from the settings file ($XDG_CONFIG_HOME/ivelo/ivelo.conf,
// section [Ivelo]), which holds the secrets and must be readable only by its owner.
// Nothing here has a value in the code, apart from harmless defaults.
class BuildSettings {
public:
    static QString value(const QString& key, const QString& def = {});
    static QString filePath();
    // Secrets (passwords, keys) are refused from a settings file that others can read.
    static QString secret(const QString& key);

    // Keys
    static inline const QString ProbeAddress = QStringLiteral("ProbeAddress");
    static inline const QString InternalServerAddress = QStringLiteral("InternalServerAddress");
    static inline const QString InternalNetworkPrefix = QStringLiteral("InternalNetworkPrefix");
    static inline const QString PublicServerHost = QStringLiteral("PublicServerHost");
    static inline const QString InstanceName = QStringLiteral("InstanceName");
    static inline const QString ServerPort = QStringLiteral("ServerPort");
    static inline const QString DatabaseFile = QStringLiteral("DatabaseFile");
    static inline const QString DatabaseUser = QStringLiteral("DatabaseUser");
    static inline const QString DatabasePassword = QStringLiteral("DatabasePassword");
    static inline const QString CorporateServer = QStringLiteral("CorporateServer");
    static inline const QString WebServer = QStringLiteral("WebServer");
    static inline const QString FiscalStatusHost = QStringLiteral("FiscalStatusHost");
    static inline const QString CopyrightPrefix = QStringLiteral("CopyrightPrefix");
    static inline const QString CopyrightOwner = QStringLiteral("CopyrightOwner");
    static inline const QString DevelopmentInstance = QStringLiteral("DevelopmentInstance");
    static inline const QString MainInstance = QStringLiteral("MainInstance");
};
