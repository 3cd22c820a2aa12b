/*
 * Tests the file routines reached through Local, TGeral and TGeralArquivos against a fake web
 * portal, a fake FTP server and a temporary folder. Before each fixture test the environment
 * settings are pointed at the fake portal, and the old values come back afterwards. A test sets
 * the portal's replies and queues the answer for each dialog it expects, both before the call that
 * needs them. It then compares the requests the portal recorded, the dialogs shown and the files
 * on disk. The name-cleaning test works on strings alone and needs no fixture.
 */
#include "NetTestUtil.h"
#include "IveloTest.h"
#include "core/GeralArquivos.h"
#include "core/ModalResult.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/PythonFakes.h"
#include "platform/net/NetError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using fakes::FakeHttpServer;
using fakes::FakeResponse;

namespace {

// Text of the exception AnexarArquivo raises when the portal refuses a file, the same for status
// 500 and 413. The status itself appears in the dialog shown before it.
const QString kFalha =
        QStringLiteral("Falha ao anexar arquivos! Verifique o tamanho dos mesmos, máximo de 5Mb!");

// Sets environment settings for one test and puts the old values back.
class EnvGuard {
public:
    // Saves the current value before overwriting it. Setting the same name again adds a second
    // entry rather than replacing the first.
    void set(const char* name, const QByteArray& value) {
        m_old.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv(name, value);
    }
    ~EnvGuard() {
        // Newest first, because a name can be set twice. If IVELO_WEBSERVER was unset, SetUp
        // records "unset" and a later change records the portal's address. Undone backwards, the
        // address returns first and then the variable is removed; undone forwards, the address
        // would stay behind for later tests.
        for (auto it = m_old.rbegin(); it != m_old.rend(); ++it) {
            if (it->wasSet)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }

private:
    struct Old {
        // Only the pointer is kept, so the name must outlive the guard, as a string literal does.
        const char* name;
        QByteArray value;
        // Tells a variable that did not exist from one holding an empty text, so that the first is
        // removed again and not left behind empty.
        bool wasSet;
    };
    QList<Old> m_old;
};

// Fixture with a portal, a scratch folder and guarded settings of its own for each test, so no
// request, file or variable carries over to the next.
class ArquivosTest : public IveloTest {
protected:
    void SetUp() override {
        // Goes first, since Local is used further down and is not set up in this class.
        IveloTest::SetUp();
        ASSERT_TRUE(portal.listening()) << portal.error().toStdString();
        env.set("IVELO_WEBSERVER", portal.baseUrl().toUtf8());
        // The fake portal speaks plain HTTP, which the routines refuse unless this setting allows
        // it; a test below switches it off to show that.
        env.set("IVELO_ALLOWPLAINHTTP", "1");
        env.set("IVELO_NETTIMEOUT", "20");
        // The closing slash matters: a caller may append a file name directly, as one of the
        // download tests does.
        Local->DiretorioAnexos = portal.url(QStringLiteral("/ArquivosAnexados/Dexmora/"));
    }
    // Writes the data into the test's scratch folder and returns the full path, ready to pass to
    // an upload routine. Using a name again overwrites the earlier file.
    QString file(const QString& name, const QByteArray& data) {
        const QString p = dir.filePath(name);
        writeFile(p, data);
        return p;
    }
    // Declared before portal and dir and so destroyed after them: the settings go back once the
    // portal is gone.
    EnvGuard env;
    FakeHttpServer portal;
    QTemporaryDir dir;
};

} // namespace

// ------------------------------------------------------------ folders and names

TEST_F(ArquivosTest, FoldersAndNames) {
    const QString app = TGeral::DiretorioAplicacao();
    EXPECT_TRUE(app.endsWith(QLatin1Char('/')));
    EXPECT_FALSE(app.endsWith(QStringLiteral("//")));
    EXPECT_EQ(app, QCoreApplication::applicationDirPath() + QLatin1Char('/'));

    const QString nova = dir.filePath(QStringLiteral("Temp"));
    // The parent exists here, so one level is enough. The call with falta/filho further down lacks
    // its parent and must create nothing.
    TGeral::CriaDiretorio(nova);
    EXPECT_TRUE(QDir(nova).exists());
    writeFile(nova + QStringLiteral("/fica.txt"), "x");
    TGeral::CriaDiretorio(nova);
    EXPECT_TRUE(QFile::exists(nova + QStringLiteral("/fica.txt")))
            << "an existing folder is left alone";
    TGeral::CriaDiretorio(dir.filePath(QStringLiteral("falta/filho")));
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("falta"))).exists())
            << "only one level is created";

    const QString guid = TGeral::GerarGuid();
    // Upper-case digits in groups of 8, 4, 4, 4 and 12, anchored at both ends, so the braces that
    // QUuid::toString adds by default would fail the match.
    EXPECT_TRUE(QRegularExpression(
                        QStringLiteral(
                                "^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                        .match(guid)
                        .hasMatch())
            << guid.toStdString();
    EXPECT_NE(guid, TGeral::GerarGuid());
}

TEST_F(ArquivosTest, DeleteRecursivoTakesReadOnlyFilesAndNeverFollowsLinks) {
    const QString raiz = dir.filePath(QStringLiteral("apagar"));
    QDir().mkpath(raiz + QStringLiteral("/a/b"));
    writeFile(raiz + QStringLiteral("/a/b/somente-leitura.txt"), "x");
    QFile::setPermissions(raiz + QStringLiteral("/a/b/somente-leitura.txt"),
                          QFileDevice::ReadOwner);
    // On Linux, removing a file needs write permission on its folder, not on the file, so this is
    // the harder obstacle: the routine has to give the right back before it can empty a/b. It
    // comes after the file is written, as no file could be created in the folder afterwards.
    QFile::setPermissions(raiz + QStringLiteral("/a/b"),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Qt leaves dot files out of a folder listing unless they are asked for, and one left behind
    // would keep the folder from being removed.
    writeFile(raiz + QStringLiteral("/.oculto"), "x");
    const QString fora = dir.filePath(QStringLiteral("fora"));
    QDir().mkpath(fora);
    writeFile(fora + QStringLiteral("/precioso.txt"), "não apagar");
    // The link points to a folder outside the tree. It has to be removed itself, or raiz would not
    // be empty, but going through it would delete precioso.txt.
    ASSERT_TRUE(QFile::link(fora, raiz + QStringLiteral("/atalho")));

    EXPECT_TRUE(TGeral::DeleteRecursivo(raiz));
    EXPECT_FALSE(QFileInfo::exists(raiz));
    EXPECT_EQ(readAll(fora + QStringLiteral("/precioso.txt")), QByteArray("não apagar"));
    // A missing folder gives false here, while ApagaDiretorio below takes the same case without an
    // error.
    EXPECT_FALSE(TGeral::DeleteRecursivo(raiz)) << "a missing folder";

    QDir().mkpath(raiz + QStringLiteral("/x"));
    TGeral::ApagaDiretorio(raiz);
    EXPECT_FALSE(QFileInfo::exists(raiz));
    TGeral::ApagaDiretorio(raiz); // nothing to do, nothing raised
}

TEST_F(ArquivosTest, SelectDirectoryKeepsDirWhenCancelled) {
    QString pasta = QStringLiteral("/anterior");
    // An answer without a value stands for a cancelled dialog. The third argument is both input
    // and output, and must keep its old value in that case.
    dialogs->input(std::nullopt);
    EXPECT_FALSE(Local->SelectDirectory(QStringLiteral("Pasta do arquivo"), QString(), pasta));
    EXPECT_EQ(pasta, QStringLiteral("/anterior"));
    dialogs->input(QStringLiteral("/home/loja/remessa"));
    EXPECT_TRUE(Local->SelectDirectory(QStringLiteral("Pasta do arquivo"),
                                       QStringLiteral("/home/loja"), pasta));
    EXPECT_EQ(pasta, QStringLiteral("/home/loja/remessa"));
    // The cancelled call counts too, so the second one is at index 1.
    ASSERT_EQ(dialogs->inputs.size(), 2u);
    EXPECT_EQ(dialogs->inputs[1].kind, InputKind::Folder);
    EXPECT_EQ(dialogs->inputs[1].title, QStringLiteral("Pasta do arquivo"));
    EXPECT_EQ(dialogs->inputs[1].initial, QStringLiteral("/home/loja"));
}

// ------------------------------------------------------------ portal

TEST_F(ArquivosTest, AnexarArquivoSendsTheFieldsInOrderAndStopsAtTheFirstRefusal) {
    int seen = 0;
    // Counting the calls lets the handler fail the second request alone. The third file would be
    // accepted if it were sent, so two recorded requests show that the loop stopped.
    portal.setHandler([&seen](const fakes::HttpRequestRecord&) {
        ++seen;
        return seen == 2 ? FakeResponse::withStatus(500, "falhou") : FakeResponse::text("OK");
    });
    const QStringList arquivos{file(QStringLiteral("Relatório.xml"), "<primeiro/>"),
                               file(QStringLiteral("b.xml"), "<segundo/>"),
                               file(QStringLiteral("c.xml"), "<terceiro/>")};
    dialogs->answer(mrOk, QStringLiteral("EHttpError"));
    // The refusal is reported twice: first a dialog with the HTTP status, then an exception with
    // the general text. The exception's text has to be compared, hence the try block.
    try {
        Local->AnexarArquivo(arquivos, QStringLiteral("I"),
                             QStringLiteral("/ArquivosAnexados/Dexmora"));
        FAIL() << "no error raised";
    } catch (const ivelo::Exception& e) {
        EXPECT_EQ(e.Message(), kFalha);
    }
    ASSERT_EQ(dialogs->messages.size(), 1u);
    // Compared to the letter, including the lone \r between the two lines.
    EXPECT_EQ(dialogs->messages[0].text,
              QStringLiteral("Erro: EHttpError.\rMenssagem: HTTP/1.1 500 Internal Server Error"));
    EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Error);

    const auto reqs = portal.requests();
    ASSERT_EQ(reqs.size(), 2) << "the third file is not sent";
    const auto& first = reqs[0];
    EXPECT_EQ(first.method, QByteArray("POST"));
    EXPECT_EQ(first.path, QStringLiteral("/adm/Upload.aspx"));
    // The order counts as well as the names: the file comes first, then its name, the folder and
    // the operation.
    EXPECT_EQ(first.partNames(),
              (QList<QByteArray>{"File", "nmArquivo", "dsCaminho", "sgOperacao"}));
    // "Relatório.xml" arrives as "Relatorio.xml". The accent is dropped in the file part and in
    // nmArquivo alike, so the two names agree.
    EXPECT_EQ(first.parts[0].fileName, QStringLiteral("Relatorio.xml"));
    EXPECT_EQ(first.parts[0].contentType, QByteArray("application/octet-stream"));
    EXPECT_EQ(first.parts[0].data, QByteArray("<primeiro/>"));
    EXPECT_EQ(first.parts[1].text(), QStringLiteral("Relatorio.xml"));
    EXPECT_EQ(first.parts[2].text(), QStringLiteral("/ArquivosAnexados/Dexmora"));
    EXPECT_EQ(first.parts[3].text(), QStringLiteral("I"));
    EXPECT_EQ(reqs[1].parts[1].text(), QStringLiteral("b.xml"));

    portal.clearRequests();
    // An empty list is no error but gives false, and no request goes out. The record was cleared
    // above so that the count starts at zero.
    EXPECT_FALSE(Local->AnexarArquivo({}, QStringLiteral("I"),
                                      QStringLiteral("/ArquivosAnexados/Dexmora")));
    EXPECT_EQ(portal.requestCount(), 0);
}

TEST_F(ArquivosTest, PortalRefusesFilesAboveFiveMegabytes) {
    // 5 * 1024 * 1024 is 5242880 bytes. The handler refuses only what is larger, so a file of
    // exactly that size would pass, and the one of limite + 1 bytes is the smallest that fails.
    const qint64 limite = 5 * 1024 * 1024;
    portal.setHandler([limite](const fakes::HttpRequestRecord& r) {
        const auto* p = r.part("File");
        return p && p->data.size() > limite ? FakeResponse::withStatus(413)
                                            : FakeResponse::text("OK");
    });
    EXPECT_TRUE(Local->AnexarArquivo(
            {file(QStringLiteral("pequeno.xml"), QByteArray(1024 * 1024, 'a'))},
            QStringLiteral("I"), QStringLiteral("/ArquivosAnexados/Dexmora")));
    dialogs->answer(mrOk, QStringLiteral("413"));
    try {
        Local->AnexarArquivo({file(QStringLiteral("grande.xml"), QByteArray(limite + 1, 'a'))},
                             QStringLiteral("I"), QStringLiteral("/ArquivosAnexados/Dexmora"));
        FAIL() << "a refused upload passed as done";
    } catch (const ivelo::Exception& e) {
        EXPECT_EQ(e.Message(), kFalha);
    }
    EXPECT_EQ(portal.requestCount(), 2) << "the client leaves the size check to the portal";
}

TEST_F(ArquivosTest, EnviarAndApagaUseTheProtocolPage) {
    // Only the protocol page is given a reply, unlike AnexarArquivo, which posts to
    // /adm/Upload.aspx.
    portal.route("POST", QStringLiteral("/protocolo/Arquivos/Upload.aspx"),
                 FakeResponse::text("OK"));
    EXPECT_TRUE(Local->EnviarArquivo(
            file(QStringLiteral("local.pdf"), "%PDF"),
            QStringLiteral("/ArquivosAnexados/Dexmora/SolicitacaoGarantiaAnexos"),
            QStringLiteral("GAR_12.pdf"), QStringLiteral("I")));
    auto r = portal.lastRequest();
    EXPECT_EQ(r.partNames(), (QList<QByteArray>{"File", "nmArquivo", "dsCaminho", "sgOperacao"}));
    // The file on disk is local.pdf, but the portal sees only the third argument's name, in the
    // file part and in nmArquivo.
    EXPECT_EQ(r.parts[0].fileName, QStringLiteral("GAR_12.pdf"));
    EXPECT_EQ(r.parts[1].text(), QStringLiteral("GAR_12.pdf"));

    EXPECT_TRUE(Local->ApagaArquivo(QStringLiteral("/ArquivosAnexados/Dexmora/NFE_ENTRADA"),
                                    QStringLiteral("nota.xml")));
    r = portal.lastRequest();
    EXPECT_EQ(r.path, QStringLiteral("/protocolo/Arquivos/Upload.aspx"));
    // A deletion uses the same page and fields but has no File part, and its sgOperacao is "D"
    // where the upload sent "I".
    EXPECT_EQ(r.partNames(), (QList<QByteArray>{"nmArquivo", "dsCaminho", "sgOperacao"}));
    EXPECT_EQ(r.parts[0].text(), QStringLiteral("nota.xml"));
    EXPECT_EQ(r.parts[1].text(), QStringLiteral("/ArquivosAnexados/Dexmora/NFE_ENTRADA"));
    EXPECT_EQ(r.parts[2].text(), QStringLiteral("D"));

    // Setting the same route again replaces the earlier reply, so from here on the page answers
    // 404.
    portal.route("POST", QStringLiteral("/protocolo/Arquivos/Upload.aspx"),
                 FakeResponse::withStatus(404));
    dialogs->answer(mrOk, QStringLiteral("404 Not Found"));
    // Both routines show the 404 in a dialog, but then they differ: ApagaArquivo returns false,
    // while EnviarArquivo throws. A caller must handle each in its own way.
    EXPECT_FALSE(Local->ApagaArquivo(QStringLiteral("/ArquivosAnexados/Dexmora"),
                                     QStringLiteral("nota.xml")));
    dialogs->answer(mrOk, QStringLiteral("404 Not Found"));
    EXPECT_THROW(Local->EnviarArquivo(file(QStringLiteral("x.pdf"), "x"),
                                      QStringLiteral("/ArquivosAnexados/Dexmora"),
                                      QStringLiteral("x.pdf"), QStringLiteral("I")),
                 ivelo::Exception);
}

TEST_F(ArquivosTest, UnreachablePortalReachesTheCaller) {
    quint16 porta;
    {
        // The server takes a port and gives it up at the end of the block. That leaves an address
        // where nothing listens, so the connection itself fails instead of bringing an HTTP
        // status.
        FakeHttpServer gone;
        porta = gone.port();
    }
    env.set("IVELO_WEBSERVER", QStringLiteral("http://127.0.0.1:%1").arg(porta).toUtf8());
    // A connection failure is passed on as net::TransferError by both routines, without the dialog
    // that a refused status brings. The empty message list at the end checks this.
    EXPECT_THROW(Local->ApagaArquivo(QStringLiteral("/ArquivosAnexados/Dexmora"),
                                     QStringLiteral("nota.xml")),
                 net::TransferError);
    EXPECT_THROW(Local->AnexarArquivo({file(QStringLiteral("a.xml"), "a")}, QStringLiteral("I"),
                                      QStringLiteral("/ArquivosAnexados/Dexmora")),
                 net::TransferError);
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(ArquivosTest, HostileNamesNeverLeaveTheirFolder) {
    // The portal would say OK to anything, so a refusal below can only come from the client. The
    // request count of zero further down confirms that no name was sent first and checked later.
    portal.route("*", QStringLiteral("*"), FakeResponse::text("OK"));
    // Covers parent steps with either slash, an absolute path, a subfolder, a bare "..", a drive
    // prefix and a null name. Two routines that send and the one that builds a local path must
    // turn each of them down.
    for (const QString& nome : {QStringLiteral("../web.config"), QStringLiteral("/etc/passwd"),
                                QStringLiteral("sub/x.xml"), QStringLiteral("..\\x.xml"),
                                QStringLiteral(".."), QStringLiteral("C:x.xml"), QString()}) {
        EXPECT_THROW(Local->ApagaArquivo(QStringLiteral("/ArquivosAnexados/Dexmora"), nome),
                     ivelo::Exception)
                << nome.toStdString();
        EXPECT_THROW(Local->EnviarArquivo(file(QStringLiteral("ok.xml"), "x"),
                                          QStringLiteral("/ArquivosAnexados/Dexmora"), nome,
                                          QStringLiteral("I")),
                     ivelo::Exception)
                << nome.toStdString();
        EXPECT_THROW(TGeral::CaminhoSeguro(dir.path(), nome), ivelo::Exception)
                << nome.toStdString();
    }
    // The file name is harmless here; it is the folder that climbs out, so the folder is checked
    // too.
    EXPECT_THROW(Local->ApagaArquivo(QStringLiteral("/ArquivosAnexados/../adm"),
                                     QStringLiteral("x.xml")),
                 ivelo::Exception);
    // Unlike a file name, this argument may contain a subfolder, as the NFE_ENTRADA example below
    // shows, but it may neither climb out nor be absolute.
    EXPECT_THROW(Local->URLAnexo(QStringLiteral("../../adm/Upload.aspx")), ivelo::Exception);
    EXPECT_THROW(Local->URLAnexo(QStringLiteral("/etc/passwd")), ivelo::Exception);
    EXPECT_EQ(portal.requestCount(), 0);

    // The blank becomes %20 and "#" becomes %23, while the slash stays. Left as it is, "#1.xml"
    // would count as the URL's fragment and would not be part of the requested path.
    EXPECT_EQ(Local->URLAnexo(QStringLiteral("NFE_ENTRADA/nota fiscal #1.xml")),
              portal.url(QStringLiteral(
                      "/ArquivosAnexados/Dexmora/NFE_ENTRADA/nota%20fiscal%20%231.xml")));
    EXPECT_EQ(TGeral::CaminhoSeguro(QStringLiteral("/tmp/anexos"), QStringLiteral("nota.xml")),
              QStringLiteral("/tmp/anexos/nota.xml"));
}

TEST(NomeArquivoLimpo, EveryNameIsBoundedAndStaysReadable) {
    struct Caso {
        const char* nome;
        QString entrada;
        // Counted in UTF-16 units, as QString::size() does, not in bytes or visible characters.
        int maximo;
        QString esperado; // empty: only the bounds are checked
    };
    // 404 characters against a limit of 120: the four of ".pdf" are kept, so 116 of the letters
    // remain.
    const QString longo = QString(400, QLatin1Char('a')) + QStringLiteral(".pdf");
    // Here the byte limit decides, not the limit of 250. Each letter takes two bytes in UTF-8, so
    // 255 bytes less four for ".pdf" leave room for 125 letters, 254 bytes in all.
    const QString acentos = QString(200, QChar(0x00e7)) + QStringLiteral(".pdf");
    QString risonhos = QStringLiteral("a");
    // Each face takes two UTF-16 units. With a limit of 20, the "a" and ".png" leave 15 units,
    // enough for seven faces; the result has 19 units because an eighth would have to be cut in
    // half.
    for (int i = 0; i < 100; ++i) risonhos += QString::fromUcs4(U"\U0001F642", 1);
    risonhos += QStringLiteral(".png");
    // Separators and characters Windows refuses turn into blanks, and a run of blanks shrinks to
    // one, so "../../etc/passwd" gives "etc passwd". Invisible characters vanish, and so do
    // control characters other than tabs and line breaks. Device names get an underscore in front,
    // judged by the part before the first dot and without regard to case: "NUL.tar.gz" changes,
    // "COM10.pdf" does not.
    const Caso casos[] = {
            {"a plain name", QStringLiteral("nota fiscal.pdf"), 120,
             QStringLiteral("nota fiscal.pdf")},
            {"accents stay", QStringLiteral("Armação José.jpg"), 120,
             QStringLiteral("Armação José.jpg")},
            {"folders climbing out", QStringLiteral("../../etc/passwd"), 120,
             QStringLiteral("etc passwd")},
            {"a Windows path", QStringLiteral("C:\\Users\\loja\\nota.pdf"), 120,
             QStringLiteral("C Users loja nota.pdf")},
            {"characters Windows refuses", QStringLiteral("a<b>c:d\"e|f?g*h.pdf"), 120,
             QStringLiteral("a b c d e f g h.pdf")},
            {"a device name", QStringLiteral("CON"), 120, QStringLiteral("_CON")},
            {"a device name with an extension", QStringLiteral("con.txt"), 120,
             QStringLiteral("_con.txt")},
            {"a device name with two extensions", QStringLiteral("NUL.tar.gz"), 120,
             QStringLiteral("_NUL.tar.gz")},
            {"a port device", QStringLiteral("COM1.pdf"), 120, QStringLiteral("_COM1.pdf")},
            {"a printer device", QStringLiteral("lpt9"), 120, QStringLiteral("_lpt9")},
            {"a superscript port", QStringLiteral("COM¹.jpg"), 120, QStringLiteral("_COM¹.jpg")},
            {"a device followed by a blank", QStringLiteral("aux .pdf"), 120,
             QStringLiteral("_aux .pdf")},
            {"PRN", QStringLiteral("prn.png"), 120, QStringLiteral("_prn.png")},
            {"not a device: longer", QStringLiteral("CONSOLE.pdf"), 120,
             QStringLiteral("CONSOLE.pdf")},
            {"not a device: two digits", QStringLiteral("COM10.pdf"), 120,
             QStringLiteral("COM10.pdf")},
            {"a right-to-left override",
             QStringLiteral("fatura") + QChar(0x202e) + QStringLiteral("fdp.exe"), 120,
             QStringLiteral("faturafdp.exe")},
            {"zero-width and byte-order marks",
             QChar(0xfeff) + QStringLiteral("a") + QChar(0x200b) + QStringLiteral("b.pdf"), 120,
             QStringLiteral("ab.pdf")},
            {"isolates and marks",
             QChar(0x2066) + QStringLiteral("x") + QChar(0x200f) + QChar(0x2069) +
                     QStringLiteral(".png"),
             120, QStringLiteral("x.png")},
            {"a NUL and a bell",
             QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(7) +
                     QStringLiteral(".png"),
             120, QStringLiteral("ab.png")},
            {"line breaks and tabs are blanks", QStringLiteral("a\tb\nc\r\nd.png"), 120,
             QStringLiteral("a b c d.png")},
            {"a line separator is a blank",
             QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b.png"), 120,
             QStringLiteral("a b.png")},
            {"leading and trailing dots and blanks", QStringLiteral("  ..oculto.pdf.  "), 120,
             QStringLiteral("oculto.pdf")},
            {"nothing usable", QStringLiteral("...."), 120, QStringLiteral("arquivo")},
            {"only invisible characters", QString(QChar(0x202e)) + QChar(0x200b), 120,
             QStringLiteral("arquivo")},
            {"empty", QString(), 120, QStringLiteral("arquivo")},
            {"a long name keeps its extension", longo, 120,
             QString(116, QLatin1Char('a')) + QStringLiteral(".pdf")},
            {"two-byte letters stay within 255 bytes", acentos, 250,
             QString(125, QChar(0x00e7)) + QStringLiteral(".pdf")},
            {"a pair of surrogates is never split", risonhos, 20,
             QStringLiteral("a") +
                     QString::fromUcs4(U"\U0001F642\U0001F642\U0001F642\U0001F642\U0001F642"
                                       U"\U0001F642\U0001F642",
                                       7) +
                     QStringLiteral(".png")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString n = TGeralArquivos::NomeArquivoLimpo(c.entrada, c.maximo);
        if (!c.esperado.isEmpty()) EXPECT_EQ(n, c.esperado);
        EXPECT_LE(n.size(), c.maximo);
        // 255 bytes is the usual limit for one name on Linux file systems, whatever maximum the
        // caller passes.
        EXPECT_LE(n.toUtf8().size(), 255);
        // Half a surrogate pair has no UTF-8 form and would come back as a replacement character,
        // so the round trip would differ.
        EXPECT_EQ(QString::fromUtf8(n.toUtf8()), n) << "no half of a surrogate pair";
        // Ties the two functions together: whatever NomeArquivoLimpo returns, NomeArquivoSeguro
        // must accept.
        EXPECT_TRUE(TGeralArquivos::NomeArquivoSeguro(n)) << n.toStdString();
        EXPECT_FALSE(n.startsWith(QLatin1Char('.')) || n.endsWith(QLatin1Char('.')) ||
                     n.endsWith(QLatin1Char(' ')));
        // This Unicode category holds the direction overrides, zero-width characters and
        // byte-order mark used in the cases above.
        for (QChar ch : n) EXPECT_NE(ch.category(), QChar::Other_Format) << n.toStdString();
    }
    // The third argument replaces "arquivo" as the name given when nothing usable is left.
    EXPECT_EQ(TGeralArquivos::NomeArquivoLimpo(QString(), 120, QStringLiteral("Padrao.pdf")),
              QStringLiteral("Padrao.pdf"));
}

TEST_F(ArquivosTest, PlainHttpPortalOnlyWhenTheSettingsAllowIt) {
    // Overrides the value from SetUp; the guard now holds two entries for this name and undoes
    // both.
    env.set("IVELO_ALLOWPLAINHTTP", "0");
    portal.route("*", QStringLiteral("*"), FakeResponse::text("OK"));
    // The same refusal reaches the caller in three ways: AnexarArquivo throws, VerificaArquivo
    // just returns false, and BaixarArquivo shows a dialog and returns false.
    EXPECT_THROW(Local->AnexarArquivo({file(QStringLiteral("a.xml"), "a")}, QStringLiteral("I"),
                                      QStringLiteral("/ArquivosAnexados/Dexmora")),
                 net::ProtocolError);
    EXPECT_FALSE(Local->VerificaArquivo(Local->URLAnexo(QStringLiteral("a.xml"))));
    dialogs->answer(mrOk, QStringLiteral("http"));
    EXPECT_FALSE(Local->BaixarArquivo(Local->URLAnexo(QStringLiteral("a.xml")),
                                      dir.filePath(QStringLiteral("a.xml"))));
    EXPECT_EQ(portal.requestCount(), 0);
}

TEST_F(ArquivosTest, BaixarArquivoWithAndWithoutLength) {
    QByteArray xml = "<nfeProc>";
    // Makes a body of about 389 thousand bytes, too large to count on arriving in one read. The
    // running number makes each element different, so a lost or swapped block would show in the
    // comparison.
    for (int i = 0; i < 20000; ++i) xml += "<det nItem=\"" + QByteArray::number(i) + "\"/>";
    xml += "</nfeProc>";
    FakeResponse comTamanho = FakeResponse::text(xml);
    FakeResponse semTamanho = FakeResponse::text(xml);
    // Without a length the client can't know the size in advance, so it must neither fail nor cut
    // the file short.
    semTamanho.contentLength = false;
    portal.route("GET", QStringLiteral("/ArquivosAnexados/Dexmora/NFE_ENTRADA/com.xml"),
                 comTamanho);
    portal.route("GET", QStringLiteral("/ArquivosAnexados/Dexmora/NFE_ENTRADA/sem.xml"),
                 semTamanho);

    for (const QString& nome : {QStringLiteral("com.xml"), QStringLiteral("sem.xml")}) {
        const QString destino = dir.filePath(nome);
        // An older file is already in place, so a successful download has to replace it entirely.
        writeFile(destino, "antigo");
        EXPECT_TRUE(Local->BaixarArquivo(Local->URLAnexo(QStringLiteral("NFE_ENTRADA/") + nome),
                                         destino))
                << nome.toStdString();
        EXPECT_EQ(readAll(destino), xml) << nome.toStdString();
        EXPECT_TRUE(Local->VerificaArquivo(Local->URLAnexo(QStringLiteral("NFE_ENTRADA/") + nome)));
    }
    // Callers that join the folder address and a name with blanks still reach the file.
    portal.route("GET", QStringLiteral("/ArquivosAnexados/Dexmora/nota fiscal.xml"), comTamanho);
    EXPECT_TRUE(Local->BaixarArquivo(Local->DiretorioAnexos + QStringLiteral("nota fiscal.xml"),
                                     dir.filePath(QStringLiteral("nf.xml"))));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("nf.xml"))), xml);
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(ArquivosTest, FailedDownloadsShowTheErrorAndKeepTheFile) {
    const QString destino = dir.filePath(QStringLiteral("nota.xml"));
    writeFile(destino, "antigo");
    dialogs->answer(mrOk, QStringLiteral("HTTP/1.1 404 Not Found"));
    EXPECT_FALSE(Local->BaixarArquivo(Local->URLAnexo(QStringLiteral("falta.xml")), destino));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Information);
    // The old content must outlive the failed download, so the target must not be emptied before
    // the reply is known to be good.
    EXPECT_EQ(readAll(destino), QByteArray("antigo"));
    EXPECT_FALSE(Local->VerificaArquivo(Local->URLAnexo(QStringLiteral("falta.xml"))));
    // A failed connection also counts as "not there" and gives false, where ApagaArquivo lets the
    // error through.
    EXPECT_FALSE(Local->VerificaArquivo(QStringLiteral("http://127.0.0.1:1/nada.xml")));

    portal.route("GET", QStringLiteral("/ArquivosAnexados/Dexmora/ok.xml"),
                 FakeResponse::text("x"));
    dialogs->answer(mrOk, QStringLiteral("inválido"));
    // The portal does have this file, so only the target path, which climbs out through "..", can
    // cause the failure.
    EXPECT_FALSE(Local->BaixarArquivo(Local->URLAnexo(QStringLiteral("ok.xml")),
                                      dir.path() + QStringLiteral("/../fora.xml")));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/../fora.xml")));
    // The list keeps growing through the test: one dialog for the 404 and one for the path. The
    // VerificaArquivo calls in between added none.
    EXPECT_EQ(dialogs->messages.size(), 2u);
}

// ------------------------------------------------------------ FTP

TEST_F(ArquivosTest, FtpRoutines) {
    fakes::FakeFtpServer ftp;
    ASSERT_TRUE(ftp.running()) << ftp.error().toStdString();
    QDir(ftp.root()).mkpath(QStringLiteral("pub"));
    const QString servidor = QStringLiteral("127.0.0.1:%1").arg(ftp.port());
    const QString user = ftp.config().user, senha = ftp.config().password;

    // Both files go to the same target name in list order, so overwriting is part of the routine's
    // normal work and the order decides which content remains.
    EXPECT_TRUE(Local->FTPAnexar({file(QStringLiteral("um.txt"), "primeiro"),
                                  file(QStringLiteral("dois.txt"), "segundo")},
                                 QStringLiteral("destino.txt"), servidor, user, senha,
                                 QStringLiteral("pub")));
    EXPECT_EQ(readAll(ftp.root() + QStringLiteral("/pub/destino.txt")), QByteArray("segundo"))
            << "each file replaces the previous";

    EXPECT_TRUE(Local->FTPBaixar(QStringLiteral("destino.txt"),
                                 dir.filePath(QStringLiteral("baixado.txt")), servidor, user, senha,
                                 QStringLiteral("pub")));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("baixado.txt"))), QByteArray("segundo"));
    EXPECT_TRUE(Local->FTPDeletar(servidor, user, senha, QStringLiteral("pub"),
                                  QStringLiteral("destino.txt")));
    EXPECT_FALSE(QFile::exists(ftp.root() + QStringLiteral("/pub/destino.txt")));

    dialogs->answer(mrOk, QStringLiteral("Erro: "));
    // Relies on the deletion just above: the file is gone, so the download fails and shows a
    // dialog.
    EXPECT_FALSE(Local->FTPBaixar(QStringLiteral("destino.txt"),
                                  dir.filePath(QStringLiteral("x.txt")), servidor, user, senha,
                                  QStringLiteral("pub")));
    // This is the first dialog of the test, which also shows that the three successful calls
    // before it raised none.
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].text.contains(QStringLiteral("!\rMensagem: ")))
            << dialogs->messages[0].text.toStdString();

    dialogs->answer(mrOk, QStringLiteral("Erro: "));
    EXPECT_FALSE(Local->FTPDeletar(servidor, user, QStringLiteral("senha-errada-123"),
                                   QStringLiteral("pub"), QStringLiteral("x.txt")));
    // back() is the newest dialog, the one for the failed login. A server's or library's error
    // text may end up in it, but the password must not.
    EXPECT_FALSE(dialogs->messages.back().text.contains(QStringLiteral("senha-errada-123")));

    dialogs->answer(mrOk, QStringLiteral("EProtocolError"));
    EXPECT_FALSE(Local->FTPAnexar({file(QStringLiteral("a.txt"), "a")},
                                  QStringLiteral("../fora.txt"), servidor, user, senha,
                                  QStringLiteral("pub")));
    // "../fora.txt" seen from pub would land in the server's root, so that is where the test looks
    // for a stray file.
    EXPECT_FALSE(QFile::exists(ftp.root() + QStringLiteral("/fora.txt")));
}
