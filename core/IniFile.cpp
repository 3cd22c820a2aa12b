/*
 * Reads and edits an INI file as a list of text lines, so that comments, blank lines and unknown
 * entries survive a change. Reads load the file on first use and then work from memory. Writes and
 * deletions reload it first, change the lines and save the whole file at once. The loader records
 * the encoding, byte order mark and line ending it found, and the save uses them again. Section
 * and key names are matched without regard to case, and the first match wins.
 */
#include "IniFile.h"
#include "platform/db/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

namespace {

const QByteArray IniUtf8Bom("\xEF\xBB\xBF");

// The text of bytes that are UTF-8; `ok` false when they are not.
QString iniDecodeUtf8(const QByteArray& bytes, bool& ok) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    ok = !utf8.hasError();
    return text;
}

QString iniDecodeAnsi(const QByteArray& bytes) {
    QStringDecoder ansi("windows-1252");
    return ansi(bytes);
}

} // namespace

void IniFile::load() const {
    m_lines.clear();
    // Set before the file is opened: a missing or unreadable file counts as loaded and empty, and
    // later reads do not try it again.
    m_loaded = true;
    m_cp1252 = false;
    m_bom = false;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly)) return;
    QByteArray raw = f.readAll();
    QString text;
    if (raw.startsWith(IniUtf8Bom)) {
        // Declared UTF-8: it stays UTF-8. A line typed in by a Windows editor
        // in its code page is read as such and written back as UTF-8.
        m_bom = true;
        raw.remove(0, IniUtf8Bom.size());
        const QList<QByteArray> lines = raw.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            bool ok = false;
            const QString line = iniDecodeUtf8(lines[i], ok);
            if (i > 0) text += QLatin1Char('\n');
            text += ok ? line : iniDecodeAnsi(lines[i]);
        }
    } else {
        // Without a mark the file is judged as a whole: one byte sequence that is not valid UTF-8,
        // such as a lone E3 before an ASCII letter, makes all of it read as windows-1252.
        bool ok = false;
        text = iniDecodeUtf8(raw, ok);
        if (!ok) {
            // Written by a Windows program in its ANSI code page.
            text = iniDecodeAnsi(raw);
            m_cp1252 = true;
        }
    }
    // A file with no line break at all gets CRLF, and one with mixed endings is saved with CRLF
    // throughout.
    m_crlf = text.contains(QStringLiteral("\r\n")) || !text.contains(QLatin1Char('\n'));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // "A\nB\n" splits into A, B and an empty piece. The loop below drops empty lines at the end,
    // since the save gives every line its own break.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& l : lines) m_lines.push_back(l);
    while (!m_lines.empty() && m_lines.back().isEmpty()) m_lines.pop_back();
}

void IniFile::save() {
    QString text;
    for (const QString& l : m_lines)
        text += l + (m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"));
    QByteArray data;
    if (m_cp1252) {
        QStringEncoder enc("windows-1252");
        data = enc(text);
        // The code page has no place for some character: keep the text whole
        // rather than write a "?" that would never read back as the value.
        QStringDecoder dec("windows-1252");
        // Decoding the bytes again and comparing catches any character that was replaced, even if
        // the encoder reported no error.
        if (enc.hasError() || QString(dec(data)) != text) {
            m_cp1252 = false;
            // The mark is needed from now on, so that the next load takes the file as UTF-8 from
            // its first bytes.
            m_bom = true;
        }
    }
    if (!m_cp1252) data = (m_bom ? IniUtf8Bom : QByteArray()) + text.toUtf8();
    QDir().mkpath(QFileInfo(m_path).path());
    // QSaveFile writes to a temporary file and replaces the real one only on commit, so a failed
    // write leaves the old settings intact.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw ivelo::Exception(
                QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(m_path),
                QStringLiteral("EIniFileException"));
}

static QString headerName(const QString& line) {
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2);
    return QString();
}

int IniFile::findSection(const QString& section) const {
    if (!m_loaded) load();
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const QString t = m_lines[i].trimmed();
        // The brackets are tested here as well, because headerName returns an empty string for
        // ordinary lines, which would match a search for an empty section name.
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')) &&
            headerName(m_lines[i]).compare(section, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Returns the index just after the section's last line: the next header, or the number of lines
// for the last section.
int IniFile::sectionEnd(int header) const {
    int i = header + 1;
    while (i < static_cast<int>(m_lines.size())) {
        const QString t = m_lines[static_cast<size_t>(i)].trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) break;
        ++i;
    }
    return i;
}

int IniFile::findKey(int header, const QString& key) const {
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const QString& l = m_lines[static_cast<size_t>(i)];
        const qsizetype eq = l.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        // Everything before the first "=" is the name, so a commented-out ";Porta=1" has the name
        // ";Porta" and is not found as "Porta".
        if (l.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    const int h = findSection(section);
    if (h < 0) return def;
    const int k = findKey(h, key);
    if (k < 0) return def;
    const QString& l = m_lines[static_cast<size_t>(k)];
    // Only the first "=" separates, so a value may contain more of them. Trimming comes before the
    // quotes are removed: spaces inside quotes survive, those outside do not. A key with nothing
    // after the "=" returns an empty string, not def.
    QString v = l.mid(l.indexOf(QLatin1Char('=')) + 1).trimmed();
    // The profile functions drop one pair of surrounding quotes.
    if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) ||
                          (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
        v = v.mid(1, v.size() - 2);
    return v;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    bool ok = false;
    const int v = ReadString(section, key).toInt(&ok);
    // Text that is not a whole number, such as "12a" or an empty value, gives def.
    return ok ? v : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    // Any number other than 0 is true; words such as "true" are not numbers and give def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    load(); // another program may have changed the file
    // A value cannot carry a line break into the file.
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    int h = findSection(section);
    if (h < 0) {
        // A blank line sets the new section apart, unless the file is empty or already ends with
        // one.
        if (!m_lines.empty() && !m_lines.back().trimmed().isEmpty()) m_lines.push_back(QString());
        m_lines.push_back(QLatin1Char('[') + section + QLatin1Char(']'));
        m_lines.push_back(key + QLatin1Char('=') + v);
    } else {
        const int k = findKey(h, key);
        if (k >= 0) {
            QString& linha = m_lines[static_cast<size_t>(k)];
            // The comparison is with the raw line: "Porta = 1" differs from "Porta=1" and is
            // rewritten without the spaces, in the caller's spelling of the key.
            const QString nova = key + QLatin1Char('=') + v;
            // The file would be written back as it is: the program writes its
            // connection settings on every start, and a write costs a disk sync.
            if (linha == nova) return;
            linha = nova;
        } else {
            // The new key goes right after the section's last non-blank line, so the blank lines
            // before the next header stay where they are.
            int end = sectionEnd(h);
            while (end > h + 1 && m_lines[static_cast<size_t>(end - 1)].trimmed().isEmpty()) --end;
            m_lines.insert(m_lines.begin() + end, key + QLatin1Char('=') + v);
        }
    }
    save();
}

bool IniFile::SectionExists(const QString& section) const { return findSection(section) >= 0; }

bool IniFile::ValueExists(const QString& section, const QString& key) const {
    const int h = findSection(section);
    // Tells a key with an empty value from an absent one, which ReadString with an empty default
    // cannot.
    return h >= 0 && findKey(h, key) >= 0;
}

QStringList IniFile::ReadSection(const QString& section) const {
    QStringList keys;
    const int h = findSection(section);
    if (h < 0) return keys;
    const int end = sectionEnd(h);
    for (int i = h + 1; i < end; ++i) {
        const QString& l = m_lines[static_cast<size_t>(i)];
        const qsizetype eq = l.indexOf(QLatin1Char('='));
        // Lines without a name before the "=" and lines commented out with ";" are not listed.
        if (eq > 0 && !l.trimmed().startsWith(QLatin1Char(';'))) keys << l.left(eq).trimmed();
    }
    return keys;
}

QStringList IniFile::ReadSections() const {
    if (!m_loaded) load();
    QStringList out;
    for (const QString& l : m_lines) {
        const QString t = l.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) out << headerName(l);
    }
    return out;
}

void IniFile::EraseSection(const QString& section) {
    load();
    const int h = findSection(section);
    if (h < 0) return;
    // Removes the header and all that follows it up to the next header, comments and blank lines
    // included. A second section of the same name stays.
    m_lines.erase(m_lines.begin() + h, m_lines.begin() + sectionEnd(h));
    save();
}

void IniFile::DeleteKey(const QString& section, const QString& key) {
    load();
    const int h = findSection(section);
    if (h < 0) return;
    const int k = findKey(h, key);
    // Nothing to delete means nothing is written, so the file on disk is not touched.
    if (k < 0) return;
    m_lines.erase(m_lines.begin() + k);
    save();
}
