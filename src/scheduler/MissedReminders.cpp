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
bool listed(const QString &kind, int xh)
{
    if (xh == 1)
        return true;
    if (kind == Vocab::KindAlarm || kind == Vocab::KindSchedule)
        return true;
    return kind == Vocab::KindCountdown && xh == 3;
}

// The latest second in (lo, hi) at which the row falls due, by the due check's rule.
std::optional<QDateTime> latestDue(const Row &row, int xh, const QTime &t, const QDateTime &lo, const QDateTime &hi)
{
    auto dueAt = [&](const QDateTime &s) { return s > lo && s < hi && DueAt(row, s); };
    if (xh == 2) {
        // Hourly: only minutes and seconds count, so the candidates are an hour apart.
        QDateTime s(hi.date(), QTime(hi.time().hour(), t.minute(), t.second()));
        if (s >= hi)
            s = s.addSecs(-3600);
        if (dueAt(s))
            return s;
        return std::nullopt;
    }
    // Every other code falls due at most once a day, at the row's time of day.
    for (QDate d = hi.date(); d >= lo.date(); d = d.addDays(-1)) {
        const QDateTime s(d, t);
        if (dueAt(s))
            return s;
    }
    return std::nullopt;
}

} // namespace

QVector<TMissed> Collect(const QVector<Row> &rows, const QDateTime &from, const QDateTime &to)
{
    if (!from.isValid() || !to.isValid())
        return {};
    const QDateTime lo = std::max(from, to.addDays(-LookBackDays).addSecs(-1));
    if (lo >= to)
        return {};
    QVector<TMissed> out;
    for (const Row &row : rows) {
        bool ok = false;
        const int xh = row[TActiveTaskList::ColRepeat].toInt(&ok);
        if (!ok || xh < 1 || xh > 6 || !listed(row[TActiveTaskList::ColKind], xh))
            continue;
        const auto t = Vocab::ParseTimeText(row[TActiveTaskList::ColTimeText]);
        if (!t)
            continue;
        const auto at = latestDue(row, xh, *t, lo, to);
        if (!at)
            continue;
        out.push_back({row[TActiveTaskList::ColId], row[TActiveTaskList::ColLabel], row[TActiveTaskList::ColKind],
                       row[TActiveTaskList::ColCalendar], row[TActiveTaskList::ColTaskTime],
                       row[TActiveTaskList::ColMemo], row[TActiveTaskList::ColRepeat], *at});
    }
    std::stable_sort(out.begin(), out.end(), [](const TMissed &a, const TMissed &b) { return a.at < b.at; });
    return out;
}

QVector<TMissed> Collect(const QVector<Row> &rows, const TSpan &span)
{
    if (span.isEmpty())
        return {};
    QVector<TMissed> out = Collect(rows, span.from, span.to);
    if (span.onceOnly)
        out.removeIf([](const TMissed &m) { return !m.once(); });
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
