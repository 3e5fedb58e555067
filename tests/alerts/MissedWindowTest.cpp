/*
 * Drives a main window through timer ticks under a fixed test clock and a recording shell,
 * checking the missed-reminders window, the LastWatched mark and the overdue look of the task
 * grids. The App fixture starts the clock at 2026-12-11 20:00:00, can seed a LastWatched mark in
 * the user's data folder, and builds and wires a TMainForm. Tests insert tasks with add, move the
 * clock, call CheckTimerTimer as one tick, then read results back. They read the Task table
 * through stype, the config file through mark, and the missed grid through listed.
 */
#include "alerts/MissedUnit.h"
#include "app/ProgramWiring.h"
#include "data/DataUnit.h"
#include "config/MainConfig.h"
#include "mainwindow/MainUnit.h"
#include "platform/Clock.h"
#include "platform/Shell.h"
#include "scheduler/ActiveTaskList.h"
#include "scheduler/Overdue.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QTimer>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Every test date falls in December 2026 and only day and time vary, so at(11, 20, 0, 0) is the
// fixture's starting instant.
QDateTime at(int d, int h, int m, int s) { return QDateTime(QDate(2026, 12, d), QTime(h, m, s)); }

// A main window over its own program folder (and, apart, its own data folder); the
// clock stands at 2026-12-11 20:00:00.
struct App : TestContext {
    std::unique_ptr<TestProgramDir> data; // the data folder when apart from the program's
    std::unique_ptr<TMainForm> form;

    enum Folders { Together, Apart };
    // The mark file is written before the vars and form are built, so it is already in place for
    // the first tick. An empty lastWatched writes no file, which the tests treat as a first run.
    explicit App(const QString &lastWatched = QString(), Folders folders = Together)
        : TestContext({.now = at(11, 20, 0, 0), .openDatabase = false})
    {
        if (folders == Apart)
            data = std::make_unique<TestProgramDir>();
        if (!lastWatched.isEmpty())
            userDir().writeFile(QStringLiteral("Config/MainConfig.ini"),
                                QByteArray("[System]\r\nLastWatched=") + lastWatched.toUtf8() + "\r\n");
        // When folders are together the data path is passed empty, and the mark then lives in the
        // program folder itself.
        ctx.vars = LoadMainVars(dir.path(), data ? data->path() : QString());
        form = std::make_unique<TMainForm>(ctx);
        WireMainForm(ctx, *form);
        // The form's EndMessageLoop is replaced with a lambda that does nothing.
        form->EndMessageLoop = [] {};
    }
    QString add(const char16_t *kind, const char16_t *title, const char *code, const char *date, const char *time,
                const char *memo = "")
    {
        TestTask t;
        t.kind = QString::fromUtf16(kind);
        t.title = QString::fromUtf16(title);
        t.xhtype = QString::fromLatin1(code);
        t.date = QString::fromLatin1(date);
        t.time = QString::fromLatin1(time);
        t.tasktime = t.date + QLatin1Char(' ') + t.time;
        t.memo = QString::fromUtf8(memo);
        // Ids follow insertion order, and the first test relies on this to find the copy made by a
        // deferral.
        const qint64 id = InsertTestTask(dm, t);
        form->AddMaingrid();
        // Each of the five tabs is reloaded with state 0 so the grids show the new row. The last
        // test uses state 1 as the finished filter.
        for (int k = 0; k <= 4; ++k)
            form->tab(k)->ListState(0);
        return QString::number(id);
    }
    QString stype(const QString &id)
    {
        QSqlQuery q(QSqlDatabase::database(dm.ADOConnection1.connectionName()));
        q.exec(QStringLiteral("select stype from Task where id=") + id);
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    // Both the constructor and mark() go through this, so the mark is only seeded and read where
    // the user's data lives.
    const TestProgramDir &userDir() const { return data ? *data : dir; }
    QString mark() const { return ReadMainConfig(userDir().path(), QStringLiteral("System"), QStringLiteral("LastWatched"), {}); }
    TMissedForm *missed() const { return form->findChild<TMissedForm *>(QStringLiteral("MissedForm")); }
    QStringList listed() const
    {
        QStringList out;
        if (TMissedForm *f = missed())
            for (int r = 0; r < f->MissedGrid->rowCount(); ++r)
                out << f->MissedGrid->item(r, 0)->text() + QLatin1Char('|') + f->MissedGrid->item(r, 1)->text()
                        + QLatin1Char('|') + f->MissedGrid->item(r, 2)->text();
        return out;
    }
};
} // namespace

TEST(MissedWindow, AtStartUpListsWhatFellDueSinceTheLastWatchedSecondAndRunsNothingLate)
{
    // With the mark at 08:00 and the clock at 20:00, the startup tick covers a twelve-hour gap.
    App app(QStringLiteral("2026-12-11 08:00:00"));
    const QString alarm = app.add(u"闹钟", u"起床", "1", "2026-12-11", "09:00:00");
    const QString off = app.add(u"关机", u"下班", "1", "2026-12-11", "10:00:00");
    const QString exe = app.add(u"程序", u"备份", "1", "2026-12-11", "11:00:00", "/usr/bin/backup");
    const QString daily = app.add(u"日程", u"晨会", "3", "2026-12-01", "12:00:00");
    const QString later = app.add(u"闹钟", u"明天", "1", "2026-12-12", "09:00:00");
    app.add(u"关机", u"每晚", "3", "2026-12-01", "19:00:00");

    app.form->CheckTimerTimer();
    TMissedForm *f = app.missed();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->isModal());
    EXPECT_FALSE(QApplication::activeModalWidget());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("错过的提醒"));
    EXPECT_EQ(f->Button1->text(), QStringLiteral("完成"));
    EXPECT_EQ(f->Button3->text(), QStringLiteral("延时"));
    EXPECT_EQ(f->Button4->text(), QStringLiteral("关闭"));
    EXPECT_EQ(f->sComboBox1->count(), 12);
    EXPECT_EQ(app.listed(), (QStringList{"[闹钟]起床|阳历|2026-12-11 09:00:00", "[关机]下班|阳历|2026-12-11 10:00:00",
                                         "[程序]备份|阳历|2026-12-11 11:00:00", "[日程]晨会|阳历|2026-12-01 12:00:00"}));
    // No shell call was made, so the program task's memo "/usr/bin/backup" was not run on
    // start-up.
    EXPECT_TRUE(app.shell.calls.isEmpty());
    // The mark moves to the clock's current second on the same tick that opens the window.
    EXPECT_EQ(app.mark(), QStringLiteral("2026-12-11 20:00:00"));

    // 延时 on the alarm alone: a copy five minutes on, the original finished.
    f->MissedGrid->clearSelection();
    f->MissedGrid->selectRow(0);
    f->sComboBox1->setCurrentIndex(0);
    QTest::mouseClick(f->Button3, Qt::LeftButton);
    EXPECT_EQ(app.stype(alarm), QStringLiteral("1"));
    EXPECT_EQ(app.listed().size(), 3);
    // Ids run alarm, off, exe, daily, later and 每晚, so later+1 is 每晚 and later+2 is the next
    // insert, the deferred copy.
    EXPECT_TRUE(app.list.containsId(QString::number(later.toInt() + 2))); // the copy

    EXPECT_TRUE(f->MissedGrid->selectionModel()->selectedRows().isEmpty()); // the rest waits for a choice

    // 完成 on the rest: the shutdown and the program are finished without running; the
    // recurring entry stays as it is.
    f->MissedGrid->selectAll();
    // Button1 is 完成, pressed here with every remaining row selected.
    QTest::mouseClick(f->Button1, Qt::LeftButton);
    EXPECT_EQ(app.stype(off), QStringLiteral("1"));
    EXPECT_EQ(app.stype(exe), QStringLiteral("1"));
    EXPECT_EQ(app.stype(daily), QStringLiteral("0"));
    EXPECT_EQ(app.stype(later), QStringLiteral("0"));
    EXPECT_TRUE(f->items().isEmpty());
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(app.form->tab(2)->grid()->model()->rowCount(), 0); // the tabs were reloaded
    EXPECT_EQ(app.form->tab(3)->grid()->model()->rowCount(), 1);
    EXPECT_TRUE(app.shell.calls.isEmpty());
}

TEST(MissedWindow, AFirstRunListsOneShotsOnlyAndShortGapsNothing)
{
    // No mark was seeded, so this is a first run, where only the one-shot task is listed.
    App app;
    app.add(u"闹钟", u"起床", "1", "2026-12-11", "09:00:00");
    app.add(u"闹钟", u"每天", "3", "2026-12-11", "09:00:00");
    app.form->CheckTimerTimer();
    EXPECT_EQ(app.listed(), QStringList{"[闹钟]起床|阳历|2026-12-11 09:00:00"});
    EXPECT_EQ(app.mark(), QStringLiteral("2026-12-11 20:00:00"));
    app.missed()->Button4->click();
    app.clock.advanceSecs(60); // caught up by the tick itself
    app.form->CheckTimerTimer();
    EXPECT_FALSE(app.missed()->isVisible());
    // Sixty seconds on, the tick itself writes 20:01:00, and the closed window stays hidden.
    EXPECT_EQ(app.mark(), QStringLiteral("2026-12-11 20:01:00"));
    app.clock.advanceSecs(30);
    app.form->CheckTimerTimer();
    EXPECT_EQ(app.mark(), QStringLiteral("2026-12-11 20:01:00")); // at most once a minute
    app.form->QuitProgram();
    EXPECT_EQ(app.mark(), QStringLiteral("2026-12-11 20:01:30")); // and at exit
}

// A package install: the program folder is shared (and may hold a stale mark an earlier
// version or another user left there); the mark is read and written in the user's own
// data folder only.
TEST(MissedWindow, TheWatchMarkLivesInTheDataFolderApartFromTheProgramFolder)
{
    App app(QStringLiteral("2026-12-11 08:00:00"), App::Apart);
    const QByteArray stale = "[System]\r\nLastWatched=2026-12-11 19:59:00\r\n";
    // If this stale 19:59 mark were read, the gap would be 19:59 to 20:00 and the 09:00 daily
    // would not be listed. Only the data folder's 08:00 mark lets it show.
    app.dir.writeFile(QStringLiteral("Config/MainConfig.ini"), stale);
    app.add(u"闹钟", u"每天", "3", "2026-12-01", "09:00:00");
    app.form->CheckTimerTimer();
    EXPECT_EQ(app.listed(), QStringList{"[闹钟]每天|阳历|2026-12-01 09:00:00"});
    EXPECT_EQ(app.mark(), QStringLiteral("2026-12-11 20:00:00"));
    app.clock.advanceSecs(30);
    app.form->CheckTimerTimer();
    app.form->QuitProgram();
    EXPECT_EQ(app.mark(), QStringLiteral("2026-12-11 20:00:30"));
    // The program folder's file is left byte for byte as it was written.
    EXPECT_EQ(app.dir.readFile(QStringLiteral("Config/MainConfig.ini")), stale);
}

TEST(MissedWindow, GapsDuringARunJoinTheOneOpenWindow)
{
    App app;
    app.form->CheckTimerTimer();
    // Nothing fell due on the first tick, so no TMissedForm child exists yet.
    EXPECT_FALSE(app.missed()); // nothing to list: no window at all
    const QString a = app.add(u"闹钟", u"甲", "1", "2026-12-11", "20:05:00");
    app.add(u"闹钟", u"每小时", "2", "2026-12-01", "00:30:00");
    app.clock.set(at(11, 20, 10, 0)); // a suspend
    // The gap from 20:00 to 20:10 holds 甲 at 20:05 but no :30 occurrence of the hourly entry, so
    // only 甲 is listed.
    app.form->CheckTimerTimer();
    ASSERT_TRUE(app.missed());
    EXPECT_EQ(app.listed(), QStringList{"[闹钟]甲|阳历|2026-12-11 20:05:00"});

    app.missed()->MissedGrid->clearSelection(); // the user's choice is kept as rows join
    app.add(u"计时", u"乙", "1", "2026-12-11", "22:00:00");
    app.clock.set(at(11, 23, 0, 0)); // another, while the window is open
    // From 20:10 to 23:00 the hourly entry fell due at 20:30, 21:30 and 22:30. It joins as one row
    // dated 22:30, next to 乙 at 22:00.
    app.form->CheckTimerTimer();
    // The rows joined the open window rather than a second one.
    EXPECT_EQ(app.form->findChildren<TMissedForm *>().size(), 1);
    EXPECT_EQ(app.listed(), (QStringList{"[闹钟]甲|阳历|2026-12-11 20:05:00", "[计时]乙|阳历|2026-12-11 22:00:00",
                                         "[闹钟]每小时|阳历|2026-12-01 00:30:00"}));
    EXPECT_EQ(app.missed()->items()[2].at, at(11, 22, 30, 0)); // its latest occurrence only
    auto selectedRows = [&] {
        QList<int> rows;
        for (const QModelIndex &i : app.missed()->MissedGrid->selectionModel()->selectedRows())
            rows << i.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    // Rows 1 and 2, which just joined, come in selected, while row 0 keeps the cleared selection
    // the user left.
    EXPECT_EQ(selectedRows(), (QList<int>{1, 2}));

    // A listed task finished elsewhere leaves the list.
    app.missed()->MissedGrid->clearSelection();
    app.missed()->MissedGrid->selectRow(1);
    // The task is finished through the active list, not through the window.
    app.list.FinishTask(app.dm, a);
    EXPECT_EQ(app.listed().size(), 2);
    // After 甲 leaves, 乙 moves up to row 0 and its selection moves with it.
    EXPECT_EQ(selectedRows(), QList<int>{0}); // still 乙

    // The close box is 关闭: the list empties, the tasks stay as they are.
    app.missed()->close();
    EXPECT_FALSE(app.missed()->isVisible());
    EXPECT_TRUE(app.missed()->items().isEmpty());
    // 甲 was finished and the close left 乙 and 每小时 untouched, which makes two active tasks.
    EXPECT_EQ(app.list.ActiveTaskCount(), 2);
}

TEST(MissedWindow, OpensDuringAWaitingModalAlertWithoutBlockingIt)
{
    App app;
    app.form->CheckTimerTimer();
    app.add(u"闹钟", u"甲", "1", "2026-12-11", "20:05:00");
    QDialog alert(app.form.get());
    bool checked = false;
    // A zero-delay timer owned by the alert fires inside exec's own event loop, so the tick runs
    // while the modal dialog is waiting.
    QTimer::singleShot(0, &alert, [&] {
        QApplication::setActiveWindow(&alert);
        app.clock.set(at(11, 20, 10, 0)); // the tick inside the alert's own loop finds a gap
        app.form->CheckTimerTimer();
        ASSERT_TRUE(app.missed());
        EXPECT_TRUE(app.missed()->isVisible());
        // The alert stays the active modal widget, and the missed window does not take focus from
        // it.
        EXPECT_EQ(QApplication::activeModalWidget(), &alert);
        EXPECT_NE(QApplication::activeWindow(), app.missed());
        checked = true;
        alert.reject();
    });
    alert.exec();
    // The flag shows the lambda really ran before exec returned.
    EXPECT_TRUE(checked);
}

TEST(OverdueLook, OneShotTasksPastTheirMomentAreMarkedUntilAnswered)
{
    App app;
    const QString id = app.add(u"闹钟", u"起床", "1", "2026-12-11", "19:00:00");
    app.add(u"闹钟", u"每天", "3", "2026-12-11", "19:00:00");
    app.add(u"闹钟", u"明天", "1", "2026-12-12", "07:00:00");
    app.form->CheckTimerTimer();
    // The overdue colour is expected as the foreground of column 0.
    const QColor red(0xC0, 0x50, 0x4D);
    // The same checks run against both the main grid and tab 1's grid, with the due time in column
    // 1 of each.
    auto check = [&](QAbstractItemModel *m, int dueColumn, const char *grid) {
        ASSERT_EQ(m->rowCount(), 3) << grid;
        // newest first: 明天, 每天, 起床
        EXPECT_EQ(m->index(2, dueColumn).data().toString(), QStringLiteral("2026-12-11 19:00:00（已过期）")) << grid;
        EXPECT_EQ(m->index(2, 0).data(Qt::ForegroundRole).value<QColor>(), red) << grid;
        EXPECT_EQ(m->index(1, dueColumn).data().toString(), QStringLiteral("2026-12-11 19:00:00")) << grid;
        // The recurring 19:00 task shares the moment of the one-shot but is not marked and has no
        // foreground colour.
        EXPECT_FALSE(m->index(1, 0).data(Qt::ForegroundRole).isValid()) << grid;
        EXPECT_EQ(m->index(0, dueColumn).data().toString(), QStringLiteral("2026-12-12 07:00:00")) << grid;
    };
    check(Child<QTableView>(*app.form, "MainStringGrid")->model(), 1, "MainStringGrid");
    check(app.form->tab(1)->grid()->model(), 1, "ClockStringGrid");

    // The next day's task turns when its moment has passed.
    app.clock.set(at(12, 7, 0, 1));
    app.form->CheckTimerTimer();
    EXPECT_EQ(Child<QTableView>(*app.form, "MainStringGrid")->model()->index(0, 1).data().toString(),
              QStringLiteral("2026-12-12 07:00:00（已过期）"));

    // Finished: gone from the active lists; the finished filter shows it unmarked.
    app.list.FinishTask(app.dm, id);
    // State 1 switches tab 1 to the finished filter, where the finished task appears.
    app.form->tab(1)->ListState(1);
    QAbstractItemModel *clock = app.form->tab(1)->grid()->model();
    ASSERT_EQ(clock->rowCount(), 1);
    EXPECT_EQ(clock->index(0, 1).data().toString(), QStringLiteral("2026-12-11 19:00:00"));
    // Overdue::Role carries the mark as a flag, and it is false for a finished task.
    EXPECT_FALSE(clock->index(0, 0).data(Overdue::Role).toBool());
}

int main(int argc, char **argv)
{
    // The tests build widgets and dialogs, so a QApplication must exist before any test runs.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
