#include "info/FileReplace.h"

#include "info/UpdateDescription.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

QString Fresh(const QString &target)
{
    return target + QStringLiteral(".new");
}
QString Aside(const QString &target)
{
    return target + QStringLiteral(".old");
}

bool Fail(TReplaceError *error, const QString &file, const QString &reason, bool diskFull = false)
{
    if (error) {
        error->file = file;
        error->reason = reason;
        error->diskFull = diskFull;
    }
    return false;
}

// Why a file operation failed, in Chinese: from errno where the system set it.
QString Reason(const QFile &f)
{
#ifndef Q_OS_WIN
    if (errno != 0)
        return SystemReasonText(errno);
#endif
    if (f.error() == QFileDevice::ResourceError)
        return QStringLiteral("磁盘空间不足");
    if (f.error() == QFileDevice::PermissionsError)
        return QStringLiteral("没有权限");
    return QStringLiteral("系统错误：%1").arg(f.errorString());
}

// Writes, syncs and reads back one new file beside its target.
bool Stage(const TReplacement &r, TReplaceError *error)
{
    if (Sha256Of(r.bytes) != r.expectedSha256)
        return Fail(error, r.target, QStringLiteral("校验值不符"));
    const QString fresh = Fresh(r.target);
    QFile::remove(fresh);
    {
        QFile f(fresh);
        errno = 0;
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return Fail(error, r.target, Reason(f));
        errno = 0;
        const bool written = f.write(r.bytes) == r.bytes.size() && f.flush();
#ifndef Q_OS_WIN
        const bool synced = written && ::fsync(f.handle()) == 0;
        const int code = errno;
        const bool full = code == ENOSPC || code == EDQUOT;
#else
        const bool synced = written && FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(f.handle())));
        const bool full = GetLastError() == ERROR_DISK_FULL;
#endif
        if (!synced) {
            const bool diskFull = full || f.error() == QFileDevice::ResourceError;
#ifndef Q_OS_WIN
            errno = code;
#endif
            const QString why = Reason(f);
            f.close();
            QFile::remove(fresh);
            return Fail(error, r.target, why, diskFull);
        }
    }
    // Read back what the disk holds: a short write must never become the program.
    {
        QFile f(fresh);
        if (!f.open(QIODevice::ReadOnly) || Sha256Of(f.readAll()) != r.expectedSha256) {
            f.close();
            QFile::remove(fresh);
            return Fail(error, r.target, QStringLiteral("写入的文件校验失败"));
        }
    }
    const QFileInfo old(r.target);
    const QFile::Permissions perms = old.exists()
        ? old.permissions()
        : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::ExeOther;
    QFile::setPermissions(fresh, perms);
    return true;
}

#ifdef Q_OS_WIN
const wchar_t *W(const QString &s)
{
    return reinterpret_cast<const wchar_t *>(s.utf16());
}
bool MoveOver(const QString &from, const QString &to)
{
    return MoveFileExW(W(from), W(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}
#else
bool MoveOver(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}
#endif

QString LastSystemError()
{
#ifdef Q_OS_WIN
    return QStringLiteral("系统错误 %1").arg(GetLastError());
#else
    return SystemReasonText(errno);
#endif
}

// Keeps the old file under "<target>.old" while the new one moves in. A running program
// file cannot be overwritten on Windows but can be moved aside; elsewhere a hard link
// keeps the old one while rename() replaces the name in one step.
bool KeepAside(const QString &target)
{
    QFile::remove(Aside(target));
    if (!QFileInfo::exists(target))
        return true;
#ifndef Q_OS_WIN
    if (QFileInfo(target).isDir()) { // a folder in its place: say so, not "no permission" from link()
        errno = EISDIR;
        return false;
    }
#endif
#ifdef Q_OS_WIN
    return MoveOver(target, Aside(target));
#else
    return ::link(QFile::encodeName(target).constData(), QFile::encodeName(Aside(target)).constData()) == 0;
#endif
}

void DropAside(const QString &target)
{
    const QString aside = Aside(target);
    if (!QFile::remove(aside)) {
#ifdef Q_OS_WIN
        MoveFileExW(W(aside), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT); // still running: remove later
#endif
    }
}

} // namespace

QString SystemReasonText(int errorNumber)
{
#ifndef Q_OS_WIN
    switch (errorNumber) {
    case EACCES:
    case EPERM: return QStringLiteral("没有权限");
    case EROFS: return QStringLiteral("磁盘是只读的");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("磁盘空间不足");
    case ENOENT: return QStringLiteral("文件或文件夹不存在");
    case ENOTDIR: return QStringLiteral("路径中有一项不是文件夹");
    case EISDIR: return QStringLiteral("同名的文件夹占着这个位置");
    case ENOTEMPTY:
    case EEXIST: return QStringLiteral("同名的文件或文件夹已存在");
    case ETXTBSY:
    case EBUSY: return QStringLiteral("文件正被使用");
    case EIO: return QStringLiteral("读写磁盘出错");
    case ENAMETOOLONG: return QStringLiteral("文件名太长");
    case EMFILE:
    case ENFILE: return QStringLiteral("打开的文件太多");
    case ENOMEM: return QStringLiteral("内存不足");
    case EXDEV: return QStringLiteral("不能跨磁盘移动文件");
    case ELOOP: return QStringLiteral("路径中的链接太多");
    default: break;
    }
    return QStringLiteral("系统错误：%1").arg(QString::fromLocal8Bit(std::strerror(errorNumber)));
#else
    return QStringLiteral("系统错误 %1").arg(errorNumber);
#endif
}

bool ReplaceFilesAtomically(const QList<TReplacement> &files, TReplaceError *error)
{
    if (error)
        *error = TReplaceError{};
    // Every new file is on disk and checked before the first old one is touched.
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (!Stage(files[i], error)) {
            for (qsizetype j = 0; j < i; ++j)
                QFile::remove(Fresh(files[j].target));
            return false;
        }
    }
    qsizetype swapped = 0;
    bool ok = true;
    for (; swapped < files.size(); ++swapped) {
        const QString &target = files[swapped].target;
        const bool hadOld = QFileInfo::exists(target);
        if (!KeepAside(target)) {
            ok = Fail(error, target, QStringLiteral("无法保留旧文件：%1").arg(LastSystemError()));
            break;
        }
        if (!MoveOver(Fresh(target), target)) {
            ok = Fail(error, target, LastSystemError());
#ifdef Q_OS_WIN
            if (hadOld)
                MoveOver(Aside(target), target);
#else
            Q_UNUSED(hadOld);
            QFile::remove(Aside(target));
#endif
            break;
        }
    }
    if (ok) {
        for (const TReplacement &r : files)
            DropAside(r.target);
#ifndef Q_OS_WIN
        // The new names must reach the disk too, or a power cut may bring back the old files.
        if (!files.isEmpty()) {
            const int dir = ::open(QFile::encodeName(QFileInfo(files.first().target).absolutePath()).constData(),
                                   O_RDONLY | O_DIRECTORY);
            if (dir >= 0) {
                ::fsync(dir);
                ::close(dir);
            }
        }
#endif
        return true;
    }
    // Put back what was already swapped, newest first; remove whatever is left over.
    bool restored = true;
    for (qsizetype j = swapped - 1; j >= 0; --j) {
        const QString &target = files[j].target;
        if (QFileInfo::exists(Aside(target)))
            restored = MoveOver(Aside(target), target) && restored;
        else
            restored = QFile::remove(target) && restored; // it was new: it goes again
    }
    for (const TReplacement &r : files)
        QFile::remove(Fresh(r.target));
    if (error)
        error->rolledBack = restored;
    return false;
}

bool ReplaceFileAtomically(const QString &target, const QByteArray &bytes, const QByteArray &expectedSha256,
                           QString *error)
{
    TReplaceError e;
    const bool ok = ReplaceFilesAtomically({TReplacement{target, bytes, expectedSha256}}, &e);
    if (!ok && error)
        *error = e.reason;
    return ok;
}
