// The inventory file of the EFD ICMS/IPI bookkeeping: golden files, the
// record counts, the name, the encoding, and missing data stopping the file.
#include "Golden.h"
#include "TestTexto.h"
#include "stock/SpedInventario.h"

#include <QSet>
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
    inv.loja = {QStringLiteral("Ótica Visão Ltda"),
                QStringLiteral("12.345.678/0001-95"),
                QStringLiteral("SP"),
                QStringLiteral("110042490114"),
                QStringLiteral("3550308"),
                {},
                QStringLiteral("Ótica Centro"),
                QStringLiteral("01001-000"),
                QStringLiteral("Praça da Sé"),
                QStringLiteral("100"),
                {},
                QStringLiteral("Sé"),
                QStringLiteral("(11) 3333-4444"),
                QStringLiteral("centro@otica.com.br")};
    inv.contador = {QStringLiteral("Maria Contadora"),
                    QStringLiteral("529.982.247-25"),
                    QStringLiteral("SP-123456/O-7"),
                    {},
                    QStringLiteral("01310-100"),
                    QStringLiteral("Avenida Paulista"),
                    QStringLiteral("1000"),
                    QStringLiteral("sala 5"),
                    QStringLiteral("Bela Vista"),
                    QStringLiteral("(11) 98888-7777"),
                    QStringLiteral("maria@contab.com.br"),
                    QStringLiteral("3550308")};
    const sped::Item todos[] = {
            {QStringLiteral("arm-001"), QStringLiteral("Armação acetato preta"),
             QStringLiteral("UN"), QStringLiteral("90031100"), QStringLiteral("ARMACOES"), 5,
             dinheiro("16.00")},
            {QStringLiteral("LNT|02"), QStringLiteral("Lente CR-39 1.50"), QStringLiteral("UN"),
             QStringLiteral("9001.50.00"), QStringLiteral("LENTES"), 1200, dinheiro("1234.56")},
            {QStringLiteral("EST-3"), QStringLiteral("Estojo"), QStringLiteral("UN"),
             QStringLiteral("42029200"), QStringLiteral("OUTROS"), 3, dinheiro("0.33")}};
    for (int i = 0; i < itens; ++i) inv.itens << todos[i];
    return inv;
}

int conta(const QStringList& linhas, const QString& registro) {
    int n = 0;
    for (const QString& l : linhas)
        n += l.startsWith(QLatin1Char('|') + registro + QLatin1Char('|'));
    return n;
}

} // namespace

TEST(Sped, GoldenFilesAndRecordCounts) {
    struct Caso {
        const char* nome;
        int itens;
        const char* arquivo;
    };
    const Caso casos[] = {{"one item", 1, "inventario_1.txt"},
                          {"three items", 3, "inventario_3.txt"}};
    for (const Caso& c : casos) {
        const sped::Arquivo a = sped::GeraLinhas(inventario(c.itens));
        ASSERT_TRUE(a.ok()) << c.nome << ": " << a.erro.toStdString();
        const int n = c.itens;
        // Blocks 0 (with one unit), B, C, D, E, G, H, K, 1 and 9 (9001, 32 9900 lines, 9990, 9999).
        EXPECT_EQ(a.linhas.size(), 2 * n + 61) << c.nome;
        EXPECT_EQ(a.linhas.last(), QStringLiteral("|9999|%1|").arg(2 * n + 61)) << c.nome;
        EXPECT_TRUE(a.linhas.contains(QStringLiteral("|0990|%1|").arg(n + 6))) << c.nome;
        EXPECT_TRUE(a.linhas.contains(QStringLiteral("|H990|%1|").arg(n + 3))) << c.nome;
        EXPECT_TRUE(a.linhas.contains(QStringLiteral("|9900|0200|%1|").arg(n))) << c.nome;
        EXPECT_TRUE(a.linhas.contains(QStringLiteral("|9900|H010|%1|").arg(n))) << c.nome;
        EXPECT_TRUE(a.linhas.contains(QStringLiteral("|9990|35|"))) << c.nome;
        // Every count of a 9900 line is what the file holds, and every record is counted.
        QSet<QString> contados;
        for (const QString& l : a.linhas) {
            if (!l.startsWith(QLatin1String("|9900|"))) continue;
            const QStringList f = l.split(QLatin1Char('|'));
            contados.insert(f[2]);
            EXPECT_EQ(conta(a.linhas, f[2]), f[3].toInt()) << c.nome << " " << l.toStdString();
        }
        for (const QString& l : a.linhas)
            EXPECT_TRUE(contados.contains(l.mid(1, 4))) << c.nome << " " << l.toStdString();
        ComparaGolden(QStringLiteral("sped"), QString::fromLatin1(c.arquivo),
                      sped::Conteudo(a.linhas));
    }
}

TEST(Sped, NumbersTextAndEncodingAsTheLayoutWants) {
    const sped::Arquivo a = sped::GeraLinhas(inventario(3));
    ASSERT_TRUE(a.ok());
    // Plain numbers with a decimal comma; the inventory total is the sum of its lines.
    EXPECT_TRUE(a.linhas.contains(QStringLiteral("|H005|31122025|1481552,99|01|")));
    EXPECT_TRUE(a.linhas.contains(
            QStringLiteral("|H010|LNT 02|UN|1200|1234,560000|1481472,00|0|||0|1481472,00|")));
    EXPECT_TRUE(a.linhas.contains(
            QStringLiteral("|0200|ARM-001|ARMAçãO ACETATO PRETA|||UN|00|90031100||90||||")));
    const QByteArray bytes = sped::Conteudo(a.linhas);
    EXPECT_TRUE(bytes.endsWith("|9999|67|\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 67);
    EXPECT_TRUE(bytes.contains("|\xD3TICA VIS\xE3O LTDA|"));
}

TEST(Sped, TheFileIsTheMonthOfTheInventoryInTheVersionOfItsEnd) {
    const QDate fim(2025, 12, 31);
    const sped::Arquivo a = sped::GeraLinhas(inventario(1, fim));
    ASSERT_TRUE(a.ok());
    EXPECT_TRUE(a.linhas.first().startsWith(QStringLiteral("|0000|019|0|01122025|31122025|")));
    EXPECT_TRUE(a.linhas.contains(QStringLiteral("|E100|01122025|31122025|")));
    EXPECT_TRUE(a.linhas.contains(QStringLiteral("|H005|31122025|80,00|01|")));
    EXPECT_EQ(sped::NomeArquivo(1, fim), QStringLiteral("Sped_1_31122025_a_31122025.txt"));
    struct Caso {
        QDate fim;
        const char* versao;
        int indicadores;
        bool blocoB;
    };
    // One version a calendar year since 2018 (the Guia Prático's version
    // table); the three GIAF indicators of 1010 and block B arrived in 2019,
    // the indicator of ICMS restitution in 2020. Each row sits on a boundary.
    for (const Caso& c :
         {Caso{QDate(2017, 12, 31), nullptr, 0, false}, Caso{QDate(2018, 1, 31), "012", 9, false},
          Caso{QDate(2018, 12, 31), "012", 9, false}, Caso{QDate(2019, 1, 31), "013", 12, true},
          Caso{QDate(2019, 12, 31), "013", 12, true}, Caso{QDate(2020, 1, 31), "014", 13, true},
          Caso{QDate(2021, 1, 31), "015", 13, true}, Caso{QDate(2022, 1, 31), "016", 13, true},
          Caso{QDate(2023, 1, 31), "017", 13, true}, Caso{QDate(2024, 1, 31), "018", 13, true},
          Caso{QDate(2025, 1, 31), "019", 13, true}, Caso{QDate(2026, 1, 31), "020", 13, true},
          Caso{QDate(2026, 12, 31), "020", 13, true}}) {
        const std::optional<sped::Versao> v = sped::VersaoDoLeiaute(c.fim);
        if (!c.versao) {
            EXPECT_FALSE(v.has_value()) << c.fim.toString(Qt::ISODate).toStdString();
            continue;
        }
        ASSERT_TRUE(v.has_value()) << c.versao;
        EXPECT_EQ(v->codigo, QString::fromLatin1(c.versao));
        EXPECT_EQ(v->indicadores1010, c.indicadores) << c.versao;
        EXPECT_EQ(v->blocoB, c.blocoB) << c.versao;
    }
    EXPECT_FALSE(sped::VersaoDoLeiaute(QDate(2040, 1, 31)).has_value());
    const sped::Arquivo futuro = sped::GeraLinhas(inventario(1, QDate(2040, 1, 31)));
    EXPECT_FALSE(futuro.ok());
    EXPECT_TRUE(futuro.erro.contains(QStringLiteral("Nenhuma versão do leiaute")))
            << futuro.erro.toStdString();
}

// A small inventory of this year read back field by field against the layout.
TEST(Sped, ASmallInventoryOfThisYearFieldByField) {
    sped::Inventario inv = inventario(0, QDate(2026, 6, 30));
    inv.loja.cdIE = QStringLiteral("110.042.490.114");
    inv.loja.aliqICMS = QStringLiteral("18.0000");
    const QString longa = QString(61, QLatin1Char('R'));
    inv.itens = {{QStringLiteral("ARM-1"), QStringLiteral("Armação – titânio"),
                  QStringLiteral("PC"), QStringLiteral("9003.11.00"), QStringLiteral("A"), 3,
                  dinheiro("333.33"), QStringLiteral("101"), dinheiro("1000.00")},
                 {QStringLiteral("DUP"), QStringLiteral("Estojo"), QStringLiteral("UN"),
                  QStringLiteral("42029200"), QStringLiteral("B"), 7, dinheiro("4.29"),
                  QStringLiteral("102"), dinheiro("30.02")},
                 {QStringLiteral("DUP"), QStringLiteral("Flanela"), QStringLiteral("UN"),
                  QStringLiteral("63079090"), QStringLiteral("B"), 2, dinheiro("1.50"),
                  QStringLiteral("103"), dinheiro("3.00")},
                 {longa, QStringLiteral("Par de plaquetas"), QStringLiteral("PR"),
                  QStringLiteral("90039010"), QStringLiteral("C"), 1, dinheiro("2.00"),
                  QStringLiteral("104"), dinheiro("2.00")}};
    const sped::Arquivo a = sped::GeraLinhas(inv);
    ASSERT_TRUE(a.ok()) << a.erro.toStdString();
    const QStringList esperadas{
            u("|0000|020|0|01062026|30062026|ÓTICA VISãO "
              "LTDA|12345678000195||SP|110042490114|3550308|||B|1|"),
            u("|0001|0|"),
            u("|0005|ÓTICA CENTRO|01001000|PRAçA DA Sé|100||Sé|1133334444||CENTRO@OTICA.COM.BR|"),
            u("|0100|MARIA CONTADORA|52998224725|SP-123456/O-7||01310100|AVENIDA "
              "PAULISTA|1000|SALA 5|BELA VISTA|11988887777||MARIA@CONTAB.COM.BR|3550308|"),
            u("|0190|PC|PECA|"),
            u("|0190|UN|UNIDADE|"),
            u("|0190|PR|PAR|"),
            u("|0200|ARM-1|ARMAçãO - TITâNIO|||PC|00|90031100||90||18,00||"),
            u("|0200|102|ESTOJO|||UN|00|42029200||42||18,00||"),
            u("|0200|103|FLANELA|||UN|00|63079090||63||18,00||"),
            u("|0200|104|PAR DE PLAQUETAS|||PR|00|90039010||90||18,00||"),
            u("|0990|12|"),
            u("|B001|1|"),
            u("|B990|2|"),
            u("|C001|1|"),
            u("|C990|2|"),
            u("|D001|1|"),
            u("|D990|2|"),
            u("|E001|0|"),
            u("|E100|01062026|30062026|"),
            u("|E110|0,00|0|0|0|0,00|0|0|0|0|0|0|0|0|0|"),
            u("|E990|4|"),
            u("|G001|1|"),
            u("|G990|2|"),
            u("|H001|0|"),
            u("|H005|30062026|1035,02|01|"),
            u("|H010|ARM-1|PC|3|333,333333|1000,00|0|||0|1000,00|"),
            u("|H010|102|UN|7|4,288571|30,02|0|||0|30,02|"),
            u("|H010|103|UN|2|1,500000|3,00|0|||0|3,00|"),
            u("|H010|104|PR|1|2,000000|2,00|0|||0|2,00|"),
            u("|H990|7|"),
            u("|K001|1|"),
            u("|K990|2|"),
            u("|1001|0|"),
            u("|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|"),
            u("|1990|3|"),
            u("|9001|0|")};
    ASSERT_GE(a.linhas.size(), esperadas.size());
    for (qsizetype i = 0; i < esperadas.size(); ++i)
        EXPECT_EQ(a.linhas[i], esperadas[i]) << "line " << i + 1;
    // Block 9: one 9900 per record of the file, in file order, then the totals.
    const QStringList registros{
            u("0000"), u("0001"), u("0005"), u("0100"), u("0190"), u("0200"), u("0990"), u("B001"),
            u("B990"), u("C001"), u("C990"), u("D001"), u("D990"), u("E001"), u("E100"), u("E110"),
            u("E990"), u("G001"), u("G990"), u("H001"), u("H005"), u("H010"), u("H990"), u("K001"),
            u("K990"), u("1001"), u("1010"), u("1990"), u("9001"), u("9900"), u("9990"), u("9999")};
    ASSERT_EQ(a.linhas.size(), esperadas.size() + registros.size() + 2);
    for (qsizetype i = 0; i < registros.size(); ++i) {
        const QStringList f = a.linhas[esperadas.size() + i].split(QLatin1Char('|'));
        ASSERT_EQ(f.size(), 5);
        EXPECT_EQ(f[1], u("9900"));
        EXPECT_EQ(f[2], registros[i]);
        EXPECT_EQ(f[3].toInt(),
                  registros[i] == u("9900") ? registros.size() : conta(a.linhas, registros[i]))
                << registros[i].toStdString();
    }
    EXPECT_EQ(a.linhas[a.linhas.size() - 2], QStringLiteral("|9990|%1|").arg(registros.size() + 3));
    EXPECT_EQ(a.linhas.last(), QStringLiteral("|9999|%1|").arg(a.linhas.size()));
    // Each line's quantity times its unit cost is its book value to the cent.
    for (const QString& l : a.linhas) {
        if (!l.startsWith(QLatin1String("|H010|"))) continue;
        const QStringList f = l.split(QLatin1Char('|'));
        const double unit = QString(f[5]).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        const double item = QString(f[6]).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        EXPECT_NEAR(f[4].toInt() * unit, item, 0.005) << l.toStdString();
    }
    // Every byte is in ISO 8859-1 and none is a control character.
    for (const char b : sped::Conteudo(a.linhas)) {
        const auto c = static_cast<unsigned char>(b);
        EXPECT_TRUE(c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F) || c >= 0xA0) << int(c);
    }
}

TEST(Sped, NothingOfValueInStockWritesNoItemLines) {
    sped::Inventario inv = inventario(1, QDate(2026, 6, 30));
    inv.itens[0].vlTotal = Currency();
    const sped::Arquivo a = sped::GeraLinhas(inv);
    ASSERT_TRUE(a.ok()) << a.erro.toStdString();
    EXPECT_TRUE(a.linhas.contains(QStringLiteral("|H005|30062026|0,00|01|")));
    EXPECT_EQ(conta(a.linhas, QStringLiteral("H010")), 0);
    EXPECT_EQ(conta(a.linhas, QStringLiteral("0200")), 0);
    EXPECT_EQ(conta(a.linhas, QStringLiteral("0190")), 0);
    EXPECT_TRUE(a.linhas.contains(QStringLiteral("|H990|3|")));
}

TEST(Sped, MissingDataStopsTheFileNamingIt) {
    struct Caso {
        const char* nome;
        std::function<void(sped::Inventario&)> tira;
        const char* mensagem;
    };
    const Caso casos[] = {
            {"no items", [](sped::Inventario& i) { i.itens.clear(); }, "nenhum item no inventário"},
            {"no state registration", [](sped::Inventario& i) { i.loja.cdIE.clear(); },
             "inscrição estadual não informada (registro 0000, IE)"},
            {"no municipality",
             [](sped::Inventario& i) { i.loja.cdMunicipio = QStringLiteral(" "); },
             "código do município"},
            {"no accountant CRC", [](sped::Inventario& i) { i.contador.nnInscricao.clear(); },
             "CRC não informado"},
            {"no NCM", [](sped::Inventario& i) { i.itens[0].NCM.clear(); },
             "Produto ARM-001: NCM não informado"},
            {"an NCM of 7 digits",
             [](sped::Inventario& i) { i.itens[0].NCM = QStringLiteral("9003110"); },
             "Produto ARM-001: o NCM 9003110 não tem 8 dígitos (registro 0200, COD_NCM)"},
            {"the store's street", [](sped::Inventario& i) { i.loja.nmLogradouro.clear(); },
             "endereço não informado (registro 0005, END)"},
            {"the store's district", [](sped::Inventario& i) { i.loja.nmBairro.clear(); },
             "bairro não informado (registro 0005, BAIRRO)"},
            {"the accountant's e-mail", [](sped::Inventario& i) { i.contador.dsEmail.clear(); },
             "e-mail não informado (registro 0100, EMAIL)"},
            {"a reference repeated without a code",
             [](sped::Inventario& i) {
                 i.itens << i.itens[0];
                 i.itens[1].dsProduto = QStringLiteral("Outra");
             },
             "referência repetida ou longa e nenhum código próprio (registro 0200, COD_ITEM)"},
    };
    for (const Caso& c : casos) {
        sped::Inventario inv = inventario(1);
        c.tira(inv);
        const sped::Arquivo a = sped::GeraLinhas(inv);
        EXPECT_FALSE(a.ok()) << c.nome;
        EXPECT_TRUE(a.linhas.isEmpty()) << c.nome;
        EXPECT_TRUE(a.erro.contains(QString::fromUtf8(c.mensagem)))
                << c.nome << ": " << a.erro.toStdString();
    }
    // A municipal registration is optional: its field is simply empty.
    const sped::Arquivo semIM = sped::GeraLinhas(inventario(1));
    EXPECT_TRUE(semIM.linhas.first().endsWith(QStringLiteral("|SP|110042490114|3550308|||B|1|")))
            << semIM.linhas.first().toStdString();
}
