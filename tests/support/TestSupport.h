#pragma once
// A temporary program folder per test: its own task database (from the committed
// schema), Config folder and a shutdown script that only writes a marker file.
#include "data/DataUnit.h"
#include "services/Requests.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <thread>

class TestProgramDir {
public:
    TestProgramDir();
    QString path() const { return m_dir.path() + QLatin1Char('/'); } // with trailing "/"
    QString file(const QString &rel) const { return path() + rel; }
    QString databaseFile() const { return TDataModule1::DatabasePath(path()); }
    // The marker the fixture shutdown script writes instead of powering off.
    QString shutdownMarker() const { return file(QStringLiteral("shutdown-ran.marker")); }
    void writeFile(const QString &rel, const QByteArray &bytes) const;
    QByteArray readFile(const QString &rel) const;

private:
    QTemporaryDir m_dir;
};

// Creates an empty task database at path from the schema; false on failure.
bool CreateTaskDatabase(const QString &path);

// Inserts one row directly (test set-up), returning its id.
struct TestTask {
    QString kind = QStringLiteral("闹钟");
    QString title = QStringLiteral("t");
    QString memo;
    QString date = QStringLiteral("2026-12-11");
    QString tasktime;
    QString calendar = QStringLiteral("阳历");
    QString xhtype = QStringLiteral("1");
    QString time = QStringLiteral("08:00:00");
    QString stype = QStringLiteral("0");
    QString exetype;
};
qint64 InsertTestTask(TDataModule1 &dm, const TestTask &t);
// Inserts n rows made by make(i), in one transaction (benchmarks seed thousands).
void InsertTestTasks(TDataModule1 &dm, int n, const std::function<TestTask(int)> &make);
// Opens dm on the folder's task database; throws when it cannot.
void OpenTestDatabase(TDataModule1 &dm, const TestProgramDir &dir);

// A small tmpfs of its own (Linux, needs the right to mount: root in CI), for tests of a
// full or read-only disk. When it cannot be mounted, mounted() is false and why() says why.
class SmallDisk {
public:
    explicit SmallDisk(int kib);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_dir.path() + QLatin1Char('/'); } // with trailing "/"
    // Takes every free byte with a filler file ("filler").
    void fill() const;
    bool makeReadOnly() const;
    QStringList files(const QString &rel = {}) const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

// Something at path that is not a plain file, as a clumsy user or a broken tool leaves it:
// "folder", "fifo", or "device" (a character device that reads endless zeros). False when
// it could not be made (a device needs the right to make one).
bool MakeOddFile(const QString &path, const QString &kind);

// Opens the FIFO at path for writing after ms unless destroyed first: a reader stuck in
// open() is let go, so the test fails instead of hanging.
class FifoWatchdog {
public:
    FifoWatchdog(const QString &path, int ms);
    ~FifoWatchdog();
    FifoWatchdog(const FifoWatchdog &) = delete;
    FifoWatchdog &operator=(const FifoWatchdog &) = delete;
    bool fired() const { return m_fired; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

// Runs the event loop in short slices until done() holds or boundMs have passed; done()'s
// last answer (tests that wait on windows, timers, processes and the session bus).
bool WaitFor(const std::function<bool()> &done, int boundMs = 20000);

// The descendant of parent with this objectName and type; a missing one ends the test
// run with its name (a window's widgets are found by the names the program gives them).
template <class T = QObject>
T *Child(const QObject &parent, const char *name)
{
    T *child = parent.findChild<T *>(QString::fromLatin1(name));
    if (!child)
        qFatal("no %s named \"%s\" under %s", T::staticMetaObject.className(), name,
               qPrintable(parent.objectName()));
    return child;
}

// Answers "edit this task" for tests that make no main window: records each request as
// "<kind> <id>" and answers with onEdit (no editor came up when unset).
struct FakeTaskEditing : ITaskEditing {
    QStringList edits;
    std::function<bool(const QString &kind, const QString &id)> onEdit;
    bool EditTask(const QString &kind, const QString &id) override
    {
        edits << kind + QLatin1Char(' ') + id;
        return onEdit ? onEdit(kind, id) : false;
    }
};

// Answers the note's requests for tests that make no note: counts the saves.
struct FakeNoteKeeping : INoteKeeping {
    int saves = 0;
    bool mayQuit = true;
    std::function<void()> onSave;
    bool SaveNoteForEnd() override
    {
        ++saves;
        if (onSave)
            onSave();
        return true;
    }
    bool MayQuit() override { return mayQuit; }
};
