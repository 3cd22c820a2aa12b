// A file of the old system cut short: its last line stops inside its last
// field without a line break ("...;1" for 12). The field count and the line's
// length may still be right, so every import that reads these files refuses
// the file whole, naming the line, and writes nothing.
#include "ImportacaoTest.h"
#include "registrations/ImportacaoLegado.h"
#include "registrations/ufrmImportaClientes.h"
#include "registrations/ufrmImportaEstoqueLoja.h"
#include "registrations/ufrmImportaProduto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

// Eight titles; the lines built from it below need eight fields as well, except where the cut
// itself takes some away.
const QByteArray TitulosEstoque = "CODIGO;REFERENCIA;DESCRICAO;QTDE;UN;LOCAL;OBS;QT\r\n";

// The fixture's bytes up to its last character that is no line break, less
// the last `cortar` characters: a copy that stopped inside the last field.
QByteArray cortado(const QByteArray& inteiro, int cortar) {
    // Works on its own copy, so the caller's bytes stay whole. The line breaks go first, or
    // cutting one character would only take the LF and leave the last field complete.
    QByteArray b = inteiro;
    while (b.endsWith('\n') || b.endsWith('\r')) b.chop(1);
    b.chop(cortar);
    return b;
}

} // namespace

// Provides a shop and two known products, so that a line naming 1001 or 1002 has nothing wrong but
// the cut. The cases write their file with grava and compare escritos before and after the import.
class ArquivoCortado : public ImportacaoTest {
protected:
    void SetUp() override {
        ImportacaoTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function; without this check
        // the inserts would go on with a fixture that is not ready.
        if (HasFatalFailure()) return;
        logaCom({100000018});
        loja = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (7, 'LOJA ESTOQUE') RETURNING idLoja")).toInt();
        for (const char* cd : {"1001", "1002"})
            exec(QStringLiteral("INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, idGrupo, idStatus) VALUES (:cd, :ds, :ref, 1, 1)"),
                 {{QStringLiteral("cd"), QString::fromLatin1(cd)},
                  {QStringLiteral("ds"), QStringLiteral("PRODUTO ") + QString::fromLatin1(cd)},
                  {QStringLiteral("ref"), QStringLiteral("REF") + QString::fromLatin1(cd)}});
    }
    // The file is closed when o goes out of scope, so its bytes are on disk before an import opens
    // the returned path. EXPECT is used because ASSERT cannot return from a function with a
    // result.
    QString grava(const QString& nome, const QByteArray& corpo) {
        const QString destino = pasta.filePath(nome);
        QFile o(destino);
        EXPECT_TRUE(o.open(QIODevice::WriteOnly));
        o.write(corpo);
        return destino;
    }
    // What every import writes: nothing of a refused file may be among it.
    int escritos() {
        // The products from SetUp are already counted here, so only the difference between two
        // calls means anything.
        return contaLinhas(QStringLiteral("estMovimento")) + contaLinhas(QStringLiteral("estProdutoLoja")) +
               contaLinhas(QStringLiteral("tbgProduto")) + contaLinhas(QStringLiteral("tbgPessoa"));
    }
    int loja = 0;
};

TEST_F(ArquivoCortado, EveryLegacyImportRefusesAFileEndingInsideItsLastLine) {
    // The second line stops at "1" of a 12 but still has its eight fields, so only the missing
    // line break gives it away. The line of 1001 is complete: an import that wrote line by line
    // would have stored it before reaching the cut.
    const QByteArray cortadaNoUltimoCampo = TitulosEstoque + "1001;REF1001;A;2,5;UN;;;3\r\n1002;REF1002;B;12;UN;;;1";
    struct Caso {
        const char* nome;
        QByteArray conteudo;
        const char* extensao;
        std::function<void(ArquivoCortado&, const QString&)> importa;
        const char* linha;
    };
    // Makes the import step for one of the stock form's modes. The flags are captured by value
    // because the returned lambda runs after this call has ended.
    auto estoque = [](bool incrementa, bool movimento) {
        return [incrementa, movimento](ArquivoCortado& t, const QString& arquivo) {
            TfrmImportaEstoqueLoja f;
            f.show();
            TGeral::LocalizaItemComboBox(f.cmbLoja, t.loja);
            f.chkIncrementa->setChecked(incrementa);
            f.beditArquivo->setText(arquivo);
            (movimento ? f.Button2 : f.Button1)->click();
        };
    };
    const Caso casos[] = {
        {"stock added from a line cut inside its quantity", cortadaNoUltimoCampo, ".csv", estoque(true, false), "Linha 3"},
        {"stock set from the same file", cortadaNoUltimoCampo, ".csv", estoque(false, false), "Linha 3"},
        {"a stock movement from the same file", cortadaNoUltimoCampo, ".csv", estoque(false, true), "Linha 3"},
        {"stock from a line cut before its last fields", TitulosEstoque + "1001;REF1001;A;2,5;UN;;;3\r\n1002;REF10", ".csv",
         estoque(false, false), "Linha 3"},
        {"the product report", cortado(conteudo(fixture(QStringLiteral("produtos.txt"))), 1), ".txt",
         [](ArquivoCortado&, const QString& arquivo) {
             TfrmImportaProduto f;
             f.show();
             TGeral::LocalizaItemComboBox(f.cmbGrupo, 2);
             f.beditArquivo->setText(arquivo);
             f.Button1->click();
         },
         "Linha "},
        {"the customer file", cortado(conteudo(fixture(QStringLiteral("clientes.csv"))), 2), ".csv",
         [](ArquivoCortado&, const QString& arquivo) {
             TfrmImportaClientes f;
             f.show();
             f.CheckBox1->setChecked(true);
             f.beditArquivo->setText(arquivo);
             f.Button1->click();
         },
         "Linha "},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        const int antes = escritos();
        // Queued before the import runs, because the message appears during the click and needs
        // its answer ready.
        dialogs->answer(mrOk, QStringLiteral("termina sem quebra de linha"));
        // Opening for writing truncates, so cases that share an extension can reuse the name
        // without seeing the earlier content.
        k.importa(*this, grava(QStringLiteral("cortado") + QLatin1String(k.extensao), k.conteudo));
        dialogs->verifyConsumed();
        // Stops here if no message came, since last() may not be called on an empty list.
        ASSERT_FALSE(dialogs->messages.empty());
        EXPECT_TRUE(dialogs->texts().last().startsWith(QLatin1String(k.linha))) << s(dialogs->texts().last());
        EXPECT_EQ(escritos(), antes);
    }
}

// Tests the shared decoding step alone, without a form or a database.
TEST(ArquivoCortadoLeitura, OnlyALastLineWithTextAndNoLineBreakIsCut) {
    struct Caso {
        const char* nome;
        QByteArray conteudo;
        // An empty list is not the same as nothing: it means that the file was accepted and holds
        // no lines.
        std::optional<QStringList> linhas; // nothing: refused
    };
    // Blanks after the last break come back as a line of their own instead of causing a refusal,
    // and an empty file is accepted. A break in front of the last text is not enough: "A;1\r\nB;1"
    // is refused whole.
    const Caso casos[] = {
        {"ended by CR LF", "A;1\r\nB;12\r\n", QStringList{u("A;1"), u("B;12")}},
        {"ended by LF", "A;1\nB;12\n", QStringList{u("A;1"), u("B;12")}},
        {"blanks after the last line break", "A;1\r\nB;12\r\n  ", QStringList{u("A;1"), u("B;12"), u("  ")}},
        {"the last line without its line break", "A;1\r\nB;1", std::nullopt},
        {"a single line without its line break", "A;1", std::nullopt},
        {"empty", "", QStringList{}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        try {
            const QStringList lidas = importacao::DecodificaLinhas(k.conteudo);
            // Reaching this point means the file was accepted. If a refusal was expected, the test
            // ends here and shows what was read, before the empty optional would be dereferenced.
            ASSERT_TRUE(k.linhas.has_value()) << "read: " << s(lidas.join(QLatin1Char('|')));
            EXPECT_EQ(lidas, *k.linhas);
        } catch (const importacao::ArquivoRecusado& e) {
            EXPECT_FALSE(k.linhas.has_value()) << s(e.Message());
            EXPECT_TRUE(e.Message().contains(QStringLiteral("sem quebra de linha"))) << s(e.Message());
        }
    }
}
