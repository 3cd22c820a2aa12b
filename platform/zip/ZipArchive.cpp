/*
 * Wraps libzip handles in two owners, Reader and Writer, and turns libzip errors into ZipError.
 * Reader lists the archive once on opening and later reads entries by name; extractAll uses that
 * list to check names and link flags before it writes files. Writer only queues entries: close()
 * writes them out, and until then the destructor drops the whole archive. Names pass through
 * isSafeEntryName both when extracting and when writing.
 */
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <list>
#include <zip.h>

namespace zipfile {

namespace {

QString errorText(zip_t* za) { return QString::fromUtf8(zip_strerror(za)); }

// A failed zip_open leaves no handle to ask, so the text comes from the code through a temporary
// zip_error_t; the string is copied out before zip_error_fini releases it.
QString openErrorText(int code) {
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    const QString s = QString::fromUtf8(zip_error_strerror(&err));
    zip_error_fini(&err);
    return s;
}

// For entries made on Unix the upper 16 bits hold the file mode, whose type bits 0120000 mean a
// symbolic link: 0xA1FF0000 shifts to 0120777 and masks to 0120000. Unreadable attributes or
// another system give false.
bool isSymlinkEntry(zip_t* za, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0) return false;
    if (opsys != ZIP_OPSYS_UNIX) return false;
    return ((attributes >> 16) & 0170000) == 0120000;
}

} // namespace

bool isSafeEntryName(const QString& name) {
    if (name.isEmpty() || name.size() > 1024) return false;
    if (name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':')) return false; // drive letter
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    QString body = name;
    // One trailing slash marks a folder and is taken off; a second one stays, so "a//" becomes
    // "a/", splits into "a" and an empty segment and is refused.
    if (body.endsWith(QLatin1Char('/'))) body.chop(1);
    if (body.isEmpty()) return false;
    const QStringList segments = body.split(QLatin1Char('/'));
    for (const QString& s : segments)
        if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String("..")) return false;
    return true;
}

// ------------------------------------------------------------------ Reader

struct Reader::Impl {
    zip_t* za = nullptr;
    QString path;
};

Reader::Reader(const QString& archivePath) : d(std::make_unique<Impl>()) {
    d->path = archivePath;
    int code = 0;
    d->za = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code);
    if (!d->za)
        throw ZipError(QStringLiteral("Não foi possível abrir o arquivo compactado %1: %2")
                               .arg(archivePath, openErrorText(code)));
    const zip_int64_t n = zip_get_num_entries(d->za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // An entry whose data cannot be read is left out, so positions in m_entries need not match
        // libzip's indexes.
        if (zip_stat_index(d->za, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
        Entry e;
        e.name = QString::fromUtf8(st.name);
        e.size = (st.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(st.size) : 0;
        e.isDir = e.name.endsWith(QLatin1Char('/'));
        e.isSymlink = isSymlinkEntry(d->za, static_cast<zip_uint64_t>(i));
        m_entries << e;
    }
}

Reader::~Reader() {
    if (d && d->za) zip_discard(d->za);
}

bool Reader::contains(const QString& name) const {
    return zip_name_locate(d->za, name.toUtf8().constData(), 0) >= 0;
}

QByteArray Reader::read(const QString& name, qint64 maxSize) const {
    const zip_int64_t idx = zip_name_locate(d->za, name.toUtf8().constData(), 0);
    if (idx < 0)
        throw ZipError(
                QStringLiteral("Entrada não encontrada no arquivo compactado: %1").arg(name));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(d->za, static_cast<zip_uint64_t>(idx), 0, &st) != 0)
        throw ZipError(errorText(d->za));
    if ((st.valid & ZIP_STAT_SIZE) && static_cast<qint64>(st.size) > maxSize)
        throw ZipError(QStringLiteral("Entrada grande demais no arquivo compactado: %1").arg(name));
    zip_file_t* f = zip_fopen_index(d->za, static_cast<zip_uint64_t>(idx), 0);
    if (!f) throw ZipError(errorText(d->za));
    QByteArray out;
    char buf[65536];
    // Ends on an error, at the end of the data or past the limit, closing `f` each time. With
    // maxSize 100000, a full first chunk gives 65536 bytes; a second full one would make 131072,
    // so it throws before appending.
    for (;;) {
        const zip_int64_t got = zip_fread(f, buf, sizeof buf);
        if (got < 0) {
            const QString msg = QString::fromUtf8(zip_file_strerror(f));
            zip_fclose(f);
            throw ZipError(msg);
        }
        if (got == 0) break;
        // The size in the directory may lie; the data read is what counts.
        if (out.size() + got > maxSize) {
            zip_fclose(f);
            throw ZipError(
                    QStringLiteral("Entrada grande demais no arquivo compactado: %1").arg(name));
        }
        out.append(buf, static_cast<qsizetype>(got));
    }
    zip_fclose(f);
    return out;
}

QList<Entry> list(const QString& archivePath) {
    Reader r(archivePath);
    return r.entries();
}

// Works in two passes: the first only checks, so a refused entry stops the work before the folder
// is even created. A failure in the second leaves the files already committed in place.
QStringList extractAll(const QString& archivePath, const QString& destDir) {
    Reader r(archivePath);
    for (const Entry& e : r.entries()) {
        if (!isSafeEntryName(e.name))
            throw ZipError(QStringLiteral("Nome de entrada inválido no arquivo compactado: %1")
                                   .arg(e.name));
        if (e.isSymlink)
            throw ZipError(QStringLiteral("Link simbólico não permitido no arquivo compactado: %1")
                                   .arg(e.name));
    }
    QDir root(destDir);
    if (!root.exists() && !QDir().mkpath(destDir))
        throw ZipError(QStringLiteral("Não foi possível criar a pasta %1").arg(destDir));
    const QString base = QFileInfo(destDir).absoluteFilePath();
    QStringList written;
    for (const Entry& e : r.entries()) {
        const QString target = QDir::cleanPath(base + QLatin1Char('/') + e.name);
        // The slash ending the prefix keeps a sibling from matching: with base /tmp/out,
        // /tmp/outro/x fails the test.
        if (!target.startsWith(base + QLatin1Char('/')))
            throw ZipError(QStringLiteral("Nome de entrada inválido no arquivo compactado: %1")
                                   .arg(e.name));
        if (e.isDir) {
            if (!QDir().mkpath(target))
                throw ZipError(QStringLiteral("Não foi possível criar a pasta %1").arg(target));
            continue;
        }
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QSaveFile writes to a temporary file and puts it in place on commit(), so a read that
        // throws leaves an earlier file at `target` untouched.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly)) throw ZipError(out.errorString());
        out.write(r.read(e.name));
        if (!out.commit()) throw ZipError(out.errorString());
        written << target;
    }
    return written;
}

// ------------------------------------------------------------------ Writer

struct Writer::Impl {
    zip_t* za = nullptr;
    std::list<QByteArray> buffers; // kept alive until the archive is written
    QString path;
};

Writer::Writer(const QString& archivePath) : d(std::make_unique<Impl>()) {
    d->path = archivePath;
    int code = 0;
    d->za = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!d->za)
        throw ZipError(QStringLiteral("Não foi possível criar o arquivo compactado %1: %2")
                               .arg(archivePath, openErrorText(code)));
}

Writer::~Writer() {
    if (d && d->za) zip_discard(d->za);
}

static void checkName(const QString& name) {
    if (!isSafeEntryName(name))
        throw ZipError(QStringLiteral("Nome de entrada inválido: %1").arg(name));
}

void Writer::addData(const QString& name, const QByteArray& data) {
    checkName(name);
    if (!d->za) throw ZipError(QStringLiteral("Arquivo compactado já fechado"));
    // libzip does not copy the buffer and reads it only at close, so the bytes must stay in
    // `buffers`; the 0 passed as the last argument leaves freeing them to this class.
    d->buffers.push_back(data);
    const QByteArray& kept = d->buffers.back();
    zip_source_t* src =
            zip_source_buffer(d->za, kept.constData(), static_cast<zip_uint64_t>(kept.size()), 0);
    if (!src) throw ZipError(errorText(d->za));
    // Adding a name twice replaces the earlier entry. The archive takes over `src` only when the
    // call succeeds, so a failure has to free it here.
    if (zip_file_add(d->za, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) <
        0) {
        zip_source_free(src);
        throw ZipError(errorText(d->za));
    }
}

void Writer::addFile(const QString& name, const QString& localPath) {
    QFile f(localPath);
    if (!f.open(QIODevice::ReadOnly))
        throw ZipError(
                QStringLiteral("Não foi possível ler %1: %2").arg(localPath, f.errorString()));
    addData(name, f.readAll());
}

void Writer::addDirectory(const QString& name) {
    checkName(name);
    if (!d->za) throw ZipError(QStringLiteral("Arquivo compactado já fechado"));
    QString n = name;
    if (n.endsWith(QLatin1Char('/'))) n.chop(1);
    // There is no overwrite flag here: a folder name already in the archive makes this throw,
    // where addData would replace the entry.
    if (zip_dir_add(d->za, n.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0)
        throw ZipError(errorText(d->za));
}

void Writer::close() {
    if (!d->za) return;
    // A failed zip_close keeps the handle open, so it is discarded here; clearing `za` keeps the
    // destructor from doing it again, makes later adds throw and turns a later close() into a
    // no-op.
    if (zip_close(d->za) != 0) {
        const QString msg = errorText(d->za);
        zip_discard(d->za);
        d->za = nullptr;
        throw ZipError(msg);
    }
    d->za = nullptr;
    d->buffers.clear();
}

// Only the file name is kept, so "a/x.txt" and "b/x.txt" end as one entry, x.txt, with the second
// file's bytes. A file that cannot be read throws before close(), and no archive is written.
void createFromFiles(const QString& archivePath, const QStringList& files) {
    Writer w(archivePath);
    for (const QString& f : files) w.addFile(QFileInfo(f).fileName(), f);
    w.close();
}

} // namespace zipfile
