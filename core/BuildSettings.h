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
    static inline const QString ViaCepHost = QStringLiteral("ViaCepHost");
    // Outside peers: "1" lets the maker's portal (WebServer) be reached over
    // plain http; a PEM file of further trusted certificates; limits of every
    // call, in seconds (connect, whole call).
    // The portal account that uploads supplier notes' XML (user, password as a secret).
    static inline const QString PortalUser = QStringLiteral("PortalUser");
    static inline const QString PortalPassword = QStringLiteral("PortalPassword");
    static inline const QString AllowPlainHttp = QStringLiteral("AllowPlainHttp");
    static inline const QString ExtraCaFile = QStringLiteral("ExtraCaFile");
    static inline const QString NetConnectTimeout = QStringLiteral("NetConnectTimeout");
    static inline const QString NetTimeout = QStringLiteral("NetTimeout");
    // The download server of the release tool: host[:port], account, password
    // (secret), folder, and TLS use ("none", "try" = when offered, "required").
    static inline const QString FtpHost = QStringLiteral("FtpHost");
    static inline const QString FtpUser = QStringLiteral("FtpUser");
    static inline const QString FtpPassword = QStringLiteral("FtpPassword");
    static inline const QString FtpFolder = QStringLiteral("FtpFolder");
    static inline const QString FtpTls = QStringLiteral("FtpTls");
    // The user (segUsuario key) who may delete IT support tickets; none when empty.
    static inline const QString ProtocolAdministrator = QStringLiteral("ProtocolAdministrator");
    // The chain's web application, where customers open their warranty links
    // (base address, without the trailing "/Garantia/...").
    static inline const QString ClientWebAppAddress = QStringLiteral("ClientWebAppAddress");
    // The user (segUsuario key) who receives the delivery protocol of every
    // warranty link; 108068 unless set.
    static inline const QString WarrantyRecipientUser = QStringLiteral("WarrantyRecipientUser");
    // The release tool's developer commands. Each *Commands key holds a JSON
    // array of commands, each an array of strings: the program, then its
    // arguments, run without a shell. Markers in braces are replaced inside
    // an argument (never splitting it): {pasta} the step's folder, {build}
    // the build folder, {saida} the installer's output folder, {nome} the
    // installer's name without extension ("Ivelo_2_0_1_5"), {versao}
    // ("2.0.1.5"), {mensagem} the commit message. Empty keys use the defaults
    // of ufrmCadVersaoSistema.cpp (git and CPack).
    static inline const QString ReleaseSourceFolder = QStringLiteral("ReleaseSourceFolder");
    static inline const QString ReleaseBuildFolder = QStringLiteral("ReleaseBuildFolder");
    static inline const QString ReleaseInstallerCommands =
            QStringLiteral("ReleaseInstallerCommands");
    static inline const QString ReleaseInstallerExtension =
            QStringLiteral("ReleaseInstallerExtension");
    static inline const QString ReleaseUpdateCommands = QStringLiteral("ReleaseUpdateCommands");
    static inline const QString ReleaseCommitCommands = QStringLiteral("ReleaseCommitCommands");
    // The post-sale mailbox that sends the dissatisfaction e-mail: server
    // host[:port], user (also the sender), password (secret).
    static inline const QString PostSaleMailServer = QStringLiteral("PostSaleMailServer");
    static inline const QString PostSaleMailUser = QStringLiteral("PostSaleMailUser");
    static inline const QString PostSaleMailPassword = QStringLiteral("PostSaleMailPassword");
};
