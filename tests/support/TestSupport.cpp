/*
 * Builds test fixtures on disk and in the OS: a program folder whose task database is made from
 * the schema, direct row inserts, a size-limited tmpfs, odd non-regular files, a FIFO watchdog
 * thread and an event-loop wait. Parts that need Linux or POSIX compile to a reported failure
 * elsewhere.
 */
#include "support/TestSupport.h"

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#endif
#ifndef Q_OS_WIN
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/sysmacros.h>
#endif
#endif

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <stdexcept>

// Throwing stops the test before it runs against a folder with no database.
TestProgramDir::TestProgramDir()
{
    QDir d(m_dir.path());
    d.mkpath(QStringLiteral("Config"));
    d.mkpath(QStringLiteral("LData"));
    d.mkpath(QStringLiteral("Music"));
    if (!CreateTaskDatabase(databaseFile()))
        throw std::runtime_error("cannot create the test database");
    // Never the real script: this one only leaves a marker behind.
    writeFile(QStringLiteral("Config/down.sh"),
              "#!/bin/sh\necho ran >> '" + shutdownMarker().toUtf8() + "'\n");
    // Owner-only read, write and execute, so the script can be run.
    QFile::setPermissions(file(QStringLiteral("Config/down.sh")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestProgramDir::writeFile(const QString &rel, const QByteArray &bytes) const
{
    // Parent folders are made first; a short write throws rather than leaving a partial file.
    QDir().mkpath(QFileInfo(file(rel)).absolutePath());
    QFile f(file(rel));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
}

QByteArray TestProgramDir::readFile(const QString &rel) const
{
    QFile f(file(rel));
    // A missing or unreadable file gives an empty array, not an error.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool CreateTaskDatabase(const QString &path)
{
    // The schema path is a compile-time constant.
    QFile schema(QStringLiteral(CORVINA_SCHEMA_FILE));
    if (!schema.open(QIODevice::ReadOnly))
        return false;
    QString text;
    // Whole lines starting with "--", after trimming, are dropped before the text is split into
    // statements at each ';'.
    for (const QString &l : QString::fromUtf8(schema.readAll()).split(QLatin1Char('\n')))
        if (!l.trimmed().startsWith(QLatin1String("--")))
            text += l + QLatin1Char('\n');
    bool ok = true;
    // Naming the connection after the path keeps databases for different files from sharing a
    // connection.
    const QString name = QStringLiteral("create-") + path;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        for (const QString &stmt : text.split(QLatin1Char(';'))) {
            // After the first failure the remaining statements are skipped and ok stays false.
            if (!ok || stmt.trimmed().isEmpty())
                continue;
            QSqlQuery q(db);
            ok = q.exec(stmt);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

qint64 InsertTestTask(TDataModule1 &dm, const TestTask &t)
{
    QSqlQuery q(QSqlDatabase::database(dm.ADOConnection1.connectionName(), false));
    q.prepare(QStringLiteral("insert into Task (tasktype,taskname,taskmemo,taskdate,tasktime,tasktimetype,xhtype,"
                             "tasktemptime,stype,Exetype) values (?,?,?,?,?,?,?,?,?,?)"));
    // With tasktime empty and the defaults, the display text is "2026-12-11 08:00:00".
    const QString display = t.tasktime.isEmpty() ? t.date + QLatin1Char(' ') + t.time : t.tasktime;
    // Bound in the order of the column list, so t.time goes into tasktemptime.
    for (const QString &v : {t.kind, t.title, t.memo, t.date, display, t.calendar, t.xhtype, t.time, t.stype})
        q.addBindValue(v);
    // A null exetype is stored as SQL NULL, not as empty text.
    q.addBindValue(t.exetype.isNull() ? QVariant() : QVariant(t.exetype));
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
    return q.lastInsertId().toLongLong();
}

void InsertTestTasks(TDataModule1 &dm, int n, const std::function<TestTask(int)> &make)
{
    QSqlDatabase db = QSqlDatabase::database(dm.ADOConnection1.connectionName(), false);
    // One transaction for all n rows. Each insert still throws on failure.
    db.transaction();
    for (int i = 0; i < n; ++i)
        InsertTestTask(dm, make(i));
    db.commit();
}

void OpenTestDatabase(TDataModule1 &dm, const TestProgramDir &dir)
{
    dm.ADOConnection1.setDatabaseFile(dir.databaseFile());
    dm.ADOConnection1.Open();
}

// Mounts a tmpfs of kib KiB over the temporary folder. On failure m_why keeps the errno text and
// mounted() stays false.
SmallDisk::SmallDisk(int kib)
{
#ifdef Q_OS_LINUX
    const QByteArray where = QFile::encodeName(m_dir.path());
    const QByteArray opts = "size=" + QByteArray::number(kib) + "k,mode=0755";
    if (::mount("tmpfs", where.constData(), "tmpfs", 0, opts.constData()) == 0)
        m_mounted = true;
    else
        m_why = QStringLiteral("cannot mount a tmpfs (needs root or CAP_SYS_ADMIN): %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
#else
    Q_UNUSED(kib);
    m_why = QStringLiteral("a tmpfs of its own needs Linux");
#endif
}

SmallDisk::~SmallDisk()
{
#ifdef Q_OS_LINUX
    // A lazy detach lets the unmount go through even if a file on it is still open. The empty
    // folder is then removed when m_dir is destroyed after this body.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
#endif
}

// Unbuffered writes hit the disk at once, so each write fails as soon as space runs out. Whole 4
// KiB blocks go first, then single bytes take what is left. The filler file stays.
void SmallDisk::fill() const
{
    QFile f(path() + QStringLiteral("filler"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, 'f');
    while (f.write(block) == block.size()) {
    }
    const QByteArray byte(1, 'f');
    while (f.write(byte) == 1) {
    }
}

bool SmallDisk::makeReadOnly() const
{
#ifdef Q_OS_LINUX
    // Remounts the same tmpfs read-only in place.
    return ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr)
        == 0;
#else
    return false;
#endif
}

QStringList SmallDisk::files(const QString &rel) const
{
    // File names only, hidden ones included, sorted by name; folders are left out.
    return QDir(path() + rel).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

bool MakeOddFile(const QString &path, const QString &kind)
{
    // Whatever sits at path is removed first so the new node can take its place.
    QFile::remove(path);
    if (kind == QLatin1String("folder"))
        return QDir().mkpath(path);
#ifndef Q_OS_WIN
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    // A node of its own (never a link into /dev: a faulty write through it would replace
    // the machine's device); needs the right to make one.
    if (kind == QLatin1String("device"))
        return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 5)) == 0;
#endif
    // Unknown kinds, and fifo or device on Windows, give false.
    return false;
}

FifoWatchdog::FifoWatchdog(const QString &path, int ms)
{
#ifndef Q_OS_WIN
    const QByteArray name = QFile::encodeName(path);
    // The thread owns a copy of the name, so path may go away after construction.
    m_thread = std::thread([this, name, ms] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // Sleeps in 20 ms steps while checking m_stop, so an early destruction ends the wait
        // quickly.
        while (!m_stop && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Opening for writing without waiting succeeds only while a reader waits.
        while (!m_stop) {
            // O_CLOEXEC keeps a program the test starts from inheriting the descriptor. Retrying
            // every 20 ms releases each reader that blocks later too.
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_fired = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
#else
    Q_UNUSED(path);
    Q_UNUSED(ms);
#endif
}

FifoWatchdog::~FifoWatchdog()
{
    // Stop first, then join. The thread is joinable only where it was started.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

bool WaitFor(const std::function<bool()> &done, int boundMs)
{
    QElapsedTimer t;
    t.start();
    // Each slice processes events for at most 10 ms before done() is asked again.
    while (!done() && t.elapsed() < boundMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more, so the answer reflects the state at return even when the bound ran out just
    // as done() turned true.
    return done();
}
