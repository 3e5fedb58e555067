#include "scheduler/MissedReminders.h"

#include "data/TaskVocabulary.h"
#include "config/MainConfig.h"
#include "scheduler/DueCheck.h"

#include <algorithm>

namespace Missed {

using Row = TActiveTaskList::Row;

bool TMissed::once() const { return xh == Vocab::RepeatOnce; }

bool DueAt(const Row &row, const QDateTime &second) { return IsRowDue(row, TSecondFacts::of(second)); }

namespace {

// Which rows are listed at all: every one-shot; of the recurring ones only those that
// raise a reminder.
bool listed(int kind, int xh)
{
    static const int alarm = Vocab::indexForKindWord(Vocab::KindAlarm),
                     schedule = Vocab::indexForKindWord(Vocab::KindSchedule),
                     countdown = Vocab::indexForKindWord(Vocab::KindCountdown);
    if (xh == 1)
        return true;
    if (kind == alarm || kind == schedule)
        return true;
    return kind == countdown && xh == 3;
}

// The facts of the days of a span, each worked out once for every row.
class TSpanDays {
public:
    TSpanDays(const QDate &first, const QDate &last) : m_first(first)
    {
        for (QDate d = first; d <= last; d = d.addDays(1))
            m_days.push_back(TDayFacts::of(d));
    }
    const TDayFacts &of(const QDate &d) const { return m_days[int(m_first.daysTo(d))]; }

private:
    QDate m_first;
    QVector<TDayFacts> m_days;
};

// The latest second in (lo, hi) at which a row with this key falls due, by the due check's rule.
std::optional<QDateTime> latestDue(const TDueKey &k, const TSpanDays &days, const QDateTime &lo, const QDateTime &hi)
{
    if (k.code == 0 || k.second < 0)
        return std::nullopt;
    auto dueAt = [&](const QDateTime &s) {
        return s > lo && s < hi && IsDue(k, TSecondFacts::of(s, days.of(s.date())));
    };
    if (k.code == 2) {
        // Hourly: only minutes and seconds count, so the candidates are an hour apart.
        QDateTime s(hi.date(), QTime(hi.time().hour(), k.second / 60, k.second % 60));
        if (s >= hi)
            s = s.addSecs(-3600);
        if (dueAt(s))
            return s;
        return std::nullopt;
    }
    // A one-shot row names its day.
    if (k.code == 1 && (k.solarDay < lo.date().toJulianDay() || k.solarDay > hi.date().toJulianDay()))
        return std::nullopt;
    // Every other code falls due at most once a day, at the row's time of day.
    const QTime t = QTime::fromMSecsSinceStartOfDay(k.second * 1000);
    for (QDate d = hi.date(); d >= lo.date(); d = d.addDays(-1)) {
        const QDateTime s(d, t);
        if (dueAt(s))
            return s;
    }
    return std::nullopt;
}

// The rows of n whose key falls due in the span, each with its latest second, in row order.
template <class KeyOf>
QVector<std::pair<int, QDateTime>> dueIn(int n, KeyOf keyOf, const QDateTime &from, const QDateTime &to, bool onceOnly)
{
    if (!from.isValid() || !to.isValid())
        return {};
    const QDateTime lo = std::max(from, to.addDays(-LookBackDays).addSecs(-1));
    if (lo >= to)
        return {};
    const TSpanDays days(lo.date(), to.date());
    QVector<std::pair<int, QDateTime>> out;
    for (int i = 0; i < n; ++i) {
        const TDueKey &k = keyOf(i);
        if (k.code == 0 || (onceOnly && k.code != 1) || !listed(k.kind, k.code))
            continue;
        if (const auto at = latestDue(k, days, lo, to))
            out.push_back({i, *at});
    }
    return out;
}

TMissed missedOf(const Row &row, const QDateTime &at)
{
    return {row[TActiveTaskList::ColId], row[TActiveTaskList::ColLabel], row[TActiveTaskList::ColKind],
            row[TActiveTaskList::ColCalendar], row[TActiveTaskList::ColTaskTime], row[TActiveTaskList::ColMemo],
            row[TActiveTaskList::ColRepeat], at};
}

void oldestFirst(QVector<TMissed> &out)
{
    std::stable_sort(out.begin(), out.end(), [](const TMissed &a, const TMissed &b) { return a.at < b.at; });
}

QVector<TMissed> collectRows(const QVector<Row> &rows, const QDateTime &from, const QDateTime &to, bool onceOnly)
{
    QVector<TDueKey> keys;
    keys.reserve(rows.size());
    for (const Row &row : rows) {
        TDueKey k = TDueKey::of(row[TActiveTaskList::ColRepeat], row[TActiveTaskList::ColCalendar],
                                row[TActiveTaskList::ColDate], row[TActiveTaskList::ColTimeText]);
        k.kind = Vocab::indexForKindWord(row[TActiveTaskList::ColKind]);
        keys.push_back(k);
    }
    QVector<TMissed> out;
    for (const auto &[i, at] : dueIn(int(keys.size()), [&](int i) -> const TDueKey & { return keys[i]; }, from, to, onceOnly))
        out.push_back(missedOf(rows[i], at));
    oldestFirst(out);
    return out;
}

} // namespace

QVector<TMissed> Collect(const QVector<Row> &rows, const QDateTime &from, const QDateTime &to)
{
    return collectRows(rows, from, to, false);
}

QVector<TMissed> Collect(const QVector<Row> &rows, const TSpan &span)
{
    if (span.isEmpty())
        return {};
    return collectRows(rows, span.from, span.to, span.onceOnly);
}

QVector<TMissed> Collect(const TActiveTaskList &list, const TSpan &span)
{
    if (span.isEmpty())
        return {};
    const QVector<TDueKey> &keys = list.dueKeys();
    QVector<TMissed> out;
    // Only the rows found are read, in list order (a page serves its neighbours).
    for (const auto &[i, at] : dueIn(int(keys.size()), [&](int i) -> const TDueKey & { return keys[i]; }, span.from,
                                     span.to, span.onceOnly)) {
        const Row row = list.row(i);
        if (row[TActiveTaskList::ColId].isEmpty())
            continue; // no longer in the table
        out.push_back(missedOf(row, at));
    }
    oldestFirst(out);
    return out;
}

void Merge(QVector<TMissed> &listed, const QVector<TMissed> &fresh)
{
    for (const TMissed &f : fresh) {
        auto it = std::find_if(listed.begin(), listed.end(), [&](const TMissed &m) { return m.id == f.id; });
        if (it == listed.end())
            listed.push_back(f);
        else if (f.at > it->at)
            *it = f;
    }
    std::stable_sort(listed.begin(), listed.end(), [](const TMissed &a, const TMissed &b) { return a.at < b.at; });
}

TSpan Unwatched(const QDateTime &lastWatched, const QDateTime &now, bool startUp)
{
    if (!now.isValid())
        return {};
    const QDateTime cur = now.addMSecs(-now.time().msec());
    if (!lastWatched.isValid()) {
        if (!startUp)
            return {};
        return {cur.addDays(-LookBackDays).addSecs(-1), cur, true};
    }
    const qint64 gap = lastWatched.secsTo(cur);
    if (gap <= 1) // nothing in between, or the clock was set back
        return {};
    if (!startUp && gap <= TDueCheck::MaxCatchUpSecs)
        return {}; // the tick catches these up itself
    return {lastWatched, cur};
}

QDateTime TWatchMark::Load() const
{
    const QString text = ReadMainConfig(m_dir, MarkSection, MarkKey, QString());
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return {};
    const auto d = Vocab::ParseDateText(text.left(blank));
    const auto t = Vocab::ParseTimeText(text.mid(blank + 1));
    if (!d || !t)
        return {};
    return QDateTime(*d, *t);
}

bool TWatchMark::Note(const QDateTime &second)
{
    if (m_written.isValid() && std::abs(m_written.secsTo(second)) < 60)
        return false;
    return Save(second);
}

bool TWatchMark::Save(const QDateTime &second)
{
    if (!second.isValid())
        return false;
    // Taken as written even when the write fails: a folder that cannot be written is
    // tried again a minute later, not every second.
    m_written = second;
    const QString text = Vocab::DateText(second.date()) + QLatin1Char(' ') + Vocab::TimeText(second.time());
    return WriteMainConfig(m_dir, MarkSection, MarkKey, text);
}

} // namespace Missed
