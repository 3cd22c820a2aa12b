/*
 * Writes four rows with SQL literals and reads them back through a query: typed accessors, raw
 * cells, cursor moves and rows added or removed on the client. SetUp leaves `q` open and ordered
 * by id, so record n holds id n at first. Records count from 1 while result rows count from 0, so
 * record 4 is row 3. The last test uses a query and result sets of its own to check texts
 * converted on first read.
 */
#include "IveloTest.h"
#include "platform/db/Query.h"

#include <optional>

using db::Query;
using namespace Qt::StringLiterals;

// What a form reads from each kind of cell, through every accessor, on both
// engines: the values the rows were written with, NULLs, numbers kept as text
// and dates kept as their ISO text until asked for.
class QueryFieldsTest : public IveloTest {
protected:
    void SetUp() override {
        IveloTest::SetUp();
        exec(QStringLiteral("CREATE TABLE tst_campo (id INTEGER PRIMARY KEY, qt INTEGER, vl "
                            "NUMERIC(15,2), ds VARCHAR(40), "
                            "dt DATE, dh TIMESTAMP)"));
        exec(QStringLiteral("INSERT INTO tst_campo VALUES (1, 7, 10.50, ' 42 ', '1980-02-29', "
                            "'2026-01-02 03:04:05')"));
        exec(QStringLiteral("INSERT INTO tst_campo VALUES (2, NULL, NULL, NULL, NULL, NULL)"));
        exec(QStringLiteral("INSERT INTO tst_campo VALUES (3, -3, 10.00, 'S', '2000-12-31', "
                            "'2000-12-31 00:00:00')"));
        exec(QStringLiteral("INSERT INTO tst_campo VALUES (4, 0, -0.05, 'Conceição', '2024-01-31', "
                            "'2024-01-31 23:59:58')"));
        q.setConnection(&conn());
        q.SQL.Add(QStringLiteral("SELECT id, qt, vl, ds, dt, dh FROM tst_campo ORDER BY id"));
        q.Open();
    }
    // Made without a connection, which SetUp hands over once the base fixture has run.
    Query q{nullptr};
    void TearDown() override {
        // The query is a member and outlives TearDown, so it is closed here, before the base class
        // does its own part.
        q.Close();
        IveloTest::TearDown();
    }
};

TEST_F(QueryFieldsTest, EveryAccessorGivesTheCellAsWritten) {
    // One cell and what each accessor must give for it. The cell is found by record number and
    // column name.
    struct Case {
        const char* name;
        int recNo;
        const char* field;
        QString asString;
        std::optional<qint64> asInteger; // empty: the text is no integer
        double asFloat;
        bool asBoolean;
        bool isNull;
        QMetaType::Type valueType;
    };
    const QMetaType::Type nulo = QMetaType::UnknownType;
    // Money drops trailing zeros and uses a decimal comma, so 10.50 reads "10,5". As an integer it
    // rounds to 11, while -0.05 gives 0 yet still counts as true. Text is true for "S" but not for
    // " 42 ", although that text does convert to the number 42.
    const Case cases[] = {
            {"integer", 1, "qt", u"7"_s, 7, 7.0, true, false, QMetaType::LongLong},
            {"negative integer", 3, "qt", u"-3"_s, -3, -3.0, true, false, QMetaType::LongLong},
            {"zero", 4, "qt", u"0"_s, 0, 0.0, false, false, QMetaType::LongLong},
            {"money with cents", 1, "vl", u"10,5"_s, 11, 10.5, true, false, QMetaType::Double},
            {"whole money", 3, "vl", u"10"_s, 10, 10.0, true, false, QMetaType::Double},
            {"negative money", 4, "vl", u"-0,05"_s, 0, -0.05, true, false, QMetaType::Double},
            {"number kept as text", 1, "ds", u" 42 "_s, 42, 42.0, false, false, QMetaType::QString},
            {"letter S is yes", 3, "ds", u"S"_s, std::nullopt, 0.0, true, false,
             QMetaType::QString},
            {"accented text", 4, "ds", u"Conceição"_s, std::nullopt, 0.0, false, false,
             QMetaType::QString},
            {"date", 1, "dt", u"29/02/1980"_s, std::nullopt, 0.0, false, false, QMetaType::QDate},
            {"date and time", 1, "dh", u"02/01/2026 03:04:05"_s, std::nullopt, 0.0, false, false,
             QMetaType::QDateTime},
            {"midnight shows the date only", 3, "dh", u"31/12/2000"_s, std::nullopt, 0.0, false,
             false, QMetaType::QDateTime},
            {"null integer", 2, "qt", QString(), 0, 0.0, false, true, nulo},
            {"null money", 2, "vl", QString(), 0, 0.0, false, true, nulo},
            {"null text", 2, "ds", QString(), 0, 0.0, false, true, nulo},
            {"null date", 2, "dt", QString(), 0, 0.0, false, true, nulo},
            {"null date and time", 2, "dh", QString(), 0, 0.0, false, true, nulo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        q.setRecNo(c.recNo);
        // The columns are selected in lower case and asked for in upper case, so the lookup must
        // ignore case.
        const db::Field f = q.FieldByName(QString::fromLatin1(c.field).toUpper());
        EXPECT_EQ(f.AsString(), c.asString);
        // QString compares a null string equal to an empty one, so the line above cannot tell NULL
        // from ''. Nullness is checked on its own.
        EXPECT_EQ(f.AsString().isNull(), c.isNull);
        // Dates also have no expected integer, but the throw is required just for text such as
        // "S". For dates the integer accessor is left unchecked.
        if (c.asInteger) {
            EXPECT_EQ(f.AsLargeInt(), *c.asInteger);
        } else if (c.valueType == QMetaType::QString) {
            EXPECT_THROW(f.AsInteger(), db::DbError);
        }
        // Text that is no number is skipped here; dates are not, and must give 0.0.
        if (c.valueType != QMetaType::QString || c.asInteger) {
            EXPECT_DOUBLE_EQ(f.AsFloat(), c.asFloat);
        }
        EXPECT_EQ(f.AsBoolean(), c.asBoolean);
        EXPECT_EQ(f.IsNull(), c.isNull);
        EXPECT_EQ(f.Value().typeId(), int(c.valueType));
        EXPECT_EQ(q.value(q.currentRow(), f.index()).isNull(), c.isNull);
    }
}

TEST_F(QueryFieldsTest, DatesAreStoredAsTextAndReadAsDates) {
    q.setRecNo(4);
    EXPECT_EQ(q.value(3, 4).toString(), u"2024-01-31"_s);
    // The first 19 characters reach the seconds, so anything the engine adds after them does not
    // matter.
    EXPECT_EQ(q.value(3, 5).toString().left(19), u"2024-01-31 23:59:58"_s);
    EXPECT_EQ(q.FieldByName(u"dt"_s).AsDate(), QDate(2024, 1, 31));
    EXPECT_EQ(q.FieldByName(u"dh"_s).AsDateTime(),
              QDateTime(QDate(2024, 1, 31), QTime(23, 59, 58)));
    // Currency's raw value counts ten-thousandths: -0.05 is -500.
    EXPECT_EQ(q.FieldByName(u"vl"_s).AsCurrency(), Currency::fromRaw(-500));
    q.setRecNo(2);
    // A NULL date gives an invalid QDateTime and NULL money gives zero; neither throws.
    EXPECT_FALSE(q.FieldByName(u"dh"_s).AsDateTime().isValid());
    EXPECT_EQ(q.FieldByName(u"vl"_s).AsCurrency(), Currency());
}

TEST_F(QueryFieldsTest, RowsAddedAndRemovedOnTheClientAreCountedAndRead) {
    ASSERT_EQ(q.RecordCount(), 4);
    const int r = q.appendRow({5, 1.25, u"novo"_s});
    // appendRow returns the new row's index, counted from 0, so the fifth row is 4.
    EXPECT_EQ(r, 4);
    EXPECT_EQ(q.RecordCount(), 5);
    q.Last();
    // Last() already sets Eof(), yet the cursor stays on the last row and its fields can be read.
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.FieldByName(u"id"_s).AsInteger(), 5);
    // The third value lands in vl, the third column, and a text is kept there as given. The
    // columns past the three values read as NULL.
    EXPECT_EQ(q.FieldByName(u"vl"_s).AsString(), u"novo"_s)
            << "a client row takes its values in column order";
    EXPECT_TRUE(q.FieldByName(u"dt"_s).IsNull());
    // The rows move up after each removal, so removing row 0 twice drops ids 1 and 2 and leaves 3,
    // 4 and 5.
    q.removeRow(0);
    q.removeRow(0);
    EXPECT_EQ(q.RecordCount(), 3);
    q.First();
    EXPECT_EQ(q.FieldByName(u"id"_s).AsInteger(), 3);
    while (q.RecordCount() > 0) q.removeRow(0);
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.Eof());
    EXPECT_TRUE(q.Bof());
    // With no row under the cursor a field reads as NULL, 0 or a null string instead of throwing.
    EXPECT_TRUE(q.FieldByName(u"id"_s).IsNull());
    EXPECT_EQ(q.FieldByName(u"id"_s).AsInteger(), 0);
    EXPECT_EQ(q.FieldByName(u"ds"_s).AsString(), QString());
    // The columns outlive the rows: a row appended to the emptied result is still read by name.
    q.appendRow({9});
    EXPECT_EQ(q.RecordCount(), 1);
    q.First();
    EXPECT_EQ(q.FieldByName(u"id"_s).AsInteger(), 9);
}

TEST_F(QueryFieldsTest, AClosedOrEmptyQueryReadsAsNothing) {
    q.Close();
    EXPECT_EQ(q.RecordCount(), 0);
    EXPECT_TRUE(q.Eof());
    EXPECT_TRUE(q.Bof());
    // setText replaces the statement SetUp added, where Add would have put a second one after it.
    q.SQL.setText(u"SELECT id, ds FROM tst_campo WHERE id < 0"_s);
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.FieldByName(u"ds"_s).IsNull());
    EXPECT_EQ(q.FieldByName(u"ds"_s).AsString(), QString());
    EXPECT_EQ(q.Fields(0).AsInteger(), 0);
    // Refresh must also cope with a result that has no rows.
    q.Refresh();
    EXPECT_EQ(q.RecordCount(), 0);
}

// Texts come from the driver as bytes and become strings when first read:
// every way of reading them gives what reading at once gave.
TEST_F(QueryFieldsTest, TextsReadLateAreTheTextsWritten) {
    exec(u"INSERT INTO tst_campo (id, ds) VALUES (5, '')"_s);
    exec(u"INSERT INTO tst_campo (id, ds) VALUES (6, :t)"_s, {{u"t"_s, u"Ação — ü € 漢字"_s}});
    Query r(&conn());
    r.SQL.Add(u"SELECT id, ds FROM tst_campo WHERE id IN (1, 2, 5, 6) ORDER BY id"_s);
    r.Open();
    ASSERT_EQ(r.RecordCount(), 4);
    struct Case {
        const char* name;
        int row;
        QString text; // null: the cell is NULL
    };
    const Case cases[] = {
            {"text", 0, u" 42 "_s},
            {"null", 1, QString()},
            {"empty text is not null", 2, u""_s},
            {"accents and other scripts", 3, u"Ação — ü € 漢字"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case holds a row counted from 0, and the record number is one more.
        r.setRecNo(c.row + 1);
        const db::Field f = r.FieldByName(u"ds"_s);
        EXPECT_EQ(f.IsNull(), c.text.isNull());
        EXPECT_EQ(f.AsString(), c.text);
        EXPECT_EQ(f.AsString().isNull(), c.text.isNull());
        EXPECT_EQ(f.Value().toString().isNull(), c.text.isNull());
        const QVariant& v = r.value(c.row, 1);
        // A NULL cell has no type at all, while an empty text is still a QString.
        EXPECT_EQ(v.typeId(),
                  c.text.isNull() ? int(QMetaType::UnknownType) : int(QMetaType::QString));
        EXPECT_EQ(v.toString(), c.text);
        EXPECT_EQ(f.AsString(), c.text) << "read again after the cell was kept";
    }
    // The search text is the start of "Ação — ü € 漢字" in lower case, so the two flags together
    // must allow a partial match and ignore case.
    EXPECT_TRUE(r.Locate(u"ds"_s, u"ação"_s, true, true));
    EXPECT_EQ(r.RecNo(), 4);
    // Row 2 is record 3, whose empty text was already read above, so the new value has to replace
    // the one kept.
    r.setValue(2, 1, u"trocado"_s);
    r.setRecNo(3);
    EXPECT_EQ(r.FieldByName(u"ds"_s).AsString(), u"trocado"_s);

    // A result copied before its texts were read gives them on both sides.
    const db::ResultSet lido = conn().execute(u"SELECT ds FROM tst_campo WHERE id = 6"_s);
    // Copied before the cell is read, so both objects still hold the unread bytes. The copy is
    // read first, and the original must still give its text.
    const db::ResultSet copia = lido;
    EXPECT_EQ(copia.cell(0, 0).toString(), u"Ação — ü € 漢字"_s);
    EXPECT_EQ(lido.cell(0, 0).toString(), u"Ação — ü € 漢字"_s);
    // The path that returns a single value must also keep '' apart from NULL.
    EXPECT_EQ(conn().scalar(u"SELECT ds FROM tst_campo WHERE id = 5"_s).toString().isNull(), false);
}
