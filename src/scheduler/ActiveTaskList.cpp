/*
 * Holds the active tasks as a Qt table model whose rows are ordered by descending id. Loading
 * reads only the columns needed to build one TDueKey per row. RowsAtSecond and SecondsToNextNamed
 * search those keys through a sorted second index. pageOf reads the shown texts lazily, a page at
 * a time, and caches a few pages; every change to the rows drops the cache. AddMaingrid rebuilds
 * everything, while RefreshTask re-reads one task and moves only its row. m_keys and m_ids stay
 * parallel and in the same order.
 */
#include "scheduler/ActiveTaskList.h"
#include "platform/Log.h"

#include "calendar/DateCn.h"
#include "data/DataUnit.h"
#include "data/DisplayText.h"
#include "data/TaskVocabulary.h"

#include <QSet>

#include <algorithm>
#include <functional>
#include <optional>
#include <limits>

namespace {
// n decimal digits, or -1.
int digits(QStringView s)
{
    // Empty input gives 0, not -1, so callers check the length first; "07" gives 7 and "7a" gives
    // -1.
    int v = 0;
    for (const QChar c : s) {
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

// The columns a row's texts are read from, by position in the statement's result.
const char *const TextFields = "tasktype, taskname, tasktime, xhtype, taskmemo, tasktemptime, id, tasktimetype, "
                               "taskdate, Exetype";
// Result positions of the ten TextFields columns, in the order readRow uses them.
struct FieldIx {
    int i[10];
};
// Looked up by name, so one mapping serves both the TextFields statement and
// Statements::SelectTask's result.
FieldIx fieldsOf(TQuery &q)
{
    static const char *names[] = {"tasktype", "taskname", "tasktime", "xhtype", "taskmemo",
                                  "tasktemptime", "id", "tasktimetype", "taskdate", "Exetype"};
    FieldIx ix;
    for (int i = 0; i < 10; ++i)
        ix.i[i] = q.FieldIndex(QString::fromLatin1(names[i]));
    return ix;
}

TActiveTaskList::Row readRow(TQuery &q, const FieldIx &f)
{
    const int *ix = f.i;
    TActiveTaskList::Row r;
    // ColKind keeps the raw kind text, which keyOf and runsElsewhereKind read again later.
    const QString kind = q.FieldAsString(ix[0]);
    r[TActiveTaskList::ColLabel] = Vocab::TaskLabel(kind, q.FieldAsString(ix[1]));
    r[TActiveTaskList::ColTaskTime] = q.FieldAsString(ix[2]);
    r[TActiveTaskList::ColRepeat] = q.FieldAsString(ix[3]);
    r[TActiveTaskList::ColMemo] = q.FieldAsString(ix[4]);
    r[TActiveTaskList::ColTimeText] = q.FieldAsString(ix[5]);
    r[TActiveTaskList::ColId] = q.FieldAsString(ix[6]);
    r[TActiveTaskList::ColKind] = kind;
    r[TActiveTaskList::ColCalendar] = q.FieldAsString(ix[7]);
    r[TActiveTaskList::ColDate] = q.FieldAsString(ix[8]);
    r[TActiveTaskList::ColShowMode] = q.FieldAsString(ix[9]);
    return r;
}

TDueKey keyOf(const QString &kind, const QString &code, const QString &calendar, const QString &date,
              const QString &time)
{
    TDueKey k = TDueKey::of(code, calendar, date, time);
    // The kind's vocabulary index travels with the key; FinishTask sends it out with taskFinished.
    k.kind = Vocab::indexForKindWord(kind);
    return k;
}

bool runsElsewhereKind(const QString &kind)
{
    return kind == Vocab::KindProgram || kind == Vocab::KindShutdown;
}
} // namespace

// Any check that fails returns the key as built so far. Before code is set, indexSeconds then
// ignores the row. Code 2 counts seconds within the hour and drops the hour; other codes count
// within the day. For example, "14:05:30" gives 330 under code 2 and 50730 under code 3.
TDueKey TDueKey::of(const QString &codeText, const QString &calendar, const QString &date, const QString &time)
{
    TDueKey k;
    bool ok = false;
    const int code = codeText.toInt(&ok);
    if (!ok || code < 1 || code > 6)
        return k;
    // Only the exact "HH:mm:ss" ever equals the clock's text.
    if (time.size() != 8 || time[2] != u':' || time[5] != u':')
        return k;
    const int h = digits(QStringView(time).left(2)), m = digits(QStringView(time).mid(3, 2)),
              s = digits(QStringView(time).mid(6, 2));
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        return k;
    k.code = code;
    // Any calendar text other than the solar word counts as lunar, including empty text.
    k.lunar = calendar != Vocab::CalendarSolar;
    k.second = code == 2 ? m * 60 + s : h * 3600 + m * 60 + s;

    if (k.lunar) {
        // Read as its own numbers (lunar 2-30 is no solar date), with its leap mark.
        const auto l = DateCn::ParseStoredLunarText(date);
        // An unreadable lunar date still leaves code and second set, so the row is indexed by
        // second but carries no date fields.
        if (!l)
            return k;
        // When the lunar date has no solar counterpart, weekday and solarDay keep their defaults,
        // while the lunar numbers below are still stored.
        if (const auto solar = DateCn::LunarToSolar(*l)) {
            k.weekday = solar->dayOfWeek();
            k.solarDay = solar->toJulianDay();
        }
        k.year = l->year;
        k.month = l->month;
        k.day = l->day;
        k.leap = l->leap;
        return k;
    }
    // "yyyy-MM-dd", strictly.
    if (date.size() != 10 || date[4] != u'-' || date[7] != u'-')
        return k;
    const int y = digits(QStringView(date).left(4)), mo = digits(QStringView(date).mid(5, 2)),
              d = digits(QStringView(date).mid(8, 2));
    // isValid rejects the -1 from digits and impossible days such as 2023-02-29; year 0 is
    // excluded separately.
    if (y < 1 || !QDate::isValid(y, mo, d))
        return k;
    k.weekday = QDate(y, mo, d).dayOfWeek();
    k.solarDay = QDate(y, mo, d).toJulianDay();
    k.year = y;
    k.month = mo;
    k.day = d;
    return k;
}

void TActiveTaskList::AddMaingrid(TDataModule1 &dm)
{
    beginResetModel();
    m_dm = &dm;
    dropPages();
    m_keys.clear();
    m_ids.clear();
    // The guard runs even when the query throws, so beginResetModel is always paired, rows read so
    // far are indexed, and reloaded is emitted.
    struct Reset {
        TActiveTaskList *self;
        ~Reset()
        {
            self->m_keys.squeeze();
            self->m_ids.squeeze();
            self->indexSeconds(); // also over the rows read before a failure
            self->dropPages();
            self->endResetModel();
            emit self->reloaded(self->ActiveTaskCount());
        }
    } reset{this};

    // 程序 and 关机 tasks that came through the sync from another machine run only there:
    // they are left out of the list the due check watches.
    const QSet<qint64> elsewhere = TasksMadeElsewhere(dm.ADOConnection1);

    // Only what the due check compares; the texts wait until they are shown.
    TQuery q(dm.ADOConnection1);
    // The descending id order is what the binary searches with std::greater in indexOfId, placeOf
    // and pageOf rely on.
    q.SetSQL(QStringLiteral("select id, tasktype, xhtype, tasktimetype, taskdate, tasktemptime from task "
                            "where stype='0' order by id desc"));
    q.Open();
    for (; !q.Eof(); q.Next()) {
        const QString kind = q.FieldAsString(1);
        const qint64 id = q.FieldAsString(0).toLongLong();
        // Only program and shutdown tasks are skipped; other kinds that came through the sync stay
        // listed.
        if (runsElsewhereKind(kind) && elsewhere.contains(id))
            continue;
        m_keys.push_back(keyOf(kind, q.FieldAsString(2), q.FieldAsString(3), q.FieldAsString(4), q.FieldAsString(5)));
        m_ids.push_back(id);
    }
}

void TActiveTaskList::RefreshTask(TDataModule1 &dm, const QString &id)
{
    // An id that does not parse gives key 0.
    const qint64 key = Statements::CheckedId(id).toLongLong();
    m_dm = &dm;
    TQuery &q = dm.ADO2;
    q.Close();
    q.SetSQL(Statements::SelectTask(id));
    q.Open();
    std::optional<Row> fresh;
    // A task that is gone or no longer active leaves fresh empty, so its row is only removed.
    if (!q.IsEmpty() && q.FieldAsString(QStringLiteral("stype")) == Vocab::StateActive)
        fresh = readRow(q, fieldsOf(q));
    q.Close();
    // made on another machine (it came through the sync): runs only there
    if (fresh && runsElsewhereKind((*fresh)[ColKind]) && !TasksMadeElsewhere(dm.ADOConnection1, {key}).isEmpty())
        fresh.reset();

    const int at = indexOfId(QString::number(key));
    // The texts are read again from the table when next shown.
    dropPages();
    if (at < 0 && !fresh)
        return; // neither listed nor active: nothing to show
    // Pages are dropped with every move of rows: views read the old rows until then.
    const auto remove = [&] {
        m_keys.remove(at);
        m_ids.remove(at);
        dropPages();
    };
    const auto insert = [&](int pos) {
        const Row &r = *fresh;
        m_keys.insert(pos, keyOf(r[ColKind], r[ColRepeat], r[ColCalendar], r[ColDate], r[ColTimeText]));
        m_ids.insert(pos, key);
        dropPages();
    };
    const auto placeOf = [&] {
        return int(std::lower_bound(m_ids.cbegin(), m_ids.cend(), key, std::greater<qint64>()) - m_ids.cbegin());
    };
    // True when the list is empty apart from this row, such as when the only task is removed or
    // one is added to an empty list. rowCount reports the blank row as 1 either way, so row
    // signals would not match the counts.
    if (m_ids.size() - (at >= 0 ? 1 : 0) == 0) {
        // The grid keeps a blank row while the list is empty: going to or from it is a reset.
        beginResetModel();
        if (at >= 0)
            remove();
        if (fresh)
            insert(placeOf());
        indexSeconds();
        endResetModel();
    } else {
        // Replaced as taken out and put back: the lists over this one recompute the row.
        if (at >= 0) {
            beginRemoveRows({}, at, at);
            remove();
            endRemoveRows();
        }
        if (fresh) {
            // Computed after the removal, so the position is in the shortened list and keeps the
            // descending order.
            const int pos = placeOf();
            beginInsertRows({}, pos, pos);
            insert(pos);
            endInsertRows();
        }
        indexSeconds();
    }
    emit reloaded(ActiveTaskCount());
}

const TActiveTaskList::Page &TActiveTaskList::pageOf(int i) const
{
    // Pages start at multiples of PageRows; with a page size of 50, row 123 lies in the page
    // starting at 100.
    const int first = i - i % PageRows;
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
        if (it->first == first) {
            // The hit page moves to the back, so the front is always the least recently used page
            // and is the one erased when KeptPages is reached.
            if (it + 1 != m_pages.end())
                std::rotate(it, it + 1, m_pages.end()); // newest used last
            return m_pages.back();
        }
    if (int(m_pages.size()) >= KeptPages)
        m_pages.erase(m_pages.begin());
    Page page;
    page.first = first;
    // The last page may be short: n is the list size minus first.
    const int n = std::min<int>(PageRows, int(m_ids.size()) - first);
    page.rows.resize(n);
    if (m_dm && n > 0) {
        QString ids;
        for (int r = 0; r < n; ++r) {
            if (r)
                ids += QLatin1Char(',');
            ids += QString::number(m_ids[first + r]);
        }
        try {
            TQuery q(m_dm->ADOConnection1);
            q.SetSQL(QStringLiteral("select %1 from task where id in (%2)").arg(QLatin1String(TextFields), ids));
            q.Open();
            const FieldIx ix = fieldsOf(q);
            for (; !q.Eof(); q.Next()) {
                Row r = readRow(q, ix);
                const qint64 id = r[ColId].toLongLong();
                // The IN query returns rows in any order. Each row is placed by binary search
                // within its page's slice of m_ids, and ids not in the slice are dropped. Rows the
                // query does not return stay blank.
                const auto it = std::lower_bound(m_ids.cbegin() + first, m_ids.cbegin() + first + n, id,
                                                 std::greater<qint64>());
                if (it != m_ids.cbegin() + first + n && *it == id)
                    page.rows[int(it - m_ids.cbegin()) - first] = std::move(r);
            }
        } catch (const EDatabaseError &e) {
            // shown blank; read again once the list changes
            qCWarning(lcScheduler) << "reading the active list's texts failed:" << e.what();
        }
    }
    m_pages.push_back(std::move(page));
    // The returned reference is valid only until the next pageOf or dropPages, so callers use or
    // copy it at once.
    return m_pages.back();
}

TActiveTaskList::Row TActiveTaskList::row(int i) const
{
    if (i < 0 || i >= m_ids.size())
        return {};
    const Page &p = pageOf(i);
    return p.rows[i - p.first];
}

QVector<TActiveTaskList::Row> TActiveTaskList::rows() const
{
    QVector<Row> out;
    out.reserve(m_ids.size());
    for (int i = 0; i < m_ids.size(); ++i)
        out.push_back(row(i));
    return out;
}

qint64 TActiveTaskList::onceMoment(int i) const
{
    const TDueKey &k = m_keys[i];
    // Only once-tasks (code 1) with a solar day give a moment. For example, solarDay 2460000 at
    // 08:00:00 gives 2460000*86400+28800 = 212544028800.
    if (k.code != 1 || k.second < 0 || k.solarDay == 0)
        return 0;
    return k.solarDay * 86400 + k.second;
}

int TActiveTaskList::indexOfId(const QString &id) const
{
    bool ok = false;
    const qint64 key = id.toLongLong(&ok);
    if (!ok)
        return -1;
    const auto it = std::lower_bound(m_ids.cbegin(), m_ids.cend(), key, std::greater<qint64>());
    // only the canonical text names a row ("07" is no id)
    return it != m_ids.cend() && *it == key && QString::number(key) == id ? int(it - m_ids.cbegin()) : -1;
}

void TActiveTaskList::indexSeconds()
{
    m_bySecond.clear();
    for (int i = 0; i < m_keys.size(); ++i) {
        const TDueKey &k = m_keys[i];
        // Code-2 keys go into the range starting at HourSlot, so one sorted vector holds both day
        // and hour slots, ordered by slot and then by row.
        if (k.code != 0 && k.second >= 0)
            m_bySecond.push_back({k.code == 2 ? HourSlot + k.second : k.second, i});
    }
    std::sort(m_bySecond.begin(), m_bySecond.end());
}

QVector<int> TActiveTaskList::RowsAtSecond(int secondOfDay, int secondOfHour) const
{
    QVector<int> rows;
    for (const int slot : {secondOfDay, HourSlot + secondOfHour}) {
        // Row indexes are never negative, so {slot, -1} finds the first pair of that slot.
        auto it = std::lower_bound(m_bySecond.cbegin(), m_bySecond.cend(), std::pair<int, int>{slot, -1});
        for (; it != m_bySecond.cend() && it->first == slot; ++it)
            rows.push_back(it->second);
    }
    // Rows come back in row order, which is newest id first.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int TActiveTaskList::SecondsToNextNamed(int secondOfDay, int secondOfHour, int limit) const
{
    // The first slot after `from` within [first, end) of a slot range, wrapping
    // round a period; returns how far ahead it lies.
    const auto ahead = [this](int base, int end, int from, int period) -> int {
        const auto lo = std::lower_bound(m_bySecond.cbegin(), m_bySecond.cend(), std::pair<int, int>{base, -1});
        const auto hi = std::lower_bound(lo, m_bySecond.cend(), std::pair<int, int>{end, -1});
        if (lo == hi)
            return std::numeric_limits<int>::max();
        const auto next = std::lower_bound(lo, hi, std::pair<int, int>{base + from + 1, -1});
        // A slot equal to from is skipped. With day slots at 3600 and 7200 and secondOfDay 7200,
        // the search wraps: 3600 + 86400 - 7200 = 82800.
        return next != hi ? next->first - base - from : lo->first - base + period - from;
    };
    const int day = ahead(0, HourSlot, secondOfDay, 86400);
    const int hour = ahead(HourSlot, HourSlot + 3600, secondOfHour, 3600);
    // With no slots at all, both ranges give INT_MAX and limit decides; the result is never below
    // 1.
    return std::max(1, std::min({day, hour, limit}));
}

void TActiveTaskList::FinishTask(TDataModule1 &dm, const QString &id)
{
    TQuery &q = dm.ADO2;
    q.Close();
    q.SetSQL(QString());
    const int at = indexOfId(id);
    // The kind index is read before RefreshTask can remove the row; it is -1 for an unlisted id.
    const int kindIndex = at < 0 ? -1 : m_keys[at].kind;
    try {
        q.SetSQL(Statements::FinishTask(id));
        q.ExecSQL();
        // The task is re-read from the table, so its row leaves the list only if the finish
        // statement made the task inactive.
        RefreshTask(dm, id);
        emit taskFinished(kindIndex);
    } catch (const EDatabaseError &e) {
        // finishing is best effort: the task simply stays listed
        qCWarning(lcScheduler) << "finishing started program task" << id << "failed:" << e.what();
    }
    q.Close();
}

bool TActiveTaskList::containsId(const QString &id) const
{
    return indexOfId(id) >= 0;
}

int TActiveTaskList::rowCount(const QModelIndex &parent) const
{
    // An empty list still reports one row, the blank row the grid keeps.
    return parent.isValid() ? 0 : qMax(1, int(m_ids.size()));
}

int TActiveTaskList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TActiveTaskList::data(const QModelIndex &index, int role) const
{
    // The blank row of an empty list fails the row check and shows nothing.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_ids.size())
        return {};
    const Page &p = pageOf(index.row());
    const QString &text = p.rows[index.row() - p.first][index.column()];
    // The two shown columns cannot be turned around by direction controls in a title.
    return index.column() <= ColTaskTime ? DisplaySafeText(text) : text;
}

QVariant TActiveTaskList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    if (section == ColLabel)
        return QStringLiteral(" 任务名称");
    if (section == ColTaskTime)
        return QStringLiteral(" 到期时间");
    return QString();
}
