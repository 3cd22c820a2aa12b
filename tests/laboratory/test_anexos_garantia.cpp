// The attachments of a warranty request: the names, size texts and
// addresses they are kept under, the viewer's turns and zoom, and the
// exchange with the maker's portal (a fake over TLS) from the "Anexos" page:
// upload, deletion, download, errors, slow answers and hostile names.
#include "AmbienteTeste.h"
#include "PosVendaTest.h"
#include "fakes/FakePortal.h"
#include "laboratory/aftersale/AbaAnexosGarantia.h"
#include "laboratory/aftersale/AnexosGarantia.h"
#include "laboratory/aftersale/ufrmVisualizaArquivo.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace garantias;

namespace {

// Equal sizes give equal bytes, which lets tests compare a stored file with a newly made picture.
// The default is not square, so a quarter turn would show in its size.
QByteArray pngTeste(int largura = 4, int altura = 2) {
    QImage i(largura, altura, QImage::Format_RGB32);
    i.fill(Qt::red);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    i.save(&buf, "PNG");
    return b;
}

// Made once: a PDF carries the second it was written, so two makings a
// second apart differ and a download would seem to bring other bytes.
QByteArray pdfTeste() {
    static const QByteArray pdf = [] {
        QByteArray b;
        QBuffer buf(&b);
        buf.open(QIODevice::WriteOnly);
        {
            // The inner block ends the painter and then the writer before the bytes are returned,
            // in reverse order of declaration. The PDF is complete only once painting has ended.
            QPdfWriter w(&buf);
            QPainter p(&w);
            p.drawText(100, 100, u"garantia"_s);
        }
        return b;
    }();
    return pdf;
}

// Replaces the content of an existing file. The file is closed on return, so the caller can read
// it at once, but a failed open returns only from here and the test goes on.
void gravaArquivoTeste(const QString& caminho, const QByteArray& dados) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

// ------------------------------------------------------------------ tables

TEST(AnexosGarantiaTextos, SizeTextFollowsThePatternOfEachUnit) {
    struct Caso {
        const char* nome;
        qint64 bytes;
        const char16_t* esperado;
    };
    // A unit begins only above its bound: 1024 is still bytes and 1025 is already KB. Decimals are
    // rounded to two and trailing zeros dropped: 1536 / 1024 gives 1,5, and (1048576 + 349525) /
    // 1048576 gives 1,33. The sizes above 2147483647 do not fit in 32 signed bits and would turn
    // negative there.
    const Caso casos[] = {
            {"zero has nothing before the word", 0, u" bytes"},
            {"missing file", -1, u"-1 bytes"},
            {"1024 is still bytes", 1024, u"1024 bytes"},
            {"1025 is one kilobyte", 1025, u"1 KB"},
            {"a half keeps one decimal", 1536, u"1,5 KB"},
            {"below one has no leading zero", 1048576 + 1, u"1 MB"},
            {"two decimals, rounded", 1024 * 1024 + 1024 * 1024 / 3, u"1,33 MB"},
            {"one GiB is still megabytes", 1073741824LL, u"1024 MB"},
            {"above 2 GiB stays positive", 2147483648LL + 1073741824LL, u"3 GB"},
            {"just above 2 GiB", 2147483649LL, u"2 GB"},
            {"rounding carries into the whole", 1073741824LL * 2 - 1, u"2 GB"},
    };
    // All the cases share one check, so the case's name goes into the message to tell which one
    // failed.
    for (const Caso& c : casos)
        EXPECT_EQ(anexos::TextoTamanho(c.bytes), QString::fromUtf16(c.esperado)) << c.nome;
}

TEST(AnexosGarantiaTextos, StoredNameIsTheServerTimeAndTheCleanedBaseName) {
    // The prefix is two digits each for year, month, day, hour, minute and second, then three for
    // the milliseconds: 260316, 100507 and 089. The 89 is padded to keep the length fixed.
    const QDateTime quando(QDate(2026, 3, 16), QTime(10, 5, 7, 89));
    struct Caso {
        const char* nome;
        QString arquivo;
        QString esperado;
    };
    // Only what follows the last slash or backslash counts. Accents are then reduced to plain
    // letters, and blanks, brackets, quotes and control characters are dropped, while the case of
    // letters stays. A leading dot goes too, and when nothing is left the name becomes "arquivo".
    const Caso casos[] = {
            {"accents, spaces and brackets", u"/home/loja/Foto da armação (1).JPG"_s,
             u"260316100507089-Fotodaarmacao1.JPG"_s},
            {"folders climbing out", u"../../etc/passwd"_s, u"260316100507089-passwd"_s},
            {"a Windows path", u"C:\\Users\\loja\\..\\nota fiscal.pdf"_s,
             u"260316100507089-notafiscal.pdf"_s},
            {"a hidden file", u".bashrc"_s, u"260316100507089-bashrc"_s},
            {"control characters and quotes", u"\u0007ev'il\n\".png"_s,
             u"260316100507089-evil.png"_s},
            {"nothing usable", u"(((   )))"_s, u"260316100507089-arquivo"_s},
            {"dots only", u"...."_s, u"260316100507089-arquivo"_s},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(anexos::NomeArmazenado(quando, c.arquivo), c.esperado) << c.nome;
    // Uncut, this name would have 16 + 400 + 4 = 420 characters. The cut has to come out of the
    // base name, so that the extension survives.
    const QString longo = anexos::NomeArmazenado(quando, QString(400, u'a') + u".pdf"_s);
    EXPECT_LE(longo.size(), 250) << "the column holds 250";
    EXPECT_TRUE(longo.endsWith(u".pdf"_s));
}

// Needs neither tables nor a portal, only the variable that holds the address. That address has a
// port and a final slash, so the expected texts also show that the slash is not doubled when a
// path is joined to it.
class AnexosEnderecos : public ::testing::Test {
protected:
    void SetUp() override { ambiente.define("IVELO_WEBSERVER", "https://portal.example:8443/"); }
    AmbienteTeste ambiente;
};

TEST_F(AnexosEnderecos, AddressesAreEncodedWholeAndWholeHttpsAddressesKept) {
    const QString pasta =
            u"https://portal.example:8443/ArquivosAnexados/Dexmora/SolicitacaoGarantiaAnexos/"_s;
    EXPECT_EQ(anexos::PastaPublica(), pasta);
    EXPECT_EQ(anexos::PaginaUpload(), u"https://portal.example:8443/adm/Upload.aspx"_s);
    struct Caso {
        const char* nome;
        QString nmArquivo;
        QString esperado;
    };
    // A stored name is a single piece of the path, so characters with a meaning in addresses are
    // encoded: a bare # would start a fragment and a bare ? a query. The percent sign itself
    // becomes %25, and an accented letter is encoded as its two UTF-8 bytes, as in %C3%A7.
    const Caso casos[] = {
            {"spaces", u"2603-foto da haste.jpg"_s, pasta + u"2603-foto%20da%20haste.jpg"_s},
            {"reserved characters", u"a#b?c&d%e+f.pdf"_s, pasta + u"a%23b%3Fc%26d%25e%2Bf.pdf"_s},
            {"accents", u"armação.png"_s, pasta + u"arma%C3%A7%C3%A3o.png"_s},
            {"a whole https address", u"https://cdn.example/x/laudo.pdf"_s,
             u"https://cdn.example/x/laudo.pdf"_s},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(anexos::EnderecoArquivo(c.nmArquivo), c.esperado) << c.nome;
    // A stored name has no folders, so a slash is refused unless the whole text is an https
    // address. The name httpsfoo.jpg shows that beginning with the letters https is not enough.
    for (const QString& recusado :
         {u"../fora.jpg"_s, u"pasta/x.jpg"_s, u"http://outro/x.jpg"_s, u"httpsfoo.jpg"_s, u""_s})
        EXPECT_THROW(anexos::EnderecoArquivo(recusado), ivelo::Exception) << recusado.toStdString();
}

TEST_F(AnexosEnderecos, OnlyThePortalsOwnHostIsViewed) {
    struct Caso {
        QString url;
        bool esperado;
    };
    // Scheme, host and port all have to match. Without a port https means 443, which is not 8443,
    // and a host that merely begins with the portal's name is another host. Upper and lower case
    // make no difference in the host, and an address carrying a user name is refused even on the
    // right one.
    const Caso casos[] = {
            {u"https://portal.example:8443/ArquivosAnexados/x.jpg"_s, true},
            {u"https://PORTAL.example:8443/a.pdf"_s, true},
            {u"https://portal.example/a.pdf"_s, false},
            {u"http://portal.example:8443/a.pdf"_s, false},
            {u"https://portal.example.evil:8443/a.pdf"_s, false},
            {u"https://user@portal.example:8443/a.pdf"_s, false},
            {u"https://cdn.example/a.pdf"_s, false},
            {u"file:///etc/passwd"_s, false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(anexos::NoPortal(c.url), c.esperado) << c.url.toStdString();
}

TEST(VisualizaArquivoEstado, TurnsAddUpAndZoomStaysWithinItsLimits) {
    // One value for each button of the viewer, so that a case reads as a series of clicks.
    enum Acao { D, E, Mais, Menos, Redefine, Padrao };
    struct Caso {
        const char* nome;
        std::vector<Acao> acoes;
        // The angle is the running sum and may be negative, while the rotation is the same turn
        // brought into the range 0 to 270. Three left turns give -270, and -270 + 360 = 90.
        int angulo;
        int rotacao;
        int zoom;
    };
    // A whole turn counts as 0 and not 360, so the fifth right turn is 90 again. Zoom starts at
    // 100 and moves in steps of 10.
    const Caso casos[] = {
            {"three right turns", {D, D, D}, 270, 270, 100},
            {"the fourth turn is a whole turn", {D, D, D, D}, 0, 0, 100},
            {"after a whole turn it starts again from 90", {D, D, D, D, D}, 90, 90, 100},
            {"left turns", {E, E, E}, -270, 90, 100},
            {"left after right undoes it", {D, E}, 0, 0, 100},
            {"right, right, left", {D, D, E}, 90, 90, 100},
            {"zoom in", {Mais, Mais}, 0, 0, 120},
            {"zoom out", {Menos}, 0, 0, 90},
            {"reset keeps the turn", {D, Mais, Redefine}, 90, 90, 100},
            {"default view resets both", {D, Mais, Padrao}, 0, 0, 100},
    };
    for (const Caso& c : casos) {
        // Each case starts from a new state, so no turn or zoom carries over from the case before.
        EstadoVisualizacao e;
        for (Acao a : c.acoes) {
            switch (a) {
            case D: e.GiraDireita(); break;
            case E: e.GiraEsquerda(); break;
            case Mais: e.ZoomMais(); break;
            case Menos: e.ZoomMenos(); break;
            case Redefine: e.ZoomRedefinir(); break;
            case Padrao: e.Padrao(); break;
            }
        }
        EXPECT_EQ(e.Angulo, c.angulo) << c.nome;
        EXPECT_EQ(e.Rotacao(), c.rotacao) << c.nome;
        EXPECT_EQ(e.ZoomAtual, c.zoom) << c.nome;
    }
    EstadoVisualizacao limite;
    // ZoomMais returns false when it can go no further, and that is what ends the loop. From 100
    // to 1000 it takes ninety steps of 10.
    while (limite.ZoomMais()) {}
    EXPECT_EQ(limite.ZoomAtual, 1000);
    EXPECT_FALSE(limite.ZoomMais()) << "at 1000 a click changes nothing";
    EXPECT_TRUE(limite.ZoomMenos());
    EXPECT_EQ(limite.ZoomAtual, 990);
    // From 990 down to 10 there are 98 steps. The loop depends on ZoomMenos returning false at the
    // lower limit.
    while (limite.ZoomMenos()) {}
    EXPECT_EQ(limite.ZoomAtual, 10);
    // A picture of 4 by 2 turned by 90 is 2 by 4, and at 200 percent 4 by 8. Zoom alone would give
    // 8 by 4, so the size proves both steps.
    const QImage girada = EstadoVisualizacao{90, 200}.Aplica(QImage(4, 2, QImage::Format_RGB32));
    EXPECT_EQ(girada.size(), QSize(4, 8)) << "turned a quarter, then doubled";
}

// The kind is decided from the address alone. The extension is compared without regard to case,
// and a query behind it does not hide it.
TEST(VisualizaArquivoEstado, PdfAddressesAreKnownByTheirName) {
    EXPECT_TRUE(TfrmVisualizaArquivo::EnderecoDePdf(u"https://p/a.pdf"_s));
    EXPECT_TRUE(TfrmVisualizaArquivo::EnderecoDePdf(u"https://p/A.PDF"_s));
    EXPECT_TRUE(TfrmVisualizaArquivo::EnderecoDePdf(u"https://p/a.pdf?v=1"_s));
    EXPECT_FALSE(TfrmVisualizaArquivo::EnderecoDePdf(u"https://p/a.jpg"_s));
}

// ------------------------------------------------------------------ the portal

class AnexosPortal : public PosVendaTest {
protected:
    // The variables are set before the page is made and before anything is sent, so the client
    // finds the fake portal, its certificate authority and the account from the first request on.
    void SetUp() override {
        PosVendaTest::SetUp();
        if (HasFatalFailure()) return;
        // The address defined next comes from the running fake, so nothing after this makes sense
        // unless it started.
        ASSERT_TRUE(portal.ok()) << portal.error().toStdString();
        ambiente.define("IVELO_WEBSERVER", portal.baseUrl().toUtf8());
        ambiente.define("IVELO_EXTRACAFILE", fakes::FakePortal::caFile().toUtf8());
        ambiente.define("IVELO_ALLOWPLAINHTTP", "1"); // the attachments stay on https regardless
        ambiente.define("IVELO_PORTALUSER", "portal-garantias");
        ambiente.define("IVELO_PORTALPASSWORD", "segredo-do-portal");
        // Long enough for the upload that a later test delays by 1500 to finish. The test of the
        // late answer lowers it to 1.
        ambiente.define("IVELO_NETTIMEOUT", "20");
        // The fake demands the same account that the variables give the client. The refused
        // account case breaks this pair by demanding another.
        portal.exigeConta(u"portal-garantias"_s, u"segredo-do-portal"_s);
        // Deletion depends on OpExcluir, so the page's user is given it.
        logaCom({OpExcluir}, u"LOJISTA"_s);
        // Replaces the time set by the base fixture. With no milliseconds, every name stored by
        // these uploads begins with 260316100507000.
        setClock(QDateTime(QDate(2026, 3, 16), QTime(10, 5, 7)));
        idSolicitacao = solicitacaoGarantia();
        // A second request, for rows that do not belong to the one the page shows.
        outra = solicitacaoGarantia();
        aba = std::make_unique<TAbaAnexosGarantia>();
        // Records the address in place of opening a viewer, so a test can compare what would have
        // been shown.
        aba->AbreVisualizador = [this](const QString& url) { abertos << url; };
        aba->setSolicitacao(idSolicitacao);
    }
    // The counter is raised before it is used, so each request has a product of its own: the two
    // made by SetUp get A1 and A2.
    int solicitacaoGarantia() {
        const int p = produto(u"A%1"_s.arg(++produtos), u"ARMACAO"_s);
        return novo(u"INSERT INTO comSolicitacaoGarantia (idStatus, idTipoSolicitacao, idProduto, "
                    u"idUsuario, dtRegistro) "
                    "VALUES (1, 2, :p, :u, :d) RETURNING idSolicitacao"_s,
                    {{u"p"_s, p},
                     {u"u"_s, Local->idUsuario},
                     {u"d"_s, QDateTime(QDate(2026, 3, 16), QTime(9, 0))}})
                .toInt();
    }
    QString arquivo(const QString& nome, const QByteArray& dados) {
        const QString c = pasta.filePath(nome);
        gravaArquivoTeste(c, dados);
        return c;
    }
    // Counts in the table and not in the page's list, since the two could differ after an error.
    int linhas(int s) {
        return scalar(u"SELECT COUNT(*) FROM comArquivoSolicitacaoGarantia WHERE idSolicitacao = :s"_s,
                      {{u"s"_s, s}})
                .toInt();
    }
    // Writes the row only: the portal has no such file until the test publishes one. The name is
    // kept exactly as given, which lets a test store names that an upload would have cleaned.
    int anexa(int s, const QString& nome) {
        return novo(u"INSERT INTO comArquivoSolicitacaoGarantia (nmArquivo, dsTamanho, "
                    u"idSolicitacao, idUsuarioEnvio, dtEnviado) "
                    "VALUES (:n, '10 KB', :s, :u, :d) RETURNING idArquivo"_s,
                    {{u"n"_s, nome},
                     {u"s"_s, s},
                     {u"u"_s, Local->idUsuario},
                     {u"d"_s, QDateTime(QDate(2026, 3, 15), QTime(8, 0))}})
                .toInt();
    }
    // The path has to be queued before the click, because the page asks for the file while the
    // click is being handled. An answer to an expected message is queued beforehand for the same
    // reason.
    void anexaPeloBotao(const QString& caminho) {
        dialogs->input(caminho);
        aba->btnAnexoClick();
    }
    // Matches the text of the first column and silently passes over names that are not listed.
    // Rows written by anexa can be selected only after Lista has read them.
    void seleciona(const QStringList& nomes) {
        aba->lvDocumentos->clearSelection();
        for (int i = 0; i < aba->lvDocumentos->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = aba->lvDocumentos->topLevelItem(i);
            if (nomes.contains(it->text(0))) {
                it->setSelected(true);
                // Makes the item current with a plain Select, which keeps the items already
                // selected, so one call can select several names.
                aba->lvDocumentos->setCurrentItem(it, 0, QItemSelectionModel::Select);
            }
        }
    }
    // The folder already ends in a slash, so the name is simply added. The result is the path by
    // which the fake knows the file.
    static QString pastaPortal(const QString& nome) { return anexos::PastaPortal + nome; }

    fakes::FakePortal portal;
    AmbienteTeste ambiente;
    QTemporaryDir pasta;
    // Declared after the portal, the variables and the folder, and so destroyed before them.
    std::unique_ptr<TAbaAnexosGarantia> aba;
    QStringList abertos;
    int idSolicitacao = 0, outra = 0, produtos = 0;
};

TEST_F(AnexosPortal, UploadSendsTheFieldsWithTheAccountAndRecordsTheRow) {
    const QString foto = arquivo(u"Foto da haste (1).png"_s, pngTeste());
    anexaPeloBotao(foto);
    const QString nome = u"260316100507000-Fotodahaste1.png"_s;
    EXPECT_EQ(portal.operacoes(), QStringList{u"I "_s + pastaPortal(nome)});
    EXPECT_EQ(portal.arquivos().value(pastaPortal(nome)), pngTeste());
    const fakes::HttpRequestRecord r = portal.pedidos().last();
    // The lists are compared in order, so the sequence of the form's parts counts as well as their
    // names.
    EXPECT_EQ(r.partNames(), (QList<QByteArray>{"File", "nmArquivo", "dsCaminho", "sgOperacao"}));
    EXPECT_EQ(r.part("File")->fileName, nome) << "the hostile local name never travels";
    EXPECT_EQ(r.part("sgOperacao")->text(), u"I"_s);
    ASSERT_EQ(aba->lvDocumentos->topLevelItemCount(), 1);
    QTreeWidgetItem* item = aba->lvDocumentos->topLevelItem(0);
    EXPECT_EQ(item->text(0), nome);
    EXPECT_EQ(item->text(1), anexos::TextoTamanho(pngTeste().size()));
    EXPECT_EQ(item->text(2), u"16/03/2026"_s);
    EXPECT_EQ(item->text(3), u"teste%1"_s.arg(Local->idUsuario));
    // The item carries the key of its row, and a value above 0 shows that the inserted row's key
    // reached it.
    EXPECT_GT(item->data(0, TAbaAnexosGarantia::PapelIdArquivo).toInt(), 0);
    EXPECT_FALSE(aba->FTPEmProcesso);
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->texts().join(u" | "_s).toStdString();
    // The chooser says what it is for (not the bank files' "Abrir arquivo de retorno").
    ASSERT_EQ(dialogs->inputs.size(), 1u);
    EXPECT_EQ(dialogs->inputs.front().kind, InputKind::OpenFile);
    EXPECT_EQ(dialogs->inputs.front().title, u"Anexar arquivo à solicitação de garantia"_s);
}

TEST_F(AnexosPortal, AHostileLocalNameReachesThePortalOnlyCleaned) {
    // On Linux a backslash is an ordinary character in a file name, so a single file can carry
    // text that looks like folders. What follows the last backslash loses its line break, quotes,
    // semicolon and angle brackets, which leaves xscript.png.
    const QString hostil = arquivo(u"..\\..\\adm\\x\n';\"<script>.png"_s, pngTeste());
    anexaPeloBotao(hostil);
    const QString nome = u"260316100507000-xscript.png"_s;
    EXPECT_EQ(portal.operacoes(), QStringList{u"I "_s + pastaPortal(nome)});
    const fakes::HttpRequestRecord r = portal.pedidos().last();
    EXPECT_EQ(r.part("nmArquivo")->text(), nome);
    EXPECT_EQ(r.part("dsCaminho")->text(), anexos::PastaPortal)
            << "the folder is never the client's to choose";
    EXPECT_EQ(r.part("File")->fileName, nome);
    // The row has to hold the name the portal received, since downloads and deletions build their
    // address from it.
    EXPECT_EQ(
            scalar(u"SELECT nmArquivo FROM comArquivoSolicitacaoGarantia WHERE idSolicitacao = :s"_s,
                   {{u"s"_s, idSolicitacao}})
                    .toString(),
            nome);
}

TEST_F(AnexosPortal, RefusedFilesAndPortalErrorsLeaveNothingBehind) {
    // One megabyte is the 1024 KB quoted in the message of the first case.
    ambiente.define("IVELO_ATTACHMENTMAXMEGABYTES", "1");
    struct Caso {
        const char* nome;
        QString arquivo;
        QByteArray dados;
        // Above 0 it is the status the portal answers with, below 0 the portal demands another
        // account, and 0 leaves the portal working, so the refusal has to come from the page's own
        // checks.
        int falha;
        QString mensagem;
    };
    // The first file begins with a real PNG and passes the limit by just the size of that PNG, so
    // only its size can be the reason. The false JPG has an accepted extension and is refused for
    // its content.
    const Caso casos[] = {
            {"too large", u"grande.png"_s, pngTeste() + QByteArray(1048576, 'x'), 0,
             u"passa do limite de 1024 KB"_s},
            {"not a picture", u"programa.exe"_s, "MZ\x90\x00", 0, u"não é uma foto"_s},
            {"a picture's name on other content", u"falsa.jpg"_s, "<html>", 0, u"não é uma foto"_s},
            {"empty", u"vazia.png"_s, QByteArray(), 0, u"está vazio"_s},
            {"the portal refuses", u"ok.png"_s, pngTeste(), 500, u"ERRO: "_s},
            {"the account is refused", u"ok2.png"_s, pngTeste(), -1, u"ERRO: "_s},
    };
    for (const Caso& c : casos) {
        if (c.falha > 0) portal.falha(c.falha);
        // The fake keeps demanding the other account from here on, so this case has to stay the
        // last of the table.
        if (c.falha < 0) portal.exigeConta(u"outra"_s, u"conta"_s);
        dialogs->answer(mrOk, c.mensagem);
        anexaPeloBotao(arquivo(c.arquivo, c.dados));
        EXPECT_TRUE(dialogs->shown(c.mensagem))
                << c.nome << ": " << dialogs->texts().join(u" | "_s).toStdString();
        EXPECT_EQ(linhas(idSolicitacao), 0) << c.nome;
        EXPECT_EQ(aba->lvDocumentos->topLevelItemCount(), 0)
                << c.nome << ": the item added at once is gone";
        EXPECT_FALSE(aba->FTPEmProcesso) << c.nome;
    }
    // Checked once at the end, as it covers all the cases: none of them left a file on the portal.
    EXPECT_TRUE(portal.arquivos().isEmpty());
}

TEST_F(AnexosPortal, AFileWhoseRowCannotBeWrittenIsDeletedFromThePortal) {
    // The page is set to the request while it still exists, and the request is deleted afterwards.
    // The upload then succeeds, but the attachment's row has no request to belong to and cannot be
    // inserted.
    aba->setSolicitacao(outra);
    exec(u"DELETE FROM comSolicitacaoGarantia WHERE idSolicitacao = :s"_s, {{u"s"_s, outra}});
    dialogs->answer(mrOk, u"ERRO: "_s);
    anexaPeloBotao(arquivo(u"laudo.pdf"_s, pdfTeste()));
    const QString nome = pastaPortal(u"260316100507000-laudo.pdf"_s);
    // The file goes up before the row is written, so a failed insert has to be undone by deleting
    // the same name. Otherwise the portal would keep a file that no row mentions.
    EXPECT_EQ(portal.operacoes(), (QStringList{u"I "_s + nome, u"D "_s + nome}));
    EXPECT_TRUE(portal.arquivos().isEmpty());
    EXPECT_TRUE(dialogs->shown(u"não pôde ser gravado"_s))
            << dialogs->texts().join(u" | "_s).toStdString();
}

TEST_F(AnexosPortal, DeletingTakesEverySelectedFileFromThePortalThenItsRow) {
    for (const QString& n : {u"a.png"_s, u"b.png"_s, u"c.png"_s}) {
        // A deletion works on both sides, so each name needs a file on the portal as well as a
        // row.
        portal.publica(pastaPortal(n), pngTeste());
        anexa(idSolicitacao, n);
    }
    aba->Lista();
    seleciona({u"a.png"_s, u"c.png"_s});
    aba->btnAnexoRemoveClick();
    // The files go one by one in the order of the list, and b.png, which lies between the two, is
    // not touched.
    EXPECT_EQ(portal.operacoes(),
              (QStringList{u"D "_s + pastaPortal(u"a.png"_s), u"D "_s + pastaPortal(u"c.png"_s)}));
    EXPECT_EQ(linhas(idSolicitacao), 1);
    ASSERT_EQ(aba->lvDocumentos->topLevelItemCount(), 1);
    EXPECT_EQ(aba->lvDocumentos->topLevelItem(0)->text(0), u"b.png"_s);

    // If the row went while the portal refused, the file would remain there with nothing left in
    // the tables to find it by.
    portal.falha(503);
    seleciona({u"b.png"_s});
    dialogs->answer(mrOk, u"ERRO: "_s);
    aba->btnAnexoRemoveClick();
    EXPECT_EQ(linhas(idSolicitacao), 1) << "the row stays while the portal keeps the file";
    EXPECT_TRUE(portal.arquivos().contains(pastaPortal(u"b.png"_s)));

    aba->lvDocumentos->clearSelection();
    dialogs->answer(mrOk, u"Selecione o Anexo que deseja excluir!"_s);
    aba->btnAnexoRemoveClick();
}

TEST_F(AnexosPortal, OnlyTheRequestsOwnRowsAndRightfulUsersDelete) {
    const int alheio = anexa(outra, u"alheio.png"_s);
    portal.publica(pastaPortal(u"alheio.png"_s), pngTeste());
    anexos::Portal p;
    // The last member answers whether the user holds a given right. Here it says yes to OpExcluir
    // alone.
    const Agente comDireito{Local->idUsuario, QDateTime::currentDateTime(),
                            [](int op) { return op == OpExcluir; }};
    // The right is there, but the file belongs to the other request, so the key of the file alone
    // is not enough.
    EXPECT_THROW(anexos::Exclui(conn(), p, comDireito, idSolicitacao, alheio), ivelo::Exception);
    const Agente semDireito{Local->idUsuario, QDateTime::currentDateTime(),
                            [](int) { return false; }};
    // Now the request is the file's own and only the right is missing, so each refusal is tested
    // by itself.
    EXPECT_THROW(anexos::Exclui(conn(), p, semDireito, outra, alheio), ivelo::Exception);
    // Both refusals have to come before the portal is asked, since a file deleted there could not
    // be brought back by an error afterwards.
    EXPECT_TRUE(portal.operacoes().isEmpty());
    EXPECT_EQ(linhas(outra), 1);
    // A whole address is no file of the portal's folder: only its row goes.
    const int endereco = anexa(outra, u"https://cdn.example/laudo.pdf"_s);
    anexos::Exclui(conn(), p, comDireito, outra, endereco);
    EXPECT_TRUE(portal.operacoes().isEmpty());
    // The other request had two rows, the file refused above and the whole address. The one left
    // is the refused file.
    EXPECT_EQ(linhas(outra), 1);
}

TEST_F(AnexosPortal, DownloadKeepsTheNameInsideTheChosenFolder) {
    QTemporaryDir destino;
    portal.publica(pastaPortal(u"2603-foto da haste.png"_s), pngTeste());
    anexa(idSolicitacao, u"2603-foto da haste.png"_s);
    // Written straight into the table, because an upload would have cleaned this name and the
    // download's own check would not be reached.
    anexa(idSolicitacao, u"../../fora.png"_s);
    portal.publica(u"fora.png"_s, pngTeste());
    anexa(idSolicitacao, portal.baseUrl() + u"/externo/sem-extensao"_s);
    portal.publica(u"externo/sem-extensao"_s, pdfTeste());
    aba->Lista();

    seleciona({u"2603-foto da haste.png"_s});
    dialogs->input(destino.path());
    dialogs->answer(mrOk, u"Download Concluído!"_s);
    aba->Baixa();
    // The target is compared as it was sent, so the blanks have to arrive encoded as %20.
    EXPECT_EQ(portal.pedidos().last().target,
              QByteArray("/ArquivosAnexados/Dexmora/SolicitacaoGarantiaAnexos/"
                         "2603-foto%20da%20haste.png"));
    EXPECT_TRUE(QFile::exists(destino.filePath(u"2603-foto da haste.png"_s)))
            << QDir(destino.path()).entryList().join(u", "_s).toStdString();

    seleciona({u"../../fora.png"_s});
    dialogs->input(destino.path());
    dialogs->answer(mrOk, u"Erro: "_s);
    aba->Baixa();
    EXPECT_TRUE(dialogs->shown(u"Nome de arquivo inválido"_s));

    seleciona({portal.baseUrl() + u"/externo/sem-extensao"_s});
    dialogs->input(destino.path());
    dialogs->answer(mrOk, u"Download Concluído!"_s);
    aba->Baixa();
    // The address offers no extension, so the file is named after the clock, and .pdf is chosen
    // from the bytes that came.
    EXPECT_TRUE(QFile::exists(destino.filePath(u"260316100507000.pdf"_s)))
            << "what arrived is a PDF, saved as one";
    // Two of the three downloads succeeded. Hidden files are counted too, so a temporary file left
    // under a dotted name would show.
    EXPECT_EQ(QDir(destino.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
            << "nothing else, no partial file";
    QDir acima(destino.path());
    acima.cdUp();
    EXPECT_FALSE(QFile::exists(acima.filePath(u"fora.png"_s)));
}

TEST_F(AnexosPortal, DownloadsComeFromThePortalOnlyAndAskBeforeReplacingAFile) {
    QTemporaryDir destino;
    // A second server with an address of its own, whose list of requests shows whether the page
    // ever contacted it.
    fakes::FakePortal outro;
    ASSERT_TRUE(outro.ok()) << outro.error().toStdString();
    outro.publica(u"externo/laudo.pdf"_s, pdfTeste());
    portal.publica(pastaPortal(u"2603-laudo.pdf"_s), pdfTeste());
    const QString deOutroHost = outro.baseUrl() + u"/externo/laudo.pdf"_s;
    const QString porOutroNome = QString(portal.baseUrl()).replace(u"127.0.0.1"_s, u"localhost"_s) +
                                 u"/"_s + pastaPortal(u"2603-laudo.pdf"_s);
    anexa(idSolicitacao, deOutroHost);
    anexa(idSolicitacao, porOutroNome);
    anexa(idSolicitacao, u"2603-laudo.pdf"_s);
    aba->Lista();

    // A whole https address of another host (or of the portal under another name) is refused before anything is asked of it.
    for (const QString& endereco : {deOutroHost, porOutroNome}) {
        SCOPED_TRACE(endereco.toStdString());
        // Counted before the attempt, so the comparison below shows that the refused address
        // caused no request.
        const qsizetype pedidos = portal.pedidos().size();
        seleciona({endereco});
        dialogs->input(destino.path());
        dialogs->answer(mrOk, u"Endereço fora do portal"_s);
        aba->Baixa();
        // Checks that the folder was asked for and the refusal shown, as both answers were queued
        // for this round alone.
        dialogs->verifyConsumed();
        EXPECT_EQ(portal.pedidos().size(), pedidos);
    }
    EXPECT_TRUE(outro.pedidos().isEmpty()) << "nothing was asked of the other host";
    EXPECT_TRUE(QDir(destino.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // A file of the same name in the folder: replaced only when the user says so.
    const QString caminho = destino.filePath(u"2603-laudo.pdf"_s);
    gravaArquivoTeste(caminho, "meu laudo");
    // Reads the file again at each call. If it cannot be opened the result is empty, which equals
    // neither of the contents expected below.
    const auto conteudo = [&caminho] {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    seleciona({u"2603-laudo.pdf"_s});
    dialogs->input(destino.path());
    // After a No the download ends without its closing message, so only this one answer is queued.
    dialogs->answer(mrNo, u"O arquivo 2603-laudo.pdf já existe nesta pasta."_s);
    aba->Baixa();
    dialogs->verifyConsumed();
    EXPECT_EQ(conteudo(), QByteArray("meu laudo")) << "kept when the user says no";
    EXPECT_FALSE(dialogs->shown(u"Download Concluído!"_s));

    // The selection made above still holds, so only the folder and the answers are queued again.
    // After a Yes there are two messages: the question and then the end of the download.
    dialogs->input(destino.path());
    dialogs->answer(mrYes, u"O arquivo 2603-laudo.pdf já existe nesta pasta."_s);
    dialogs->answer(mrOk, u"Download Concluído!"_s);
    aba->Baixa();
    dialogs->verifyConsumed();
    // Works because pdfTeste returns the same bytes at each call within a run.
    EXPECT_EQ(conteudo(), pdfTeste());
    EXPECT_EQ(QDir(destino.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{u"2603-laudo.pdf"_s})
            << "no partial file left";
}

TEST_F(AnexosPortal, ViewingOpensTheEncodedAddressAndTellsWhatIsMissing) {
    anexa(idSolicitacao, u"260316-foto #1.png"_s);
    aba->Lista();
    // Nothing is selected yet, so both calls end in a message. The argument changes its wording:
    // true speaks of viewing alone, false of viewing or downloading.
    dialogs->answer(mrOk, u"Não há arquivos selecionados para Visualizar."_s);
    aba->Visualiza(true);
    dialogs->answer(mrOk, u"Não há arquivos selecionados para Visualizar / Baixar."_s);
    aba->Visualiza(false);
    seleciona({u"260316-foto #1.png"_s});
    aba->Visualiza(true);
    // No such file was published, which does not matter here: the page only hands over the
    // address. The # has to travel as %23, or the rest of the name would be cut off as a fragment.
    EXPECT_EQ(abertos, QStringList{anexos::PastaPublica() + u"260316-foto%20%231.png"_s});
}

TEST_F(AnexosPortal, ASecondClickWhileASlowUploadRunsIsRefused) {
    portal.demora(1500);
    const QString foto = arquivo(u"lenta.png"_s, pngTeste());
    // The upload waits while events are still handled, so this timer fires at 300 ms, inside the
    // first click and before the delayed answer. Both buttons are then pressed with the transfer
    // still running.
    QTimer::singleShot(300, aba.get(), [this] {
        dialogs->answer(mrOk,
                        u"O sistema está processando arquivos em anexo. Por favor aguarde."_s);
        dialogs->answer(mrOk,
                        u"O sistema está processando arquivos em anexo. Por favor aguarde."_s);
        aba->btnAnexoClick();
        aba->btnAnexoRemoveClick();
    });
    anexaPeloBotao(foto);
    // The one operation is the first upload. Had a refused click got through, there would be a
    // second upload or a deletion.
    EXPECT_EQ(portal.operacoes().size(), 1) << "the clicks during the upload started nothing";
    EXPECT_EQ(linhas(idSolicitacao), 1);
    EXPECT_EQ(dialogs->texts().count(
                      u"O sistema está processando arquivos em anexo. Por favor aguarde."_s),
              2);
    EXPECT_EQ(dialogs->inputs.size(), 1u) << "no second file chooser";
}

TEST_F(AnexosPortal, AnAnswerThatNeverComesInTimeIsAnError) {
    // Shorter than the delay set below, so the client gives up before the answer comes. The page
    // has to treat this like any other portal error, with a message and without a row.
    ambiente.define("IVELO_NETTIMEOUT", "1");
    portal.demora(2500);
    dialogs->answer(mrOk, u"ERRO: "_s);
    anexaPeloBotao(arquivo(u"lenta.png"_s, pngTeste()));
    EXPECT_TRUE(dialogs->shown(u"ERRO: "_s));
    EXPECT_EQ(linhas(idSolicitacao), 0);
    EXPECT_FALSE(aba->FTPEmProcesso);
}

TEST_F(AnexosPortal, TheViewerShowsPicturesAndPdfFromThePortalOnly) {
    portal.publica(pastaPortal(u"foto.png"_s), pngTeste(40, 20));
    portal.publica(pastaPortal(u"laudo.pdf"_s), pdfTeste());
    {
        TfrmVisualizaArquivo v;
        // The address has to be set before Mostra, which loads what it points to.
        v.URLArquivo = anexos::EnderecoArquivo(u"foto.png"_s);
        v.Mostra();
        EXPECT_FALSE(v.EhPdf());
        EXPECT_FALSE(v.pnlOpcoes->isHidden());
        QTest::mouseClick(v.btnRotacionarDireita, Qt::LeftButton);
        QTest::mouseClick(v.btnZoomMais, Qt::LeftButton);
        EXPECT_EQ(v.Estado.Rotacao(), 90);
        // The picture of 40 by 20 becomes 20 by 40 after the turn, and one zoom step of 10 percent
        // makes it 22 by 44.
        EXPECT_EQ(v.imgArquivo->pixmap().size(), QSize(22, 44)) << "turned a quarter, then 110 %";
        QTest::mouseClick(v.btnVisualizacaoPadrao, Qt::LeftButton);
        EXPECT_EQ(v.imgArquivo->pixmap().size(), QSize(40, 20));
    }
    {
        TfrmVisualizaArquivo v;
        v.URLArquivo = anexos::EnderecoArquivo(u"laudo.pdf"_s);
        v.Mostra();
        EXPECT_TRUE(v.EhPdf());
        // The panel with the turn and zoom buttons is shown for a picture and hidden for a PDF.
        EXPECT_TRUE(v.pnlOpcoes->isHidden());
    }
    TfrmVisualizaArquivo fora;
    // Also an address of the local machine, but neither its host nor its port is the portal's, so
    // it has to be refused.
    fora.URLArquivo = u"https://127.0.0.2:1/foto.png"_s;
    EXPECT_THROW(fora.Mostra(), ivelo::Exception);
    EXPECT_FALSE(fora.Mostrado());
    // One request for each of the two files shown above, and none for the address that was
    // refused.
    EXPECT_EQ(portal.pedidos().size(), 2) << "nothing was asked of another host";
}

} // namespace
