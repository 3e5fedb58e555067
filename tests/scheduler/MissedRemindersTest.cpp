/*
 * Exercises the missed-reminder and overdue logic against hand-built active-list rows and fixed
 * clock values. Missed::Collect finds occurrences that fell due strictly inside a span, and Merge
 * folds new findings into a listed set. Unwatched derives the span the program did not watch from
 * the last mark, the current time and a start-up flag, and TWatchMark keeps that mark in the main
 * config. Overdue::IsOverdue and OnceMoment judge one-shot tasks, and TOverdueProxy marks those
 * rows in the home list as setNow moves time, raising dataChanged only for rows whose state flips.
 */
#include "calendar/DateCn.h"
#include "data/DataUnit.h"
#include "data/TaskVocabulary.h"
#include "config/MainConfig.h"
#include "scheduler/ActiveTaskList.h"
#include "scheduler/MissedReminders.h"
#include "scheduler/Overdue.h"
#include "support/ModelCheck.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <memory>
#include <gtest/gtest.h>

using Row = TActiveTaskList::Row;

namespace {
// Builds a QDateTime with no time spec, which Qt treats as local time, so every case pins an exact
// second.
QDateTime at(int y, int m, int d, int h, int mi, int s) { return QDateTime(QDate(y, m, d), QTime(h, mi, s)); }

// Builds one row the way TActiveTaskList lists it; the id feeds ColId and the label and memo
// suffixes, so each expected field can be traced back to its row. The task-time column joins date
// and time with one space, and dueText is compared against it later.
Row makeRow(const char16_t *kind, const char *code, const QString &calendar, const QString &date, const char *time,
            int id)
{
    Row r;
    r[TActiveTaskList::ColLabel] = Vocab::TaskLabel(QString::fromUtf16(kind), QStringLiteral("t%1").arg(id));
    r[TActiveTaskList::ColTaskTime] = date + QLatin1Char(' ') + QString::fromLatin1(time);
    r[TActiveTaskList::ColRepeat] = QString::fromLatin1(code);
    r[TActiveTaskList::ColMemo] = QStringLiteral("memo%1").arg(id);
    r[TActiveTaskList::ColTimeText] = QString::fromLatin1(time);
    r[TActiveTaskList::ColId] = QString::number(id);
    r[TActiveTaskList::ColKind] = QString::fromUtf16(kind);
    r[TActiveTaskList::ColCalendar] = calendar;
    r[TActiveTaskList::ColDate] = date;
    return r;
}

// The two calendar texts the rows use; L rows carry DateCn::LunarDateText-style dates such as
// 2020-04L-15 for a leap month.
const QString S = QStringLiteral("阳历");
const QString L = QStringLiteral("农历");
} // namespace

// Span ends are exclusive, so a task due at 08:00:00 or at 20:00:00 is not listed. Only the latest
// occurrence inside the span is reported, as the hourly and daily cases show.
TEST(MissedReminders, CollectsWhatFellDueStrictlyInsideTheSpan)
{
    // 2026-12-11 is a Friday; the span runs from 08:00:00 to 20:00:00, both ends left
    // to the ticks that watched them.
    const QDateTime from = at(2026, 12, 11, 8, 0, 0), to = at(2026, 12, 11, 20, 0, 0);
    // Lunar text of the same day, so the L row with it resolves to 2026-12-11 09:00:00, while the
    // plain solar text under L does not.
    const QString lunarToday = DateCn::LunarDateText(QDate(2026, 12, 11));
    struct Case {
        const char16_t *kind;
        const char *code;
        QString calendar, date;
        const char *time;
        QDateTime expected; // invalid: not listed
    } cases[] = {
        {u"闹钟", "1", S, "2026-12-11", "09:00:00", at(2026, 12, 11, 9, 0, 0)},
        {u"闹钟", "1", S, "2026-12-11", "08:00:00", {}},           // the last watched second
        {u"闹钟", "1", S, "2026-12-11", "20:00:00", {}},           // now: the tick raises it
        {u"闹钟", "1", S, "2026-12-10", "09:00:00", {}},           // before the span
        {u"日程", "1", S, "2026-12-11", "19:59:59", at(2026, 12, 11, 19, 59, 59)},
        {u"程序", "1", S, "2026-12-11", "10:00:00", at(2026, 12, 11, 10, 0, 0)},
        {u"关机", "1", S, "2026-12-11", "11:00:00", at(2026, 12, 11, 11, 0, 0)},
        {u"计时", "1", S, "2026-12-11", "11:30:00", at(2026, 12, 11, 11, 30, 0)},
        {u"关机", "3", S, "2026-12-01", "11:00:00", {}},           // recurring shutdowns and programs come again
        {u"程序", "3", S, "2026-12-01", "11:00:00", {}},
        {u"计时", "3", S, "2026-12-01", "12:00:00", at(2026, 12, 11, 12, 0, 0)},
        {u"计时", "4", S, "2026-12-04", "12:00:00", {}},           // a weekly countdown never reminds
        {u"闹钟", "2", S, "2020-01-01", "03:15:42", at(2026, 12, 11, 19, 15, 42)}, // the latest hour
        {u"闹钟", "2", S, "2020-01-01", "03:00:00", at(2026, 12, 11, 19, 0, 0)},
        {u"日程", "3", S, "2026-12-01", "07:00:00", {}},           // before the span today
        {u"闹钟", "4", S, "2026-12-04", "09:30:00", at(2026, 12, 11, 9, 30, 0)},
        {u"闹钟", "4", S, "2026-12-05", "09:30:00", {}},           // a Saturday
        {u"闹钟", "5", S, "2026-01-11", "09:30:00", at(2026, 12, 11, 9, 30, 0)},
        {u"闹钟", "6", S, "2020-12-11", "09:30:00", at(2026, 12, 11, 9, 30, 0)},
        {u"闹钟", "1", L, lunarToday, "09:00:00", at(2026, 12, 11, 9, 0, 0)},
        {u"闹钟", "1", L, "2026-12-11", "09:00:00", {}},           // a solar text under 农历
        {u"闹钟", "3", S, "2026-12-01", "9:00", {}},               // unreadable rows are skipped
        {u"闹钟", "x", S, "2026-12-11", "09:00:00", {}},
    };
    // Pre-incremented, so ids start at 1 and match makeRow's t1, memo1 and so on.
    int id = 0;
    for (const Case &c : cases) {
        const Row row = makeRow(c.kind, c.code, c.calendar, c.date, c.time, ++id);
        // One row per Collect call, so an unexpected hit can only come from the case being
        // checked.
        const QVector<Missed::TMissed> got = Missed::Collect({row}, from, to);
        // Failure tag naming the case, because the table has no per-case test names.
        const std::string what = QStringLiteral("%1 %2 %3 %4").arg(QString::fromUtf16(c.kind), QString::fromLatin1(c.code), c.date,
                                                                   QString::fromLatin1(c.time)).toStdString();
        if (!c.expected.isValid()) {
            EXPECT_TRUE(got.isEmpty()) << what;
            continue;
        }
        // ASSERT rather than EXPECT, so got[0] is never read from an empty vector.
        ASSERT_EQ(got.size(), 1) << what;
        EXPECT_EQ(got[0].at, c.expected) << what;
        EXPECT_EQ(got[0].id, row[TActiveTaskList::ColId]);
        EXPECT_EQ(got[0].heading, row[TActiveTaskList::ColLabel]);
        EXPECT_EQ(got[0].kind, QString::fromUtf16(c.kind));
        EXPECT_EQ(got[0].calendar, c.calendar);
        EXPECT_EQ(got[0].dueText, row[TActiveTaskList::ColTaskTime]);
        EXPECT_EQ(got[0].content, row[TActiveTaskList::ColMemo]);
        // once() is expected true only for repeat code "1", whatever the kind.
        EXPECT_EQ(got[0].once(), QByteArray(c.code) == "1");
    }
}

// The start 2026-11-01 lies far back, so the seven-day limit decides. 2026-12-04 20:00:00 is
// exactly seven days before 'to' and is listed, while 19:59:59 is not. The monthly row on the 11th
// last fell due 2026-11-11, outside the week. The daily row yields only its latest occurrence,
// 12-10 21:00, and not every day in the week.
TEST(MissedReminders, LooksBackSevenDaysAtMostAndListsOldestFirst)
{
    const QDateTime to = at(2026, 12, 11, 20, 0, 0);
    const QVector<Row> rows = {
        makeRow(u"闹钟", "3", S, "2026-01-01", "21:00:00", 1), // daily: the latest is yesterday's
        makeRow(u"闹钟", "1", S, "2026-12-04", "20:00:00", 2), // exactly seven days back
        makeRow(u"闹钟", "1", S, "2026-12-04", "19:59:59", 3), // a second more
        makeRow(u"闹钟", "5", S, "2026-01-11", "21:00:00", 4), // monthly on the 11th: a month back
        makeRow(u"日程", "5", S, "2026-01-05", "10:00:00", 5),
    };
    const auto got = Missed::Collect(rows, at(2026, 11, 1, 0, 0, 0), to);
    // Results are sorted by occurrence time, not by row order: id 2 (12-04), id 5 (12-05 10:00),
    // id 1 (12-10).
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0].id, QStringLiteral("2"));
    EXPECT_EQ(got[0].at, at(2026, 12, 4, 20, 0, 0));
    EXPECT_EQ(got[1].id, QStringLiteral("5"));
    EXPECT_EQ(got[1].at, at(2026, 12, 5, 10, 0, 0));
    EXPECT_EQ(got[2].id, QStringLiteral("1"));
    EXPECT_EQ(got[2].at, at(2026, 12, 10, 21, 0, 0));

    // An invalid start, an empty span (from equals to) and a reversed span (from five seconds
    // after to) all yield nothing.
    EXPECT_TRUE(Missed::Collect(rows, QDateTime(), to).isEmpty());
    EXPECT_TRUE(Missed::Collect(rows, to, to).isEmpty());
    EXPECT_TRUE(Missed::Collect(rows, to.addSecs(5), to).isEmpty());
}

// Merge keys on id. A newer occurrence replaces the listed one, an older one is ignored, and the
// result is ordered by time, so id 2 at 08:00 precedes id 1 at 10:00.
TEST(MissedReminders, MergeKeepsOneRowPerTaskWithItsLatestOccurrence)
{
    // Only id and at are filled, because Merge is shown to need nothing else.
    auto m = [](const char *id, const QDateTime &t) {
        Missed::TMissed x;
        x.id = QString::fromLatin1(id);
        x.at = t;
        return x;
    };
    QVector<Missed::TMissed> listed{m("1", at(2026, 12, 11, 9, 0, 0))};
    // Id 1 moves from 09:00 to 10:00, and id 2 is added.
    Missed::Merge(listed, {m("1", at(2026, 12, 11, 10, 0, 0)), m("2", at(2026, 12, 11, 8, 0, 0))});
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].id, QStringLiteral("2"));
    EXPECT_EQ(listed[1].at, at(2026, 12, 11, 10, 0, 0));
    // 07:00 is older than the listed 10:00 for id 1, so the list stays as it was.
    Missed::Merge(listed, {m("1", at(2026, 12, 11, 7, 0, 0))});
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[1].at, at(2026, 12, 11, 10, 0, 0));
}

// With an invalid last mark and no start-up flag there is no span. At start-up a span needs at
// least one whole second strictly between last and the current second, so last = cur-1 gives
// nothing and cur-2 leaves cur-1. Without the flag, gaps up to 60 s are left to the tick, and 61 s
// gives a span. A mark after the current time gives nothing.
TEST(MissedReminders, UnwatchedSpanAtStartUpAndAfterLongGaps)
{
    // The 640 ms show that the span's end is now truncated to the whole second, cur.
    const QDateTime now = at(2026, 12, 11, 8, 0, 0).addMSecs(640);
    const QDateTime cur = at(2026, 12, 11, 8, 0, 0);
    struct Case {
        QDateTime last;
        bool startUp;
        bool span;
    } cases[] = {
        {{}, false, false},
        {cur.addSecs(-1), true, false},    // nothing in between
        {cur.addSecs(-2), true, true},     // a quick restart still leaves one second
        {cur.addSecs(10), true, false},    // clock set back
        {cur.addSecs(-60), false, false},  // the tick catches these up
        {cur.addSecs(-61), false, true},
        {cur.addDays(-3), false, true},
        {cur.addSecs(30), false, false},
    };
    for (const Case &c : cases) {
        const Missed::TSpan s = Missed::Unwatched(c.last, now, c.startUp);
        EXPECT_EQ(!s.isEmpty(), c.span) << c.last.toString(Qt::ISODate).toStdString() << " " << c.startUp;
        if (!s.isEmpty()) {
            // The span starts at the mark itself. onceOnly stays false whenever a mark exists.
            EXPECT_EQ(s.from, c.last);
            EXPECT_EQ(s.to, cur);
            EXPECT_FALSE(s.onceOnly);
        }
    }
}

// With no mark at start-up, Unwatched returns a span flagged onceOnly, and Collect then skips
// recurring rows and still applies the seven-day limit. So id 1 at exactly seven days back and the
// one-shot 关机 row id 4 are listed, while the daily id 3 is not.
TEST(MissedReminders, AFirstStartListsOnlyOneShotTasksOfTheLastWeek)
{
    const QDateTime now = at(2026, 12, 11, 20, 0, 0);
    const Missed::TSpan span = Missed::Unwatched({}, now, true);
    ASSERT_FALSE(span.isEmpty());
    EXPECT_TRUE(span.onceOnly);
    const QVector<Row> rows = {
        makeRow(u"闹钟", "1", S, "2026-12-04", "20:00:00", 1),
        makeRow(u"闹钟", "1", S, "2026-12-04", "19:59:59", 2), // more than a week back
        makeRow(u"闹钟", "3", S, "2026-12-01", "09:00:00", 3),
        makeRow(u"关机", "1", S, "2026-12-11", "19:00:00", 4),
    };
    const auto got = Missed::Collect(rows, span);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].id, QStringLiteral("1"));
    EXPECT_EQ(got[1].id, QStringLiteral("4"));
    // A mark one day back at start-up gives a span from 12-10 20:00 without onceOnly. The daily
    // row is listed at 12-11 09:00 and id 4 at 19:00, while ids 1 and 2 fall before the span.
    EXPECT_EQ(Missed::Collect(rows, Missed::Unwatched(now.addDays(-1), now, true)).size(), 2); // 3 and 4
    // A default TSpan is empty and lists nothing.
    EXPECT_TRUE(Missed::Collect(rows, Missed::TSpan{}).isEmpty());
}

// Note writes only when at least 60 s have passed since the stored mark, or when the clock has
// moved back. Save writes without that limit. The text format is yyyy-MM-dd HH:mm:ss.
TEST(MissedReminders, WatchMarkIsWrittenAtMostOnceAMinuteAndAlwaysAtExit)
{
    TestProgramDir dir;
    // Seeded with a comment line, CRLF endings and another key, so the test can check that writing
    // LastWatched leaves them in place.
    dir.writeFile(QStringLiteral("Config/MainConfig.ini"), "; mine\r\n[System]\r\nStyle=air\r\n");
    Missed::TWatchMark mark(dir.path());
    EXPECT_FALSE(mark.Load().isValid());
    const QDateTime t = at(2026, 12, 11, 8, 0, 0);
    auto stored = [&] { return ReadMainConfig(dir.path(), QStringLiteral("System"), QStringLiteral("LastWatched"), {}); };

    EXPECT_TRUE(mark.Note(t));
    EXPECT_EQ(stored(), QStringLiteral("2026-12-11 08:00:00"));
    EXPECT_EQ(mark.Load(), t);
    // 59 s after the stored mark: not written, and Load still returns t.
    EXPECT_FALSE(mark.Note(t.addSecs(59)));
    EXPECT_EQ(mark.Load(), t);
    EXPECT_TRUE(mark.Note(t.addSecs(60)));
    EXPECT_EQ(mark.Load(), t.addSecs(60));
    // An earlier time than the stored one is written at once, even though the gap exceeds a minute
    // backwards.
    EXPECT_TRUE(mark.Note(t.addSecs(-3600))); // clock set back
    // Save writes a mark only one second after the last one, which Note would have refused.
    EXPECT_TRUE(mark.Save(t.addSecs(-3599)));
    EXPECT_EQ(mark.Load(), t.addSecs(-3599));
    EXPECT_TRUE(dir.readFile(QStringLiteral("Config/MainConfig.ini")).startsWith("; mine\r\n[System]\r\n"));
    EXPECT_EQ(ReadMainConfig(dir.path(), QStringLiteral("System"), QStringLiteral("Style"), {}), QStringLiteral("air"));

    // An empty text, a date without time, month 13, an unpadded hour and free text must all load
    // as an invalid mark, not as some default time.
    for (const char *bad : {"", "2026-12-11", "2026-13-11 08:00:00", "2026-12-11 8:00:00", "garbage here"}) {
        WriteMainConfig(dir.path(), QStringLiteral("System"), QStringLiteral("LastWatched"), QString::fromLatin1(bad));
        EXPECT_FALSE(mark.Load().isValid()) << bad;
    }
}

// The fields are stype, xh, calendar, date and time. A task is overdue only when now is strictly
// after its moment, stype is "0" and xh is "1". Unparsable dates, unpadded times and other
// calendar texts give false. Lunar dates resolve through DateCn, including leap months and a lunar
// 2-30 that maps to 2014-03-30.
TEST(Overdue, OneShotTasksWhoseMomentHasPassed)
{
    const QString lunar = DateCn::LunarDateText(QDate(2026, 12, 11));
    struct Case {
        const char *stype, *xh;
        QString calendar, date;
        const char *time;
        QDateTime now;
        bool overdue;
    } cases[] = {
        {"0", "1", S, "2026-12-11", "08:00:00", at(2026, 12, 11, 8, 0, 0), false}, // its own second
        {"0", "1", S, "2026-12-11", "08:00:00", at(2026, 12, 11, 8, 0, 1), true},
        {"0", "1", S, "2026-12-11", "08:00:00", at(2026, 12, 10, 23, 0, 0), false},
        {"1", "1", S, "2026-12-11", "08:00:00", at(2026, 12, 12, 8, 0, 0), false}, // finished
        {"0", "3", S, "2026-12-11", "08:00:00", at(2026, 12, 12, 8, 0, 0), false}, // recurring
        {"0", "1", S, "2026-12-32", "08:00:00", at(2027, 1, 12, 8, 0, 0), false},
        {"0", "1", S, "2026-12-11", "8:00", at(2027, 1, 12, 8, 0, 0), false},
        {"0", "1", QStringLiteral("公历"), "2026-12-11", "08:00:00", at(2027, 1, 12, 8, 0, 0), false},
        {"0", "1", L, lunar, "09:00:00", at(2026, 12, 11, 9, 0, 1), true}, // on the day the due check raises it
        {"0", "1", L, lunar, "09:00:00", at(2026, 12, 11, 8, 59, 59), false},
        // leap 4-15 of 2020 is 2020-06-06; the ordinary 4-15 (2020-05-07) does not count
        {"0", "1", L, "2020-04L-15", "09:00:00", at(2020, 6, 6, 9, 0, 1), true},
        {"0", "1", L, "2020-04L-15", "09:00:00", at(2020, 5, 7, 9, 0, 1), false},
        {"0", "1", L, "2021-04L-15", "09:00:00", at(2030, 1, 1, 0, 0, 0), false}, // no such month
        {"0", "1", L, "2014-02-30", "09:00:00", at(2014, 3, 30, 9, 0, 1), true},  // no solar 2-30
        {"0", "1", L, "2100-12-02", "09:00:00", at(2110, 1, 1, 0, 0, 0), false},  // past the table
    };
    for (const Case &c : cases) {
        // Built in the struct's field order: stype, xh, calendar, date, time.
        const Overdue::TOnceFields f{QString::fromLatin1(c.stype), QString::fromLatin1(c.xh), c.calendar, c.date,
                                     QString::fromLatin1(c.time)};
        EXPECT_EQ(Overdue::IsOverdue(f, c.now), c.overdue)
            << c.stype << " " << c.xh << " " << c.date.toStdString() << " " << c.time << " at "
            << c.now.toString(Qt::ISODate).toStdString();
    }
    // OnceMoment turns today's lunar text plus 09:00:00 into the solar moment 2026-12-11 09:00:00.
    EXPECT_EQ(Overdue::OnceMoment({QStringLiteral("0"), QStringLiteral("1"), L, lunar, QStringLiteral("09:00:00")}),
              at(2026, 12, 11, 9, 0, 0));
}

// Id 1 repeats yearly (code 6) on leap 4-15 from 2001, and id 2 is a one-shot on 2020's leap 4-15.
// The window around 2020-06-06 lists both, and the window around the ordinary 4-15 lists neither.
// In 2021 the yearly row falls back to the ordinary 4-15, 2021-05-26.
TEST(MissedReminders, LeapMonthTasksByTheDueChecksRule)
{
    // 2020 has a leap 4th month (4-15: 2020-05-07, leap 4-15: 2020-06-06); 2021 has none
    // (4-15: 2021-05-26). A yearly leap task keeps the leap month where there is one.
    const QVector<Row> rows = {makeRow(u"闹钟", "6", L, "2001-04L-15", "09:00:00", 1),
                               makeRow(u"日程", "1", L, "2020-04L-15", "09:00:00", 2)};
    // Formats each hit as id@ISO time, so order, ids and moments are checked in one comparison.
    auto ids = [&](const QDateTime &from, const QDateTime &to) {
        QStringList out;
        for (const Missed::TMissed &m : Missed::Collect(rows, from, to))
            out << m.id + QLatin1Char('@') + m.at.toString(Qt::ISODate);
        return out;
    };
    EXPECT_EQ(ids(at(2020, 6, 5, 20, 0, 0), at(2020, 6, 7, 8, 0, 0)),
              (QStringList{QStringLiteral("1@2020-06-06T09:00:00"), QStringLiteral("2@2020-06-06T09:00:00")}));
    EXPECT_TRUE(ids(at(2020, 5, 6, 20, 0, 0), at(2020, 5, 8, 8, 0, 0)).isEmpty());
    EXPECT_EQ(ids(at(2021, 5, 25, 20, 0, 0), at(2021, 5, 27, 8, 0, 0)), QStringList{QStringLiteral("1@2021-05-26T09:00:00")});
}

// Two tasks share date and time: a one-shot and a daily copy. The proxy must flag only the
// one-shot once 08:00:00 has passed, signal only on changes in either direction, and follow the
// list when the task is finished.
TEST(Overdue, ProxyMarksTheHomeListAndRepaintsOnlyRowsThatTurn)
{
    TestProgramDir dir;
    TDataModule1 dm;
    OpenTestDatabase(dm, dir);
    TestTask once;
    once.title = QStringLiteral("一次");
    once.date = QStringLiteral("2026-12-11");
    once.time = QStringLiteral("08:00:00");
    once.tasktime = QStringLiteral("2026-12-11 08:00:00");
    // Kept so the one-shot can be finished at the end of the test.
    const qint64 onceId = InsertTestTask(dm, once);
    // A copy of the one-shot with repeat code 3 and a daily task-time text, so only the repeat
    // rule differs.
    TestTask daily = once;
    daily.title = QStringLiteral("每天");
    daily.xhtype = QStringLiteral("3");
    daily.tasktime = QStringLiteral("每天 08:00:00");
    InsertTestTask(dm, daily);
    TActiveTaskList list;
    list.AddMaingrid(dm);
    ASSERT_EQ(list.ActiveTaskCount(), 2); // newest first: daily, then once

    std::unique_ptr<TOverdueProxy> proxy(TOverdueProxy::ForActiveList(&list));
    ModelCheck check(proxy.get());
    // The string itself is what ForegroundRole returns for overdue rows, as checked below.
    proxy->setOverdueForeground(QStringLiteral("muted red"));
    // At 07:59:59 nothing is overdue: no marker in the text, false for Overdue::Role and no
    // foreground value.
    proxy->setNow(at(2026, 12, 11, 7, 59, 59));
    EXPECT_EQ(proxy->rowCount(), 2);
    EXPECT_EQ(proxy->index(1, 1).data().toString(), QStringLiteral("2026-12-11 08:00:00"));
    EXPECT_FALSE(proxy->index(1, 0).data(Overdue::Role).toBool());
    EXPECT_FALSE(proxy->index(1, 0).data(Qt::ForegroundRole).isValid());

    // Created after the first setNow, so it counts only the transitions that follow.
    QSignalSpy changed(proxy.get(), &QAbstractItemModel::dataChanged);
    // One second past the due moment turns row 1. Exactly one dataChanged is expected, starting at
    // that row. Column 1 gains the （已过期） suffix, while column 0 keeps its label.
    proxy->setNow(at(2026, 12, 11, 8, 0, 1));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(proxy->index(1, 1).data().toString(), QStringLiteral("2026-12-11 08:00:00（已过期）"));
    EXPECT_EQ(proxy->index(1, 0).data().toString(), QStringLiteral("[闹钟]一次"));
    EXPECT_TRUE(proxy->index(1, 0).data(Overdue::Role).toBool());
    EXPECT_EQ(proxy->index(1, 0).data(Qt::ForegroundRole).toString(), QStringLiteral("muted red"));
    EXPECT_EQ(proxy->index(0, 1).data().toString(), QStringLiteral("每天 08:00:00"));
    EXPECT_FALSE(proxy->index(0, 0).data(Overdue::Role).toBool());
    // Still overdue at 09:00, so no further signal.
    proxy->setNow(at(2026, 12, 11, 9, 0, 0));
    EXPECT_EQ(changed.count(), 1); // nothing turned
    // A clock set back brings the row back; going forward again marks it again.
    proxy->setNow(at(2026, 12, 11, 7, 0, 0));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(proxy->index(1, 0).data(Overdue::Role).toBool());
    // At 08:00:00 exactly the moment has not passed, so nothing changes until 08:00:01.
    proxy->setNow(at(2026, 12, 11, 8, 0, 0));
    EXPECT_EQ(changed.count(), 2); // its own second is not past yet
    proxy->setNow(at(2026, 12, 11, 8, 0, 1));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(proxy->index(1, 0).data(Overdue::Role).toBool());

    // Finishing removes the one-shot from the list, and the proxy must drop its row, leaving only
    // the unmarked daily task.
    list.FinishTask(dm, QString::number(onceId));
    ASSERT_EQ(proxy->rowCount(), 1);
    EXPECT_FALSE(proxy->index(0, 0).data(Overdue::Role).toBool());
    EXPECT_EQ(proxy->index(0, 1).data().toString(), QStringLiteral("每天 08:00:00"));
}
