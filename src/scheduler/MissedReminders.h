#pragma once
// Occurrences the due check never watched: while the program was not running, or
// across a suspend or clock jump longer than a tick catches up. They are listed for
// the user and never acted on late (a shutdown or a program hours late can do harm).
#include "scheduler/ActiveTaskList.h"

#include <QDateTime>
#include <QString>
#include <QVector>

namespace Missed {

// How far back an unwatched span is searched.
constexpr int LookBackDays = 7;

struct TMissed {
    QString id;
    QString heading;  // "[" + kind + "]" + title
    QString kind;
    QString calendar; // 阳历 / 农历
    QString dueText;  // the task's display text of its due time
    QString content;  // taskmemo: a reminder's content, a program's file
    QString xh;       // recurrence code
    QDateTime at;     // the second it fell due

    bool once() const;
};

// Whether the due check raises the row at that second: the one place the missed list
// and the overdue mark ask its rule (asked once per day and task, never per second).
bool DueAt(const TActiveTaskList::Row &row, const QDateTime &second);

// The occurrences strictly after `from` and strictly before `to` (and no more than
// LookBackDays before `to`), oldest first: each one-shot task of any kind, and the
// latest occurrence of each recurring alarm, schedule entry and daily countdown.
// Recurring programs and shutdowns are left out: their next occurrence comes anyway.
// Whether a row falls due is decided per day (per hour for an hourly alarm) by the
// due check's own rule, at the row's time of day.
QVector<TMissed> Collect(const QVector<TActiveTaskList::Row> &rows, const QDateTime &from, const QDateTime &to);

// Adds fresh occurrences to a listed set: a task listed already keeps one row, its
// latest occurrence. Oldest first.
void Merge(QVector<TMissed> &listed, const QVector<TMissed> &fresh);

// The span of seconds a tick at now leaves unwatched after the last watched second:
// at start-up every second in between, later only a gap the tick does not catch up.
// A start-up without a last watched second (a first run, a lost settings file) looks
// back the whole LookBackDays for one-shot tasks only: one still active past its moment
// was never answered, while a recurring one may well have been shown by an earlier run.
// Invalid `from` when there is nothing to collect (clock set back, no gap).
struct TSpan {
    QDateTime from, to; // both exclusive
    bool onceOnly = false;
    bool isEmpty() const { return !from.isValid(); }
};
TSpan Unwatched(const QDateTime &lastWatched, const QDateTime &now, bool startUp);
// Collect over a span, honouring its onceOnly.
QVector<TMissed> Collect(const QVector<TActiveTaskList::Row> &rows, const TSpan &span);
// The same over the list: the keys decide, only the rows found are read.
QVector<TMissed> Collect(const TActiveTaskList &list, const TSpan &span);

// The last watched second, kept in the data folder's Config/MainConfig.ini as
// "yyyy-MM-dd HH:mm:ss" (per user: never the program folder, which others share).
inline const QString MarkSection = QStringLiteral("System");
inline const QString MarkKey = QStringLiteral("LastWatched");

class TWatchMark {
public:
    explicit TWatchMark(QString dataDir) : m_dir(std::move(dataDir)) {}
    // Invalid when absent or unreadable.
    QDateTime Load() const;
    // Writes the second when none was written yet or a minute lies between it and the
    // last one written (either way: the clock may have been set back). True when written.
    bool Note(const QDateTime &second);
    // Writes it whatever the last writing (at exit).
    bool Save(const QDateTime &second);

private:
    QString m_dir;
    QDateTime m_written;
};

} // namespace Missed
