// The inventory file of the EFD ICMS/IPI bookkeeping: golden files, the
// record counts, the name, the encoding, and missing data stopping the file.
#include "Golden.h"
#include "stock/SpedInventario.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

Currency dinheiro(const char* v) {
    Currency c;
    EXPECT_TRUE(Currency::parse(QString::fromLatin1(v), c));
    return c;
}

sped::Inventario inventario(int itens, const QDate& data = QDate(2025, 12, 31)) {
    sped::Inventario inv;
    inv.dtInventario = data;
    inv.loja = {QStringLiteral("Ótica Visão Ltda"), QStringLiteral("12.345.678/0001-95"), QStringLiteral("SP"), QStringLiteral("110042490114"),
                QStringLiteral("3550308"), {}, QStringLiteral("Ótica Centro"), QStringLiteral("01001-000"), QStringLiteral("Praça da Sé"),
                QStringLiteral("100"), {}, QStringLiteral("Sé"), QStringLiteral("(11) 3333-4444"), QStringLiteral("centro@otica.com.br")};
    inv.contador = {QStringLiteral("Maria Contadora"), QStringLiteral("529.982.247-25"), QStringLiteral("SP-123456/O-7"), {},
                    QStringLiteral("01310-100"), QStringLiteral("Avenida Paulista"), QStringLiteral("1000"), QStringLiteral("sala 5"),
                    QStringLiteral("Bela Vista"), QStringLiteral("(11) 98888-7777"), QStringLiteral("maria@contab.com.br"),
                    QStringLiteral("3550308")};
    const sped::Item todos[] = {
        {QStringLiteral("arm-001"), QStringLiteral("Armação acetato preta"), QStringLiteral("UN"), QStringLiteral("90031100"),
         QStringLiteral("ARMACOES"), 5, dinheiro("16.00")},
        {QStringLiteral("LNT|02"), QStringLiteral("Lente CR-39 1.50"), QStringLiteral("UN"), QStringLiteral("9001.50.00"),
         QStringLiteral("LENTES"), 1200, dinheiro("1234.56")},
        {QStringLiteral("EST-3"), QStringLiteral("Estojo"), QStringLiteral("UN"), QStringLiteral("42029200"), QStringLiteral("OUTROS"), 3,
         dinheiro("0.33")}};
    for (int i = 0; i < itens; ++i) inv.itens << todos[i];
    return inv;
}

int conta(const QStringList& linhas, const QString& registro) {
    int n = 0;
    for (const QString& l : linhas) n += l.startsWith(QLatin1Char('|') + registro + QLatin1Char('|'));
    return n;
}

} // namespace

TEST(Sped, GoldenFilesAndRecordCounts) {
    struct Caso {
        const char* nome;
        int itens;
        const char* arquivo;
    };
    const Caso casos[] = {{"one item", 1, "inventario_1.txt"}, {"three items", 3, "inventario_3.txt"}};
    for (const Caso& c : casos) {
        const sped::Arquivo a = sped::GeraLinhas(inventario(c.itens));
        ASSERT_TRUE(a.ok()) << c.nome << ": " << a.erro.toStdString();
        const int n = c.itens;
        EXPECT_EQ(a.linhas.size(), 2 * n + 57) << c.nome;
        EXPECT_EQ(a.linhas.last(), QStringLiteral("|9999|%1|").arg(2 * n + 57)) << c.nome;
        EXPECT_TRUE(a.linhas.contains(QStringLiteral("|0990|%1|").arg(n + 6))) << c.nome;
        EXPECT_TRUE(a.linhas.contains(QStringLiteral("|H990|%1|").arg(n + 3))) << c.nome;
        EXPECT_TRUE(a.linhas.contains(QStringLiteral("|9900|0200|%1|").arg(n))) << c.nome;
        EXPECT_TRUE(a.linhas.contains(QStringLiteral("|9900|H010|%1|").arg(n))) << c.nome;
        EXPECT_TRUE(a.linhas.contains(QStringLiteral("|9990|33|"))) << c.nome;
        // Every count of a 9900 line is what the file holds.
        for (const QString& l : a.linhas) {
            if (!l.startsWith(QLatin1String("|9900|"))) continue;
            const QStringList f = l.split(QLatin1Char('|'));
            EXPECT_EQ(conta(a.linhas, f[2]), f[3].toInt()) << c.nome << " " << l.toStdString();
        }
        ComparaGolden(QStringLiteral("sped"), QString::fromLatin1(c.arquivo), sped::Conteudo(a.linhas));
    }
}

TEST(Sped, NumbersTextAndEncodingAsTheLayoutWants) {
    const sped::Arquivo a = sped::GeraLinhas(inventario(3));
    ASSERT_TRUE(a.ok());
    // Plain numbers with a decimal comma; the inventory total is the sum of its lines.
    EXPECT_TRUE(a.linhas.contains(QStringLiteral("|H005|31122025|1481552,99|01|")));
    EXPECT_TRUE(a.linhas.contains(QStringLiteral("|H010|LNT 02|UN|1200|1234,56|1481472,00|0|||0|1234,56|")));
    EXPECT_TRUE(a.linhas.contains(QStringLiteral("|0200|ARM-001|ARMAçãO ACETATO PRETA|||UN|00|90031100||00||18||")));
    const QByteArray bytes = sped::Conteudo(a.linhas);
    EXPECT_TRUE(bytes.endsWith("|9999|63|\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 63);
    EXPECT_TRUE(bytes.contains("|\xD3TICA VIS\xE3O LTDA|"));
}

TEST(Sped, TheLastDayOfTheYearInEveryDateAndInTheName) {
    const QDate fim(2025, 12, 31);
    const sped::Arquivo a = sped::GeraLinhas(inventario(1, fim));
    ASSERT_TRUE(a.ok());
    EXPECT_TRUE(a.linhas.first().startsWith(QStringLiteral("|0000|012|0|31122025|31122025|")));
    EXPECT_TRUE(a.linhas.contains(QStringLiteral("|E100|31122025|31122025|")));
    EXPECT_TRUE(a.linhas.contains(QStringLiteral("|H005|31122025|80,00|01|")));
    EXPECT_EQ(sped::NomeArquivo(1, fim), QStringLiteral("Sped_1_31122025_a_31122025.txt"));
}

TEST(Sped, MissingDataStopsTheFileNamingIt) {
    struct Caso {
        const char* nome;
        std::function<void(sped::Inventario&)> tira;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"no items", [](sped::Inventario& i) { i.itens.clear(); }, "nenhum item no inventário"},
        {"no state registration", [](sped::Inventario& i) { i.loja.cdIE.clear(); }, "inscrição estadual não informada (registro 0000, IE)"},
        {"no municipality", [](sped::Inventario& i) { i.loja.cdMunicipio = QStringLiteral(" "); }, "código do município"},
        {"no accountant CRC", [](sped::Inventario& i) { i.contador.nnInscricao.clear(); }, "CRC não informado"},
        {"no NCM", [](sped::Inventario& i) { i.itens[0].NCM.clear(); }, "Produto arm-001: NCM não informado"},
    };
    for (const Caso& c : casos) {
        sped::Inventario inv = inventario(1);
        c.tira(inv);
        const sped::Arquivo a = sped::GeraLinhas(inv);
        EXPECT_FALSE(a.ok()) << c.nome;
        EXPECT_TRUE(a.linhas.isEmpty()) << c.nome;
        EXPECT_TRUE(a.erro.contains(QString::fromUtf8(c.mensagem))) << c.nome << ": " << a.erro.toStdString();
    }
    // A municipal registration is optional: its field is simply empty.
    const sped::Arquivo semIM = sped::GeraLinhas(inventario(1));
    EXPECT_TRUE(semIM.linhas.first().endsWith(QStringLiteral("|SP|110042490114|3550308|||B|1|"))) << semIM.linhas.first().toStdString();
}
