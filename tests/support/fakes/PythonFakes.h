#pragma once
// FTP and SMTP servers for the tests, each a small Python program
// (fake_ftp.py on pyftpdlib, fake_smtp.py on aiosmtpd, from Debian's
// packages) started on 127.0.0.1 and a free port for the life of the object.
// Passwords reach the child through its environment, not its command line.
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace fakes {

class PythonFake {
public:
    virtual ~PythonFake();
    bool running() const;
    QString error() const { return m_error; } // why it did not start, with the child's output
    quint16 port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    void stop();

protected:
    // Starts the script and waits for its "READY <port>" line.
    void start(const QString& script, const QStringList& args, const QStringList& env);

private:
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_error;
};

class FakeFtpServer : public PythonFake {
public:
    struct Config {
        QString user = QStringLiteral("ivelo");
        QString password = QStringLiteral("senha-ftp-teste");
        bool refuseOverwrite = false; // 550 to STOR of an existing file, as a release server does
    };
    FakeFtpServer() : FakeFtpServer(Config{}) {}
    explicit FakeFtpServer(Config config);
    const Config& config() const { return m_config; }
    // The account's folder on this machine: what the server stores, tests read.
    QString root() const { return m_root.path(); }

private:
    Config m_config;
    QTemporaryDir m_root;
};

class FakeSmtpServer : public PythonFake {
public:
    struct Config {
        QString user = QStringLiteral("loja@ivelo.test"); // empty: no login asked
        QString password = QStringLiteral("senha-smtp-teste");
        bool tls = true;               // STARTTLS required (the test certificate)
        bool implicitTls = false;      // TLS from the first byte instead
        QStringList refusedRecipients; // answered 550 at RCPT TO, as a mailbox that does not exist
    };
    struct Message {
        QString mailFrom;
        QStringList rcptTo;
        QString login; // the account that logged in
        bool tls = false;
        QByteArray data; // the message as received
    };
    FakeSmtpServer() : FakeSmtpServer(Config{}) {}
    explicit FakeSmtpServer(Config config);
    const Config& config() const { return m_config; }
    // Messages accepted so far, in order.
    QList<Message> messages() const;

private:
    Config m_config;
    QTemporaryDir m_spool;
};

// The folder of the fake scripts.
QString fakesFolder();

} // namespace fakes
