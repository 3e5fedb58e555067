/*
 * Works out when an active one-shot task first falls due, and marks overdue rows in a proxy over a
 * task list. OnceMoment reads a task's fields. It takes a solar date as written and turns a lunar
 * date into its solar day, which Missed::DueAt must confirm. wallKeyOf turns moments into plain
 * second counts. TOverdueProxy keeps one key per row, taken from its MomentOf callback, and reads
 * them again lazily after the source resets or moves rows. setNow compares the keys with now and
 * repaints only rows that flip. Until setNow gets a valid time, no row is overdue.
 */
#include "scheduler/Overdue.h"

#include "calendar/DateCn.h"
#include "data/TaskVocabulary.h"
#include "scheduler/MissedReminders.h"

#include <algorithm>
#include <limits>

namespace Overdue {

qint64 wallKeyOf(const QDateTime &t)
{
    // Julian day times 86400 plus whole seconds of the day, with milliseconds truncated: 00:00:10
    // keys 10 above that day's midnight, and the next midnight keys 86400 above it.
    return t.date().toJulianDay() * 86400 + t.time().msecsSinceStartOfDay() / 1000;
}

namespace {

// The solar day a one-shot lunar date names, taken only when the due check's own rule
// raises the task at that second (past the table, or on a day the month lacks, never).
std::optional<QDateTime> lunarMoment(const TOnceFields &f, const QTime &time)
{
    // Unreadable lunar text gives no moment.
    const auto lunar = DateCn::ParseStoredLunarText(f.date);
    if (!lunar)
        return std::nullopt;
    const auto day = DateCn::LunarToSolar(*lunar);
    if (!day)
        return std::nullopt;
    // A row carrying just the task's repeat, calendar, date and time, so the decision comes from
    // the due check's own rule rather than from a copy of it.
    TActiveTaskList::Row row;
    row[TActiveTaskList::ColRepeat] = Vocab::RepeatOnce;
    row[TActiveTaskList::ColCalendar] = Vocab::CalendarLunar;
    row[TActiveTaskList::ColDate] = f.date;
    row[TActiveTaskList::ColTimeText] = f.time;
    const QDateTime at(*day, time);
    // A converted day that the due check would not raise at that second gives no moment, so the
    // task is never marked overdue.
    if (!Missed::DueAt(row, at))
        return std::nullopt;
    return at;
}

} // namespace

std::optional<QDateTime> OnceMoment(const TOnceFields &f)
{
    // Only active one-shot tasks have a moment; recurring or finished ones give nullopt.
    if (f.stype != Vocab::StateActive || f.xhtype != Vocab::RepeatOnce)
        return std::nullopt;
    // An unreadable time rules the task out before its calendar is looked at.
    const auto time = Vocab::ParseTimeText(f.time);
    if (!time)
        return std::nullopt;
    if (f.calendar == Vocab::CalendarLunar)
        return lunarMoment(f, *time);
    const auto date = Vocab::ParseDateText(f.date);
    // Any calendar code other than solar or lunar gives no moment, even with a readable date.
    if (!date || f.calendar != Vocab::CalendarSolar)
        return std::nullopt;
    return QDateTime(*date, *time);
}

bool IsOverdue(const TOnceFields &f, const QDateTime &now)
{
    const auto at = OnceMoment(f);
    // Strictly before: at the very second of the moment the task is not yet overdue.
    return at && wallKeyOf(*at) < wallKeyOf(now);
}

} // namespace Overdue

// Wraps the fields callback as a MomentOf. Missing fields or no moment give key 0, and a 0 row is
// never overdue and never sets the next flip.
TOverdueProxy::TOverdueProxy(QAbstractItemModel *source, int dueColumn, FieldsOf fieldsOf, QObject *parent)
    : TOverdueProxy(source, dueColumn, MomentOf([fieldsOf = std::move(fieldsOf)](int r) -> qint64 {
                        const auto f = fieldsOf(r);
                        const auto at = f ? Overdue::OnceMoment(*f) : std::nullopt;
                        return at ? Overdue::wallKeyOf(*at) : 0;
                    }),
                    parent)
{
}

TOverdueProxy::TOverdueProxy(QAbstractItemModel *source, int dueColumn, MomentOf momentOf, QObject *parent)
    : QIdentityProxyModel(parent), m_dueColumn(dueColumn), m_momentOf(std::move(momentOf))
{
    // Only structural changes of the source mark the cache stale; the keys are read again at the
    // next setNow or isOverdueRow.
    setSourceModel(source);
    const auto dirty = [this] { m_dirty = true; };
    connect(source, &QAbstractItemModel::modelReset, this, dirty);
    connect(source, &QAbstractItemModel::rowsInserted, this, dirty);
    connect(source, &QAbstractItemModel::rowsRemoved, this, dirty);
    connect(source, &QAbstractItemModel::rowsMoved, this, dirty);
    connect(source, &QAbstractItemModel::layoutChanged, this, dirty);
}

TOverdueProxy *TOverdueProxy::ForActiveList(TActiveTaskList *list, QObject *parent)
{
    // From the due keys the list keeps: the texts of rows out of view are never read.
    return new TOverdueProxy(list, TActiveTaskList::ColTaskTime, MomentOf([list](int r) -> qint64 {
        // A row outside the list's active count gives 0, with no read from the list.
        return r >= 0 && r < list->ActiveTaskCount() ? list->onceMoment(r) : 0;
    }), parent);
}

void TOverdueProxy::rebuild() const
{
    // Example: now key 100 and moments 90, 0, 120, 150 give overdue true, false, false, false and
    // a next flip of 120.
    m_dirty = false;
    const int n = rowCount();
    m_moments.fill(0, n);
    m_overdue.fill(false, n);
    m_nextFlip = std::numeric_limits<qint64>::max();
    for (int r = 0; r < n; ++r) {
        m_moments[r] = m_momentOf(r);
        // With now unset (0), nothing is overdue yet, and every nonzero moment counts toward the
        // next flip.
        m_overdue[r] = m_moments[r] != 0 && m_now != 0 && m_moments[r] < m_now;
        if (!m_overdue[r] && m_moments[r] != 0)
            m_nextFlip = std::min(m_nextFlip, m_moments[r]);
    }
}

void TOverdueProxy::setNow(const QDateTime &now)
{
    // An invalid now becomes 0, which unmarks every row at the next rescan.
    const qint64 key = now.isValid() ? Overdue::wallKeyOf(now) : 0;
    // Time only moves rows into the past: until it passes the nearest moment still
    // ahead nothing changes, and the tick touches no row (a clock set back rescans).
    const bool unchanged = !m_dirty && m_now != 0 && key >= m_now && key <= m_nextFlip;
    m_now = key;
    if (unchanged)
        return;
    if (m_dirty) {
        // Rows may have been added or moved, so every cell is repainted rather than only flipped
        // rows.
        rebuild();
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        return;
    }
    // Rescan with the cached keys: the next flip is worked out again, and only rows whose mark
    // changes emit dataChanged.
    m_nextFlip = std::numeric_limits<qint64>::max();
    for (int r = 0; r < m_overdue.size(); ++r) {
        const bool overdue = m_moments[r] != 0 && m_now != 0 && m_moments[r] < m_now;
        if (!overdue && m_moments[r] != 0)
            m_nextFlip = std::min(m_nextFlip, m_moments[r]);
        if (overdue == m_overdue[r])
            continue;
        m_overdue[r] = overdue;
        emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    }
}

bool TOverdueProxy::isOverdueRow(int row) const
{
    // Reading before any setNow finds every row not overdue, since m_now is still 0.
    if (m_dirty)
        rebuild();
    return row >= 0 && row < m_overdue.size() && m_overdue[row];
}

QVariant TOverdueProxy::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Overdue::Role)
        return isOverdueRow(index.row());
    // Only the due column's display text gets the mark; other columns keep the source text.
    if (role == Qt::DisplayRole && index.column() == m_dueColumn && isOverdueRow(index.row()))
        return QIdentityProxyModel::data(index, role).toString() + Overdue::Mark;
    // No foreground is added until setOverdueForeground has given a valid value.
    if (role == Qt::ForegroundRole && m_foreground.isValid() && isOverdueRow(index.row()))
        return m_foreground;
    return QIdentityProxyModel::data(index, role);
}
