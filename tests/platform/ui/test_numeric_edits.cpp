// The numeric edits driven by keystrokes.
#include "TestTexto.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/RadioGroup.h"

#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// An edit shown, emptied and entered with Tab (which selects its text).
template <typename Edit>
void ready(Edit& e) {
    e.show();
    e.activateWindow();
    e.setFocus();
    e.Clear();
    // Clear leaves a "0" in the edit, so the selection has to come after it: the first key then
    // replaces that zero instead of joining it.
    e.selectAll();
}

} // namespace

TEST(NumericEdits, StartAndClear) {
    TIntegerEdt i;
    TFloatEdt f;
    TDecimalEdt d;
    EXPECT_EQ(s(i.text()), "0");
    EXPECT_EQ(s(f.text()), "0,00");
    EXPECT_EQ(s(d.text()), "0,00");
    EXPECT_EQ(d.CasasDecimais(), 2);
    EXPECT_EQ(i.Alignment(), taRightJustify);
    EXPECT_TRUE(f.alignment() & Qt::AlignRight);

    // A new float edit shows "0,00", but Clear leaves the short "0"; the decimals return only when
    // the edit loses focus.
    f.setValor(3.5);
    f.Clear();
    EXPECT_EQ(s(f.text()), "0");
    EXPECT_EQ(f.Valor(), 0);
    i.setValor(9);
    i.clear(); // the plain line-edit clear reads as 0 too
    EXPECT_EQ(s(i.text()), "0");
    EXPECT_EQ(i.Valor(), 0);
}

TEST(NumericEdits, FloatKeystrokes) {
    struct Case {
        const char* name;
        const char* keys;
        const char* text;
        double value;
        int caret;
    };
    // The comma fills in two zero decimals and leaves the caret right after itself, at 3, so in
    // "12,5" the 5 replaces the first zero and gives 12,50. A third decimal is rounded in: 12,57
    // followed by 8 is 12.578, shown as 12,58 with the caret still at 5.
    const Case cases[] = {
            {"digits then comma shows two zero decimals", "12,", "12,00", 12, 3},
            {"first decimal typed over", "12,5", "12,50", 12.5, 4},
            {"second decimal", "12,57", "12,57", 12.57, 5},
            {"third decimal absorbed by rounding", "12,578", "12,58", 12.58, 5},
            {"letters change nothing", "1a2", "12", 12, 2},
            {"a point is not a decimal separator", "1.5", "15", 15, 2},
            {"negative", "-5", "-5", -5, 2},
            {"zero then digits", "0007", "7", 7, 1},
    };
    for (const auto& c : cases) {
        // A new edit for each case, so that no text, value or caret carries over from the one
        // before.
        TFloatEdt e;
        ready(e);
        QTest::keyClicks(&e, u(c.keys));
        EXPECT_EQ(s(e.text()), c.text) << c.name;
        EXPECT_DOUBLE_EQ(e.Valor(), c.value) << c.name;
        EXPECT_EQ(e.cursorPosition(), c.caret) << c.name;
    }
}

TEST(NumericEdits, IntegerKeystrokes) {
    struct Case {
        const char* name;
        const char* keys;
        const char* text;
        int value;
    };
    // The comma is dropped and the digits after it are kept, so "1,5" becomes 15, neither cut to 1
    // nor rounded to 2.
    const Case cases[] = {
            {"digits", "123", "123", 123},      {"a letter after 12 is dropped", "12a", "12", 12},
            {"leading zero", "05", "5", 5},     {"negative", "-42", "-42", -42},
            {"comma dropped", "1,5", "15", 15},
    };
    for (const auto& c : cases) {
        TIntegerEdt e;
        ready(e);
        QTest::keyClicks(&e, u(c.keys));
        EXPECT_EQ(s(e.text()), c.text) << c.name;
        EXPECT_EQ(e.Valor(), c.value) << c.name;
    }
}

// A lone minus is not yet a number, so the edit shows it but stays silent; the digit that follows
// brings the single OnChange.
TEST(NumericEdits, MinusAloneRaisesNoChange) {
    TIntegerEdt i;
    TFloatEdt f;
    TDecimalEdt d;
    for (TNumericEdtBase* e : std::initializer_list<TNumericEdtBase*>{&i, &f, &d}) {
        e->Clear();
        // The spy is attached after Clear, so a signal raised by the clearing is not counted.
        QSignalSpy spy(e, &TNumericEdtBase::OnChange);
        e->setFocus();
        e->selectAll(); // typed into an empty edit
        QTest::keyClick(e, Qt::Key_Minus, Qt::NoModifier);
        EXPECT_EQ(s(e->text()), "-");
        EXPECT_EQ(spy.count(), 0);
        QTest::keyClick(e, Qt::Key_3);
        EXPECT_EQ(spy.count(), 1);
    }
    EXPECT_EQ(i.Valor(), -3);
    EXPECT_DOUBLE_EQ(f.Valor(), -3);
}

// Text set from code is taken whole or not at all. A typed point is just dropped, but here the
// points make the whole text unreadable, so the last good value returns and the text is rewritten
// from it.
TEST(NumericEdits, UnreadableTextBringsThePreviousValueBack) {
    TFloatEdt f;
    f.setValor(12.5);
    f.setText(u("1.234,50"));
    EXPECT_DOUBLE_EQ(f.Valor(), 12.5);
    EXPECT_EQ(s(f.text()), "12,50");

    TIntegerEdt i;
    i.setValor(7);
    i.setText(u("sete"));
    EXPECT_EQ(i.Valor(), 7);
    EXPECT_EQ(s(i.text()), "7");
}

TEST(NumericEdits, ValorSetter) {
    TFloatEdt f;
    QSignalSpy spy(&f, &TNumericEdtBase::OnChange);
    // 1.005 has no exact binary form and is stored slightly below, so two decimals give 1,00 and
    // not 1,01.
    f.setValor(1.005);
    // The value itself must be a whole number of hundredths, not just its text.
    EXPECT_DOUBLE_EQ(f.Valor() * 100, std::round(f.Valor() * 100));
    EXPECT_EQ(s(f.text()), s(u("1,00")));
    EXPECT_GE(spy.count(), 1);
    // How many signals the first set raises is left open; what counts is that setting the value
    // already held adds none.
    const auto fired = spy.count();
    f.setValor(f.Valor());
    EXPECT_EQ(spy.count(), fired);

    // The same text still cuts a value of more decimals down.
    f.setValor(1.004);
    EXPECT_DOUBLE_EQ(f.Valor(), 1.0);

    TDecimalEdt d;
    // The decimal places come before the value because they decide where it is cut: with four,
    // 1.2345 survives whole and 2.00004 becomes 2.
    d.setCasasDecimais(4);
    d.setValor(1.2345);
    EXPECT_DOUBLE_EQ(d.Valor(), 1.2345);
    EXPECT_EQ(s(d.text()), "1,2345");
    d.setValor(2.00004);
    EXPECT_DOUBLE_EQ(d.Valor(), 2.0);

    TIntegerEdt i;
    i.setValor(-15);
    EXPECT_EQ(s(i.text()), "-15");
}

// In a decimal edit that holds a number, the minus key changes the sign wherever the caret is,
// instead of inserting a character. A negative text carries a leading space, which goes again when
// the value turns positive.
TEST(NumericEdits, DecimalMinusFlipsTheSign) {
    struct Case {
        const char* name;
        double start;
        int caret;
        const char* text;
        double value;
    };
    const Case cases[] = {
            {"at the end", 12.5, -1, " -12,50", -12.5},
            {"at the start", 12.5, 0, " -12,50", -12.5},
            {"back to positive", -12.5, -1, "12,50", 12.5},
    };
    for (const auto& c : cases) {
        TDecimalEdt d;
        d.show();
        d.setFocus();
        d.setValor(c.start);
        // A caret of -1 in the table stands for the end of the text, whose length is known only
        // once the value is set.
        d.setCursorPosition(c.caret < 0 ? static_cast<int>(d.text().size()) : c.caret);
        QTest::keyClick(&d, Qt::Key_Minus);
        EXPECT_EQ(s(d.text()), c.text) << c.name;
        EXPECT_DOUBLE_EQ(d.Valor(), c.value) << c.name;
    }
    // With the whole text selected after Clear there is no number to flip: the minus stays as the
    // start of a negative one and the value reads 0.
    TDecimalEdt zero;
    zero.Clear();
    zero.selectAll();
    QTest::keyClick(&zero, Qt::Key_Minus);
    EXPECT_EQ(s(zero.text()), "-");
    EXPECT_EQ(zero.Valor(), 0);
}

TEST(NumericEdits, LeavingShowsTheCanonicalText) {
    QWidget w;
    auto* f = new TFloatEdt(&w);
    auto* d = new TDecimalEdt(&w);
    auto* i = new TIntegerEdt(&w);
    auto* other = new QLineEdit(&w);
    auto* lay = new QVBoxLayout(&w);
    for (QWidget* x : std::initializer_list<QWidget*>{f, d, i, other}) lay->addWidget(x);
    w.show();
    w.activateWindow();
    // Focus changes reach the edits only in an active window, and it is the loss of focus that
    // rewrites their text.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    f->setFocus();
    f->Clear();
    EXPECT_EQ(s(f->text()), "0");
    other->setFocus();
    EXPECT_EQ(s(f->text()), "0,00");

    // The padding on leaving follows the edit's own number of places, so a typed 3 becomes 3,0000
    // here.
    d->setCasasDecimais(4);
    d->setFocus();
    d->selectAll();
    QTest::keyClicks(d, u("3"));
    EXPECT_EQ(s(d->text()), "3");
    other->setFocus();
    EXPECT_EQ(s(d->text()), "3,0000");

    i->setFocus();
    i->selectAll();
    QTest::keyClicks(i, u("-"));
    other->setFocus();
    // A minus left without digits is not a value, so leaving the edit turns it back into 0.
    EXPECT_EQ(s(i->text()), "0");
}

TEST(DatePicker, KeypadDigitsMoveToTheNextPart) {
    DateTimePicker p(QDate(2024, 5, 20));
    EXPECT_EQ(s(p.displayFormat()), "dd/MM/yyyy");
    p.show();
    p.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
    p.setFocus();
    // Typing starts at the day. Two digits complete the day and two the month, each moving on to
    // the next part, and the last four make the year: 03 02 2023 is 3 February 2023. The year is
    // the last part, so the selection stays there.
    p.setSelectedSection(QDateTimeEdit::DaySection);
    for (Qt::Key k :
         {Qt::Key_0, Qt::Key_3, Qt::Key_0, Qt::Key_2, Qt::Key_2, Qt::Key_0, Qt::Key_2, Qt::Key_3})
        QTest::keyClick(&p, k, Qt::KeypadModifier);
    EXPECT_EQ(p.date(), QDate(2023, 2, 3));
    EXPECT_EQ(p.currentSection(), QDateTimeEdit::YearSection);
}

TEST(RadioGroupTest, ItemIndexFollowsTheButtons) {
    RadioGroup g(u("Tipo"));
    QSignalSpy spy(&g, &RadioGroup::itemIndexChanged);
    g.setItems({u("Física"), u("Jurídica"), u("Ambos")});
    // New items start with none chosen.
    EXPECT_EQ(g.ItemIndex(), -1);
    g.setItemIndex(1);
    EXPECT_EQ(g.ItemIndex(), 1);
    EXPECT_TRUE(g.button(1)->isChecked());
    g.show();
    QTest::mouseClick(g.button(2), Qt::LeftButton);
    EXPECT_EQ(g.ItemIndex(), 2);
    g.setItemIndex(-1);
    EXPECT_EQ(g.ItemIndex(), -1);
    EXPECT_FALSE(g.button(2)->isChecked());
    // One signal for each change: the index set to 1, the click on 2 and the reset to -1. The
    // click unchecks one button and checks another but still counts once, and the first setItems,
    // made with the spy already attached, adds nothing.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 2);
    EXPECT_EQ(spy.at(2).at(0).toInt(), -1);

    g.setItemIndex(0);
    // Changing the columns must keep both the items and the choice.
    g.setColumns(2);
    EXPECT_EQ(g.ItemIndex(), 0);
    EXPECT_EQ(g.Items().size(), 3);
    // Index 0 still exists in the shorter list, so it stays chosen; an empty list has no valid
    // index and falls back to -1.
    g.setItems({u("Um")});
    EXPECT_EQ(g.ItemIndex(), 0);
    g.setItems({});
    EXPECT_EQ(g.ItemIndex(), -1);
}
