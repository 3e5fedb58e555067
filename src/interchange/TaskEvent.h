#pragma once
// One task as one iCalendar event (VEVENT) and back; libical reads and writes the
// format. Files and a calendar server both go through these functions.
//
// A task becomes an event whose start is the task's first occurrence in local time
// with the system's time zone. Solar recurrences are RRULEs; a lunar task carries its
// occurrences as concrete dates (RDATE up to the end of the lunar table) and the
// program's own rule in X-CORVINA-RULE, which an import reads before anything else.
#include "calendar/DateCn.h"
#include "data/TaskStatements.h"

#include <libical/ical.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVector>
#include <memory>
#include <optional>

namespace Ical {

struct ComponentFree {
    void operator()(icalcomponent *c) const
    {
        if (c)
            icalcomponent_free(c);
    }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// The program's own properties.
inline constexpr const char *RuleProperty = "X-CORVINA-RULE";         // CALENDAR=..;REPEAT=..;DATE=..
inline constexpr const char *StateProperty = "X-CORVINA-STATE";       // FINISHED when the task is
inline constexpr const char *ShowModeProperty = "X-CORVINA-SHOWMODE"; // 程序: the show mode code
inline constexpr const char *ProductId = "-//Corvina//CorvinaDesktop 3.25//ZH";

// A row of table Task as texts.
struct TaskRow {
    QString id, kind, title, memo, date, tasktime, calendar, xhtype, time, state, exetype;
};

// The local time zone, as Qt converts with it and as libical writes it (TZID = its
// IANA name, with a VTIMEZONE block). Without a libical zone of that name times are
// written floating (local wherever the file is read).
class LocalZone {
public:
    explicit LocalZone(const QTimeZone &zone = QTimeZone::systemTimeZone());
    ~LocalZone();
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

    const QTimeZone &qt() const { return m_qt; }
    icaltimezone *ical() const { return m_ical; }        // null: floating times
    bool utc() const { return m_utc; }
    QByteArray tzid() const { return m_tzid; }            // empty for UTC and floating
    // The VTIMEZONE block for the file (a copy); null for UTC and floating.
    Component timezoneComponent() const;

private:
    QTimeZone m_qt;
    icaltimezone *m_ical = nullptr;
    bool m_owned = false;
    bool m_utc = false;
    QByteArray m_tzid;
};

// The solar days a lunar task falls on, from its own date up to lastDay, by the due
// check's rules: once on its day (a leap date in its leap month); yearly on its month
// and day each lunar year (a leap-month task in the leap month where the year has
// one, else in the ordinary month of that number); monthly in every lunar month, leap
// ones included; day 30 falls on the 29th of a 29-day month for monthly and yearly.
QVector<QDate> LunarOccurrences(int repeat, const DateCn::LunarDate &date, const QDate &lastDay);

// The tasktime display text of a task, as the editors write it.
QString DisplayText(int repeat, bool lunar, const QDate &solarDate, const DateCn::LunarDate &lunarDate,
                    const QTime &time);

struct ExportedEvent {
    Component event;   // null when the task cannot be written
    QString reason;    // why not, in Chinese
};
// The task as a VEVENT. lastDay bounds a lunar task's dates (the lunar table's end).
ExportedEvent EventFromTask(const TaskRow &task, const QString &uid, const LocalZone &zone,
                            const QDate &lastDay = DateCn::LastTableDay(),
                            const QDateTime &stamp = QDateTime::currentDateTimeUtc());
// A whole VCALENDAR holding the one event and its VTIMEZONE, as a server stores it;
// empty with reason set when the task cannot be written.
QByteArray CalendarTextFromTask(const TaskRow &task, const QString &uid, const LocalZone &zone, QString *reason,
                                const QDate &lastDay = DateCn::LastTableDay());

// A task read from an event.
struct ImportedTask {
    QString uid;
    QString kind;
    TaskFields fields;
    bool finished = false;  // arrives finished: 程序 and 关机 always, others as the file says
    bool allDay = false;    // an all-day event, placed at 09:00
    bool stateKnown = false; // the file said whether the task is finished
};

struct EventReading {
    std::optional<ImportedTask> task;
    QString title;  // for the summary, also when the event is refused
    QString reason; // why it cannot be imported, when task is empty
};

// What reading many events of one parsed file can share: whether an event's zone keeps
// a steady distance to the local one (asked per zone and year). Valid for that file only.
struct ZoneCache {
    QHash<QPair<const void *, int>, bool> steady;
};

// The event as task fields, or the reason it cannot be imported exactly. calendar is
// the VCALENDAR holding it (its VTIMEZONE blocks resolve TZIDs); may be null.
EventReading TaskFromEvent(icalcomponent *event, icalcomponent *calendar, const QTimeZone &local,
                           ZoneCache *cache = nullptr);
// The first VEVENT of a VCALENDAR text.
EventReading TaskFromCalendarText(const QByteArray &text, const QTimeZone &local);

// A fresh UID for a task that has none.
QString NewUid();

} // namespace Ical
