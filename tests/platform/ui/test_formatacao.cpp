// Text, number and date routines of TGeral that need no database.
#include "TestTexto.h"
#include "core/CamposCadastro.h"
#include "core/Geral.h"
#include "platform/ui/EditMask.h"
#include "platform/db/Exception.h"

#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

// Checks which values count as "nothing" and turn into a null variant, and that the rest come back
// with their value.
TEST(Formatacao, RetornaNulo) {
    struct Case {
        const char* name;
        QVariant in;
        QVariant out;
    };
    // Whole numbers and floats differ below zero: -5 becomes null, while -2.5 is kept and only 0.0
    // is dropped. Text is trimmed before it is judged, so three blanks become null and "  abc "
    // comes back as "abc".
    const Case cases[] = {
            {"integer zero", QVariant(0), QVariant()},
            {"negative integer", QVariant(-5), QVariant()},
            {"positive integer", QVariant(7), QVariant(7)},
            {"empty text", QVariant(QString()), QVariant()},
            {"blank text", QVariant(u("   ")), QVariant()},
            {"text trimmed", QVariant(u("  abc ")), QVariant(u("abc"))},
            {"float zero", QVariant(0.0), QVariant()},
            {"negative float kept", QVariant(-2.5), QVariant(-2.5)},
            {"date kept", QVariant(QDate(2024, 1, 31)), QVariant(QDate(2024, 1, 31))},
            {"null stays null", QVariant(), QVariant()},
    };
    for (const auto& c : cases) {
        const QVariant r = TGeral::RetornaNulo(c.in);
        // Nullness is compared first and the value only when one is expected, so a null result is
        // judged by `isNull` alone.
        EXPECT_EQ(r.isNull(), c.out.isNull()) << c.name;
        if (!c.out.isNull()) {
            EXPECT_EQ(r, c.out) << c.name;
        }
    }
    // Currency travels inside a QVariant as a type of its own. A default one becomes null, and
    // 150.75 must survive both when passed directly and when wrapped with `fromValue`;
    // `fromVariant` reads it back.
    EXPECT_TRUE(TGeral::RetornaNulo(Currency()).isNull());
    EXPECT_EQ(Currency::fromVariant(TGeral::RetornaNulo(Currency::fromDouble(150.75))),
              Currency::fromDouble(150.75));
    EXPECT_EQ(Currency::fromVariant(
                      TGeral::RetornaNulo(QVariant::fromValue(Currency::fromDouble(150.75)))),
              Currency::fromDouble(150.75));
    // The two branches may hold different types, since the result is a QVariant. Both arguments
    // are evaluated whichever one is chosen, as with any C++ call.
    EXPECT_EQ(TGeral::IIF(true, 1, u("x")), QVariant(1));
    EXPECT_EQ(TGeral::IIF(false, 1, u("x")), QVariant(u("x")));
}

TEST(Formatacao, TextRoutines) {
    // `got` holds a finished result: the calls run while the table is being built, before the
    // first comparison.
    struct Case {
        const char* name;
        QString got;
        const char* want;
    };
    // Columns count from 1, and a column past the end gives the last one. In the quoted field both
    // the outer quotes and the doubled inner pair disappear, so "Jo""ão" reads João.
    // `CompletaString` also cuts: 12345 at length 3 gives 123. Without any digit `ApenasNumeros`
    // gives eleven zeros, whereas `RetornaNumeros` gives an empty text.
    const Case cases[] = {
            {"csv column 2", TGeral::RetornaColunaCSV(u("a;b;c"), u(";"), 2), "b"},
            {"csv column 1", TGeral::RetornaColunaCSV(u("a;b;c"), u(";"), 1), "a"},
            {"csv past the end gives the last", TGeral::RetornaColunaCSV(u("a;b;c"), u(";"), 5),
             "c"},
            {"csv quotes removed", TGeral::RetornaColunaCSV(u("1;\"Jo\"\"ão\";3"), u(";"), 2),
             "João"},
            {"complete cuts", TGeral::CompletaString(u("12345"), 3, u'0', false), "123"},
            {"complete left", TGeral::CompletaString(u("7"), 3, u'0', false), "007"},
            {"complete right", TGeral::CompletaString(u("ab"), 4, u'*', true), "ab**"},
            {"complete nothing", TGeral::CompletaString(u("ab"), 0, u'*', true), ""},
            {"only digits", TGeral::ApenasNumeros(u("(11) 9876-5432")), "1198765432"},
            {"only digits none", TGeral::ApenasNumeros(u("abc")), "00000000000"},
            {"digits none", TGeral::RetornaNumeros(u("abc")), ""},
            {"digits", TGeral::RetornaNumeros(u("a1b2c3")), "123"},
            {"line breaks", TGeral::RemoveQuebraLinha(u(" a\r\nb  c    d ")), "ab c  d"},
            {"zeros all", TGeral::RemoveZeros(u("000")), "0"},
            {"zeros around blanks", TGeral::RemoveZeros(u(" 00120  ")), "120"},
            {"zeros empty", TGeral::RemoveZeros(u("")), ""},
            {"accents", TGeral::RemoveAcento(u("Ação à Ética ÚLTIMA ñ")), "Acao a Etica ULTIMA ñ"},
            {"special plain", TGeral::TrocaCaracterEspecial(u("Ação (nº 5) ñ"), false),
             "Acao (nº 5) n"},
            {"special extended", TGeral::TrocaCaracterEspecial(u("Ação (nº 5)"), true), "Acaon5"},
            {"special symbols", TGeral::TrocaCaracterEspecial(u("a<b>c!d@e#f$g%h&i*j|k\"l"), true),
             "abcdefghijkl"},
            {"format cpf", TGeral::FormataCPF(u("52998224725")), "529.982.247-25"},
            {"format cnpj", TGeral::FormataCNPJ(u("11222333000181")), "11.222.333/0001-81"},
    };
    // The accent routines differ on ñ: `RemoveAcento` leaves it, `TrocaCaracterEspecial` makes it
    // n. With its last argument true, the latter also drops blanks and symbols, so "Ação (nº 5)"
    // shrinks to "Acaon5".
    for (const auto& c : cases) EXPECT_EQ(s(c.got), c.want) << c.name;

    // Letters only separate the runs of digits and do not appear in the result. Text without
    // digits gives an empty list, not a list with one empty text.
    const StringList runs = TGeral::SeparaString(u("ab12cd345e6"));
    EXPECT_EQ(runs, (StringList{u("12"), u("345"), u("6")}));
    EXPECT_TRUE(TGeral::SeparaString(u("abc")).isEmpty());
}

// Each channel is multiplied by one plus the factor, so 0.5 lightens and -0.5 darkens. The value
// 2.5 is the telling one: rounding to even gives 2, where rounding halves up would give 3. 200
// would become 300 and is held at 255.
TEST(Formatacao, IncColorRoundsHalvesToEven) {
    // 5 * 1.5 = 7.5 -> 8; 25 * 1.5 = 37.5 -> 38; 200 * 1.5 -> 255.
    EXPECT_EQ(TGeral::IncColor(QColor(5, 25, 200), 0.5), QColor(8, 38, 255));
    // 3 * 0.5 = 1.5 -> 2; 5 * 0.5 = 2.5 -> 2.
    EXPECT_EQ(TGeral::IncColor(QColor(3, 5, 0), -0.5), QColor(2, 2, 0));
}

// Each text goes through both validators, so a valid CPF must also fail as a CNPJ and the other
// way round. Both take bare text only: the same CPF with its dots and dash is refused.
TEST(Formatacao, Documents) {
    struct Case {
        const char* name;
        const char* text;
        bool cpf;
        bool cnpj;
    };
    // In 529982247 the weights 10 down to 2 add up to 295, which leaves 9 when divided by 11, so
    // the first check digit is 11 - 9 = 2. Eleven ones would pass this arithmetic too: the sum 54
    // leaves 10, giving 1. Repeated digits therefore need a refusal of their own.
    const Case cases[] = {
            {"valid cpf", "52998224725", true, false},
            {"cpf wrong digit", "52998224724", false, false},
            {"formatted cpf", "529.982.247-25", false, false},
            {"cpf all equal", "11111111111", false, false},
            {"cpf with letter", "A2998224725", false, false},
            {"empty", "", false, false},
            {"valid cnpj", "11222333000181", false, true},
            {"cnpj wrong digit", "11222333000180", false, false},
            {"cnpj all equal", "00000000000000", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TGeral::ValidaCPF(u(c.text)), c.cpf) << c.name;
        EXPECT_EQ(TGeral::ValidaCNPJ(u(c.text)), c.cnpj) << c.name;
    }
}

// Numeric and alphanumeric CNPJs (letters in the registration part, check
// digits from each character's code minus 48), formatted and bare, typed
// through the CNPJ mask.
TEST(Formatacao, CnpjNumericAndAlphanumeric) {
    // Each text is judged twice, as it stands and after cleaning. Formatted or lower-case text is
    // invalid at first and valid once cleaned, so callers have to clean before they validate.
    struct Case {
        const char* name;
        const char* text;      // as typed or read
        bool valid;            // ValidaCNPJ of the text itself
        const char* clean;     // LimpaCNPJ of the text
        bool cleanValid;       // ValidaCNPJ of the clean form
        const char* formatted; // FormataCNPJ of the clean form
    };
    // For 12ABC34501DE35 the weights 5,4,3,2,9,8,7,6,5,4,3,2 give 459, which leaves 8 when divided
    // by 11, so the first check digit is 3. With that 3 included and the weights starting at 6,
    // the sum is 424, which leaves 6 and gives 5. The symbol @ comes just before A in the
    // character table, so it tests the edge of the letter range; cleaning drops it, leaving 13
    // characters.
    const Case cases[] = {
            {"numeric", "11222333000181", true, "11222333000181", true, "11.222.333/0001-81"},
            {"numeric formatted", "11.222.333/0001-81", false, "11222333000181", true,
             "11.222.333/0001-81"},
            {"numeric wrong first digit", "11222333000191", false, "11222333000191", false,
             "11.222.333/0001-91"},
            {"numeric wrong second digit", "11222333000180", false, "11222333000180", false,
             "11.222.333/0001-80"},
            {"alphanumeric", "12ABC34501DE35", true, "12ABC34501DE35", true, "12.ABC.345/01DE-35"},
            {"alphanumeric formatted", "12.ABC.345/01DE-35", false, "12ABC34501DE35", true,
             "12.ABC.345/01DE-35"},
            {"alphanumeric typed in lower case", "12.abc.345/01de-35", false, "12ABC34501DE35",
             true, "12.ABC.345/01DE-35"},
            {"alphanumeric wrong first digit", "12ABC34501DE45", false, "12ABC34501DE45", false,
             "12.ABC.345/01DE-45"},
            {"alphanumeric wrong second digit", "12ABC34501DE36", false, "12ABC34501DE36", false,
             "12.ABC.345/01DE-36"},
            {"a letter where a check digit goes", "12ABC34501DE3A", false, "12ABC34501DE3A", false,
             "12.ABC.345/01DE-3A"},
            {"letters only in the registration part", "ABCDEFGHIJKL80", true, "ABCDEFGHIJKL80",
             true, "AB.CDE.FGH/IJKL-80"},
            {"a symbol is no letter", "12@BC34501DE35", false, "12BC34501DE35", false, nullptr},
            {"all the same character", "00000000000000", false, "00000000000000", false,
             "00.000.000/0000-00"},
            {"too short", "12ABC34501DE3", false, "12ABC34501DE3", false, nullptr},
            {"empty", "", false, "", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TGeral::ValidaCNPJ(u(c.text)), c.valid);
        // Cleaning removes punctuation and raises letters to upper case but repairs nothing: a
        // wrong check digit or a missing character is still there afterwards.
        const QString limpo = TGeral::LimpaCNPJ(u(c.text));
        EXPECT_EQ(limpo, u(c.clean));
        EXPECT_EQ(TGeral::ValidaCNPJ(limpo), c.cleanValid);
        // A null `formatted` marks the cases whose clean text is shorter than fourteen characters;
        // formatting is not checked for those.
        if (c.formatted) {
            EXPECT_EQ(TGeral::FormataCNPJ(limpo), u(c.formatted));
        }
        // A CNPJ is never taken for a CPF, nor the other way round.
        EXPECT_FALSE(TGeral::ValidaCPF(limpo));
    }
    // The check letters: the official example, computed by hand: the first
    // twelve characters give 1,2,17,18,19,3,4,5,0,1,20,21 (code minus 48).
    EXPECT_TRUE(TGeral::ValidaCNPJ(u("12ABC34501DE35")));
    // The validator itself does not raise the case, so lower-case input counts as valid only after
    // `LimpaCNPJ`.
    EXPECT_FALSE(TGeral::ValidaCNPJ(u("12abc34501de35"))) << "kept in upper case";
}

TEST(Formatacao, CnpjMaskTakesLettersInUpperCase) {
    // The same keys are typed into a box with punctuation and into one without; both must give the
    // same bare value.
    QLineEdit formatado;
    ui::setEditMask(&formatado, TGeral::MascaraCNPJ);
    QLineEdit bare;
    ui::setEditMask(&bare, TGeral::MascaraCNPJSemPontuacao);
    struct Case {
        const char* typed;
        const char* value;
    };
    // In the last case x and y fall on the two check positions and are refused, so only the first
    // twelve characters remain.
    const Case cases[] = {
            {"12abc34501de35", "12ABC34501DE35"},
            {"11222333000181", "11222333000181"},
            // The check digits take digits only.
            {"12abc34501dexy", "12ABC34501DE"},
    };
    for (const Case& c : cases) {
        for (QLineEdit* e : {&formatado, &bare}) {
            // Both boxes are reused for each case. Typing in a masked box starts at the cursor, so
            // it goes back to position 0 after clearing.
            e->clear();
            e->setFocus();
            e->setCursorPosition(0);
            QTest::keyClicks(e, u(c.typed));
            // `TextoMascara` gives the value without the mask's punctuation, which is why one
            // expected text serves both boxes.
            EXPECT_EQ(TextoMascara(e), u(c.value)) << c.typed;
        }
    }
    // Setting bare text by program goes through the mask too, and `text()` returns it with the
    // punctuation.
    formatado.setText(u("12ABC34501DE35"));
    EXPECT_EQ(formatado.text(), u("12.ABC.345/01DE-35"));
}

TEST(Formatacao, Email) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
            {"joao.silva+x@loja-1.com.br", true},
            {"a@b.c", true},
            {"a@b", false},
            {"a b@c.com", false},
            {"@c.com", false},
            {"a@b.com.", false},
            {"a@b.com\n", false},
            {"", false},
            {"JOAO@EMPRESA.COM", true},
    };
    for (const auto& c : cases) EXPECT_EQ(TGeral::ValidaEmail(u(c.text)), c.ok) << c.text;
}

TEST(Formatacao, NumbersAndMoney) {
    struct Case {
        const char* name;
        QString got;
        const char* want;
    };
    // `FormataMoeda` writes a decimal point and no thousands separator, with two decimals unless
    // told otherwise, and the minus goes before the R$. `FormataDecimal` rounds halves away from
    // zero: 2.5 gives 3 and 0.125, which is exact in binary, gives 0.13. A result that rounds to
    // zero loses its sign, so -0.001 gives 0.00. The arguments may also come as decimals,
    // separator, value.
    const Case cases[] = {
            {"%n", TGeral::FormataMoeda(u("%n"), 1234.5), "1234.50"},
            {"%n millions", TGeral::FormataMoeda(u("%n"), 1234567.8), "1234567.80"},
            {"%m", TGeral::FormataMoeda(u("%m"), 1234.5), "R$ 1234.50"},
            {"%m negative", TGeral::FormataMoeda(u("%m"), -1234.5), "-R$ 1234.50"},
            {"%n negative", TGeral::FormataMoeda(u("%n"), -0.5), "-0.50"},
            {"%.3n", TGeral::FormataMoeda(u("%.3n"), 2.5), "2.500"},
            {"text around", TGeral::FormataMoeda(u("Total: %n"), 10), "Total: 10.00"},
            {"decimal point", TGeral::FormataDecimal(1234.5, 2, '.'), "1234.50"},
            {"decimal comma 4", TGeral::FormataDecimal(1.23456, 4, ','), "1,2346"},
            {"decimal none", TGeral::FormataDecimal(2.5, 0, '.'), "3"},
            {"decimal half away", TGeral::FormataDecimal(0.125, 2, '.'), "0.13"},
            {"decimal negative zero", TGeral::FormataDecimal(-0.001, 2, '.'), "0.00"},
            {"decimal other order", TGeral::FormataDecimal(2, '.', 1234.5), "1234.50"},
            {"decimal integer value", TGeral::FormataDecimal(7, 2, ','), "7,00"},
            {"decimal QChar", TGeral::FormataDecimal(1.5, 1, QChar(u';')), "1;5"},
    };
    for (const auto& c : cases) EXPECT_EQ(s(c.got), c.want) << c.name;

    // Reading goes the Brazilian way: the point separates thousands and the comma decimals, so "R$
    // 1.234,56" is 1234.56. The currency sign and the percent sign are ignored; "12,5%" stays 12.5
    // and is not divided by 100.
    EXPECT_DOUBLE_EQ(TGeral::ConverteMoedaStr(u("R$ 1.234,56")), 1234.56);
    EXPECT_DOUBLE_EQ(TGeral::ConverteMoedaStr(u("12,5%")), 12.5);
    EXPECT_DOUBLE_EQ(TGeral::ConverteMoedaStr(u("-3")), -3);
    // Written as try and catch because the error's class name is checked, not only that something
    // was thrown. ADD_FAILURE reports a call that returned normally.
    try {
        TGeral::ConverteMoedaStr(u("abc"));
        ADD_FAILURE() << "no conversion error";
    } catch (const ivelo::Exception& e) {
        EXPECT_EQ(s(e.ClassName()), "EConvertError");
    }

    struct Check {
        const char* text;
        bool isFloat;
        bool isInt;
    };
    // The two checks overlap only in part. Hexadecimal, as $1F or 0x1f, counts as an integer but
    // not as a float. 2147483648 is one past the largest 32-bit integer, so it is a float only,
    // while -2147483648 still fits. A thousands point, as in "1.234,5", is refused by both, and a
    // leading blank is allowed.
    const Check checks[] = {
            {"12,5", true, false},       {"1.234,5", false, false}, {"12", true, true},
            {" -7", true, true},         {"$1F", false, true},      {"0x1f", false, true},
            {"12a", false, false},       {"", false, false},        {"2147483648", true, false},
            {"-2147483648", true, true}, {"1,5E3", true, false},
    };
    for (const auto& c : checks) {
        EXPECT_EQ(TGeral::VerificaFloat(u(c.text)), c.isFloat) << c.text;
        EXPECT_EQ(TGeral::VerificaInt(u(c.text)), c.isInt) << c.text;
        // `isNumerico` shares the integer column, so "12,5" is not numeric for it.
        EXPECT_EQ(TGeral::isNumerico(u(c.text)), c.isInt) << c.text;
    }
}

TEST(Formatacao, ValorPorExtenso) {
    struct Case {
        double v;
        const char* want;
    };
    // 0.29 times 100 is slightly under 29 in binary, so cutting instead of rounding would say
    // twenty-eight cents. Round millions and billions take "de" before the currency, but 1000001
    // does not and ends in the singular "um real". At 1e15, a thousand trillions, the function
    // returns a message as its text instead of throwing.
    const Case cases[] = {
            {0, "zero"},
            {1, "um real"},
            {2, "dois reais"},
            {21.50, "vinte e um reais e cinquenta centavos"},
            {1000, "um mil reais"},
            {1100, "um mil, cem reais"},
            {2000000, "dois milhões de reais"},
            {1000001, "um milhão, um real"},
            {0.01, "um centavo"},
            {0.5, "cinquenta centavos"},
            {0.29, "vinte e nove centavos"},
            {115, "cento e quinze reais"},
            {999.99, "novecentos e noventa e nove reais e noventa e nove centavos"},
            {3000000000.0, "três bilhões de reais"},
            {1e15, "Erro: valor superior a 999 trilhões."},
    };
    for (const auto& c : cases) EXPECT_EQ(s(TGeral::valorPorExtenso(c.v)), c.want) << c.v;
}

// This routine is separate from `valorPorExtenso` and spells differently: "cinqüenta" keeps its
// diaeresis here, so the expected texts of the two tables cannot be shared.
TEST(Formatacao, ExtensoAntigo) {
    struct Case {
        double v;
        bool moeda;
        int tipo;
        const char* want;
    };
    // Zero gives an empty text with currency and "zero" without it. After the thousands, 1001 is
    // joined with "e" but 1021 with a comma. The last argument picks the currency, 0 for reais and
    // 1 for dollars.
    const Case cases[] = {
            {0, true, 0, ""},
            {0, false, 0, "zero"},
            {1, true, 0, "um real"},
            {150, true, 0, "cento e cinqüenta reais"},
            {1001, false, 0, "um mil e um"},
            {1021, false, 0, "um mil, vinte e um"},
            {2000000, true, 0, "dois milhões de reais"},
            {1.5, true, 0, "um real e cinqüenta centavos"},
            {0.5, true, 0, "cinqüenta centavos"},
            {15, true, 1, "quinze dolares americanos"},
            {0.01, true, 1, "um cent"},
    };
    for (const auto& c : cases) EXPECT_EQ(s(TGeral::Extenso(c.v, c.moeda, c.tipo)), c.want) << c.v;
}

TEST(Formatacao, Dates) {
    struct Check {
        const char* name;
        QVariant data;
        bool nuloEErro;
        bool valid;
    };
    // An untouched date mask arrives as blanks and slashes. It counts as empty, and `nuloEErro`
    // alone decides whether that is accepted. The flag does not excuse wrong content: "abc" and
    // day 32 fail even where empty is allowed.
    const Check checks[] = {
            {"date", QVariant(u("31/01/2024")), true, true},
            {"date and time", QVariant(u("31/01/2024 10:30")), true, true},
            {"empty mask allowed", QVariant(u("  /  /    ")), false, true},
            {"empty mask refused", QVariant(u("  /  /    ")), true, false},
            {"day 32", QVariant(u("32/01/2024")), false, false},
            {"29 Feb of a leap year", QVariant(u("29/02/2024")), true, true},
            {"29 Feb otherwise", QVariant(u("29/02/2023")), true, false},
            {"date value", QVariant(QDate(2024, 1, 31)), true, true},
            {"nonsense", QVariant(u("abc")), false, false},
    };
    for (const auto& c : checks)
        EXPECT_EQ(TGeral::ValidaData(c.data, c.nuloEErro), c.valid) << c.name;

    // The import check wants the day/month/year form: 20240131 is a real date but is refused for
    // lacking slashes.
    EXPECT_FALSE(TGeral::ValidaDataImportacao(u("20240131"), false));
    EXPECT_TRUE(TGeral::ValidaDataImportacao(u("31/01/2024"), false));
    EXPECT_FALSE(TGeral::ValidaDataImportacao(u("ab/cd"), true));
    // As with dates, a blank time mask passes or fails by the flag, while 25:00 is refused as an
    // hour that does not exist.
    EXPECT_TRUE(TGeral::VerificaHora(u("10:30"), true));
    EXPECT_FALSE(TGeral::VerificaHora(u("25:00"), true));
    EXPECT_TRUE(TGeral::VerificaHora(u("  :  "), false));
    EXPECT_FALSE(TGeral::VerificaHora(u("  :  "), true));

    // The second argument adds days and the third picks the form, 0 for year-month-day and 1 for
    // day/month/year. Going back 31 days from 31/01/2024 crosses the year to 31/12/2023, and the
    // time of day is left out. Text that is no date throws.
    EXPECT_EQ(s(TGeral::FormataDataString(u("31/01/2024"), 1, 0)), "2024-02-01");
    EXPECT_EQ(s(TGeral::FormataDataString(u("31/01/2024 23:00"), -31, 1)), "31/12/2023");
    EXPECT_EQ(s(TGeral::FormataDataString(QDate(2024, 2, 28), 1, 1)), "29/02/2024");
    EXPECT_THROW(TGeral::FormataDataString(u("nada"), 0, 0), ivelo::Exception);

    const QDateTime a(QDate(2024, 1, 31), QTime(0, 0));
    // Only completed months count. From 31 January, 30 March is one day short of two months and
    // gives 1, while 31 March gives 2. The second call passes the later date first and still gives
    // a positive count.
    EXPECT_EQ(TGeral::MesEntreDatas(a, QDateTime(QDate(2024, 3, 30), QTime(0, 0))), 1);
    EXPECT_EQ(TGeral::MesEntreDatas(QDateTime(QDate(2024, 3, 31), QTime(0, 0)), a), 2);
    EXPECT_EQ(TGeral::MesEntreDatas(a, a), 0);

    const QDateTime t(QDate(2024, 5, 2), QTime(14, 30, 0));
    // The offset is in seconds, so -3 * 3600 is three hours behind. The clock time is written as
    // given, not shifted, with the offset after it.
    EXPECT_EQ(s(TGeral::DateTimeToUTC(t, -3 * 3600)), "2024-05-02T14:30:00-03:00");
    EXPECT_EQ(s(TGeral::DateTimeToUTC(t, 0)), "2024-05-02T14:30:00+00:00");
    EXPECT_EQ(s(TGeral::DateTimeToUTC(t, 5 * 3600 + 1800)), "2024-05-02T14:30:00+05:00");
    // With no offset passed, only the clock time and the ending are checked, so the result does
    // not depend on one particular time zone.
    EXPECT_TRUE(TGeral::DateTimeToUTC(t).startsWith(u("2024-05-02T14:30:00")));
    EXPECT_TRUE(TGeral::DateTimeToUTC(t).endsWith(u(":00")));
}

TEST(Formatacao, VariantsToText) {
    EXPECT_EQ(s(TGeral::VarStrNull(QVariant())), "");
    // Numbers come out with a decimal comma, so 2.5 reads "2,5".
    EXPECT_EQ(s(TGeral::VarStrNull(QVariant(2.5))), "2,5");
    EXPECT_EQ(s(TGeral::VarStrNull(QVariant(true))), "True");
    const QVariantList inner{QVariant(1), QVariant(u("b"))};
    // One element of several types in turn: the uchar 65 comes out as the character A and not as a
    // number, and the inner list gets brackets of its own inside the outer ones.
    const QVariantList list{QVariant(7),
                            QVariant(1.5),
                            QVariant(u("x")),
                            QVariant(QDate(2024, 1, 31)),
                            QVariant::fromValue(uchar(65)),
                            QVariant(inner),
                            QVariant(qint64(9))};
    EXPECT_EQ(s(TGeral::VarArrayToStr(QVariant(list))), "[7|1,5|x|31/01/2024|A|[1|b]|]");
    EXPECT_EQ(s(TGeral::VarStrNull(QVariant(list))), "[7|1,5|x|31/01/2024|A|[1|b]|]");
    // A single value is treated as a list of one and gets its brackets.
    EXPECT_EQ(s(TGeral::VarArrayToStr(QVariant(3))), "[3]");
}

TEST(Formatacao, Ean13) {
    // Digits are weighted 1 and 3 in turn: 7 + 24 + 9 + 3 = 43, and 7 more reach the next multiple
    // of ten. For 400638133393 the sum is 89, giving 1; the blanks around it are ignored. A sum
    // already at a multiple of ten gives 0, not 10.
    EXPECT_EQ(s(TGeral::Digito(u("789100000000"))), "7");
    EXPECT_EQ(s(TGeral::Digito(u(" 400638133393 "))), "1");
    EXPECT_EQ(s(TGeral::Digito(u("000000000000"))), "0");

    // Modules are one pixel wide and start at x = 10, so module n lies at x = n + 9 and the 95
    // modules end at x = 104.
    QImage img(120, 45, QImage::Format_RGB32);
    img.fill(Qt::white);
    TGeral::GeraBarrasEAN13(u("4006381333931"), img);
    // Start guard "101": black, white, black from x = 10; the guard bars run
    // down to 35, the others to 28.
    EXPECT_EQ(img.pixel(10, 5), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(11, 5), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(12, 5), qRgb(0, 0, 0));
    // Row 33 lies below the ordinary bars and above the end of the guards, so black here shows
    // that this is a long bar.
    EXPECT_EQ(img.pixel(10, 33), qRgb(0, 0, 0));
    // A leading 4 gives the left half the parities ABAABB: the digit 0 that
    // follows is 0001101 in set A, so modules 4-6 are white and 7 black.
    EXPECT_EQ(img.pixel(13, 5), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(15, 5), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(16, 5), qRgb(0, 0, 0));
    // The second left digit (0, set B: 0100111): module 12 is black.
    EXPECT_EQ(img.pixel(10 + 10, 5), qRgb(255, 255, 255));
    // This pixel tells the two sets apart: in set A the zero begins 000, so module 12 would be
    // white. Black shows that the parity taken from the leading 4 was applied.
    EXPECT_EQ(img.pixel(10 + 11, 5), qRgb(0, 0, 0));
    // End guard at modules 93 and 95.
    EXPECT_EQ(img.pixel(10 + 92, 33), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(10 + 94, 33), qRgb(0, 0, 0));
    // x = 105 is the first pixel after the last module and must stay blank.
    EXPECT_EQ(img.pixel(10 + 95, 5), qRgb(255, 255, 255));

    QImage untouched(120, 45, QImage::Format_RGB32);
    untouched.fill(Qt::white);
    // Five digits are not an EAN-13 code, so nothing may be drawn. The pixel checked is where the
    // start guard would have put its first black bar.
    TGeral::GeraBarrasEAN13(u("12345"), untouched);
    EXPECT_EQ(untouched.pixel(10, 5), qRgb(255, 255, 255));
}

// Text comes back only with the same three numbers it was encrypted with; changing the first from
// 1234 to 1235 is enough to get something else.
TEST(Formatacao, ScramblerRoundTrip) {
    const QString plain = u("Senha de teste 123");
    const QString enc = TGeral::EncryptSTR(plain, 1234, 52845, 22719);
    EXPECT_NE(enc, plain);
    EXPECT_EQ(s(TGeral::DecryptSTR(enc, 1234, 52845, 22719)), s(plain));
    EXPECT_NE(TGeral::DecryptSTR(enc, 1235, 52845, 22719), plain);
}
