#include "scheduler/Countdown.h"

#include "calendar/DateCn.h"
#include "data/DataUnit.h"
#include "data/TaskVocabulary.h"

#include <algorithm>

namespace Countdown {

namespace {

// The countdown column reads every row every second: the stored texts, written by the
// program itself, are read digit by digit; anything else goes to the general reader.
int digits(const QChar *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

std::optional<QDate> readDate(QStringView text)
{
    if (text.size() == 10 && text[4] == u'-' && text[7] == u'-') {
        const QDate d(digits(text.data(), 4), digits(text.data() + 5, 2), digits(text.data() + 8, 2));
        if (d.isValid() && d.year() > 0)
            return d;
    }
    return Vocab::ParseDateText(text.toString());
}

std::optional<QTime> readTime(QStringView text)
{
    if (text.size() == 8 && text[2] == u':' && text[5] == u':') {
        const int h = digits(text.data(), 2), m = digits(text.data() + 3, 2), s = digits(text.data() + 6, 2);
        if (h >= 0 && m >= 0 && s >= 0 && QTime::isValid(h, m, s))
            return QTime(h, m, s);
    }
    return Vocab::ParseTimeText(text.toString());
}

// A wall-clock moment. Spans are counted on the wall clock, as the column always showed
// them; no time-zone lookups, which would cost a system call per row and tick.
struct TMoment {
    QDate date;
    QTime time;
};

qint64 msecsBetween(const TMoment &from, const TMoment &to)
{
    return (to.date.toJulianDay() - from.date.toJulianDay()) * 86400000
        + (to.time.msecsSinceStartOfDay() - from.time.msecsSinceStartOfDay());
}

// "yyyy-MM-dd HH:mm:ss", strictly.
std::optional<TMoment> parseMoment(QStringView text)
{
    const qsizetype blank = text.indexOf(u' ');
    if (blank < 0)
        return std::nullopt;
    const auto d = readDate(text.left(blank));
    const auto t = readTime(text.mid(blank + 1));
    if (!d || !t)
        return std::nullopt;
    return TMoment{*d, *t};
}

// What one tick needs from the clock.
struct TTick {
    explicit TTick(const QDateTime &dt) : now{dt.date(), dt.time()} {}
    TMoment now;
};

// "yyyy-MM-dd HH:mm:ss" whose date is a lunar year, month and day ("yyyy-MML-dd" in a
// leap month): the solar moment the task falls due. Read as numbers, so lunar 2-30 is
// a date here.
std::optional<TMoment> parseLunarMoment(QStringView text)
{
    const qsizetype blank = text.indexOf(u' ');
    if (blank < 0)
        return std::nullopt;
    const auto date = DateCn::ParseStoredLunarText(text.left(blank));
    const auto t = readTime(text.mid(blank + 1));
    if (!date || !t)
        return std::nullopt;
    const auto solar = DateCn::LunarToSolar(*date);
    if (!solar)
        return std::nullopt;
    return TMoment{*solar, *t};
}

std::optional<QString> dailyText(const TCountdownRow &row, const TMoment &now)
{
    const auto due = readTime(row.tasktemptime);
    if (!due)
        return std::nullopt;
    // a daily countdown is never done: past today's time it counts to tomorrow's
    qint64 left = now.time.msecsTo(*due);
    if (left < 0)
        left += 24 * 3600 * 1000;
    return Vocab::TimeText(QTime(0, 0).addMSecs(int(left)));
}

std::optional<QString> countdownText(const TCountdownRow &row, TTick &tick)
{
    const bool solar = row.tasktimetype == Vocab::CalendarSolar;
    const bool lunar = row.tasktimetype == Vocab::CalendarLunar;
    if ((!solar && !lunar) || row.xhtype.isEmpty())
        return std::nullopt;
    if (row.xhtype == Vocab::RepeatDaily)
        return dailyText(row, tick.now);
    if (row.xhtype != Vocab::RepeatOnce)
        return std::nullopt;

    // A lunar once countdown runs to the solar moment its lunar date falls on.
    const auto due = solar ? parseMoment(row.tasktime) : parseLunarMoment(row.tasktime);
    if (!due)
        return std::nullopt;
    const qint64 left = msecsBetween(tick.now, *due);
    return left > 0 ? SpanText(left) : DoneText;
}

} // namespace

QString SpanText(qint64 ms)
{
    const qint64 secs = ms / 1000;
    return QString::number(secs / 86400) + QStringLiteral("天") + QString::number(secs % 86400 / 3600)
        + QLatin1Char(':') + QString::number(secs % 3600 / 60) + QLatin1Char(':') + QString::number(secs % 60);
}

std::optional<QString> CountdownText(const TCountdownRow &row, const QDateTime &now)
{
    TTick tick(now);
    return countdownText(row, tick);
}

QVector<TRemainingText> CountdownTexts(const TRowSet &rows, const QDateTime &now)
{
    return CountdownTexts(rows, now, 0, rows.RecordCount() - 1);
}

QVector<TRemainingText> CountdownTexts(const TRowSet &rows, const QDateTime &now, int first, int last)
{
    QVector<TRemainingText> out;
    first = std::max(first, 0);
    last = std::min(last, rows.RecordCount() - 1);
    if (first > last)
        return out;
    out.reserve(last - first + 1);
    const int time = rows.FieldIndex(QStringLiteral("tasktime")), calendar = rows.FieldIndex(QStringLiteral("tasktimetype")),
              code = rows.FieldIndex(QStringLiteral("xhtype")), clock = rows.FieldIndex(QStringLiteral("tasktemptime"));
    const auto field = [&rows](int r, int f) {
        return f < 0 ? QString() : rows.data(rows.index(r, f), Qt::DisplayRole).toString();
    };
    TTick tick(now);
    for (int r = first; r <= last; ++r) {
        const TCountdownRow row{field(r, time), field(r, calendar), field(r, code), field(r, clock)};
        if (auto text = countdownText(row, tick))
            out.push_back({r, *text});
    }
    return out;
}

} // namespace Countdown
