/*
 * Replaces a file through a temporary beside it, then a rename, and clears away temporaries that
 * interrupted writes left behind. On POSIX systems Write does each step by hand: mkstemp, fchmod,
 * a write loop, fsync, close, rename and a folder sync. Each failing step goes through FromErrno,
 * so the caller gets the system's message and whether the disk was full. On Windows, QSaveFile
 * performs the same replacement. RemoveLeftovers recognises the temporary names that Write's
 * template produces.
 */
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#ifdef Q_OS_WIN
#include <QSaveFile>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace AtomicFile {

namespace {
// The result keeps ok false; full marks a disk-full failure so it can be told apart from others.
TWriteResult Failed(const QString &why, bool full = false)
{
    TWriteResult r;
    r.error = why;
    r.diskFull = full;
    return r;
}
} // namespace

#ifndef Q_OS_WIN

namespace {
TWriteResult FromErrno(int e)
{
    // A used-up quota (EDQUOT) is reported the same way as a full device (ENOSPC).
    return Failed(QString::fromLocal8Bit(std::strerror(e)), e == ENOSPC || e == EDQUOT);
}
} // namespace

TWriteResult Write(const QString &path, const QByteArray &bytes)
{
    QFileInfo info(path);
    // Through a link the file it points to is replaced, not the link.
    if (info.isSymLink() && !info.symLinkTarget().isEmpty())
        info = QFileInfo(info.symLinkTarget());
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder))
        return Failed(QStringLiteral("无法创建文件夹 %1").arg(folder));
    // The temporary is named after the resolved target, so it sits in the same folder and the
    // rename stays on one file system.
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    QByteArray temp = target + ".XXXXXX";
    // mkstemp replaces the six X's with unique characters and creates the file exclusively, e.g.
    // Today.txt.a1B2c3.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return FromErrno(errno);
    // Once the temporary exists, every failure closes and removes it, so the old target is left
    // untouched.
    auto fail = [&](int e) {
        ::close(fd);
        ::unlink(temp.constData());
        return FromErrno(e);
    };
    struct stat st {};
    mode_t mode;
    if (::stat(target.constData(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode = S_IRUSR | S_IWUSR;
    }
    if (::fchmod(fd, mode) != 0)
        return fail(errno);
    const char *p = bytes.constData();
    qint64 left = bytes.size();
    // A write may take fewer bytes than asked, so the loop resumes where it stopped; EINTR retries
    // the same chunk.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        // A zero-byte write with bytes still left would loop forever, so it is treated as a full
        // disk.
        if (n == 0)
            return fail(ENOSPC);
        p += n;
        left -= n;
    }
    // The data must be on disk before the name points at it, or a crash could leave the new name
    // on a partial file.
    if (::fsync(fd) != 0)
        return fail(errno);
    // Close can report a deferred write error. fail() is not used here because it would close fd a
    // second time.
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(temp.constData());
        return FromErrno(e);
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int e = errno;
        ::unlink(temp.constData());
        return FromErrno(e);
    }
    // The new name itself must reach the disk, or a power cut may bring back the old file.
    const int dfd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    // The folder sync is best effort: it cannot undo the rename that already happened.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    TWriteResult ok;
    ok.ok = true;
    return ok;
}

#else

TWriteResult Write(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return Failed(QStringLiteral("无法创建文件夹 %1").arg(folder));
    QSaveFile f(path);
    // Unbuffered: every write reaches the system at once and its failure is seen.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Failed(f.errorString());
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        const QString why = f.errorString();
        const bool full = f.error() == QFileDevice::ResourceError;
        // Discards QSaveFile's temporary, so the old file stays as it was.
        f.cancelWriting();
        return Failed(why, full);
    }
    // Commit is the replacing step; when it fails, the old file is also kept.
    if (!f.commit())
        return Failed(f.errorString(), f.error() == QFileDevice::ResourceError);
    TWriteResult ok;
    ok.ok = true;
    return ok;
}

#endif

QStringList RemoveLeftovers(const QString &folder, const QStringList &names)
{
    QStringList removed;
    const QDir dir(folder);
    static const QRegularExpression suffix(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    // Hidden and system entries are listed too, so dot-named files are found.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        for (const QString &name : names) {
            // The length is checked first: for Today.txt (9 characters), only 16-character entries
            // are candidates. The prefix is compared case-insensitively.
            if (entry.size() != name.size() + 7 || !entry.startsWith(name, Qt::CaseInsensitive))
                continue;
            if (!suffix.match(entry.mid(name.size())).hasMatch())
                continue;
            if (QFile::remove(dir.filePath(entry)))
                removed << entry;
            // Each entry can match only one name, so the search stops there, whether or not the
            // removal succeeded.
            break;
        }
    }
    return removed;
}

} // namespace AtomicFile
