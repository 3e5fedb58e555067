#include "config/DataFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace DataFolder {

namespace {
QString withSlash(const QString &dir)
{
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

bool isShutdownScript(const QString &rel)
{
    return rel == QLatin1String("Config/down.sh") || rel == QLatin1String("Config/down.bat");
}
} // namespace

QString UserDataDir()
{
#ifdef Q_OS_WIN
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#else
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    // XDG base directories: a relative value is invalid and is ignored.
    if (home.isEmpty() || QDir::isRelativePath(home))
        home = QDir::homePath() + QStringLiteral("/.local/share");
#endif
    return withSlash(QDir::cleanPath(home)) + QStringLiteral("qingque/");
}

bool IsWritable(const QString &dir)
{
    if (!QFileInfo(dir).isDir())
        return false;
    QTemporaryFile probe(withSlash(dir) + QStringLiteral(".write-probe-XXXXXX"));
    return probe.open(); // removed again when probe goes
}

QStringList SeedFiles(const QString &programDir)
{
    const QString root = withSlash(programDir);
    QStringList files;
    if (QFileInfo(root + QStringLiteral("LData/CorvinaData.mdb")).isFile())
        files << QStringLiteral("LData/CorvinaData.mdb");
    // Config/ holds the settings files and the note; its shutdown script is an asset.
    QDirIterator it(root + QStringLiteral("Config"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList config;
    while (it.hasNext()) {
        const QString rel = it.next().mid(root.size());
        if (!isShutdownScript(rel))
            config << rel;
    }
    config.sort();
    files << config;
    if (QFileInfo(root + QStringLiteral("AD/Config.ini")).isFile())
        files << QStringLiteral("AD/Config.ini");
    return files;
}

QStringList Seed(const QString &programDir, const QString &dataDir)
{
    const QString from = withSlash(programDir);
    const QString to = withSlash(dataDir);
    QStringList copied;
    for (const QString &rel : SeedFiles(from)) {
        const QString target = to + rel;
        if (QFileInfo::exists(target))
            continue;
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            continue;
        // Copied under a temporary name first: a half-copied database is never taken for the real one.
        const QString part = target + QStringLiteral(".part");
        QFile::remove(part);
        if (!QFile::copy(from + rel, part))
            continue;
        // The copy keeps the source's mode (readable by all in a package); the user's own
        // copy is the user's alone.
        QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (QFile::rename(part, target))
            copied << rel;
        else
            QFile::remove(part);
    }
    return copied;
}

namespace {
#ifndef Q_OS_WIN
// Takes group and other rights from path when the user owns it; a link is left alone.
bool tightenOne(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || S_ISLNK(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 077) == 0)
        return false;
    return ::chmod(name.constData(), st.st_mode & 07700) == 0;
}

void tightenTree(const QString &root, const QString &rel, QStringList &changed)
{
    const QString top = root + rel;
    if (tightenOne(top))
        changed << (rel.isEmpty() ? QStringLiteral(".") : rel);
    if (QFileInfo(top).isSymLink() || !QFileInfo(top).isDir())
        return;
    QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (tightenOne(path))
            changed << path.mid(root.size());
    }
}
#endif
} // namespace

QStringList Tighten(const QString &dataDir, bool portable)
{
    QStringList changed;
#ifndef Q_OS_WIN
    const QString root = withSlash(dataDir);
    if (!portable) {
        tightenTree(root, QString(), changed);
        return changed;
    }
    tightenTree(root, QStringLiteral("LData"), changed);
    tightenTree(root, QStringLiteral("Config"), changed);
    if (tightenOne(root + QStringLiteral("AD/Config.ini")))
        changed << QStringLiteral("AD/Config.ini");
#else
    Q_UNUSED(dataDir);
    Q_UNUSED(portable);
#endif
    return changed;
}

TDataFolder Choose(const QString &programDir, bool programDirWritable, const QString &userDataDir)
{
    const QString program = withSlash(programDir);
    TDataFolder f;
    if (programDirWritable && !QFileInfo::exists(program + PackageMarker)) {
        f.dir = program;
        f.portable = true;
        return f;
    }
    f.dir = withSlash(userDataDir);
    f.portable = false;
    return f;
}

TDataFolder Decide(const QString &programDir)
{
    // A package's folder is not even probed: nothing is ever created there, not by root either.
    const bool packaged = QFileInfo::exists(withSlash(programDir) + PackageMarker);
    TDataFolder f = Choose(programDir, !packaged && IsWritable(programDir), UserDataDir());
    if (!f.portable) {
        // Closed before seeding: the copies are made where nobody else can look.
        QDir().mkpath(f.dir);
        QFile::setPermissions(f.dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        f.seeded = Seed(programDir, f.dir);
    }
    Tighten(f.dir, f.portable);
    return f;
}

} // namespace DataFolder
