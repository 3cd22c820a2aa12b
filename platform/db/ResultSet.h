#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>
#include <utility>
#include <vector>

namespace db {

enum class ColumnKind { Unknown, Integer, Float, Numeric, Text, Date, DateTime, Time, Bool, Blob };

struct Column {
    QString name;
    ColumnKind kind = ColumnKind::Unknown;
};

// A text cell read from the driver and not yet built: its UTF-8 bytes wait in
// ResultSet::texts until the cell is first asked for.
struct PendingText {
    qsizetype offset = 0;
    qsizetype size = 0;
};

// The rows a statement returned, held on the client in one flat array.
// Date and date-time cells stay as their ISO text until a caller asks for the
// date (see Field::Value), which keeps reading large results cheap. Text is
// copied from the driver as bytes into one buffer and becomes a QString only
// when its cell is read: a grid shows a page of rows and a form reads a few
// fields, so most texts of a large result are never built. Building one
// changes the cell in place, so a result is read from one thread at a time,
// as a connection is.
struct ResultSet {
    std::vector<Column> columns;
    // Read through cell(), never directly: a text not yet built is a PendingText here.
    mutable QVector<QVariant> cells;
    std::vector<char> texts;
    qint64 rowsAffected = 0;
    bool hasColumns() const { return !columns.empty(); }
    int columnCount() const { return static_cast<int>(columns.size()); }
    int rowCount() const {
        return columns.empty()
                       ? 0
                       : static_cast<int>(cells.size() / static_cast<qsizetype>(columns.size()));
    }
    const QVariant& cell(int row, int col) const {
        return built(static_cast<qsizetype>(row) * columnCount() + col);
    }
    QVariant& cell(int row, int col) {
        return built(static_cast<qsizetype>(row) * columnCount() + col);
    }
    // Appends a text cell from the driver's UTF-8 bytes.
    void appendText(const char* utf8, qsizetype size) {
        const PendingText p{static_cast<qsizetype>(texts.size()), size};
        texts.insert(texts.end(), utf8, utf8 + size);
        cells.emplace_back(QMetaType::fromType<PendingText>(), &p);
    }

    // The cell as cell() gives it, but a text not yet built is built into
    // `scratch` and left so: a field read once per row keeps nothing behind.
    const QVariant& peek(int row, int col, QVariant& scratch) const {
        const QVariant& v = std::as_const(cells)[static_cast<qsizetype>(row) * columnCount() + col];
        if (v.metaType() != QMetaType::fromType<PendingText>()) return v;
        scratch = QVariant(text(v));
        return scratch;
    }
    // The text of a cell not yet built, as its QString; false for any other cell.
    bool pendingText(int row, int col, QString& out) const {
        const QVariant& v = std::as_const(cells)[static_cast<qsizetype>(row) * columnCount() + col];
        if (v.metaType() != QMetaType::fromType<PendingText>()) return false;
        out = text(v);
        return true;
    }

private:
    QString text(const QVariant& pending) const {
        const PendingText p = *static_cast<const PendingText*>(pending.constData());
        // An empty text stays an empty string, never a null one, even when
        // the buffer holds no bytes at all.
        static const char vazio = 0;
        return QString::fromUtf8(texts.empty() ? &vazio : texts.data() + p.offset, p.size);
    }
    QVariant& built(qsizetype k) const {
        QVariant& v = cells[k];
        if (v.metaType() == QMetaType::fromType<PendingText>()) v = QVariant(text(v));
        return v;
    }
};

// "yyyy-MM-dd[ HH:mm[:ss[.zzz]]]" (also with 'T') to a date-time; invalid when it is not that.
QDateTime parseIsoDateTime(QStringView s);
// A date or date-time cell as the value callers expect (QDate / QDateTime).
QVariant typedValue(const QVariant& v, ColumnKind kind);

} // namespace db
