// The coupon file the import reads: the values it takes and the files it refuses.
#include "fiscal/manager/LeituraCFe.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The path starts at the source directory given by IVELO_SOURCE_DIR. If that is not set, QDir
// falls back to the current directory and the files are found only when the test runs from there.
QString arquivoFiscal(const char* nome) {
    return QDir(qEnvironmentVariable("IVELO_SOURCE_DIR"))
            .filePath(QStringLiteral("tests/data/fiscal/") + QLatin1String(nome));
}

// The name is added to the failure because an unopened file gives empty content, and the later
// errors would not tell which file was at fault.
QByteArray conteudoFiscal(const char* nome) {
    QFile f(arquivoFiscal(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return f.readAll();
}

} // namespace

TEST(LeituraCFe, ValidCouponGivesItsKeyNumberShopTotalAndDate) {
    const manager::CFeLido c = manager::LeArquivoCFe(arquivoFiscal("cfe_valido.xml"));
    EXPECT_EQ(QStringLiteral("23261211222333000181590001234560001239876543"), c.chave);
    // Number and cash register are kept as text, so the leading zeros of "000123" and "007"
    // survive.
    EXPECT_EQ(QStringLiteral("000123"), c.nCFe);
    EXPECT_EQ(QStringLiteral("007"), c.numeroCaixa);
    // The file writes the total as 350.00 and it is compared as an amount, not as text.
    EXPECT_EQ(Currency::fromInt(350), c.vlNota);
    EXPECT_EQ(QDate(2026, 12, 14), c.dtEmissao);
    EXPECT_EQ(QStringLiteral("MARIA DA SILVA"), c.xNome);
    EXPECT_EQ(QStringLiteral("12345678909"), c.cpf);
    // Labels and values stand on separate lines with a blank line between groups, but the total
    // and the number follow their labels directly. The whole text is compared, so a changed line
    // break fails too.
    EXPECT_EQ(QStringLiteral("Cliente:\nMARIA DA SILVA\n\nCPF Cliente:\n12345678909\n\nValor CFe: "
                             "350.00\n\nCód. CFe: 000123\n"),
              c.Resumo());
}

TEST(LeituraCFe, CouponWithoutRecipientIsSummarisedAsSuch) {
    QByteArray x = conteudoFiscal("cfe_valido.xml");
    const qsizetype i = x.indexOf("<dest>");
    // The 7 is the length of "</dest>", so the closing tag is removed with the rest and the XML
    // stays well formed.
    const qsizetype f = x.indexOf("</dest>") + 7;
    x.remove(i, f - i);
    const manager::CFeLido c = manager::LeCFe(x);
    // A coupon without a recipient is valid: the name comes back empty and no exception is thrown.
    // The wording for the missing name and CPF is added by the summary.
    EXPECT_TRUE(c.xNome.isEmpty());
    EXPECT_TRUE(c.Resumo().startsWith(QStringLiteral(
            "Cliente:\nSEM CLIENTE INFORMADO\n\nCPF Cliente:\nSEM CPF INFORMADO\n")));
}

TEST(LeituraCFe, FilesThatAreNotACouponAreRefusedWithTheirMessage) {
    const QByteArray valido = conteudoFiscal("cfe_valido.xml");
    // Works on a copy, so each case starts from the valid file and differs in one spot. If the
    // text to replace were not found, the file would stay valid and the row would fail as
    // "accepted".
    const auto troca = [&valido](const char* de, const char* para) {
        return QByteArray(valido).replace(de, para);
    };
    struct Caso {
        const char* nome;
        QByteArray xml;
        QString mensagem;
    };
    // An NF-e has its own message, while the other files share the general one. The entity case
    // would turn the number into 000999 if the DTD were expanded. The short key loses 13 of its 44
    // digits, and the bad date has month 13 and day 32. The total "350,00" is refused because the
    // file must use a decimal point.
    const Caso casos[] = {
            {"an NF-e", conteudoFiscal("nfe.xml"), manager::MsgSomenteCFe},
            {"garbage", conteudoFiscal("lixo.xml"), manager::MsgArquivoInvalido},
            {"empty file", QByteArray(), manager::MsgArquivoInvalido},
            {"cut short", valido.left(valido.size() / 2), manager::MsgArquivoInvalido},
            {"a DTD with an entity",
             troca("<CFe>", "<!DOCTYPE CFe [<!ENTITY n \"000999\">]><CFe>")
                     .replace("<nCFe>000123", "<nCFe>&n;"),
             manager::MsgArquivoInvalido},
            {"key that is not 44 digits", troca("Id=\"CFe2326", "Id=\"CFeXX26"),
             manager::MsgArquivoInvalido},
            {"key too short", troca("0001239876543\"", "\""), manager::MsgArquivoInvalido},
            {"number with a quote", troca("<nCFe>000123", "<nCFe>0'1"),
             manager::MsgArquivoInvalido},
            {"total that is not a number", troca("<vCFe>350.00", "<vCFe>350,00"),
             manager::MsgArquivoInvalido},
            {"date that is not a date", troca("<dEmi>20261214", "<dEmi>20261332"),
             manager::MsgArquivoInvalido},
            {"shop box with letters", troca("<numeroCaixa>007", "<numeroCaixa>7;1"),
             manager::MsgArquivoInvalido},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            manager::LeCFe(c.xml);
            // Without this line a file that is wrongly accepted would pass unseen, as the
            // comparison sits in the handler.
            ADD_FAILURE() << "accepted";
        } catch (const manager::ErroArquivoCFe& e) {
            EXPECT_EQ(c.mensagem, QString::fromUtf8(e.what()));
        }
    }
}

TEST(LeituraCFe, MissingOrHugeFileIsInvalid) {
    // A missing file raises the same exception type as bad content, so a caller needs one handler
    // for both.
    EXPECT_THROW(manager::LeArquivoCFe(arquivoFiscal("nao_existe.xml")), manager::ErroArquivoCFe);
    // One byte over the limit is the smallest size that has to be refused for its length.
    EXPECT_THROW(manager::LeCFe(QByteArray(manager::TamanhoMaximoCFe + 1, ' ')),
                 manager::ErroArquivoCFe);
}
