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
    int v = 0;
    for (const QChar c : s) {
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

// The few texts most rows repeat (kind, recurrence, calendar, show mode) are kept once per
// column and shared by every row that holds them: a year of tasks costs a block per text less.
struct Shared {
    QString seen[8];
    int count = 0;
    QString operator()(QString text)
    {
        for (int i = 0; i < count; ++i)
            if (seen[i] == text)
                return seen[i];
        if (count < 8 && text.size() <= 4)
            seen[count++] = text;
        return text;
    }
};

// The columns a row is read from, by position in the statement's result.
struct FieldIx {
    int i[10];
    Shared kind, repeat, calendar, showMode;
};
FieldIx fieldsOf(TQuery &q)
{
    static const char *names[] = {"tasktype", "taskname", "tasktime", "xhtype", "taskmemo",
                                  "tasktemptime", "id", "tasktimetype", "taskdate", "Exetype"};
    FieldIx ix;
    for (int i = 0; i < 10; ++i)
        ix.i[i] = q.FieldIndex(QString::fromLatin1(names[i]));
    return ix;
}

TActiveTaskList::Row readRow(TQuery &q, FieldIx &f)
{
    const int *ix = f.i;
    TActiveTaskList::Row r;
    const QString kind = f.kind(q.FieldAsString(ix[0]));
    r[TActiveTaskList::ColLabel] = Vocab::TaskLabel(kind, q.FieldAsString(ix[1]));
    r[TActiveTaskList::ColTaskTime] = q.FieldAsString(ix[2]);
    r[TActiveTaskList::ColRepeat] = f.repeat(q.FieldAsString(ix[3]));
    r[TActiveTaskList::ColMemo] = q.FieldAsString(ix[4]);
    r[TActiveTaskList::ColTimeText] = q.FieldAsString(ix[5]);
    r[TActiveTaskList::ColId] = q.FieldAsString(ix[6]);
    r[TActiveTaskList::ColKind] = kind;
    r[TActiveTaskList::ColCalendar] = f.calendar(q.FieldAsString(ix[7]));
    r[TActiveTaskList::ColDate] = q.FieldAsString(ix[8]);
    r[TActiveTaskList::ColShowMode] = f.showMode(q.FieldAsString(ix[9]));
    return r;
}
} // namespace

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
    k.lunar = calendar != Vocab::CalendarSolar;
    k.second = code == 2 ? m * 60 + s : h * 3600 + m * 60 + s;

    if (k.lunar) {
        // Read as its own numbers (lunar 2-30 is no solar date), with its leap mark.
        const auto l = DateCn::ParseStoredLunarText(date);
        if (!l)
            return k;
        if (const auto solar = DateCn::LunarToSolar(*l))
            k.weekday = solar->dayOfWeek();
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
    if (y < 1 || !QDate::isValid(y, mo, d))
        return k;
    k.weekday = QDate(y, mo, d).dayOfWeek();
    k.year = y;
    k.month = mo;
    k.day = d;
    return k;
}

void TActiveTaskList::AddMaingrid(TDataModule1 &dm)
{
    beginResetModel();
    m_rows.clear();
    m_keys.clear();
    m_ids.clear();
    struct Reset {
        TActiveTaskList *self;
        ~Reset()
        {
            self->indexSeconds(); // also over the rows read before a failure
            self->endResetModel();
            emit self->reloaded(self->ActiveTaskCount());
        }
    } reset{this};

    // 程序 and 关机 tasks that came through the sync from another machine run only there:
    // they are left out of the list the due check watches.
    QSet<QString> elsewhere;
    {
        TQuery e(dm.ADOConnection1);
        e.SetSQL(QStringLiteral("select count(*) as n from sqlite_master where type='table' and name='TaskElsewhere'"));
        e.Open();
        if (e.FieldAsInteger(QStringLiteral("n")) > 0) {
            e.Close();
            e.SetSQL(QStringLiteral("select taskid from TaskElsewhere"));
            e.Open();
            for (; !e.Eof(); e.Next())
                elsewhere.insert(e.FieldAsString(QStringLiteral("taskid")));
        }
    }

    TQuery &q = dm.ADO2;
    q.Close();
    q.SetSQL(QString());
    q.SetSQL(Statements::ActiveList());
    q.Open();
    if (q.IsEmpty())
        return;
    FieldIx ix = fieldsOf(q);
    for (; !q.Eof(); q.Next()) {
        const QString kind = q.FieldAsString(ix.i[0]);
        if ((kind == Vocab::KindProgram || kind == Vocab::KindShutdown) && elsewhere.contains(q.FieldAsString(ix.i[6])))
            continue;
        Row r = readRow(q, ix);
        m_keys.push_back(TDueKey::of(r[ColRepeat], r[ColCalendar], r[ColDate], r[ColTimeText]));
        m_ids.push_back(r[ColId].toLongLong());
        m_rows.push_back(std::move(r));
    }
}

void TActiveTaskList::RefreshTask(TDataModule1 &dm, const QString &id)
{
    const qint64 key = Statements::CheckedId(id).toLongLong();
    TQuery &q = dm.ADO2;
    q.Close();
    q.SetSQL(Statements::SelectTask(id));
    q.Open();
    std::optional<Row> fresh;
    if (!q.IsEmpty() && q.FieldAsString(QStringLiteral("stype")) == Vocab::StateActive) {
        FieldIx ix = fieldsOf(q);
        fresh = readRow(q, ix);
    }
    q.Close();
    if (fresh && ((*fresh)[ColKind] == Vocab::KindProgram || (*fresh)[ColKind] == Vocab::KindShutdown)) {
        // made on another machine (it came through the sync): runs only there
        TQuery e(dm.ADOConnection1);
        e.SetSQL(QStringLiteral("select count(*) as n from sqlite_master where type='table' and name='TaskElsewhere'"));
        e.Open();
        if (e.FieldAsInteger(QStringLiteral("n")) > 0) {
            e.Close();
            e.SetSQL(QStringLiteral("select count(*) as n from TaskElsewhere where taskid=") + QString::number(key));
            e.Open();
            if (e.FieldAsInteger(QStringLiteral("n")) > 0)
                fresh.reset();
        }
    }

    const int at = indexOfId(QString::number(key));
    if (at < 0 && !fresh)
        return; // neither listed nor active: nothing to show
    const auto remove = [&] {
        m_rows.remove(at);
        m_keys.remove(at);
        m_ids.remove(at);
    };
    const auto insert = [&](int pos) {
        m_keys.insert(pos, TDueKey::of((*fresh)[ColRepeat], (*fresh)[ColCalendar], (*fresh)[ColDate],
                                       (*fresh)[ColTimeText]));
        m_ids.insert(pos, key);
        m_rows.insert(pos, std::move(*fresh));
    };
    const auto placeOf = [&] {
        return int(std::lower_bound(m_ids.cbegin(), m_ids.cend(), key, std::greater<qint64>()) - m_ids.cbegin());
    };
    if (m_rows.size() - (at >= 0 ? 1 : 0) == 0) {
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
            const int pos = placeOf();
            beginInsertRows({}, pos, pos);
            insert(pos);
            endInsertRows();
        }
        indexSeconds();
    }
    emit reloaded(ActiveTaskCount());
}

int TActiveTaskList::indexOfId(const QString &id) const
{
    bool ok = false;
    const qint64 key = id.toLongLong(&ok);
    if (!ok)
        return -1;
    const auto it = std::lower_bound(m_ids.cbegin(), m_ids.cend(), key, std::greater<qint64>());
    return it != m_ids.cend() && *it == key && m_rows[int(it - m_ids.cbegin())][ColId] == id
        ? int(it - m_ids.cbegin())
        : -1;
}

void TActiveTaskList::indexSeconds()
{
    m_bySecond.clear();
    for (int i = 0; i < m_keys.size(); ++i) {
        const TDueKey &k = m_keys[i];
        if (k.code != 0 && k.second >= 0)
            m_bySecond.push_back({k.code == 2 ? HourSlot + k.second : k.second, i});
    }
    std::sort(m_bySecond.begin(), m_bySecond.end());
}

QVector<int> TActiveTaskList::RowsAtSecond(int secondOfDay, int secondOfHour) const
{
    QVector<int> rows;
    for (const int slot : {secondOfDay, HourSlot + secondOfHour}) {
        auto it = std::lower_bound(m_bySecond.cbegin(), m_bySecond.cend(), std::pair<int, int>{slot, -1});
        for (; it != m_bySecond.cend() && it->first == slot; ++it)
            rows.push_back(it->second);
    }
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
        return next != hi ? next->first - base - from : lo->first - base + period - from;
    };
    const int day = ahead(0, HourSlot, secondOfDay, 86400);
    const int hour = ahead(HourSlot, HourSlot + 3600, secondOfHour, 3600);
    return std::max(1, std::min({day, hour, limit}));
}

void TActiveTaskList::FinishTask(TDataModule1 &dm, const QString &id)
{
    TQuery &q = dm.ADO2;
    q.Close();
    q.SetSQL(QString());
    const int at = indexOfId(id);
    const int kindIndex = at < 0 ? -1 : Vocab::indexForKindWord(m_rows[at][ColKind]);
    try {
        q.SetSQL(Statements::FinishTask(id));
        q.ExecSQL();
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
    return parent.isValid() ? 0 : qMax(1, int(m_rows.size()));
}

int TActiveTaskList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TActiveTaskList::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return {};
    const QString &text = m_rows[index.row()][index.column()];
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
