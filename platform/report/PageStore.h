#pragma once
// The pages of a laid-out report kept in a temporary file, read back one at a
// time: the preview, the printer and the file exports of a long report hold
// a page or two in memory, not the document.
#include "Engine.h"

#include <QHash>
#include <QTemporaryFile>
#include <memory>
#include <vector>

namespace report {

class PageStore final : public PageSink {
public:
    // Throws ReportError when no temporary file can be made.
    PageStore();
    ~PageStore() override;
    PageStore(const PageStore&) = delete;
    PageStore& operator=(const PageStore&) = delete;

    void page(Page&& page, std::vector<ExportRow>&& rows) override;
    // The page count, once the engine gave the last page: texts that print it
    // are completed as their pages are read.
    void finish(int totalPages) { m_total = totalPages; }

    int pageCount() const { return static_cast<int>(m_offsets.size()); }
    // Bytes written to the temporary file so far.
    qint64 fileSize() const { return m_end; }
    QSizeF pageSize(int index) const { return m_sizes[static_cast<size_t>(index)]; }
    // Page `index` (0-based) read back. Throws ReportError when the file
    // cannot be read.
    Page load(int index) const;

private:
    void write(const QByteArray& bytes);
    QImage image(qint64 offset) const;

    mutable QTemporaryFile m_file;
    qint64 m_end = 0;
    std::vector<qint64> m_offsets, m_lengths;
    std::vector<QSizeF> m_sizes;
    int m_total = 0;
    // Text styles are few and shared by many items: each is written once, by value.
    QHash<QByteArray, int> m_styleIds;
    std::vector<std::shared_ptr<const TextStyle>> m_styles;
    // So are the names of objects and bands, and the colours of lines and
    // rectangles: kept here, and written to the file as their numbers.
    QHash<QString, int> m_nameIds;
    QStringList m_names;
    std::vector<QColor> m_colors;
    // A picture printed on every page (a logo) is written once: where its
    // bytes are, by the picture's identity.
    QHash<qint64, qint64> m_imageAt;
    // The last pictures read back, so a logo is decoded once.
    mutable QHash<qint64, QImage> m_images;
    // The last page read back: the preview paints the same page at every zoom.
    mutable int m_lastIndex = -1;
    mutable Page m_last;
};

} // namespace report
