#include "TextMetrics.h"

#include <algorithm>

namespace report {

namespace {
// Layout is measured at a printer's resolution so that widths stay true on paper.
constexpr double kReferenceDpi = 1200.0;

QString fontKey(const FontSpec& f) {
    return f.family + QLatin1Char('|') + QString::number(f.size) + QLatin1Char('|') + QLatin1Char(f.bold ? 'b' : '-') +
           QLatin1Char(f.italic ? 'i' : '-') + QLatin1Char(f.underline ? 'u' : '-');
}
} // namespace

QFont makeFont(const FontSpec& spec) {
    QFont f(spec.family);
    f.setPointSizeF(spec.size > 0 ? spec.size : 9.0);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    // Unhinted outlines scale linearly, so a line measured here fits on any device.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

TextMetrics::TextMetrics() : m_device(1, 1, QImage::Format_RGB32), m_pxPerMm(kReferenceDpi / 25.4) {
    const int dpm = static_cast<int>(kReferenceDpi / 0.0254 + 0.5);
    m_device.setDotsPerMeterX(dpm);
    m_device.setDotsPerMeterY(dpm);
}

const QFontMetricsF& TextMetrics::metrics(const FontSpec& f) {
    const QString key = fontKey(f);
    auto it = m_cache.constFind(key);
    if (it != m_cache.constEnd()) return **it;
    m_owned.push_back(std::make_unique<QFontMetricsF>(makeFont(f), &m_device));
    m_cache.insert(key, m_owned.back().get());
    return *m_owned.back();
}

double TextMetrics::width(const FontSpec& f, const QString& text) {
    return metrics(f).horizontalAdvance(text) / m_pxPerMm;
}

double TextMetrics::lineHeight(const FontSpec& f) { return metrics(f).lineSpacing() / m_pxPerMm; }

namespace {

// Each line costs about what it holds: lengths are probed doubling from a
// short start and then halved, so a long paragraph or one enormous word is
// never measured whole again for every line cut from it.

// The longest prefix of `s` no wider than `w` (at least one character), or
// the whole of `s` when it fits.
qsizetype wrapFittingPrefix(const QFontMetricsF& fm, QStringView s, double w) {
    qsizetype good = 0, bad = -1;
    for (qsizetype probe = 16;; probe *= 2) {
        const qsizetype len = std::min(probe, s.size());
        if (fm.horizontalAdvance(s.left(len).toString()) > w) { bad = len; break; }
        good = len;
        if (len == s.size()) return len;
    }
    while (bad - good > 1) {
        const qsizetype mid = good + (bad - good) / 2;
        if (fm.horizontalAdvance(s.left(mid).toString()) <= w) good = mid;
        else bad = mid;
    }
    return std::max<qsizetype>(good, 1);
}

// `current` followed by `count` words from `first`, blanks between them (a
// line that is still empty takes the next word as it is).
QString wrapJoined(const QString& current, const QStringList& words, qsizetype first, qsizetype count) {
    QString s = current;
    for (qsizetype j = first; j < first + count; ++j) {
        if (s.isEmpty()) s = words[j];
        else { s += QLatin1Char(' '); s += words[j]; }
    }
    return s;
}

} // namespace

QStringList TextMetrics::wrap(const FontSpec& f, const QString& text, double widthMm) {
    const QFontMetricsF& fm = metrics(f);
    const double w = widthMm * m_pxPerMm + 0.01;
    QStringList out;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (QString para : paragraphs) {
        if (para.endsWith(QLatin1Char('\r'))) para.chop(1);
        if (fm.horizontalAdvance(para) <= w) { out << para; continue; }
        const QStringList words = para.split(QLatin1Char(' '));
        const qsizetype n = words.size();
        QString current;
        qsizetype i = 0;
        while (i < n) {
            // As many of the next words as still fit on the line.
            qsizetype good = 0, bad = -1;
            for (qsizetype probe = 1;; probe *= 2) {
                const qsizetype k = std::min(probe, n - i);
                if (fm.horizontalAdvance(wrapJoined(current, words, i, k)) > w) { bad = k; break; }
                good = k;
                if (k == n - i) break;
            }
            while (bad >= 0 && bad - good > 1) {
                const qsizetype mid = good + (bad - good) / 2;
                if (fm.horizontalAdvance(wrapJoined(current, words, i, mid)) <= w) good = mid;
                else bad = mid;
            }
            current = wrapJoined(current, words, i, good);
            i += good;
            if (i == n) break;
            // The next word starts a line of its own; a word wider than the line
            // is cut where it no longer fits.
            if (!current.isEmpty()) out << current;
            QStringView rest(words[i]);
            for (;;) {
                const qsizetype len = wrapFittingPrefix(fm, rest, w);
                if (len >= rest.size()) break;
                out << rest.left(len).toString();
                rest = rest.mid(len);
            }
            current = rest.toString();
            ++i;
        }
        out << current;
    }
    return out;
}

} // namespace report
