// Supplier notes typed in by hand: the save's checks and its single
// transaction, the XML kept on the portal under the key (sent before the
// transaction, the replaced file removed after it), line taxes and totals,
// the product lookup, reopening, changing and deleting a note, the list.
#include "NFeFornecedor.h"
#include "NotaPortalTest.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/TestCertificates.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/NumericEdits.h"
#include "core/Movimentos.h"
#include "stock/nfe/ufrmImportacaoManualNFe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMutex>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

using fakes::FakeHttpServer;
using fakes::FakeResponse;
using Form = TfrmImportacaoManualNFe;

namespace {

// Files of the fake portal are kept under this folder plus the file name. The leading slash
// matters: the same text is compared with the path of a GET request.
const QString kPasta = QStringLiteral("/ArquivosAnexados/Dexmora/NFE_ENTRADA/");

// Amounts are given as text so that an expected value such as 39.70 never passes through a binary
// floating-point number.
Currency reais(const char* v) { return Currency::fromVariant(QString::fromLatin1(v)); }
// A unit value as a note gives it, every decimal kept.
ValorUnitario unitario(const char* v) {
    ValorUnitario u;
    // A text that does not parse marks the test as failed but does not stop it; the caller then
    // goes on with a default value.
    EXPECT_TRUE(ValorUnitario::parse(QString::fromLatin1(v), u)) << v;
    return u;
}

// Replaces a procedure for the length of a test: it runs the real one and
// raises when `falha` says so; the real one comes back at the end.
class ProcedimentoQueFalha {
public:
    // The procedure must already be registered, because the entry found is dereferenced at once.
    // It is copied into m_original, since registering the replacement under the same name takes
    // its place.
    ProcedimentoQueFalha(const QString& nome, std::function<bool(db::ProcContext&)> falha)
        : m_original(*db::ProcRegistry::find(nome)) {
        // The real body is captured by value. Looking it up by name inside the replacement would
        // find the replacement itself and call it without end.
        const db::ProcBody corpo = m_original.body;
        db::ProcRegistry::add(nome, m_original.params, [corpo, falha](db::ProcContext& c) {
            // The real work is done before the failure is raised, so its writes exist inside the
            // transaction and the tests can see whether they are rolled back.
            corpo(c);
            if (falha(c))
                throw db::DbError(db::ErrorKind::Other, QStringLiteral("falha provocada"));
        });
    }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT, so
    // the replacement cannot reach the tests that follow.
    ~ProcedimentoQueFalha() {
        db::ProcRegistry::add(m_original.name, m_original.params, m_original.body);
    }

private:
    db::ProcRegistry::Entry m_original;
};

} // namespace

// Fixture with a portal in memory and a small set of data: shops with codes 10 and 20, supplier
// 77, and products 12345 and 200. Product 12345 starts with 5 units in shop 10 and product 200
// with no stock row, which is what the stock figures in the tests are counted from.
class ImportacaoManualTest : public NotaPortalTest {
protected:
    void SetUp() override {
        NotaPortalTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so the check is
        // repeated here before the portal is used.
        if (HasFatalFailure()) return;
        // The portal keeps what is uploaded, removes what is deleted and serves
        // both pages' folder under the public attachments address.
        portal.setHandler([this](const fakes::HttpRequestRecord& r) {
            // The handler shares guardados and eventos with the test body, so both sides take this
            // mutex before touching them.
            QMutexLocker trava(&mutex);
            if (r.method == "POST" && r.part("nmArquivo") && r.part("dsCaminho")) {
                // The path is joined with a slash, so the upload is expected to send dsCaminho
                // without a final one; otherwise the entry would not match kPasta plus the name.
                const QString caminho = r.part("dsCaminho")->text() + QLatin1Char('/') +
                                        r.part("nmArquivo")->text();
                const QString operacao =
                        r.part("sgOperacao") ? r.part("sgOperacao")->text() : QString();
                if (r.path == QLatin1String("/adm/Upload.aspx") && operacao == QLatin1String("I")) {
                    // A refusal answers before anything is stored or recorded, so a refused upload
                    // leaves neither a file nor an event.
                    if (recusaEnvio) return FakeResponse::withStatus(500, "falhou");
                    guardados[caminho] = r.part("File")->data;
                    // Uploads and removals go into one list, which lets a test check their order
                    // relative to each other.
                    eventos << QStringLiteral("envio ") + r.part("nmArquivo")->text();
                    return FakeResponse::text("OK");
                }
                if (r.path == QLatin1String("/protocolo/Arquivos/Upload.aspx") &&
                    operacao == QLatin1String("D")) {
                    // Removing a file that is not there is also recorded and answered with OK; the
                    // verification test relies on that for a file that has already vanished.
                    guardados.remove(caminho);
                    eventos << QStringLiteral("remoção ") + r.part("nmArquivo")->text();
                    return FakeResponse::text("OK");
                }
            }
            // A forced status takes precedence over the stored files, so a read can fail even
            // though the file is there.
            if (r.method == "GET" && respostaLeitura != 0)
                return FakeResponse::withStatus(respostaLeitura);
            if (r.method == "GET" && guardados.contains(r.path))
                return FakeResponse::text(guardados.value(r.path));
            // A wrong page, operation or path ends here, so a form that sends something else gets
            // a failure and not a silent success.
            return FakeResponse::withStatus(404);
        });
        logaCom({100000015});
        idLoja = criaLoja(QStringLiteral("LOJA CENTRO"));
        lojaNorte = criaLoja(QStringLiteral("LOJA NORTE"));
        exec(QStringLiteral("UPDATE tbgLoja SET cdLoja = 10 WHERE idLoja = :l"),
             {{QStringLiteral("l"), idLoja}});
        exec(QStringLiteral("UPDATE tbgLoja SET cdLoja = 20 WHERE idLoja = :l"),
             {{QStringLiteral("l"), lojaNorte}});
        idFornecedor = criaFornecedor(QStringLiteral("FORNECEDOR TESTE"),
                                      QStringLiteral("11222333000181"));
        exec(QStringLiteral("UPDATE estFornecedor SET cdFornecedor = 77 WHERE idPessoa = :f"),
             {{QStringLiteral("f"), idFornecedor}});
        produtoA = criaProduto({QStringLiteral("12345"), QStringLiteral("ARMACAO A")});
        produtoB = criaProduto({QStringLiteral("200"), QStringLiteral("LENTE B")});
        // There is no WHERE, so both products made so far cost 10, with a note cost of 8. Products
        // that a test creates later are not covered by it.
        exec(QStringLiteral("UPDATE tbgProduto SET vlCusto = 10, vlCustoNota = 8"));
        criaEstoque(produtoA, idLoja, 5);
    }
    // An XML of a note whose key carries the number.
    QString xml(const QString& nNF, bool digitoErrado = false) {
        // Writes the note to a local file whose name is deliberately not the key, so that a test
        // can tell which of the two names the stored attachment.
        NFeTeste n;
        n.nNF = nNF;
        n.digitoErrado = digitoErrado;
        const QString p = pasta.filePath(QStringLiteral("nota %1.xml").arg(nNF));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(n.xml());
        return p;
    }
    // Built from the same defaults as xml(), so a given number yields the same key in the file and
    // in the typed field. That agreement is what the save compares.
    static QString chave(const QString& nNF) {
        NFeTeste n;
        n.nNF = nNF;
        return n.chave();
    }
    void escolheXML(Form& f, const QString& nNF) {
        // The path is queued first because EscolheXML() asks for it through a dialog.
        dialogs->input(xml(nNF));
        f.EscolheXML();
    }
    void adiciona(Form& f, const QString& codigo, int qt, const ValorUnitario& unitario,
                  double desconto = 0, double icms = 0, double ipi = 0) {
        f.edtCdProduto->setText(codigo);
        // The lookup comes before the values because it fills the unit value with the product's
        // cost, which would overwrite one typed earlier. A failed ASSERT here leaves this helper
        // but not the calling test.
        ASSERT_TRUE(f.BuscaProduto()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        f.edtQuantidade->setValor(qt);
        f.edtVlUnitario->setValor(unitario);
        f.edtVlDesconto->setValor(desconto);
        // The rates go in last: setting one computes the tax from the quantity, unit value and
        // discount already in the fields.
        f.edtAliqICMS->setValor(icms);
        f.edtAliqIPI->setValor(ipi);
        f.AdicionaProduto();
    }
    // Types in a whole new note and leaves it ready to be saved.
    void preenche(Form& f, const QString& nNF) {
        // Leaves a note that passes the checks of the save, with two lines worth 2 x 10 + 3 x 5 =
        // 35. Tests that need other lines remove these before adding their own.
        f.tbtIncluiClick();
        ASSERT_EQ(f.Op, TOperacao::i);
        f.edtNumeroNota->setText(nNF);
        f.edtSerie->setText(QStringLiteral("1"));
        f.edtChaveNota->setText(chave(nNF));
        escolheXML(f, nNF);
        f.cmbCFOP->setCurrentIndex(1);
        f.edtCdFornecedor->setText(QStringLiteral("77"));
        f.BuscaFornecedor();
        f.edtCdLoja->setText(QStringLiteral("10"));
        f.BuscaLoja();
        adiciona(f, QStringLiteral("12345"), 2, unitario("10"));
        adiciona(f, QStringLiteral("200"), 3, unitario("5"));
    }
    int gravaNota(Form& f, const QString& nNF) {
        preenche(f, nNF);
        f.tbtGravaClick();
        // A successful save returns the form to browsing. The texts of the dialogs are printed on
        // failure because a refused save explains itself there.
        EXPECT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        return f.ChaveID;
    }
    QStringList eventosPortal() {
        QMutexLocker trava(&mutex);
        return eventos;
    }
    bool noPortal(const QString& nome) {
        QMutexLocker trava(&mutex);
        return guardados.contains(kPasta + nome);
    }
    // Everything a save writes, counted.
    QList<int> escritas() {
        // The counts come in a fixed order of tables, so two lists can be compared as a whole.
        // They reveal added or removed rows, not rows changed in place.
        QList<int> n;
        for (const char* t : {"fisNotaFiscal", "estMovimento", "estMovimentoProduto",
                              "tbgTributacaoProduto", "fisArquivoNotaFiscal"})
            n << contaLinhas(QString::fromLatin1(t));
        return n;
    }
    // Types the two dates into their places of the masked search field.
    static void periodo(Form& f, const QString& inicio, const QString& fim) {
        EXPECT_FALSE(ui::editMask(f.EdtTextoLocaliza).isEmpty());
        f.EdtTextoLocaliza->clear();
        // Only digits are typed; the mask supplies the separators. Positions 4 and 22 are where
        // the first and the second date begin in the masked text.
        f.EdtTextoLocaliza->setCursorPosition(4);
        QTest::keyClicks(f.EdtTextoLocaliza, inicio);
        f.EdtTextoLocaliza->setCursorPosition(22);
        QTest::keyClicks(f.EdtTextoLocaliza, fim);
    }
    std::unique_ptr<Form> abre() {
        auto f = std::make_unique<Form>();
        f->show();
        return f;
    }

    QMutex mutex;
    // Maps the full path on the portal to the content of the file.
    QHash<QString, QByteArray> guardados;
    QStringList eventos;
    bool recusaEnvio = false;
    // At 0 the portal answers reads from guardados; another value is returned as the status of
    // every GET.
    int respostaLeitura = 0;
    int lojaNorte = 0, idFornecedor = 0, produtoA = 0, produtoB = 0;
    int idLoja = 0;
};

// Walks through the refusals of the save. Each step expects one message, then corrects just that
// cause, so the next attempt must stop at the following check. The order of the table is therefore
// the order of the checks, and a new check needs its step in the right place.
TEST_F(ImportacaoManualTest, ChecksComeInOrderAndTheNoteIsWrittenWhole) {
    // An older note of the XML route already carries this key.
    exec(QStringLiteral("INSERT INTO fisNotaFiscal (cdNota, idLoja, chNota) VALUES ('9', :l, :c)"),
         {{QStringLiteral("l"), idLoja}, {QStringLiteral("c"), chave(QStringLiteral("9"))}});
    auto f = abre();
    f->tbtIncluiClick();
    struct Passo {
        const char* mensagem;
        std::function<void(Form&)> corrige;
    };
    const std::vector<Passo> passos{
            {"Informe o número da nota!",
             [](Form& x) { x.edtNumeroNota->setText(QStringLiteral("1500")); }},
            {"Informe a chave da nota!",
             [](Form& x) { x.edtChaveNota->setText(chave(QStringLiteral("9"))); }},
            {"A nota informada já foi cadastrada!",
             [](Form& x) {
                 // Keeps the first 43 digits of the right key and puts 0 in the place of the check
                 // digit. The key is wrong only if its real digit is not 0, which the loop
                 // asserts.
                 x.edtChaveNota->setText(chave(QStringLiteral("1500")).left(43) + QLatin1Char('0'));
             }},
            {"Informe uma chave válida!",
             [](Form& x) { x.edtChaveNota->setText(chave(QStringLiteral("1500"))); }},
            {"Informe a série sa nota!", [](Form& x) { x.edtSerie->setText(QStringLiteral("1")); }},
            {"Anexe o arquivo XML da nota!",
             [this](Form& x) { escolheXML(x, QStringLiteral("1501")); }},
            {"Existe uma divergência entre o arquivo XML e a chave informada!",
             [this](Form& x) { escolheXML(x, QStringLiteral("1500")); }},
            {"Informe CFOP da nota!", [](Form& x) { x.cmbCFOP->setCurrentIndex(1); }},
            {"Informe os dados do emitente!",
             [](Form& x) {
                 x.edtCdFornecedor->setText(QStringLiteral("77"));
                 x.BuscaFornecedor();
             }},
            {"Informe os dados da loja destinatária!",
             [](Form& x) {
                 x.edtCdLoja->setText(QStringLiteral("10"));
                 x.BuscaLoja();
             }},
            {"Informe os produtos da nota fiscal",
             [this](Form& x) {
                 adiciona(x, QStringLiteral("12345"), 2, unitario("10"));
                 // The line is worth 2 x 10 = 20, so a note discount of 20 brings the total to
                 // exactly 0: a total of zero is refused just as a negative one is.
                 x.edtDescSubtotal->setValor(20);
             }},
            {"Verifique o valor total da nota!", [](Form& x) { x.edtDescSubtotal->setValor(0); }},
    };
    const QList<int> antes = escritas();
    for (const Passo& p : passos) {
        // The key must not start with the test's own check digit by chance.
        ASSERT_NE(chave(QStringLiteral("1500")).right(1), QStringLiteral("0"));
        dialogs->answer(mrOk, QString::fromUtf8(p.mensagem));
        f->tbtGravaClick();
        // Exactly one message shows that the save stops at the first failed check and does not
        // list the rest.
        ASSERT_EQ(dialogs->messages.size(), 1u)
                << p.mensagem << ": " << dialogs->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(dialogs->messages[0].text, QString::fromUtf8(p.mensagem));
        EXPECT_EQ(f->Op, TOperacao::i);
        if (QString::fromUtf8(p.mensagem) == QLatin1String("Informe os produtos da nota fiscal"))
            EXPECT_EQ(f->pgcDados->currentWidget(), f->tbsProdutos)
                    << "the products page comes forward";
        dialogs->messages.clear();
        p.corrige(*f);
        // Cleared again after the correction, so a message raised while filling a field is not
        // counted with those of the next save.
        dialogs->messages.clear();
    }
    EXPECT_EQ(escritas(), antes) << "a refused save writes nothing";
    EXPECT_TRUE(eventosPortal().isEmpty()) << "nor sends anything";

    f->tbtGravaClick();
    ASSERT_EQ(f->Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    const int idNota = f->ChaveID;
    const QString nome = chave(QStringLiteral("1500")) + QStringLiteral(".xml");
    EXPECT_EQ(scalar(QStringLiteral("SELECT flManual FROM fisNotaFiscal WHERE idNota = :n"),
                     {{QStringLiteral("n"), idNota}})
                      .toInt(),
              1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT idTipoMovimento FROM estMovimento WHERE idNota = :n"),
                     {{QStringLiteral("n"), idNota}})
                      .toInt(),
              2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgTributacaoProduto WHERE idNota = :n"),
                     {{QStringLiteral("n"), idNota}})
                      .toInt(),
              1);
    // The shop had 5 units and the note brings 2.
    EXPECT_EQ(estoque(produtoA, idLoja).toInt(), 7);
    EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT nmArquivo FROM fisArquivoNotaFiscal WHERE idNotaFiscal = :n"),
                     {{QStringLiteral("n"), idNota}})
                      .toString(),
              nome);
    // Where the fiscal monitors read it.
    EXPECT_TRUE(noPortal(nome));
    // Looks at the first request the portal received, so the credentials must go with the upload
    // itself and not follow a refusal.
    EXPECT_EQ(portal.requests().front().header("Authorization"),
              "Basic " + QByteArray("portal-notas:segredo-do-portal").toBase64());
}

// Makes the save fail at one procedure after another, late enough that earlier writes of the same
// save have been made. Afterwards rows, stock and the file on the portal must be as they were
// before it.
TEST_F(ImportacaoManualTest, AFailedWriteLeavesNoTraceOfTheNote) {
    const QStringList procedimentos{QStringLiteral("SPIestMovimentoProduto"),
                                    QStringLiteral("SPItbgTributacaoProduto"),
                                    QStringLiteral("SPIestAlteraEstoqueImportacao"),
                                    QStringLiteral("SPIfisArquivoNotaFiscal")};
    const QList<int> antes = escritas();
    for (const QString& nome : procedimentos) {
        SCOPED_TRACE(nome.toStdString());
        // The last call of the save fails: for the lines, the second product's.
        ProcedimentoQueFalha falha(nome, [this, nome](db::ProcContext& c) {
            // The file's procedure is not called per product, so it fails on its first call. The
            // others fail when they reach product B, after product A has gone through; the ||
            // keeps @idProduto from being read in the first case.
            return nome == QLatin1String("SPIfisArquivoNotaFiscal") ||
                   c.in(QStringLiteral("@idProduto")).toInt() == produtoB;
        });
        auto f = abre();
        preenche(*f, QStringLiteral("700"));
        dialogs->answer(mrOk, QStringLiteral("falha provocada"));
        f->tbtGravaClick();
        EXPECT_EQ(f->Op, TOperacao::i) << "the note stays as typed";
        // The two typed lines survive the failure, so the user can try again without entering the
        // note anew.
        EXPECT_EQ(f->ProdutosImportacao.size(), 2);
        EXPECT_EQ(escritas(), antes);
        EXPECT_EQ(estoque(produtoA, idLoja).toInt(), 5);
        // Product B never had a stock row, so a null shows that the rollback removed even the row
        // and did not just set it to zero.
        EXPECT_TRUE(estoque(produtoB, idLoja).isNull());
        EXPECT_FALSE(noPortal(chave(QStringLiteral("700")) + QStringLiteral(".xml")))
                << "the upload went again";
    }
}

TEST_F(ImportacaoManualTest, TotalsCountEachUnitsDiscountOnce) {
    auto linha = [](int id, int qt, const char* un, const char* desc, const char* ipi) {
        Form::TProduto p;
        p.idProduto = id;
        p.qtProduto = qt;
        p.vlProduto = unitario(un);
        p.vlDesconto = reais(desc);
        p.vlIPI = reais(ipi);
        return p;
    };
    QMap<int, Form::TProduto> linhas;
    // 3 x (10.00 - 1.00) = 27.00, with an IPI of 2.70 for the whole line.
    linhas.insert(1, linha(1, 3, "10.00", "1.00", "2.70"));
    // 2 x (5.50 - 0.50) = 10.00, without IPI.
    linhas.insert(2, linha(2, 2, "5.50", "0.50", "0"));
    struct Caso {
        const char* nome;
        const char *frete, *seguro, *outros, *descSubtotal;
        const char* totalNota;
    };
    // Products: 3 x 9 + 2 x 5 = 37; their discounts 3 x 1 + 2 x 0.5 = 4.
    const Caso casos[] = {
            {"no note discount typed", "0", "0", "0", "0", "39.70"},
            {"the note's discount equal to the lines'", "0", "0", "0", "4.00", "39.70"},
            {"a discount beyond the lines'", "0", "0", "0", "5.50", "38.20"},
            {"freight, insurance, other costs", "3.00", "1.50", "0.80", "4.00", "45.00"},
    };
    for (const Caso& c : casos) {
        // The lines' discounts are already inside the 37.00, so just the part of the note's
        // discount beyond 4.00 is taken off. With 5.50 that is 1.50, and 37.00 + 2.70 - 1.50 =
        // 38.20. With 4.00 and costs of 3.00 + 1.50 + 0.80 the total is 39.70 + 5.30 = 45.00.
        const Form::Totais t = Form::Soma(linhas, reais(c.frete), reais(c.seguro), reais(c.outros),
                                          reais(c.descSubtotal));
        EXPECT_EQ(t.DescProd, reais("4.00")) << c.nome;
        EXPECT_EQ(t.TotalProdutos, reais("37.00")) << c.nome;
        EXPECT_EQ(t.TotalIPI, reais("2.70")) << c.nome;
        EXPECT_EQ(t.TotalNota, reais(c.totalNota)) << c.nome;
    }

    // On the form: "Desc. Subtotal" below the lines' discounts cannot be left.
    auto f = abre();
    f->tbtIncluiClick();
    adiciona(*f, QStringLiteral("12345"), 3, unitario("10"), 1.0);
    // The field shows the discount of the whole line: 3 units x 1.00.
    EXPECT_EQ(f->edtDescProd->text(), QStringLiteral("3,00"));
    f->edtDescSubtotal->setValor(2.5);
    dialogs->answer(mrOk, QStringLiteral("Verifique o valor do desconto!"));
    // 2.50 is less than the 3.00 the lines already grant, so it is refused; the equal value below
    // is the lowest accepted.
    EXPECT_FALSE(f->ConfereDescontoSubtotal());
    f->edtDescSubtotal->setValor(3);
    EXPECT_TRUE(f->ConfereDescontoSubtotal());
    // 3 x (10 - 1) = 27: the note's discount of 3.00 is the lines' own and is not subtracted a
    // second time.
    EXPECT_EQ(f->edtTotalNota->text(), QStringLiteral("27,00"));
}

TEST_F(ImportacaoManualTest, ADiscountAboveTheUnitValueOrANegativeTotalIsRefused) {
    auto f = abre();
    preenche(*f, QStringLiteral("1600"));
    // Empties the lines that preenche() added, since the lookup refuses a product already on the
    // note and this test uses 12345 again.
    f->ProdutosImportacao.clear();
    dialogs->answer(
            mrOk,
            QStringLiteral("O desconto por unidade não pode ser maior que o valor unitário!"));
    // One cent above the unit value is enough to be refused; the next line, at 9.00 on 10, is
    // accepted.
    adiciona(*f, QStringLiteral("12345"), 2, unitario("10"), 10.01);
    dialogs->verifyConsumed();
    EXPECT_TRUE(f->ProdutosImportacao.isEmpty());
    // A note that owes less than nothing is refused: 2 x (10 - 9) + 5 - (30 - 18).
    adiciona(*f, QStringLiteral("12345"), 2, unitario("10"), 9.0);
    ASSERT_EQ(f->ProdutosImportacao.size(), 1);
    f->edtFrete->setValor(5);
    f->edtDescSubtotal->setValor(30);
    // 2 + 5 - 12 = -5. The total is compared before saving so that the refusal below is known to
    // come from a negative amount.
    EXPECT_LT(f->TotaisAtuais().TotalNota, Currency());
    const QList<int> antes = escritas();
    dialogs->answer(mrOk, QStringLiteral("Verifique o valor total da nota!"));
    f->tbtGravaClick();
    dialogs->verifyConsumed();
    EXPECT_EQ(f->Op, TOperacao::i);
    EXPECT_EQ(escritas(), antes);
}

// The base is 3 x (10 - 1) = 27.00. At 12% and 5% the taxes are 3.24 and 1.35; at 17.5% and 3.33%
// the exact 4.725 and 0.8991 round to 4.73 and 0.90.
TEST_F(ImportacaoManualTest, LineTaxesFollowTheRates) {
    auto f = abre();
    f->tbtIncluiClick();
    f->edtCdProduto->setText(QStringLiteral("12345"));
    ASSERT_TRUE(f->BuscaProduto());
    f->edtQuantidade->setValor(3);
    f->edtVlUnitario->setValor(ValorUnitario::fromInt(10));
    f->edtVlDesconto->setValor(1);
    struct Caso {
        const char* nome;
        double icms, ipi;
        const char* mensagem; // empty: accepted
        const char *bc, *vlIcms, *vlIpi;
        // The ICMS rate left in the field afterwards: an accepted rate stays, while one above 100%
        // goes back to 0.
        double icmsFica;
    };
    const Caso casos[] = {
            {"rates on quantity x (value - discount)", 12, 5, "", "27,00", "3,24", "1,35", 12},
            {"a fraction of a cent rounds", 17.5, 3.33, "", "27,00", "4,73", "0,90", 17.5},
            {"a rate of 0 clears", 0, 0, "", "", "", "", 0},
            {"above 100%", 100.01, 0, "Aliquita não pode ser superior a 100%!", "", "", "", 0},
    };
    for (const Caso& c : casos) {
        if (*c.mensagem) dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        // Nothing else is called to compute: setting the rate is what triggers the calculation
        // and, where it applies, the message. That is why the answer is queued beforehand.
        f->edtAliqICMS->setValor(c.icms);
        f->edtAliqIPI->setValor(c.ipi);
        EXPECT_EQ(f->edtBcICMSItem->text(), QString::fromUtf8(c.bc)) << c.nome;
        EXPECT_EQ(f->edtVlICMSItem->text(), QString::fromUtf8(c.vlIcms)) << c.nome;
        EXPECT_EQ(f->edtVlIPIItem->text(), QString::fromUtf8(c.vlIpi)) << c.nome;
        EXPECT_EQ(f->edtAliqICMS->Valor(), c.icmsFica) << c.nome;
    }
    // A rate needs a unit value.
    f->edtVlUnitario->setValor({});
    dialogs->answer(mrOk, QStringLiteral("Informe o valor unitário!"));
    f->edtAliqIPI->setValor(10);
    // Without a unit value there is nothing to apply the rate to, so the 10 just set is dropped
    // and the field returns to 0.
    EXPECT_EQ(f->edtAliqIPI->Valor(), 0.0);
    dialogs->verifyConsumed();
}

TEST_F(ImportacaoManualTest, ProductLookupReadsScannedAndTypedCodesOnce) {
    auto f = abre();
    f->tbtIncluiClick();
    // A 13-digit scanned code, one padded with zeros and the plain one must all lead to the same
    // product.
    for (const char* codigo : {"7890000012345", "0012345", "12345"}) {
        // Cleared in every round, so that a product found with the previous spelling cannot
        // satisfy the checks of this one.
        f->LimpaProduto();
        f->edtCdProduto->setText(QString::fromLatin1(codigo));
        EXPECT_TRUE(f->BuscaProduto()) << codigo;
        EXPECT_EQ(f->idProduto, produtoA) << codigo;
        EXPECT_EQ(f->edtDsProduto->text(), QStringLiteral("ARMACAO A")) << codigo;
        EXPECT_EQ(f->edtVlUnitario->Valor().toPlainString(), QStringLiteral("10.00"))
                << "the product's cost";
        EXPECT_EQ(f->edtVlCusto->Valor().toPlainString(), QStringLiteral("8.00"))
                << "the product's note cost";
    }
    f->edtQuantidade->setValor(1);
    f->AdicionaProduto();
    ASSERT_EQ(f->lsvProdutos->topLevelItemCount(), 1);

    // The line was added with "12345" and is looked up again as "0012345": a duplicate is
    // recognised by the product found, not by the text typed.
    f->edtCdProduto->setText(QStringLiteral("0012345"));
    dialogs->answer(mrOk, QStringLiteral("Produto já adicionado!"));
    EXPECT_FALSE(f->BuscaProduto());
    // The refused lookup leaves no product selected, so a following add has no earlier product to
    // pick up.
    EXPECT_EQ(f->idProduto, 0);
    f->edtCdProduto->setText(QStringLiteral("999"));
    dialogs->answer(mrOk, QStringLiteral("Nenhum produto com esse código foi encontrado!"));
    EXPECT_FALSE(f->BuscaProduto());
    EXPECT_EQ(f->edtCdProduto->text(), QStringLiteral("999")) << "the typed code stays";
    dialogs->verifyConsumed();
}

TEST_F(ImportacaoManualTest, AReopenedNoteKeepsItsRatesAndValues) {
    auto f = abre();
    preenche(*f, QStringLiteral("800"));
    // Drops the two lines from preenche(), so that the totals below come from a single line.
    f->RemoveTodos();
    // 3 x (10 - 1) = 27. The ICMS of 12.5% is 3.375, kept as 3.38, and the IPI of 3.25% is 0.8775,
    // kept as 0.88.
    adiciona(*f, QStringLiteral("12345"), 3, unitario("10"), 1.0, 12.5, 3.25);
    f->tbtGravaClick();
    ASSERT_EQ(f->Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();

    // A second form is opened so that the values must come from the database; the first still
    // holds them in memory.
    auto g = abre();
    // Moving to the data page loads the note selected in the list, which here is the only one.
    g->PGC->setCurrentWidget(g->tbsDados);
    ASSERT_EQ(g->ProdutosImportacao.size(), 1);
    const Form::TProduto& p = g->ProdutosImportacao.first();
    EXPECT_EQ(p.AliqICMS, reais("12.5"));
    EXPECT_EQ(p.AliqIPI, reais("3.25"));
    EXPECT_EQ(p.vlDesconto, reais("1"));
    EXPECT_EQ(p.vlICMS, reais("3.38"));
    EXPECT_EQ(p.vlIPI, reais("0.88"));
    EXPECT_EQ(g->lsvProdutos->topLevelItem(0)->text(Form::colAliqICMS), QStringLiteral("12,5%"));
    EXPECT_EQ(g->lsvProdutos->topLevelItem(0)->text(Form::colAliqIPI), QStringLiteral("3,25%"));
    EXPECT_EQ(g->edtTotalProdutos->text(), QStringLiteral("27,00"));
    EXPECT_EQ(g->edtXML->text(), chave(QStringLiteral("800")) + QStringLiteral(".xml"));
}

// A line added to a saved note stays in the form until the save. The same addition is first
// cancelled and then accepted, so anything written too early would show up in the unchanged counts
// of the first round or as an extra line at the end.
TEST_F(ImportacaoManualTest, LinesAddedWhileChangingWaitForTheSave) {
    auto f = abre();
    const int idNota = gravaNota(*f, QStringLiteral("900"));
    const int linhasAntes = contaLinhas(QStringLiteral("estMovimentoProduto"));
    const int produtoC = criaProduto({QStringLiteral("300"), QStringLiteral("ESTOJO C")});

    for (const bool aceita : {false, true}) {
        SCOPED_TRACE(aceita ? "accepted" : "cancelled");
        f->tbtAlteraClick();
        ASSERT_EQ(f->Op, TOperacao::u);
        EXPECT_FALSE(f->tbtRemoverTodos->isEnabled());
        dialogs->answer(
                mrOk,
                QStringLiteral("Após Fazer todas as alterãções desejadas, clicar em ACEITAR"));
        adiciona(*f, QStringLiteral("300"), 4, unitario("7"));
        EXPECT_EQ(contaLinhas(QStringLiteral("estMovimentoProduto")), linhasAntes)
                << "nothing is written yet";
        // A product new to the shop has no stock row at all until the save, so null is expected
        // and not 0.
        EXPECT_TRUE(estoque(produtoC, idLoja).isNull());
        if (aceita)
            f->tbtGravaClick();
        else
            f->tbtCancelaClick();
        EXPECT_EQ(f->Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    }
    // Two rounds added the line, but just the accepted one may leave a row.
    EXPECT_EQ(contaLinhas(QStringLiteral("estMovimentoProduto")), linhasAntes + 1);
    EXPECT_EQ(estoque(produtoC, idLoja).toInt(), 4);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgTributacaoProduto WHERE idNota = :n "
                                    "AND idProduto = :p"),
                     {{QStringLiteral("n"), idNota}, {QStringLiteral("p"), produtoC}})
                      .toInt(),
              1);
    // The movement's value is made again from the old lines and the new one: 2 x 10, 3 x 5 and 4 x
    // 7, which is 63.
    EXPECT_EQ(scalar(QStringLiteral("SELECT vlMovimento FROM estMovimento WHERE idNota = :n"),
                     {{QStringLiteral("n"), idNota}})
                      .toDouble(),
              20 + 15 + 28.0);
}

// A unit value keeps the decimals the note gives (up to ten) from what is
// typed to the movement line and the tax row, and back when the note is
// opened and saved again; each line's total is made to the cent, and the
// note's total is their sum.
TEST_F(ImportacaoManualTest, UnitValuesKeepTheNotesDecimalsFromTypingToStorage) {
    const int produtoC = criaProduto({QStringLiteral("300"), QStringLiteral("ESTOJO C")});
    criaProduto({QStringLiteral("400"), QStringLiteral("CORDAO D")});
    struct Caso {
        const char* nome;
        const char* codigo;
        int quantidade;
        const char* digitado; // as typed in "Valor(Un.)"
        const char* guardado; // the unit value stored (plain, two decimals at least)
        const char* mostrado; // in the line list
        const char* total;    // the line's total
    };
    const Caso casos[] = {
            // 1.000 x 0,0123456789 = 12,3456789: 12,35 (12,30 at four decimals, 10,00 at two).
            {"ten decimals and a large quantity", "12345", 1000, "0,0123456789", "0.0123456789",
             "0,0123456789", "12,35"},
            // 2 x 16,6667 = 33,3334: 33,33 (the three lines of a note add up to 99,99).
            {"four decimals", "200", 2, "16,6667", "16.6667", "16,6667", "33,33"},
            {"grouped thousands as the field shows them", "300", 1, "1.234,5", "1234.50",
             "1.234,50", "1.234,50"},
    };
    auto f = abre();
    preenche(*f, QStringLiteral("1700"));
    f->RemoveTodos();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        f->edtCdProduto->setText(QString::fromLatin1(c.codigo));
        ASSERT_TRUE(f->BuscaProduto());
        f->edtQuantidade->setValor(c.quantidade);
        // The lookup left the product's cost in the field. It is emptied and the value typed key
        // by key, so that the decimal comma and the grouping dot pass through the field's own
        // input handling.
        f->edtVlUnitario->clear();
        QTest::keyClicks(f->edtVlUnitario, QString::fromUtf8(c.digitado));
        EXPECT_EQ(f->edtVlUnitario->Valor().toPlainString(), QString::fromLatin1(c.guardado));
        f->AdicionaProduto();
    }
    // Finds a line by its code because the order may differ once the note is reopened. A missing
    // line is reported as a failure and returned as null, which confere skips.
    auto linhaDe = [](Form& x, const char* codigo) -> QTreeWidgetItem* {
        for (int i = 0; i < x.lsvProdutos->topLevelItemCount(); ++i)
            if (x.lsvProdutos->topLevelItem(i)->text(Form::colCodigo) == QLatin1String(codigo))
                return x.lsvProdutos->topLevelItem(i);
        ADD_FAILURE() << "no line of " << codigo;
        return nullptr;
    };
    // Run on the form where the values were typed and again on the one that reads them back, so
    // both must show the same texts.
    auto confere = [&](Form& x) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            QTreeWidgetItem* i = linhaDe(x, c.codigo);
            if (!i) continue;
            EXPECT_EQ(i->text(Form::colVlUnitario), QString::fromUtf8(c.mostrado));
            EXPECT_EQ(i->text(Form::colVlTotal), QString::fromUtf8(c.total));
        }
    };
    confere(*f);
    // 12,35 + 33,33 + 1.234,50
    EXPECT_EQ(f->edtTotalProdutos->text(), QStringLiteral("1.280,18"));
    f->tbtGravaClick();
    ASSERT_EQ(f->Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    const int idNota = f->ChaveID;
    // Returns the unit value from the movement line and from the tax row, in that order; the
    // caller expects both to equal the same text. Within this test the name hides the fixture's
    // map of portal files.
    auto guardados = [&](const char* codigo) {
        const Binds chave{{QStringLiteral("cd"), QString::fromLatin1(codigo)},
                          {QStringLiteral("n"), idNota}};
        return QStringList{
                ValorUnitario::fromVariant(
                        scalar(QStringLiteral("SELECT MP.vlProduto FROM estMovimentoProduto MP "
                                              "JOIN estMovimento M ON "
                                              "M.idMovimento = MP.idMovimento JOIN tbgProduto P ON "
                                              "P.idProduto = MP.idProduto "
                                              "WHERE M.idNota = :n AND P.cdProduto = :cd"),
                               chave))
                        .toPlainString(),
                ValorUnitario::fromVariant(
                        scalar(QStringLiteral("SELECT T.vlBruto FROM tbgTributacaoProduto T JOIN "
                                              "tbgProduto P ON "
                                              "P.idProduto = T.idProduto WHERE T.idNota = :n AND "
                                              "P.cdProduto = :cd"),
                               chave))
                        .toPlainString()};
    };
    for (const Caso& c : casos)
        EXPECT_EQ(guardados(c.codigo), QStringList(2, QString::fromLatin1(c.guardado))) << c.nome;
    auto valorMovimento = [&] {
        return Currency::fromVariant(
                scalar(QStringLiteral("SELECT vlMovimento FROM estMovimento WHERE idNota = :n"),
                       {{QStringLiteral("n"), idNota}}));
    };
    // The sum of the rounded lines: 12.35 + 33.33 + 1234.50.
    EXPECT_EQ(valorMovimento(), reais("1280.18"));

    // Opened again and saved with one more line: what was stored comes back
    // whole, and the note's total is still made from it.
    auto g = abre();
    g->PGC->setCurrentWidget(g->tbsDados);
    ASSERT_EQ(g->ChaveID, idNota);
    confere(*g);
    EXPECT_EQ(g->edtTotalProdutos->text(), QStringLiteral("1.280,18"));
    g->tbtAlteraClick();
    ASSERT_EQ(g->Op, TOperacao::u);
    dialogs->answer(mrOk,
                    QStringLiteral("Após Fazer todas as alterãções desejadas, clicar em ACEITAR"));
    adiciona(*g, QStringLiteral("400"), 7, unitario("7"));
    g->tbtGravaClick();
    ASSERT_EQ(g->Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    // The added line is 7 x 7 = 49, and 1280.18 + 49 = 1329.18. Had the stored values been
    // shortened on reopening, this total or the loop below would differ.
    EXPECT_EQ(valorMovimento(), reais("1329.18"));
    for (const Caso& c : casos)
        EXPECT_EQ(guardados(c.codigo), QStringList(2, QString::fromLatin1(c.guardado))) << c.nome;
    // The note brings one unit of this product; saving it a second time must not add that unit
    // again.
    EXPECT_EQ(estoque(produtoC, idLoja).toInt(), 1);
}

// A note read from its XML, opened here among the "Importações de Arquivo
// (XML)", shows its unit values with every decimal and its products' total
// made line by line to the cent, as the import confirmed it.
TEST_F(ImportacaoManualTest, ANoteOfTheXmlRouteOpensWithItsUnitValuesWhole) {
    // The note is inserted directly with flManual 0, which marks it as one that was not typed in
    // by hand.
    const int nota = scalar(QStringLiteral("INSERT INTO fisNotaFiscal (cdNota, cdSerie, chNota, "
                                           "idLoja, idEmitente, dtEmissao, dtRegistro, "
                                           "flManual, vlTotalNota) VALUES ('2100', '1', :ch, :l, "
                                           ":f, :d, :d, 0, 45.68) RETURNING idNota"),
                            {{QStringLiteral("ch"), chave(QStringLiteral("2100"))},
                             {QStringLiteral("l"), idLoja},
                             {QStringLiteral("f"), idFornecedor},
                             {QStringLiteral("d"), QDateTime(QDate(2026, 5, 4), QTime(9, 0))}})
                             .toInt();
    movimentos::Movimento m;
    m.idNota = nota;
    m.idLoja = idLoja;
    m.descricao = QStringLiteral("Importação de NFE por arquivo XML!");
    m.idTipo = movimentos::TipoImportacaoNota;
    // The value of the movement is the sum of the rounded lines: 1000 x 0.0123456789 gives 12.35
    // and 2 x 16.6667 gives 33.33.
    m.valor = reais("45.68");
    m.linhas << movimentos::Linha{produtoA, 1000, unitario("0.0123456789")}
             << movimentos::Linha{produtoB, 2, unitario("16.6667")};
    movimentos::Grava(conn(), estoquista(), m);
    auto f = abre();
    // The list leaves these notes out until the box is ticked, so it must be ticked before the
    // data page is opened.
    f->chkImportacoesXML->setChecked(true);
    f->PGC->setCurrentWidget(f->tbsDados);
    ASSERT_EQ(f->ChaveID, nota);
    QStringList unitarios, totais;
    for (int i = 0; i < f->lsvProdutos->topLevelItemCount(); ++i) {
        unitarios << f->lsvProdutos->topLevelItem(i)->text(Form::colVlUnitario);
        totais << f->lsvProdutos->topLevelItem(i)->text(Form::colVlTotal);
    }
    // The order in which the lines are loaded is not part of this test, so both lists are sorted
    // before comparing.
    unitarios.sort();
    totais.sort();
    EXPECT_EQ(unitarios, (QStringList{QStringLiteral("0,0123456789"), QStringLiteral("16,6667")}));
    EXPECT_EQ(totais, (QStringList{QStringLiteral("12,35"), QStringLiteral("33,33")}));
    EXPECT_EQ(f->edtTotalProdutos->text(), QStringLiteral("45,68"));
    EXPECT_EQ(f->ProdutosImportacao.value(produtoA).vlProduto.toPlainString(),
              QStringLiteral("0.0123456789"));
}

TEST_F(ImportacaoManualTest, AChangedNoteKeepsItsFileUnlessANewOneIsChosen) {
    auto f = abre();
    const int idNota = gravaNota(*f, QStringLiteral("1000"));
    const QString antigo = chave(QStringLiteral("1000")) + QStringLiteral(".xml");
    const QString novo = chave(QStringLiteral("1001")) + QStringLiteral(".xml");
    auto arquivo = [&] {
        return scalar(QStringLiteral(
                              "SELECT nmArquivo FROM fisArquivoNotaFiscal WHERE idNotaFiscal = :n"),
                      {{QStringLiteral("n"), idNota}})
                .toString();
    };

    // Changed without a new XML: the attachment is left alone.
    f->tbtAlteraClick();
    f->edtSerie->setText(QStringLiteral("2"));
    f->tbtGravaClick();
    ASSERT_EQ(f->Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(arquivo(), antigo);
    // One upload, from the first save: changing the series sent nothing to the portal and removed
    // nothing.
    EXPECT_EQ(eventosPortal(), QStringList{QStringLiteral("envio ") + antigo});

    // A new XML whose save rolls back: the upload leaves, the old file and record stay.
    {
        // Lives just for this block, so the save that follows runs the real procedure. It fails on
        // every call, after the real update has been made.
        ProcedimentoQueFalha falha(QStringLiteral("SPUimportacaoManual"),
                                   [](db::ProcContext&) { return true; });
        f->tbtAlteraClick();
        f->edtChaveNota->setText(chave(QStringLiteral("1001")));
        escolheXML(*f, QStringLiteral("1001"));
        dialogs->answer(mrOk, QStringLiteral("falha provocada"));
        f->tbtGravaClick();
        // The form stays in change mode with the new key and file chosen, which is why the next
        // save can succeed without typing them again.
        EXPECT_EQ(f->Op, TOperacao::u);
        EXPECT_FALSE(noPortal(novo));
        EXPECT_TRUE(noPortal(antigo));
        EXPECT_EQ(arquivo(), antigo);
    }
    // Saved: the new file first, the old one removed only after the commit.
    {
        // The block releases the mutex before the save. Holding it during the upload would leave
        // the portal's handler waiting for it.
        QMutexLocker trava(&mutex);
        eventos.clear();
    }
    f->tbtGravaClick();
    ASSERT_EQ(f->Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(eventosPortal(),
              (QStringList{QStringLiteral("envio ") + novo, QStringLiteral("remoção ") + antigo}));
    EXPECT_EQ(arquivo(), novo);
    // The note's file record was replaced, not joined by a second one.
    EXPECT_EQ(contaLinhas(QStringLiteral("fisArquivoNotaFiscal")), 1);

    // A portal that refuses the upload stops the save before anything is written.
    recusaEnvio = true;
    f->tbtAlteraClick();
    f->edtChaveNota->setText(chave(QStringLiteral("1002")));
    escolheXML(*f, QStringLiteral("1002"));
    // This test looks for one message among those shown and does not script the dialogs of the
    // refused save.
    dialogs->allowUnscriptedMessages = true;
    f->tbtGravaClick();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Não foi possível enviar o arquivo!")));
    EXPECT_EQ(f->Op, TOperacao::u);
    // The note still has the key of the last successful save, although 1002 was typed and its file
    // chosen.
    EXPECT_EQ(scalar(QStringLiteral("SELECT chNota FROM fisNotaFiscal WHERE idNota = :n"),
                     {{QStringLiteral("n"), idNota}})
                      .toString(),
              chave(QStringLiteral("1001")));
}

TEST_F(ImportacaoManualTest, OnlyAValidKeyFromTheXmlNamesTheFile) {
    auto f = abre();
    f->tbtIncluiClick();
    // The file is a complete note whose key has a wrong check digit, so it is the digit and not
    // the structure that gets it refused.
    dialogs->input(xml(QStringLiteral("55"), true));
    dialogs->answer(mrOk, QStringLiteral("Não foi possível enviar o arquivo!"));
    f->EscolheXML();
    EXPECT_TRUE(f->edtXML->text().isEmpty());
    EXPECT_TRUE(f->ArquivoEscolhido().isEmpty());

    const QString lixo = pasta.filePath(QStringLiteral("lixo.xml"));
    QFile l(lixo);
    l.open(QIODevice::WriteOnly);
    // The Id holds slashes and dots instead of a key. Since the attachment is named after the key,
    // such text would become part of a path on the portal; it is refused and the field stays
    // empty.
    l.write("<NFe><infNFe Id=\"NFe../../adm/x\"/></NFe>");
    l.close();
    dialogs->input(lixo);
    dialogs->answer(mrOk, QStringLiteral("Não foi possível enviar o arquivo!"));
    f->EscolheXML();
    EXPECT_TRUE(f->edtXML->text().isEmpty());

    escolheXML(*f, QStringLiteral("56"));
    EXPECT_EQ(f->edtXML->text(), chave(QStringLiteral("56")) + QStringLiteral(".xml"))
            << "named by the key, not by the local file";
    dialogs->verifyConsumed();
}

TEST_F(ImportacaoManualTest, VerificationForgetsTheFileOnlyWhenThePortalSaysItIsNotThere) {
    struct Caso {
        const char* nome;
        int respostaLeitura; // 0: the portal answers from what it keeps
        bool apagaAntes;     // the file vanished from the portal
        const char* mensagem;
        bool ficaRegistro;
    };
    // The last case removes the file record that the others need, so "not there" has to stay at
    // the end.
    const Caso casos[] = {
            {"there", 0, false, "O XML da NFe já foi enviado!", true},
            {"server error", 500, false,
             "Não foi verificar a disponibilidade do XML, tente novamente.", true},
            {"not there", 0, true, "O XML da NFe não foi enviado corretamente!", false},
    };
    auto f = abre();
    const int idNota = gravaNota(*f, QStringLiteral("1200"));
    const QString nome = chave(QStringLiteral("1200")) + QStringLiteral(".xml");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        f->tbtAlteraClick();
        // Set after entering change mode, so that it affects the reads of the verification and not
        // the opening of the note.
        respostaLeitura = c.respostaLeitura;
        if (c.apagaAntes) {
            QMutexLocker trava(&mutex);
            // Taken straight out of the map, without an event, so a removal found in the list
            // below must have been asked for by the form.
            guardados.remove(kPasta + nome);
        }
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        f->VerificaAnexo();
        dialogs->verifyConsumed();
        EXPECT_EQ(contaLinhas(QStringLiteral("fisArquivoNotaFiscal")), c.ficaRegistro ? 1 : 0);
        EXPECT_EQ(f->edtXML->text().isEmpty(), !c.ficaRegistro);
        // When the file is not there the form still asks the portal to remove it, besides dropping
        // its own record; in the other cases no removal may be sent.
        EXPECT_EQ(eventosPortal().contains(QStringLiteral("remoção ") + nome), !c.ficaRegistro);
        f->tbtCancelaClick();
    }
    // A portal that cannot be reached is no answer either.
    exec(QStringLiteral(
                 "INSERT INTO fisArquivoNotaFiscal (idNotaFiscal, nmArquivo) VALUES (:n, :a)"),
         {{QStringLiteral("n"), idNota}, {QStringLiteral("a"), nome}});
    // The record was put back behind the form's back, so leaving the data page and returning makes
    // the form load the note again.
    f->PGC->setCurrentWidget(f->tbsLista);
    f->PGC->setCurrentWidget(f->tbsDados);
    f->tbtAlteraClick();
    // Points to a local port where no server is expected, so the connection itself fails and no
    // status comes back. Like the status 500, this must not count as proof that the file is gone.
    Local->DiretorioAnexos = QStringLiteral("https://127.0.0.1:1/ArquivosAnexados/Dexmora/");
    dialogs->answer(mrOk,
                    QStringLiteral("Não foi verificar a disponibilidade do XML, tente novamente."));
    f->VerificaAnexo();
    EXPECT_EQ(contaLinhas(QStringLiteral("fisArquivoNotaFiscal")), 1);
    dialogs->verifyConsumed();
}

TEST_F(ImportacaoManualTest, DeletingANoteGivesItsStockBack) {
    auto f = abre();
    gravaNota(*f, QStringLiteral("1300"));
    ASSERT_EQ(estoque(produtoA, idLoja).toInt(), 7);
    ASSERT_EQ(estoque(produtoB, idLoja).toInt(), 3);
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir este cadastro?"));
    f->tbtExcluiClick();
    EXPECT_EQ(estoque(produtoA, idLoja).toInt(), 5);
    // Product B had no stock row before the note. Deleting takes its 3 units off but leaves the
    // row, so 0 is expected here and not null.
    EXPECT_EQ(estoque(produtoB, idLoja).toInt(), 0);
    // The fixture creates no other note, so all five tables must be empty again.
    EXPECT_EQ(escritas(), (QList<int>{0, 0, 0, 0, 0}));
}

TEST_F(ImportacaoManualTest, ChangingTheShopMovesTheStockTheNoteBrought) {
    auto f = abre();
    gravaNota(*f, QStringLiteral("1400"));
    f->tbtAlteraClick();
    f->edtCdLoja->setText(QStringLiteral("20"));
    f->BuscaLoja();
    f->tbtGravaClick();
    ASSERT_EQ(f->Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    // Shop 10 goes from 7 back to its own 5, and the 2 and 3 units of the note appear in shop 20.
    EXPECT_EQ(estoque(produtoA, idLoja).toInt(), 5);
    EXPECT_EQ(estoque(produtoA, lojaNorte).toInt(), 2);
    EXPECT_EQ(estoque(produtoB, lojaNorte).toInt(), 3);
    dialogs->answer(mrYes);
    f->tbtExcluiClick();
    // The deletion takes the units from the shop the note now belongs to; shop 10 keeps its 5 and
    // is not charged a second time.
    EXPECT_EQ(estoque(produtoA, lojaNorte).toInt(), 0);
    EXPECT_EQ(estoque(produtoA, idLoja).toInt(), 5);
}

TEST_F(ImportacaoManualTest, ListShowsTheNewestManualNotesAndSearchesWithBoundText) {
    // 101 manual notes and one of the XML route, each with its movement.
    for (int i = 1; i <= 102; ++i) {
        const int nota = scalar(QStringLiteral("INSERT INTO fisNotaFiscal (cdNota, idLoja, chNota, "
                                               "flManual, dtEmissao) "
                                               "VALUES (:c, :l, :ch, :m, :d) RETURNING idNota"),
                                {{QStringLiteral("c"), QString::number(5000 + i)},
                                 {QStringLiteral("l"), i == 102 ? lojaNorte : idLoja},
                                 {QStringLiteral("ch"), QStringLiteral("CH%1'X").arg(i)},
                                 {QStringLiteral("m"), i == 101 ? 0 : 1},
                                 {QStringLiteral("d"), QDateTime(QDate(2026, 1, 1), QTime(0, 0))}})
                                 .toInt();
        // Movement dates are one day apart: note 5001 falls on 2 March 2026, 5002 on 3 March and
        // so on, which gives the list a definite order and the period search known results.
        exec(QStringLiteral("INSERT INTO estMovimento (dtMovimento, idTipoMovimento, idNota, "
                            "idLoja, vlMovimento) VALUES (:d, 2, :n, :l, 10)"),
             {{QStringLiteral("d"), QDateTime(QDate(2026, 3, 1).addDays(i), QTime(10, 0))},
              {QStringLiteral("n"), nota},
              {QStringLiteral("l"), i == 102 ? lojaNorte : idLoja}});
    }
    auto f = abre();
    EXPECT_EQ(f->cmbLocalizaPor->currentText(), QStringLiteral("Período"));
    // There are 101 manual notes, so a count of 100 shows that the list is cut and not complete.
    EXPECT_EQ(f->QRY->RecordCount(), 100);
    f->QRY->First();
    EXPECT_EQ(f->QRY->FieldByName(QStringLiteral("cdNota")).AsString(), QStringLiteral("5102"))
            << "newest first";
    // Walks the query from first to last, so it also moves its current record; the order of the
    // result is the order of the list.
    auto codigos = [&] {
        QStringList c;
        for (f->QRY->First(); !f->QRY->Eof(); f->QRY->Next())
            c << f->QRY->FieldByName(QStringLiteral("cdNota")).AsString();
        return c;
    };
    // Note 5101 would be the second newest, well within the 100 shown, so its absence comes from
    // the filter and not from the cut.
    EXPECT_FALSE(codigos().contains(QStringLiteral("5101"))) << "the XML route's note is left out";
    f->chkImportacoesXML->setChecked(true);
    EXPECT_TRUE(codigos().contains(QStringLiteral("5101")));
    f->chkImportacoesXML->setChecked(false);

    struct Caso {
        const char* nome;
        int tipo;
        // For the period search the text holds both dates, start and end, separated by '|' and
        // written without separators.
        QString texto;
        QStringList esperados;
    };
    const Caso casos[] = {
            {"number contains",
             0,
             QStringLiteral("510"),
             {QStringLiteral("5102"), QStringLiteral("5100")}},
            {"key with a quote", 1, QStringLiteral("CH99'"), {QStringLiteral("5099")}},
            {"period, end day included",
             2,
             QStringLiteral("03032026|04032026"),
             {QStringLiteral("5003"), QStringLiteral("5002")}},
    };
    for (const Caso& c : casos) {
        f->cmbLocalizaPor->setCurrentIndex(c.tipo);
        // The period field is masked and is typed at its own positions; the other searches take
        // the text as it is.
        if (c.tipo == 2)
            periodo(*f, c.texto.section(QLatin1Char('|'), 0, 0),
                    c.texto.section(QLatin1Char('|'), 1, 1));
        else
            f->EdtTextoLocaliza->setText(c.texto);
        f->btnLocalizaClick();
        EXPECT_EQ(codigos(), c.esperados) << c.nome;
    }
    // The shop filter narrows to the movement's shop.
    f->cmbFiltroLoja->setCurrentIndex(f->cmbFiltroLoja->findText(QStringLiteral("LOJA NORTE")));
    // Note 5102 moved on 11 June, outside the period searched last, so choosing a shop lists its
    // notes without keeping that search.
    EXPECT_EQ(codigos(), QStringList{QStringLiteral("5102")});

    // A date that is no date is named.
    f->cmbLocalizaPor->setCurrentIndex(2);
    // Day 33 of month 13 is no date, while the end date is valid, so the message must name the
    // start date.
    periodo(*f, QStringLiteral("33132026"), QStringLiteral("04032026"));
    dialogs->answer(mrOk, QStringLiteral("A data inicial foi digitada errada."));
    f->btnLocalizaClick();
    dialogs->verifyConsumed();
}
