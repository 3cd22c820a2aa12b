/*
 * Keeps the finished pages of a report in a temporary file and rebuilds them one at a time.
 * Writing turns a page into a compact byte string through Writer, compresses it and appends it,
 * followed by pictures not stored before; reading finds the page by its recorded offset and length
 * and decodes it through Reader in the same field order. Names, colours, styles and picture
 * offsets live in memory tables shared by all pages, so the file can only be read by the store
 * that wrote it. A change to the written fields needs the matching change in load().
 */
#include "PageStore.h"
#include "Error.h"

#include <QDataStream>
#include <QDir>
#include <cstring>

namespace report {

namespace {

// The stream's own version, so a picture, a barcode or a chart reads back as
// it was written whatever Qt's default becomes.
constexpr QDataStream::Version kVersion = QDataStream::Qt_6_0;

// zlib's fastest level: a page of a long listing is mostly the same few
// names, positions and styles, and shrinks several times over even so.
constexpr int kCompression = 1;

// A style's identity: equal styles, however many items share or copy them, are one.
QByteArray styleBytes(const TextStyle& s) {
    QByteArray b;
    QDataStream out(&b, QIODevice::WriteOnly);
    out.setVersion(kVersion);
    // These bytes are the lookup key for a style's number in page(). A field left out here would
    // merge styles that differ only in it, and the later item would be loaded with the earlier
    // item's look.
    out << s.font.family << s.font.size << s.font.bold << s.font.italic << s.font.underline
        << s.color << s.fill << static_cast<qint32>(s.align.toInt()) << s.frame.left << s.frame.top
        << s.frame.right << s.frame.bottom << s.frame.width << s.frame.color << s.padding;
    return b;
}

// Each list is preceded by its count as a quint32, which readBarcode() needs to size its vector
// before reading the elements. The order of fields must be the same in both.
void writeBarcode(QDataStream& out, const BarcodeShape& b) {
    out << b.size << static_cast<quint32>(b.bars.size());
    for (const QRectF& r : b.bars) out << r;
    out << static_cast<quint32>(b.labels.size());
    for (const auto& l : b.labels) out << l.pos << l.fontSize << l.text;
    out << b.square << b.color;
}

// Reports no error itself: a stream that ends early only changes its status, which load() checks
// once the whole barcode is read.
std::shared_ptr<const BarcodeShape> readBarcode(QDataStream& in) {
    auto b = std::make_shared<BarcodeShape>();
    quint32 n = 0;
    in >> b->size >> n;
    b->bars.resize(n);
    for (QRectF& r : b->bars) in >> r;
    in >> n;
    b->labels.resize(n);
    for (auto& l : b->labels) in >> l.pos >> l.fontSize >> l.text;
    in >> b->square >> b->color;
    return b;
}

// The font is written field by field and the series count comes last in the fixed part. Each
// series then carries its own point count, so series of different lengths are possible.
void writeChart(QDataStream& out, const ChartData& c) {
    out << static_cast<qint32>(c.type) << c.title << c.legend << c.valueLabels << c.font.family
        << c.font.size << c.font.bold << c.font.italic << c.font.underline
        << static_cast<quint32>(c.series.size());
    for (const auto& s : c.series) {
        out << s.name << static_cast<quint32>(s.points.size());
        for (const auto& p : s.points) out << p.category << p.value << p.color;
    }
}

// n first holds the number of series and is then reused for the points of each one. That works
// because the series vector is already sized and the loop runs over it, not over n. As with
// barcodes, load() checks the stream's status afterwards.
std::shared_ptr<const ChartData> readChart(QDataStream& in) {
    auto c = std::make_shared<ChartData>();
    qint32 type = 0;
    quint32 n = 0;
    in >> type >> c->title >> c->legend >> c->valueLabels >> c->font.family >> c->font.size >>
            c->font.bold >> c->font.italic >> c->font.underline >> n;
    c->type = static_cast<ChartType>(type);
    c->series.resize(n);
    for (auto& s : c->series) {
        in >> s.name >> n;
        s.points.resize(n);
        for (auto& p : s.points) in >> p.category >> p.value >> p.color;
    }
    return c;
}

// A page's items written field by field: most fields are small numbers (the
// number of a name, a style or a colour kept by the store) and a position
// that repeats the one before it is a flag, not eight bytes.
class Writer {
public:
    void byte(quint8 v) { m_b.append(static_cast<char>(v)); }
    // Seven bits a byte, lowest first, with the top bit set while more follow. 300 becomes 0xAC
    // 0x02: its low seven bits are 0x2C, marked with 0x80, and the rest is 2. Values below 128
    // take one byte, which is why tables of small ids pay off.
    void number(quint64 v) {
        while (v >= 0x80) {
            m_b.append(static_cast<char>(v | 0x80));
            v >>= 7;
        }
        m_b.append(static_cast<char>(v));
    }
    // The eight bytes are copied in the machine's own order, so the value comes back bit for bit
    // on the same machine.
    void real(double d) {
        char c[sizeof d];
        std::memcpy(c, &d, sizeof d);
        m_b.append(c, sizeof d);
    }
    // 0 for a null text, else its UTF-8 length plus one.
    void text(const QString& s) {
        // Null and empty stay distinct: null is written as 0, an empty text as 1, and "abc" as 4
        // followed by three bytes.
        if (s.isNull()) {
            number(0);
            return;
        }
        const QByteArray u = s.toUtf8();
        number(static_cast<quint64>(u.size()) + 1);
        m_b.append(u);
    }
    void blob(const QByteArray& b) {
        number(static_cast<quint64>(b.size()));
        m_b.append(b);
    }
    const QByteArray& bytes() const { return m_b; }

private:
    QByteArray m_b;
};

// Walks the uncompressed bytes of one page, mirroring Writer. It holds plain pointers into the
// array it is given, so that array must outlive it. Every read checks the remaining length first
// and throws ReportError when too little is left.
class Reader {
public:
    Reader(const QByteArray& b, const QString& file)
        : m_p(b.constData()), m_end(b.constData() + b.size()), m_file(file) {}
    quint8 byte() {
        need(1);
        return static_cast<quint8>(*m_p++);
    }
    quint64 number() {
        quint64 v = 0;
        // At most ten bytes are taken (shifts 0 to 63), enough for 64 bits. If the tenth still
        // says that more follow, the data is not something Writer produced.
        for (int shift = 0; shift < 64; shift += 7) {
            const quint8 b = byte();
            v |= static_cast<quint64>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        fail();
    }
    double real() {
        double d;
        need(sizeof d);
        std::memcpy(&d, m_p, sizeof d);
        m_p += sizeof d;
        return d;
    }
    QString text() {
        const quint64 n = number();
        if (n == 0) return {};
        need(n - 1);
        const QString s = QString::fromUtf8(m_p, static_cast<qsizetype>(n - 1));
        m_p += n - 1;
        return s;
    }
    QByteArray blob() {
        const quint64 n = number();
        need(n);
        const QByteArray b(m_p, static_cast<qsizetype>(n));
        m_p += n;
        return b;
    }
    bool atEnd() const { return m_p == m_end; }
    [[noreturn]] void fail() const {
        throw ReportError(QStringLiteral("cannot read the report's pages from \"%1\"").arg(m_file));
    }

private:
    // Compares against the bytes left instead of advancing the pointer by n, so a huge n cannot
    // carry the pointer past the end.
    void need(quint64 n) const {
        if (static_cast<quint64>(m_end - m_p) < n) fail();
    }
    const char* m_p;
    const char* m_end;
    QString m_file;
};

// Which parts of an item's rectangle repeat an earlier one: the same object's
// last rectangle (x, width, height) or the item just before it (y, the same
// row of a band).
enum RectFlag : quint8 {
    // For example, a cell at x 10, width 50, height 6 that appears one row lower gets 1 + 8 + 16 =
    // 25 and writes only its y. A neighbour on that same row, also seen before, adds 2 and writes
    // no numbers at all.
    SameX = 1,
    SameYAsPrevious = 2,
    SameYAsObject = 4,
    SameWidth = 8,
    SameHeight = 16
};

// Text items: what follows the text.
enum TextFlag : quint8 {
    // A styled single line whose width is 20.5 gets 1 + 2 + 8 = 11. At most one of the two width
    // flags is set; with neither, the item comes back without line widths.
    OneLineAsText = 1,
    HasStyle = 2,
    PendingTotal = 4,
    WidthsInSixtyFourths = 8,
    WidthsAsReals = 16
};

// Line widths are pixel measures in 1/64 steps: such a width is written as a
// whole number of steps.
bool inSixtyFourths(const std::vector<double>& widths) {
    // The test is exact, so no width is rounded: 10.25 is 656 steps and returns as 10.25, while
    // 0.1 sends the whole list to plain doubles. NaN fails the first comparison, and the upper
    // bound keeps the step count well inside what a double holds exactly.
    for (double w : widths)
        if (!(w >= 0 && w < 1e12) || std::floor(w * 64) != w * 64) return false;
    return true;
}

} // namespace

// A file that cannot be opened throws here, so a constructed store has its file open for write()
// and load().
PageStore::PageStore() : m_file(QDir::temp().filePath(QStringLiteral("ivelo-relatorio-XXXXXX"))) {
    if (!m_file.open())
        throw ReportError(QStringLiteral("cannot make a temporary file for the report's pages: %1")
                                  .arg(m_file.errorString()));
}

PageStore::~PageStore() = default;

// Seeks to the end each time because load() and image() move the same file's position. m_end grows
// only after a complete write, so offsets taken from it refer to where the next block starts.
void PageStore::write(const QByteArray& bytes) {
    if (!m_file.seek(m_end) || m_file.write(bytes) != bytes.size())
        throw ReportError(QStringLiteral("cannot write the report's pages to \"%1\": %2")
                                  .arg(m_file.fileName(), m_file.errorString()));
    m_end += bytes.size();
}

// Encodes the page into memory first, then appends it and its new pictures. The export rows are
// not kept.
void PageStore::page(Page&& page, std::vector<ExportRow>&&) {
    Writer out;
    // An id is the name's index in m_names, and the hash gives the way back from name to id. The
    // two must grow together, and entries must never be reordered or removed, since pages already
    // in the file refer to them.
    auto nameId = [this](const QString& s) {
        auto found = m_nameIds.constFind(s);
        if (found == m_nameIds.constEnd()) {
            found = m_nameIds.insert(s, static_cast<int>(m_names.size()));
            m_names << s;
        }
        return static_cast<quint64>(*found);
    };
    auto colorId = [this](const QColor& c) {
        // A linear search, so its cost grows with the number of distinct colours in the report. As
        // with names, the position is the id.
        for (size_t i = 0; i < m_colors.size(); ++i)
            if (m_colors[i] == c && m_colors[i].spec() == c.spec()) return static_cast<quint64>(i);
        m_colors.push_back(c);
        return static_cast<quint64>(m_colors.size() - 1);
    };
    out.real(page.size.width());
    out.real(page.size.height());
    out.text(page.layoutPage);
    out.number(page.items.size());
    // Pictures not written yet go after the page, each under its identity.
    std::vector<std::pair<qint64, QImage>> pictures;
    QHash<quint64, QRectF> lastOfObject;
    double previousY = 0;
    for (const Item& it : page.items) {
        const quint64 name = nameId(it.name), band = nameId(it.band);
        out.byte(static_cast<quint8>(it.kind));
        out.number(name);
        out.number(band);
        // An object is identified by its name and band ids packed into one key: name 3 in band 2
        // gives 3 * 2^32 + 2. The ids are ints, so the halves do not overlap.
        const quint64 object = name << 32 | band;
        const auto last = lastOfObject.constFind(object);
        quint8 flags = 0;
        if (last != lastOfObject.constEnd()) {
            if (it.rect.x() == last->x()) flags |= SameX;
            if (it.rect.width() == last->width()) flags |= SameWidth;
            if (it.rect.height() == last->height()) flags |= SameHeight;
            if (it.rect.y() == last->y()) flags |= SameYAsObject;
        }
        // previousY starts at 0 here and in load(), so a first item at y 0 already omits its y.
        if (it.rect.y() == previousY) flags |= SameYAsPrevious;
        out.byte(flags);
        if (!(flags & SameX)) out.real(it.rect.x());
        if (!(flags & (SameYAsPrevious | SameYAsObject))) out.real(it.rect.y());
        if (!(flags & SameWidth)) out.real(it.rect.width());
        if (!(flags & SameHeight)) out.real(it.rect.height());
        // Must come after the flags are worked out: inserting replaces the rectangle they compare
        // with and may invalidate the iterator.
        lastOfObject.insert(object, it.rect);
        previousY = it.rect.y();
        switch (it.kind) {
        case Item::Kind::Text: {
            quint8 t = 0;
            // A null and an empty QString compare equal, so their nullness is compared as well;
            // otherwise a null line under an empty text would come back as empty.
            const bool oneLine = it.lines.size() == 1 && it.lines.front() == it.text &&
                                 it.lines.front().isNull() == it.text.isNull();
            if (oneLine) t |= OneLineAsText;
            if (it.style) t |= HasStyle;
            if (it.pendingTotalPages) t |= PendingTotal;
            // Widths are stored only when there is exactly one for each line, which lets the
            // reader take their count from the lines.
            const bool widths = it.lineWidths.size() == static_cast<size_t>(it.lines.size()) &&
                                !it.lines.isEmpty();
            if (widths) t |= inSixtyFourths(it.lineWidths) ? WidthsInSixtyFourths : WidthsAsReals;
            out.byte(t);
            out.text(it.text);
            if (!oneLine) {
                out.number(static_cast<quint64>(it.lines.size()));
                for (const QString& l : it.lines) out.text(l);
            }
            if (t & WidthsInSixtyFourths)
                for (double w : it.lineWidths) out.number(static_cast<quint64>(w * 64));
            if (t & WidthsAsReals)
                for (double w : it.lineWidths) out.real(w);
            if (it.style) {
                const QByteArray key = styleBytes(*it.style);
                auto found = m_styleIds.constFind(key);
                if (found == m_styleIds.constEnd()) {
                    found = m_styleIds.insert(key, static_cast<int>(m_styles.size()));
                    // The first style with these bytes is kept, and loaded items with equal styles
                    // all share it.
                    m_styles.push_back(it.style);
                }
                out.number(static_cast<quint64>(*found));
            }
            break;
        }
        case Item::Kind::Line:
        case Item::Kind::Rect:
            out.number(colorId(it.color));
            out.number(colorId(it.fill));
            out.real(it.lineWidth);
            break;
        case Item::Kind::Image: {
            // Copies of one QImage share a cache key, so a logo repeated on every page is stored
            // once. Equal pictures loaded separately have different keys and are stored
            // separately. 0 stands for no picture.
            const qint64 key = it.image.isNull() ? 0 : it.image.cacheKey();
            out.number(static_cast<quint64>(key));
            out.byte(it.keepAspect);
            // Both places are searched: m_imageAt knows pictures of earlier pages, the local list
            // those met earlier on this page.
            if (key != 0 && !m_imageAt.contains(key) &&
                std::none_of(pictures.begin(), pictures.end(),
                             [key](const auto& p) { return p.first == key; }))
                pictures.emplace_back(key, it.image);
            break;
        }
        case Item::Kind::Barcode: {
            QByteArray b;
            QDataStream s(&b, QIODevice::WriteOnly);
            s.setVersion(kVersion);
            s << it.barcodeValue << it.barcodeError << bool(it.barcode);
            if (it.barcode) writeBarcode(s, *it.barcode);
            // The length in front keeps the reading stream inside this one barcode, so it cannot
            // run on into the next item.
            out.blob(b);
            break;
        }
        case Item::Kind::Chart: {
            QByteArray b;
            QDataStream s(&b, QIODevice::WriteOnly);
            s.setVersion(kVersion);
            s << bool(it.chart);
            if (it.chart) writeChart(s, *it.chart);
            out.blob(b);
            break;
        }
        }
    }
    const QByteArray packed = qCompress(out.bytes(), kCompression);
    // Taken before write() moves m_end. The three vectors share the page's index, so they must be
    // extended together.
    m_offsets.push_back(m_end);
    m_lengths.push_back(packed.size());
    m_sizes.push_back(page.size);
    write(packed);
    for (const auto& [key, img] : pictures) {
        QByteArray bytes;
        QDataStream pic(&bytes, QIODevice::WriteOnly);
        pic.setVersion(kVersion);
        pic << img;
        // Recorded before the write, when m_end is still the picture's start. A page of 1000 bytes
        // written at 5000 puts its first picture at 6000. No length is needed, as the stream finds
        // the picture's end by itself.
        m_imageAt.insert(key, m_end);
        write(bytes);
    }
}

QImage PageStore::image(qint64 offset) const {
    if (const auto found = m_images.constFind(offset); found != m_images.constEnd()) return *found;
    QImage img;
    if (!m_file.seek(offset))
        throw ReportError(QStringLiteral("cannot read the report's pages from \"%1\"")
                                  .arg(m_file.fileName()));
    QDataStream in(&m_file);
    in.setVersion(kVersion);
    in >> img;
    // The whole cache is dropped once it holds 16 pictures. Pages already loaded keep theirs,
    // because QImage copies share their pixel data by reference count.
    if (m_images.size() >= 16) m_images.clear();
    m_images.insert(offset, img);
    return img;
}

// Although const, this moves the file position and replaces the cached page, so calls must not
// overlap. An index outside the stored pages throws std::out_of_range from at(), unless it equals
// m_lastIndex.
Page PageStore::load(int index) const {
    if (index == m_lastIndex) return m_last;
    const size_t i = static_cast<size_t>(index);
    if (!m_file.seek(m_offsets.at(i)))
        throw ReportError(QStringLiteral("cannot read the report's pages from \"%1\"")
                                  .arg(m_file.fileName()));
    // The page is read completely into memory here, which lets image() seek elsewhere in the file
    // while items are still being decoded. Damaged data uncompresses to an empty array, and the
    // first read below then throws.
    const QByteArray b = qUncompress(m_file.read(m_lengths[i]));
    Reader in(b, m_file.fileName());
    auto name = [&](quint64 id) {
        if (id >= static_cast<quint64>(m_names.size())) in.fail();
        return m_names[static_cast<qsizetype>(id)];
    };
    auto color = [&](quint64 id) {
        if (id >= m_colors.size()) in.fail();
        return m_colors[static_cast<size_t>(id)];
    };
    Page page;
    // Read in its own statement because the order in which function arguments are evaluated is not
    // fixed, and width must come before height.
    const double w = in.real();
    page.size = QSizeF(w, in.real());
    page.layoutPage = in.text();
    const quint64 n = in.number();
    // An item takes at least one byte, so a count above the page's size is impossible and is
    // refused before memory is reserved for it.
    if (n > static_cast<quint64>(b.size())) in.fail();
    page.items.resize(static_cast<size_t>(n));
    QHash<quint64, QRectF> lastOfObject;
    double previousY = 0;
    for (Item& it : page.items) {
        const quint8 kind = in.byte();
        if (kind > static_cast<quint8>(Item::Kind::Chart)) in.fail();
        it.kind = static_cast<Item::Kind>(kind);
        const quint64 nameNo = in.number(), bandNo = in.number();
        it.name = name(nameNo);
        it.band = name(bandNo);
        const quint64 object = nameNo << 32 | bandNo;
        // An object not met before yields an empty rectangle, but the writer sets the object flags
        // only when an earlier one exists.
        const QRectF last = lastOfObject.value(object);
        const quint8 flags = in.byte();
        const double x = flags & SameX ? last.x() : in.real();
        // Both y flags may be set; they then stand for the same value, so the order of these tests
        // does not matter.
        const double y = flags & SameYAsPrevious ? previousY
                         : flags & SameYAsObject ? last.y()
                                                 : in.real();
        const double width = flags & SameWidth ? last.width() : in.real();
        const double height = flags & SameHeight ? last.height() : in.real();
        it.rect = QRectF(x, y, width, height);
        lastOfObject.insert(object, it.rect);
        previousY = y;
        switch (it.kind) {
        case Item::Kind::Text: {
            const quint8 t = in.byte();
            it.text = in.text();
            if (t & OneLineAsText) {
                it.lines = QStringList{it.text};
            } else {
                const quint64 lines = in.number();
                if (lines > static_cast<quint64>(b.size())) in.fail();
                it.lines.reserve(static_cast<qsizetype>(lines));
                for (quint64 l = 0; l < lines; ++l) it.lines << in.text();
            }
            if (t & (WidthsInSixtyFourths | WidthsAsReals)) {
                it.lineWidths.reserve(static_cast<size_t>(it.lines.size()));
                for (qsizetype l = 0; l < it.lines.size(); ++l)
                    it.lineWidths.push_back(t & WidthsInSixtyFourths
                                                    ? static_cast<double>(in.number()) / 64
                                                    : in.real());
            }
            it.pendingTotalPages = t & PendingTotal;
            if (t & HasStyle) {
                const quint64 style = in.number();
                if (style >= m_styles.size()) in.fail();
                it.style = m_styles[static_cast<size_t>(style)];
            }
            break;
        }
        case Item::Kind::Line:
        case Item::Kind::Rect:
            it.color = color(in.number());
            it.fill = color(in.number());
            it.lineWidth = in.real();
            break;
        case Item::Kind::Image: {
            const qint64 key = static_cast<qint64>(in.number());
            it.keepAspect = in.byte();
            if (key != 0) {
                // A key without a recorded offset leaves the item's image null instead of
                // throwing.
                const qint64 at = m_imageAt.value(key, -1);
                if (at >= 0) it.image = image(at);
            }
            break;
        }
        case Item::Kind::Barcode: {
            QDataStream s(in.blob());
            s.setVersion(kVersion);
            bool has = false;
            s >> it.barcodeValue >> it.barcodeError >> has;
            if (has) it.barcode = readBarcode(s);
            if (s.status() != QDataStream::Ok) in.fail();
            break;
        }
        case Item::Kind::Chart: {
            QDataStream s(in.blob());
            s.setVersion(kVersion);
            bool has = false;
            s >> has;
            if (has) it.chart = readChart(s);
            if (s.status() != QDataStream::Ok) in.fail();
            break;
        }
        }
    }
    // Bytes left over mean that reading and writing disagree on some field, even if every single
    // read succeeded.
    if (!in.atEnd()) in.fail();
    // The total is not in the stored bytes, where items carry only the pending flag. It is applied
    // before the page is cached, so a repeated request returns the filled page.
    fillTotalPages(page, m_total);
    m_lastIndex = index;
    m_last = page;
    return page;
}

} // namespace report
