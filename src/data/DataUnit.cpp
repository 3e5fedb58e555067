/*
 * Wraps a named Qt SQLite connection to the task database and two readers over it. TQuery is a
 * forward-only cursor over one statement, read by field name. TRowSet is a table model that copies
 * rows into memory as text and loads statements ending in "order by id desc" a page at a time.
 * TConnection::Open must succeed first: the readers and InTransaction find the connection by its
 * name and throw EDatabaseError when it is not connected. TDataModule1 maps a tab kind to its row
 * set.
 */
#include "data/DataUnit.h"

#include "data/TaskVocabulary.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

namespace {
// Shared by every TConnection, so each one registers under a name with its own number; the relaxed
// increment only has to keep the numbers unique.
QAtomicInt g_connectionCounter;

EDatabaseError errorOf(const QSqlError &e)
{
    // SQLITE_READONLY (8) and its extended codes, e.g. a folder where no journal can be made
    bool number = false;
    // The code arrives as text. Its low byte is the primary result code, so an extended code such
    // as 264 (264 & 0xff = 8) also counts as read-only; text that is not a number never does.
    const int code = e.nativeErrorCode().toInt(&number);
    return EDatabaseError(e.text().toStdString(), number && (code & 0xff) == 8);
}
} // namespace

TConnection::TConnection()
    : m_name(QStringLiteral("corvina-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
{
}

TConnection::~TConnection()
{
    Close();
    QSqlDatabase::removeDatabase(m_name);
}

void TConnection::Open()
{
    Close();
    // This check, together with mode=rw below, means a missing file throws before SQLite runs and
    // is never created.
    if (m_file.isEmpty() || !QFileInfo(m_file).isFile())
        throw EDatabaseError("task database not found");
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                     : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    // mode=rw: SQLite must never create the file when it is missing.
    QUrl uri = QUrl::fromLocalFile(QFileInfo(m_file).absoluteFilePath());
    db.setDatabaseName(uri.toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
    // A locked database is retried for up to 250 ms before a statement fails.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=250"));
    if (!db.open())
        throw errorOf(db.lastError());
    // A file that is not SQLite, is empty, or is locked away fails here, not later.
    QSqlQuery probe(db);
    // Exactly one table named task, in any letter case, is required. A count of 0 or an unreadable
    // schema closes the connection again and throws.
    if (!probe.exec(QStringLiteral("select count(*) from sqlite_master where type='table' and lower(name)='task'"))
        || !probe.next() || probe.value(0).toInt() != 1) {
        const QSqlError err = probe.lastError();
        probe.finish();
        db.close();
        throw EDatabaseError(err.isValid() ? err.text().toStdString() : "table Task is missing");
    }
    // Set only after the probe passes; LastInsertId and InTransaction check this flag, not the
    // driver's state.
    m_connected = true;
}

void TConnection::Close()
{
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    m_connected = false;
}

qint64 TConnection::LastInsertId() const
{
    if (!m_connected)
        return 0;
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    return q.exec(QStringLiteral("select last_insert_rowid()")) && q.next() ? q.value(0).toLongLong() : 0;
}

void TConnection::InTransaction(const std::function<void()> &fn)
{
    if (!m_connected)
        throw EDatabaseError("not connected");
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.transaction())
        throw errorOf(db.lastError());
    // Any exception from fn is rolled back and rethrown unchanged; a failed commit is also rolled
    // back and reported as EDatabaseError.
    try {
        fn();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        // Saved before rollback, which could replace lastError.
        const QSqlError err = db.lastError();
        db.rollback();
        throw errorOf(err);
    }
}

// ---- TQuery

void TQuery::Close()
{
    m_query.reset();
    m_index.clear();
    m_active = false;
    m_eof = true;
    m_emptyAtOpen = true;
}

void TQuery::Open()
{
    Close();
    if (!m_conn.Connected())
        throw EDatabaseError("not connected");
    auto q = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_conn.connectionName(), false));
    q->setForwardOnly(true);
    if (!q->exec(m_sql))
        throw errorOf(q->lastError());
    // A statement that runs but returns no result set, such as an update, throws here; ExecSQL is
    // the path for those.
    if (!q->isSelect())
        throw EDatabaseError("statement returns no rows");
    m_query = std::move(q);
    m_active = true;
    // The first row is fetched at once, so Eof right after Open means an empty result;
    // m_emptyAtOpen keeps that fact after Next reaches the end.
    m_eof = !m_query->next();
    m_emptyAtOpen = m_eof;
}

void TQuery::ExecSQL()
{
    Close();
    if (!m_conn.Connected())
        throw EDatabaseError("not connected");
    QSqlQuery q(QSqlDatabase::database(m_conn.connectionName(), false));
    if (!q.exec(m_sql))
        throw errorOf(q.lastError());
}

void TQuery::Next()
{
    if (m_active && !m_eof)
        m_eof = !m_query->next();
}

int TQuery::FieldIndex(const QString &name)
{
    if (!m_active)
        return -1;
    auto it = m_index.constFind(name);
    if (it != m_index.constEnd())
        return *it;
    // Each name is looked up once and cached, misses too as -1, until Close clears the cache.
    const int i = m_query->record().indexOf(name); // case-insensitive
    m_index.insert(name, i);
    return i;
}

QString TQuery::FieldAsString(int index) const
{
    if (!m_active || m_eof || index < 0)
        return {};
    return m_query->value(index).toString();
}

QString TQuery::FieldAsString(const QString &name)
{
    const int i = FieldIndex(name);
    if (i < 0)
        throw EDatabaseError("no field " + name.toStdString());
    return FieldAsString(i);
}

int TQuery::FieldAsInteger(const QString &name)
{
    const QString text = FieldAsString(name).trimmed();
    bool ok = false;
    // Spaces around the text are trimmed, then the whole text must be an integer: " 42 " gives 42,
    // while "4.2", a NULL column or having no current row throws.
    const int v = text.toInt(&ok);
    if (!ok)
        throw EDatabaseError("'" + text.toStdString() + "' is not a valid integer value");
    return v;
}

// ---- TRowSet

TRowSet::TRowSet(TConnection &connection, QObject *parent) : QAbstractTableModel(parent), m_conn(connection) {}

void TRowSet::Close()
{
    beginResetModel();
    m_cells.clear();
    m_rowCount = 0;
    m_fields.clear();
    m_current = -1;
    m_active = false;
    m_more = false;
    endResetModel();
}

namespace {
const QString NewestFirst = QStringLiteral("order by id desc");
}

void TRowSet::Open()
{
    Close();
    if (!m_conn.Connected())
        throw EDatabaseError("not connected");
    // Paging applies only when the trimmed statement ends with exactly this clause in any letter
    // case; one ending in "order by id desc limit 10", or with doubled inner spaces, is read in
    // one go.
    m_paged = m_sql.trimmed().endsWith(NewestFirst, Qt::CaseInsensitive);
    beginResetModel();
    try {
        // readPage runs inside this reset and so appends rows without insert signals. If it
        // throws, the model is emptied and the reset is ended before the exception leaves.
        readPage(true);
    } catch (...) {
        m_cells.clear();
        m_rowCount = 0;
        m_fields.clear();
        m_more = false;
        endResetModel();
        throw;
    }
    m_active = true;
    m_current = m_rowCount == 0 ? -1 : 0;
    {
        // m_signalling stays true while views react to the reset, so a fetchMore they trigger
        // returns at once.
        const QScopedValueRollback quiet(m_signalling, true);
        endResetModel();
    }
    emit currentRowChanged(m_current);
}

void TRowSet::readPage(bool inReset)
{
    QString sql = m_sql;
    if (m_paged) {
        // The rows after the last one read: SQLite takes the outer condition into the
        // statement and walks its index from there, however far down the list it is.
        const int idCol = FieldIndex(QStringLiteral("id"));
        if (m_rowCount > 0 && idCol < 0)
            throw EDatabaseError("a paged statement without id");
        // The first page is the statement plus " limit PageRows". Each later page wraps the
        // statement and continues below the last row read: if that row has id 851, the next page
        // asks for id < 851, newest first.
        sql = m_rowCount == 0 ? m_sql + QStringLiteral(" limit %1").arg(PageRows)
                              : QStringLiteral("select * from (") + m_sql + QStringLiteral(") where id < ")
                + Statements::CheckedId(cell(m_rowCount - 1, idCol)) + QStringLiteral(" order by id desc limit ")
                + QString::number(PageRows);
    }
    QSqlQuery q(QSqlDatabase::database(m_conn.connectionName(), false));
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw errorOf(q.lastError());
    if (m_fields.isEmpty()) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            m_fields << rec.fieldName(i);
    }
    const int cols = int(m_fields.size());
    QVector<QString> cells;
    int rows = 0;
    while (q.next()) {
        for (int i = 0; i < cols; ++i)
            cells.push_back(q.value(i).toString());
        ++rows;
    }
    // A short page means the end. A full page leaves m_more set even when no rows follow; the next
    // read then returns none and clears it.
    m_more = m_paged && rows == PageRows;
    if (rows == 0)
        return;
    const QScopedValueRollback quiet(m_signalling, true);
    if (!inReset)
        beginInsertRows({}, m_rowCount, m_rowCount + rows - 1);
    m_cells.append(std::move(cells));
    m_rowCount += rows;
    if (!inReset)
        endInsertRows();
}

bool TRowSet::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_active && m_more;
}

void TRowSet::fetchMore(const QModelIndex &parent)
{
    // Asked from a slot of this row set's own reset or insertion (a checker, a proxy):
    // the rows come at the next asking, once the change is over.
    if (m_signalling || !canFetchMore(parent) || !m_conn.Connected())
        return;
    try {
        readPage(false);
    } catch (const EDatabaseError &) {
        m_more = false; // the rows read stay; the next reopen tries again
    }
}

void TRowSet::FetchUpTo(int row)
{
    // Reads pages until row is loaded or the list ends; the unchanged-count check stops the loop
    // when a page brings no rows.
    while (m_active && m_more && row >= m_rowCount) {
        const int had = m_rowCount;
        readPage(false);
        if (m_rowCount == had)
            break;
    }
}

void TRowSet::Reopen()
{
    const int had = m_rowCount;
    Close();
    Open();
    // The user's place in a long list stays where it was.
    FetchUpTo(had - 1);
}

void TRowSet::SetCurrentRow(int row)
{
    if (row < 0 || row >= m_rowCount || row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

int TRowSet::FieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TRowSet::FieldAsString(int row, const QString &name) const
{
    const int i = FieldIndex(name);
    if (row < 0 || row >= m_rowCount || i < 0)
        return {};
    return cell(row, i);
}

QString TRowSet::FieldAsString(const QString &name) const
{
    return FieldAsString(m_current, name);
}

void TRowSet::DeleteCurrent()
{
    if (m_current < 0)
        return;
    const int row = m_current;
    TQuery del(m_conn);
    del.SetSQL(Statements::DeleteTask(FieldAsString(row, QStringLiteral("id"))));
    // Runs as its own statement outside any transaction; if it throws, the row set is left
    // untouched.
    del.ExecSQL();
    // The list is read again from the first page, then paged forward until the deleted row's
    // position is loaded again.
    Open();
    FetchUpTo(row);
    // The current row keeps its position, or moves to the new last row: deleting row 9 of 10
    // leaves 9 rows with row 8 current. An emptied list keeps -1 from Open.
    SetCurrentRow(qMin(row, RecordCount() - 1));
}

int TRowSet::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int TRowSet::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant TRowSet::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rowCount
        || index.column() >= m_fields.size())
        return {};
    return cell(index.row(), index.column());
}

QVariant TRowSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= m_fields.size())
        return {};
    return m_fields[section];
}

// ---- TDataModule1

TDataModule1::TDataModule1() = default;

TRowSet *TDataModule1::rowSetForKind(int kindIndex)
{
    switch (kindIndex) {
    case Vocab::TabSchedule: return &ADOToday;
    case Vocab::TabAlarm: return &ADOClock;
    case Vocab::TabProgram: return &ADOExe;
    case Vocab::TabShutdown: return &ADOOff;
    case Vocab::TabCountdown: return &ADOTime;
    default: return nullptr;
    }
}

QString TDataModule1::DatabasePath(const QString &dataDir)
{
    return dataDir + QStringLiteral("LData/CorvinaData.mdb");
}

QSet<qint64> TasksMadeElsewhere(TConnection &db, const QList<qint64> &among)
{
    QSet<qint64> ids;
    TQuery q(db);
    q.SetSQL(QStringLiteral("select count(*) as n from sqlite_master where type='table' and name='TaskElsewhere'"));
    q.Open();
    if (q.FieldAsInteger(QStringLiteral("n")) == 0)
        return ids; // never synced
    q.Close();
    QString sql = QStringLiteral("select taskid from TaskElsewhere");
    // An empty among means no filter: every task id in the table is returned.
    if (!among.isEmpty()) {
        QStringList list;
        for (qint64 id : among)
            list << QString::number(id);
        // The ids are numbers formatted here, so they go straight into the statement: {3, 7} gives
        // "where taskid in (3,7)".
        sql += QStringLiteral(" where taskid in (") + list.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    q.SetSQL(sql);
    q.Open();
    for (; !q.Eof(); q.Next())
        ids.insert(q.FieldAsString(QStringLiteral("taskid")).toLongLong());
    return ids;
}
