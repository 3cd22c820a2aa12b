// The NFC-e document of the gateway, for a coupon and for an NFC-e row,
// compared byte for byte with the reference files.
#include "Golden.h"
#include "fiscal/enotas/DocumentoNFCe.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Builds one sample sale and serialises it as a coupon and as an NFC-e, comparing the bytes with
// reference files. Both tests start from the same sample, so a change to it alters both
// references. A third test checks the masked copy meant for diagnostics against the full document.
Currency dinheiroExemplo(double v) { return Currency::fromDouble(v); }

// Only the variant and the id prefix depend on the argument; everything else is common to both
// documents.
enotas::DocumentoNFCe documentoExemplo(enotas::Variante v) {
    enotas::DocumentoNFCe d;
    d.variante = v;
    d.id = v == enotas::Variante::Cupom ? QStringLiteral("CFe-41") : QStringLiteral("NFCe-42");
    d.naturezaOperacao = QStringLiteral("Venda de mercadoria adquirida ou recebida de terceiros");
    // Covers the optional parts: one payment has no form name, and only the debit card fills the
    // last field. 100.005 and 30.1234 have more than two decimals, so the reference also fixes how
    // amounts are written.
    d.pagamentos = {
            {QStringLiteral("Dinheiro"), QStringLiteral("DINHEIRO"), dinheiroExemplo(100.005),
             std::nullopt},
            {std::nullopt, QStringLiteral("Crédito da loja"), dinheiroExemplo(50), std::nullopt},
            {QStringLiteral("CartaoDeCredito"), QStringLiteral("CARTÃO CRÉDITO"),
             dinheiroExemplo(219.9), std::nullopt},
            {QStringLiteral("CartaoDeDebito"), QStringLiteral("CARTÃO DÉBITO"),
             dinheiroExemplo(30.1234), QStringLiteral("004")},
    };
    d.cliente.tipoPessoa = QStringLiteral("F");
    // The apostrophe, the quotes and the accents exercise the escaping and encoding of the JSON.
    d.cliente.nome = QStringLiteral("Joana D'Ávila \"Jô\"");
    d.cliente.telefone = QStringLiteral("1133334444");
    d.cliente.cpfCnpj = QStringLiteral("52998224725");
    d.cliente.uf = QStringLiteral("sp");
    d.cliente.cidade = QStringLiteral("São Paulo");
    d.cliente.logradouro = QStringLiteral("Rua da Consolação");
    d.cliente.numero = QStringLiteral("12A");
    d.cliente.complemento = QStringLiteral("apto 3");
    d.cliente.bairro = QStringLiteral("Consolação");
    d.cliente.cep = QStringLiteral("01301000");
    enotas::ItemDoc armacao;
    armacao.cfop = QStringLiteral("5102");
    armacao.codigo = QStringLiteral("REF-001");
    armacao.descricao = QStringLiteral("Armação acetato/metal");
    armacao.ncm = QStringLiteral("90031100");
    armacao.unidade = QStringLiteral("UN");
    armacao.quantidade = Currency::fromInt(2);
    armacao.valorUnitario = dinheiroExemplo(150);
    armacao.descontos = dinheiroExemplo(10.5);
    armacao.percentual = dinheiroExemplo(31.45);
    armacao.csosn = QStringLiteral("102");
    armacao.origem = QStringLiteral("0");
    armacao.aliquotaICMS = dinheiroExemplo(18);
    armacao.cstPis = QStringLiteral("49");
    armacao.cstCofins = QStringLiteral("49");
    // Starts as a copy, so the fields not set below, such as cfop, csosn and the CST codes, are
    // those of the first item.
    enotas::ItemDoc lente = armacao;
    lente.codigo = QStringLiteral("REF-002");
    lente.descricao = QStringLiteral("Lente multifocal");
    lente.ncm = QStringLiteral("90015000");
    lente.quantidade = Currency::fromInt(1);
    lente.valorUnitario = dinheiroExemplo(99.99);
    lente.descontos = Currency();
    lente.percentual = dinheiroExemplo(13.456);
    lente.aliquotaICMS = dinheiroExemplo(17.5);
    d.itens = {armacao, lente};
    return d;
}

} // namespace

TEST(EnotasDocumento, CouponDocumentMatchesItsReferenceWhateverTheWorkstationLocale) {
    const QLocale antes;
    // A locale with a decimal comma; the document must still come out byte for byte the same.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    ComparaGolden(QStringLiteral("fiscal"), QStringLiteral("enotas_cupom.json"),
                  documentoExemplo(enotas::Variante::Cupom).json() + '\n');
    QLocale::setDefault(antes);
}

TEST(EnotasDocumento, NfceDocumentMatchesItsReference) {
    enotas::DocumentoNFCe d = documentoExemplo(enotas::Variante::NFCe);
    // The shared sample leaves email unset; here it is assigned an empty text.
    d.cliente.email = QString();
    d.homologacao = true;
    ComparaGolden(QStringLiteral("fiscal"), QStringLiteral("enotas_nfce.json"), d.json() + '\n');
}

TEST(EnotasDocumento, TheDiagnosticCopyHidesTheCustomersDocument) {
    for (const auto v : {enotas::Variante::Cupom, enotas::Variante::NFCe}) {
        const enotas::DocumentoNFCe d = documentoExemplo(v);
        // Checked first, so the absence in the masked copy means that it was hidden and not that
        // the sample lacks it.
        EXPECT_TRUE(d.json().contains("52998224725"));
        const QByteArray copia = d.json(true);
        EXPECT_FALSE(copia.contains("52998224725")) << copia.constData();
        // The field stays in place with one asterisk for each of the 11 digits.
        EXPECT_TRUE(copia.contains("\"cpfCnpj\":\"***********\""));
    }
}
