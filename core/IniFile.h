#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// An INI file read and written as plain text, the way the Windows profile
// functions do: section names may hold blanks, "(", "|" and dots, keys are
// matched without regard to case, every write goes to disk at once, and lines
// the program does not touch stay as they were. A file keeps its encoding
// (UTF-8, with its BOM when it had one, or the Windows code page) unless a
// value needs characters the code page lacks: then it is rewritten as UTF-8
// with a BOM, so every value reads back as it was written.
class IniFile {
public:
    explicit IniFile(QString path);
    const QString& FileName() const { return m_path; }

    QString ReadString(const QString& section, const QString& key, const QString& def = {}) const;
    int ReadInteger(const QString& section, const QString& key, int def = 0) const;
    bool ReadBool(const QString& section, const QString& key, bool def = false) const;
    // Throws ivelo::Exception when the file cannot be written.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value) {
        WriteString(section, key, QString::number(value));
    }
    void WriteBool(const QString& section, const QString& key, bool value) {
        WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
    }
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSection(const QString& section) const; // keys of the section
    QStringList ReadSections() const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

private:
    struct Line {
        QString text;
    };
    void load() const;
    void save();
    int findSection(const QString& section) const; // line index of the header, -1
    int findKey(int header, const QString& key) const;
    int sectionEnd(int header) const;

    QString m_path;
    mutable std::vector<QString> m_lines;
    mutable bool m_loaded = false;
    mutable bool m_cp1252 = false;
    mutable bool m_bom = false;
    mutable bool m_crlf = true;
};
