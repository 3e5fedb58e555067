// Two program data folders in step through one calendar on a real radicale.
#include "RadicaleServer.h"
#include "SyncHelpers.h"

#include "scheduler/ActiveTaskList.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh radicale, since the server is a member, and two sides on its one
// calendar. GTEST_SKIP in SetUp skips the test body when the server did not start.
class SyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.running())
            GTEST_SKIP() << server.skipReason().toStdString();
        a = std::make_unique<SyncSide>(server.calendar());
        b = std::make_unique<SyncSide>(server.calendar());
    }
    // Both sides synced until neither has anything to send.
    void settle()
    {
        // The order a, b, a sends a's changes up, lets b take them and send its own, and then
        // brings b's changes to a. A false DavError means success.
        ASSERT_FALSE(a->sync()) << "a";
        ASSERT_FALSE(b->sync()) << "b";
        ASSERT_FALSE(a->sync()) << "a again";
    }
    RadicaleServer server;
    std::unique_ptr<SyncSide> a, b;
};

TEST_F(SyncTest, CreateChangeAndDeleteTravelBothWays)
{
    a->add(QStringLiteral("交水费"));
    a->add(QStringLiteral("早会"), QStringLiteral("日程"));
    b->add(QStringLiteral("取快递"));
    settle();
    // One stored event for each of the three tasks.
    EXPECT_EQ(server.storedEvents(), 3);
    for (SyncSide *s : {a.get(), b.get()}) {
        EXPECT_EQ(s->count(), 3);
        for (const char *t : {"交水费", "早会", "取快递"})
            EXPECT_EQ(s->count(QStringLiteral("taskname='%1'").arg(QString::fromUtf8(t))), 1) << t;
    }
    EXPECT_EQ(b->db.value(QStringLiteral("select tasktype from Task where taskname='早会'")).toString(), QStringLiteral("日程"));

    // changed on b, deleted on a
    b->advance(60);
    ASSERT_TRUE(b->db.exec(QStringLiteral("update Task set taskname='交电费', tasktemptime='09:30:00' where taskname='交水费'")));
    ASSERT_TRUE(a->db.exec(QStringLiteral("delete from Task where taskname='取快递'")));
    b->engine.NoteLocalChange();
    settle();
    // One more sync of b must still succeed, and the counts below must hold after it.
    ASSERT_FALSE(b->sync());
    EXPECT_EQ(server.storedEvents(), 2);
    for (SyncSide *s : {a.get(), b.get()}) {
        EXPECT_EQ(s->count(), 2);
        EXPECT_EQ(s->count(QStringLiteral("taskname='交电费' and tasktemptime='09:30:00'")), 1);
        EXPECT_EQ(s->count(QStringLiteral("taskname='取快递'")), 0);
    }
    // finishing travels as a state
    ASSERT_TRUE(a->db.exec(QStringLiteral("update Task set stype='1' where taskname='早会'")));
    settle();
    EXPECT_EQ(b->count(QStringLiteral("taskname='早会' and stype='1'")), 1);
    // No conflict was met, so a has no notices.
    EXPECT_TRUE(a->notices.isEmpty()) << a->notices.join('\n').toStdString();
}

TEST_F(SyncTest, IdleSyncIsOneRequest)
{
    // Five tasks give the idle check below something to list.
    for (int i = 0; i < 5; ++i)
        a->add(QStringLiteral("任务%1").arg(i));
    settle();
    for (SyncSide *s : {a.get(), b.get()}) {
        const int before = s->engine.client().requestsSent();
        ASSERT_FALSE(s->sync());
        // Once both sides are settled, a sync with nothing to do costs exactly one request.
        EXPECT_EQ(s->engine.client().requestsSent() - before, 1);
    }
}

// Both sides change one task: the later change stands on both, also when the earlier
// one reached the server first; the side that meets both is told which task.
TEST_F(SyncTest, ConflictLaterChangeWins)
{
    struct Case {
        bool laterOnA;
    };
    // Two rounds that swap which side makes the later change.
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.laterOnA ? "later on a" : "later on b");
        // Deleting on a and settling empties both sides before each round.
        ASSERT_TRUE(a->db.exec(QStringLiteral("delete from Task")));
        settle();
        a->add(QStringLiteral("周会"));
        settle();
        ASSERT_EQ(b->count(QStringLiteral("taskname='周会'")), 1);
        a->notices.clear();
        b->notices.clear();
        SyncSide *early = c.laterOnA ? b.get() : a.get();
        SyncSide *late = c.laterOnA ? a.get() : b.get();
        // Both changes come later than anything before them. With both clocks at 0, early's edit
        // is at 110000 ms and late's at 210000 ms.
        const qint64 base = std::max(a->clockMs, b->clockMs) + 10000;
        early->clockMs = base + 100000;
        ASSERT_TRUE(early->db.exec(QStringLiteral("update Task set tasktemptime='07:00:00' where taskname='周会'")));
        ASSERT_FALSE(early->sync()); // notes its change time
        late->clockMs = base + 200000;
        ASSERT_TRUE(late->db.exec(QStringLiteral("update Task set tasktemptime='11:00:00' where taskname='周会'")));
        // the earlier change reached the server first; the later one still wins
        ASSERT_FALSE(late->sync());
        ASSERT_FALSE(early->sync());
        for (SyncSide *s : {a.get(), b.get()})
            EXPECT_EQ(s->count(QStringLiteral("taskname='周会' and tasktemptime='11:00:00'")), 1);
        ASSERT_EQ(late->notices.size(), 1);
        EXPECT_TRUE(late->notices.first().contains(QStringLiteral("周会"))) << late->notices.first().toStdString();
        // The conflict leaves one event on the server, not two.
        EXPECT_EQ(server.storedEvents(), 1);
    }
}

TEST_F(SyncTest, AcknowledgementStopsTheRingElsewhere)
{
    const qint64 idA = a->add(QStringLiteral("吃药"));
    settle();
    const qint64 idB = b->idOf(QStringLiteral("吃药"));
    ASSERT_GT(idB, 0);
    const QDateTime due(QDate(2026, 12, 11), QTime(0, 0), Qt::UTC); // 08:00 Shanghai
    const QDateTime nextDue = due.addDays(1);
    QSignalSpy acked(&b->engine, &TSyncEngine::acknowledgedElsewhere);
    // a marks the acknowledgement at once; b learns of it only after a has pushed and b has
    // pulled.
    a->engine.Acknowledge(QString::number(idA), due);
    EXPECT_TRUE(a->engine.IsAcknowledged(QString::number(idA), due));
    EXPECT_FALSE(b->engine.IsAcknowledged(QString::number(idB), due));
    ASSERT_FALSE(a->sync());
    ASSERT_FALSE(b->sync());
    ASSERT_EQ(acked.size(), 1);
    EXPECT_EQ(acked[0][0].toString(), QString::number(idB));
    EXPECT_GE(acked[0][1].toDateTime(), due);
    EXPECT_TRUE(b->engine.IsAcknowledged(QString::number(idB), due));
    // The acknowledgement covers that due time only, not the next day's.
    EXPECT_FALSE(b->engine.IsAcknowledged(QString::number(idB), nextDue));
    // the answer causes no change loop: both sides are idle again
    for (SyncSide *s : {a.get(), b.get(), a.get()}) {
        const int before = s->engine.client().requestsSent();
        ASSERT_FALSE(s->sync());
        EXPECT_EQ(s->engine.client().requestsSent() - before, 1);
    }
    EXPECT_EQ(acked.size(), 1);
}

TEST_F(SyncTest, OfflineChangesGoOutLater)
{
    a->add(QStringLiteral("已同步"));
    settle();
    // With the server down, a's edits stay local and its sync fails as Unreachable.
    server.kill();
    a->add(QStringLiteral("离线新建"));
    ASSERT_TRUE(a->db.exec(QStringLiteral("update Task set taskname='离线修改' where taskname='已同步'")));
    const DavError e = a->sync();
    EXPECT_EQ(e.kind, DavFailure::Unreachable);
    EXPECT_EQ(e.text(), QStringLiteral("同步失败：无法连接服务器"));
    EXPECT_EQ(a->engine.statusText(), e.text());
    EXPECT_EQ(a->count(), 2);
    // The restart uses the same port and storage, so settling sends a's offline edits out.
    ASSERT_TRUE(server.start());
    settle();
    EXPECT_EQ(b->count(), 2);
    EXPECT_EQ(b->count(QStringLiteral("taskname in ('离线新建','离线修改')")), 2);
    EXPECT_EQ(server.storedEvents(), 2);
}

// The server's copy changed behind a's back (a's listing does not show it): the PUT
// meets 412, a fetches, and the later change stands: a's sent again, or the server's kept.
TEST_F(SyncTest, PreconditionFailedFetchesMergesAndRetries)
{
    for (const bool localNewer : {true, false}) {
        SCOPED_TRACE(localNewer ? "local newer" : "server newer");
        ASSERT_TRUE(a->db.exec(QStringLiteral("delete from Task")));
        settle();
        a->add(QStringLiteral("体检"));
        settle();
        // whole seconds: LAST-MODIFIED carries no less
        const qint64 t0 = std::max(a->clockMs, b->clockMs) + 10000;
        b->clockMs = t0 + 100000;
        ASSERT_TRUE(b->db.exec(QStringLiteral("update Task set tasktemptime='06:00:00' where taskname='体检'")));
        ASSERT_FALSE(b->sync());
        // a third machine's token already covers b's change; a takes it over
        SyncSide c(server.calendar());
        ASSERT_FALSE(c.sync());
        const QString token = c.db.value(QStringLiteral("select value from SyncState where key='token'")).toString();
        ASSERT_FALSE(token.isEmpty());
        ASSERT_TRUE(a->db.exec(QStringLiteral("update SyncState set value='%1' where key='token'").arg(token)));
        // When localNewer is true, a edits at t0+200 s, after b's t0+100 s; otherwise a edits at
        // t0+50 s, before b.
        a->clockMs = localNewer ? t0 + 200000 : t0 + 50000;
        ASSERT_TRUE(a->db.exec(QStringLiteral("update Task set tasktemptime='12:00:00' where taskname='体检'")));
        a->notices.clear();
        const int before = a->engine.client().requestsSent();
        ASSERT_FALSE(a->sync());
        // listing, PUT (412), GET, and the PUT again when a's change is the later one
        EXPECT_EQ(a->engine.client().requestsSent() - before, localNewer ? 4 : 3);
        ASSERT_FALSE(b->sync());
        const QString expected = localNewer ? QStringLiteral("12:00:00") : QStringLiteral("06:00:00");
        for (SyncSide *s : {a.get(), b.get()})
            EXPECT_EQ(s->count(QStringLiteral("taskname='体检' and tasktemptime='%1'").arg(expected)), 1);
        EXPECT_EQ(server.storedEvents(), 1);
        // a meets both copies, so one notice comes in either case.
        EXPECT_EQ(a->notices.size(), 1);
    }
}

TEST_F(SyncTest, WrongPasswordChangesNothing)
{
    a->add(QStringLiteral("留着"));
    // This side syncs with a wrong password; it must keep its one local task and store nothing. a
    // never syncs in this test.
    SyncSide wrong(server.calendar(), QStringLiteral("alice"), QStringLiteral("falsch"));
    wrong.add(QStringLiteral("本地"));
    const DavError e = wrong.sync();
    EXPECT_EQ(e.kind, DavFailure::Auth);
    EXPECT_EQ(e.text(), QStringLiteral("同步失败：用户名或密码错误"));
    EXPECT_EQ(wrong.count(), 1);
    EXPECT_EQ(server.storedEvents(), 0);
}

TEST_F(SyncTest, ServerKilledMidSyncLosesAndDuplicatesNothing)
{
    // 150 tasks are enough that killing the server after 40 requests cuts the upload partway.
    constexpr int n = 150;
    InsertTestTasks(a->db.dm, n, [](int i) {
        TestTask t;
        t.title = QStringLiteral("批量%1").arg(i);
        t.xhtype = QStringLiteral("3");
        return t;
    });
    bool killed = false;
    bool done = false;
    DavError error;
    QObject::connect(&a->engine, &TSyncEngine::finished, [&](const DavError &e) {
        done = true;
        error = e;
    });
    a->engine.SyncNow();
    WaitFor([&] {
        // The check runs on each poll and kills the server only once.
        if (!killed && a->engine.client().requestsSent() >= 40) {
            server.kill();
            killed = true;
        }
        return done;
    }, 60000);
    ASSERT_TRUE(killed);
    ASSERT_TRUE(done);
    EXPECT_TRUE(error.kind == DavFailure::Unreachable || error.kind == DavFailure::Timeout) << error.detail.toStdString();
    // The failure leaves a's local tasks untouched, and the server holds some but not all of them.
    EXPECT_EQ(a->count(), n);
    const int partly = server.storedEvents();
    EXPECT_GT(partly, 0);
    EXPECT_LT(partly, n);
    ASSERT_TRUE(server.start());
    // After the restart, one sync completes the upload with no duplicates: exactly n events.
    ASSERT_FALSE(a->sync());
    EXPECT_EQ(server.storedEvents(), n);

    // b's first sync loses the server while it downloads: nothing half-applied
    killed = done = false;
    QObject::connect(&b->engine, &TSyncEngine::finished, [&](const DavError &e) {
        done = true;
        error = e;
    });
    b->add(QStringLiteral("b的任务"));
    b->engine.SyncNow();
    WaitFor([&] {
        if (!killed && b->engine.client().requestsSent() >= 3) { // capabilities, listing, first fetch
            server.kill();
            killed = true;
        }
        return done;
    }, 60000);
    ASSERT_TRUE(killed && done);
    EXPECT_TRUE(error) << "the sync must fail";
    // b keeps only its own task; nothing from the cut download was applied.
    EXPECT_EQ(b->count(), 1);
    ASSERT_TRUE(server.start());
    settle();
    EXPECT_EQ(server.storedEvents(), n + 1);
    EXPECT_EQ(a->count(), n + 1);
    EXPECT_EQ(b->count(), n + 1);
    // The number of distinct names equals n + 1, so no task was duplicated on b.
    EXPECT_EQ(b->db.value(QStringLiteral("select count(distinct taskname) from Task")).toInt(), n + 1);
}

// A calendar that comes back empty after it held tasks deletes nothing without a yes.
TEST_F(SyncTest, EmptyServerCalendarIsAskedAbout)
{
    // Both answers are tried, each on a freshly recreated calendar.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        server.recreateCalendar();
        SyncSide side(server.calendar());
        side.add(QStringLiteral("一"));
        side.add(QStringLiteral("二"));
        ASSERT_FALSE(side.sync());
        ASSERT_FALSE(side.sync()); // its token now names the full calendar
        ASSERT_EQ(server.storedEvents(), 2);
        // Recreating the calendar empties it and drops its sync tokens.
        server.recreateCalendar();
        int asked = -1;
        // The side is asked with the number of tasks it would delete, 2 here.
        side.engine.setConfirmEmpty([&](int n, std::function<void(bool)> answer) {
            asked = n;
            QTimer::singleShot(10, [answer, yes] { answer(yes); }); // answered later, as a box would
        });
        ASSERT_FALSE(side.sync());
        EXPECT_EQ(asked, 2);
        // A yes deletes both tasks everywhere; a no keeps them and sends them back up, so the
        // server holds 2 again.
        EXPECT_EQ(side.count(), yes ? 0 : 2);
        EXPECT_EQ(server.storedEvents(), yes ? 0 : 2);
    }
}

// 程序 and 关机 tasks travel, but only the machine that made them runs them.
TEST_F(SyncTest, ProgramAndShutdownRunOnlyWhereMade)
{
    a->add(QStringLiteral("备份"), QStringLiteral("程序"));
    a->add(QStringLiteral("下班关机"), QStringLiteral("关机"));
    a->add(QStringLiteral("提醒"));
    settle();
    // All three tasks reach b as active (stype '0').
    EXPECT_EQ(b->count(QStringLiteral("stype='0'")), 3);
    // b lists the 程序 and 关机 tasks in TaskElsewhere; a, where they were made, lists none.
    EXPECT_EQ(b->count(QStringLiteral("id in (select taskid from TaskElsewhere)")), 2);
    EXPECT_EQ(a->count(QStringLiteral("id in (select taskid from TaskElsewhere)")), 0);
    // Builds the list of active tasks from the side's database and returns their kinds sorted for
    // comparison.
    const auto activeKinds = [](SyncSide &s) {
        TActiveTaskList list;
        list.AddMaingrid(s.db.dm);
        QStringList kinds;
        for (const auto &row : list.rows())
            kinds << row[TActiveTaskList::ColKind];
        kinds.sort();
        return kinds;
    };
    EXPECT_EQ(activeKinds(*a), (QStringList{QStringLiteral("关机"), QStringLiteral("程序"), QStringLiteral("闹钟")}));
    EXPECT_EQ(activeKinds(*b), QStringList{QStringLiteral("闹钟")});
    // a's own tasks stay runnable there after the round trip
    ASSERT_FALSE(a->sync());
    // After another round trip, a's own three tasks are still active there.
    EXPECT_EQ(a->count(QStringLiteral("stype='0'")), 3);
}

} // namespace

int main(int argc, char **argv)
{
    // QCoreApplication is enough because these tests build no widgets.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
