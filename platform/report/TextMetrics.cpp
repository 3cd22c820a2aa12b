#include "TextMetrics.h"

#include <algorithm>

namespace report {

namespace {

QString fontKey(const FontSpec& f) {
    return f.family + QLatin1Char('|') + QString::number(f.size) + QLatin1Char('|') +
           QLatin1Char(f.bold ? 'b' : '-') + QLatin1Char(f.italic ? 'i' : '-') +
           QLatin1Char(f.underline ? 'u' : '-');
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

TextMetrics::TextMetrics() : m_device(1, 1, QImage::Format_RGB32) {
    const int dpm = static_cast<int>(kLayoutDpi / 0.0254 + 0.5);
    m_device.setDotsPerMeterX(dpm);
    m_device.setDotsPerMeterY(dpm);
}

const QFontMetricsF& TextMetrics::metrics(const FontSpec& f) {
    if (m_last && f == m_lastSpec) return *m_last;
    const QString key = fontKey(f);
    auto it = m_cache.constFind(key);
    if (it == m_cache.constEnd()) {
        m_owned.push_back(std::make_unique<QFontMetricsF>(makeFont(f), &m_device));
        it = m_cache.insert(key, m_owned.back().get());
    }
    m_lastSpec = f;
    m_last = *it;
    return *m_last;
}

double TextMetrics::widthPx(const FontSpec& f, const QString& text) {
    return metrics(f).horizontalAdvance(text);
}

double TextMetrics::width(const FontSpec& f, const QString& text) {
    return widthPx(f, text) / kLayoutPxPerMm;
}

double TextMetrics::lineHeight(const FontSpec& f) {
    return metrics(f).lineSpacing() / kLayoutPxPerMm;
}

namespace {

// Each line costs about what it holds: lengths are probed doubling from a
// short start and then halved, so a long paragraph or one enormous word is
// never measured whole again for every line cut from it.

// The longest prefix of `s` no wider than `w` (at least one character), or
// the whole of `s` when it fits; `px` receives the prefix's width.
qsizetype wrapFittingPrefix(const QFontMetricsF& fm, QStringView s, double w, double& px) {
    qsizetype good = 0, bad = -1;
    double goodPx = 0;
    for (qsizetype probe = 16;; probe *= 2) {
        const qsizetype len = std::min(probe, s.size());
        const double lenPx = fm.horizontalAdvance(s.left(len).toString());
        if (lenPx > w) {
            bad = len;
            break;
        }
        good = len;
        goodPx = lenPx;
        if (len == s.size()) {
            px = lenPx;
            return len;
        }
    }
    while (bad - good > 1) {
        const qsizetype mid = good + (bad - good) / 2;
        const double midPx = fm.horizontalAdvance(s.left(mid).toString());
        if (midPx <= w) {
            good = mid;
            goodPx = midPx;
        } else {
            bad = mid;
        }
    }
    if (good == 0) {
        // One character wider than the line: it takes a line of its own.
        px = fm.horizontalAdvance(s.left(1).toString());
        return 1;
    }
    px = goodPx;
    return good;
}

// `current` followed by `count` words from `first`, blanks between them (a
// line that is still empty takes the next word as it is).
QString wrapJoined(const QString& current, const QStringList& words, qsizetype first,
                   qsizetype count) {
    QString s = current;
    for (qsizetype j = first; j < first + count; ++j) {
        if (s.isEmpty())
            s = words[j];
        else {
            s += QLatin1Char(' ');
            s += words[j];
        }
    }
    return s;
}

} // namespace

QStringList TextMetrics::wrap(const FontSpec& f, const QString& text, double widthMm,
                              std::vector<double>* widths) {
    const QFontMetricsF& fm = metrics(f);
    const double w = widthMm * kLayoutPxPerMm + 0.01;
    QStringList out;
    auto line = [&](const QString& s, double px) {
        out << s;
        if (widths) widths->push_back(px);
    };
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (QString para : paragraphs) {
        if (para.endsWith(QLatin1Char('\r'))) para.chop(1);
        if (const double whole = fm.horizontalAdvance(para); whole <= w) {
            line(para, whole);
            continue;
        }
        const QStringList words = para.split(QLatin1Char(' '));
        const qsizetype n = words.size();
        QString current;
        double currentPx = 0;
        qsizetype i = 0;
        while (i < n) {
            // As many of the next words as still fit on the line.
            qsizetype good = 0, bad = -1;
            double goodPx = currentPx;
            for (qsizetype probe = 1;; probe *= 2) {
                const qsizetype k = std::min(probe, n - i);
                const double px = fm.horizontalAdvance(wrapJoined(current, words, i, k));
                if (px > w) {
                    bad = k;
                    break;
                }
                good = k;
                goodPx = px;
                if (k == n - i) break;
            }
            while (bad >= 0 && bad - good > 1) {
                const qsizetype mid = good + (bad - good) / 2;
                const double px = fm.horizontalAdvance(wrapJoined(current, words, i, mid));
                if (px <= w) {
                    good = mid;
                    goodPx = px;
                } else {
                    bad = mid;
                }
            }
            current = wrapJoined(current, words, i, good);
            currentPx = goodPx;
            i += good;
            if (i == n) break;
            // The next word starts a line of its own; a word wider than the line
            // is cut where it no longer fits.
            if (!current.isEmpty()) line(current, currentPx);
            QStringView rest(words[i]);
            double restPx = 0;
            for (;;) {
                const qsizetype len = wrapFittingPrefix(fm, rest, w, restPx);
                if (len >= rest.size()) break;
                line(rest.left(len).toString(), restPx);
                rest = rest.mid(len);
            }
            current = rest.toString();
            currentPx = restPx;
            ++i;
        }
        line(current, currentPx);
    }
    return out;
}

} // namespace report
