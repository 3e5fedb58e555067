/*
 * Tests the list of active tasks that TActiveTaskList loads from the Task table through a data
 * module. The tests cover its shape when empty, the order of rows by id with the highest first and
 * the ten columns of each row, and the due keys rebuilt on each reload. They also check that
 * one-row refreshes leave the list as a full reload would, and that row texts are read back by id
 * a page at a time. A fixture joins a fresh test database with the list and a ModelCheck bound to
 * it, and can rewrite a row's id so the order by id can be chosen. TDueKey::of is tested on its
 * own against the exact texts it accepts.
 */
#include "data/DataUnit.h"
#include "data/TaskVocabulary.h"
#include "scheduler/ActiveTaskList.h"
#include "support/ModelCheck.h"
#include "support/TestContext.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <tuple>

namespace {
// Each test gets its own TestDatabase with the data module dm; check is built from the list's
// address, so list is declared first and outlives it.
struct Fixture : TestDatabase {
    TActiveTaskList list;
    ModelCheck check{&list};
    // Sets a task's id by a direct update on the data module's connection, so a test can give rows
    // ids out of insertion order; from is the id InsertTestTask returned.
    void forceId(qint64 from, qint64 to)
    {
        QSqlQuery(QSqlDatabase::database(dm.ADOConnection1.connectionName()))
            .exec(QStringLiteral("update Task set id=%1 where id=%2").arg(to).arg(from));
    }
};
} // namespace

TEST(ActiveTaskList, EmptyTableGivesHeaderAndOneBlankRow)
{
    Fixture f;
    f.list.AddMaingrid(f.dm);
    // An empty table still shows one view row with an empty first cell while ActiveTaskCount stays
    // zero, so code walking the tasks must use ActiveTaskCount rather than rowCount.
    EXPECT_EQ(f.list.ActiveTaskCount(), 0);
    EXPECT_EQ(f.list.rowCount(), 1);
    EXPECT_EQ(f.list.data(f.list.index(0, 0)).toString(), QString());
}

TEST(ActiveTaskList, ListsActiveRowsNewestFirstWithAllTenColumns)
{
    Fixture f;
    // Inserted as 4, 9, 7 so the order cannot come from insertion: the list must sort by id,
    // highest first.
    const qint64 ids[] = {4, 9, 7};
    for (qint64 id : ids) {
        TestTask t;
        t.title = QStringLiteral("task%1").arg(id);
        f.forceId(InsertTestTask(f.dm, t), id);
    }
    TestTask prog;
    prog.kind = Vocab::KindProgram;
    prog.title = QStringLiteral("记事本");
    prog.memo = QStringLiteral("/usr/bin/editor");
    prog.exetype = QStringLiteral("3");
    prog.calendar = Vocab::CalendarLunar;
    prog.xhtype = QStringLiteral("3");
    prog.tasktime = QStringLiteral("每天 08:00:00");
    // Id 8 puts the program row between 9 and 7, at row 1.
    f.forceId(InsertTestTask(f.dm, prog), 8);
    TestTask finished;
    finished.stype = QStringLiteral("1");
    // stype 1 marks the task finished: it is in the table but stays out of the list, so four of
    // the five rows are counted.
    InsertTestTask(f.dm, finished);

    f.list.AddMaingrid(f.dm);
    ASSERT_EQ(f.list.ActiveTaskCount(), 4);
    QStringList order;
    for (const auto &r : f.list.rows())
        order << r[TActiveTaskList::ColId];
    EXPECT_EQ(order, (QStringList{"9", "8", "7", "4"}));
    const auto &p = f.list.row(1);
    // The ten columns in column order, with the kind word in brackets before the title, the
    // task-time text, the memo as the program path and the id among them; date and time are not
    // set above, so they are what TestTask starts with, and both program fields set to 3 appear.
    const TActiveTaskList::Row want = {QStringLiteral("[程序]记事本"), QStringLiteral("每天 08:00:00"), QStringLiteral("3"),
                                       QStringLiteral("/usr/bin/editor"), QStringLiteral("08:00:00"), QStringLiteral("8"),
                                       QStringLiteral("程序"), QStringLiteral("农历"), QStringLiteral("2026-12-11"),
                                       QStringLiteral("3")};
    EXPECT_EQ(p, want);
    EXPECT_EQ(f.list.row(0)[TActiveTaskList::ColShowMode], QString()); // not a program: empty
    EXPECT_EQ(f.list.row(0)[TActiveTaskList::ColLabel], QStringLiteral("[闹钟]task9"));
}

TEST(ActiveTaskList, FinishTaskReloadsAndSwallowsFailures)
{
    Fixture f;
    TestTask t;
    const QString id = QString::number(InsertTestTask(f.dm, t));
    f.list.AddMaingrid(f.dm);
    ASSERT_EQ(f.list.ActiveTaskCount(), 1);
    QList<int> finishedKinds;
    QObject::connect(&f.list, &TActiveTaskList::taskFinished, [&](int kind) { finishedKinds << kind; });
    // Finishing reloads the list, so the count drops at once, and taskFinished carries the index
    // Vocab gives the finished task's kind word.
    f.list.FinishTask(f.dm, id);
    EXPECT_EQ(f.list.ActiveTaskCount(), 0);
    EXPECT_EQ(finishedKinds, QList<int>{Vocab::indexForKindWord(t.kind)}); // the kind's tab follows
    // The second query object is left closed after a finish.
    EXPECT_FALSE(f.dm.ADO2.Active());
    // An id text that is not a plain number is taken without an exception.
    EXPECT_NO_THROW(f.list.FinishTask(f.dm, QStringLiteral("1 or 1=1")));
    f.dm.ADOConnection1.Close();
    // With the connection closed the finish itself fails, and that failure also stays inside
    // FinishTask.
    EXPECT_NO_THROW(f.list.FinishTask(f.dm, id));
    EXPECT_THROW(f.list.AddMaingrid(f.dm), EDatabaseError); // the reload's own failure is the caller's
}

TEST(ActiveTaskList, KeepsEachRowsDueKeyReadOncePerReload)
{
    Fixture f;
    TestTask lunar;
    lunar.title = QStringLiteral("农历周");
    lunar.calendar = Vocab::CalendarLunar;
    lunar.xhtype = QStringLiteral("4");
    lunar.date = QStringLiteral("2020-04-15"); // falls on 2020-05-07, a Thursday
    lunar.time = QStringLiteral("07:30:05");
    InsertTestTask(f.dm, lunar);
    TestTask hourly;
    hourly.title = QStringLiteral("每小时");
    hourly.xhtype = QStringLiteral("2");
    hourly.time = QStringLiteral("07:30:05");
    InsertTestTask(f.dm, hourly);
    f.list.AddMaingrid(f.dm);
    ASSERT_EQ(f.list.dueKeys().size(), 2);
    // Keys follow the rows, so the hourly task, inserted last and holding the higher id, is key 0.
    const TDueKey &h = f.list.dueKeys()[0], &w = f.list.dueKeys()[1];
    EXPECT_EQ(h.code, 2);
    // For the hourly code the second counts within the hour: 07:30:05 gives 30*60+5 = 1805; the
    // weekly key counts within the day, 7*3600+30*60+5 = 27005.
    EXPECT_EQ(h.second, 30 * 60 + 5);
    EXPECT_FALSE(h.lunar);
    EXPECT_EQ(w.code, 4);
    EXPECT_TRUE(w.lunar);
    EXPECT_EQ(w.second, 7 * 3600 + 30 * 60 + 5);
    // A lunar key keeps the lunar year, month and day as written, with the weekday of the solar
    // day they fall on, 4 for Thursday.
    EXPECT_EQ(std::tuple(w.year, w.month, w.day, w.weekday), std::tuple(2020, 4, 15, 4));
    f.list.AddMaingrid(f.dm);
    // A second reload must not leave the first load's keys behind.
    EXPECT_EQ(f.list.dueKeys().size(), 2); // rebuilt, not added to
}

TEST(DueKey, ReadsOnlyTheExactTexts)
{
    // Only codes 1 to 6 and only times with two-digit hours, minutes and seconds below 24:00:00
    // are kept; when either fails, code becomes 0 and second -1. A bad date keeps code and second
    // but zeroes the date fields, and the leap mark is read only as an upper-case L right after a
    // two-digit lunar month.
    struct Case {
        const char *code, *calendar, *date, *time;
        // weekday counts Monday as 1 through Sunday as 7: 2026-12-10 gives 4, and lunar
        // 2014-02-30, which is 2014-03-30, a Sunday, gives 7; it is 0 where the date is kept but
        // no solar day matches.
        int keyCode, second, year, month, day, weekday;
        // leap is true for a lunar date with the L mark even when the year has no such leap month.
        bool leap = false;
    } cases[] = {
        {"1", "阳历", "2026-12-10", "08:30:00", 1, 30600, 2026, 12, 10, 4},
        {"6", "阳历", "2024-02-29", "00:00:01", 6, 1, 2024, 2, 29, 4},
        {"6", "阳历", "2026-02-30", "00:00:01", 6, 1, 0, 0, 0, 0},    // no such solar day
        {"6", "农历", "2014-02-30", "00:00:01", 6, 1, 2014, 2, 30, 7}, // lunar 2-30 is 2014-03-30
        {"6", "农历", "2014-01-30", "00:00:01", 6, 1, 2014, 1, 30, 0}, // kept, but on no solar day
        {"5", "农历", "2023-02-31", "00:00:01", 5, 1, 0, 0, 0, 0},
        {"1", "农历", "2020-04L-15", "00:00:01", 1, 1, 2020, 4, 15, 6, true}, // leap 4-15 is 2020-06-06
        {"6", "农历", "2021-04L-15", "00:00:01", 6, 1, 2021, 4, 15, 0, true}, // 2021 has no leap 4th month
        {"6", "农历", "2020-04l-15", "00:00:01", 6, 1, 0, 0, 0, 0},
        {"6", "农历", "2020-4L-15", "00:00:01", 6, 1, 0, 0, 0, 0},
        {"6", "阳历", "2020-04L-15", "00:00:01", 6, 1, 0, 0, 0, 0}, // no leap mark in a solar date
        {"5", "阳历", "2026-2-28", "00:00:01", 5, 1, 0, 0, 0, 0},
        {"3", "阳历", "", "23:59:59", 3, 86399, 0, 0, 0, 0},
        {"3", "阳历", "2026-01-01", "24:00:00", 0, -1, 0, 0, 0, 0},
        {"3", "阳历", "2026-01-01", "8:00:00", 0, -1, 0, 0, 0, 0},
        {"7", "阳历", "2026-01-01", "08:00:00", 0, -1, 0, 0, 0, 0},
        {"", "阳历", "2026-01-01", "08:00:00", 0, -1, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const TDueKey k = TDueKey::of(QString::fromLatin1(c.code), QString::fromUtf8(c.calendar),
                                      QString::fromLatin1(c.date), QString::fromLatin1(c.time));
        EXPECT_EQ(std::tuple(k.code, k.second, k.year, k.month, k.day, k.weekday, k.leap),
                  std::tuple(c.keyCode, c.second, c.year, c.month, c.day, c.weekday, c.leap))
            << c.code << " " << c.date << " " << c.time;
    }
}

TEST(ActiveTaskList, ShownColumnsLeaveOutDirectionControls)
{
    Fixture f;
    TestTask t;
    t.title = QString::fromUtf16(u"\u202Eevil");
    InsertTestTask(f.dm, t);
    f.list.AddMaingrid(f.dm);
    // The view drops the right-to-left override from the label, while row() keeps the stored text.
    EXPECT_EQ(f.list.data(f.list.index(0, TActiveTaskList::ColLabel)).toString(), QString::fromUtf16(u"[闹钟]evil"));
    EXPECT_EQ(f.list.row(0)[TActiveTaskList::ColLabel], QString::fromUtf16(u"[闹钟]\u202Eevil")); // the alerts read this
}

// Reading one task again after a write leaves the list as a whole reload would make it:
// rows, order, due keys and the index of seconds; to and from the empty list too.
TEST(ActiveTaskList, RefreshTaskPatchesOneRowAsAReloadWould)
{
    Fixture f;
    // Writes to the table without the list's knowledge, so each RefreshTask must pick up the
    // change on its own.
    auto sql = [&](const QString &text) {
        QSqlQuery q(QSqlDatabase::database(f.dm.ADOConnection1.connectionName()));
        EXPECT_TRUE(q.exec(text)) << text.toStdString();
    };
    auto add = [&](const char *title, const char *time) {
        TestTask t;
        t.title = QString::fromLatin1(title);
        t.time = QString::fromLatin1(time);
        // Code 3 makes each task daily, so its time alone names a second of the day that
        // RowsAtSecond can be asked about.
        t.xhtype = QStringLiteral("3");
        return QString::number(InsertTestTask(f.dm, t));
    };
    // Compares the patched list with one freshly loaded from the same table: rows, view row count,
    // each key's second, the id index, and the rows named at 08:00, 09:00 and 10:00, given as
    // seconds of the day and of the hour.
    auto same = [&](const char *step) {
        SCOPED_TRACE(step);
        TActiveTaskList whole;
        whole.AddMaingrid(f.dm);
        ASSERT_EQ(f.list.rows(), whole.rows());
        ASSERT_EQ(f.list.rowCount(), whole.rowCount());
        for (int i = 0; i < whole.ActiveTaskCount(); ++i) {
            EXPECT_EQ(f.list.dueKeys()[i].second, whole.dueKeys()[i].second);
            EXPECT_EQ(f.list.indexOfId(whole.row(i)[TActiveTaskList::ColId]), i);
        }
        for (int s : {8 * 3600, 9 * 3600, 10 * 3600})
            EXPECT_EQ(f.list.RowsAtSecond(s, s % 3600), whole.RowsAtSecond(s, s % 3600));
    };
    QList<int> counts;
    QObject::connect(&f.list, &TActiveTaskList::reloaded, [&](int n) { counts << n; });

    f.list.AddMaingrid(f.dm);
    const QString a = add("a", "08:00:00");
    f.list.RefreshTask(f.dm, a); // into the empty list
    same("first");
    const QString b = add("b", "09:00:00");
    const QString c = add("c", "10:00:00");
    f.list.RefreshTask(f.dm, c); // b not yet read: c goes in its place by id
    f.list.RefreshTask(f.dm, b);
    same("added");
    // b moves to 08:00, a's second, so RowsAtSecond at 08:00 must now return both rows.
    sql(QStringLiteral("update Task set taskname='B', tasktemptime='08:00:00' where id=") + b);
    f.list.RefreshTask(f.dm, b);
    same("changed");
    sql(QStringLiteral("update Task set stype='1' where id=") + c);
    f.list.RefreshTask(f.dm, c);
    same("finished");
    sql(QStringLiteral("delete from Task where id=") + b);
    f.list.RefreshTask(f.dm, b);
    sql(QStringLiteral("delete from Task where id=") + a);
    f.list.RefreshTask(f.dm, a); // out to the empty list: the blank row again
    same("deleted");
    EXPECT_EQ(f.list.rowCount(), 1);
    f.list.RefreshTask(f.dm, QStringLiteral("999")); // neither listed nor in the table
    // reloaded carries the active count after each load or patch: 0 from the first load, then 1,
    // 2, 3 as a, c and b come in, 3 for the changed b, 2 when c is finished, and 1 and 0 as b and
    // a are deleted; the unknown id 999 emits nothing.
    EXPECT_EQ(counts, (QList<int>{0, 1, 2, 3, 3, 2, 1, 0}));
    // Unlike FinishTask, RefreshTask lets the database error for a non-numeric id out to the
    // caller.
    EXPECT_THROW(f.list.RefreshTask(f.dm, QStringLiteral("1 or 1=1")), EDatabaseError);
}

// The texts come from the table when asked for, a page at a time: every row of a list
// longer than the pages kept reads its own texts, in any order, and a change a save
// refreshes is what the next reading shows.
TEST(ActiveTaskList, ReadsEachRowsTextsByIdAsTheyAreAsked)
{
    Fixture f;
    const int n = 1100; // more rows than the pages kept hold
    InsertTestTasks(f.dm, n, [](int i) {
        TestTask t;
        t.title = QStringLiteral("任务%1").arg(i);
        t.memo = QStringLiteral("内容%1").arg(i);
        // Odd tasks are daily and even ones once, so onceMoment is checked both ways.
        t.xhtype = i % 2 ? QStringLiteral("3") : QStringLiteral("1");
        return t;
    });
    f.list.AddMaingrid(f.dm);
    ASSERT_EQ(f.list.ActiveTaskCount(), n);
    for (int r : {0, 1099, 300, 1, 800, 555, 0, 1099}) { // newest first: row r is task n-1-r
        const int i = n - 1 - r;
        SCOPED_TRACE(r);
        const TActiveTaskList::Row row = f.list.row(r);
        EXPECT_EQ(row[TActiveTaskList::ColLabel], QStringLiteral("[闹钟]任务%1").arg(i));
        EXPECT_EQ(row[TActiveTaskList::ColMemo], QStringLiteral("内容%1").arg(i));
        // data() and row() must agree on the label, whichever reads the page first.
        EXPECT_EQ(f.list.data(f.list.index(r, TActiveTaskList::ColLabel)).toString(), row[TActiveTaskList::ColLabel]);
        EXPECT_EQ(f.list.indexOfId(row[TActiveTaskList::ColId]), r);
        // onceMoment counts seconds from the Julian day: for 2026-12-11 at 08:00 it is the day
        // number times 86400 plus 28800; a daily row gives 0.
        EXPECT_EQ(QString::number(f.list.idAt(r)), row[TActiveTaskList::ColId]);
        // a one-shot row's moment is its date and time; a daily one has none
        EXPECT_EQ(f.list.onceMoment(r), i % 2 ? 0 : QDate(2026, 12, 11).toJulianDay() * 86400 + 8 * 3600);
    }
    // Row 700 is changed in the table and patched by RefreshTask; the next read shows the new
    // title, not the text read before.
    const QString id = f.list.row(700)[TActiveTaskList::ColId];
    QSqlQuery(QSqlDatabase::database(f.dm.ADOConnection1.connectionName()))
        .exec(QStringLiteral("update Task set taskname='改过' where id=") + id);
    f.list.RefreshTask(f.dm, id);
    EXPECT_EQ(f.list.row(700)[TActiveTaskList::ColLabel], QStringLiteral("[闹钟]改过"));
    f.dm.ADOConnection1.Close(); // a page not kept is unreadable now: blank texts, no throw
    // An unreadable page gives an empty Row rather than an exception.
    EXPECT_EQ(f.list.row(1099), TActiveTaskList::Row{});
    EXPECT_EQ(f.list.data(f.list.index(1099, TActiveTaskList::ColLabel)).toString(), QString());
}
