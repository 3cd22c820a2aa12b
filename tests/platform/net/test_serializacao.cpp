#include "core/Geral.h"

#include <QObject>
#include <gtest/gtest.h>

namespace {

// Shaped like the fiscal document classes: tx2 field names as properties.
class Emitente : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString CNPJ_C02 MEMBER CNPJ_C02)
    Q_PROPERTY(QString xFant_C04 MEMBER xFant_C04)
    Q_PROPERTY(int CRT_C21 MEMBER CRT_C21)
public:
    QString CNPJ_C02;
    QString xFant_C04;
    int CRT_C21 = 0;
};

class Item : public Emitente {
    Q_OBJECT
public:
    enum Origem { Nacional, Estrangeira };
    Q_ENUM(Origem)
    Q_PROPERTY(double vUnCom_I09 MEMBER vUnCom_I09)
    Q_PROPERTY(double qCom_I10 MEMBER qCom_I10)
    Q_PROPERTY(double vDesc_I17 MEMBER vDesc_I17)
    Q_PROPERTY(double vFrete_I15 MEMBER vFrete_I15)
    Q_PROPERTY(Origem orig_N11 MEMBER orig_N11)
    Q_PROPERTY(bool indTot_I17b MEMBER indTot_I17b)
    Q_PROPERTY(QString xProd_I04 MEMBER xProd_I04)
public:
    double vUnCom_I09 = 0;
    double qCom_I10 = 0;
    double vDesc_I17 = 0;
    double vFrete_I15 = 0;
    Origem orig_N11 = Nacional;
    bool indTot_I17b = false;
    QString xProd_I04;
};

struct Pagamento {
    Q_GADGET
    Q_PROPERTY(QString tPag_YA02 MEMBER tPag_YA02)
    Q_PROPERTY(double vPag_YA03 MEMBER vPag_YA03)
public:
    QString tPag_YA02;
    double vPag_YA03 = 0;
};

class Vazio : public QObject {
    Q_OBJECT
};

} // namespace

TEST(ObjectToString, PropertiesInDeclarationOrderWithTheNumberRules) {
    Item item;
    item.setObjectName(QStringLiteral("naoSai"));
    item.CNPJ_C02 = QStringLiteral("12345678000190");
    item.xFant_C04 = QStringLiteral("   ");
    item.CRT_C21 = 0;
    item.vUnCom_I09 = 10.5;
    item.qCom_I10 = 2;
    item.vDesc_I17 = -1;
    item.vFrete_I15 = -1.5;
    item.orig_N11 = Item::Estrangeira;
    item.indTot_I17b = true;
    item.xProd_I04 = QStringLiteral("  Lente Multifocal  ");
    const StringList expected{QStringLiteral("CNPJ_C02=12345678000190"),
                              QStringLiteral("CRT_C21=0"),
                              QStringLiteral("vUnCom_I09=10.50"),
                              QStringLiteral("qCom_I10=2.00"),
                              QStringLiteral("vFrete_I15=-1.50"),
                              QStringLiteral("orig_N11=Estrangeira"),
                              QStringLiteral("indTot_I17b=True"),
                              QStringLiteral("xProd_I04=Lente Multifocal")};
    EXPECT_EQ(TGeral::ObjectToString(&item), expected);
}

TEST(ObjectToString, TwoDecimalsRoundedOnTheValueAsStored) {
    struct Case {
        double value;
        const char* line;
    };
    const Case cases[] = {
            {0, "vPag_YA03=0.00"},
            {2, "vPag_YA03=2.00"},
            {0.125, "vPag_YA03=0.13"},
            {2.675, "vPag_YA03=2.67"},
            {1234567.891, "vPag_YA03=1234567.89"},
            {0.005, "vPag_YA03=0.01"},
            {-0.25, "vPag_YA03=-0.25"},
            {99.999, "vPag_YA03=100.00"},
    };
    for (const Case& c : cases) {
        Pagamento p;
        p.vPag_YA03 = c.value;
        EXPECT_EQ(TGeral::ObjectToString(p), StringList{QString::fromLatin1(c.line)}) << c.value;
    }
    Pagamento vazio;
    vazio.vPag_YA03 = -3;
    EXPECT_TRUE(TGeral::ObjectToString(vazio).isEmpty()) << "a negative whole number is left out";
}

TEST(ObjectToString, NothingToSay) {
    Vazio v;
    EXPECT_TRUE(TGeral::ObjectToString(&v).isEmpty());
    EXPECT_TRUE(TGeral::ObjectToString(static_cast<const QObject*>(nullptr)).isEmpty());
}

TEST(ConsultaXML, ReadsOneValueOfAReply) {
    const QByteArray reply =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<retorno><status><codigo>100</codigo><valor>12.34</valor><motivo>Autorizado o "
            "uso</motivo>"
            "<lista><item>a</item></lista></status><status><codigo>999</codigo></status></retorno>";
    struct Case {
        const char* name;
        QString pai, filho;
        int formato;
        QVariant expected;
    };
    const Case cases[] = {
            {"text", QStringLiteral("status"), QStringLiteral("motivo"), 0,
             QStringLiteral("Autorizado o uso")},
            {"integer", QStringLiteral("status"), QStringLiteral("codigo"), 3, 100},
            {"decimal point", QStringLiteral("status"), QStringLiteral("valor"), 5, 12.34},
            {"integer as float", QStringLiteral("status"), QStringLiteral("codigo"), 5, 100.0},
            {"first parent only", QStringLiteral("status"), QStringLiteral("codigo"), 1,
             QStringLiteral("100")},
            {"parent is the root", QStringLiteral("retorno"), QStringLiteral("status"), 0,
             QStringLiteral("10012.34Autorizado o usoa")},
    };
    for (const Case& c : cases) {
        const QVariant v = TGeral::ConsultaXML(c.pai, c.filho, reply, c.formato);
        EXPECT_EQ(v, c.expected) << c.name << ": " << v.toString().toStdString();
    }
}

TEST(ConsultaXML, ErrorsReachTheCaller) {
    const QByteArray reply =
            "<retorno><status><codigo>12.5</codigo><texto>abc</texto></status></retorno>";
    struct Case {
        const char* name;
        QByteArray xml;
        QString pai, filho;
        int formato;
        QString className;
    };
    const Case cases[] = {
            {"missing child", reply, QStringLiteral("status"), QStringLiteral("nada"), 0,
             QStringLiteral("EXMLDocError")},
            {"missing parent", reply, QStringLiteral("outro"), QStringLiteral("codigo"), 0,
             QStringLiteral("EXMLDocError")},
            {"grandchild is no child", reply, QStringLiteral("retorno"), QStringLiteral("codigo"),
             0, QStringLiteral("EXMLDocError")},
            {"decimal is no integer", reply, QStringLiteral("status"), QStringLiteral("codigo"), 3,
             QStringLiteral("EConvertError")},
            {"text is no number", reply, QStringLiteral("status"), QStringLiteral("texto"), 5,
             QStringLiteral("EConvertError")},
            {"broken document", "<retorno><status>", QStringLiteral("status"),
             QStringLiteral("codigo"), 0, QStringLiteral("EXMLDocError")},
            {"external entity",
             "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
             "<r><s><c>&x;</c></s></r>",
             QStringLiteral("s"), QStringLiteral("c"), 0, QStringLiteral("EXMLDocError")},
            {"entity expansion",
             "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
             "\"&a;&a;&a;&a;&a;&a;\">]>"
             "<r><s><c>&b;</c></s></r>",
             QStringLiteral("s"), QStringLiteral("c"), 0, QStringLiteral("EXMLDocError")},
    };
    for (const Case& c : cases) {
        try {
            const QVariant v = TGeral::ConsultaXML(c.pai, c.filho, c.xml, c.formato);
            ADD_FAILURE() << c.name << ": no error, got " << v.toString().toStdString();
        } catch (const ivelo::Exception& e) {
            EXPECT_EQ(e.ClassName(), c.className) << c.name << ": " << e.Message().toStdString();
        }
    }
}

#include "test_serializacao.moc"
