/*
 * Tests the alert actions: the delay tables and heading texts, finishing and postponing reminders
 * and shutdowns, answering missed alerts, and starting the alert sound. Ctx gives each test a
 * database and active-task list at a fixed moment. It adds tasks, records which tab each answer
 * asks to reload, and reads fields back with SQL. In these checks, stype '0' marks an active task
 * and '1' a finished one.
 */
#include "alerts/AlertActions.h"
#include "platform/MediaPlayer.h"
#include "alerts/MissedActions.h"
#include "data/DataUnit.h"
#include "services/AppContext.h"
#include "platform/Clock.h"
#include "platform/Shell.h"
#include "scheduler/ActiveTaskList.h"
#include "support/TestContext.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
// Fixture whose clock is set ten seconds after the 08:30:00 due time that alarm() gives each task.
struct Ctx : TestContext {
    QList<int> reloadedTabs; // the tabs the answers asked to reload
    Ctx() : TestContext({.now = QDateTime(QDate(2026, 12, 13), QTime(8, 30, 10))}) {} // a Sunday
    // Hands the answer back unchanged so it can be tested inside EXPECT, and records the reload
    // tab when one was asked for.
    Alerts::TAnswer answered(Alerts::TAnswer a)
    {
        if (a.changedTab >= 0)
            reloadedTabs << a.changedTab;
        return a;
    }
    // Reloads the active list after the insert so it sees the new row. The id comes back as text,
    // the form the actions take it in.
    QString add(const TestTask &t)
    {
        const qint64 id = InsertTestTask(dm, t);
        list.AddMaingrid(dm);
        return QString::number(id);
    }
    QSqlDatabase db() { return QSqlDatabase::database(dm.ADOConnection1.connectionName()); }
    QString field(const QString &sql)
    {
        QSqlQuery q(db());
        q.exec(sql);
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    int count(const QString &where) { return field(QStringLiteral("select count(*) from Task where ") + where).toInt(); }
    // Makes every later insert into Task abort, to test what a failed write leaves behind.
    void failInserts()
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QStringLiteral("create trigger nocopy before insert on Task begin select raise(abort, 'full'); end")));
    }
};

// A task due today at 08:30:00. code is the xhtype: here "1" behaves as a one-shot, and "3" and
// "4" as repeating.
TestTask alarm(const char *code, const QString &title = QStringLiteral("起床"))
{
    TestTask t;
    t.title = title;
    t.memo = QStringLiteral("该起床了");
    t.xhtype = QString::fromLatin1(code);
    t.date = QStringLiteral("2026-12-13");
    t.time = QStringLiteral("08:30:00");
    return t;
}
} // namespace

TEST(AlertTexts, HeadingLinesDelaysAndCountdown)
{
    EXPECT_EQ(Alerts::DelayEntries(), (QStringList{"5分钟", "10分钟", "30分钟", "1小时", "2小时", "5小时", "8小时", "12小时",
                                                  "1天", "2天", "5天", "1周"}));
    // Five minutes up to one week. Index 0 gives 300 seconds, and any index outside 0 to 11 gives
    // -1.
    const qint64 secs[] = {300, 600, 1800, 3600, 7200, 18000, 28800, 43200, 86400, 172800, 432000, 604800};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Alerts::DelaySeconds(i), secs[i]);
    EXPECT_EQ(Alerts::DelaySeconds(-1), -1);
    EXPECT_EQ(Alerts::DelaySeconds(12), -1);
    EXPECT_EQ(Alerts::KindOfHeading(QStringLiteral("[闹钟]起床")), QStringLiteral("闹钟"));
    EXPECT_EQ(Alerts::KindOfHeading(QStringLiteral("[计时]考试")), QStringLiteral("计时"));
    EXPECT_EQ(Alerts::KindOfHeading(QStringLiteral("[关机]x")), QString());
    // Only the leading bracket counts: a shutdown heading gives no reminder kind even with a later
    // [闹钟].
    EXPECT_EQ(Alerts::KindOfHeading(QStringLiteral("[日程]周会[闹钟]")), QStringLiteral("日程")); // the stored kind leads
    EXPECT_EQ(Alerts::KindOfHeading(QStringLiteral("[关机]周会[闹钟]")), QString());
    EXPECT_EQ(Alerts::TitleOfHeading(QStringLiteral("[日程]开会 [闹钟]")), QStringLiteral("开会 [闹钟]"));
    EXPECT_EQ(Alerts::DueTextOfLine(Alerts::SecondLine(QStringLiteral("阳历"), QStringLiteral("每天 08:30:00"))),
              QStringLiteral(" 每天 08:30:00"));
    EXPECT_EQ(Alerts::ShutdownCountText(60), QStringLiteral("如果 60 秒内你没有做出选择,系统将默认选择\"立即关机\"！"));
    // Index 0 is five minutes: 23:58 plus 300 seconds crosses into the new year at 00:03.
    EXPECT_EQ(Alerts::DelayedMoment(QDateTime(QDate(2026, 12, 31), QTime(23, 58, 0)), 0),
              QDateTime(QDate(2027, 1, 1), QTime(0, 3, 0)));
}

TEST(ReminderDone, OneShotIsFinishedAndReloadedRecurringIsLeftAlone)
{
    Ctx c;
    // The repeating alarm stays active, so both tasks still count, and no tab is reloaded.
    const QString daily = c.add(alarm("3"));
    TestTask sched = alarm("1", QStringLiteral("开会"));
    sched.kind = QStringLiteral("日程");
    const QString once = c.add(sched);

    EXPECT_TRUE(c.answered(Alerts::FinishReminder(c.ctx, QStringLiteral("[闹钟]起床"), daily, QStringLiteral("3"))));
    EXPECT_EQ(c.count(QStringLiteral("stype='0'")), 2);
    EXPECT_TRUE(c.reloadedTabs.isEmpty());

    // The one-shot schedule is finished, leaves the active list, and tab 0 (schedules) is
    // reloaded.
    EXPECT_TRUE(c.answered(Alerts::FinishReminder(c.ctx, QStringLiteral("[日程]开会"), once, QStringLiteral("1"))));
    EXPECT_EQ(c.field(QStringLiteral("select stype from Task where id=") + once), QStringLiteral("1"));
    EXPECT_FALSE(c.list.containsId(once));
    EXPECT_EQ(c.reloadedTabs, QList<int>{0});

    // A hand-edited id is refused before any statement; the window stays open.
    EXPECT_FALSE(Alerts::FinishReminder(c.ctx, QStringLiteral("[日程]开会"), QStringLiteral("1 or 1=1"), QStringLiteral("1")));
    // The refused id changed nothing, so the daily alarm is still the one active task.
    EXPECT_EQ(c.count(QStringLiteral("stype='0'")), 1);
}

// Index 11 is one week from now, 08:30:10, which gives 2026-12-20 08:30:10. The apostrophe in the
// title must survive the insert.
TEST(ReminderPostpone, AWeekOnAOneShotAlarmReplacesItWithACopyThatShowsItsNewTime)
{
    Ctx c;
    TestTask t = alarm("1");
    t.title = QStringLiteral("O'Brien 起床");
    const QString id = c.add(t);
    ASSERT_TRUE(c.answered(Alerts::PostponeReminder(c.ctx, QStringLiteral("[闹钟]O'Brien 起床"),
                                                QStringLiteral("该起床了"), id, QStringLiteral("1"), 11)));
    // Tab 1 holds alarms, so postponing an alarm reloads tab 1.
    EXPECT_EQ(c.reloadedTabs, QList<int>{1});
    EXPECT_EQ(c.field(QStringLiteral("select stype from Task where id=") + id), QStringLiteral("1"));
    QSqlQuery q(c.db());
    q.exec(QStringLiteral("select tasktype,taskname,taskmemo,taskdate,tasktime,tasktimetype,xhtype,tasktemptime,stype "
                          "from Task where id<>") + id);
    ASSERT_TRUE(q.next());
    const QStringList got = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                             q.value(6).toString(), q.value(7).toString(), q.value(8).toString()};
    // The copy has the full due moment in tasktime, the time alone in tasktemptime, the solar
    // calendar, xhtype "1" and stype "0".
    EXPECT_EQ(got, (QStringList{"闹钟", "O'Brien 起床", "该起床了", "2026-12-20", "2026-12-20 08:30:10", "阳历", "1",
                                "08:30:10", "0"}));
    EXPECT_FALSE(q.next());
    ASSERT_EQ(c.list.ActiveTaskCount(), 1);
    // The active list now holds only the copy, with its new time.
    EXPECT_EQ(c.list.row(0)[TActiveTaskList::ColTaskTime], QStringLiteral("2026-12-20 08:30:10"));
}

// Index 1 is ten minutes: 08:30:10 plus 600 seconds is 08:40:10. The lunar repeating original
// stays active beside a solar copy.
TEST(ReminderPostpone, RecurringAndLunarTasksKeepTheirScheduleAndGainASolarCopy)
{
    Ctx c;
    TestTask t = alarm("4");
    t.calendar = QStringLiteral("农历");
    const QString id = c.add(t);
    ASSERT_TRUE(Alerts::PostponeReminder(c.ctx, QStringLiteral("[闹钟]起床"), QString(), id, QStringLiteral("4"), 1));
    EXPECT_EQ(c.count(QStringLiteral("stype='0'")), 2);
    EXPECT_EQ(c.field(QStringLiteral("select tasktimetype||' '||tasktemptime from Task where id<>") + id),
              QStringLiteral("阳历 08:40:10"));
}

TEST(ReminderPostpone, AFailedInsertLeavesTheOriginalActive)
{
    Ctx c;
    const QString id = c.add(alarm("1"));
    c.failInserts();
    // Neither kind of postpone may finish the original when its copy cannot be written.
    EXPECT_FALSE(c.answered(Alerts::PostponeReminder(c.ctx, QStringLiteral("[闹钟]起床"), QString(), id, QStringLiteral("1"), 0)));
    EXPECT_FALSE(c.answered(Alerts::PostponeShutdown(c.ctx, QStringLiteral("[关机]起床"), id, QStringLiteral("1"), 0)));
    EXPECT_EQ(c.count(QStringLiteral("stype='0'")), 1);
    // One row in all, so no copy got in.
    EXPECT_EQ(c.count(QStringLiteral("1=1")), 1);
    EXPECT_TRUE(c.reloadedTabs.isEmpty());
    // No delay chosen (or a heading of no reminder kind): nothing is written.
    EXPECT_FALSE(Alerts::PostponeReminder(c.ctx, QStringLiteral("[闹钟]起床"), QString(), id, QStringLiteral("1"), -1));
    // A heading with no bracketed kind gives false before anything is written.
    EXPECT_FALSE(Alerts::PostponeReminder(c.ctx, QStringLiteral("起床"), QString(), id, QStringLiteral("1"), 0));
}

TEST(ShutdownActions, CancelFinishesOneShotPostponeCopiesWithoutContentRunUsesTheShell)
{
    Ctx c;
    TestTask off = alarm("1", QStringLiteral("下班"));
    off.kind = QStringLiteral("关机");
    off.memo = QString();
    const QString once = c.add(off);
    off.xhtype = QStringLiteral("3");
    off.title = QStringLiteral("每晚");
    const QString daily = c.add(off);

    // A repeating shutdown stays active when finished.
    EXPECT_TRUE(c.answered(Alerts::FinishShutdown(c.ctx, daily, QStringLiteral("3"))));
    EXPECT_EQ(c.count(QStringLiteral("stype='0'")), 2);
    EXPECT_TRUE(c.answered(Alerts::FinishShutdown(c.ctx, once, QStringLiteral("1"))));
    EXPECT_EQ(c.field(QStringLiteral("select stype from Task where id=") + once), QStringLiteral("1"));
    // Tab 3 holds shutdowns; only the one-shot reloaded it.
    EXPECT_EQ(c.reloadedTabs, QList<int>{3});

    ASSERT_TRUE(Alerts::PostponeShutdown(c.ctx, QStringLiteral("[关机]每晚"), daily, QStringLiteral("3"), 1));
    // The copy is a one-shot at now plus ten minutes with an empty memo, and the repeating
    // original stays active.
    EXPECT_EQ(c.field(QStringLiteral("select taskname||'|'||ifnull(taskmemo,'')||'|'||tasktime||'|'||xhtype from Task "
                                     "where id>") + daily),
              QStringLiteral("每晚||2026-12-13 08:40:10|1"));
    EXPECT_EQ(c.field(QStringLiteral("select stype from Task where id=") + daily), QStringLiteral("0"));

    Alerts::RunShutdown(c.ctx);
    // One shell call, naming the program's folder.
    EXPECT_EQ(c.shell.calls, QStringList{"shutdown " + c.dir.path()});
}

TEST(MissedAnswers, DoneFinishesOneShotsOfEveryKindWithoutRunningThem)
{
    Ctx c;
    struct Case {
        const char16_t *kind;
        const char *code;
        int tab; // the tab asked to reload; -1 none
        const char *stype;
    } cases[] = {
        {u"闹钟", "1", 1, "1"}, {u"日程", "1", 0, "1"}, {u"计时", "1", 4, "1"}, {u"程序", "1", 2, "1"},
        {u"关机", "1", 3, "1"}, {u"闹钟", "3", -1, "0"}, {u"计时", "3", -1, "0"},
    };
    // Each case is added and must be the only task missed in the last hour before it is finished.
    // Afterwards it is set finished by hand, so the next round collects only its own task.
    for (const Case &k : cases) {
        TestTask t = alarm(k.code);
        t.kind = QString::fromUtf16(k.kind);
        t.memo = QStringLiteral("/bin/true");
        const QString id = c.add(t);
        const auto missed = Missed::Collect(c.list.rows(), c.clock.now().addSecs(-3600), c.clock.now());
        ASSERT_EQ(missed.size(), 1) << k.code;
        c.reloadedTabs.clear();
        EXPECT_TRUE(c.answered(Alerts::FinishMissed(c.ctx, missed[0])));
        // Only one-shots reload a tab, and each kind has its own tab; repeating tasks reload none.
        EXPECT_EQ(c.reloadedTabs, k.tab < 0 ? QList<int>{} : QList<int>{k.tab}) << k.code;
        EXPECT_EQ(c.field(QStringLiteral("select stype from Task where id=") + id), QString::fromLatin1(k.stype));
        c.field(QStringLiteral("update Task set stype='1' where id=") + id);
        c.list.AddMaingrid(c.dm);
    }
    EXPECT_TRUE(c.shell.calls.isEmpty()); // nothing is started or shut down late
}

// Index 0 counts from now, not from the due time: 08:30:10 plus 300 seconds is 08:35:10.
TEST(MissedAnswers, PostponeMakesAOneShotCopyOfTheSameKind)
{
    Ctx c;
    struct Case {
        const char16_t *kind;
        const char *code, *memo;
        const char *copy; // kind|title|memo|tasktime|xhtype of the copy; nullptr: nothing written
        const char *originalStype;
        int tab;
    } cases[] = {
        {u"闹钟", "1", "该起床了", "闹钟|起床|该起床了|2026-12-13 08:35:10|1", "1", 1},
        {u"日程", "3", "开会", "日程|起床|开会|2026-12-13 08:35:10|1", "0", 0},
        {u"关机", "1", "", "关机|起床||2026-12-13 08:35:10|1", "1", 3},
        {u"程序", "1", "/usr/bin/backup", "程序|起床|/usr/bin/backup|2026-12-13 08:35:10|1", "1", 2},
        {u"程序", "1", "", nullptr, "0", -1}, // no file to start later
    };
    for (const Case &k : cases) {
        TestTask t = alarm(k.code);
        t.kind = QString::fromUtf16(k.kind);
        t.memo = QString::fromUtf8(k.memo);
        const QString id = c.add(t);
        const auto missed = Missed::Collect(c.list.rows(), c.clock.now().addSecs(-3600), c.clock.now());
        ASSERT_EQ(missed.size(), 1);
        c.reloadedTabs.clear();
        // The answer is false exactly when no copy is written, as for a program task with no file.
        EXPECT_EQ(bool(c.answered(Alerts::PostponeMissed(c.ctx, missed[0], 0))), k.copy != nullptr);
        EXPECT_EQ(c.field(QStringLiteral("select tasktype||'|'||taskname||'|'||ifnull(taskmemo,'')||'|'||tasktime||'|'||xhtype "
                                         "from Task where id>") + id),
                  k.copy ? QString::fromUtf8(k.copy) : QStringLiteral("<none>"));
        EXPECT_EQ(c.field(QStringLiteral("select stype from Task where id=") + id), QString::fromLatin1(k.originalStype));
        EXPECT_EQ(c.reloadedTabs, k.tab < 0 ? QList<int>{} : QList<int>{k.tab});
        // Emptying the table keeps the id> query of the next round from seeing this round's copy.
        c.field(QStringLiteral("delete from Task"));
        c.list.AddMaingrid(c.dm);
    }
}

// A missing file and a folder start nothing. An existing file gives Close, File, Open and Play, in
// that order.
TEST(AlertSound, StartsOnlyAnExistingFile)
{
    FakePlayer p;
    TestProgramDir dir;
    Alerts::StartAlertSound(&p, dir.file(QStringLiteral("Music/none.wav")));
    Alerts::StartAlertSound(&p, dir.file(QStringLiteral("Music")));
    EXPECT_TRUE(p.calls.isEmpty());
    dir.writeFile(QStringLiteral("Music/a.wav"), "RIFF");
    Alerts::StartAlertSound(&p, dir.file(QStringLiteral("Music/a.wav")));
    const QString a = dir.file(QStringLiteral("Music/a.wav"));
    EXPECT_EQ(p.calls, (QStringList{"Close", "File " + a, "Open", "Play " + a}));
}
