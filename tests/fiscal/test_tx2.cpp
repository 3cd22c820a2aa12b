// The coupon's tx2 text: line rules and whole documents against references.
#include "Golden.h"
#include "fiscal/manager/Tx2.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace manager;

namespace {

// Takes decimal text with a point, so test amounts never pass through a binary double. The result
// of parse is not looked at, so v must be text that parse accepts.
Currency reais(const char* v) {
    Currency c;
    Currency::parse(QString::fromLatin1(v), c);
    return c;
}

// Pins how a text value becomes one line: control characters and the Unicode line separator turn
// into blanks, the ends are then trimmed, and a value with nothing left gives no line at all. A
// break that got through would let the rest of the value start a line of its own and be read as
// another key.
TEST(Tx2Linhas, ValoresLimposDeQuebrasECaracteresDeControle) {
    struct Caso {
        const char* nome;
        QString valor;
        QString linha;
    };
    // The replacement is one for one, so CR LF leaves two blanks inside "MARIA  CPF_E03=...".
    // Trimming has to follow the replacement, or "\r\n" alone would leave a line of blanks. An
    // equals sign in the value stays.
    const Caso casos[] = {
            {"texto simples", QStringLiteral("MARIA"), QStringLiteral("xNome_E04=MARIA")},
            {"brancos nas pontas", QStringLiteral("  MARIA  "), QStringLiteral("xNome_E04=MARIA")},
            {"quebra de linha não injeta chave", QStringLiteral("MARIA\r\nCPF_E03=99999999999"),
             QStringLiteral("xNome_E04=MARIA  CPF_E03=99999999999")},
            {"tabulação e nulo", QStringLiteral("A\tB") + QChar(0) + QStringLiteral("C"),
             QStringLiteral("xNome_E04=A B C")},
            {"separador de linha unicode",
             QStringLiteral("A") + QChar(0x2028) + QStringLiteral("B"),
             QStringLiteral("xNome_E04=A B")},
            {"só brancos: sem linha", QStringLiteral("   "), QString()},
            {"só quebras: sem linha", QStringLiteral("\r\n"), QString()},
            {"vazio: sem linha", QString(), QString()},
            {"igual no valor fica", QStringLiteral("A=B"), QStringLiteral("xNome_E04=A=B")},
    };
    // A null and an empty QString both become "" here, so the cases without a line accept either.
    for (const Caso& c : casos)
        EXPECT_EQ(tx2::LinhaTexto(QStringLiteral("xNome_E04"), c.valor).toStdString(),
                  c.linha.toStdString())
                << c.nome;
}

// A default item still writes its numbers, integers as "0" and amounts as "0.00", unlike blank
// text, which gives no line. pICMS_N08 is the exception checked here: the search is by prefix, so
// a line for it with any value fails the test.
TEST(Tx2Linhas, NumerosSempreTemLinha) {
    TProdutoCF item;
    const QStringList l = tx2::Linhas(item, TProdutoCF::Campos());
    EXPECT_TRUE(l.contains(QStringLiteral("nItem_H02=0")));
    EXPECT_TRUE(l.contains(QStringLiteral("vDesc_I12=0.00")));
    EXPECT_TRUE(l.contains(QStringLiteral("vUnCom_I09=0.00")));
    EXPECT_TRUE(l.contains(QStringLiteral("CST_S07=0")));
    for (const QString& linha : l)
        EXPECT_FALSE(linha.startsWith(QLatin1String("pICMS_N08"))) << linha.toStdString();
}

// Amounts are written with a point, two places and no thousands separator. A half at the third
// place goes up: 0.005 gives 0.01, where rounding to even would give 0.00, and 1234567.891 gives
// 1234567.89.
TEST(Tx2Linhas, DecimaisComPontoEDuasCasas) {
    struct Caso {
        const char* valor;
        const char* linha;
    };
    const Caso casos[] = {{"12.5", "vMP_WA04=12.50"},
                          {"0", "vMP_WA04=0.00"},
                          {"1234567.891", "vMP_WA04=1234567.89"},
                          {"0.005", "vMP_WA04=0.01"},
                          {"1000", "vMP_WA04=1000.00"}};
    for (const Caso& c : casos)
        EXPECT_EQ(tx2::LinhaDecimal(QStringLiteral("vMP_WA04"), reais(c.valor)).toStdString(),
                  std::string(c.linha))
                << c.valor;
}

// Zeros are added on the left, but a text that is too long loses its end: "1234" at size 3 gives
// "123", not "234". Empty text gives zeros over the whole width.
TEST(Tx2Linhas, PreenchimentoComZerosECorte) {
    struct Caso {
        const char* texto;
        int tamanho;
        const char* esperado;
    };
    const Caso casos[] = {{"7", 3, "007"},
                          {"123", 3, "123"},
                          {"1234", 3, "123"},
                          {"123456789", 12, "000123456789"},
                          {"", 3, "000"}};
    for (const Caso& c : casos)
        EXPECT_EQ(tx2::Preenche(QString::fromLatin1(c.texto), c.tamanho).toStdString(),
                  std::string(c.esperado))
                << c.texto;
}

TEST(Tx2Linhas, InformacaoComplementar) {
    TributosAproximados t{reais("1.5"), reais("10.255"), reais("0")};
    EXPECT_EQ(
            InformacaoComplementar(t, QStringLiteral("IBPT"), QStringLiteral("joao")).toStdString(),
            "Trib aprox R$ 1.50 Federal;  R$ 10.26 Estadual; R$ 0.00 Municipal - Fonte: "
            "IBPT;BR&GT; Vendedor: joao");
}

// The shop part of every header.
TCabecalhoCF cabecalhoLoja() {
    // Codes with leading zeros, such as "007" and "000111111111", are held as text so that the
    // zeros survive. The buyer's fields stay at their defaults; each document below adds its own
    // or leaves them out.
    TCabecalhoCF c;
    c.versaoDadosEnt_A03 = QStringLiteral("0.08");
    c.CNPJ_B11 = QStringLiteral("11222333000181");
    c.signAC_B12 = QStringLiteral("SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT");
    c.numeroCaixa_B14 = QStringLiteral("007");
    c.CNPJ_C02 = QStringLiteral("61099008000141");
    c.IE_C12 = QStringLiteral("000111111111");
    c.IM_C13 = QStringLiteral("123123");
    c.indRatISSQN_C16 = QStringLiteral("N");
    return c;
}

// Amounts come as decimal text for reais. The quantity is fixed at one, so an item's total is its
// unit price less the discount.
TProdutoCF item(int n, const char* ref, const char* descricao, const char* unitario,
                const char* desconto, const char* tributos) {
    TProdutoCF i;
    i.nItem_H02 = n;
    i.cProd_I02 = QString::fromLatin1(ref);
    // The descriptions hold accented letters, which take two bytes in UTF-8; fromLatin1 would turn
    // each of them into two characters.
    i.xProd_I04 = QString::fromUtf8(descricao);
    i.NCM_I05 = QStringLiteral("90031100");
    i.CFOP_I06 = 5102;
    i.uCom_I07 = QStringLiteral("UN");
    i.qCom_I08 = QStringLiteral("1.0000");
    i.vUnCom_I09 = reais(unitario);
    i.indRegra_I11 = QStringLiteral("A");
    i.vDesc_I12 = reais(desconto);
    i.vItem12741_M02 = reais(tributos);
    i.orig_N06 = QStringLiteral("0");
    i.CSOSN_N10 = 102;
    i.CST_Q07 = 49;
    i.CST_S07 = 49;
    return i;
}

TPagamentoCF pagamento(const char* tipo, const char* valor, const char* rede) {
    TPagamentoCF p;
    p.cMP_WA03 = QString::fromLatin1(tipo);
    p.vMP_WA04 = reais(valor);
    p.cAdmC_WA05 = QString::fromLatin1(rede);
    return p;
}

// A buyer with a CPF, two items and two payments whose sums agree: 150 + 300.5 - 30 = 420.5, paid
// as 100 + 320.5. Keep them in step when a value changes, and renew the reference file with it.
DocumentoCFe pessoaFisica() {
    DocumentoCFe d;
    d.idVenda = 4711;
    d.cabecalho = cabecalhoLoja();
    d.cabecalho.CPF_E03 = QStringLiteral("12345678909");
    // The break and the forged CNPJ_E02 key must end up inside the name's own line, so this
    // carries the rule of LinhaTexto into a whole document.
    d.cabecalho.xNome_E04 = QStringLiteral("MARIA DAS DORES\r\nCNPJ_E02=00000000000000");
    d.cabecalho.xLgr_G02 = QStringLiteral("RUA DAS FLORES");
    d.cabecalho.nro_G03 = QStringLiteral("45");
    d.cabecalho.xBairro_G05 = QStringLiteral("CENTRO");
    d.cabecalho.xMun_G06 = QStringLiteral("CAMPINAS");
    d.cabecalho.UF_G07 = QStringLiteral("SP");
    // Given out of order: the blocks follow the item numbers.
    d.itens << item(2, "LT-9", "LENTE ÚNICA", "150", "0", "20.1")
            << item(1, "AR-1", "ARMAÇÃO", "300.5", "30", "45.675");
    // The sum of the items' taxes, 20.1 + 45.675, and also of the shares given to
    // InformacaoComplementar below, 30 + 35.775.
    d.vlTributos = reais("65.775");
    d.pagamentos << pagamento("01", "100", "") << pagamento("03", "320.5", "005");
    d.infCpl = InformacaoComplementar({reais("30"), reais("35.775"), reais("0")},
                                      QStringLiteral("IBPT"), QStringLiteral("vendedor"));
    return d;
}

// A buyer with a CNPJ and an address complement, which the other two documents lack. Its taxes are
// left at their defaults.
DocumentoCFe empresa() {
    DocumentoCFe d;
    d.idVenda = 12;
    d.cabecalho = cabecalhoLoja();
    d.cabecalho.CNPJ_E02 = QStringLiteral("11444777000161");
    d.cabecalho.xNome_E04 = QStringLiteral("ÓTICA COMPRADORA LTDA");
    d.cabecalho.xLgr_G02 = QStringLiteral("AVENIDA BRASIL");
    d.cabecalho.nro_G03 = QStringLiteral("1000");
    d.cabecalho.xCpl_G04 = QStringLiteral("SALA 2");
    d.cabecalho.xBairro_G05 = QStringLiteral("JARDIM");
    d.cabecalho.xMun_G06 = QStringLiteral("SÃO PAULO");
    d.cabecalho.UF_G07 = QStringLiteral("SP");
    d.itens << item(1, "SL-3", "ÓCULOS SOLAR", "99.9", "0", "0");
    d.pagamentos << pagamento("04", "99.9", "123");
    d.infCpl = InformacaoComplementar({}, QStringLiteral("IBPT"), QStringLiteral("caixa"));
    return d;
}

// No buyer or address field is set, so the reference shows what the header looks like without a
// customer.
DocumentoCFe semCliente() {
    DocumentoCFe d;
    d.idVenda = 99;
    d.cabecalho = cabecalhoLoja();
    d.itens << item(1, "AR-1", "ARMAÇÃO", "10", "0", "1");
    d.vlTributos = reais("1");
    d.pagamentos << pagamento("01", "10", "");
    d.infCpl = InformacaoComplementar({reais("1"), {}, {}}, QStringLiteral("IBPT"),
                                      QStringLiteral("caixa"));
    return d;
}

// Each document is checked for its ending and its line breaks before the comparison, so a fault in
// either is reported by itself and not just as a difference from the reference.
TEST(Tx2Golden, DocumentosDeCupom) {
    struct Caso {
        const char* arquivo;
        DocumentoCFe documento;
    };
    const Caso casos[] = {
            {"cfe_pessoa_fisica.tx2", pessoaFisica()},
            {"cfe_empresa.tx2", empresa()},
            {"cfe_sem_cliente.tx2", semCliente()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const QString texto = EscreveCFe(c.documento);
        EXPECT_TRUE(texto.endsWith(QLatin1String("SALVAR\r\n")));
        // Matches a LF without a CR before it, or a CR without a LF after it. Both halves need a
        // neighbouring character, so the end of the text is left to the endsWith check above.
        EXPECT_FALSE(texto.contains(QRegularExpression(QStringLiteral("[^\\r]\\n|\\r[^\\n]"))));
        ComparaGolden(QStringLiteral("fiscal"), QString::fromLatin1(c.arquivo), texto.toUtf8());
    }
}

} // namespace
