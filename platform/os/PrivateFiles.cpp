#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

bool makePrivatePath(const QString& dir) {
    const QString caminho = QDir::cleanPath(QDir(dir).absolutePath());
    if (QFileInfo(caminho).isDir()) return true;
    const QString pai = QFileInfo(caminho).path();
    if (pai != caminho && !makePrivatePath(pai)) return false;
    if (::mkdir(QFile::encodeName(caminho).constData(), S_IRWXU) == 0) return true;
    return errno == EEXIST && QFileInfo(caminho).isDir();
}

bool createPrivateFile(const QString& file) {
    if (QFileInfo::exists(file)) return true;
    // O_EXCL: a file that appeared meanwhile is someone else's and stays as it is.
    const int fd = ::open(QFile::encodeName(file).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno == EEXIST;
}

} // namespace os
