/*
 * Runs the FTP and SMTP clients against fake servers and judges the outcome mostly from the
 * server's side: files under the FTP root, or messages the SMTP fake recorded. Each test starts
 * its own server, stops at once if it is not running, and builds the client's account from that
 * server's host, port and configured login. Where a refusal is wanted, the test alters a password,
 * name, folder, security mode or header first, then checks that the client throws and that nothing
 * was stored or changed.
 */
#include "NetTestUtil.h"
#include "fakes/PythonFakes.h"
#include "fakes/TestCertificates.h"
#include "platform/net/FtpClient.h"
#include "platform/net/SmtpClient.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using fakes::FakeFtpServer;
using fakes::FakeSmtpServer;

namespace {

// Host and port are read from the server object, so the server has to be running before the
// account is built. The folder counts from the server root; an empty one puts files directly under
// it.
net::FtpAccount accountFor(const FakeFtpServer& s,
                           const QString& folder = QStringLiteral("kov/downloads/")) {
    net::FtpAccount a;
    a.host = s.host();
    a.port = s.port();
    a.user = s.config().user;
    a.password = s.config().password;
    a.folder = folder;
    return a; // TLS when offered (the fake offers none)
}

} // namespace

TEST(Ftp, UploadListDownloadDelete) {
    FakeFtpServer server;
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    // The account's default folder is made on the server's disk beforehand, so the test does not
    // depend on the client creating it.
    QDir(server.root()).mkpath(QStringLiteral("kov/downloads"));
    QTemporaryDir local;
    writeFile(local.filePath(QStringLiteral("Ivelo_2_0_1_15.exe")), "instalador");

    net::FtpClient ftp(accountFor(server), quick());
    ftp.connect();
    EXPECT_TRUE(ftp.connected());
    ftp.upload(local.filePath(QStringLiteral("Ivelo_2_0_1_15.exe")),
               QStringLiteral("Ivelo_2_0_1_15.exe"));
    // Reading the server's own disk keeps this check independent of what the client reports.
    EXPECT_EQ(readAll(server.root() + QStringLiteral("/kov/downloads/Ivelo_2_0_1_15.exe")),
              QByteArray("instalador"));
    // The listing holds bare names, without the kov/downloads/ in front.
    EXPECT_EQ(ftp.list(), QStringList{QStringLiteral("Ivelo_2_0_1_15.exe")});

    ftp.download(QStringLiteral("Ivelo_2_0_1_15.exe"), local.filePath(QStringLiteral("copia.exe")));
    EXPECT_EQ(readAll(local.filePath(QStringLiteral("copia.exe"))), QByteArray("instalador"));

    ftp.remove(QStringLiteral("Ivelo_2_0_1_15.exe"));
    EXPECT_FALSE(
            QFile::exists(server.root() + QStringLiteral("/kov/downloads/Ivelo_2_0_1_15.exe")));
    // The file was removed just above, so this download has no source and must throw.
    EXPECT_THROW(ftp.download(QStringLiteral("Ivelo_2_0_1_15.exe"),
                              local.filePath(QStringLiteral("nada.exe"))),
                 std::exception);
    // A failed download must not leave an empty or partial file at the target path, where a caller
    // could take it for the real one.
    EXPECT_FALSE(QFile::exists(local.filePath(QStringLiteral("nada.exe"))));
    ftp.disconnect();
    EXPECT_FALSE(ftp.connected());
}

TEST(Ftp, ExistingFileIsRefusedOrReplacedAsAsked) {
    FakeFtpServer server;
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    QDir(server.root()).mkpath(QStringLiteral("kov/downloads"));
    writeFile(server.root() + QStringLiteral("/kov/downloads/Ivelo_2_0_8_8.exe"),
              "versao publicada");
    QTemporaryDir local;
    writeFile(local.filePath(QStringLiteral("novo.exe")), "versao nova");

    net::FtpClient ftp(accountFor(server), quick());
    EXPECT_THROW(ftp.upload(local.filePath(QStringLiteral("novo.exe")),
                            QStringLiteral("Ivelo_2_0_8_8.exe"), net::FtpExisting::Refuse),
                 net::ProtocolError);
    // Comparing the content, not just the existence, would also catch a refused upload that had
    // already truncated the published file.
    EXPECT_EQ(readAll(server.root() + QStringLiteral("/kov/downloads/Ivelo_2_0_8_8.exe")),
              QByteArray("versao publicada"));

    ftp.upload(local.filePath(QStringLiteral("novo.exe")), QStringLiteral("Ivelo_2_0_8_8.exe"),
               net::FtpExisting::Replace);
    EXPECT_EQ(readAll(server.root() + QStringLiteral("/kov/downloads/Ivelo_2_0_8_8.exe")),
              QByteArray("versao nova"));
}

TEST(Ftp, ServerThatRefusesOverwriteFailsTheUpload) {
    FakeFtpServer::Config cfg;
    // The server itself is set to turn down overwriting, and the upload below names no FtpExisting
    // mode. The caller must get an exception and the stored bytes must stay as they were.
    cfg.refuseOverwrite = true;
    FakeFtpServer server(cfg);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    writeFile(server.root() + QStringLiteral("/publicado.exe"), "antigo");
    QTemporaryDir local;
    writeFile(local.filePath(QStringLiteral("x.exe")), "novo");
    net::FtpClient ftp(accountFor(server, QString()), quick());
    EXPECT_THROW(
            ftp.upload(local.filePath(QStringLiteral("x.exe")), QStringLiteral("publicado.exe")),
            std::exception);
    EXPECT_EQ(readAll(server.root() + QStringLiteral("/publicado.exe")), QByteArray("antigo"));
}

TEST(Ftp, WrongPasswordAndHostileNamesFail) {
    FakeFtpServer server;
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    QTemporaryDir local;
    writeFile(local.filePath(QStringLiteral("a.txt")), "a");

    net::FtpAccount wrong = accountFor(server, QString());
    wrong.password = QStringLiteral("nao-e-esta");
    net::FtpClient denied(wrong, quick());
    // A try block is used because the message text has to be examined: error texts can end up on
    // screen or in a log, so the password must not be in them. FAIL() returns from the test, so an
    // accepted login ends it here.
    try {
        denied.connect();
        FAIL() << "logged in with a wrong password";
    } catch (const std::exception& e) {
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QStringLiteral("nao-e-esta")));
    }

    net::FtpClient ftp(accountFor(server, QString()), quick());
    // Each name tries another way out of the folder: a parent step, an absolute path, a subfolder,
    // a bare "..", a line break and a backslash. FTP commands end at CR LF, so "a\r\nDELE b" put
    // into a command unchecked would send DELE b as a command of its own.
    for (const QString& name : {QStringLiteral("../fora.txt"), QStringLiteral("/etc/passwd"),
                                QStringLiteral("sub/dir.txt"), QStringLiteral(".."),
                                QStringLiteral("a\r\nDELE b"), QStringLiteral("x\\y.txt")}) {
        EXPECT_THROW(ftp.upload(local.filePath(QStringLiteral("a.txt")), name), net::ProtocolError)
                << name.toStdString();
        EXPECT_THROW(ftp.remove(name), net::ProtocolError) << name.toStdString();
    }
    // Nothing but the constructor runs here, so a folder that climbs out is refused before any
    // connection is opened.
    EXPECT_THROW(net::FtpClient(accountFor(server, QStringLiteral("pub/../../etc")), quick()),
                 net::ProtocolError);
    EXPECT_TRUE(QDir(server.root()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// ------------------------------------------------------------------ SMTP

namespace {

// The security mode is left to the caller because it has to fit the server's configuration:
// StartTls for the default one, ImplicitTls when the fake is set up with implicitTls.
net::SmtpAccount smtpAccount(const FakeSmtpServer& s, net::SmtpSecurity security) {
    net::SmtpAccount a;
    a.host = s.host();
    a.port = s.port();
    a.security = security;
    a.user = s.config().user;
    a.password = s.config().password;
    return a;
}

// Accents in the subject, sender, bodies and file name make the client encode both headers and
// content. The blind copy is there so a test can tell envelope from headers. The attachment's path
// is only stored here, so tests that pass an empty path clear the attachments before sending.
net::MailMessage sample(const QString& attachmentPath) {
    net::MailMessage m;
    m.fromAddress = QStringLiteral("posvenda@ivelo.test");
    m.fromName = QStringLiteral("Pós-Venda Óticas");
    m.to = {QStringLiteral("cliente@example.test")};
    m.cc = {QStringLiteral("gerente@example.test")};
    m.bcc = {QStringLiteral("arquivo@ivelo.test")};
    m.subject = QStringLiteral("Sua opinião é importante – pesquisa de satisfação");
    m.textBody = QStringLiteral("Olá, José!\nObrigado pela compra.");
    m.htmlBody = QStringLiteral("<p>Olá, <b>José</b>!</p>");
    net::MailAttachment a;
    a.fileName = QStringLiteral("Cupom Fiscal nº 123.pdf");
    a.filePath = attachmentPath;
    a.contentType = "application/pdf";
    m.attachments = {a};
    return m;
}

} // namespace

TEST(Smtp, MessageWithAttachmentReachesTheServerOverStartTls) {
    const TestCertificates& certs = TestCertificates::instance();
    ASSERT_TRUE(certs.ok()) << certs.error.toStdString();
    FakeSmtpServer server;
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    QTemporaryDir dir;
    QByteArray pdf("%PDF-1.4\n");
    // The 5000 bytes run through 0 to 255 nineteen times and then on to 135, so NUL, CR, LF and
    // bytes above 127 all occur. An attachment sent as plain text would not survive unchanged.
    for (int i = 0; i < 5000; ++i) pdf += static_cast<char>(i % 256);
    writeFile(dir.filePath(QStringLiteral("cupom.pdf")), pdf);

    net::Options o = quick();
    o.extraCaFile = certs.caFile;
    net::SmtpClient smtp(smtpAccount(server, net::SmtpSecurity::StartTls), o);
    smtp.send(sample(dir.filePath(QStringLiteral("cupom.pdf"))));

    const auto received = server.messages();
    ASSERT_EQ(received.size(), 1);
    const auto& m = received[0];
    EXPECT_TRUE(m.tls);
    EXPECT_EQ(m.login, server.config().user);
    EXPECT_EQ(m.mailFrom, QStringLiteral("posvenda@ivelo.test"));
    // To, Cc and Bcc all become envelope recipients, in that order. The blind copy has to be here
    // for delivery even though it must be missing from the message data.
    EXPECT_EQ(m.rcptTo, (QStringList{QStringLiteral("cliente@example.test"),
                                     QStringLiteral("gerente@example.test"),
                                     QStringLiteral("arquivo@ivelo.test")}));
    EXPECT_FALSE(m.data.contains("arquivo@ivelo.test")) << "a blind copy shows in the headers";
    EXPECT_FALSE(m.data.contains(server.config().password.toUtf8()));

    // Parse it back with Python's mail parser, an independent reader.
    const QString eml = dir.filePath(QStringLiteral("recebido.eml"));
    writeFile(eml, m.data);
    QProcess py;
    // The script prints five values, one per line, and then the raw attachment. The line break in
    // the body becomes "|" so that the body stays on one line. print goes through a text layer
    // above sys.stdout.buffer, so without the flush the attachment bytes could come out ahead of
    // the text.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral(
                      "import email,sys\n"
                      "from email import policy\n"
                      "m=email.message_from_bytes(open(sys.argv[1],'rb').read(),policy=policy."
                      "default)\n"
                      "print(m['Subject'])\n"
                      "print(m['From'])\n"
                      "print(m.get_body(('plain',)).get_content().strip().replace('\\n','|'))\n"
                      "a=list(m.iter_attachments())[0]\n"
                      "print(a.get_filename())\n"
                      "print(a.get_content_type())\n"
                      "sys.stdout.flush()\n"
                      "sys.stdout.buffer.write(a.get_content())\n"),
              eml});
    ASSERT_TRUE(py.waitForFinished(20000));
    const QByteArray out = py.readAllStandardOutput();
    const QList<QByteArray> lines = out.split('\n');
    // Five text lines plus at least one piece of attachment make six. The split also cuts the
    // attachment at each of its own line feeds, so only the first five entries are used.
    ASSERT_GE(lines.size(), 6) << py.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(lines[0]),
              QStringLiteral("Sua opinião é importante – pesquisa de satisfação"));
    EXPECT_EQ(QString::fromUtf8(lines[1]),
              QStringLiteral("Pós-Venda Óticas <posvenda@ivelo.test>"));
    EXPECT_EQ(QString::fromUtf8(lines[2]), QStringLiteral("Olá, José!|Obrigado pela compra."));
    EXPECT_EQ(QString::fromUtf8(lines[3]), QStringLiteral("Cupom Fiscal nº 123.pdf"));
    EXPECT_EQ(lines[4], QByteArray("application/pdf"));
    // 16 is the length of "application/pdf" plus its line feed. The first match is the printed
    // type line, so everything after it is the attachment, compared byte for byte.
    const qsizetype start = out.indexOf("application/pdf\n") + 16;
    EXPECT_EQ(out.mid(start), pdf);
}

TEST(Smtp, RefusalsAndUnsafeHeaders) {
    const TestCertificates& certs = TestCertificates::instance();
    ASSERT_TRUE(certs.ok()) << certs.error.toStdString();
    FakeSmtpServer server;
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    net::Options o = quick();
    o.extraCaFile = certs.caFile;

    net::SmtpAccount wrong = smtpAccount(server, net::SmtpSecurity::StartTls);
    wrong.password = QStringLiteral("errada");
    net::MailMessage m = sample(QString());
    // The sample was built with an empty attachment path, so the attachment has to go before the
    // message is sent.
    m.attachments.clear();
    EXPECT_ANY_THROW(net::SmtpClient(wrong, o).send(m));

    // A client set up without STARTTLS is refused by a server that demands it.
    EXPECT_ANY_THROW(net::SmtpClient(smtpAccount(server, net::SmtpSecurity::None), o).send(m));

    net::MailMessage injected = m;
    injected.subject = QStringLiteral("Oi\r\nBcc: todos@example.test");
    EXPECT_THROW(net::SmtpClient::buildMime(injected), net::ProtocolError);
    net::MailMessage badAddress = m;
    badAddress.to = {QStringLiteral("a@b.test>\r\nRCPT TO:<x@y.test")};
    EXPECT_THROW(net::SmtpClient::buildMime(badAddress), net::ProtocolError);
    // Covers the whole test: neither the two failed sends nor the two rejected messages may leave
    // anything at the server.
    EXPECT_TRUE(server.messages().isEmpty());
}

TEST(Smtp, ImplicitTls) {
    const TestCertificates& certs = TestCertificates::instance();
    ASSERT_TRUE(certs.ok()) << certs.error.toStdString();
    FakeSmtpServer::Config cfg;
    cfg.implicitTls = true;
    // The tls setting is off, yet the recorded message must be marked as tls, so the encryption
    // has to come from implicitTls.
    cfg.tls = false;
    FakeSmtpServer server(cfg);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    net::Options o = quick();
    o.extraCaFile = certs.caFile;
    net::MailMessage m = sample(QString());
    m.attachments.clear();
    // With neither HTML nor attachment left, only the plain text body goes out, a message shape
    // the other tests do not send.
    m.htmlBody.clear();
    net::SmtpClient(smtpAccount(server, net::SmtpSecurity::ImplicitTls), o).send(m);
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_TRUE(server.messages()[0].tls);
}
