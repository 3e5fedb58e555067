/*
 * Checks TTaskGridModel, a Qt table model that presents the rows of a TRowSet from a
 * TestDatabase's data module under a chosen column set, either CountdownColumns or TaskColumns.
 * Most tests insert tasks, point the row set at Statements::TabList and open it, then build the
 * model over it and read headers, column visibility, cell text and foreground colours. Reopen and
 * Close on the row set drive the model's resets, and setRemainingText writes only into the column
 * that textColumn reports. Rows whose ids appear in a TaskElsewhere table are shown muted and
 * tagged, while the row set itself keeps the stored text. ModelCheck stays attached to the model,
 * and in one test to the row set, across each step.
 */
#include "data/DataUnit.h"
#include "data/TaskStatements.h"
#include "data/TaskVocabulary.h"
#include "editors/TaskGridModel.h"
#include "support/ModelCheck.h"
#include "support/TestContext.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(TaskGridModel, ShowsTheChosenFieldsUnderTheirHeaders)
{
    TestDatabase db;
    TestTask a;
    a.kind = QStringLiteral("计时");
    a.title = QStringLiteral("第一");
    a.calendar = QStringLiteral("农历");
    a.tasktime = QStringLiteral("每天 08:00:00");
    InsertTestTask(db.dm, a);
    a.title = QStringLiteral("第二");
    // The same TestTask is inserted twice, with only the title changed; the returned id of the
    // second is checked later in hidden column 4.
    const qint64 second = InsertTestTask(db.dm, a);
    ModelCheck rows(&db.dm.ADOTime); // the row set under the grid, through its reload and close
    db.dm.ADOTime.SetSQL(Statements::TabList(0, Vocab::TabCountdown));
    db.dm.ADOTime.Open();

    // The model is built after Open, so it starts out with both rows already loaded.
    TTaskGridModel m(db.dm.ADOTime, TTaskGridModel::CountdownColumns());

    ModelCheck check(&m);
    const char16_t *headers[] = {u"任务名称", u"到期时间", u"时间类型", u"剩余时间"};
    // Of the eight countdown columns, only the first four are visible; the hidden four carry the
    // id and further stored values, which the test checks as plain text.
    ASSERT_EQ(m.columnCount(), 8);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(m.headerData(c, Qt::Horizontal).toString(), QString::fromUtf16(headers[c]));
        EXPECT_TRUE(m.columns()[c].visible);
    }
    for (int c = 4; c < 8; ++c)
        EXPECT_FALSE(m.columns()[c].visible);
    // Column 3, the remaining-time column, is the only one setRemainingText writes to.
    EXPECT_EQ(m.textColumn(), 3);
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.index(0, 0).data().toString(), QStringLiteral("第二")); // newest first
    EXPECT_EQ(m.index(0, 1).data().toString(), QStringLiteral("每天 08:00:00"));
    EXPECT_EQ(m.index(0, 2).data().toString(), QStringLiteral("农历"));
    // The remaining time stays empty until setRemainingText fills it in.
    EXPECT_EQ(m.index(0, 3).data().toString(), QString());
    EXPECT_EQ(m.index(0, 4).data().toString(), QString::number(second));
    EXPECT_EQ(m.index(0, 5).data().toString(), QStringLiteral("1"));
    EXPECT_EQ(m.index(0, 6).data().toString(), QStringLiteral("08:00:00"));
    EXPECT_EQ(m.index(0, 7).data().toString(), QStringLiteral("2026-12-11"));

    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    // Row 1 exists, so this emits one dataChanged; row 5 lies past rowCount 2 and is dropped
    // without a signal, which keeps the count at 1.
    m.setRemainingText(1, QStringLiteral("1天0小时0分0秒"));
    m.setRemainingText(5, QStringLiteral("ignored"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(m.index(1, 3).data().toString(), QStringLiteral("1天0小时0分0秒"));

    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    // Reopen resets the model, so the text written earlier does not survive the reload.
    db.dm.ADOTime.Reopen(); // a reload empties the column
    EXPECT_GE(reset.count(), 1);
    EXPECT_EQ(m.index(1, 3).data().toString(), QString());
    db.dm.ADOTime.Close();
    EXPECT_EQ(m.rowCount(), 0);
}

TEST(TaskGridModel, TaskColumnsHaveNoTextColumn)
{
    TestDatabase db;
    // ADOClock is never opened in this test, so the model has no rows.
    TTaskGridModel m(db.dm.ADOClock, TTaskGridModel::TaskColumns());
    ModelCheck check(&m);
    EXPECT_EQ(m.columnCount(), 3);
    EXPECT_EQ(m.textColumn(), -1);
    EXPECT_EQ(m.rowCount(), 0);
    int width = 0;
    for (const TaskGridColumn &c : m.columns())
        width += c.width;
    // The three TaskColumns widths add up to 188 + 154 + 68 = 410.
    EXPECT_EQ(width, 188 + 154 + 68);
    m.setRemainingText(0, QStringLiteral("x")); // no such column: nothing happens
}

TEST(TaskGridModel, DirectionControlsInStoredTextsAreNotShown)
{
    TestDatabase db;
    TestTask a;
    // The title begins with U+202E, a right-to-left override; the model leaves it out of the shown
    // text.
    a.title = QString::fromUtf16(u"\u202Eevil");
    a.memo = a.title;
    const qint64 id = InsertTestTask(db.dm, a);
    db.dm.ADOClock.SetSQL(Statements::TabList(0, Vocab::TabAlarm));
    db.dm.ADOClock.Open();
    TTaskGridModel m(db.dm.ADOClock, TTaskGridModel::TaskColumns());
    ModelCheck check(&m);
    EXPECT_EQ(m.index(0, 0).data().toString(), QStringLiteral("evil"));
    // the row set, which the editors read, keeps what was stored
    EXPECT_EQ(db.dm.ADOClock.FieldAsString(0, QStringLiteral("taskname")), a.title);
    EXPECT_EQ(db.dm.ADOClock.FieldAsString(0, QStringLiteral("id")), QString::number(id));
}

// A 程序 or 关机 task that came through the calendar sync from another machine runs only
// there: its tab lists it muted and says so, also on pages read while the grid scrolls.
TEST(TaskGridModel, TasksOfOtherMachinesAreShownMutedAndMarked)
{
    // Each case pairs a kind word with its tab number and a member pointer to the row set that tab
    // reads.
    struct Case {
        const char16_t *kind;
        int tab;
        TRowSet TDataModule1::*rows;
    };
    for (const Case &c : {Case{u"程序", Vocab::TabProgram, &TDataModule1::ADOExe},
                          Case{u"关机", Vocab::TabShutdown, &TDataModule1::ADOOff}}) {
        SCOPED_TRACE(QString::fromUtf16(c.kind).toStdString());
        TestDatabase db;
        // With PageRows + 10 tasks, the first page holds only the newest PageRows rows, so the
        // oldest marked task shows up only after fetchMore.
        const int n = TRowSet::PageRows + 10; // the oldest rows come with the second page
        InsertTestTasks(db.dm, n, [&](int i) {
            TestTask t;
            t.kind = QString::fromUtf16(c.kind);
            t.title = QStringLiteral("任务") + QString::number(i);
            t.exetype = QStringLiteral("/bin/true");
            return t;
        });
        // Only the oldest and the newest ids get a TaskElsewhere row.
        const qint64 oldest = db.value(QStringLiteral("select min(id) from Task")).toLongLong();
        const qint64 newest = db.value(QStringLiteral("select max(id) from Task")).toLongLong();
        // as the sync makes it
        ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS TaskElsewhere (taskid INTEGER PRIMARY KEY, machine TEXT)")));
        ASSERT_TRUE(db.exec(QStringLiteral("insert into TaskElsewhere values (%1, 'laptop'), (%2, 'laptop')").arg(oldest).arg(newest)));

        TRowSet &rs = db.dm.*c.rows;
        rs.SetSQL(Statements::TabList(0, c.tab));
        rs.Open();
        TTaskGridModel m(rs, TTaskGridModel::TaskColumns());
        m.setMutedForeground(QStringLiteral("grey"));
        // Before any fetchMore, exactly one page has been read.
        ASSERT_EQ(m.rowCount(), TRowSet::PageRows); // still read a page at a time

        // A row counts as muted when ForegroundRole returns a value; setMutedForeground supplies
        // that value for marked rows.
        const auto muted = [&](int row) { return m.index(row, 1).data(Qt::ForegroundRole).isValid(); };
        // Rows come newest first, so row 0 is task n-1; it is marked, and its shown title gets the
        // （其他设备） suffix.
        EXPECT_EQ(m.index(0, 0).data().toString(), QStringLiteral("任务%1（其他设备）").arg(n - 1));
        EXPECT_TRUE(m.isElsewhere(0));
        EXPECT_TRUE(muted(0));
        // Columns 0 and 2 get the same foreground, so the whole row is muted and not just one
        // cell.
        EXPECT_EQ(m.index(0, 0).data(Qt::ForegroundRole), m.index(0, 2).data(Qt::ForegroundRole));
        EXPECT_EQ(m.index(1, 0).data().toString(), QStringLiteral("任务%1").arg(n - 2));
        EXPECT_FALSE(muted(1));
        // the row set, which the editors read, keeps the stored title
        EXPECT_EQ(rs.FieldAsString(0, QStringLiteral("taskname")), QStringLiteral("任务%1").arg(n - 1));

        ModelCheck check(&m); // it reads on, too
        // The loop fetches until canFetchMore turns false, at which point all n rows are present.
        while (m.canFetchMore({}))
            m.fetchMore({});
        ASSERT_EQ(m.rowCount(), n);
        EXPECT_EQ(m.index(n - 1, 0).data().toString(), QStringLiteral("任务0（其他设备）"));
        EXPECT_TRUE(muted(n - 1));
        EXPECT_FALSE(muted(n - 2));
        int marked = 0;
        for (int r = 0; r < n; ++r)
            marked += m.isElsewhere(r);
        // Only the two rows listed in TaskElsewhere are marked.
        EXPECT_EQ(marked, 2);

        // the sync takes the mark back (the task now runs here): a reload shows it plain
        ASSERT_TRUE(db.exec(QStringLiteral("delete from TaskElsewhere where taskid=%1").arg(newest)));
        // Reopen reads TaskElsewhere again: the newest row loses its mark, while the oldest row
        // keeps it.
        rs.Reopen();
        EXPECT_EQ(m.index(0, 0).data().toString(), QStringLiteral("任务%1").arg(n - 1));
        EXPECT_FALSE(muted(0));
        EXPECT_TRUE(muted(n - 1));
    }
}

TEST(TaskGridModel, WithoutTheSyncNothingIsMarked)
{
    // When the table is missing, the model marks no row and gives no foreground, even though a
    // muted colour is set.
    TestDatabase db; // no TaskElsewhere table: this machine never synced
    TestTask t;
    t.kind = QStringLiteral("程序");
    t.exetype = QStringLiteral("/bin/true");
    InsertTestTask(db.dm, t);
    db.dm.ADOExe.SetSQL(Statements::TabList(0, Vocab::TabProgram));
    db.dm.ADOExe.Open();
    TTaskGridModel m(db.dm.ADOExe, TTaskGridModel::TaskColumns());
    m.setMutedForeground(QStringLiteral("grey"));
    ASSERT_EQ(m.rowCount(), 1);
    // The title is never set here, and the first column reads "t".
    EXPECT_EQ(m.index(0, 0).data().toString(), QStringLiteral("t"));
    EXPECT_FALSE(m.index(0, 0).data(Qt::ForegroundRole).isValid());
}
