// List, combo, check-list, list-view and grid helpers over real queries, and
// the routines that need the database or show a message.
#include "TestTexto.h"
#include "IveloTest.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/NumericEdits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Gives each test the same three rows, either as SQL text set on the test's own query or as an
// open query. Queries made by openRows() are handed `owner` as their parent, so the tests do not
// delete them.
class ControlesTest : public IveloTest {
protected:
    // Three rows, keys 3, 7 and 9, texts with blanks around them.
    void setRows(db::Query& q) {
        // The blanks let the tests see the helpers trim: ' Três ' must be listed as "Três". ORDER
        // BY 1 is needed because UNION ALL promises no order.
        q.SQL.setText(u("SELECT 3 AS idItem, ' Três ' AS nmItem UNION ALL SELECT 7, 'Sete  ' "
                        "UNION ALL SELECT 9, '  Nove' ORDER BY 1"));
    }
    db::Query* openRows() {
        auto* q = new db::Query(&conn(), &owner);
        setRows(*q);
        q->Open();
        return q;
    }
    QStringList texts(const QComboBox& c) {
        QStringList out;
        for (int i = 0; i < c.count(); ++i) out << c.itemText(i);
        return out;
    }
    QObject owner;
};

} // namespace

TEST_F(ControlesTest, MontaComboBoxKeepsKeysBesideTexts) {
    QComboBox cmb;
    QSignalSpy changed(&cmb, &QComboBox::currentIndexChanged);
    db::Query* q = openRows();
    // The cursor is left at the end on purpose: the fill has to go back to the first record to
    // list the three rows.
    q->Last();
    Local->MontaComboBox(u("- TODOS -"), u("idItem"), u("nmItem"), &cmb, q);
    EXPECT_EQ(texts(cmb), (QStringList{u("- TODOS -"), u("Três"), u("Sete"), u("Nove")}));
    EXPECT_EQ(cmb.currentIndex(), 0);
    // The fill selects an item without raising the change signal, so handlers tied to the combo do
    // not run while it is loaded.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(cmb.isEditable());
    EXPECT_TRUE(q->Active());
    // The query stays open, with its cursor on the first record.
    EXPECT_EQ(q->RecNo(), 1);

    struct Case {
        const char* name;
        int id;
        int index;
        int key;
    };
    // The generic item takes index 0 and key 0, which moves each row down by one: key 7, the
    // second row, is at index 2. An absent key also reads as key 0, so the index is what tells it
    // from the generic item.
    const Case cases[] = {
            {"generic item", 0, 0, 0},
            {"key 7", 7, 2, 7},
            {"absent key leaves no selection", 5, -1, 0},
            {"key 9", 9, 3, 9},
    };
    for (const auto& c : cases) {
        TGeral::LocalizaItemComboBox(&cmb, c.id);
        EXPECT_EQ(cmb.currentIndex(), c.index) << c.name;
        EXPECT_EQ(TGeral::ChaveComboBox(&cmb), c.key) << c.name;
    }
    // Selecting by key is silent too, although the index changed several times.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(TGeral::RetornaIndexComboBox(&cmb, 7), 2);
    // Here an absent key gives 0, where LocalizaItemComboBox leaves -1. With a generic item in the
    // list, 0 can therefore mean either.
    EXPECT_EQ(TGeral::RetornaIndexComboBox(&cmb, 5), 0);

    // Without a generic text no extra item is added, the old items are replaced, and the first row
    // becomes the selection, with key 3. csDropDown makes the combo editable.
    Local->MontaComboBox(QString(), u("idItem"), u("nmItem"), &cmb, q, csDropDown);
    EXPECT_EQ(texts(cmb), (QStringList{u("Três"), u("Sete"), u("Nove")}));
    EXPECT_TRUE(cmb.isEditable());
    EXPECT_EQ(TGeral::ChaveComboBox(&cmb), 3);

    db::Query empty(&conn());
    // The false condition gives a result with both columns and no rows.
    empty.SQL.setText(u("SELECT 1 AS idItem, 'x' AS nmItem WHERE 1 = 0"));
    empty.Open();
    Local->MontaComboBox(QString(), u("idItem"), u("nmItem"), &cmb, &empty);
    EXPECT_EQ(cmb.count(), 0);
    // Nothing to select: the index is -1 and the key falls back to 0.
    EXPECT_EQ(cmb.currentIndex(), -1);
    EXPECT_EQ(TGeral::ChaveComboBox(&cmb), 0);
}

TEST_F(ControlesTest, CheckListSelections) {
    QListWidget clb;
    db::Query q(&conn());
    setRows(q);
    Local->MontaCheckListBox(u("idItem"), u("nmItem"), &clb, &q, u("- TODOS -"));
    // The query was not opened by the test: the fill opens it, reads it and closes it again.
    EXPECT_FALSE(q.Active());
    ASSERT_EQ(clb.count(), 4);
    EXPECT_EQ(s(clb.item(0)->text()), "- TODOS -");
    EXPECT_EQ(clb.item(0)->data(Qt::UserRole).toInt(), 0);
    EXPECT_EQ(s(clb.item(2)->text()), "Sete");
    EXPECT_EQ(clb.item(2)->data(Qt::UserRole).toInt(), 7);
    for (int i = 0; i < clb.count(); ++i) EXPECT_EQ(clb.item(i)->checkState(), Qt::Unchecked);

    struct Case {
        const char* name;
        QList<int> checked;
        // Four texts in order: the checked keys, their captions, a mark, and the captions in
        // quotes. The mark is "1" when none or all are checked and "2" for a part, so items 1 and
        // 2 give "3, 7", "Três, Sete", "2" and "'Três', 'Sete'".
        StringList lines;
        QString chaves;
    };
    const Case cases[] = {
            {"none", {}, {u(""), u(""), u("1"), u("")}, u("")},
            {"some", {1, 2}, {u("3, 7"), u("Três, Sete"), u("2"), u("'Três', 'Sete'")}, u("3, 7")},
            {"all",
             {0, 1, 2, 3},
             {u("0, 3, 7, 9"), u("- TODOS -, Três, Sete, Nove"), u("1"),
              u("'- TODOS -', 'Três', 'Sete', 'Nove'")},
             u("0, 3, 7, 9")},
    };
    for (const auto& c : cases) {
        // The cases share one list, so the marks of the previous case are cleared first.
        TGeral::MarcarDesmarcarCheckListBox(&clb, Qt::Unchecked);
        for (int i : c.checked) clb.item(i)->setCheckState(Qt::Checked);
        EXPECT_EQ(TGeral::RetornaValoresCheckList(&clb, 0), c.lines) << c.name;
        EXPECT_EQ(s(TGeral::ChavesClb(&clb)), s(c.chaves)) << c.name;
    }

    clb.item(3)->setFlags(clb.item(3)->flags() & ~Qt::ItemIsEnabled);
    // The spy is attached after setFlags, because changing an item's flags raises itemChanged as
    // well and would be counted.
    QSignalSpy itemSignals(&clb, &QListWidget::itemChanged);
    TGeral::MarcarDesmarcarCheckListBox(&clb, Qt::Checked);
    // The disabled item is checked along with the others, and no signal is raised for any of them.
    for (int i = 0; i < clb.count(); ++i) EXPECT_EQ(clb.item(i)->checkState(), Qt::Checked);
    EXPECT_EQ(itemSignals.count(), 0);

    QListWidget lb;
    db::Query q2(&conn());
    setRows(q2);
    // The last argument decides whether the query is closed after the fill: false leaves it open,
    // true closes it.
    Local->MontaListBox(u("idItem"), u("nmItem"), &lb, &q2, false);
    EXPECT_TRUE(q2.Active());
    ASSERT_EQ(lb.count(), 3);
    EXPECT_EQ(s(lb.item(0)->text()), "Três");
    EXPECT_EQ(lb.item(2)->data(Qt::UserRole).toInt(), 9);
    Local->MontaListBox(u("idItem"), u("nmItem"), &lb, &q2, true);
    EXPECT_FALSE(q2.Active());
    // Still three: the second fill replaces the items instead of adding to them.
    EXPECT_EQ(lb.count(), 3);
}

TEST_F(ControlesTest, ListViewSelections) {
    QTreeWidget lsv;
    db::Query q(&conn());
    setRows(q);
    Local->MontaCheckListView(u("idItem"), u("nmItem"), &lsv, &q, u("- UNIDADES -"), true);
    EXPECT_TRUE(q.Active());
    ASSERT_EQ(lsv.topLevelItemCount(), 4);
    EXPECT_EQ(lsv.topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(lsv.topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(s(lsv.topLevelItem(3)->text(0)), "Nove");
    EXPECT_EQ(TGeral::LsvIndex(&lsv, 7), 2);
    // An absent key gives 0, which is also the index of the generic item.
    EXPECT_EQ(TGeral::LsvIndex(&lsv, 42), 0);

    // With just the generic item checked the third text is "0". It is "1" both when nothing is
    // checked and when everything is, so the keys are needed to tell those two apart.
    EXPECT_EQ(TGeral::RetornaValoresListView(&lsv, 0, true),
              (StringList{u("0"), u("- UNIDADES -"), u("0"), u("'- UNIDADES -'")}));
    lsv.topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(TGeral::RetornaValoresListView(&lsv, 0, true),
              (StringList{u(""), u(""), u("1"), u("")}));
    for (int i = 0; i < 4; ++i) lsv.topLevelItem(i)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(TGeral::RetornaValoresListView(&lsv, 0, true)[2], u("1"));
    lsv.topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    // With false the check marks are ignored: item 1 is unchecked, yet its key 3 is listed. The
    // captions are left empty.
    EXPECT_EQ(TGeral::RetornaValoresListView(&lsv, 0, false),
              (StringList{u("0, 3, 7, 9"), u(""), u("1"), u("")}));

    // A duplicate key: the last item holding it.
    auto* dup = new QTreeWidgetItem(&lsv, QStringList{u("Sete de novo")});
    // The key is kept in the user role of column 0, where LsvIndex looks for it.
    dup->setData(0, Qt::UserRole, 7);
    EXPECT_EQ(TGeral::LsvIndex(&lsv, 7), 4);

    // A generic text made of blanks counts as none. The refill also drops the duplicate, leaving
    // the three rows.
    Local->MontaCheckListView(u("idItem"), u("nmItem"), &lsv, &q, u("  "), true);
    EXPECT_EQ(lsv.topLevelItemCount(), 3);
}

TEST_F(ControlesTest, ClearingGroupBoxesAndPanels) {
    // Fixes the day that cleared date edits are expected to show.
    setClock(QDateTime(QDate(2024, 3, 15), QTime(9, 30)));
    // Fills a box with one control of each kind, named so that the checks can find them. Each
    // starts away from its cleared state, such as the combo at index 1, so a control that was
    // skipped shows up.
    auto build = [this](QWidget& box) {
        auto* lay = new QVBoxLayout(&box);
        auto* edt = new QLineEdit(u("texto"), &box);
        edt->setObjectName(u("edtNome"));
        auto* num = new TFloatEdt(&box);
        num->setObjectName(u("edtValor"));
        num->setValor(12.5);
        auto* cmb = new QComboBox(&box);
        cmb->setObjectName(u("cmbTipo"));
        cmb->addItems({u("A"), u("B")});
        cmb->setCurrentIndex(1);
        auto* chk = new QCheckBox(u("Ativo"), &box);
        chk->setObjectName(u("chkAtivo"));
        chk->setChecked(true);
        auto* dte = new QDateEdit(QDate(2000, 1, 1), &box);
        dte->setObjectName(u("dtInicio"));
        auto* lsv = new QTreeWidget(&box);
        lsv->setObjectName(u("lsvItens"));
        new QTreeWidgetItem(lsv, QStringList{u("x")});
        // Nested controls are not touched.
        auto* inner = new QWidget(&box);
        auto* nested = new QLineEdit(u("fica"), inner);
        nested->setObjectName(u("edtInterno"));
        for (QWidget* w : std::initializer_list<QWidget*>{edt, num, cmb, chk, dte, lsv, inner})
            lay->addWidget(w);
    };

    QGroupBox gb;
    build(gb);
    Local->LimpaGroupBox(&gb);
    EXPECT_EQ(s(gb.findChild<QLineEdit*>(u("edtNome"))->text()), "");
    EXPECT_EQ(gb.findChild<TFloatEdt*>(u("edtValor"))->Valor(), 0);
    // A group box's combo goes back to its first item and keeps its list.
    EXPECT_EQ(gb.findChild<QComboBox*>(u("cmbTipo"))->currentIndex(), 0);
    EXPECT_EQ(gb.findChild<QComboBox*>(u("cmbTipo"))->count(), 2);
    EXPECT_FALSE(gb.findChild<QCheckBox*>(u("chkAtivo"))->isChecked());
    EXPECT_EQ(gb.findChild<QDateEdit*>(u("dtInicio"))->date(), QDate(2024, 3, 15));
    EXPECT_EQ(gb.findChild<QTreeWidget*>(u("lsvItens"))->topLevelItemCount(), 0);
    // findChild searches the nested levels too, so it finds this edit, while the clearing stops at
    // the direct children.
    EXPECT_EQ(s(gb.findChild<QLineEdit*>(u("edtInterno"))->text()), "fica");

    QGroupBox keep;
    build(keep);
    // Just the type of this sample matters: check boxes in the group are left as they are and the
    // other kinds are cleared.
    const QCheckBox sample;
    Local->LimpaGroupBoxCampos(&keep, &sample);
    EXPECT_TRUE(keep.findChild<QCheckBox*>(u("chkAtivo"))->isChecked());
    EXPECT_EQ(s(keep.findChild<QLineEdit*>(u("edtNome"))->text()), "");
    QGroupBox keepEdits;
    build(keepEdits);
    Local->LimpaGroupBoxCampos(&keepEdits, QLineEdit::staticMetaObject);
    // Numeric edits are line edits too, so they stay as well.
    EXPECT_EQ(s(keepEdits.findChild<QLineEdit*>(u("edtNome"))->text()), "texto");
    EXPECT_EQ(s(keepEdits.findChild<QLineEdit*>(u("edtValor"))->text()), "12,50");
    EXPECT_FALSE(keepEdits.findChild<QCheckBox*>(u("chkAtivo"))->isChecked());

    QWidget panel;
    build(panel);
    // For a panel the control to keep is given by its object name. Unlike the group box routines,
    // this one empties the combo's list.
    Local->LimpaPanelCampos(&panel, u("edtNome"));
    EXPECT_EQ(s(panel.findChild<QLineEdit*>(u("edtNome"))->text()), "texto");
    EXPECT_EQ(panel.findChild<QComboBox*>(u("cmbTipo"))->count(), 0);
    EXPECT_FALSE(panel.findChild<QCheckBox*>(u("chkAtivo"))->isChecked());
    EXPECT_EQ(panel.findChild<QDateEdit*>(u("dtInicio"))->date(), QDate(2024, 3, 15));
}

TEST_F(ControlesTest, GridColumnsAndTheirFormats) {
    const bool pg = TestDatabase::isPostgres();
    // SQLite has no timestamp type, and a CAST to TIMESTAMP there would turn the text into the
    // number 2024, so the plain text is used.
    const QString ts =
            pg ? u("CAST('2024-05-02 14:30:45' AS TIMESTAMP)") : u("'2024-05-02 14:30:45'");
    db::Query q(&conn());
    // One arg() call fills each %1, so three columns hold the same moment and differ in how the
    // grid shows it.
    q.SQL.setText(
            u("SELECT 1234.5 AS vlTotal, %1 AS dtVenda, %1 AS dtHora, %1 AS hrVenda, 1 AS flAtivo, "
              "0 AS flOutro, 'abc' AS dsTexto, CAST(NULL AS INTEGER) AS flNulo")
                    .arg(ts));
    q.Open();
    DBGrid grid;
    grid.setQuery(&q);
    struct Col {
        const char* field;
        int tipo;
        const char* text;
        TAlignment align;
    };
    // The number picks the format: 1 money, 2 date, 3 date with hours and minutes, 4 time, 5 yes
    // or no, 0 as it is. A NULL under format 5 shows as blank, not as "Não".
    const Col cols[] = {
            {"vlTotal", 1, "1.234,50", taRightJustify},
            {"dtVenda", 2, "02/05/2024", taCenter},
            {"dtHora", 3, "02/05/2024 14:30", taLeftJustify},
            {"hrVenda", 4, "14:30", taLeftJustify},
            {"flAtivo", 5, "Sim", taCenter},
            {"flOutro", 5, "Não", taCenter},
            {"dsTexto", 0, "abc", taLeftJustify},
            {"flNulo", 5, "", taLeftJustify},
    };
    for (const auto& c : cols)
        TGeral::AdicionaColuna(u(c.field), u("T ") + u(c.field), 80, c.align, &grid, c.tipo);
    // A column tied to no field is accepted; its cells must be blank, as checked at index 8.
    TGeral::AdicionaColuna(QString(), u("Vazia"), 40, taLeftJustify, &grid, 0);
    ASSERT_EQ(grid.model()->columnCount(), 9);
    // Stops at 8 because `cols` has no entry for the ninth column.
    for (int i = 0; i < 8; ++i) {
        const QModelIndex idx = grid.model()->index(0, i);
        EXPECT_EQ(s(grid.cellText(idx)), cols[i].text) << cols[i].field;
        EXPECT_EQ(grid.model()->data(idx, Qt::TextAlignmentRole).value<Qt::Alignment>(),
                  toQtAlignment(cols[i].align))
                << cols[i].field;
        EXPECT_EQ(s(grid.model()->headerData(i, Qt::Horizontal).toString()),
                  s(u("T ") + u(cols[i].field)));
    }
    EXPECT_EQ(s(grid.cellText(grid.model()->index(0, 8))), "");
    // Whatever width a column was declared with, its title and its cells show whole.
    for (int i = 0; i < 9; ++i) {
        EXPECT_GE(grid.columnWidth(i), grid.horizontalHeader()->sectionSizeHint(i)) << i;
        // Strictly wider than the text, so an exact fit with no margin does not pass.
        EXPECT_GT(grid.columnWidth(i),
                  grid.fontMetrics().horizontalAdvance(grid.cellText(grid.model()->index(0, i))))
                << i;
    }
}

TEST_F(ControlesTest, SearchEdit) {
    QWidget form;
    auto* edt = new QLineEdit(&form);
    auto* btn = new QToolButton(&form);
    auto* other = new QLineEdit(&form);
    edt->setGeometry(10, 10, 100, 22);
    btn->setGeometry(109, 10, 22, 22);
    other->setGeometry(10, 40, 100, 22);
    int pressed = 0;
    QObject::connect(btn, &QToolButton::clicked, [&pressed] { ++pressed; });
    // Joins the two controls: the edit grows to 122, the two widths 100 and 22 added, and the
    // button becomes its child, resized to 25.
    TGeral::BtnEdit(edt, btn);
    EXPECT_EQ(edt->width(), 122);
    EXPECT_EQ(btn->parentWidget(), edt);
    EXPECT_EQ(s(btn->toolTip()), "Pesquisar...");
    EXPECT_EQ(btn->width(), 25);

    form.show();
    form.activateWindow();
    // Focus changes reach the edit just while its window is active, so the test waits for that
    // before moving the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    edt->setFocus();
    // The hint is put in as real text, so code reading the edit while it has focus gets the hint.
    // Leaving the field removes it.
    EXPECT_EQ(s(edt->text()), "Pressione Enter para pesquisar...");
    other->setFocus();
    EXPECT_EQ(s(edt->text()), "");
    edt->setFocus();
    QTest::keyClick(edt, Qt::Key_Return);
    // Enter clicks the button even with the hint in the field.
    EXPECT_EQ(pressed, 1);
    // With the button disabled neither a key event nor a direct call to KeyDown may click it, so
    // the count stays at 1.
    btn->setEnabled(false);
    QTest::keyClick(edt, Qt::Key_Return);
    int key = Qt::Key_Return;
    TGeral::KeyDown(edt, key, Qt::NoModifier);
    EXPECT_EQ(pressed, 1);
}

TEST_F(ControlesTest, MessagesOfTheChecks) {
    // The answer is set before the call, because the check shows its message before it returns.
    dialogs->answer(mrOk);
    // The flag chooses the document: true for CPF, false for CNPJ. The check digits of 529982247
    // are 25, so a number ending in 24 is refused.
    EXPECT_FALSE(Local->VerificaCPF_CNPJ(u("52998224724"), true));
    EXPECT_EQ(s(dialogs->messages.back().text),
              "CPF informado não é válido.\r\rNavegue até a 'Dados' e verifique o CPF.");
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Information);
    dialogs->answer(mrOk);
    EXPECT_FALSE(Local->VerificaCPF_CNPJ(u("11222333000180"), false));
    EXPECT_EQ(s(dialogs->messages.back().text),
              "CNPJ informado não é válido.\r\rNavegue até a 'Dados' e verifique o CNPJ.");
    EXPECT_TRUE(Local->VerificaCPF_CNPJ(u("52998224725"), true));
    EXPECT_TRUE(Local->VerificaCPF_CNPJ(u("11222333000181"), false));

    struct Cep {
        const char* text;
        bool ok;
    };
    // Hyphens and dots are ignored and a letter is refused. Eight digits are not enough by
    // themselves: 78950000 is refused and 79000000 accepted.
    const Cep ceps[] = {
            {"12345-678", true},  {"01001000", true},  {"00012345", false}, {"1234567", false},
            {"", false},          {"78950000", false}, {"79000000", true},  {"99999-999", true},
            {"12.345-678", true}, {"1234a678", false},
    };
    for (const auto& c : ceps) EXPECT_EQ(Local->VerificarCEP(u(c.text), false), c.ok) << c.text;
    // Still the two messages from above: valid documents show none, and neither does a refused CEP
    // when the flag is false.
    EXPECT_EQ(dialogs->messages.size(), 2u);
    dialogs->answer(mrOk, u("Verifique se o CEP informado é válido!"));
    EXPECT_FALSE(Local->VerificarCEP(u("00012345"), true));
}

TEST_F(ControlesTest, AgeAndTheServerClock) {
    setClock(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    EXPECT_EQ(Local->VerificaIdade(QDate(1990, 3, 15)), 34);
    // The birthday is two days ahead, so the 34th year is not complete yet.
    EXPECT_EQ(Local->VerificaIdade(QDate(1990, 3, 17)), 33);
    EXPECT_EQ(Local->VerificaIdade(QDate(2024, 3, 15)), 0);
    // The text after the blank is left unchecked.
    EXPECT_TRUE(Local->UTC().startsWith(u("2024-03-15T10:00:00 ")));
}

// A year is complete on the birthday, at any hour of the server's day; one
// born on 29 February completes it on 1 March when February has 28 days.
TEST_F(ControlesTest, AgeCountsCalendarYearsToTheServersDay) {
    struct Case {
        const char* name;
        QDate hoje;
        QDate nascimento;
        int idade;
    };
    // A plain difference of years is not enough: 2026 less 2008 is 18, but on 28 February one born
    // on the 29th is still 17 and turns 18 the next day. Dividing days by an average year would
    // slip on such edges, and the ages around 122 and 123 cover long spans.
    const Case cases[] = {
            {"day before the 18th birthday", QDate(2024, 1, 10), QDate(2006, 1, 11), 17},
            {"18th birthday", QDate(2024, 1, 10), QDate(2006, 1, 10), 18},
            {"day after the 18th birthday", QDate(2024, 1, 10), QDate(2006, 1, 9), 18},
            {"last day of the year, birthday tomorrow", QDate(2024, 12, 31), QDate(2007, 1, 1), 17},
            {"last day of the year, birthday today", QDate(2024, 12, 31), QDate(2006, 12, 31), 18},
            {"first day of the year, birthday today", QDate(2025, 1, 1), QDate(2007, 1, 1), 18},
            {"first day of the year, birthday tomorrow", QDate(2025, 1, 1), QDate(2007, 1, 2), 17},
            {"first day of the year, birthday yesterday", QDate(2025, 1, 1), QDate(2006, 12, 31),
             18},
            {"29 February, 28 February of a common year", QDate(2026, 2, 28), QDate(2008, 2, 29),
             17},
            {"29 February, 1 March of a common year", QDate(2026, 3, 1), QDate(2008, 2, 29), 18},
            {"29 February, on 29 February", QDate(2024, 2, 29), QDate(2008, 2, 29), 16},
            {"29 February, day before in a leap year", QDate(2024, 2, 28), QDate(2008, 2, 29), 15},
            {"born 1 March, on 29 February", QDate(2024, 2, 29), QDate(2006, 3, 1), 17},
            {"born 1 March, on 1 March of a leap year", QDate(2024, 3, 1), QDate(2006, 3, 1), 18},
            {"born 28 February, on 28 February of a leap year", QDate(2024, 2, 28),
             QDate(2006, 2, 28), 18},
            {"122nd birthday", QDate(2024, 3, 1), QDate(1902, 3, 1), 122},
            {"day before the 122nd birthday", QDate(2024, 3, 1), QDate(1902, 3, 2), 121},
            {"123rd birthday", QDate(2024, 3, 1), QDate(1901, 3, 1), 123},
            {"day before the 123rd birthday", QDate(2024, 3, 1), QDate(1901, 3, 2), 122},
            {"born today", QDate(2024, 3, 1), QDate(2024, 3, 1), 0},
    };
    for (const auto& c : cases) {
        // The first and last seconds of the day must give the same age as noon.
        for (const QTime hora : {QTime(0, 0), QTime(12, 0), QTime(23, 59, 59)}) {
            setClock(QDateTime(c.hoje, hora));
            EXPECT_EQ(Local->VerificaIdade(c.nascimento), c.idade)
                    << c.name << " at " << hora.toString().toStdString();
        }
    }
}

TEST_F(ControlesTest, NewPaymentLineIsEmpty) {
    const auto f = TGeral::NovaFormaPagamento();
    // Stops on a null pointer, as the lines below read through it.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->idFormaPagamento, 0);
    EXPECT_EQ(f->qtParcelas, 0);
    EXPECT_TRUE(f->dsFormaPagamento.isEmpty());
    EXPECT_FALSE(f->flEmiteCarne);
}
