// An NF-e XML read into its parts, files that are not a note refused, and
// its DANFE laid out by the report engine: checked by the texts it prints
// and by reading its barcode back.
#include "../platform/report/ReportTestUtil.h"
#include "platform/nfe/Danfe.h"
#include "platform/nfe/LeituraNFe.h"
#include "platform/report/Painter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The key held by the fixture XML. The tests compare it with the parsed note, the printed groups
// and the decoded barcode, so it must change together with the fixture.
const QString Chave = QStringLiteral("35260311222333000181550010000001231000001239");

// The path hangs on IVELO_SOURCE_DIR; when the variable is unset, the file is looked up relative
// to the working directory.
QString fixtureNFe() {
    return QDir(qEnvironmentVariable("IVELO_SOURCE_DIR"))
            .filePath(QStringLiteral("tests/data/fiscal/nfe_fornecedor.xml"));
}

TEST(LeituraNFe, LeAsPartesDaNota) {
    const NFeXml n = LeArquivoNFeXml(fixtureNFe());
    EXPECT_EQ(n.chave, Chave);
    EXPECT_EQ(n.nNF, QStringLiteral("123"));
    // The expected value is built without a time zone, so it is local time: the reader has to
    // yield 14:30 on the clock of whichever machine runs the test.
    EXPECT_EQ(n.dhEmi, QDateTime(QDate(2026, 3, 5), QTime(14, 30)));
    EXPECT_EQ(n.emitente.documento(), QStringLiteral("11222333000181"));
    EXPECT_EQ(n.emitente.endereco.xMun, QStringLiteral("São Paulo"));
    EXPECT_EQ(n.destinatario.xNome, QStringLiteral("ÓTICA CENTRO LTDA"));
    // ASSERT rather than EXPECT, because the lines below index both items and must not run on a
    // shorter list.
    ASSERT_EQ(n.itens.size(), 2);
    // Decimals are compared as text with a fixed number of places, which avoids any floating-point
    // tolerance.
    EXPECT_EQ(n.itens[0].qCom.toPlainString(4), QStringLiteral("1.5000"));
    EXPECT_EQ(n.itens[0].CST, QStringLiteral("00"));
    // The same field takes a two-digit code for the first item and a three-digit one for the
    // second.
    EXPECT_EQ(n.itens[1].CST, QStringLiteral("102"));
    EXPECT_EQ(n.itens[1].vUnCom.toPlainString(4), QStringLiteral("204.8533"));
    EXPECT_EQ(n.vNF.toPlainString(2), QStringLiteral("1234.56"));
    ASSERT_EQ(n.duplicatas.size(), 2);
    EXPECT_EQ(n.duplicatas[1].dVenc, QDate(2026, 5, 5));
    EXPECT_EQ(n.transportadora.endereco.xLgr, QStringLiteral("Rua do Porto, 5"));
    EXPECT_EQ(n.nProt, QStringLiteral("135260000123456"));
}

struct CasoRecusado {
    const char* nome;
    const char* xml;
};

class LeituraNFeRecusa : public ::testing::TestWithParam<CasoRecusado> {};

// Feeds the bytes straight to the parser without a file. Only ErroLeituraNFe or a type derived
// from it passes; another exception, or a normal return, fails the case.
TEST_P(LeituraNFeRecusa, NaoEUmaNota) {
    EXPECT_THROW(LeNFeXml(QByteArray(GetParam().xml)), ErroLeituraNFe);
}

// The inputs fail at different levels: two carry a DOCTYPE, one is well-formed but has no infNFe,
// one closes its tags in the wrong order, one writes an amount with a decimal comma (12,50) where
// the XML uses a point, and one has no content at all.
INSTANTIATE_TEST_SUITE_P(
        Casos, LeituraNFeRecusa,
        ::testing::Values(
                CasoRecusado{
                        "dtd_com_entidades",
                        "<?xml version=\"1.0\"?><!DOCTYPE NFe [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY "
                        "b \"&a;&a;&a;&a;\">]>"
                        "<NFe><infNFe Id=\"NFe1\"><ide><natOp>&b;</natOp></ide></infNFe></NFe>"},
                CasoRecusado{"entidade_externa",
                             "<?xml version=\"1.0\"?><!DOCTYPE NFe SYSTEM "
                             "\"file:///etc/passwd\"><NFe><infNFe Id=\"NFe1\"/></NFe>"},
                CasoRecusado{"sem_infNFe",
                             "<?xml version=\"1.0\"?><CFe><infCFe Id=\"CFe1\"/></CFe>"},
                CasoRecusado{"malformado", "<NFe><infNFe Id=\"NFe1\"><ide></infNFe>"},
                CasoRecusado{"valor_invalido", "<NFe><infNFe "
                                               "Id=\"NFe1\"><total><ICMSTot><vNF>12,50</vNF></"
                                               "ICMSTot></total></infNFe></NFe>"},
                CasoRecusado{"vazio", ""}),
        [](const ::testing::TestParamInfo<CasoRecusado>& i) { return std::string(i.param.nome); });

TEST(Danfe, ImprimeAsPartesDaNota) {
    TDanfe danfe(LeArquivoNFeXml(fixtureNFe()));
    const report::Document& doc = danfe.Relatorio().prepare();
    ASSERT_GE(doc.pages.size(), 1u);
    // Gives the first text printed under an item name, or an empty string when there is none, so a
    // missing item fails its comparison instead of crashing on first().
    auto texto = [&](const char* nome) {
        const QStringList t = rt::texts(doc, QString::fromLatin1(nome));
        return t.isEmpty() ? QString() : t.first();
    };
    EXPECT_EQ(texto("chaveFormatada"),
              QStringLiteral("3526 0311 2223 3300 0181 5500 1000 0001 2310 0000 1239"));
    EXPECT_EQ(texto("emitNome"), QStringLiteral("DISTRIBUIDORA ÓPTICA LTDA"));
    EXPECT_EQ(texto("emitCNPJ"), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(texto("destNome"), QStringLiteral("ÓTICA CENTRO LTDA"));
    EXPECT_EQ(texto("destDoc"), QStringLiteral("61.099.008/0001-41"));
    EXPECT_EQ(texto("destCEP"), QStringLiteral("13010-000"));
    EXPECT_EQ(texto("dtEmissao"), QStringLiteral("05/03/2026"));
    EXPECT_EQ(texto("hrSaida"), QStringLiteral("08:15:00"));
    EXPECT_EQ(texto("vNF"), QStringLiteral("1.234,56"));
    EXPECT_EQ(texto("vProd"), QStringLiteral("1.214,56"));
    EXPECT_EQ(texto("vIPI"), QStringLiteral("30,00"));
    EXPECT_EQ(texto("protocolo"), QStringLiteral("135260000123456 - 05/03/2026 14:31:02"));
    EXPECT_EQ(texto("modFrete"), QStringLiteral("1-Por conta do Destinatário"));
    // The two instalments of 617,28 add up to the note's total of 1.234,56, and both are joined
    // into a single text.
    EXPECT_EQ(texto("duplicatas"),
              QStringLiteral("001 - 05/04/2026 - R$ 617,28   |   002 - 05/05/2026 - R$ 617,28"));
    // One item prints three lines: number 123 is padded to nine digits in groups of three, the
    // series to three digits, and the sheet count shows that the fixture fits on one page.
    EXPECT_EQ(texto("numero"), QStringLiteral("Nº 000.000.123\nSÉRIE 001\nFOLHA 1/1"));
    EXPECT_EQ(rt::texts(doc, QStringLiteral("cProd")),
              (QStringList{QStringLiteral("LNT-01"), QStringLiteral("ARM-9")}));
    // The quantity read as 1.5000 is printed with two decimals and a comma.
    EXPECT_EQ(rt::texts(doc, QStringLiteral("qCom")),
              (QStringList{QStringLiteral("1,50"), QStringLiteral("3,00")}));
    // The printed code is the parsed CST with one more digit in front: 00 becomes 000 and 102
    // becomes 2102.
    EXPECT_EQ(rt::texts(doc, QStringLiteral("CST")),
              (QStringList{QStringLiteral("000"), QStringLiteral("2102")}));
    // value(1) yields an empty string if the second row is missing, so the check fails without an
    // out-of-range access.
    EXPECT_EQ(rt::texts(doc, QStringLiteral("xProd")).value(1),
              QStringLiteral("ARMAÇÃO METAL\nlote 2026-A"));
    EXPECT_EQ(texto("infCpl"), QStringLiteral("Pedido 4521 - entrega no horário comercial"));
    // The fixture prints no such notice; the PDF test below switches tpAmb to 2 and expects it.
    EXPECT_EQ(texto("semValor"), QString());
}

TEST(Danfe, AChaveCabeNumaLinha) {
    TDanfe danfe(LeArquivoNFeXml(fixtureNFe()));
    const report::Document& doc = danfe.Relatorio().prepare();
    const QString chave = TDanfe::ChaveFormatada(Chave);
    const auto achados = rt::items(doc, QStringLiteral("chaveFormatada"));
    ASSERT_FALSE(achados.empty());
    // lines holds the text as the layout broke it. The formatted key has 54 characters, 44 digits
    // and 10 spaces, so a box too narrow or a font too large would give more than one entry here.
    const QStringList linhas = achados.front().item->lines;
    EXPECT_EQ(linhas, QStringList{chave}) << linhas.join(QLatin1Char('|')).toStdString();
}

TEST(Danfe, CodigoDeBarrasLeAChave) {
    TDanfe danfe(LeArquivoNFeXml(fixtureNFe()));
    const report::Document& doc = danfe.Relatorio().prepare();
    const auto achados = rt::items(doc, QStringLiteral("codigoBarras"));
    ASSERT_EQ(achados.size(), 1u);
    // k turns the layout's millimetres into pixels: 300 / 25.4 is about 11.81 pixels per
    // millimetre.
    const double dpi = 300, k = dpi / 25.4;
    const report::Item& item = *achados.front().item;
    // The page stored with a found item is a zero-based index into doc.pages.
    const QImage img =
            report::renderPageImage(doc.pages.at(static_cast<size_t>(achados.front().page)), dpi);
    // toAlignedRect rounds outwards so that no edge bar is cut, and the extra 30 pixels, 2.54 mm
    // at 300 dpi, leave blank margin on each side, which a Code 128 reader needs to find the start
    // and end of the symbol.
    const QStringList lidos =
            rt::decode(img.copy(QRectF(item.rect.x() * k, item.rect.y() * k, item.rect.width() * k,
                                       item.rect.height() * k)
                                        .toAlignedRect()
                                        .adjusted(-30, -30, 30, 30)));
    // The decoder puts the symbology before the content; the barcode carries the 44 digits without
    // the spaces of the printed key.
    EXPECT_EQ(lidos, QStringList{QStringLiteral("CODE-128:") + Chave});
}

TEST(Danfe, PdfComAChaveEmTexto) {
    NFeXml n = LeArquivoNFeXml(fixtureNFe());
    // This value alone makes the difference from the fixture, and it is set before the TDanfe is
    // built from n.
    n.tpAmb = QStringLiteral("2");
    TDanfe danfe(n);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("danfe.pdf"));
    danfe.ExportaPdf(pdf);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF-"));
    // There is no prepare() call in this test: document() returns the layout that ExportaPdf
    // produced, so the export has to come first.
    const QStringList rodape = rt::texts(danfe.Relatorio().document(), QStringLiteral("semValor"));
    EXPECT_EQ(rodape.value(0),
              QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"));
}

TEST(Danfe, MuitosItensSeguemEmOutrasFolhasComCabecalho) {
    NFeXml n = LeArquivoNFeXml(fixtureNFe());
    // A copy, not a reference: appending to n.itens may reallocate the list and would leave a
    // reference to its first item dangling.
    const ItemNFeXml modelo = n.itens.first();
    for (int i = 0; i < 80; ++i) {
        ItemNFeXml it = modelo;
        it.cProd = QStringLiteral("P%1").arg(i);
        n.itens << it;
    }
    TDanfe danfe(n);
    const report::Document& doc = danfe.Relatorio().prepare();
    ASSERT_GE(doc.pages.size(), 2u);
    // The 2 items of the fixture plus the 80 added ones; a row lost or printed twice at a page
    // break would change the count.
    EXPECT_EQ(rt::texts(doc, QStringLiteral("cProd")).size(), 82);
    const auto cabecalhos = rt::items(doc, QStringLiteral("chavePagina"));
    ASSERT_FALSE(cabecalhos.empty());
    // Pages count from zero, so the first header with this item is on the second sheet and the
    // first sheet has none.
    EXPECT_EQ(cabecalhos.front().page, 1);
}

} // namespace
