#pragma once
// The once-a-second due check over the active task list. It decides which rows
// fall due in each second it covers, then raises them one after another through
// its actions. Only the list in memory is read; the database is never queried.
#include "scheduler/ActiveTaskList.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

// What the check needs of one day, solar and lunar; made once per day and shared
// by every row and every second of it.
struct TDayFacts {
    QDate date;
    int year = 0, month = 0, day = 0;
    int weekday = 0; // Qt numbering, only equality matters
    // Today's lunar date; lunarYear 0 outside the table.
    int lunarYear = 0, lunarMonth = 0, lunarDay = 0;
    bool lunarLeap = false;
    int lunarMonthDays = 0; // 29 or 30
    int lunarYearLeap = 0;  // the leap month of today's lunar year, 0 when none

    static TDayFacts of(const QDate &date);
};

// One second as the check compares it.
struct TSecondFacts {
    QDateTime moment;   // whole second
    int secondOfDay = 0;
    int secondOfHour = 0;
    TDayFacts today;

    static TSecondFacts of(const QDateTime &second);
    static TSecondFacts of(const QDateTime &second, const TDayFacts &today);
};

// True when a row with this key falls due in that second. Solar rows compare the
// stored date with today. Lunar rows (the year of a lunar date is the lunar year):
//  1 once    the day whose lunar year, month, day and leap mark are D's;
//  4 weekly  every 7 days, on the weekday of the solar day D falls on;
//  5 monthly every lunar month, leap ones included, on D's day;
//  6 yearly  D's month and day in the ordinary month of that number; D in a leap
//            month falls in that leap month in the years that have one, else in the
//            ordinary month (as such birthdays are kept);
// day 30 of a monthly or yearly task falls on the 29th of a 29-day month. Outside
// the table (1901..2100) no lunar row falls due.
bool IsDue(const TDueKey &key, const TSecondFacts &s);
// The same for a row as texts.
bool IsRowDue(const TActiveTaskList::Row &row, const TSecondFacts &s);

// What a due row asks for, taken from its columns.
struct TDueAlert {
    QString ttop, ttype, ttime, tmemo, tid, txh;
    bool off = false;
};

class TDueCheck {
public:
    struct Actions {
        // Raises a reminder (off false) or a shutdown warning; returns when answered.
        std::function<void(const TDueAlert &)> showhint;
        // Starts the program file with empty parameters and the show mode code.
        std::function<void(const QString &file, const QString &showMode)> startProgram;
        // Marks the task finished and reloads the list.
        std::function<void(const QString &id)> finishTask;
        // Starts a due program task (its file is tmemo); false when it could not start,
        // which keeps a one-shot task active. Used instead of startProgram when set.
        std::function<bool(const TDueAlert &task, const QString &showMode)> runProgram;
    };

    // Seconds a tick may reach back; a longer gap is not caught up.
    static constexpr int MaxCatchUpSecs = 60;

    TDueCheck(const TActiveTaskList &list, Actions actions) : m_list(list), m_actions(std::move(actions)) {}

    // One tick at now: covers every second after the last covered one up to now
    // (at most MaxCatchUpSecs back; after a longer gap or a clock set back only
    // now's second), decides the due rows of each, then acts on them in order.
    // Safe to re-enter from inside an action (a modal alert keeps the timer
    // running): the inner tick covers only seconds the outer one has not taken.
    void Tick(const QDateTime &now);

    // The seconds the next tick at now would cover; does not change state.
    QVector<QDateTime> SecondsToCover(const QDateTime &now) const;

    // Indices of the rows due in that second, in list order.
    QVector<int> DueRows(const TSecondFacts &s) const;

    QDateTime lastCovered() const { return m_lastCovered; }

private:
    struct Pending {
        TSecondFacts second;
        TActiveTaskList::Row row;
    };
    void act(const Pending &p);

    const TSecondFacts &factsOf(const QDateTime &second);

    const TActiveTaskList &m_list;
    Actions m_actions;
    QDateTime m_lastCovered;
    TSecondFacts m_facts; // of the last second a tick looked at; its day is reused
};

// Milliseconds from now until just after the next wall-clock second boundary.
int MsecsToNextSecondTick(const QDateTime &now);
// Milliseconds from now to the next tick. Every second while something on screen
// changes every second; otherwise the next second in which a row of the list may
// fall due, or the hour for the chime, at most limitSecs ahead. The seconds
// slept through are covered by that tick like any others, none of them due.
constexpr int MaxRestSecs = 30;
int MsecsToNextTick(const QDateTime &now, const TActiveTaskList &list, bool everySecond, bool chime,
                    int limitSecs = MaxRestSecs);
