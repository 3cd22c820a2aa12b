#include "PageStore.h"
#include "Error.h"

#include <QDataStream>
#include <QDir>

namespace report {

namespace {

// The stream's own version, so a page reads back as it was written whatever
// Qt's default becomes.
constexpr QDataStream::Version kVersion = QDataStream::Qt_6_0;

// A style's identity: equal styles, however many items share or copy them, are one.
QByteArray styleBytes(const TextStyle& s) {
    QByteArray b;
    QDataStream out(&b, QIODevice::WriteOnly);
    out.setVersion(kVersion);
    out << s.font.family << s.font.size << s.font.bold << s.font.italic << s.font.underline << s.color << s.fill
        << static_cast<qint32>(s.align.toInt()) << s.frame.left << s.frame.top << s.frame.right << s.frame.bottom
        << s.frame.width << s.frame.color << s.padding;
    return b;
}

void writeBarcode(QDataStream& out, const BarcodeShape& b) {
    out << b.size << static_cast<quint32>(b.bars.size());
    for (const QRectF& r : b.bars) out << r;
    out << static_cast<quint32>(b.labels.size());
    for (const auto& l : b.labels) out << l.pos << l.fontSize << l.text;
    out << b.square << b.color;
}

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

void writeChart(QDataStream& out, const ChartData& c) {
    out << static_cast<qint32>(c.type) << c.title << c.legend << c.valueLabels << c.font.family << c.font.size << c.font.bold
        << c.font.italic << c.font.underline << static_cast<quint32>(c.series.size());
    for (const auto& s : c.series) {
        out << s.name << static_cast<quint32>(s.points.size());
        for (const auto& p : s.points) out << p.category << p.value << p.color;
    }
}

std::shared_ptr<const ChartData> readChart(QDataStream& in) {
    auto c = std::make_shared<ChartData>();
    qint32 type = 0;
    quint32 n = 0;
    in >> type >> c->title >> c->legend >> c->valueLabels >> c->font.family >> c->font.size >> c->font.bold >> c->font.italic >>
        c->font.underline >> n;
    c->type = static_cast<ChartType>(type);
    c->series.resize(n);
    for (auto& s : c->series) {
        in >> s.name >> n;
        s.points.resize(n);
        for (auto& p : s.points) in >> p.category >> p.value >> p.color;
    }
    return c;
}

} // namespace

PageStore::PageStore() : m_file(QDir::temp().filePath(QStringLiteral("ivelo-relatorio-XXXXXX"))) {
    if (!m_file.open()) throw ReportError(QStringLiteral("cannot make a temporary file for the report's pages: %1").arg(m_file.errorString()));
}

PageStore::~PageStore() = default;

void PageStore::write(const QByteArray& bytes) {
    if (!m_file.seek(m_end) || m_file.write(bytes) != bytes.size())
        throw ReportError(QStringLiteral("cannot write the report's pages to \"%1\": %2").arg(m_file.fileName(), m_file.errorString()));
    m_end += bytes.size();
}

void PageStore::page(Page&& page, std::vector<ExportRow>&&) {
    QByteArray b;
    QDataStream out(&b, QIODevice::WriteOnly);
    out.setVersion(kVersion);
    out << page.size << page.layoutPage << static_cast<quint32>(page.items.size());
    // Pictures not written yet go after the page, each under its identity.
    std::vector<std::pair<qint64, QImage>> pictures;
    for (const Item& it : page.items) {
        out << static_cast<qint32>(it.kind) << it.rect << it.name << it.band;
        switch (it.kind) {
        case Item::Kind::Text: {
            qint32 style = -1;
            if (it.style) {
                const QByteArray key = styleBytes(*it.style);
                auto found = m_styleIds.constFind(key);
                if (found == m_styleIds.constEnd()) {
                    found = m_styleIds.insert(key, static_cast<int>(m_styles.size()));
                    m_styles.push_back(it.style);
                }
                style = *found;
            }
            out << it.text << it.lines << style << it.pendingTotalPages;
            break;
        }
        case Item::Kind::Line: case Item::Kind::Rect:
            out << it.color << it.fill << it.lineWidth;
            break;
        case Item::Kind::Image: {
            const qint64 key = it.image.isNull() ? 0 : it.image.cacheKey();
            out << key << it.keepAspect;
            if (key != 0 && !m_imageAt.contains(key) &&
                std::none_of(pictures.begin(), pictures.end(), [key](const auto& p) { return p.first == key; }))
                pictures.emplace_back(key, it.image);
            break;
        }
        case Item::Kind::Barcode:
            out << it.barcodeValue << it.barcodeError << bool(it.barcode);
            if (it.barcode) writeBarcode(out, *it.barcode);
            break;
        case Item::Kind::Chart:
            out << bool(it.chart);
            if (it.chart) writeChart(out, *it.chart);
            break;
        }
    }
    m_offsets.push_back(m_end);
    m_sizes.push_back(page.size);
    write(b);
    for (const auto& [key, img] : pictures) {
        QByteArray bytes;
        QDataStream pic(&bytes, QIODevice::WriteOnly);
        pic.setVersion(kVersion);
        pic << img;
        m_imageAt.insert(key, m_end);
        write(bytes);
    }
}

QImage PageStore::image(qint64 offset) const {
    if (const auto found = m_images.constFind(offset); found != m_images.constEnd()) return *found;
    QImage img;
    if (!m_file.seek(offset)) throw ReportError(QStringLiteral("cannot read the report's pages from \"%1\"").arg(m_file.fileName()));
    QDataStream in(&m_file);
    in.setVersion(kVersion);
    in >> img;
    if (m_images.size() >= 16) m_images.clear();
    m_images.insert(offset, img);
    return img;
}

Page PageStore::load(int index) const {
    if (index == m_lastIndex) return m_last;
    const size_t i = static_cast<size_t>(index);
    const qint64 begin = m_offsets.at(i);
    const qint64 end = i + 1 < m_offsets.size() ? m_offsets[i + 1] : m_end;
    if (!m_file.seek(begin)) throw ReportError(QStringLiteral("cannot read the report's pages from \"%1\"").arg(m_file.fileName()));
    const QByteArray b = m_file.read(end - begin);
    QDataStream in(b);
    in.setVersion(kVersion);
    Page page;
    quint32 n = 0;
    in >> page.size >> page.layoutPage >> n;
    page.items.resize(n);
    for (Item& it : page.items) {
        qint32 kind = 0;
        in >> kind >> it.rect >> it.name >> it.band;
        it.kind = static_cast<Item::Kind>(kind);
        switch (it.kind) {
        case Item::Kind::Text: {
            qint32 style = -1;
            in >> it.text >> it.lines >> style >> it.pendingTotalPages;
            if (style >= 0) it.style = m_styles.at(static_cast<size_t>(style));
            break;
        }
        case Item::Kind::Line: case Item::Kind::Rect:
            in >> it.color >> it.fill >> it.lineWidth;
            break;
        case Item::Kind::Image: {
            qint64 key = 0;
            in >> key >> it.keepAspect;
            if (key != 0) {
                const qint64 at = m_imageAt.value(key, -1);
                if (at >= 0) it.image = image(at);
            }
            break;
        }
        case Item::Kind::Barcode: {
            bool has = false;
            in >> it.barcodeValue >> it.barcodeError >> has;
            if (has) it.barcode = readBarcode(in);
            break;
        }
        case Item::Kind::Chart: {
            bool has = false;
            in >> has;
            if (has) it.chart = readChart(in);
            break;
        }
        }
    }
    if (in.status() != QDataStream::Ok)
        throw ReportError(QStringLiteral("cannot read the report's pages from \"%1\"").arg(m_file.fileName()));
    fillTotalPages(page, m_total);
    m_lastIndex = index;
    m_last = page;
    return page;
}

} // namespace report
