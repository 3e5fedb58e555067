/*
 * Tests how Ical maps a single task row to one iCalendar event and back. Solar repeat codes become
 * RRULEs, while lunar yearly tasks become explicit dates computed by LunarOccurrences. Unreadable
 * rows are refused with a reason, and every kind, calendar and repeat code survives
 * CalendarTextFromTask followed by TaskFromCalendarText. LunarOccurrences is checked against
 * bruteForce, which walks every day of the lunar table and applies the due rules directly. Events
 * are inspected as libical text, so the checks match exact property lines and escaping.
 */
#include "interchange/TaskEvent.h"

#include "calendar/DateCn.h"
#include "data/TaskVocabulary.h"
#include "editors/EditorKinds.h"
#include "editors/TaskEditorLogic.h"

#include <gtest/gtest.h>

using DateCn::LunarDate;

namespace {

const QTimeZone Shanghai("Asia/Shanghai");

QString text(const Ical::Component &c)
{
    // libical's _r variant returns a buffer owned by the caller, so it is copied into a QString
    // and released with icalmemory_free_buffer.
    char *s = icalcomponent_as_ical_string_r(c.get());
    const QString out = QString::fromUtf8(s);
    icalmemory_free_buffer(s);
    return out;
}

// The title and memo carry semicolons, commas, a backslash and a newline, which iCalendar text
// must escape; program rows also get a command and exetype 2.
Ical::TaskRow row(const QString &kind, const QString &calendar, int repeat, const QString &date,
                  const QString &time = QStringLiteral("08:30:00"))
{
    Ical::TaskRow r;
    r.id = QStringLiteral("7");
    r.kind = kind;
    r.title = QStringLiteral("交水费 ; , \\ 测试");
    r.memo = kind == Vocab::KindProgram ? QStringLiteral("/usr/bin/true") : QStringLiteral("第一行\n第二行, 带逗号; 分号");
    r.date = date;
    r.calendar = calendar;
    r.xhtype = QString::number(repeat);
    r.time = time;
    r.state = Vocab::StateActive;
    r.exetype = kind == Vocab::KindProgram ? QStringLiteral("2") : QString();
    return r;
}

// The due check's rule for lunar days, written out day by day over the whole table.
QVector<QDate> bruteForce(int repeat, const LunarDate &d, const QDate &last)
{
    QVector<QDate> out;
    const QDate from = DateCn::FirstTableDay();
    // Every day from the first table day to last is converted to a lunar date; a day that has no
    // lunar date is skipped.
    for (QDate day = from; day <= last; day = day.addDays(1)) {
        const auto l = DateCn::LunarDateOf(day);
        if (!l)
            continue;
        const int days = DateCn::LunarMonthDays(l->year, l->month, l->leap);
        // Day 30 also matches day 29 in a 29-day month, so a task on day 30 still falls due once
        // in every short month.
        const bool dayMatch = l->day == d.day || (d.day == 30 && days == 29 && l->day == 29);
        bool due = false;
        switch (repeat) {
        // Once means the exact year, month, day and leap flag, with no 30-to-29 fallback, so a
        // one-shot day 30 in a short month never matches.
        case 1: due = l->year == d.year && l->month == d.month && l->day == d.day && l->leap == d.leap; break;
        // Monthly matches every month, leap or not, whose day matches.
        case 5: due = dayMatch; break;
        case 6: {
            // a leap-month task lies in the leap month where the year has it, else in the ordinary month
            const bool wantLeap = d.leap && DateCn::LeapMonth(l->year) == d.month;
            due = l->month == d.month && l->leap == wantLeap && dayMatch;
            break;
        }
        }
        // Occurrences start at the task's own date.
        const auto start = DateCn::LunarToSolar(d.year, d.month, 1, d.leap);
        // The bound is day 1 of the task's own lunar month, so matches before that month are
        // dropped; for yearly {2020, 4, 15, leap} the first match is 2020-06-06.
        if (due && start && day >= *start)
            out.push_back(day);
    }
    return out;
}

} // namespace

TEST(LunarOccurrences, FollowTheDueRulesDayByDay)
{
    const QDate last = DateCn::LastTableDay();
    const struct {
        int repeat;
        LunarDate date;
    } cases[] = {
        {6, {2020, 4, 15, true}},   // leap fourth month: 2020, 2039 leap, other years the fourth
        {6, {2020, 4, 15, false}},  // never in the leap month
        {6, {1990, 12, 30, false}}, // 30 -> 29 in short years
        {6, {2033, 11, 1, true}},   // leap month across the solar new year
        {6, {1901, 1, 1, false}},
        {5, {2020, 4, 30, true}},   // monthly from a leap month, every month incl. leap ones
        {5, {2025, 1, 29, false}},
        {1, {2020, 4, 15, true}},   // once, in its leap month
        {1, {2020, 4, 15, false}},  // once, in the ordinary month
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(DateCn::StoredLunarText(c.date).toStdString() + " repeat " + std::to_string(c.repeat));
        // Occurrences run up to the last day the table covers and must agree day for day with the
        // brute-force walk.
        const QVector<QDate> got = Ical::LunarOccurrences(c.repeat, c.date, last);
        EXPECT_EQ(got, bruteForce(c.repeat, c.date, last));
        EXPECT_FALSE(got.isEmpty());
    }
    // a one-shot day 30 in a 29-day month never falls due, as in the due check
    EXPECT_TRUE(Ical::LunarOccurrences(1, {2020, 4, 30, true}, last).isEmpty());
    // the end bounds the list
    const QVector<QDate> tenYears = Ical::LunarOccurrences(6, {2020, 4, 15, true}, QDate(2029, 12, 31));
    // Ten lunar years, 2020 to 2029, give one date each. The first two are the leap fourth month
    // of 2020 and the ordinary fourth month of 2021.
    EXPECT_EQ(tenYears.size(), 10);
    EXPECT_EQ(tenYears.front(), QDate(2020, 6, 6));
    EXPECT_EQ(tenYears[1], QDate(2021, 5, 26));
}

TEST(TaskEvent, DisplayTextIsTheEditorsText)
{
    // the mapping writes tasktime itself; it must stay what the editors write
    for (bool lunar : {false, true})
        for (int repeat = 1; repeat <= 6; ++repeat) {
            // The editor's BuildFields for the alarm tab is the reference: for each calendar and
            // repeat code, DisplayText must produce the same tasktime string.
            TaskEditor::EditorInput in;
            in.title = QStringLiteral("t");
            in.date = lunar ? QDate(2026, 4, 15) : QDate(2026, 2, 28);
            in.time = QTime(7, 5, 9);
            in.lunar = lunar;
            in.repeat = repeat;
            if (lunar)
                in.lunarDate = {2026, 4, 15, false};
            const TaskFields f = TaskEditor::BuildFields(*EditorKinds::forIndex(Vocab::TabAlarm), in);
            SCOPED_TRACE(f.tasktime.toStdString());
            EXPECT_EQ(Ical::DisplayText(repeat, lunar, in.date, in.lunarDate, in.time), f.tasktime);
        }
}

TEST(TaskEvent, SolarRulesAndTheEventsParts)
{
    const Ical::LocalZone zone(Shanghai);
    const struct {
        int repeat;
        const char *rule; // empty: none
    } cases[] = {
        {1, ""},
        {2, "RRULE:FREQ=HOURLY\r\n"},
        {3, "RRULE:FREQ=DAILY\r\n"},
        {4, "RRULE:FREQ=WEEKLY;BYDAY=WE\r\n"},
        {5, "RRULE:FREQ=MONTHLY;BYMONTHDAY=31\r\n"},
        {6, "RRULE:FREQ=YEARLY;BYMONTHDAY=31;BYMONTH=12\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.repeat);
        const Ical::ExportedEvent ev =
            Ical::EventFromTask(row(Vocab::KindAlarm, Vocab::CalendarSolar, c.repeat, QStringLiteral("2025-12-31")),
                                QStringLiteral("uid-1@corvina"), zone);
        ASSERT_TRUE(ev.event) << ev.reason.toStdString();
        const QString t = text(ev.event);
        // The local time 08:30:00 is written with its TZID and is not converted to UTC.
        EXPECT_TRUE(t.contains(QStringLiteral("DTSTART;TZID=Asia/Shanghai:20251231T083000\r\n"))) << t.toStdString();
        if (*c.rule)
            EXPECT_TRUE(t.contains(QString::fromLatin1(c.rule))) << t.toStdString();
        else
            EXPECT_FALSE(t.contains(QStringLiteral("RRULE")));
        EXPECT_TRUE(t.contains(QStringLiteral("UID:uid-1@corvina\r\n")));
        EXPECT_TRUE(t.contains(QStringLiteral("CATEGORIES:闹钟\r\n")));
        EXPECT_TRUE(t.contains(QStringLiteral("BEGIN:VALARM\r\nACTION:DISPLAY\r\n")));
        EXPECT_TRUE(t.contains(QStringLiteral("TRIGGER:PT0S\r\n")));
        EXPECT_TRUE(t.contains(QStringLiteral("SUMMARY:交水费 \\; \\, \\\\ 测试\r\n")));
        EXPECT_FALSE(t.contains(QStringLiteral("RSCALE")));
        // The X- rule line carries the calendar, the repeat code and the stored date alongside the
        // standard properties.
        EXPECT_TRUE(t.contains(QStringLiteral("X-CORVINA-RULE:CALENDAR=SOLAR;REPEAT=%1;DATE=2025-12-31").arg(c.repeat)));
    }
    // countdown, program and shutdown tasks carry no alarm; a shutdown no content
    for (const QString &kind : {Vocab::KindCountdown, Vocab::KindProgram, Vocab::KindShutdown}) {
        const Ical::ExportedEvent ev = Ical::EventFromTask(row(kind, Vocab::CalendarSolar, 1, QStringLiteral("2026-01-02")),
                                                           QStringLiteral("u"), zone);
        ASSERT_TRUE(ev.event);
        const QString t = text(ev.event);
        EXPECT_FALSE(t.contains(QStringLiteral("VALARM")));
        // Of the three kinds, only a shutdown task writes no DESCRIPTION.
        EXPECT_EQ(t.contains(QStringLiteral("DESCRIPTION")), kind != Vocab::KindShutdown);
    }
}

TEST(TaskEvent, LunarTasksCarryDatesNotRules)
{
    const Ical::LocalZone zone(Shanghai);
    const QDate last(2030, 12, 31);
    // A yearly lunar task in a leap fourth month has no RRULE or RSCALE. Instead it gets a DTSTART
    // at its first occurrence, 2020-06-06, and one RDATE for each later year from 2021 to 2030,
    // ten in all.
    const Ical::ExportedEvent ev = Ical::EventFromTask(
        row(Vocab::KindSchedule, Vocab::CalendarLunar, 6, QStringLiteral("2020-04L-15")), QStringLiteral("u"), zone, last);
    ASSERT_TRUE(ev.event) << ev.reason.toStdString();
    const QString t = text(ev.event);
    EXPECT_FALSE(t.contains(QStringLiteral("RRULE")));
    EXPECT_FALSE(t.contains(QStringLiteral("RSCALE")));
    EXPECT_TRUE(t.contains(QStringLiteral("DTSTART;TZID=Asia/Shanghai:20200606T083000\r\n")));
    EXPECT_TRUE(t.contains(QStringLiteral("RDATE;TZID=Asia/Shanghai:20210526T083000\r\n")));
    EXPECT_EQ(t.count(QStringLiteral("RDATE;TZID=Asia/Shanghai:")), 10); // 2021..2030
    EXPECT_TRUE(t.contains(QStringLiteral("X-CORVINA-RULE:CALENDAR=LUNAR;REPEAT=6;DATE=2020-04L-15")));

    // weekly, daily and hourly lunar tasks end with the table
    const Ical::ExportedEvent weekly = Ical::EventFromTask(
        row(Vocab::KindAlarm, Vocab::CalendarLunar, 4, QStringLiteral("2026-01-01")), QStringLiteral("u"), zone, last);
    ASSERT_TRUE(weekly.event);
    const QDate solar = *DateCn::LunarToSolar(2026, 1, 1);
    const QString w = text(weekly.event);
    EXPECT_TRUE(w.contains(QStringLiteral("DTSTART;TZID=Asia/Shanghai:%1T083000").arg(solar.toString(QStringLiteral("yyyyMMdd")))));
    EXPECT_TRUE(w.contains(QStringLiteral(";UNTIL=20301231T155959Z"))) << w.toStdString();

    // beyond the table: said, not written
    const Ical::ExportedEvent beyond = Ical::EventFromTask(
        row(Vocab::KindAlarm, Vocab::CalendarLunar, 1, QStringLiteral("2200-01-01")), QStringLiteral("u"), zone);
    EXPECT_FALSE(beyond.event);
    EXPECT_FALSE(beyond.reason.isEmpty());
}

TEST(TaskEvent, UnreadableRowsAreRefusedWithAReason)
{
    const Ical::LocalZone zone(Shanghai);
    // Each case breaks one field: month 13, repeat code 9, a time without seconds or a leading
    // zero, an unknown calendar name, and a lunar date without two-digit month and day.
    const struct {
        const char *date, *calendar, *xhtype, *time;
    } cases[] = {
        {"2026-13-01", "阳历", "1", "08:00:00"},
        {"2026-01-01", "阳历", "9", "08:00:00"},
        {"2026-01-01", "阳历", "1", "8:00"},
        {"2026-01-01", "月历", "1", "08:00:00"},
        {"2026-1-1", "农历", "6", "08:00:00"},
    };
    for (const auto &c : cases) {
        Ical::TaskRow r = row(Vocab::KindAlarm, QString::fromUtf8(c.calendar), 1, QString::fromUtf8(c.date),
                              QString::fromUtf8(c.time));
        r.xhtype = QString::fromUtf8(c.xhtype);
        const Ical::ExportedEvent ev = Ical::EventFromTask(r, QStringLiteral("u"), zone);
        EXPECT_FALSE(ev.event) << c.date;
        EXPECT_FALSE(ev.reason.isEmpty());
    }
}

TEST(TaskEvent, EveryKindRecurrenceAndCalendarComesBackTheSame)
{
    const Ical::LocalZone zone(Shanghai);
    const QString kinds[] = {Vocab::KindAlarm, Vocab::KindSchedule, Vocab::KindCountdown, Vocab::KindProgram,
                             Vocab::KindShutdown};
    const struct {
        const char *calendar, *date;
    } dates[] = {{"阳历", "2026-02-28"}, {"阳历", "2028-02-29"}, {"农历", "2026-03-15"},
                 {"农历", "2025-06L-10"}, {"农历", "2026-02-30"},
                 {"农历", "1988-03-15"}}; // summer time in Shanghai then: libical's and Qt's tables differ
    for (const QString &kind : kinds)
        for (const auto &d : dates)
            for (int repeat = 1; repeat <= 6; ++repeat) {
                if (kind == Vocab::KindCountdown && repeat != 1 && repeat != 3)
                    continue;
                const QString calendar = QString::fromUtf8(d.calendar);
                const QString date = QString::fromUtf8(d.date);
                // a one-shot or weekly day 30 of a 29-day month never falls due: nothing to carry
                if ((repeat == 1 || repeat == 4) && !DateCn::LunarToSolar(2026, 2, 30) && date == QLatin1String("2026-02-30"))
                    continue;
                SCOPED_TRACE((kind + QLatin1Char(' ') + date + QLatin1Char(' ') + QString::number(repeat)).toStdString());
                Ical::TaskRow r = row(kind, calendar, repeat, date);
                const bool lunar = calendar == Vocab::CalendarLunar;
                const auto ld = DateCn::ParseStoredLunarText(date);
                const QDate sd = lunar ? QDate() : *Vocab::ParseDateText(date);
                // tasktime is set to what DisplayText writes, because the import builds it the
                // same way and the test compares the two.
                r.tasktime = Ical::DisplayText(repeat, lunar, sd, ld.value_or(LunarDate{}), QTime(8, 30));
                r.state = repeat == 1 ? Vocab::StateFinished : Vocab::StateActive;
                QString why;
                // CalendarTextFromTask returns a whole calendar as bytes; the result is empty,
                // with why filled, when the row cannot be written.
                const QByteArray ics = Ical::CalendarTextFromTask(r, QStringLiteral("round@trip"), zone, &why);
                ASSERT_FALSE(ics.isEmpty()) << why.toStdString();
                // The text is read back in the same zone, so local times and dates should return
                // unchanged.
                const Ical::EventReading back = Ical::TaskFromCalendarText(ics, Shanghai);
                ASSERT_TRUE(back.task) << back.reason.toStdString() << ics.toStdString();
                const TaskFields &f = back.task->fields;
                EXPECT_EQ(back.task->kind, kind);
                EXPECT_EQ(back.task->uid, QStringLiteral("round@trip"));
                EXPECT_EQ(f.title, r.title);
                EXPECT_EQ(f.content, kind == Vocab::KindShutdown ? QString() : r.memo);
                EXPECT_EQ(f.taskdate, r.date);
                EXPECT_EQ(f.tasktime, r.tasktime);
                EXPECT_EQ(f.calendar, calendar);
                EXPECT_EQ(f.xhtype, r.xhtype);
                EXPECT_EQ(f.tasktemptime, r.time);
                EXPECT_EQ(f.exetype, r.exetype);
                const bool armsNothing = kind == Vocab::KindProgram || kind == Vocab::KindShutdown;
                // Program and shutdown tasks always come back finished; the other kinds come back
                // finished only when the one-shot source was.
                EXPECT_EQ(back.task->finished, armsNothing || repeat == 1);
            }
}
