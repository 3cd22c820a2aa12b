// The NFC-e document of the gateway, for a coupon and for an NFC-e row,
// compared byte for byte with the reference files in tests/data/enotas.
#include "fiscal/enotas/DocumentoNFCe.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

QString referencia(const QString& nome) {
    return QDir(qEnvironmentVariable("IVELO_SOURCE_DIR")).filePath(QStringLiteral("tests/data/enotas/") + nome);
}

// Compares with the reference file; IVELO_REGENERATE_GOLDEN=1 writes it.
void confere(const QByteArray& obtido, const QString& nome) {
    const QString caminho = referencia(nome);
    if (qEnvironmentVariable("IVELO_REGENERATE_GOLDEN") == QLatin1String("1")) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(obtido + '\n');
        return;
    }
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString()
                                             << " missing; regenerate with: IVELO_REGENERATE_GOLDEN=1 build/tests/fiscal/test_fiscal "
                                                "--gtest_filter='EnotasDocumento.*'";
    EXPECT_EQ(obtido + '\n', f.readAll()) << "regenerate with IVELO_REGENERATE_GOLDEN=1 when the change is intended";
}

Currency c(double v) { return Currency::fromDouble(v); }

enotas::DocumentoNFCe documento(enotas::Variante v) {
    enotas::DocumentoNFCe d;
    d.variante = v;
    d.id = v == enotas::Variante::Cupom ? QStringLiteral("CFe-41") : QStringLiteral("NFCe-42");
    d.naturezaOperacao = QStringLiteral("Venda de mercadoria adquirida ou recebida de terceiros");
    d.pagamentos = {
        {QStringLiteral("Dinheiro"), QStringLiteral("DINHEIRO"), c(100.005), std::nullopt},
        {std::nullopt, QStringLiteral("Crédito da loja"), c(50), std::nullopt},
        {QStringLiteral("CartaoDeCredito"), QStringLiteral("CARTÃO CRÉDITO"), c(219.9), std::nullopt},
        {QStringLiteral("CartaoDeDebito"), QStringLiteral("CARTÃO DÉBITO"), c(30.1234), QStringLiteral("004")},
    };
    d.cliente.tipoPessoa = QStringLiteral("F");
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
    armacao.valorUnitario = c(150);
    armacao.descontos = c(10.5);
    armacao.percentual = c(31.45);
    armacao.csosn = QStringLiteral("102");
    armacao.origem = QStringLiteral("0");
    armacao.aliquotaICMS = c(18);
    armacao.cstPis = QStringLiteral("49");
    armacao.cstCofins = QStringLiteral("49");
    enotas::ItemDoc lente = armacao;
    lente.codigo = QStringLiteral("REF-002");
    lente.descricao = QStringLiteral("Lente multifocal");
    lente.ncm = QStringLiteral("90015000");
    lente.quantidade = Currency::fromInt(1);
    lente.valorUnitario = c(99.99);
    lente.descontos = Currency();
    lente.percentual = c(13.456);
    lente.aliquotaICMS = c(17.5);
    d.itens = {armacao, lente};
    return d;
}

} // namespace

TEST(EnotasDocumento, CouponDocumentMatchesItsReferenceWhateverTheWorkstationLocale) {
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    confere(documento(enotas::Variante::Cupom).json(), QStringLiteral("cupom.json"));
    QLocale::setDefault(antes);
}

TEST(EnotasDocumento, NfceDocumentMatchesItsReference) {
    enotas::DocumentoNFCe d = documento(enotas::Variante::NFCe);
    d.cliente.email = QString();
    d.homologacao = true;
    confere(d.json(), QStringLiteral("nfce.json"));
}

TEST(EnotasDocumento, TheDiagnosticCopyHidesTheCustomersDocument) {
    for (const auto v : {enotas::Variante::Cupom, enotas::Variante::NFCe}) {
        const enotas::DocumentoNFCe d = documento(v);
        EXPECT_TRUE(d.json().contains("52998224725"));
        const QByteArray copia = d.json(true);
        EXPECT_FALSE(copia.contains("52998224725")) << copia.constData();
        EXPECT_TRUE(copia.contains("\"cpfCnpj\":\"***********\""));
    }
}
