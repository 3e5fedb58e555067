/*
 * Converts between task rows and iCalendar VEVENT components through libical, in both directions.
 * EventFromTask checks the task's repeat, time and calendar texts. It writes a solar repeat as an
 * RRULE, and a lunar one as dates computed from the lunar table: either a start plus RDATEs, or a
 * rule bounded by UNTIL. Beside these it stores the program's own rule, state and show mode in X-
 * properties, so reading its own file back restores them exactly. TaskFromEvent reads those X-
 * properties first; otherwise it accepts only RRULEs the program can represent exactly and refuses
 * anything else with a reason. It also converts starts in other zones to local time and derives a
 * repeatable UID when the event has none; LocalZone supplies the zone for every written time, and
 * ZoneCache keeps the costly zone-gap check from running again for each event of one file.
 */
#include "interchange/TaskEvent.h"

#include "data/DisplayText.h"

#include "data/TaskVocabulary.h"

#include <QCryptographicHash>
#include <QHash>
#include <QUuid>

#include <algorithm>

namespace Ical {

namespace {

// A null pointer from a libical getter becomes a null QString, so callers can simply test isEmpty.
QString utf8(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// A title is one line wherever it is shown.
QString oneLine(QString s)
{
    // CRLF is replaced first, so a Windows line break becomes one space rather than two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s.trimmed();
}

// Ids that mean UTC under another name; any of them is written with a Z suffix and no VTIMEZONE
// block. The match is exact and case-sensitive.
bool isUtcId(const QByteArray &id)
{
    static const char *names[] = {"UTC", "Etc/UTC", "Etc/GMT", "GMT", "Etc/Universal", "Universal",
                                  "Etc/Zulu", "Zulu", "Etc/UCT", "UCT", "Etc/GMT+0", "Etc/GMT-0", "Etc/GMT0"};
    for (const char *n : names)
        if (id == n)
            return true;
    return false;
}

// Always a date-time, never an all-day date; a null zone gives a floating time. Milliseconds are
// dropped because icaltimetype holds whole seconds.
icaltimetype icalTime(const QDate &date, const QTime &time, icaltimezone *zone)
{
    icaltimetype t = icaltime_null_time();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    t.hour = time.hour();
    t.minute = time.minute();
    t.second = time.second();
    t.is_date = 0;
    t.zone = zone;
    return t;
}

// QDate::dayOfWeek runs 1 (Monday) to 7 (Sunday), so dayOfWeek - 1 indexes this Monday-first
// array.
const char *icalDayName(const QDate &d)
{
    static const char *names[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    return names[d.dayOfWeek() - 1];
}

// Each call adds a new property; adding the same name twice leaves two, and findX returns the
// first of them.
void addX(icalcomponent *ev, const char *name, const QByteArray &value)
{
    icalproperty *p = icalproperty_new_x(value.constData());
    icalproperty_set_x_name(p, name);
    icalcomponent_add_property(ev, p);
}

// Names are compared case-insensitively; returns the first match, or null when there is none.
icalproperty *findX(icalcomponent *ev, const char *name)
{
    for (icalproperty *p = icalcomponent_get_first_property(ev, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(ev, ICAL_X_PROPERTY))
        if (const char *n = icalproperty_get_x_name(p); n && qstricmp(n, name) == 0)
            return p;
    return nullptr;
}

int countProperties(icalcomponent *ev, icalproperty_kind kind)
{
    int n = 0;
    for (icalproperty *p = icalcomponent_get_first_property(ev, kind); p;
         p = icalcomponent_get_next_property(ev, kind))
        ++n;
    return n;
}

// libical ends a BY list early with ICAL_RECURRENCE_ARRAY_MAX, so the count stops there or at
// size; 0 means the rule has no such part.
int countBy(const short *list, int size)
{
    int n = 0;
    while (n < size && list[n] != ICAL_RECURRENCE_ARRAY_MAX)
        ++n;
    return n;
}

// The caller's horizon is clamped to the lunar table's last day, so no lunar date is ever computed
// beyond the table.
QDate lastLunarDay(const QDate &lastDay)
{
    return std::min(lastDay, DateCn::LastTableDay());
}

} // namespace

// ---- the local zone

LocalZone::LocalZone(const QTimeZone &zone) : m_qt(zone.isValid() ? zone : QTimeZone::systemTimeZone())
{
    // Three outcomes: a UTC alias uses libical's shared UTC zone, which is not owned; a zone
    // libical knows is copied under the plain id and owned; any other zone leaves m_ical null, and
    // times are written floating.
    const QByteArray id = m_qt.id();
    if (isUtcId(id)) {
        m_utc = true;
        m_ical = icaltimezone_get_utc_timezone();
        return;
    }
    icaltimezone *builtin = icaltimezone_get_builtin_timezone(id.constData());
    icalcomponent *block = builtin ? icaltimezone_get_component(builtin) : nullptr;
    if (!block)
        return; // floating
    // libical names its own zones with a prefix of its project; other programs look
    // for the plain IANA name, so the copy carries that.
    icalcomponent *copy = icalcomponent_new_clone(block);
    if (icalproperty *tzid = icalcomponent_get_first_property(copy, ICAL_TZID_PROPERTY))
        icalproperty_set_tzid(tzid, id.constData());
    // If libical rejects the copied block, both the new zone and the copy are freed and the zone
    // falls back to floating.
    m_ical = icaltimezone_new();
    if (!icaltimezone_set_component(m_ical, copy)) {
        icaltimezone_free(m_ical, 1);
        icalcomponent_free(copy);
        m_ical = nullptr;
        return;
    }
    // m_tzid is set only here, so only an owned zone puts a TZID parameter on RDATEs.
    m_owned = true;
    m_tzid = id;
}

LocalZone::~LocalZone()
{
    // Only the owned copy is freed; the UTC zone is libical's shared one.
    if (m_owned)
        icaltimezone_free(m_ical, 1);
}

// Empty for UTC and floating zones, so a VTIMEZONE is added only when times carry a TZID; the
// clone belongs to the caller.
Component LocalZone::timezoneComponent() const
{
    if (!m_owned)
        return {};
    return Component(icalcomponent_new_clone(icaltimezone_get_component(m_ical)));
}

// ---- lunar occurrences

QVector<QDate> LunarOccurrences(int repeat, const DateCn::LunarDate &d, const QDate &lastDay)
{
    // Solar dates on which a lunar task falls due, up to the clamped horizon: repeat 1 gives the
    // single date, 6 one date per lunar year, 5 one per lunar month from d's month on. The result
    // is empty when the horizon has no lunar date.
    QVector<QDate> out;
    const QDate last = lastLunarDay(lastDay);
    const auto lastLunar = DateCn::LunarDateOf(last);
    if (!lastLunar)
        return out;
    // Day 30 of a 29-day month is its last day.
    const auto dayIn = [&](int year, int month, bool leap) -> std::optional<QDate> {
        // A month length of 0 means that month does not exist that year. Example: day 30 in a
        // 29-day month gives day 29.
        const int days = DateCn::LunarMonthDays(year, month, leap);
        if (days == 0)
            return std::nullopt;
        return DateCn::LunarToSolar(year, month, std::min(d.day, days), leap);
    };
    switch (repeat) {
    case 1:
        if (const auto s = DateCn::LunarToSolar(d); s && *s <= last)
            out.push_back(*s);
        break;
    case 6:
        for (int year = d.year; year <= lastLunar->year; ++year) {
            // A leap-month task uses the leap month only in years whose leap month is d.month; in
            // other years it falls in the ordinary month of that number.
            const bool leap = d.leap && DateCn::LeapMonth(year) == d.month;
            const auto s = dayIn(year, d.month, leap);
            // A year without the month is skipped; a date past the horizon ends the loop, since
            // later years only give later dates.
            if (!s)
                continue;
            if (*s > last)
                break;
            out.push_back(*s);
        }
        break;
    case 5: {
        // Walks from the first day of d's month. Adding each month's length gives the next month's
        // first day, leap months included: a 29-day month starting Feb 10 leads to Mar 10.
        auto start = DateCn::LunarToSolar(d.year, d.month, 1, d.leap);
        if (!start)
            break;
        for (QDate monthStart = *start; monthStart <= last;) {
            const auto l = DateCn::LunarDateOf(monthStart);
            if (!l)
                break;
            const int days = DateCn::LunarMonthDays(l->year, l->month, l->leap);
            // The day is clamped to the month's length, as in dayIn.
            const QDate s = monthStart.addDays(std::min(d.day, days) - 1);
            if (s > last)
                break;
            out.push_back(s);
            monthStart = monthStart.addDays(days);
        }
        break;
    }
    default: break;
    }
    return out;
}

QString DisplayText(int repeat, bool lunar, const QDate &solarDate, const DateCn::LunarDate &lunarDate,
                    const QTime &time)
{
    return lunar ? LunarDueDisplayText(repeat, lunarDate, time) : DueDisplayText(repeat, solarDate, time);
}

// ---- task -> event

ExportedEvent EventFromTask(const TaskRow &task, const QString &uid, const LocalZone &zone, const QDate &lastDay,
                            const QDateTime &stamp)
{
    ExportedEvent out;
    // Records why the task cannot be written and returns out with no event; callers test
    // out.event.
    const auto refuse = [&](const QString &why) {
        out.reason = why;
        return std::move(out);
    };
    bool ok = false;
    // xhtype must be an integer from 1 to 6 after trimming. Texts quoted in reasons are cut to 20
    // characters.
    const int repeat = task.xhtype.trimmed().toInt(&ok);
    if (!ok || repeat < 1 || repeat > 6)
        return refuse(QStringLiteral("重复方式“%1”无法识别").arg(task.xhtype.left(20)));
    const auto time = Vocab::ParseTimeText(task.time);
    if (!time)
        return refuse(QStringLiteral("时间“%1”无法读取").arg(task.time.left(20)));
    const bool lunar = task.calendar == Vocab::CalendarLunar;
    if (!lunar && task.calendar != Vocab::CalendarSolar)
        return refuse(QStringLiteral("历法“%1”无法识别").arg(task.calendar.left(20)));

    QDate start;
    QVector<QDate> more; // RDATEs after the start
    QByteArray rule;
    QString ruleDate;
    const auto weekly = [](const QDate &d) { return QByteArray("FREQ=WEEKLY;BYDAY=") + icalDayName(d); };
    if (!lunar) {
        const auto date = Vocab::ParseDateText(task.date);
        if (!date)
            return refuse(QStringLiteral("日期“%1”无法读取").arg(task.date.left(20)));
        start = *date;
        // ruleDate is the date as stored in the task; it goes into the X- rule so an import
        // restores it unchanged.
        ruleDate = Vocab::DateText(*date);
        // Repeat 1 gets no rule, so the event happens once; the other rules take their day,
        // weekday or month from the start date.
        switch (repeat) {
        case 2: rule = "FREQ=HOURLY"; break;
        case 3: rule = "FREQ=DAILY"; break;
        case 4: rule = weekly(start); break;
        case 5: rule = "FREQ=MONTHLY;BYMONTHDAY=" + QByteArray::number(start.day()); break;
        case 6:
            rule = "FREQ=YEARLY;BYMONTH=" + QByteArray::number(start.month())
                + ";BYMONTHDAY=" + QByteArray::number(start.day());
            break;
        default: break;
        }
    } else {
        const auto ld = DateCn::ParseStoredLunarText(task.date);
        if (!ld)
            return refuse(QStringLiteral("农历日期“%1”无法读取").arg(task.date.left(20)));
        ruleDate = DateCn::StoredLunarText(*ld);
        const QString noDays = QStringLiteral("农历日期在农历表（公历%1年至%2年）中没有对应的日子")
                                   .arg(DateCn::FirstTableDay().year())
                                   .arg(DateCn::LastTableDay().year());
        // Once, monthly and yearly lunar tasks have no matching RRULE, so each date is listed: the
        // first is DTSTART and the rest become RDATEs. Example: a yearly task over three table
        // years gives DTSTART plus two RDATEs.
        if (repeat == 1 || repeat == 5 || repeat == 6) {
            const QVector<QDate> days = LunarOccurrences(repeat, *ld, lastDay);
            if (days.isEmpty())
                return refuse(noDays);
            start = days.front();
            more = days.mid(1);
        } else {
            // Hourly, daily and weekly tasks do not depend on the lunar date, but no lunar
            // task falls due beyond the table: the rule ends there.
            // Day 30 of a 29-day month starts an hourly or daily task on the 29th; a weekly
            // one has no weekday then and never falls due.
            const int days = DateCn::LunarMonthDays(ld->year, ld->month, ld->leap);
            // std::max keeps the clamped day at 1 or more when LunarMonthDays returns 0 for a
            // month that does not exist.
            const auto s = repeat == 4 ? DateCn::LunarToSolar(*ld)
                                       : DateCn::LunarToSolar(ld->year, ld->month, std::min(ld->day, std::max(days, 1)), ld->leap);
            const QDate last = lastLunarDay(lastDay);
            if (!s || *s > last)
                return refuse(noDays);
            start = *s;
            rule = repeat == 2 ? QByteArray("FREQ=HOURLY") : repeat == 3 ? QByteArray("FREQ=DAILY") : weekly(start);
            const QTime endOfDay(23, 59, 59);
            // With a real zone, UNTIL must be in UTC, so 23:59:59 on the last table day in the
            // local zone is converted. A floating start gets a floating UNTIL, and a UTC start the
            // same wall text with Z.
            if (zone.ical() && !zone.utc()) {
                const QDateTime until = QDateTime(last, endOfDay, zone.qt()).toUTC();
                rule += ";UNTIL=" + until.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
            } else {
                rule += ";UNTIL=" + QDateTime(last, endOfDay).toString(QStringLiteral("yyyyMMdd'T'HHmmss")).toLatin1()
                    + (zone.utc() ? "Z" : "");
            }
        }
    }

    Component ev(icalcomponent_new_vevent());
    icalcomponent *e = ev.get();
    icalcomponent_set_uid(e, uid.toUtf8().constData());
    icalcomponent_set_dtstamp(e, icaltime_from_timet_with_zone(stamp.toSecsSinceEpoch(), 0,
                                                                icaltimezone_get_utc_timezone()));
    icalcomponent_set_dtstart(e, icalTime(start, *time, zone.ical()));
    icalcomponent_set_summary(e, task.title.toUtf8().constData());
    // A shutdown task's memo is left out; the import likewise ignores DESCRIPTION for that kind.
    if (!task.memo.isEmpty() && task.kind != Vocab::KindShutdown)
        icalcomponent_set_description(e, task.memo.toUtf8().constData());
    // The kind goes into CATEGORIES, where the import finds it again through indexForKindWord.
    icalcomponent_add_property(e, icalproperty_new_categories(task.kind.toUtf8().constData()));
    if (!rule.isEmpty())
        icalcomponent_add_property(e, icalproperty_new_rrule(icalrecurrencetype_from_string(rule.constData())));
    for (const QDate &d : std::as_const(more)) {
        icaldatetimeperiodtype v;
        v.time = icalTime(d, *time, zone.ical());
        v.period = icalperiodtype_null_period();
        icalproperty *p = icalproperty_new_rdate(v);
        // tzid is empty for UTC and floating zones, so their RDATEs carry no TZID.
        if (!zone.tzid().isEmpty())
            icalproperty_add_parameter(p, icalparameter_new_tzid(zone.tzid().constData()));
        icalcomponent_add_property(e, p);
    }
    // Alarm and schedule tasks get a display alarm at the start time itself (a zero trigger). On
    // import, an event with a VALARM and no known category becomes an alarm.
    if (task.kind == Vocab::KindAlarm || task.kind == Vocab::KindSchedule) {
        icalcomponent *alarm = icalcomponent_new_valarm();
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icalcomponent_add_property(alarm, icalproperty_new_description(task.title.toUtf8().constData()));
        icaltriggertype trigger;
        trigger.time = icaltime_null_time();
        trigger.duration = icaldurationtype_from_int(0);
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_component(e, alarm);
    }
    // CALENDAR, REPEAT and DATE; TaskFromEvent reads these before any RRULE, so the stored repeat
    // and date come back exactly even though lunar RRULEs and RDATEs only approximate them.
    addX(e, RuleProperty,
         QByteArray("CALENDAR=") + (lunar ? "LUNAR" : "SOLAR") + ";REPEAT=" + QByteArray::number(repeat)
             + ";DATE=" + ruleDate.toLatin1());
    addX(e, StateProperty, task.state == Vocab::StateFinished ? "FINISHED" : "ACTIVE");
    if (task.kind == Vocab::KindProgram && !task.exetype.isEmpty())
        addX(e, ShowModeProperty, task.exetype.toUtf8());
    out.event = std::move(ev);
    return out;
}

QByteArray CalendarTextFromTask(const TaskRow &task, const QString &uid, const LocalZone &zone, QString *reason,
                                const QDate &lastDay)
{
    // An empty result means the task was refused; reason is filled only then, and only when it is
    // not null.
    ExportedEvent ev = EventFromTask(task, uid, zone, lastDay);
    if (!ev.event) {
        if (reason)
            *reason = ev.reason;
        return {};
    }
    Component cal(icalcomponent_new_vcalendar());
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal.get(), icalproperty_new_prodid(ProductId));
    // The VTIMEZONE goes before the event so that readers can resolve the event's TZID.
    if (Component tz = zone.timezoneComponent())
        icalcomponent_add_component(cal.get(), tz.release());
    icalcomponent_add_component(cal.get(), ev.event.release());
    // The _r variant returns a buffer the caller owns; it is freed once copied.
    char *text = icalcomponent_as_ical_string_r(cal.get());
    QByteArray out(text);
    icalmemory_free_buffer(text);
    return out;
}

// ---- event -> task

namespace {

QString ruleText(const icalrecurrencetype &r)
{
    // The cast is needed only because libical takes a non-const pointer.
    char *s = icalrecurrencetype_as_string_r(const_cast<icalrecurrencetype *>(&r));
    const QString out = utf8(s);
    icalmemory_free_buffer(s);
    return out;
}

// Looks first in the file's own VTIMEZONE blocks, then among UTC aliases, then libical's builtin
// zones by location, then by libical's own TZID form. Null means the zone is unknown and the event
// is refused.
icaltimezone *resolveZone(const char *tzid, icalcomponent *calendar)
{
    if (!tzid || !*tzid)
        return nullptr;
    if (calendar)
        if (icaltimezone *z = icalcomponent_get_timezone(calendar, tzid))
            return z;
    if (isUtcId(QByteArray(tzid)))
        return icaltimezone_get_utc_timezone();
    if (icaltimezone *z = icaltimezone_get_builtin_timezone(tzid))
        return z;
    return icaltimezone_get_builtin_timezone_from_tzid(tzid);
}

// Seconds between the event's zone and the local one at an instant.
int offsetGap(icaltimezone *zone, const QTimeZone &local, const QDateTime &utcInstant)
{
    // Positive when the event's zone is ahead of local time. Example: a zone at +8 h against local
    // +1 h gives 25200.
    icaltimetype t = icaltime_from_timet_with_zone(utcInstant.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
    int daylight = 0;
    const int zoneOffset = icaltimezone_get_utc_offset_of_utc_time(zone, &t, &daylight);
    return zoneOffset - local.offsetFromUtc(utcInstant);
}

// A recurring time in another zone stays at one local time only while the two zones
// keep the same distance: sampled around the start and over the coming years.
bool steadyGap(icaltimezone *zone, const QTimeZone &local, const QDate &start)
{
    // Samples noon UTC on the 1st and 15th of each month of the start year, this year and the next
    // two: 96 instants. Any change in the gap, such as daylight saving in only one zone, ends the
    // check with false.
    const int today = QDate::currentDate().year();
    std::optional<int> gap;
    for (int year : {start.year(), today, today + 1, today + 2})
        for (int month = 1; month <= 12; ++month)
            for (int day : {1, 15}) {
                const int g = offsetGap(zone, local, QDateTime(QDate(year, month, day), QTime(12, 0), QTimeZone::utc()));
                if (gap && *gap != g)
                    return false;
                gap = g;
            }
    return true;
}

// What the event's repetition becomes as a task.
struct Rule {
    int repeat = 1;
    bool lunar = false;
    QDate solarDate;            // the wall date in the event's zone (solar rules)
    DateCn::LunarDate lunarDate; // lunar rules
};

// The lunar date a lunar rule keeps: the first from its start on that exists, so the
// stored day is one the calendar has.
std::optional<DateCn::LunarDate> firstExisting(int repeat, const DateCn::LunarDate &from, int month, int day, bool leap)
{
    // Yearly rules search later years for the month, day and leap flag; monthly rules walk lunar
    // months until one is long enough for day. Example: day 30 from a 29-day month is kept in the
    // next 30-day month.
    const auto last = DateCn::LunarDateOf(DateCn::LastTableDay());
    if (!last)
        return std::nullopt;
    if (repeat == 6) {
        for (int y = from.year; y <= last->year; ++y)
            if (DateCn::LunarToSolar(y, month, day, leap))
                return DateCn::LunarDate{y, month, day, leap};
        return std::nullopt;
    }
    auto monthStart = DateCn::LunarToSolar(from.year, from.month, 1, from.leap);
    while (monthStart) {
        const auto l = DateCn::LunarDateOf(*monthStart);
        if (!l)
            return std::nullopt;
        const int days = DateCn::LunarMonthDays(l->year, l->month, l->leap);
        if (day <= days)
            return DateCn::LunarDate{l->year, l->month, day, l->leap};
        monthStart = monthStart->addDays(days);
        if (*monthStart > DateCn::LastTableDay())
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

EventReading TaskFromEvent(icalcomponent *ev, icalcomponent *calendar, const QTimeZone &localZone, ZoneCache *cache)
{
    // Checks run in order and the first failure is returned. The title is set before any of them,
    // so a refused event can still be named in the skipped list.
    EventReading r;
    const QTimeZone local = localZone.isValid() ? localZone : QTimeZone::systemTimeZone();
    r.title = oneLine(utf8(icalcomponent_get_summary(ev)));
    const auto refuse = [&](const QString &why) {
        r.reason = why;
        return std::move(r);
    };
    // libical adds X-LIC-ERROR properties for lines it could not parse.
    if (icalcomponent_get_first_property(ev, ICAL_XLICERROR_PROPERTY))
        return refuse(QStringLiteral("含有无法读取的行"));
    if (r.title.isEmpty())
        return refuse(QStringLiteral("没有标题"));
    // An event with a RECURRENCE-ID overrides one occurrence of another event, which a task cannot
    // do.
    if (icalcomponent_get_first_property(ev, ICAL_RECURRENCEID_PROPERTY))
        return refuse(QStringLiteral("是重复事件中单独改动的一次"));
    if (icalcomponent_get_first_property(ev, ICAL_STATUS_PROPERTY) && icalcomponent_get_status(ev) == ICAL_STATUS_CANCELLED)
        return refuse(QStringLiteral("事件已取消"));

    icalproperty *dtp = icalcomponent_get_first_property(ev, ICAL_DTSTART_PROPERTY);
    if (!dtp)
        return refuse(QStringLiteral("没有开始时间"));
    const icaltimetype t = icalproperty_get_dtstart(dtp);
    // The date and time as written, in the event's own zone; the local date may differ.
    const QDate wallDate(t.year, t.month, t.day);
    if (icaltime_is_null_time(t) || !wallDate.isValid())
        return refuse(QStringLiteral("开始时间无法读取"));
    // All-day events take no zone and start at 09:00 local time.
    const bool allDay = t.is_date;
    icaltimezone *zone = nullptr;
    QString zoneName;
    if (!allDay) {
        if (icalparameter *tzp = icalproperty_get_first_parameter(dtp, ICAL_TZID_PARAMETER)) {
            zoneName = utf8(icalparameter_get_tzid(tzp));
            zone = resolveZone(icalparameter_get_tzid(tzp), calendar);
            if (!zone)
                return refuse(QStringLiteral("时区“%1”无法识别").arg(zoneName.left(60)));
            // The local zone by name: its wall time is local time, whatever the block says.
            if (zoneName.toUtf8() == local.id())
                zone = nullptr;
        } else if (icaltime_is_utc(t)) {
            zone = icaltimezone_get_utc_timezone();
            zoneName = QStringLiteral("UTC");
        }
    }
    // A leap second 60 is clamped to 59 so that QTime accepts it.
    const QTime wallTime(t.hour, t.minute, std::min(t.second, 59));
    QDateTime start;
    if (allDay)
        start = QDateTime(wallDate, QTime(9, 0), local);
    else if (!zone)
        start = QDateTime(wallDate, wallTime, local);
    else
        start = QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(t, zone), local);
    if (!start.isValid())
        return refuse(QStringLiteral("开始时间无法读取"));

    // ---- the rule: the program's own first, then RRULE
    Rule rule;
    rule.solarDate = wallDate;
    icalproperty *own = findX(ev, RuleProperty);
    // The program's own rule wins, and RRULE and RDATE are then ignored. Keys are trimmed and
    // uppercased; a missing or bad REPEAT fails toInt. A solar rule keeps the wall date as
    // solarDate.
    if (own) {
        QHash<QString, QString> kv;
        for (const QString &part : utf8(icalproperty_get_x(own)).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const qsizetype eq = part.indexOf(QLatin1Char('='));
            if (eq > 0)
                kv.insert(part.left(eq).trimmed().toUpper(), part.mid(eq + 1).trimmed());
        }
        bool ok = false;
        rule.repeat = kv.value(QStringLiteral("REPEAT")).toInt(&ok);
        const QString cal = kv.value(QStringLiteral("CALENDAR")).toUpper();
        if (!ok || rule.repeat < 1 || rule.repeat > 6 || (cal != QLatin1String("LUNAR") && cal != QLatin1String("SOLAR")))
            return refuse(QStringLiteral("%1 无法读取").arg(QLatin1String(RuleProperty)));
        rule.lunar = cal == QLatin1String("LUNAR");
        if (rule.lunar) {
            const auto ld = DateCn::ParseStoredLunarText(kv.value(QStringLiteral("DATE")));
            if (!ld)
                return refuse(QStringLiteral("%1 无法读取").arg(QLatin1String(RuleProperty)));
            rule.lunarDate = *ld;
        }
    } else {
        // Without the program's own rule, extra or excluded dates are refused, since a task holds
        // a single rule. With no RRULE at all, repeat stays 1.
        if (icalcomponent_get_first_property(ev, ICAL_RDATE_PROPERTY))
            return refuse(QStringLiteral("有另加的日期（RDATE）"));
        if (icalcomponent_get_first_property(ev, ICAL_EXDATE_PROPERTY))
            return refuse(QStringLiteral("有排除的日期（EXDATE）"));
        if (icalcomponent_get_first_property(ev, ICAL_EXRULE_PROPERTY))
            return refuse(QStringLiteral("有排除规则（EXRULE）"));
        const int rules = countProperties(ev, ICAL_RRULE_PROPERTY);
        if (rules > 1)
            return refuse(QStringLiteral("有多条重复规则"));
        if (rules == 1) {
            const icalrecurrencetype rr = icalproperty_get_rrule(icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY));
            const QString text = ruleText(rr);
            const auto inexact = [&] { return refuse(QStringLiteral("重复规则“%1”无法准确表示").arg(text.left(120))); };
            const QString scale = utf8(rr.rscale).toUpper();
            bool chinese = scale == QLatin1String("CHINESE");
            if (!scale.isEmpty() && !chinese && scale != QLatin1String("GREGORIAN"))
                return refuse(QStringLiteral("历法“%1”不受支持").arg(scale.left(30)));
            // A task repeats every period without end, so intervals, counts and end dates are
            // refused.
            if (rr.interval > 1)
                return refuse(QStringLiteral("每隔 %1 个周期重复一次（INTERVAL）").arg(rr.interval));
            if (rr.count > 0)
                return refuse(QStringLiteral("限定了重复次数（COUNT）"));
            if (!icaltime_is_null_time(rr.until))
                return refuse(QStringLiteral("限定了结束日期（UNTIL）"));
            if (countBy(rr.by_set_pos, ICAL_BY_SETPOS_SIZE))
                return refuse(QStringLiteral("按位置选取（BYSETPOS）"));
            const int byDay = countBy(rr.by_day, ICAL_BY_DAY_SIZE);
            const int byMonthDay = countBy(rr.by_month_day, ICAL_BY_MONTHDAY_SIZE);
            const int byMonth = countBy(rr.by_month, ICAL_BY_MONTH_SIZE);
            if (countBy(rr.by_second, ICAL_BY_SECOND_SIZE) || countBy(rr.by_minute, ICAL_BY_MINUTE_SIZE)
                || countBy(rr.by_hour, ICAL_BY_HOUR_SIZE) || countBy(rr.by_year_day, ICAL_BY_YEARDAY_SIZE)
                || countBy(rr.by_week_no, ICAL_BY_WEEKNO_SIZE))
                return inexact();
            // Only monthly and yearly rules differ between the calendars; other rules are read as
            // solar.
            if (rr.freq != ICAL_YEARLY_RECURRENCE && rr.freq != ICAL_MONTHLY_RECURRENCE)
                chinese = false; // days, weeks and hours are the same in both calendars
            if (byDay > 1 && rr.freq == ICAL_WEEKLY_RECURRENCE)
                return refuse(QStringLiteral("每周在多个星期几重复（BYDAY）"));
            if (byMonthDay > 1 || byMonth > 1 || byDay > 1)
                return inexact();
            // A negative BYMONTHDAY counts from the month's end, which a task cannot keep.
            if (byMonthDay == 1 && rr.by_month_day[0] < 1)
                return inexact();
            if (chinese) {
                if (byDay)
                    return inexact();
                const auto wallLunar = DateCn::LunarDateOf(wallDate);
                if (!wallLunar)
                    return refuse(QStringLiteral("农历日期超出可换算的范围"));
                const bool yearly = rr.freq == ICAL_YEARLY_RECURRENCE;
                if (!yearly && byMonth)
                    return inexact();
                // The month and its leap flag come from BYMONTH when present, otherwise from the
                // start's lunar date.
                const int month = byMonth ? icalrecurrencetype_month_month(rr.by_month[0]) : wallLunar->month;
                const bool leap = byMonth ? icalrecurrencetype_month_is_leap(rr.by_month[0]) != 0 : wallLunar->leap;
                const int day = byMonthDay ? rr.by_month_day[0] : wallLunar->day;
                if (month < 1 || month > 12 || day < 1 || day > 30)
                    return inexact();
                // The program moves a missing day 30 or leap month back to the day or
                // month before; the rule must do the same.
                if ((day == 30 || (yearly && leap)) && rr.skip != ICAL_SKIP_BACKWARD)
                    return refuse(QStringLiteral("农历规则“%1”在缺少该日或闰月的年份不发生，程序无法准确表示").arg(text.left(120)));
                const auto kept = firstExisting(yearly ? 6 : 5, *wallLunar, month, day, leap);
                if (!kept)
                    return refuse(QStringLiteral("农历日期超出可换算的范围"));
                rule.lunar = true;
                rule.repeat = yearly ? 6 : 5;
                rule.lunarDate = *kept;
            } else {
                switch (rr.freq) {
                case ICAL_YEARLY_RECURRENCE:
                    // The month and day must match the start date, because the task repeats on the
                    // start date.
                    if (byDay || (byMonth && rr.by_month[0] != wallDate.month())
                        || (byMonthDay && rr.by_month_day[0] != wallDate.day()))
                        return inexact();
                    rule.repeat = 6;
                    break;
                case ICAL_MONTHLY_RECURRENCE:
                    if (byDay || byMonth || (byMonthDay && rr.by_month_day[0] != wallDate.day()))
                        return inexact();
                    rule.repeat = 5;
                    break;
                case ICAL_WEEKLY_RECURRENCE:
                    if (byMonth || byMonthDay)
                        return inexact();
                    if (byDay) {
                        if (icalrecurrencetype_day_position(rr.by_day[0]) != 0)
                            return inexact();
                        // ical: Sunday 1 .. Saturday 7; Qt: Monday 1 .. Sunday 7
                        const int ical = icalrecurrencetype_day_day_of_week(rr.by_day[0]);
                        const int qtDay = ical == 1 ? 7 : ical - 1;
                        // Moves the start forward to the first matching weekday. Example: DTSTART
                        // on a Wednesday (3) and BYDAY=FR (libical 6, Qt 5): (5 - 3 + 7) % 7 = 2,
                        // so the start moves to Friday.
                        const int ahead = (qtDay - wallDate.dayOfWeek() + 7) % 7;
                        rule.solarDate = wallDate.addDays(ahead);
                        start = start.addDays(ahead);
                    }
                    rule.repeat = 4;
                    break;
                case ICAL_DAILY_RECURRENCE:
                    if (byDay || byMonth || byMonthDay)
                        return inexact();
                    rule.repeat = 3;
                    break;
                case ICAL_HOURLY_RECURRENCE:
                    if (byDay || byMonth || byMonthDay)
                        return inexact();
                    rule.repeat = 2;
                    break;
                // Any other frequency, such as minutely or secondly.
                default: return refuse(QStringLiteral("按分钟或秒重复"));
                }
            }
        }
    }

    // ---- another zone: exact only while the local time of every occurrence is the same
    const QDate localDate = start.date();
    // The zone conversion moved the date: 20:00 UTC is the next day at UTC+8.
    const bool shifted = zone && localDate != rule.solarDate;
    const auto steady = [&] {
        if (!cache)
            return steadyGap(zone, local, wallDate);
        // Keyed by the zone pointer and the start year, the only inputs of steadyGap that vary per
        // event.
        const QPair<const void *, int> key(zone, wallDate.year());
        const auto it = cache->steady.constFind(key);
        return it != cache->steady.cend() ? *it : *cache->steady.insert(key, steadyGap(zone, local, wallDate));
    };
    // A single occurrence converts exactly whatever the zones do; only repeats need a steady gap.
    if (zone && rule.repeat != 1 && !steady())
        return refuse(QStringLiteral("时区“%1”与本机时区的时差会变化，重复的时间无法准确换算").arg(zoneName.left(60)));
    if (shifted) {
        const QDate w = rule.solarDate, l = localDate;
        // After a shift, monthly days above 28 and yearly Feb 29 would fall on other days locally,
        // and a lunar date would move, so these are refused; other repeats survive a shifted date.
        const bool monthEdge = w.day() > 28 || l.day() > 28;
        const bool leapDay = (w.month() == 2 && w.day() == 29) || (l.month() == 2 && l.day() == 29);
        if (rule.lunar || (rule.repeat == 5 && monthEdge) || (rule.repeat == 6 && leapDay))
            return refuse(QStringLiteral("时区“%1”换算到本机后日期改变，重复的日子无法准确表示").arg(zoneName.left(60)));
    }

    // ---- the task
    ImportedTask task;
    task.allDay = allDay;
    task.uid = utf8(icalcomponent_get_uid(ev)).trimmed();
    // Without a UID, one is made from SHA-1 of the title, the local start in ISO form and the
    // RRULE text. The same event thus matches itself on every read, but a changed title or time
    // gives a new task.
    if (task.uid.isEmpty()) {
        // The same event gives the same identity each time its file is read.
        QCryptographicHash h(QCryptographicHash::Sha1);
        h.addData(r.title.toUtf8());
        h.addData(start.toString(Qt::ISODate).toUtf8());
        if (icalproperty *rr = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY))
            h.addData(QByteArray(icalproperty_get_value_as_string(rr)));
        task.uid = QStringLiteral("corvina-import-") + QString::fromLatin1(h.result().toHex());
    }

    const bool hasAlarm = icalcomponent_get_first_component(ev, ICAL_VALARM_COMPONENT) != nullptr;
    QString kind;
    // The first word in any CATEGORIES property that the vocabulary knows becomes the kind; words
    // are split on commas and trimmed.
    for (icalproperty *p = icalcomponent_get_first_property(ev, ICAL_CATEGORIES_PROPERTY); p && kind.isEmpty();
         p = icalcomponent_get_next_property(ev, ICAL_CATEGORIES_PROPERTY))
        for (const QString &word : utf8(icalproperty_get_categories(p)).split(QLatin1Char(',')))
            if (Vocab::indexForKindWord(word.trimmed()) >= 0) {
                kind = word.trimmed();
                break;
            }
    // A countdown with any other repeat loses its kind and falls back to alarm or schedule.
    if (kind == Vocab::KindCountdown && rule.repeat != 1 && rule.repeat != 3)
        kind.clear(); // a countdown is once or daily
    if (kind.isEmpty())
        kind = hasAlarm ? Vocab::KindAlarm : Vocab::KindSchedule;
    task.kind = kind;

    TaskFields &f = task.fields;
    // Milliseconds are dropped, so the stored time text has whole seconds.
    const QTime time = start.time().addMSecs(-start.time().msec());
    f.title = r.title;
    if (kind != Vocab::KindShutdown)
        f.content = utf8(icalcomponent_get_description(ev));
    f.calendar = rule.lunar ? Vocab::CalendarLunar : Vocab::CalendarSolar;
    f.xhtype = QString::number(rule.repeat);
    f.tasktemptime = Vocab::TimeText(time);
    // A solar task stores the local date, which already holds any weekday or zone shift.
    f.taskdate = rule.lunar ? DateCn::StoredLunarText(rule.lunarDate) : Vocab::DateText(localDate);
    f.tasktime = DisplayText(rule.repeat, rule.lunar, localDate, rule.lunarDate, time);
    if (kind == Vocab::KindProgram) {
        icalproperty *shown = findX(ev, ShowModeProperty);
        const QString mode = shown ? utf8(icalproperty_get_x(shown)).trimmed() : QString();
        // Only show modes 1, 2 and 3 are kept; anything else, or none, becomes ShowNormal.
        f.exetype = (mode == QLatin1String("1") || mode == QLatin1String("2") || mode == QLatin1String("3"))
            ? mode
            : Vocab::ShowNormal;
    }
    // stateKnown stays false when the file has no state property, and finished then comes only
    // from the check below.
    if (icalproperty *state = findX(ev, StateProperty)) {
        task.stateKnown = true;
        task.finished = qstricmp(icalproperty_get_x(state), "FINISHED") == 0;
    }
    // Nothing a file brings may start a program or shut the computer down.
    if (kind == Vocab::KindProgram || kind == Vocab::KindShutdown)
        task.finished = true;
    r.task = std::move(task);
    return r;
}

EventReading TaskFromCalendarText(const QByteArray &text, const QTimeZone &local)
{
    // Several top-level components arrive wrapped in an XROOT, so the first VCALENDAR inside it is
    // used.
    Component cal(icalparser_parse_string(text.constData()));
    if (!cal)
        return {std::nullopt, QString(), QStringLiteral("不是 iCalendar 数据")};
    icalcomponent *root = cal.get();
    if (icalcomponent_isa(root) == ICAL_XROOT_COMPONENT)
        root = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
    icalcomponent *ev = root ? icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT) : nullptr;
    if (!ev)
        return {std::nullopt, QString(), QStringLiteral("没有事件（VEVENT）")};
    // Only the first VEVENT is read; the calendar is passed so its VTIMEZONE blocks can resolve
    // TZIDs.
    return TaskFromEvent(ev, root, local);
}

QString NewUid()
{
    // A random UUID with a fixed suffix, for tasks that have no UID yet.
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("@corvina");
}

} // namespace Ical
