// A file of the old system cut short: its last line stops inside its last
// field without a line break ("...;1" for 12). The field count and the line's
// length may still be right, so every import of these files refuses that
// line by name: the all-or-nothing ones then write nothing.
#include "ImportacaoTest.h"
#include "registrations/ImportacaoLegado.h"
#include "registrations/ufrmImportaEstoqueLoja.h"
#include "registrations/ufrmImportaProduto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

const QByteArray TitulosEstoque = "CODIGO;REFERENCIA;DESCRICAO;QTDE;UN;LOCAL;OBS;QT\r\n";

} // namespace

// Provides a shop and two products, writes the cut files and carries the outcome of each run. A
// case's function fills in a form, runs the import and leaves the listed reasons in motivos, where
// the loop over the cases reads them after the form is gone.
class ArquivoCortado : public ImportacaoTest {
public: // the tables of cases act on the fixture through it
    using IveloTest::dialogs;
    // Codes and references match those in the stock file, so its lines cannot be refused for an
    // unknown product. The fatal-failure check is needed because an ASSERT in the base set-up
    // returns only from that function.
    void SetUp() override {
        ImportacaoTest::SetUp();
        if (HasFatalFailure()) return;
        logaCom({100000018});
        loja = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (7, 'LOJA "
                                     "ESTOQUE') RETURNING idLoja"))
                       .toInt();
        for (const char* cd : {"1001", "1002"})
            exec(QStringLiteral("INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, "
                                "idGrupo, idStatus) VALUES (:cd, :ds, :ref, 1, 1)"),
                 {{QStringLiteral("cd"), QString::fromLatin1(cd)},
                  {QStringLiteral("ds"), QStringLiteral("PRODUTO ") + QString::fromLatin1(cd)},
                  {QStringLiteral("ref"), QStringLiteral("REF") + QString::fromLatin1(cd)}});
    }
    // Opened without text mode, so the bytes reach the disk unchanged, with their CR LF pairs and
    // without a final line break. The file is closed on return, before an import opens it, and a
    // file of the same name is overwritten.
    QString grava(const QString& nome, const QByteArray& corpo) {
        const QString destino = pasta.filePath(nome);
        QFile o(destino);
        EXPECT_TRUE(o.open(QIODevice::WriteOnly));
        o.write(corpo);
        return destino;
    }
    int loja = 0;
    QString motivos; // the reasons the last run listed
};

TEST_F(ArquivoCortado, EveryLegacyImportRefusesALastLineCutInsideItsLastField) {
    // The last line still has seven separators and so eight fields like the heading; its final 12
    // has become 1, itself a valid number. Only the absent line break gives the cut away.
    const QByteArray cortadaNoUltimoCampo =
            TitulosEstoque + "1001;REF1001;A;2,5;UN;;;3\r\n1002;REF1002;B;12;UN;;;1";
    struct Caso {
        const char* nome;
        QByteArray conteudo;
        const char* extensao;
        std::function<void(ArquivoCortado&, const QString&)> importa;
        const char* motivo;
        // Null for the stock cases, which skip the product query.
        const char* naoGravado; // the cut line's product, never written
    };
    // Builds the function for one stock case. The flags are captured by value because the function
    // runs after this call has returned. movimento selects both the button and the message
    // expected from it, and that message is queued before the click.
    auto estoque = [](bool incrementa, bool movimento) {
        return [incrementa, movimento](ArquivoCortado& t, const QString& arquivo) {
            TfrmImportaEstoqueLoja f;
            f.show();
            TGeral::LocalizaItemComboBox(f.cmbLoja, t.loja);
            f.chkIncrementa->setChecked(incrementa);
            f.beditArquivo->setText(arquivo);
            // All or nothing: the run says so and writes nothing.
            t.dialogs->answer(movimento ? 0 : int(mrNo),
                              movimento ? QStringLiteral("Nenhum movimento foi gerado")
                                        : QStringLiteral("Importação concluída com erros."));
            (movimento ? f.Button2 : f.Button1)->click();
            // Copied out here because the form is destroyed at the end of the function.
            t.motivos = f.mmoMotivos->toPlainText();
        };
    };
    // The stock cases share one file and differ in the mode. The product case appends its cut line
    // to the fixture, which must therefore end with a line break, or the text would join the last
    // good line. Its expected reason carries no line number, as that would depend on the fixture's
    // length.
    const Caso casos[] = {
            {"stock added from a line whose quantity 12 was cut to 1", cortadaNoUltimoCampo, ".csv",
             estoque(true, false), "Linha 3: a última linha do arquivo termina sem quebra de linha",
             nullptr},
            {"stock set from the same file", cortadaNoUltimoCampo, ".csv", estoque(false, false),
             "Linha 3: a última linha do arquivo termina sem quebra de linha", nullptr},
            {"a stock movement from the same file", cortadaNoUltimoCampo, ".csv",
             estoque(false, true), "Linha 3: a última linha do arquivo termina sem quebra de linha",
             nullptr},
            {"the product report, its last column cut from 12 to 1",
             conteudo(fixture(QStringLiteral("produtos.txt"))) +
                     "88888         CORTADA NO FIM      10,00     REF-G     01     RESINA    07    "
                     " PRETO   52     5,00      0      1",
             ".txt",
             [](ArquivoCortado& t, const QString& arquivo) {
                 TfrmImportaProduto f;
                 f.show();
                 TGeral::LocalizaItemComboBox(f.cmbGrupo, 2);
                 f.beditArquivo->setText(arquivo);
                 // Each line stands alone: the others come in, the cut one is refused.
                 t.dialogs->answer(mrNo, QStringLiteral("Importação concluída com erros."));
                 f.Button1->click();
                 t.motivos = f.mmoMotivos->toPlainText();
             },
             "a última linha do arquivo termina sem quebra de linha", "CORTADA NO FIM"},
    };
    // The cases run one after another on the same database, so the zero counts hold only while
    // each stock run writes nothing; rows left by one case would also fail the following ones.
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        // Keeps the reasons of the previous case from satisfying this one.
        motivos.clear();
        k.importa(*this, grava(QStringLiteral("cortado") + QLatin1String(k.extensao), k.conteudo));
        // Fails the case if the expected message never came up.
        dialogs->verifyConsumed();
        EXPECT_TRUE(motivos.contains(QString::fromUtf8(k.motivo))) << s(motivos);
        EXPECT_EQ(contaLinhas(QStringLiteral("estMovimento")), 0);
        EXPECT_EQ(contaLinhas(QStringLiteral("estProdutoLoja")), 0);
        if (k.naoGravado)
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgProduto WHERE dsProduto = :d"),
                             {{QStringLiteral("d"), QLatin1String(k.naoGravado)}})
                              .toInt(),
                      0);
    }
}

TEST(ArquivoCortadoLeitura, OnlyALastLineWithTextAndNoLineBreakIsCut) {
    struct Caso {
        const char* nome;
        QByteArray conteudo;
        qsizetype semFim;
    };
    // CR LF, LF and CR each count as a line ending, and a tail of blanks alone is not a cut line.
    const Caso casos[] = {
            {"ended by CR LF", "A;1\r\nB;12\r\n", -1},
            {"ended by LF", "A;1\nB;12\n", -1},
            {"ended by CR", "A;1\rB;12\r", -1},
            {"blanks after the last line break", "A;1\r\nB;12\r\n  ", -1},
            {"the last line without its line break", "A;1\r\nB;1", 1},
            {"a single line without its line break", "A;1", 0},
            {"empty", "", -1},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        // Neither -1 nor an index used by the cases, so the check also proves that the function
        // sets the value for complete and empty input.
        qsizetype semFim = 99;
        importacao::DecodificaLinhas(k.conteudo, &semFim);
        EXPECT_EQ(semFim, k.semFim);
    }
}
