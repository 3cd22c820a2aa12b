/*
 * Runs Python server scripts as child processes and turns their standard output into a ready
 * signal. Each server's constructor translates its Config into arguments and environment, then
 * calls start(), which blocks until the child reports its port or fails. The port doubles as the
 * ready flag: it stays 0 until the child has reported, and stop() clears it. Mail is handed over
 * through files in a spool folder, which messages() reads again on each call.
 */
#include "PythonFakes.h"
#include "TestCertificates.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

namespace fakes {

// From the source tree CTest names: the compiler cache may record this file's
// own path relative to the build folder.
QString fakesFolder() {
    return qEnvironmentVariable("IVELO_SOURCE_DIR") + QStringLiteral("/tests/support/fakes");
}

static QString python() {
    // Debian's interpreter holds the packaged pyftpdlib and aiosmtpd; another
    // python3 first in PATH may not.
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                   ? QStringLiteral("/usr/bin/python3")
                   : QStringLiteral("python3");
}

PythonFake::~PythonFake() { stop(); }

bool PythonFake::running() const {
    return m_process && m_process->state() == QProcess::Running && m_port != 0;
}

void PythonFake::start(const QString& script, const QStringList& args, const QStringList& env) {
    m_process = std::make_unique<QProcess>();
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // Splits at the first "=" only, so a value may contain more of them: "K=a=b" sets K to "a=b".
    for (const QString& kv : env)
        e.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    // Python buffers its output in blocks when writing to a pipe, so without this the READY line
    // could sit in the child until the deadline.
    e.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
    m_process->setProcessEnvironment(e);
    m_process->start(python(), QStringList{fakesFolder() + QLatin1Char('/') + script} + args);
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("%1 não iniciou: %2").arg(script, m_process->errorString());
        return;
    }
    QByteArray seen;
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        // Buffered lines are drained before the state is checked, so what a child printed just
        // before exiting is still seen. Lines other than READY are kept for the error text.
        if (m_process->canReadLine()) {
            const QByteArray line = m_process->readLine();
            seen += line;
            if (line.startsWith("READY ")) {
                // Skips the six characters of "READY " and trims the line ending: "READY 2121"
                // gives 2121.
                m_port = static_cast<quint16>(line.mid(6).trimmed().toUInt());
                return;
            }
            continue;
        }
        if (m_process->state() != QProcess::Running) break;
        // A short wait, so the loop returns often to check the deadline and whether the child has
        // died.
        m_process->waitForReadyRead(200);
    }
    // The child's error output must be read before stop(), which destroys the process object.
    // m_error itself survives stop().
    m_error = QStringLiteral("%1 não ficou pronto: %2 %3")
                      .arg(script, QString::fromLocal8Bit(seen),
                           QString::fromLocal8Bit(m_process->readAllStandardError()));
    stop();
}

// Asks the child to end and kills it only if it is still there after five seconds. Calling it
// again, or before any start, does nothing.
void PythonFake::stop() {
    if (!m_process) return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
    m_port = 0;
}

FakeFtpServer::FakeFtpServer(Config config) : m_config(std::move(config)) {
    QStringList args{QStringLiteral("--root"), m_root.path(), QStringLiteral("--user"),
                     m_config.user};
    if (m_config.refuseOverwrite) args << QStringLiteral("--refuse-overwrite");
    start(QStringLiteral("fake_ftp.py"), args,
          {QStringLiteral("FAKE_FTP_PASSWORD=") + m_config.password});
}

FakeSmtpServer::FakeSmtpServer(Config config) : m_config(std::move(config)) {
    QStringList args{QStringLiteral("--spool"), m_spool.path()};
    if (!m_config.user.isEmpty()) args << QStringLiteral("--user") << m_config.user;
    // Either TLS mode needs the certificate and key; the extra flag alone tells the script to use
    // TLS from the first byte, so implicitTls wins when both are set.
    if (m_config.tls || m_config.implicitTls) {
        const TestCertificates& c = TestCertificates::instance();
        args << QStringLiteral("--cert") << c.certFile << QStringLiteral("--key") << c.keyFile;
        if (m_config.implicitTls) args << QStringLiteral("--implicit-tls");
    }
    for (const QString& recusado : std::as_const(m_config.refusedRecipients))
        args << QStringLiteral("--refuse") << recusado;
    start(QStringLiteral("fake_smtp.py"), args,
          {QStringLiteral("FAKE_SMTP_PASSWORD=") + m_config.password});
}

QList<FakeSmtpServer::Message> FakeSmtpServer::messages() const {
    QList<Message> out;
    QDir dir(m_spool.path());
    // The order of the result is the order of the file names, so it relies on the script naming
    // its files in sequence.
    const QStringList metas = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString& meta : metas) {
        QFile jf(dir.filePath(meta));
        // A metadata file that cannot be opened is left out, whereas a missing .eml below still
        // yields a message, with empty data.
        if (!jf.open(QIODevice::ReadOnly)) continue;
        const QJsonObject o = QJsonDocument::fromJson(jf.readAll()).object();
        Message m;
        m.mailFrom = o.value(QStringLiteral("mail_from")).toString();
        for (const QJsonValue& v : o.value(QStringLiteral("rcpt_tos")).toArray())
            m.rcptTo << v.toString();
        m.login = o.value(QStringLiteral("login")).toString();
        m.tls = o.value(QStringLiteral("tls")).toBool();
        // Metadata and body are paired by name, dropping only the last suffix: "1.json" goes with
        // "1.eml".
        QFile ef(dir.filePath(QFileInfo(meta).completeBaseName() + QStringLiteral(".eml")));
        if (ef.open(QIODevice::ReadOnly)) m.data = ef.readAll();
        out << m;
    }
    return out;
}

} // namespace fakes
