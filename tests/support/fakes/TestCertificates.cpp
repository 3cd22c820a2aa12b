/*
 * Builds a small certificate chain by running the openssl tool three times in a temporary folder:
 * a self-signed authority, a server key with its signing request, and the server certificate
 * signed by that authority. Each step runs only if the one before left no error, since it needs
 * the files already written. The result carries paths, not contents, so the folder has to outlive
 * every user of them. instance() does this work on first use and hands out the same result
 * afterwards.
 */
#include "TestCertificates.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace {

// Returns an empty string on success and otherwise a text for the error field. File names in the
// arguments are relative, resolved against `dir`.
QString runOpenssl(const QStringList& args, const QString& dir) {
    QProcess p;
    p.setWorkingDirectory(dir);
    // openssl explains its failures on the error channel; merging lets the single readAll() below
    // pick them up.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForStarted(10000)) return QStringLiteral("openssl não pôde ser iniciado");
    p.waitForFinished(60000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("openssl %1: %2")
                .arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAll()));
    return {};
}

TestCertificates make() {
    // Static, so the folder and its files last until the program ends instead of vanishing when
    // make() returns.
    static std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    TestCertificates c;
    if (!dir->isValid()) {
        c.error = QStringLiteral("pasta temporária indisponível");
        return c;
    }
    const QString d = dir->path();
    // Shared by both key-making calls. "-nodes" leaves the keys unencrypted, so openssl does not
    // stop to ask for a passphrase.
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"),
                         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                         QStringLiteral("-nodes")};
    QString err = runOpenssl(
            QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                    QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"),
                                QStringLiteral("-out"), QStringLiteral("ca.pem"),
                                QStringLiteral("-days"), QStringLiteral("7"),
                                QStringLiteral("-subj"), QStringLiteral("/CN=Ivelo Test CA"),
                                QStringLiteral("-addext"),
                                QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                QStringLiteral("-addext"),
                                QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
            d);
    if (err.isEmpty())
        err = runOpenssl(QStringList{QStringLiteral("req")} + ec +
                                 QStringList{QStringLiteral("-keyout"),
                                             QStringLiteral("server.key"), QStringLiteral("-out"),
                                             QStringLiteral("server.csr"), QStringLiteral("-subj"),
                                             QStringLiteral("/CN=127.0.0.1")},
                         d);
    if (err.isEmpty()) {
        QFile ext(d + QStringLiteral("/server.ext"));
        if (ext.open(QIODevice::WriteOnly))
            ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                      "basicConstraints=CA:FALSE\n"
                      "keyUsage=critical,digitalSignature,keyEncipherment\n"
                      "extendedKeyUsage=serverAuth\n");
        // Closing flushes the text to disk, which must happen before openssl reads the file.
        ext.close();
        err = runOpenssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                          QStringLiteral("server.csr"), QStringLiteral("-CA"),
                          QStringLiteral("ca.pem"), QStringLiteral("-CAkey"),
                          QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                          QStringLiteral("-out"), QStringLiteral("server.pem"),
                          QStringLiteral("-days"), QStringLiteral("7"), QStringLiteral("-extfile"),
                          QStringLiteral("server.ext")},
                         d);
    }
    c.error = err;
    // The paths are filled in even after a failed step, so check ok() before relying on them.
    c.caFile = d + QStringLiteral("/ca.pem");
    c.certFile = d + QStringLiteral("/server.pem");
    c.keyFile = d + QStringLiteral("/server.key");
    return c;
}

} // namespace

const TestCertificates& TestCertificates::instance() {
    // Initialised once, even with several threads calling. A failure is kept too: later calls
    // return the same error without trying again.
    static const TestCertificates certs = make();
    return certs;
}
