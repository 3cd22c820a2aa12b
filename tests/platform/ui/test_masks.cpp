// Regional number and date text, and edit masks written the forms' way.
#include "TestTexto.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/Regional.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

TEST(Regional, FormatsNumbersTheBrazilianWay) {
    struct Case {
        const char* name;
        QString got;
        const char* want;
    };
    // -0.125 is exact in binary, so it is a true tie and must go away from zero to -0,13, not
    // -0,12. -0.004 rounds to zero and must lose its sign as well.
    const Case cases[] = {
            {"fixed", regional::formatFixed(1234.5, 2), "1234,50"},
            {"fixed rounds half away", regional::formatFixed(-0.125, 2), "-0,13"},
            {"fixed negative zero", regional::formatFixed(-0.004, 2), "0,00"},
            {"grouped", regional::formatGrouped(1234567.891, 2), "1.234.567,89"},
            {"grouped small", regional::formatGrouped(-12.5, 2), "-12,50"},
            {"general whole", regional::formatGeneral(12), "12"},
            {"general decimals", regional::formatGeneral(12.5), "12,5"},
            {"general exponent", regional::formatGeneral(1.5e20), "1,5E20"},
    };
    for (const auto& c : cases) EXPECT_EQ(s(c.got), c.want) << c.name;
}

TEST(Regional, ReadsNumbersAndDates) {
    struct Num {
        const char* text;
        bool ok;
        double value;
    };
    // Blanks around the number and a missing side of the comma are accepted. A point is refused
    // both where it could group thousands (1.234) and where it could mark decimals (12.5).
    const Num nums[] = {
            {"12,5", true, 12.5}, {" 12 ", true, 12},  {"-0,5", true, -0.5}, {",5", true, 0.5},
            {"12,", true, 12},    {"1.234", false, 0}, {"12.5", false, 0},   {"-", false, 0},
            {"", false, 0},       {"1e3", true, 1000}, {"NAN", false, 0},
    };
    for (const auto& n : nums) {
        // No row expects -99, so a call that reports success without writing its result fails the
        // comparison below.
        double v = -99;
        EXPECT_EQ(regional::parseFloat(u(n.text), v), n.ok) << n.text;
        if (n.ok) {
            EXPECT_DOUBLE_EQ(v, n.value) << n.text;
        }
    }

    struct Date {
        const char* text;
        bool ok;
        QDateTime value;
    };
    // Day comes before month: 1/2/2024 is 1 February. A time alone is given the date 30/12/1899.
    // 31/02 is refused instead of rolling over into March, and 24:00 is out of range.
    const Date dates[] = {
            {"31/01/2024", true, QDateTime(QDate(2024, 1, 31), QTime(0, 0))},
            {"1/2/2024 8:05", true, QDateTime(QDate(2024, 2, 1), QTime(8, 5))},
            {"31/01/2024 23:59:58", true, QDateTime(QDate(2024, 1, 31), QTime(23, 59, 58))},
            {"10:30", true, QDateTime(QDate(1899, 12, 30), QTime(10, 30))},
            {"31/02/2024", false, {}},
            {"2024-01-31", false, {}},
            {"31/01/2024 24:00", false, {}},
    };
    for (const auto& d : dates) {
        QDateTime v;
        EXPECT_EQ(regional::parseDateTime(u(d.text), v), d.ok) << d.text;
        if (d.ok) {
            EXPECT_EQ(v, d.value) << d.text;
        }
    }
    QDateTime twoDigits;
    // The year 24 must read as 2024, not 1924. The assertion stops the test here because the date
    // means nothing when parsing fails.
    ASSERT_TRUE(regional::parseDateTime(u("05/06/24"), twoDigits));
    EXPECT_EQ(twoDigits.date(), QDate(2024, 6, 5));
}

TEST(EditMask, TranslatesToQtMasks) {
    struct Case {
        const char* mask;
        const char* qt;
    };
    // The digit codes swap: 9 (optional) becomes Qt's 0 and 0 (required) becomes Qt's 9, so !90:00
    // turns into 09:99. The ! is dropped, since in Qt it ends case conversion, which is what <>
    // turns into. The middle field does not reach the Qt mask. An escape stays before D or a,
    // which Qt would take as mask characters, and goes before a point, slash or hyphen.
    const Case cases[] = {
            {"99/99/9999;1;_", "00/00/0000;_"},
            {"!99/99/9999;1;_", "00/00/0000;_"},
            {"00000-000;0;_", "99999-999;_"},
            {"!999.999.999-99;0;_", "000.000.000-00;_"},
            {"!(99) 9 9999-9999;0;_", "(00) 0 0000-0000;_"},
            {"99\\.999\\.999\\/9999\\-99;0;_", "00.000.000/0000-00;_"},
            {"\\De: !99/99/9999  \\até:  !99/99/9999;1;_",
             "\\De: 00/00/0000  \\até:  00/00/0000;_"},
            {"!90:00;1;_", "09:99;_"},
            {">LL;1;*", ">AA;*"},
            {"<>aA;1;_", "!nN;_"},
            {"!9999999-A;1;_", "0000000-N;_"},
            {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(s(ui::qtInputMask(u(c.mask))), s(u(c.qt))) << c.mask;
}

// The middle field of the mask decides what maskText returns: with 1 the separators stay in the
// text, with 0 only the typed characters come back.
TEST(EditMask, TextKeepsOrDropsTheLiterals) {
    QLineEdit date;
    ui::setEditMask(&date, u("!99/99/9999;1;_"));
    EXPECT_EQ(s(ui::editMask(&date)), "!99/99/9999;1;_");
    // Unfilled places come back as spaces, not as the mask's blank character, so the text keeps
    // its ten positions.
    EXPECT_EQ(s(ui::maskText(&date)), "  /  /    ");
    date.show();
    date.setFocus();
    // The caret must be at the first place, or the keys would start filling the mask further on.
    date.home(false);
    QTest::keyClicks(&date, u("31012024"));
    EXPECT_EQ(s(ui::maskText(&date)), "31/01/2024");

    QLineEdit cpf;
    ui::setEditMask(&cpf, u("!999.999.999-99;0;_"));
    cpf.home(false);
    QTest::keyClicks(&cpf, u("52998224725"));
    EXPECT_EQ(s(cpf.displayText()), "529.982.247-25");
    EXPECT_EQ(s(ui::maskText(&cpf)), "52998224725");
    // maskEditText keeps the separators even under a 0 mask, where maskText drops them.
    EXPECT_EQ(s(ui::maskEditText(&cpf)), "529.982.247-25");

    QLineEdit period;
    ui::setEditMask(&period, u("\\De: !99/99/9999  \\até:  !99/99/9999;1;_"));
    period.home(false);
    QTest::keyClicks(&period, u("0102202431122024"));
    const QString t = ui::maskText(&period);
    EXPECT_EQ(s(t), "De: 01/02/2024  até:  31/12/2024");
    // The forms read the dates at fixed places of that text.
    EXPECT_EQ(s(t.mid(4, 10)), "01/02/2024");
    // "De: " takes places 0 to 3 and the first date 4 to 13; two spaces, "até:" and two more
    // spaces fill 14 to 21, so the second date starts at 22.
    EXPECT_EQ(s(t.mid(22, 10)), "31/12/2024");

    ui::setEditMask(&period, QString());
    EXPECT_TRUE(period.inputMask().isEmpty());
}
