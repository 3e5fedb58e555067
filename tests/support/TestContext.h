#pragma once
// The services of one program for a test: a program folder with its task database, a
// fixed clock, the data module, the active list, the fake shell and players and the
// fake answers, all set in ctx as start-up sets them. A test that wants a service
// missing sets its field in ctx to nullptr.
#include "data/DataUnit.h"
#include "platform/Clock.h"
#include "scheduler/ActiveTaskList.h"
#include "services/AppContext.h"
#include "support/Fakes.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QVariant>

// A program folder with its task database open in dm, and a few ways to look inside.
struct TestDatabase {
    TestProgramDir dir;
    TDataModule1 dm;
    TestDatabase() { OpenTestDatabase(dm, dir); }
    QSqlDatabase sql() const;
    // Runs one statement; false when it fails.
    bool exec(const QString &statement) const;
    // The first column of the first row of a select; null when there is no row.
    QVariant value(const QString &select) const;
    // Rows of Task that match the condition.
    int count(const QString &where = QStringLiteral("1=1")) const;
    // A column of the Task row with this id; null when there is no such row.
    QVariant field(qint64 id, const char *column) const;
    // The id of the newest Task row.
    qint64 lastId() const;
};

struct TestContextOptions {
    QDateTime now = QDateTime(QDate(2026, 12, 11), QTime(10, 30, 0)); // a Friday
    bool openDatabase = true; // false: dm is pointed at the file and left closed
};

struct TestContext {
    TestProgramDir dir;
    FixedClock clock;
    TDataModule1 dm;
    TActiveTaskList list;
    FakePlayer player; // MediaPlayer1: alerts and previews
    FakePlayer chime;  // MediaPlayer2: the hourly chime
    FakeShell shell;
    FakeTaskEditing editing;
    FakeNoteKeeping note;
    TAppContext ctx;

    explicit TestContext(const TestContextOptions &options = {});
    // Reads the start-up variables again (after a test wrote the folder's settings).
    void reloadVars() { ctx.vars = LoadMainVars(dir.path()); }
    // Inserts a row and returns its id.
    qint64 insert(const TestTask &t) { return InsertTestTask(dm, t); }
    // The first column of the first row of a select on dm's connection; null when none.
    QVariant value(const QString &select) const;
};
