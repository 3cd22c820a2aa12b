#pragma once
// Workbooks built in memory the way the forms drive a spreadsheet: cells by
// row and column (1-based, as Excel counts), values or formulas, fonts,
// fills, number formats, merged ranges, column widths and auto-fit; then
// written as an .xlsx file. The same model holds what the reader gives back.
#include "platform/db/Exception.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace excel {

class ExcelError : public ivelo::Exception {
public:
    explicit ExcelError(const QString& message)
        : ivelo::Exception(message, QStringLiteral("EExcelError")) {}
};

enum class HAlign { General, Left, Center, Right };
enum class VAlign { Bottom, Center, Top };

// The formatting of a cell or a column. Unset fields fall back to the
// column's and then to the workbook's defaults (Calibri 11, no fill, General).
struct Style {
    std::optional<QString> fontName;
    std::optional<double> fontSize;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<QColor> fontColor;
    std::optional<QColor> fill;          // solid interior colour
    std::optional<QString> numberFormat; // an Excel format code: "#,##0.00", "@", "dd/mm/yyyy"
    std::optional<HAlign> hAlign;
    std::optional<VAlign> vAlign; // unset: Excel's default, the bottom
    std::optional<QColor> border; // a thin line on the four sides in this colour

    // This style with every field that `top` sets taken from `top`.
    Style overlaid(const Style& top) const;
    bool operator==(const Style& o) const;
};

struct Cell {
    QVariant value;  // double/int, QString, bool, QDate/QDateTime; null = blank
    QString formula; // "=SUM(G7:G9)"; when set it takes the value's place
    Style style;
};

struct Range {
    int firstRow, firstColumn, lastRow, lastColumn;
    bool operator==(const Range& o) const = default;
};

class Worksheet {
public:
    explicit Worksheet(QString name) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    void setValue(int row, int column, const QVariant& value);
    void setFormula(int row, int column, const QString& formula);
    // The cell's own style (the cell is created when missing).
    Style& style(int row, int column);
    // What the cell shows with: the column's style overlaid by the cell's.
    Style effectiveStyle(int row, int column) const;
    Style& columnStyle(int column) { return m_columnStyles[column]; }
    const QMap<int, Style>& columnStyles() const { return m_columnStyles; }

    const Cell* cell(int row, int column) const;
    QVariant value(int row, int column) const; // null when blank or missing
    QString formula(int row, int column) const;
    // The cell as a reader of the sheet sees it: number formats applied
    // the Brazilian way ("R$ 1.234,50", "31/12/2025"), formulas as written.
    QString text(int row, int column) const;
    const std::map<std::pair<int, int>, Cell>& cells() const { return m_cells; }
    int lastRow() const;
    int lastColumn() const;

    void merge(int firstRow, int firstColumn, int lastRow, int lastColumn);
    const QList<Range>& merges() const { return m_merges; }

    void setColumnWidth(int column, double width) { m_widths[column] = width; }
    std::optional<double> columnWidth(int column) const;
    const QMap<int, double>& columnWidths() const { return m_widths; }
    // Widens or narrows every column that holds something to fit its widest
    // cell (merged cells do not count, as in Excel).
    void autoFitColumns();

    int paperSize() const { return m_paperSize; } // Excel's numbers: 9 = A4; 0 = printer default
    void setPaperSize(int size) { m_paperSize = size; }
    bool landscape() const { return m_landscape; }
    void setLandscape(bool on) { m_landscape = on; }

private:
    Cell& at(int row, int column);
    QString m_name;
    std::map<std::pair<int, int>, Cell> m_cells;
    QMap<int, Style> m_columnStyles;
    QMap<int, double> m_widths;
    QList<Range> m_merges;
    int m_paperSize = 0;
    bool m_landscape = false;
};

class Workbook {
public:
    Workbook();
    ~Workbook();
    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;

    // A new sheet at the end; an empty name gives "Planilha<n>".
    Worksheet& addSheet(const QString& name = {});
    // A new sheet at `index` (0 = first tab).
    Worksheet& insertSheet(int index, const QString& name = {});
    int sheetCount() const { return static_cast<int>(m_sheets.size()); }
    Worksheet& sheet(int index) { return *m_sheets.at(static_cast<size_t>(index)); }
    const Worksheet& sheet(int index) const { return *m_sheets.at(static_cast<size_t>(index)); }
    Worksheet* sheet(const QString& name);

    // Writes the .xlsx file (replacing it). Throws ExcelError.
    void save(const QString& path) const;

private:
    QString freeName() const;
    std::vector<std::unique_ptr<Worksheet>> m_sheets;
};

// Reads an .xlsx (values, formulas, fonts, fills, number formats, merges,
// widths) or an .xls (values only), told apart by their content. Dates come
// back as QDate (no time of day) or QDateTime. Throws ExcelError.
Workbook readWorkbook(const QString& path);

// A number format as the Brazilian Excel shows it ("R$ ###.##0,00",
// "dd/mm/aaaa") turned into the format code a workbook file stores
// ("\"R$ \"###,##0.00", "dd/mm/yyyy").
QString formatFromLocal(const QString& localFormat);

// Colours as Windows gives them (a BGR integer, 16777215 = white).
QColor colorFromBgr(int bgr);
int colorToBgr(const QColor& c);

// Excel's date serial numbers (1900 date system).
double toSerial(const QDateTime& dt);
QDateTime fromSerial(double serial, bool date1904 = false);

// Opens a written file with the desktop's program for it. Tests install an
// opener that records the path instead; an empty one puts the desktop's back,
// which opens nothing (and answers false) on the offscreen platform.
using FileOpener = std::function<bool(const QString& path)>;
void setFileOpener(FileOpener opener);
bool openFile(const QString& path);

} // namespace excel
