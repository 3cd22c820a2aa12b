#pragma once
// ZIP archives: reading entries, extracting into a folder and writing new
// archives. Entry names come from outside (downloads, workbooks, users), so
// every name is checked before it is used as a path.
#include "platform/db/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

namespace zipfile {

class ZipError : public ivelo::Exception {
public:
    explicit ZipError(const QString& message)
        : ivelo::Exception(message, QStringLiteral("EZipException")) {}
};

struct Entry {
    QString name;    // as stored, folders end with "/"
    qint64 size = 0; // uncompressed
    bool isDir = false;
    bool isSymlink = false;
};

// A name that can be written under a folder without leaving it: relative, no
// "." or ".." segment, no backslash, no drive letter, no control character.
// Folder entries may end with "/".
bool isSafeEntryName(const QString& name);

// An archive opened for reading.
class Reader {
public:
    explicit Reader(const QString& archivePath); // throws ZipError
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    const QList<Entry>& entries() const { return m_entries; }
    bool contains(const QString& name) const;
    // The entry's bytes. Throws ZipError when it is missing or larger than maxSize.
    QByteArray read(const QString& name, qint64 maxSize = 512LL * 1024 * 1024) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QList<Entry> m_entries;
};

// Every entry of the archive, in archive order.
QList<Entry> list(const QString& archivePath);

// Extracts every entry under destDir (created when missing). All names are
// checked before anything is written; an unsafe name or a symbolic link
// refuses the whole archive. Returns the paths written.
QStringList extractAll(const QString& archivePath, const QString& destDir);

// A new archive. Nothing appears at the path until close() succeeds; an
// existing file there is replaced.
class Writer {
public:
    explicit Writer(const QString& archivePath);
    ~Writer(); // discards an archive that was not closed
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void addData(const QString& name, const QByteArray& data);
    void addFile(const QString& name, const QString& localPath);
    void addDirectory(const QString& name);
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Convenience: an archive of the given files, each stored under its file name.
void createFromFiles(const QString& archivePath, const QStringList& files);

} // namespace zipfile
