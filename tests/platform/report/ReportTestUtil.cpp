/*
 * Feeds fixture files into reports and reads the results back in three forms: items of the
 * prepared document, barcodes in an image through zbar, and cell texts of an xlsx package through
 * libzip and an XML stream reader. load builds its paths with fixture, and texts flattens what
 * items finds. A Found holds a bare pointer to an item, so the document has to outlive the list.
 */
#include "ReportTestUtil.h"
#include "platform/report/DataSource.h"

#include <QDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <zbar.h>
#include <zip.h>

using namespace zbar;

namespace rt {

QString fixture(const QString& name) {
    return QDir(qEnvironmentVariable("IVELO_SOURCE_DIR"))
            .filePath(QStringLiteral("tests/data/report/") + name);
}

void load(report::Report& rep, const QString& layout, const QString& json) {
    // A fatal failure here returns from load alone; the calling test goes on with whatever the
    // report holds.
    ASSERT_TRUE(rep.loadFromFile(fixture(layout))) << layout.toStdString();
    if (json.isEmpty()) return;
    const report::JsonData d = report::loadJsonData(fixture(json));
    for (const auto& [name, table] : d.datasets) rep.setDataset(name, table);
    for (const auto& [name, v] : d.variables) rep.setVariable(name, v);
}

std::vector<Found> items(const report::Document& doc, const QString& name) {
    std::vector<Found> out;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const report::Item* it : doc.pages[static_cast<size_t>(p)].findAll(name))
            out.push_back({p, it});
    return out;
}

QStringList texts(const report::Document& doc, const QString& name) {
    QStringList out;
    for (const Found& f : items(doc, name)) out << f.item->text;
    return out;
}

QStringList decode(const QImage& image) {
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    pixels.reserve(gray.width() * gray.height());
    // QImage pads each scan line to a multiple of 4 bytes while zbar expects width x height packed
    // bytes, so the rows are copied one by one: a 10 pixel row takes 12 bytes in the image and 10
    // here.
    for (int y = 0; y < gray.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(gray.constScanLine(y)), gray.width());
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* img = zbar_image_create();
    zbar_image_set_format(img, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(img, static_cast<unsigned>(gray.width()),
                        static_cast<unsigned>(gray.height()));
    // The null cleanup handler leaves the buffer with pixels, which must stay alive until the
    // image is destroyed.
    zbar_image_set_data(img, pixels.constData(), static_cast<unsigned long>(pixels.size()),
                        nullptr);
    zbar_scan_image(scanner, img);
    QStringList out;
    for (const zbar_symbol_t* s = zbar_image_first_symbol(img); s; s = zbar_symbol_next(s))
        out << QString::fromLatin1(zbar_get_symbol_name(zbar_symbol_get_type(s))) +
                        QLatin1Char(':') + QString::fromUtf8(zbar_symbol_get_data(s));
    zbar_image_destroy(img);
    zbar_image_scanner_destroy(scanner);
    return out;
}

namespace {

// Reads a whole archive entry; a missing one gives an empty array, on which the XML loops of
// readSheet stop at once with nothing collected.
QByteArray zipEntry(zip_t* z, const char* name) {
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) != 0) return {};
    zip_file_t* f = zip_fopen(z, name, 0);
    if (!f) return {};
    QByteArray data(static_cast<qsizetype>(st.size), Qt::Uninitialized);
    zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    return data;
}

} // namespace

QMap<QString, QString> readSheet(const QString& xlsxPath) {
    QMap<QString, QString> cells;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(xlsxPath).constData(), ZIP_RDONLY, &err);
    if (!z) {
        ADD_FAILURE() << "cannot open workbook " << xlsxPath.toStdString();
        return cells;
    }
    QStringList shared;
    {
        QXmlStreamReader r(zipEntry(z, "xl/sharedStrings.xml"));
        QString current;
        bool inSi = false;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("si")) {
                // One si may hold several t runs; they are joined, so that the index in shared
                // counts si elements and not runs.
                inSi = true;
                current.clear();
            } else if (r.isStartElement() && r.name() == QLatin1String("t") && inSi)
                current += r.readElementText();
            else if (r.isEndElement() && r.name() == QLatin1String("si")) {
                shared << current;
                inSi = false;
            }
        }
    }
    QXmlStreamReader r(zipEntry(z, "xl/worksheets/sheet1.xml"));
    QString ref, type;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("c")) {
            ref = r.attributes().value(QLatin1String("r")).toString();
            type = r.attributes().value(QLatin1String("t")).toString();
        } else if (r.isStartElement() && r.name() == QLatin1String("v")) {
            const QString v = r.readElementText();
            // A cell of type s stores an index: with shared = {Nome, Valor}, a v of 1 gives Valor.
            // An index out of range gives an empty text, and other types keep v as written.
            cells[ref] = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        }
    }
    zip_close(z);
    return cells;
}

} // namespace rt
