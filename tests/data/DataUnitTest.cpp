/*
 * Tests TDataModule1 and the statements built by Statements against a test database. The cases
 * cover hostile text kept unchanged, updates, a tab's list read and deleted through TRowSet,
 * database files that cannot be opened, an exclusive lock, and a transaction that rolls back.
 * ModuleDb adds two helpers to TestDatabase: exec runs a write through ADO1, and field reads one
 * column of the first row through ADO2.
 */
#include "data/DataUnit.h"
#include "data/TaskVocabulary.h"
#include "support/ModelCheck.h"
#include "support/TestContext.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
// Set-up and reading through the module's own queries.
struct ModuleDb : TestDatabase {
    void exec(const QString &sql)
    {
        // Each helper closes its query before setting the next statement. Writes and reads use
        // different queries, so a read does not disturb the query the last write used.
        dm.ADO1.Close();
        dm.ADO1.SetSQL(sql);
        dm.ADO1.ExecSQL();
    }
    QString field(const QString &sql, const char *name)
    {
        dm.ADO2.Close();
        dm.ADO2.SetSQL(sql);
        dm.ADO2.Open();
        return dm.ADO2.FieldAsString(QString::fromLatin1(name));
    }
};
} // namespace

TEST(DataUnit, HostileValuesAreStoredUnchangedAndChangeNothingElse)
{
    ModuleDb db;
    // A row that must survive every insert below; the final count shows it is untouched and each
    // value added exactly one row.
    TestTask other;
    other.title = QStringLiteral("other");
    InsertTestTask(db.dm, other);
    // Quotes, an injected delete with a comment, backslashes, mixed line breaks, 10000 characters,
    // an emoji and double quotes.
    const QString hostile[] = {
        QStringLiteral("it's"), QStringLiteral("'); delete from Task; --"), QStringLiteral("a\\b\\'c"),
        QStringLiteral("line1\r\nline2\nline3"), QStringLiteral("semi;colon -- dash"), QString(10000, QChar(u'长')),
        QStringLiteral("emoji 😀 and \"double\""),
    };
    for (const QString &v : hostile) {
        TaskFields f;
        f.title = v;
        f.content = v;
        f.taskdate = QStringLiteral("2026-12-11");
        f.tasktime = v;
        f.calendar = Vocab::CalendarSolar;
        f.xhtype = QStringLiteral("1");
        f.tasktemptime = QStringLiteral("08:00:00");
        db.exec(Statements::InsertTask(Vocab::KindAlarm, f));
        db.dm.ADO2.Close();
        // The lookup by title finds the row, so the value was stored and matched unchanged.
        db.dm.ADO2.SetSQL(Statements::DuplicateTitle(Vocab::KindAlarm, v));
        db.dm.ADO2.Open();
        ASSERT_FALSE(db.dm.ADO2.IsEmpty());
        EXPECT_EQ(db.dm.ADO2.FieldAsString(QStringLiteral("taskname")), v);
        EXPECT_EQ(db.dm.ADO2.FieldAsString(QStringLiteral("taskmemo")), v);
        // stype is not set by InsertTask, so the row gets the column's default.
        EXPECT_EQ(db.dm.ADO2.FieldAsString(QStringLiteral("stype")), QStringLiteral("0")); // column default
    }
    // 1 + 7 = 8 rows: the other task plus one per hostile value.
    EXPECT_EQ(db.field(QStringLiteral("select count(*) as n from Task"), "n"), QString::number(1 + std::size(hostile)));
}

TEST(DataUnit, UpdateReactivatesAndShutdownHasNoContent)
{
    ModuleDb db;
    TestTask t;
    t.kind = Vocab::KindShutdown;
    t.stype = QStringLiteral("1");
    const qint64 id = InsertTestTask(db.dm, t);
    TaskFields f;
    f.title = QStringLiteral("关电脑");
    f.content = QStringLiteral("ignored");
    f.xhtype = QStringLiteral("3");
    // The task is finished (stype 1) and of the shutdown kind, with content given.
    db.exec(Statements::UpdateTask(Vocab::KindShutdown, f, QString::number(id)));
    const QString sel = Statements::SelectTask(QString::number(id));
    // The update makes the task active again, and for a shutdown the memo is stored empty even
    // though content was passed.
    EXPECT_EQ(db.field(sel, "stype"), QStringLiteral("0"));
    EXPECT_EQ(db.field(sel, "taskname"), QStringLiteral("关电脑"));
    EXPECT_EQ(db.field(sel, "taskmemo"), QString());
    EXPECT_EQ(db.field(sel, "Exetype"), QString()); // null reads as empty text
    EXPECT_EQ(db.field(sel, "EXETYPE"), QString());  // names match without regard to case
}

TEST(DataUnit, TabRowSetListsOneKindAndStateNewestFirstAndDeletes)
{
    ModuleDb db;
    TestTask t;
    t.stype = QStringLiteral("1");
    t.title = QStringLiteral("a");
    InsertTestTask(db.dm, t);
    t.title = QStringLiteral("b");
    InsertTestTask(db.dm, t);
    t.stype = QStringLiteral("0");
    t.title = QStringLiteral("active");
    InsertTestTask(db.dm, t);
    t.kind = Vocab::KindSchedule;
    t.stype = QStringLiteral("1");
    InsertTestTask(db.dm, t);

    TRowSet &rs = db.dm.ADOClock;
    ModelCheck check(&rs);
    // The finished alarms only: "a" and "b". The active alarm and the finished schedule are left
    // out, and the newest row comes first.
    rs.SetSQL(Statements::TabList(1, Vocab::TabAlarm));
    rs.Open();
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.FieldAsString(0, QStringLiteral("taskname")), QStringLiteral("b"));
    EXPECT_EQ(rs.FieldAsString(1, QStringLiteral("taskname")), QStringLiteral("a"));
    rs.SetCurrentRow(1);
    // Deleting the current row removes it from the list and from the table: 4 rows become 3.
    rs.DeleteCurrent();
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.FieldAsString(QStringLiteral("taskname")), QStringLiteral("b"));
    EXPECT_EQ(db.field(QStringLiteral("select count(*) as n from Task"), "n"), QStringLiteral("3"));
}

TEST(DataUnit, UnusableDatabaseFilesLeaveTheConnectionClosed)
{
    TestProgramDir dir;
    const QString path = dir.file(QStringLiteral("LData/other.mdb"));
    struct Case {
        const char *name;
        std::function<void()> prepare;
    } cases[] = {
        {"missing", [&] { QFile::remove(path); }},
        {"empty", [&] { dir.writeFile(QStringLiteral("LData/other.mdb"), QByteArray()); }},
        {"garbage", [&] { dir.writeFile(QStringLiteral("LData/other.mdb"), QByteArray(4096, '\x5a')); }},
        {"no Task table", [&] {
             QFile::remove(path);
             QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("x"));
             db.setDatabaseName(path);
             db.open();
             QSqlQuery(db).exec(QStringLiteral("create table other (a text)"));
             db.close();
         }},
    };
    for (const Case &c : cases) {
        c.prepare();
        TDataModule1 dm;
        dm.ADOConnection1.setDatabaseFile(path);
        // Every unusable file makes Open throw and leaves the connection closed, and a statement
        // on that connection throws too.
        EXPECT_THROW(dm.ADOConnection1.Open(), EDatabaseError) << c.name;
        EXPECT_FALSE(dm.ADOConnection1.Connected()) << c.name;
        EXPECT_THROW(dm.ADO1.ExecSQL(), EDatabaseError) << c.name;
    }
    // Removed only after the case's QSqlDatabase has gone out of scope.
    QSqlDatabase::removeDatabase(QStringLiteral("x"));
    QFile::remove(path);
    TDataModule1 dm;
    dm.ADOConnection1.setDatabaseFile(path);
    EXPECT_THROW(dm.ADOConnection1.Open(), EDatabaseError);
    // Opening a file that is not there fails and does not create it.
    EXPECT_FALSE(QFile::exists(path)) << "a missing database must never be created";
}

TEST(DataUnit, LockedDatabaseFailsQuicklyAndTransactionsRollBack)
{
    ModuleDb db;
    {
        // Another process (here: another connection) holds an exclusive lock.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
        other.setDatabaseName(db.dir.databaseFile());
        ASSERT_TRUE(other.open());
        QSqlQuery lock(other);
        ASSERT_TRUE(lock.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        TDataModule1 dm2;
        dm2.ADOConnection1.setDatabaseFile(db.dir.databaseFile());
        // While another connection holds the exclusive lock, Open throws.
        EXPECT_THROW(dm2.ADOConnection1.Open(), EDatabaseError);
        lock.exec(QStringLiteral("ROLLBACK"));
        lock.finish();
        other.close();
    }
    // The lock is released and its connection closed first, so the named connection can be
    // removed.
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));

    TestTask t;
    const qint64 id = InsertTestTask(db.dm, t);
    // The first statement finishes the task and the second fails. The error comes out of
    // InTransaction, and the check below shows the finish was rolled back.
    EXPECT_THROW(db.dm.ADOConnection1.InTransaction([&] {
        db.exec(Statements::FinishTask(QString::number(id)));
        db.exec(QStringLiteral("insert into NoSuchTable values (1)"));
    }),
                 EDatabaseError);
    EXPECT_EQ(db.field(Statements::SelectTask(QString::number(id)), "stype"), QStringLiteral("0"));
}

// A tab's newest-first list is read a page at a time as the grid asks for more: every row
// once, in order, whatever the gaps between ids; a reload and a delete keep the user's
// place; a statement in another order is read whole.
TEST(DataUnit, TabRowSetReadsPagesAsTheyAreShown)
{
    ModuleDb db;
    // Each 13th task is finished, so the active count stays above two pages and the active ids
    // have gaps.
    const int n = 2 * TRowSet::PageRows + 37;
    InsertTestTasks(db.dm, n + 40, [](int i) {
        TestTask t;
        t.title = QString::number(i);
        if (i % 13 == 0)
            t.stype = QStringLiteral("1"); // finished ones in between: gaps in the ids listed
        return t;
    });
    const int active = db.field(QStringLiteral("select count(*) as n from Task where stype='0'"), "n").toInt();
    ASSERT_GT(active, 2 * TRowSet::PageRows);

    TRowSet &rs = db.dm.ADOClock;
    ModelCheck check(&rs);
    rs.SetSQL(Statements::TabList(0, Vocab::TabAlarm));
    rs.Open();
    // Open reads only the first page.
    EXPECT_EQ(rs.RecordCount(), TRowSet::PageRows);
    int pages = 1;
    // Asked with an empty parent index, the way a view asks a flat model for more rows.
    while (rs.canFetchMore({})) {
        rs.fetchMore({});
        ++pages;
    }
    EXPECT_EQ(pages, 3);
    ASSERT_EQ(rs.RecordCount(), active);
    // Ids fall strictly from row to row, so no row is repeated or out of order across page
    // boundaries.
    for (int r = 1; r < rs.RecordCount(); ++r)
        ASSERT_GT(rs.FieldAsString(r - 1, QStringLiteral("id")).toLongLong(),
                  rs.FieldAsString(r, QStringLiteral("id")).toLongLong()) << r;

    // deleting a row far down keeps the rows read and the place
    const int row = TRowSet::PageRows + 5;
    const QString below = rs.FieldAsString(row + 1, QStringLiteral("id"));
    rs.SetCurrentRow(row);
    rs.DeleteCurrent();
    // The row index stays where it was, and the row that was below slides up into it.
    EXPECT_EQ(rs.CurrentRow(), row);
    EXPECT_EQ(rs.FieldAsString(QStringLiteral("id")), below);
    EXPECT_GT(rs.RecordCount(), row);
    // The delete did not read the rest of the list, and the Reopen below reads back only as many
    // rows as had been read.
    EXPECT_LT(rs.RecordCount(), active - 1); // not the whole list
    const int read = rs.RecordCount();
    rs.Reopen();
    EXPECT_EQ(rs.RecordCount(), read);

    // another order: all at once, nothing more to fetch
    rs.Close();
    // Not the newest-first order of a tab list, so it is read whole: every active row except the
    // one deleted above.
    rs.SetSQL(QStringLiteral("Select * from task where stype='0' order by taskname"));
    rs.Open();
    EXPECT_EQ(rs.RecordCount(), active - 1);
    EXPECT_FALSE(rs.canFetchMore({}));
}
