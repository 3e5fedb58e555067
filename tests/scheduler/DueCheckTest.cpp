/*
 * Tests when a task row falls due and what the per-second check does about it. IsRowDue and IsDue
 * are checked for each repeat code under the solar and the lunar calendar. They are checked on
 * hand-picked moments, against every day of a lunar table walked with DateCn::SolarToLunar, and on
 * hand-edited rows. TDueCheck is then driven with explicit times through a fixture whose three
 * callbacks log alerts, program starts and finishes. This tests which seconds a tick covers, how
 * long the timer may rest, and which rows are acted on and in what order.
 */
#include "calendar/DateCn.h"
#include "data/DataUnit.h"
#include "scheduler/ActiveTaskList.h"
#include "scheduler/DueCheck.h"
#include "support/TestSupport.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

using Row = TActiveTaskList::Row;

namespace {
// Fills only the columns the due rule reads, plus a label in the list's "[kind]t" form and a fixed
// id; kind has a default.
Row makeRow(const QString &code, const QString &calendar, const QString &date, const QString &time,
            const QString &kind = QStringLiteral("闹钟"))
{
    Row r;
    r[TActiveTaskList::ColLabel] = QStringLiteral("[") + kind + QStringLiteral("]t");
    r[TActiveTaskList::ColRepeat] = code;
    r[TActiveTaskList::ColCalendar] = calendar;
    r[TActiveTaskList::ColDate] = date;
    r[TActiveTaskList::ColTimeText] = time;
    r[TActiveTaskList::ColKind] = kind;
    r[TActiveTaskList::ColId] = QStringLiteral("1");
    return r;
}

// A local date-time at a whole second, the form most checks below use.
QDateTime at(int y, int m, int d, int h, int mi, int s) { return QDateTime(QDate(y, m, d), QTime(h, mi, s)); }

// The solar and lunar calendar words as stored in the calendar column.
const QString S = QStringLiteral("阳历");
const QString L = QStringLiteral("农历");
} // namespace

TEST(DueRule, EveryCodeUnderTheSolarCalendar)
{
    // 2026-12-10 is a Thursday.
    struct Case {
        // code is the repeat code as the cases show it: 1 once on the date, 2 hourly by minute and
        // second, 3 daily by time, 4 weekly by weekday, 5 monthly by day of month, 6 yearly by
        // month and day.
        const char *code, *date, *time;
        QDateTime now;
        bool due;
    } cases[] = {
        {"1", "2026-12-10", "08:30:00", at(2026, 12, 10, 8, 30, 0), true},
        {"1", "2026-12-10", "08:30:00", at(2026, 12, 11, 8, 30, 0), false}, // another day
        {"1", "2026-12-10", "08:30:00", at(2026, 12, 10, 8, 30, 1), false},
        {"2", "2020-01-01", "03:15:42", at(2026, 12, 10, 17, 15, 42), true}, // any date and hour
        {"2", "2020-01-01", "03:15:42", at(2026, 12, 10, 17, 16, 42), false},
        {"3", "2030-06-01", "21:00:00", at(2026, 12, 10, 21, 0, 0), true},   // before its stored date too
        {"4", "2026-01-01", "07:00:00", at(2026, 12, 10, 7, 0, 0), true},    // both Thursdays
        {"4", "2026-01-02", "07:00:00", at(2026, 12, 10, 7, 0, 0), false},
        {"5", "2025-03-10", "12:00:00", at(2026, 12, 10, 12, 0, 0), true},
        {"5", "2025-03-11", "12:00:00", at(2026, 12, 10, 12, 0, 0), false},
        {"6", "2024-02-29", "06:00:00", at(2028, 2, 29, 6, 0, 0), true},     // leap years only
        {"6", "2024-02-29", "06:00:00", at(2027, 3, 1, 6, 0, 0), false},
        {"6", "2024-12-10", "06:00:00", at(2026, 11, 10, 6, 0, 0), false},
    };
    for (const Case &c : cases) {
        // TSecondFacts::of gathers the facts of one moment so that rows can be checked against it;
        // IsRowDue is given the row's texts, not a stored key.
        const Row r = makeRow(QString::fromLatin1(c.code), S, QString::fromLatin1(c.date), QString::fromLatin1(c.time));
        EXPECT_EQ(IsRowDue(r, TSecondFacts::of(c.now)), c.due) << c.code << " " << c.date << " " << c.time << " at "
                                                              << c.now.toString(Qt::ISODate).toStdString();
    }
}

TEST(DueRule, EveryCodeUnderTheLunarCalendar)
{
    // The year of a lunar date is the lunar year; each row is checked on the days named.
    struct Case {
        const char *code, *date; // D as stored: lunar year, month, day
        QDate day;
        bool due;
    } cases[] = {
        // once: lunar 2012-12-17 is 2013-01-28, not the lunar 12-17 of solar 2012
        {"1", "2012-12-17", QDate(2013, 1, 28), true},
        {"1", "2012-12-17", QDate(2012, 1, 10), false},
        // once in a year with a leap month: the ordinary month only
        {"1", "2020-04-15", QDate(2020, 5, 7), true},
        {"1", "2020-04-15", QDate(2020, 6, 6), false},
        {"1", "2033-11-11", QDate(2033, 12, 2), true},
        {"1", "2033-11-11", QDate(2034, 1, 1), false}, // leap 11-11
        // daily: whatever the date
        {"3", "1999-01-01", QDate(2026, 12, 12), true},
        // weekly: the weekday of the solar day D falls on (2020-05-07, a Thursday)
        {"4", "2020-04-15", QDate(2026, 12, 10), true},
        {"4", "2020-04-15", QDate(2026, 12, 11), false},
        // monthly: leap months too; day 30 on the 29th of a 29-day month
        {"5", "2001-01-15", QDate(2020, 6, 6), true}, // leap 4-15
        {"5", "2001-01-15", QDate(2020, 6, 7), false},
        {"5", "2001-01-30", QDate(2014, 2, 28), true}, // 2014-1-29, the 1st month has 29 days
        {"5", "2001-01-30", QDate(2014, 3, 30), true}, // 2014-2-30
        {"5", "2001-01-30", QDate(2014, 3, 29), false},
        // yearly: never in the leap month
        {"6", "2001-04-15", QDate(2020, 5, 7), true},
        {"6", "2001-04-15", QDate(2020, 6, 6), false},
        {"6", "2001-02-29", QDate(2023, 3, 20), true},
        {"6", "2001-02-29", QDate(2023, 4, 19), false},
        {"6", "2001-08-15", QDate(2026, 9, 25), true},
        {"6", "2001-09-15", QDate(2026, 9, 25), false},
        // past 2050: the computed years
        {"1", "2052-08L-29", QDate(2052, 10, 21), true},
        {"1", "2052-08-29", QDate(2052, 10, 21), false},
        {"6", "2001-03-01", QDate(2061, 3, 22), true},
        {"6", "2001-03-01", QDate(2061, 4, 20), false}, // leap 3-1
        {"6", "2001-12-30", QDate(2100, 2, 8), true},   // lunar 2099-12-30
    };
    for (const Case &c : cases) {
        // Row time and check time are both 09:00:00, so only the date decides.
        const QDateTime now(c.day, QTime(9, 0, 0));
        EXPECT_EQ(IsRowDue(makeRow(QString::fromLatin1(c.code), L, QString::fromLatin1(c.date), QStringLiteral("09:00:00")),
                           TSecondFacts::of(now)),
                  c.due)
            << c.code << " " << c.date << " on " << c.day.toString(Qt::ISODate).toStdString();
    }
}

TEST(DueRule, LunarRowsOutsideTheTable)
{
    // Beyond the table no lunar row falls due; solar ones go on.
    for (const QDateTime &now : {at(2101, 1, 1, 8, 0, 0), at(1900, 12, 31, 8, 0, 0)}) {
        // 2101-01-01 and 1900-12-31 lie past the two ends of the lunar table the walk below
        // covers, 1901 to 2100.
        const TSecondFacts s = TSecondFacts::of(now);
        for (const char *code : {"1", "2", "3", "4", "5", "6"})
            EXPECT_FALSE(IsRowDue(makeRow(QString::fromLatin1(code), L, QStringLiteral("2100-12-02"), QStringLiteral("08:00:00")), s))
                << code;
        EXPECT_TRUE(IsRowDue(makeRow(QStringLiteral("3"), S, QStringLiteral("2100-12-02"), QStringLiteral("08:00:00")), s));
    }
    // On the table's last day, lunar 2100-12-01, a daily lunar row and a monthly one for day 1
    // still fire, so the edge day is inside.
    for (const char *code : {"3", "5"})
        EXPECT_TRUE(IsRowDue(makeRow(QString::fromLatin1(code), L, QStringLiteral("2001-01-01"), QStringLiteral("08:00:00")),
                             TSecondFacts::of(at(2100, 12, 31, 8, 0, 0)))); // lunar 2100-12-01, the last day
    // A weekly row whose lunar date the table cannot place never falls due.
    const TSecondFacts inTable = TSecondFacts::of(at(2026, 12, 10, 8, 0, 0));
    // Seven days back from a Thursday cover every weekday, so no weekday may match for dates
    // before the table, a day the month lacks (the first month of 2014 has 29 days) and dates past
    // its end.
    for (const char *date : {"1800-04-15", "2014-01-30", "2100-12-05", "2101-01-01"})
        for (int back = 0; back < 7; ++back)
            EXPECT_FALSE(IsRowDue(makeRow(QStringLiteral("4"), L, QString::fromLatin1(date), QStringLiteral("08:00:00")),
                                  TSecondFacts::of(inTable.moment.addDays(-back))))
                << date;
}

namespace {
// The lunar months of the table, found by walking the day-by-day conversion: where
// each begins and how long it lasts, with its lunar year.
struct TestMonth {
    // year is the lunar year and month the lunar month number, as the walk counts them.
    int year, month;
    bool leap;
    // Solar day of the month's first day; for the first month found it lies before 1901-01-01.
    QDate first;
    // The month's length, except for the last month, which the walk leaves cut at 2100-12-31.
    int days;
};

// Reads each solar day's value as month times 100 plus day, negative in a leap month, with 101
// marking lunar 1-01 and a new lunar year. A new entry opens on day 1, and the walk's first day
// opens one too, its start found by counting back day - 1 days. A value of -415 is the 15th of
// leap month 4, whose first day lies 14 days before.
std::vector<TestMonth> walkMonths()
{
    std::vector<TestMonth> months;
    // 1901-01-01 falls in lunar 1900, so counting starts there and the first 101 moves it to 1901.
    int year = 1900;
    for (QDate d(1901, 1, 1); d <= QDate(2100, 12, 31); d = d.addDays(1)) {
        const int v = DateCn::SolarToLunar(d);
        const int day = std::abs(v) % 100;
        if (v == 101)
            ++year;
        if (day == 1 || months.empty())
            months.push_back({year, std::abs(v) / 100, v < 0, d.addDays(1 - day), 0});
        // Overwritten each day, so at the month's end it holds the month's length.
        months.back().days = day;
    }
    return months;
}
} // namespace

// Every day of the table for a set of lunar tasks: the days each falls due, against days
// worked out here from the month starts and lengths alone.
TEST(DueRule, LunarTasksOnEveryDayOfTheTable)
{
    const std::vector<TestMonth> months = walkMonths();
    // Two hundred years of twelve months give 2400, so the bound also requires the leap months.
    ASSERT_GT(months.size(), 2470u);
    std::set<std::pair<int, int>> leapMonths; // (lunar year, month)
    for (const TestMonth &m : months)
        if (m.leap)
            leapMonths.insert({m.year, m.month});
    // Solar day of a day in an ordinary lunar month, or an invalid date when the walk has no such
    // month or day.
    auto dayOf = [&](int year, int month, int day) {
        for (const TestMonth &m : months)
            if (m.year == year && m.month == month && !m.leap && day <= m.days)
                return m.first.addDays(day - 1);
        return QDate();
    };
    // expected holds Julian day numbers, worked out below from month starts and lengths alone,
    // never from the code under test.
    struct Task {
        const char *name, *code, *date;
        std::set<qint64> expected;
    };
    std::vector<Task> tasks = {
        {"yearly 4-15", "6", "2001-04-15", {}},
        {"yearly 2-29", "6", "2001-02-29", {}},
        {"yearly 12-30", "6", "2001-12-30", {}},
        {"monthly 30", "5", "2001-01-30", {}},
        {"monthly 1", "5", "2001-01-01", {}},
        {"weekly from leap-year 4-15", "4", "2020-04-15", {}},
        {"once 2012-12-17", "1", "2012-12-17", {}},
        {"once 2020-04-15", "1", "2020-04-15", {}},
        {"once 2033-11-11", "1", "2033-11-11", {}},
        // leap-month dates: in the leap month where the year has it, else the ordinary one
        {"yearly leap 4-15", "6", "2020-04L-15", {}},
        {"yearly leap 6-30", "6", "2025-06L-30", {}},
        {"once leap 2020-04-15", "1", "2020-04L-15", {}},
        {"once leap 2052-08-29", "1", "2052-08L-29", {}},
        {"once leap 2021-04-15 (no such month)", "1", "2021-04L-15", {}},
    };
    for (const TestMonth &m : months) {
        // Months cut by the table's ends hold only their days inside it.
        const QDate last = m.first.addDays(m.days - 1);
        // Keeps a day inside both the table and the month; add also drops days before the month's
        // start, which only the first month can hold.
        auto in = [&](const QDate &d) { return d >= QDate(1901, 1, 1) && d <= QDate(2100, 12, 31) && d <= last; };
        auto add = [&](Task &t, const QDate &d) {
            if (in(d) && d >= m.first)
                t.expected.insert(d.toJulianDay());
        };
        // Yearly 4-15: the 15th of each ordinary 4th month, never the leap one.
        if (!m.leap && m.month == 4)
            add(tasks[0], m.first.addDays(14));
        // Yearly 2-29 needs the ordinary 2nd month to reach day 29.
        if (!m.leap && m.month == 2 && m.days >= 29)
            add(tasks[1], m.first.addDays(28));
        const bool complete = &m != &months.back(); // the walk stops inside the last month
        if (!m.leap && m.month == 12 && complete)
            add(tasks[2], last); // the 30th, or the 29th of a short month
        // Monthly 30: the last day of every whole month, leap months included, so the 29th in a
        // short month.
        if (complete)
            add(tasks[3], last);
        // Monthly 1: every month's first day, leap ones too.
        add(tasks[4], m.first);
        // A leap-month date means the leap month in years that have it and the ordinary month
        // otherwise, so m.leap must equal whether the year has that leap month.
        const bool hasLeap4 = leapMonths.count({m.year, 4}) > 0, hasLeap6 = leapMonths.count({m.year, 6}) > 0;
        if (m.month == 4 && m.leap == hasLeap4)
            add(tasks[9], m.first.addDays(14));
        if (m.month == 6 && m.leap == hasLeap6 && complete)
            add(tasks[10], last);
    }
    // Weekly: the weekday of the solar day lunar 2020-04-15 falls on, filled every 7 days both
    // ways to the table's ends.
    const QDate weeklyBase = dayOf(2020, 4, 15);
    ASSERT_EQ(weeklyBase, QDate(2020, 5, 7));
    for (QDate d = weeklyBase; d <= QDate(2100, 12, 31); d = d.addDays(7))
        tasks[5].expected.insert(d.toJulianDay());
    for (QDate d = weeklyBase.addDays(-7); d >= QDate(1901, 1, 1); d = d.addDays(-7))
        tasks[5].expected.insert(d.toJulianDay());
    // Once tasks: the single solar day of their ordinary lunar date.
    tasks[6].expected.insert(dayOf(2012, 12, 17).toJulianDay());
    tasks[7].expected.insert(dayOf(2020, 4, 15).toJulianDay());
    tasks[8].expected.insert(dayOf(2033, 11, 11).toJulianDay());
    // These agree with the hand-picked lunar cases above.
    EXPECT_EQ(tasks[6].expected, std::set<qint64>{QDate(2013, 1, 28).toJulianDay()});
    EXPECT_EQ(tasks[8].expected, std::set<qint64>{QDate(2033, 12, 2).toJulianDay()});
    // Leap once dates: leap 4-15 of 2020 and leap 8-29 of 2052, as in the lunar cases; the 2021
    // one stays empty.
    tasks[11].expected.insert(QDate(2020, 6, 6).toJulianDay());
    tasks[12].expected.insert(QDate(2052, 10, 21).toJulianDay());
    // In years with the leap month and without it (2058 and 2023; 2025 and 2044).
    for (const QDate &d : {QDate(2020, 6, 6), QDate(2021, 5, 26), QDate(2023, 6, 2), QDate(2058, 6, 5)})
        EXPECT_TRUE(tasks[9].expected.count(d.toJulianDay())) << d.toString(Qt::ISODate).toStdString();
    EXPECT_FALSE(tasks[9].expected.count(QDate(2058, 5, 7).toJulianDay())); // the ordinary 4-15 of 2058
    for (const QDate &d : {QDate(2025, 8, 22), QDate(2044, 7, 24)})
        EXPECT_TRUE(tasks[10].expected.count(d.toJulianDay())) << d.toString(Qt::ISODate).toStdString();

    std::vector<TDueKey> keys;
    for (const Task &t : tasks)
        keys.push_back(TDueKey::of(QString::fromLatin1(t.code), L, QString::fromLatin1(t.date), QStringLiteral("20:00:00")));
    std::vector<std::set<qint64>> got(tasks.size());
    // About 73,000 days, each asked against all fourteen keys.
    for (QDate d(1901, 1, 1); d <= QDate(2100, 12, 31); d = d.addDays(1)) {
        const TSecondFacts s = TSecondFacts::of(QDateTime(d, QTime(20, 0, 0)));
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (IsDue(keys[i], s))
                got[i].insert(d.toJulianDay());
    }
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        SCOPED_TRACE(tasks[i].name);
        // Only task 13, a leap date in a year without that leap month, expects no day at all.
        EXPECT_EQ(tasks[i].expected.empty(), i == 13u);
        EXPECT_EQ(got[i], tasks[i].expected);
    }
    // Each yearly task fires once in every lunar year it can (1901..2099 are whole).
    EXPECT_EQ(tasks[0].expected.size(), 200u); // 1901..2100: 4-15 of lunar 2100 is in the table
    EXPECT_EQ(tasks[2].expected.size(), 200u); // lunar 1900..2099 all end in the table
    EXPECT_EQ(tasks[9].expected.size(), 200u);
    EXPECT_EQ(tasks[10].expected.size(), 200u);
}

TEST(DueRule, HandEditedRowsAreNeverDue)
{
    const QDateTime now = at(2026, 2, 28, 8, 0, 0);
    const TSecondFacts s = TSecondFacts::of(now);
    // Codes outside 1 to 6, empty, non-numeric, or too long for an int.
    const QStringList codes = {QString(), QStringLiteral("0"), QStringLiteral("7"), QStringLiteral("x"),
                               QStringLiteral("-1"), QStringLiteral("99999999999999")};
    for (const QString &code : codes)
        EXPECT_FALSE(IsRowDue(makeRow(code, S, QStringLiteral("2026-02-28"), QStringLiteral("08:00:00")), s))
            << code.toStdString();
    // A bad date matters only to codes that read the date: once, weekly, monthly and yearly.
    for (const char *date : {"2026-02-30", "", "garbage", "2026-2-28"})
        for (const char *code : {"1", "4", "5", "6"})
            EXPECT_FALSE(IsRowDue(makeRow(QString::fromLatin1(code), S, QString::fromLatin1(date), QStringLiteral("08:00:00")), s))
                << code << " " << date;
    // A bad time spoils every code; codes 1 to 3 suffice to show it.
    for (const char *time : {"25:61:00", "", "8:00:00", "xx:00:00"})
        for (const char *code : {"1", "2", "3"})
            EXPECT_FALSE(IsRowDue(makeRow(QString::fromLatin1(code), S, QStringLiteral("2026-02-28"), QString::fromLatin1(time)), s))
                << code << " " << time;
    // Outside the lunar table nothing lunar is due.
    EXPECT_FALSE(IsRowDue(makeRow(QStringLiteral("5"), L, QStringLiteral("2001-01-01"), QStringLiteral("08:00:00")),
                          TSecondFacts::of(at(2101, 1, 1, 8, 0, 0))));
    // A leap mark other than "MML" reads as no date (2020-06-06 is leap 4-15).
    for (const char *date : {"2020-04l-15", "2020-4L-15", "2020-04LL-15", "2020-04L15", "2020-L04-15"})
        EXPECT_FALSE(IsRowDue(makeRow(QStringLiteral("1"), L, QString::fromLatin1(date), QStringLiteral("08:00:00")),
                              TSecondFacts::of(at(2020, 6, 6, 8, 0, 0))))
            << date;
}

TEST(DueCheckTiming, CoversEverySecondSinceTheLastButNotLongGaps)
{
    TActiveTaskList list;
    // An empty list and no callbacks: only the covering of seconds is tested.
    TDueCheck check(list, {});
    const QDateTime t0 = at(2026, 12, 11, 8, 0, 0).addMSecs(730);
    // Before any tick only the current second is covered, milliseconds dropped: 08:00:00.730 gives
    // 08:00:00.
    EXPECT_EQ(check.SecondsToCover(t0), QVector<QDateTime>{at(2026, 12, 11, 8, 0, 0)});
    check.Tick(t0);
    EXPECT_TRUE(check.SecondsToCover(t0.addMSecs(200)).isEmpty()); // same second again
    const auto three = check.SecondsToCover(t0.addSecs(3));
    ASSERT_EQ(three.size(), 3);
    EXPECT_EQ(three.front(), at(2026, 12, 11, 8, 0, 1));
    EXPECT_EQ(three.back(), at(2026, 12, 11, 8, 0, 3));
    // Sixty seconds after the last tick all sixty are covered; at 61 the gap counts as long and
    // only the new second is.
    EXPECT_EQ(check.SecondsToCover(t0.addSecs(60)).size(), 60);
    EXPECT_EQ(check.SecondsToCover(t0.addSecs(61)), QVector<QDateTime>{at(2026, 12, 11, 8, 1, 1)});
    // A clock set back, or moved a day ahead, covers only the current second.
    EXPECT_EQ(check.SecondsToCover(t0.addSecs(-30)), QVector<QDateTime>{at(2026, 12, 11, 7, 59, 30)});
    EXPECT_EQ(check.SecondsToCover(t0.addDays(1)).size(), 1);

    // Ticks aim 5 ms past the next whole second: at msec 994 the wait is 11 ms, at 999 it is 6.
    for (int msec : {0, 1, 500, 994, 999})
        EXPECT_EQ(MsecsToNextSecondTick(QDateTime(QDate(2026, 1, 1), QTime(1, 2, 3, msec))), 1005 - msec);
}

namespace {
// A program folder with a database; the list loaded from it and a check recording its actions.
struct Fixture {
    // Each fixture has its own program folder and database file; the data module opens it in the
    // constructor body, after every member, check included, is built.
    TestProgramDir dir;
    TDataModule1 dm;
    TActiveTaskList list;
    QStringList log;
    std::function<void(const TDueAlert &)> onAlert;
    // Callbacks for an alert, for a program start with file and show mode, and for a finish that
    // marks the task done through the list, which reloads it.
    TDueCheck check{list,
                    {[this](const TDueAlert &a) {
                         // Alert fields in logged order: label, calendar word, time text, memo, id
                         // and repeat code, then 1 when off is set.
                         log << QStringLiteral("hint %1 %2 %3 %4 %5 %6 %7")
                                    .arg(a.ttop, a.ttype, a.ttime, a.tmemo, a.tid, a.txh)
                                    .arg(a.off ? 1 : 0);
                         // onAlert lets a test run code while an alert is being raised, as could
                         // happen while its window is open.
                         if (onAlert)
                             onAlert(a);
                     },
                     [this](const QString &file, const QString &mode) { log << QStringLiteral("start %1 %2").arg(file, mode); },
                     [this](const QString &id) {
                         log << QStringLiteral("finish ") + id;
                         list.FinishTask(dm, id);
                     }}};
    Fixture()
    {
        dm.ADOConnection1.setDatabaseFile(dir.databaseFile());
        dm.ADOConnection1.Open();
    }
    // Reloads the whole list after each insert so the check sees the new row.
    qint64 add(TestTask t)
    {
        const qint64 id = InsertTestTask(dm, t);
        list.AddMaingrid(dm);
        return id;
    }
};

// A task of the given kind, title, repeat code and time, dated 2026-12-11 unless told otherwise,
// the day most ticks below use.
TestTask task(const char16_t *kind, const char16_t *title, const char *code, const char *time,
              const char *date = "2026-12-11")
{
    TestTask t;
    t.kind = QString::fromUtf16(kind);
    t.title = QString::fromUtf16(title);
    t.xhtype = QString::fromLatin1(code);
    t.time = QString::fromLatin1(time);
    t.date = QString::fromLatin1(date);
    return t;
}
} // namespace

TEST(DueCheckTiming, RestsOnlyThroughSecondsInWhichNoRowFalls)
{
    Fixture f;
    f.add(task(u"闹钟", u"每天", "3", "08:00:10"));
    f.add(task(u"闹钟", u"每小时", "2", "00:05:00"));
    f.add(task(u"日程", u"午夜后", "3", "00:00:05"));
    // Each moment lies 200 ms into its second, so stopping k seconds ahead waits (k - 1) * 1000 +
    // 805 ms, 805 being 1005 - 200.
    const auto t = [](int h, int m, int s) { return QDateTime(QDate(2026, 12, 11), QTime(h, m, s, 200)); };
    struct Case {
        QDateTime now;
        bool everySecond, chime;
        int msecs;
    } cases[] = {
        {t(8, 0, 0), true, false, 805},              // shown: every second
        {t(8, 0, 0), false, false, 9 * 1000 + 805},  // hidden: to 08:00:10
        {t(8, 0, 20), false, false, 29 * 1000 + 805}, // nothing within the rest's limit
        {t(8, 4, 50), false, false, 9 * 1000 + 805},  // the hourly one at 08:05:00
        {t(8, 59, 50), false, true, 9 * 1000 + 805},  // the chime at 09:00:00
        {t(23, 59, 50), false, false, 14 * 1000 + 805}, // round midnight to 00:00:05
    };
    // With everySecond the rest ends at the next second, and chime adds the top of the hour as a
    // stop; otherwise the rest ends at the next second a row names or at MaxRestSecs. 08:00:20 to
    // the hourly 08:05:00 is 280 s, so the limit applies: the 29805 ms here and the empty list's
    // case agree only if MaxRestSecs is 30.
    for (const Case &c : cases)
        EXPECT_EQ(MsecsToNextTick(c.now, f.list, c.everySecond, c.chime), c.msecs) << c.now.toString().toStdString();

    // Resting from second to second over a whole day lands on every second some row names.
    int visited = 0;
    for (int sod = 0; sod < 86400;) {
        // Given the second of the day, the second of the hour and a cap, it returns how many
        // seconds lie ahead to the next named one, at least 1.
        const int ahead = f.list.SecondsToNextNamed(sod, sod % 3600, MaxRestSecs);
        ASSERT_GE(ahead, 1);
        for (int k = 1; k < ahead; ++k)
            ASSERT_TRUE(f.list.RowsAtSecond((sod + k) % 86400, (sod + k) % 3600).isEmpty()) << sod + k;
        sod += ahead;
        visited += !f.list.RowsAtSecond(sod % 86400, sod % 3600).isEmpty();
    }
    EXPECT_EQ(visited, 2 + 24); // two daily seconds and one each hour

    TActiveTaskList empty;
    // An empty list rests the full limit: one second less than MaxRestSecs, plus the 805 ms.
    EXPECT_EQ(MsecsToNextTick(t(8, 0, 0), empty, false, false), (MaxRestSecs - 1) * 1000 + 805);
}

TEST(DueCheckTick, ActsPerKindWithTheRowsTexts)
{
    Fixture f;
    TestTask alarm = task(u"闹钟", u"起床", "3", "08:00:00");
    alarm.memo = QStringLiteral("该起床了");
    alarm.tasktime = QStringLiteral("每天 08:00:00");
    const qint64 a = f.add(alarm);
    const qint64 off = f.add(task(u"关机", u"下班", "1", "08:00:00"));
    f.add(task(u"计时", u"周计时", "4", "08:00:00", "2026-12-11")); // countdowns raise only for 1 and 3
    const qint64 cd = f.add(task(u"计时", u"倒计时", "1", "08:00:00"));
    TestTask prog = task(u"程序", u"备份", "1", "08:00:00");
    prog.memo = QStringLiteral("/opt/my tools/back'up.sh");
    prog.exetype = QStringLiteral("3");
    const qint64 p = f.add(prog);
    TestTask daily = task(u"程序", u"每日", "3", "08:00:00");
    daily.memo = QStringLiteral("/bin/true");
    const qint64 pd = f.add(daily);
    f.add(task(u"程序", u"空路径", "1", "08:00:00")); // no file: nothing, not finished
    f.add(task(u"闹钟", u"别的时间", "1", "08:00:01"));

    // The log follows the list's newest-first order. The daily program starts; the once program
    // starts and is finished; the countdown and shutdown raise alerts, with off 1 for shutdown
    // only; the weekly countdown raises nothing; and the alarm's time text is its task-time text.
    f.check.Tick(at(2026, 12, 11, 8, 0, 0).addMSecs(10));
    const QStringList expected = {
        QStringLiteral("start /bin/true 1"),
        QStringLiteral("start /opt/my tools/back'up.sh 3"),
        QStringLiteral("finish %1").arg(p),
        QStringLiteral("hint [计时]倒计时 阳历 2026-12-11 08:00:00  %1 1 0").arg(cd),
        QStringLiteral("hint [关机]下班 阳历 2026-12-11 08:00:00  %1 1 1").arg(off),
        QStringLiteral("hint [闹钟]起床 阳历 每天 08:00:00 该起床了 %1 3 0").arg(a),
    };
    EXPECT_EQ(f.log, expected);
    // Only the once program is finished; the daily one stays.
    EXPECT_FALSE(f.list.containsId(QString::number(p)));
    EXPECT_TRUE(f.list.containsId(QString::number(pd)));
    // Eight tasks added, one finished.
    EXPECT_EQ(f.list.ActiveTaskCount(), 7);
}

TEST(DueCheckTick, AllTasksOfOneSecondFireEvenWhenAnAlertWaits)
{
    Fixture f;
    const qint64 older = f.add(task(u"闹钟", u"一", "1", "08:00:00"));
    const qint64 newer = f.add(task(u"日程", u"二", "1", "08:00:00"));
    // The first alert's window stays open for 20 seconds; a nested tick runs meanwhile.
    int nested = 0;
    // The first alert runs a tick 20 seconds on, as the timer could fire while an alert's window
    // is open.
    f.onAlert = [&](const TDueAlert &) {
        if (nested++ == 0)
            f.check.Tick(at(2026, 12, 11, 8, 0, 20));
    };
    f.check.Tick(at(2026, 12, 11, 8, 0, 0));
    ASSERT_EQ(f.log.size(), 2);
    // The newer task alerts first and its nested tick takes 08:00:01 to 08:00:20; the older one
    // still alerts afterwards, from the outer tick's second.
    EXPECT_TRUE(f.log[0].contains(QStringLiteral(" %1 1 0").arg(newer)));
    EXPECT_TRUE(f.log[1].contains(QStringLiteral(" %1 1 0").arg(older)));
    // The nested tick took 08:00:01..08:00:20; the outer one does not raise them again.
    EXPECT_EQ(f.check.lastCovered(), at(2026, 12, 11, 8, 0, 20));
}

TEST(DueCheckTick, SecondsMissedByABusyInterfaceAreCaughtUp)
{
    Fixture f;
    f.add(task(u"闹钟", u"一", "1", "08:00:02"));
    f.add(task(u"闹钟", u"二", "3", "08:00:05"));
    f.add(task(u"闹钟", u"三", "3", "08:05:00"));
    f.check.Tick(at(2026, 12, 11, 8, 0, 0));
    f.check.Tick(at(2026, 12, 11, 8, 0, 7)); // 1..7 covered
    // 08:00:02 and 08:00:05 both fall in the covered seconds 1 to 7.
    EXPECT_EQ(f.log.size(), 2);
    f.log.clear();
    f.check.Tick(at(2026, 12, 11, 8, 5, 30)); // more than a minute later: only now
    EXPECT_TRUE(f.log.isEmpty());
    f.check.Tick(at(2026, 12, 11, 8, 4, 59)); // set back: only now, then forward again
    // 08:04:59 to 08:05:01 covers 08:05:00, so the daily 08:05:00 task fires once.
    f.check.Tick(at(2026, 12, 11, 8, 5, 1));
    ASSERT_EQ(f.log.size(), 1);
    EXPECT_TRUE(f.log[0].contains(QStringLiteral("[闹钟]三")));
}

TEST(DueCheckTick, ATaskAnEarlierAlertFinishedChangedOrDeletedIsNotRaised)
{
    Fixture f;
    const qint64 changed = f.add(task(u"闹钟", u"改", "1", "08:00:00"));
    const qint64 finished = f.add(task(u"闹钟", u"完", "1", "08:00:00"));
    const qint64 deleted = f.add(task(u"闹钟", u"删", "1", "08:00:00"));
    const qint64 first = f.add(task(u"闹钟", u"先", "1", "08:00:00"));
    // Only first's alert acts: as the newest it fires before the other three of the same second,
    // changes, finishes and deletes them, and reloads the list.
    f.onAlert = [&](const TDueAlert &a) {
        if (a.tid != QString::number(first))
            return;
        f.dm.ADO1.SetSQL(QStringLiteral("update Task set tasktemptime='09:00:00' where id=%1").arg(changed));
        f.dm.ADO1.ExecSQL();
        f.dm.ADO1.SetSQL(QStringLiteral("update Task set stype='1' where id=%1").arg(finished));
        f.dm.ADO1.ExecSQL();
        f.dm.ADO1.SetSQL(QStringLiteral("delete from Task where id=%1").arg(deleted));
        f.dm.ADO1.ExecSQL();
        f.list.AddMaingrid(f.dm);
    };
    f.check.Tick(at(2026, 12, 11, 8, 0, 0));
    // The rest of the second is checked against the reloaded list, so none of the three is raised.
    ASSERT_EQ(f.log.size(), 1);
    EXPECT_TRUE(f.log[0].contains(QStringLiteral("[闹钟]先")));
}

TEST(DueCheckTick, BadRowsAreSkippedAloneAndTheRestStillFire)
{
    Fixture f;
    f.add(task(u"闹钟", u"好一", "1", "08:00:00", "2026-02-28"));
    for (const char *code : {"", "0", "7", "abc"})
        f.add(task(u"闹钟", u"坏码", code, "08:00:00", "2026-02-28"));
    // Day 30 in February and a time past 24:00, read by codes 5 and 2.
    f.add(task(u"闹钟", u"坏日", "5", "08:00:00", "2026-02-30"));
    f.add(task(u"闹钟", u"坏时", "2", "25:61:00", "2026-02-28"));
    TestTask lunarOnce = task(u"闹钟", u"农历", "1", "08:00:00", "2026-02-28"); // the solar text of today
    lunarOnce.calendar = QStringLiteral("农历");
    f.add(lunarOnce);
    TestTask missing = task(u"程序", u"无文件", "3", "08:00:00");
    missing.memo = QStringLiteral("/nonexistent/\"quoted\" path.exe");
    f.add(missing);
    // A row with empty kind, title, time and date.
    TestTask empty = task(u"闹钟", u"", "3", "", "");
    empty.kind = QString();
    f.add(empty);
    f.add(task(u"闹钟", u"好二", "3", "08:00:00"));
    f.check.Tick(at(2026, 2, 28, 8, 0, 0));
    // Of the eleven rows only three act, newest first: the good daily one, the program whose file
    // is missing (the start is still called, and as daily it is not finished), and the good once
    // one.
    ASSERT_EQ(f.log.size(), 3);
    EXPECT_TRUE(f.log[0].contains(QStringLiteral("[闹钟]好二")));
    EXPECT_TRUE(f.log[1].startsWith(QStringLiteral("start /nonexistent/\"quoted\" path.exe 1")));
    EXPECT_TRUE(f.log[2].contains(QStringLiteral("[闹钟]好一")));
}

TEST(DueCheckTick, LunarRowsFireOnTheDayTheyMean)
{
    Fixture f;
    TestTask yearly = task(u"闹钟", u"生日", "6", "08:00:00", "1960-04-15");
    yearly.calendar = L;
    f.add(yearly);
    f.check.Tick(at(2020, 6, 6, 8, 0, 0)); // leap 4-15
    EXPECT_TRUE(f.log.isEmpty());
    // This tick is earlier than the last one, so only its own second is covered, and the row fires
    // there.
    f.check.Tick(at(2020, 5, 7, 8, 0, 0)); // 4-15
    ASSERT_EQ(f.log.size(), 1);
    // The alert carries the lunar calendar word after the label.
    EXPECT_TRUE(f.log[0].contains(QStringLiteral("[闹钟]生日 农历")));
}
