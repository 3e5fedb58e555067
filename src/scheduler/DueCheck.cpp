#include "scheduler/DueCheck.h"

#include "calendar/DateCn.h"
#include "data/TaskVocabulary.h"

#include <algorithm>
#include <cstdlib>

using Row = TActiveTaskList::Row;

TDayFacts TDayFacts::of(const QDate &date)
{
    TDayFacts f;
    f.date = date;
    date.getDate(&f.year, &f.month, &f.day);
    f.weekday = date.dayOfWeek();
    if (const auto lunar = DateCn::LunarDateOf(date)) {
        f.lunarYear = lunar->year;
        f.lunarMonth = lunar->month;
        f.lunarDay = lunar->day;
        f.lunarLeap = lunar->leap;
        f.lunarMonthDays = DateCn::LunarMonthDays(lunar->year, lunar->month, lunar->leap);
        f.lunarYearLeap = DateCn::LeapMonth(lunar->year);
    }
    return f;
}

TSecondFacts TSecondFacts::of(const QDateTime &second, const TDayFacts &today)
{
    TSecondFacts s;
    s.moment = second;
    const QTime t = second.time();
    s.secondOfDay = t.hour() * 3600 + t.minute() * 60 + t.second();
    s.secondOfHour = s.secondOfDay % 3600;
    s.today = today;
    return s;
}

TSecondFacts TSecondFacts::of(const QDateTime &second)
{
    return of(second, TDayFacts::of(second.date()));
}

namespace {
// The stored lunar day falls on today's: day 30 is the last day of a 29-day month.
bool lunarDayMatches(int day, const TDayFacts &t)
{
    return day == t.lunarDay || (day == 30 && t.lunarDay == 29 && t.lunarMonthDays == 29);
}
} // namespace

bool IsDue(const TDueKey &k, const TSecondFacts &s)
{
    if (k.second != (k.code == 2 ? s.secondOfHour : s.secondOfDay) || k.code == 0)
        return false;
    const TDayFacts &t = s.today;
    if (k.lunar && t.lunarYear == 0)
        return false; // beyond the table no lunar task is trusted to a day
    if (k.code == 2 || k.code == 3)
        return true;
    if (k.year == 0)
        return false;
    if (!k.lunar) {
        switch (k.code) {
        case 1: return k.day == t.day && k.month == t.month && k.year == t.year;
        case 4: return k.weekday == t.weekday;
        case 5: return k.day == t.day;
        case 6: return k.day == t.day && k.month == t.month;
        }
        return false;
    }
    switch (k.code) {
    case 1:
        return k.leap == t.lunarLeap && k.day == t.lunarDay && k.month == t.lunarMonth && k.year == t.lunarYear;
    case 4: return k.weekday == t.weekday;
    case 5: return lunarDayMatches(k.day, t);
    case 6: {
        const bool inLeap = k.leap && t.lunarYearLeap == k.month;
        return t.lunarLeap == inLeap && k.month == t.lunarMonth && lunarDayMatches(k.day, t);
    }
    }
    return false;
}

bool IsRowDue(const Row &row, const TSecondFacts &s)
{
    return IsDue(TDueKey::of(row[TActiveTaskList::ColRepeat], row[TActiveTaskList::ColCalendar],
                             row[TActiveTaskList::ColDate], row[TActiveTaskList::ColTimeText]),
                 s);
}

QVector<QDateTime> TDueCheck::SecondsToCover(const QDateTime &now) const
{
    const QDateTime cur = now.addMSecs(-now.time().msec());
    if (!m_lastCovered.isValid())
        return {cur};
    const qint64 gap = m_lastCovered.secsTo(cur);
    if (gap == 0)
        return {};
    if (gap < 0 || gap > MaxCatchUpSecs) // clock set back, or a suspend / clock set forward
        return {cur};
    QVector<QDateTime> out;
    out.reserve(int(gap));
    for (qint64 i = 1; i <= gap; ++i)
        out.push_back(m_lastCovered.addSecs(i));
    return out;
}

QVector<int> TDueCheck::DueRows(const TSecondFacts &s) const
{
    // Almost every row fails on its second: the list's index of seconds gives the
    // few that do not, so a tick touches them alone.
    QVector<int> due;
    const QVector<TDueKey> &keys = m_list.dueKeys();
    for (int i : m_list.RowsAtSecond(s.secondOfDay, s.secondOfHour))
        if (IsDue(keys[i], s))
            due.push_back(i);
    return due;
}

const TSecondFacts &TDueCheck::factsOf(const QDateTime &second)
{
    if (m_facts.today.date == second.date())
        m_facts = TSecondFacts::of(second, m_facts.today);
    else
        m_facts = TSecondFacts::of(second);
    return m_facts;
}

void TDueCheck::Tick(const QDateTime &now)
{
    const QVector<QDateTime> seconds = SecondsToCover(now);
    if (seconds.isEmpty())
        return;
    // Taken before anything is raised, so a tick nested inside an alert goes on
    // from here and never raises the same second twice.
    m_lastCovered = seconds.back();
    QVector<Pending> pending;
    for (const QDateTime &second : seconds) {
        const TSecondFacts &facts = factsOf(second);
        for (int i : DueRows(facts))
            pending.push_back({facts, m_list.row(i)});
    }
    for (const Pending &p : pending)
        act(p);
}

void TDueCheck::act(const Pending &p)
{
    // An earlier alert's answer may have finished, changed or deleted this task:
    // act on the row as the list holds it now, and only if it is still due.
    const QString &id = p.row[TActiveTaskList::ColId];
    const int at = m_list.indexOfId(id);
    if (at < 0 || !IsDue(m_list.dueKeys()[at], p.second))
        return;
    const Row row = m_list.row(at); // a copy: the list may be reloaded under the action
    if (row[TActiveTaskList::ColId] != id)
        return; // no longer in the table

    const QString &kind = row[TActiveTaskList::ColKind];
    const QString &code = row[TActiveTaskList::ColRepeat];
    const int xh = code.toInt();
    auto alert = [&](bool off) {
        if (!m_actions.showhint)
            return;
        m_actions.showhint({row[TActiveTaskList::ColLabel], row[TActiveTaskList::ColCalendar],
                            row[TActiveTaskList::ColTaskTime], row[TActiveTaskList::ColMemo], id, code, off});
    };
    if (kind == Vocab::KindAlarm || kind == Vocab::KindSchedule) {
        alert(false);
    } else if (kind == Vocab::KindShutdown) {
        alert(true);
    } else if (kind == Vocab::KindCountdown) {
        if (xh == 1 || xh == 3)
            alert(false);
    } else if (kind == Vocab::KindProgram) {
        const QString &file = row[TActiveTaskList::ColMemo];
        if (file.isEmpty())
            return;
        const QString &mode = row[TActiveTaskList::ColShowMode];
        bool started = true;
        if (m_actions.runProgram)
            started = m_actions.runProgram({row[TActiveTaskList::ColLabel], row[TActiveTaskList::ColCalendar],
                                            row[TActiveTaskList::ColTaskTime], file, id, code, false},
                                           mode.isEmpty() ? Vocab::ShowNormal : mode);
        else if (m_actions.startProgram)
            m_actions.startProgram(file, mode.isEmpty() ? Vocab::ShowNormal : mode);
        if (started && xh == 1 && m_actions.finishTask)
            m_actions.finishTask(id);
    }
}

int MsecsToNextSecondTick(const QDateTime &now)
{
    // A few milliseconds past the boundary, so the tick reads the new second.
    constexpr int margin = 5;
    return 1000 - now.time().msec() + margin;
}

int MsecsToNextTick(const QDateTime &now, const TActiveTaskList &list, bool everySecond, bool chime, int limitSecs)
{
    int ahead = 1;
    if (!everySecond) {
        const QTime t = now.time();
        const int secondOfHour = t.minute() * 60 + t.second();
        ahead = list.SecondsToNextNamed(t.msecsSinceStartOfDay() / 1000, secondOfHour, std::max(1, limitSecs));
        if (chime)
            ahead = std::min(ahead, 3600 - secondOfHour);
    }
    return (ahead - 1) * 1000 + MsecsToNextSecondTick(now);
}
