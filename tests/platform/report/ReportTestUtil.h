#pragma once
// Helpers of the report tests: fixture files, finding printed items, reading
// back barcodes and workbooks.
#include "platform/report/Document.h"
#include "platform/report/Report.h"

#include <QImage>
#include <QMap>
#include <QString>
#include <vector>

namespace rt {

// tests/data/report/<name> in the source tree.
QString fixture(const QString& name);

// Loads a fixture layout and, when given, the datasets and variables of a fixture JSON file.
void load(report::Report& rep, const QString& layout, const QString& json = {});

struct Found {
    int page; // 0-based
    const report::Item* item;
};
// Every item printed from the layout object `name`, in page order.
std::vector<Found> items(const report::Document& doc, const QString& name);
QStringList texts(const report::Document& doc, const QString& name);

// Every symbol zbar reads in the image ("I2/5:0123", "QR-Code:abc").
QStringList decode(const QImage& image);

// Cells of the first sheet of a workbook: "A1" -> text of the value as stored.
QMap<QString, QString> readSheet(const QString& xlsxPath);

} // namespace rt
