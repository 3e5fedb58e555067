/*
 * Presents a TRowSet as a table for a task tab, with a fixed column list chosen by the caller. It
 * forwards the row set's reset and insert signals, so views follow its reloads and page-by-page
 * reads. Two side lists, the per-row remaining texts and the other-machine flags, are kept at the
 * same row indices inside those begin/end pairs. Field positions are resolved once per reset, and
 * data() reads through them.
 */
#include "editors/TaskGridModel.h"

#include "data/DataUnit.h"
#include "data/DisplayText.h"
#include "data/TaskVocabulary.h"
#include "platform/Log.h"

TTaskGridModel::TTaskGridModel(TRowSet &rowSet, QVector<TaskGridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_rs(rowSet), m_columns(std::move(columns))
{
    // Only the first column with an empty field becomes the text column; any later one shows
    // blank.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].field.isEmpty()) {
            m_textColumn = c;
            break;
        }
    connect(&m_rs, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    // rowSetReset runs before endResetModel, so views re-reading after the reset see the side
    // lists already rebuilt.
    connect(&m_rs, &QAbstractItemModel::modelReset, this, [this] {
        rowSetReset();
        endResetModel();
    });
    connect(&m_rs, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { beginInsertRows({}, first, last); });
    // The side lists grow at the same positions before endInsertRows, and only the new rows are
    // queried for their machine. This keeps data() aligned with the row set while it pages.
    connect(&m_rs, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        if (m_textColumn >= 0)
            for (int r = first; r <= last; ++r)
                m_texts.insert(r, QString());
        const QVector<bool> more = elsewhereOf(first, last);
        for (int r = first; r <= last; ++r)
            m_elsewhere.insert(r, more[r - first]);
        endInsertRows();
    });
    // The first fill needs no reset signals because no view is attached yet.
    rowSetReset();
}

QVector<TaskGridColumn> TTaskGridModel::TaskColumns()
{
    return {{QStringLiteral("taskname"), QStringLiteral("任务名称"), 188},
            {QStringLiteral("tasktime"), QStringLiteral("到期时间"), 154},
            {QStringLiteral("tasktimetype"), QStringLiteral("时间类型"), 68}};
}

// The fourth entry's empty field makes 剩余时间 the text column.
QVector<TaskGridColumn> TTaskGridModel::CountdownColumns()
{
    return {{QStringLiteral("taskname"), QStringLiteral("任务名称"), 116},
            {QStringLiteral("tasktime"), QStringLiteral("到期时间"), 115},
            {QStringLiteral("tasktimetype"), QStringLiteral("时间类型"), 62},
            {QString(), QStringLiteral("剩余时间"), 119},
            {QStringLiteral("id"), QStringLiteral("id"), 64, false},
            {QStringLiteral("xhtype"), QStringLiteral("xhtype"), 64, false},
            {QStringLiteral("tasktemptime"), QStringLiteral("tasktemptime"), 64, false},
            {QStringLiteral("taskdate"), QStringLiteral("taskdate"), 64, false}};
}

void TTaskGridModel::rowSetReset()
{
    m_fieldIndex.clear();
    for (const TaskGridColumn &c : m_columns)
        m_fieldIndex << (c.field.isEmpty() ? -1 : m_rs.FieldIndex(c.field));
    m_texts = QStringList(); // a reload empties the text column until its next writing
    // An empty row set gives last = -1, so the flag list comes back empty.
    m_elsewhere = elsewhereOf(0, m_rs.RecordCount() - 1);
    if (m_textColumn >= 0) {
        m_texts.reserve(m_rs.RecordCount());
        for (int i = 0; i < m_rs.RecordCount(); ++i)
            m_texts << QString();
    }
}

QVector<bool> TTaskGridModel::elsewhereOf(int first, int last) const
{
    // The flags are indexed from first, so a flag at position 0 belongs to row first.
    QVector<bool> flags(qMax(0, last - first + 1), false);
    const int kindField = m_rs.FieldIndex(QStringLiteral("tasktype"));
    const int idField = m_rs.FieldIndex(QStringLiteral("id"));
    if (flags.isEmpty() || kindField < 0 || idField < 0)
        return flags;
    // Only the rows just read are looked up, and only the kinds that run on one machine.
    QHash<qint64, int> rowOfId;
    for (int r = first; r <= last; ++r) {
        const QString kind = m_rs.FieldAsString(r, QStringLiteral("tasktype"));
        if (kind != Vocab::KindProgram && kind != Vocab::KindShutdown)
            continue;
        bool ok = false;
        const qint64 id = m_rs.FieldAsString(r, QStringLiteral("id")).toLongLong(&ok);
        // Rows whose id is not a number are never looked up and stay unmarked.
        if (ok)
            rowOfId.insert(id, r - first);
    }
    if (rowOfId.isEmpty())
        return flags;
    try {
        for (qint64 id : TasksMadeElsewhere(m_rs.Connection(), rowOfId.keys()))
            flags[rowOfId.value(id)] = true;
    } catch (const std::exception &e) {
        // the list still shows; only the mark is missing
        qCWarning(lcEditors) << "tasks of other machines not read:" << e.what();
    }
    return flags;
}

void TTaskGridModel::setRemainingText(int row, const QString &text)
{
    // An unchanged text emits no dataChanged, so ticks that repeat a text cost the view nothing.
    if (m_textColumn < 0 || row < 0 || row >= m_texts.size() || m_texts[row] == text)
        return;
    m_texts[row] = text;
    const QModelIndex i = index(row, m_textColumn);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

QString TTaskGridModel::remainingText(int row) const
{
    return row >= 0 && row < m_texts.size() ? m_texts[row] : QString();
}

int TTaskGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rs.RecordCount();
}

int TTaskGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TTaskGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rs.RecordCount() || index.column() >= m_columns.size())
        return {};
    // The muted colour applies to every column of another machine's row; other rows let the view
    // use its default.
    if (role == Qt::ForegroundRole)
        return isElsewhere(index.row()) ? m_mutedForeground : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    const int f = m_fieldIndex[index.column()];
    if (f < 0)
        return index.column() == m_textColumn ? remainingText(index.row()) : QString();
    // Field values pass through DisplaySafeText before display, and only the taskname column gets
    // the other-device mark.
    const QString text = DisplaySafeText(m_rs.data(m_rs.index(index.row(), f), Qt::DisplayRole).toString());
    if (m_columns[index.column()].field == QLatin1String("taskname") && isElsewhere(index.row()))
        return text + ElsewhereMark;
    return text;
}

bool TTaskGridModel::canFetchMore(const QModelIndex &parent) const
{
    // Rows fetched this way reach the views through the forwarded rowsInserted, which also extends
    // the side lists.
    return !parent.isValid() && m_rs.canFetchMore({});
}

void TTaskGridModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        m_rs.fetchMore({});
}

QVariant TTaskGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    return m_columns[section].header;
}
