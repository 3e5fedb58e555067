/*
 * Exports the task table to an iCalendar file and imports such files back into it, keeping one UID
 * per task in the side table TaskUid. Export reads all rows and UIDs, saves new UIDs for tasks
 * that lack one, turns each task into a VEVENT and writes the text in one file write. Import
 * checks and parses the file, maps every event to a task before touching the database, matches
 * events to existing tasks by UID or rejects duplicate kind-and-title pairs, asks once before
 * changing tasks, and then does all its writes inside one InTransaction call. Database and file
 * errors become short reasons in a Summary.
 */
#include "interchange/CalendarFile.h"

#include "data/DataUnit.h"
#include "data/TaskVocabulary.h"
#include "interchange/TaskEvent.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace CalendarFile {

namespace {

// Because of IF NOT EXISTS, EnsureUidTable can run before every write. The UNIQUE uid column lets
// each UID belong to only one task row.
const QString UidTableSql = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS TaskUid (taskid INTEGER PRIMARY KEY, uid TEXT NOT NULL UNIQUE)");

// Lets readUids return an empty map on a database that has no TaskUid table, without creating the
// table.
bool uidTableExists(TConnection &db)
{
    TQuery q(db);
    q.SetSQL(QStringLiteral("select count(*) as n from sqlite_master where type='table' and name='TaskUid'"));
    q.Open();
    return q.FieldAsInteger(QStringLiteral("n")) > 0;
}


// task id -> UID, for tasks that still exist
QHash<QString, QString> readUids(TConnection &db)
{
    QHash<QString, QString> uids;
    if (!uidTableExists(db))
        return uids;
    TQuery q(db);
    // The join drops UIDs whose task has been deleted, so they are never reported for a missing
    // task.
    q.SetSQL(QStringLiteral("select u.taskid as taskid, u.uid as uid from TaskUid u join Task t on t.id = u.taskid"));
    q.Open();
    for (; !q.Eof(); q.Next())
        uids.insert(q.FieldAsString(QStringLiteral("taskid")), q.FieldAsString(QStringLiteral("uid")));
    return uids;
}

// Keeps UIDs, one prepared statement for all of them. A UID moves to the task that now
// carries it (its old task was deleted).
class UidWriter {
public:
    // The query is built on db's own named connection, so its writes fall inside db.InTransaction.
    // The false argument means the connection is not opened here.
    explicit UidWriter(TConnection &db) : m_q(QSqlDatabase::database(db.connectionName(), false))
    {
        // With insert or replace, a row that clashes on taskid or on the UNIQUE uid is deleted
        // first. That is how a UID moves from a deleted task to the task that now carries it.
        if (!m_q.prepare(QStringLiteral("insert or replace into TaskUid (taskid, uid) values (?, ?)")))
            throw EDatabaseError(m_q.lastError().text().toStdString());
    }
    void keep(const QVariant &taskId, const QString &uid)
    {
        m_q.bindValue(0, Statements::CheckedId(taskId.toString()).toLongLong());
        m_q.bindValue(1, uid);
        if (!m_q.exec())
            throw EDatabaseError(m_q.lastError().text().toStdString());
    }

private:
    QSqlQuery m_q;
};

void exec(TConnection &db, const QString &sql)
{
    TQuery q(db);
    q.SetSQL(sql);
    q.ExecSQL();
}

// Builds one entry for the skipped list. An empty title is shown as （无标题）, so an entry never
// starts with a bare separator.
QString line(const QString &head, const QString &title, const QString &why)
{
    return head + (title.isEmpty() ? QStringLiteral("（无标题）") : title) + QStringLiteral(" — ") + why;
}

// A task counts as unchanged when these fields match. The memo is ignored for shutdown tasks, and
// exetype matters only for program tasks, so differences there never trigger an update.
bool sameFields(const Ical::TaskRow &row, const Ical::ImportedTask &t)
{
    const TaskFields &f = t.fields;
    return row.title == f.title && (t.kind == Vocab::KindShutdown || row.memo == f.content) && row.date == f.taskdate
        && row.tasktime == f.tasktime && row.calendar == f.calendar && row.xhtype == f.xhtype
        && row.time == f.tasktemptime && (t.kind != Vocab::KindProgram || row.exetype == f.exetype);
}

// Takes the summary by value, so the counts and notes gathered so far stay in the failed result.
Summary failed(Summary s, const QString &why, const QString &detail = {})
{
    s.ok = false;
    s.error = why;
    s.detail = detail;
    return s;
}

QString detailOf(const EDatabaseError &e)
{
    return QString::fromStdString(e.what()).trimmed();
}

} // namespace

QVector<Ical::TaskRow> ReadTaskRows(TConnection &db)
{
    QVector<Ical::TaskRow> rows;
    TQuery q(db);
    q.SetSQL(QStringLiteral("select * from Task order by id"));
    q.Open();
    // Each column index is looked up once. A column missing from the table gives -1 and reads as
    // an empty string, so a table without, for example, Exetype still loads.
    const int c[] = {q.FieldIndex(QStringLiteral("id")),           q.FieldIndex(QStringLiteral("tasktype")),
                     q.FieldIndex(QStringLiteral("taskname")),     q.FieldIndex(QStringLiteral("taskmemo")),
                     q.FieldIndex(QStringLiteral("taskdate")),     q.FieldIndex(QStringLiteral("tasktime")),
                     q.FieldIndex(QStringLiteral("tasktimetype")), q.FieldIndex(QStringLiteral("xhtype")),
                     q.FieldIndex(QStringLiteral("tasktemptime")), q.FieldIndex(QStringLiteral("stype")),
                     q.FieldIndex(QStringLiteral("Exetype"))};
    const auto f = [&](int i) { return c[i] < 0 ? QString() : q.FieldAsString(c[i]); };
    for (; !q.Eof(); q.Next())
        rows.push_back({f(0), f(1), f(2), f(3), f(4), f(5), f(6), f(7), f(8), f(9), f(10)});
    return rows;
}

QString Summary::text() const
{
    QStringList out;
    const QString name = QDir::toNativeSeparators(file);
    // The headline goes by priority: cancel first, then failure, then success. Notes and skipped
    // lines are added only for a completed run.
    if (cancelled)
        out << (exporting ? QStringLiteral("导出已取消，没有写出文件。") : QStringLiteral("导入已取消，任务列表没有改变。"));
    else if (!ok)
        out << error;
    else if (exporting)
        out << QStringLiteral("已导出 %1 个任务到 %2。").arg(imported).arg(name);
    else
        out << QStringLiteral("从 %1 读到 %2 个事件：新导入 %3 个，更新 %4 个，未改变 %5 个，未导入 %6 个。")
                   .arg(name)
                   .arg(total)
                   .arg(imported)
                   .arg(updated)
                   .arg(unchanged)
                   .arg(skipped.size());
    if (ok && !cancelled) {
        out += notes;
        out += skipped;
    }
    return out.join(QLatin1Char('\n'));
}

QString DatabaseReason(const EDatabaseError &e)
{
    // SQLite's messages are fixed texts; the few a user can act on are named.
    const QString what = QString::fromStdString(e.what()).toLower();
    // Matching looks for lowercase fragments of SQLite's English messages, and the first group
    // that matches wins. For example, "database is locked" gives the in-use reason.
    if (e.readOnly() || what.contains(QLatin1String("readonly")) || what.contains(QLatin1String("read-only")))
        return QStringLiteral("任务数据库是只读的");
    if (what.contains(QLatin1String("locked")) || what.contains(QLatin1String("busy")))
        return QStringLiteral("任务数据库正被其他程序使用，请稍后再试");
    if (what.contains(QLatin1String("disk is full")) || what.contains(QLatin1String("database or disk is full")))
        return QStringLiteral("磁盘空间不足");
    if (what.contains(QLatin1String("malformed")) || what.contains(QLatin1String("not a database")))
        return QStringLiteral("任务数据库已损坏");
    if (what.contains(QLatin1String("unable to open")) || what.contains(QLatin1String("not found")))
        return QStringLiteral("任务数据库无法打开");
    if (what.contains(QLatin1String("no such table")) || what.contains(QLatin1String("is missing"))
        || what.contains(QLatin1String("no such column")))
        return QStringLiteral("任务数据库缺少任务表，不是本程序的数据库");
    return QStringLiteral("任务数据库出错");
}

// The checks run from most to least specific: a folder at the path, a parent that is not a folder,
// an unwritable folder, then a read-only file. Anything else gets the generic refusal.
QString WriteReason(const QString &path, bool diskFull)
{
    if (diskFull)
        return QStringLiteral("磁盘空间不足");
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("同名的文件夹占着这个位置");
    const QFileInfo folder(info.absolutePath());
    if (folder.exists() && !folder.isDir())
        return QStringLiteral("路径中有一项不是文件夹");
    if (folder.exists() && !folder.isWritable())
        return QStringLiteral("没有写入这个文件夹的权限");
    if (info.exists() && !info.isWritable())
        return QStringLiteral("文件是只读的");
    return QStringLiteral("系统拒绝写入");
}

QString ReadReason(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("文件不存在");
    if (!info.isReadable())
        return QStringLiteral("没有读取它的权限");
    return QStringLiteral("系统拒绝读取");
}

void EnsureUidTable(TConnection &db)
{
    exec(db, UidTableSql);
}

// Reads the whole map for one lookup. An unknown or deleted task gives an empty string.
QString UidOfTask(TConnection &db, const QString &taskId)
{
    return readUids(db).value(Statements::CheckedId(taskId));
}

// ---- export

Summary Export(TConnection &db, const QString &path, const ExportOptions &options)
{
    Summary s;
    s.exporting = true;
    s.file = path;
    QVector<Ical::TaskRow> tasks;
    QHash<QString, QString> uids;
    try {
        tasks = ReadTaskRows(db);
        uids = readUids(db);
    } catch (const EDatabaseError &e) {
        return failed(s, QStringLiteral("无法读取任务数据库：") + DatabaseReason(e) + QStringLiteral("。"), detailOf(e));
    }
    // total counts every task row, including those later left out or skipped.
    s.total = int(tasks.size());

    // Every task keeps one UID from its first export on.
    QHash<QString, QString> fresh;
    for (const Ical::TaskRow &t : std::as_const(tasks))
        if (!uids.contains(t.id))
            fresh.insert(t.id, Ical::NewUid());
    // UIDs are made only for tasks that have none. If saving them fails, the export still goes on
    // and only a note and a detail are added.
    if (!fresh.isEmpty()) {
        try {
            db.InTransaction([&] {
                EnsureUidTable(db);
                UidWriter writer(db);
                for (auto it = fresh.cbegin(); it != fresh.cend(); ++it)
                    writer.keep(it.key(), it.value());
            });
        } catch (const EDatabaseError &e) {
            s.notes << QStringLiteral("任务的标识（UID）未能保存（%1）：再次导出时它们会不同。").arg(DatabaseReason(e));
            s.detail = detailOf(e);
        }
        // The fresh UIDs are merged even when saving failed, so every exported event still gets a
        // UID.
        uids.insert(fresh);
    }

    const Ical::LocalZone zone(options.zone);
    Ical::Component cal(icalcomponent_new_vcalendar());
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal.get(), icalproperty_new_prodid(Ical::ProductId));
    icalcomponent_add_property(cal.get(), icalproperty_new_calscale("GREGORIAN"));
    if (Ical::Component tz = zone.timezoneComponent())
        icalcomponent_add_component(cal.get(), tz.release());

    const QDateTime stamp = QDateTime::currentDateTimeUtc();
    int leftOut = 0;
    for (int i = 0; i < tasks.size(); ++i) {
        // The callback runs before tasks 0, 50, 100 and so on, and once more at the end. Returning
        // false cancels before the file is written, although new UIDs may already be saved.
        if (options.progress && i % 50 == 0 && !options.progress(i, int(tasks.size()))) {
            s.cancelled = true;
            return s;
        }
        const Ical::TaskRow &t = tasks[i];
        // Program and shutdown tasks that were not asked for are only counted. They show up in one
        // note, not in the skipped list.
        if (!options.includeProgramAndShutdown && (t.kind == Vocab::KindProgram || t.kind == Vocab::KindShutdown)) {
            ++leftOut;
            continue;
        }
        if (Vocab::indexForKindWord(t.kind) < 0) {
            // The unknown kind text is cut to 20 characters in the message.
            s.skipped << line(QStringLiteral("未导出："), t.title, QStringLiteral("任务种类“%1”无法识别").arg(t.kind.left(20)));
            continue;
        }
        Ical::ExportedEvent ev = Ical::EventFromTask(t, uids.value(t.id), zone, DateCn::LastTableDay(), stamp);
        if (!ev.event) {
            s.skipped << line(QStringLiteral("未导出："), t.title, ev.reason);
            continue;
        }
        icalcomponent_add_component(cal.get(), ev.event.release());
        // imported doubles as the export count shown in the headline.
        ++s.imported;
    }
    if (leftOut)
        s.notes << QStringLiteral("程序和关机任务 %1 个未导出（未选“包括程序和关机任务”）。").arg(leftOut);
    if (options.progress && !options.progress(int(tasks.size()), int(tasks.size()))) {
        s.cancelled = true;
        return s;
    }

    // The _r variant returns a buffer the caller owns. It is copied into a QByteArray and freed
    // right away.
    char *text = icalcomponent_as_ical_string_r(cal.get());
    const QByteArray bytes(text);
    icalmemory_free_buffer(text);
    // If the write fails, the summary fails with a reason from WriteReason, and the system's own
    // text goes into the detail.
    const TWriteResult w = AtomicFile::Write(path, bytes);
    if (!w)
        return failed(s, QStringLiteral("无法写入文件 %1：%2。").arg(QDir::toNativeSeparators(path), WriteReason(path, w.diskFull)),
                      w.error);
    s.ok = true;
    return s;
}

// ---- import

namespace {

struct Parsed {
    Ical::Component root;
    QString error;
    QString detail;
};

// The checks run from cheap to costly: file existence, size from the directory entry, opening,
// then reading. The read is capped at MaxFileBytes + 1, so a file that grew after the size check
// is still caught.
Parsed readFile(const QString &path)
{
    Parsed p;
    const QFileInfo info(path);
    if (!info.isFile()) {
        p.error = QStringLiteral("找不到文件 %1").arg(QDir::toNativeSeparators(path));
        return p;
    }
    if (info.size() > MaxFileBytes) {
        // The size is shown in MB with one decimal. For example, 15,728,640 bytes prints as 15.0.
        p.error = QStringLiteral("文件太大（%1 MB），最多可导入 %2 MB 的日历文件。")
                      .arg(double(info.size()) / (1024 * 1024), 0, 'f', 1)
                      .arg(MaxFileBytes / (1024 * 1024));
        return p;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        p.error = QStringLiteral("无法打开文件 %1：%2。").arg(QDir::toNativeSeparators(path), ReadReason(path));
        p.detail = f.errorString();
        return p;
    }
    QByteArray bytes = f.read(MaxFileBytes + 1);
    if (bytes.size() > MaxFileBytes) {
        p.error = QStringLiteral("文件太大，最多可导入 %1 MB 的日历文件。").arg(MaxFileBytes / (1024 * 1024));
        return p;
    }
    const QString notCalendar = QStringLiteral("%1 不是 iCalendar 日历文件。").arg(QDir::toNativeSeparators(path));
    // A leading UTF-8 byte order mark is dropped before the header test.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // A NUL byte would end the C string handed to the parser early, so such files are rejected.
    // The first 15 bytes after leading whitespace must read BEGIN:VCALENDAR, in any letter case.
    if (bytes.contains('\0') || !bytes.trimmed().left(15).toUpper().startsWith("BEGIN:VCALENDAR")) {
        p.error = notCalendar;
        return p;
    }
    p.root.reset(icalparser_parse_string(bytes.constData()));
    // A null root means libical built no component from the text.
    if (!p.root) {
        p.error = QStringLiteral("%1 不完整或已损坏，无法读取。").arg(QDir::toNativeSeparators(path));
        return p;
    }
    return p;
}

// A root that is not itself a VCALENDAR is searched for VCALENDAR children, so a file with several
// calendars yields all of them. If none are found the list is empty.
QVector<icalcomponent *> calendarsOf(icalcomponent *root)
{
    QVector<icalcomponent *> out;
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
        out << root;
    } else {
        for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
            out << c;
    }
    return out;
}

struct Pending {
    Ical::ImportedTask task;
    QString id; // matched task, or empty for a new one
};

} // namespace

Summary Import(TConnection &db, const QString &path, const ImportOptions &options)
{
    Summary s;
    s.file = path;
    Parsed parsed = readFile(path);
    if (!parsed.root)
        return failed(s, parsed.error, parsed.detail);
    const QVector<icalcomponent *> calendars = calendarsOf(parsed.root.get());
    if (calendars.isEmpty())
        return failed(s, QStringLiteral("%1 中没有日历（VCALENDAR）。").arg(QDir::toNativeSeparators(path)));

    QVector<std::pair<icalcomponent *, icalcomponent *>> events; // event, its calendar
    int brokenLines = 0;
    for (icalcomponent *cal : calendars) {
        // libical marks lines it could not read with X-LIC-ERROR properties. Only those directly
        // on each calendar are counted, for the note.
        for (icalproperty *p = icalcomponent_get_first_property(cal, ICAL_XLICERROR_PROPERTY); p;
             p = icalcomponent_get_next_property(cal, ICAL_XLICERROR_PROPERTY))
            ++brokenLines;
        for (icalcomponent *c = icalcomponent_get_first_component(cal, ICAL_ANY_COMPONENT); c;
             c = icalcomponent_get_next_component(cal, ICAL_ANY_COMPONENT)) {
            const icalcomponent_kind kind = icalcomponent_isa(c);
            const QString title = QString::fromUtf8(icalcomponent_get_summary(c));
            // Other component kinds, such as VTIMEZONE, are passed over silently and never
            // counted.
            if (kind == ICAL_VEVENT_COMPONENT)
                events.push_back({c, cal});
            else if (kind == ICAL_VTODO_COMPONENT)
                s.skipped << line(QStringLiteral("未导入："), title, QStringLiteral("待办事项（VTODO）不导入"));
            else if (kind == ICAL_VJOURNAL_COMPONENT)
                s.skipped << line(QStringLiteral("未导入："), title, QStringLiteral("日志（VJOURNAL）不导入"));
        }
    }
    s.total = int(events.size() + s.skipped.size());
    if (brokenLines)
        s.notes << QStringLiteral("文件中有 %1 行无法读取，已略过。").arg(brokenLines);

    // Map every event first: nothing is written while the progress callback runs.
    QVector<Ical::EventReading> readings;
    readings.reserve(events.size());
    // One cache is shared by every TaskFromEvent call in this import.
    Ical::ZoneCache zones;
    const int steps = int(events.size());
    for (int i = 0; i < events.size(); ++i) {
        if (options.progress && i % 50 == 0 && !options.progress(i, steps)) {
            s.cancelled = true;
            return s;
        }
        readings.push_back(Ical::TaskFromEvent(events[i].first, events[i].second, options.zone, &zones));
    }

    QVector<Ical::TaskRow> rows;
    QHash<QString, QString> uidOf;
    try {
        rows = ReadTaskRows(db);
        uidOf = readUids(db);
    } catch (const EDatabaseError &e) {
        return failed(s, QStringLiteral("无法读取任务数据库：") + DatabaseReason(e) + QStringLiteral("。"), detailOf(e));
    }
    // The reverse map goes from UID to task id. Since uid is UNIQUE in TaskUid, each UID maps to
    // one task.
    QHash<QString, QString> taskOfUid;
    for (auto it = uidOf.cbegin(); it != uidOf.cend(); ++it)
        taskOfUid.insert(it.value(), it.key());
    QHash<QString, int> rowOfId;
    QSet<QString> activeTitles; // kind + title of active tasks: a new task may not repeat one
    for (int i = 0; i < rows.size(); ++i) {
        rowOfId.insert(rows[i].id, i);
        if (rows[i].state != Vocab::StateFinished)
            activeTitles.insert(rows[i].kind + QChar(0x1F) + rows[i].title);
    }

    QVector<Pending> fresh, changed;
    QSet<QString> seenUids;
    for (Ical::EventReading &r : readings) {
        if (!r.task) {
            s.skipped << line(QStringLiteral("未导入："), r.title, r.reason);
            continue;
        }
        Ical::ImportedTask &t = *r.task;
        // Only the first event of each UID is used. Later ones are skipped even if their content
        // differs.
        if (seenUids.contains(t.uid)) {
            s.skipped << line(QStringLiteral("未导入："), r.title, QStringLiteral("文件中已有同一 UID 的事件"));
            continue;
        }
        seenUids.insert(t.uid);
        if (!t.stateKnown && t.fields.xhtype == Vocab::RepeatOnce) {
            // A one-shot event from elsewhere that is already over arrives finished.
            const auto date = Vocab::ParseDateText(t.fields.taskdate);
            const auto time = Vocab::ParseTimeText(t.fields.tasktemptime);
            // Only solar-calendar events with a date and time that parse are compared with
            // options.now in options.zone. Any other case stays unfinished.
            if (t.fields.calendar == Vocab::CalendarSolar && date && time
                && QDateTime(*date, *time, options.zone) < options.now)
                t.finished = true;
        }
        const auto matched = taskOfUid.constFind(t.uid);
        // The UID must still point at an existing row. A different kind is skipped, equal fields
        // count as unchanged, and anything else waits for the update question.
        if (matched != taskOfUid.cend() && rowOfId.contains(*matched)) {
            const Ical::TaskRow &row = rows[rowOfId.value(*matched)];
            if (row.kind != t.kind) {
                s.skipped << line(QStringLiteral("未导入："), r.title,
                                  QStringLiteral("已有同一 UID 的任务，但种类不同（%1）").arg(row.kind));
            } else if (sameFields(row, t)) {
                ++s.unchanged;
            } else {
                changed.push_back({std::move(t), row.id});
            }
            continue;
        }
        const QString key = t.kind + QChar(0x1F) + t.fields.title;
        // A title clashes only with active tasks and with earlier new events from this file. A
        // finished event neither clashes nor reserves its title.
        if (!t.finished && activeTitles.contains(key)) {
            s.skipped << line(QStringLiteral("未导入："), r.title, QStringLiteral("已存在相同的任务标题"));
            continue;
        }
        if (!t.finished)
            activeTitles.insert(key);
        fresh.push_back({std::move(t), QString()});
    }

    // This is the last point to cancel; the database has not been written yet.
    if (options.progress && !options.progress(steps, steps)) {
        s.cancelled = true;
        return s;
    }
    if (!changed.isEmpty()) {
        QStringList titles;
        for (const Pending &p : std::as_const(changed))
            titles << p.task.fields.title;
        // No callback, or a no answer, drops every update at once, and each one becomes a skipped
        // line.
        if (!options.confirmUpdate || !options.confirmUpdate(titles)) {
            for (const Pending &p : std::as_const(changed))
                s.skipped << line(QStringLiteral("未导入："), p.task.fields.title, QStringLiteral("与已有任务不同，未更新"));
            changed.clear();
        }
    }

    try {
        // Every write runs inside db.InTransaction. An EDatabaseError from any step ends the
        // import with a failure summary, and no counts are set.
        db.InTransaction([&] {
            EnsureUidTable(db);
            const QSqlDatabase conn = QSqlDatabase::database(db.connectionName(), false);
            QSqlQuery insert(conn);
            UidWriter uids(db);
            for (const Pending &p : std::as_const(fresh)) {
                // the catalogue's insert, run here so that its new id comes with it
                if (!insert.exec(Statements::InsertTask(p.task.kind, p.task.fields)))
                    throw EDatabaseError(insert.lastError().text().toStdString());
                const QVariant id = insert.lastInsertId();
                // An insert without an id is treated as a database error, because its UID could
                // not be tied to the task.
                if (!id.isValid())
                    throw EDatabaseError("no id for the new task");
                // The finished state is set by a separate statement after the insert, using the
                // new id.
                if (p.task.finished)
                    exec(db, Statements::FinishTask(id.toString()));
                uids.keep(id, p.task.uid);
            }
            for (const Pending &p : std::as_const(changed)) {
                exec(db, Statements::UpdateTask(p.task.kind, p.task.fields, p.id));
                if (p.task.finished)
                    exec(db, Statements::FinishTask(p.id));
            }
        });
    } catch (const EDatabaseError &e) {
        return failed(s, QStringLiteral("导入失败，任务列表没有改变：") + DatabaseReason(e) + QStringLiteral("。"), detailOf(e));
    }
    // The counts are set only after the transaction succeeded, from the lists as they stood then.
    s.imported = int(fresh.size());
    s.updated = int(changed.size());

    int pastOnes = 0;
    // New and updated tasks both get notes. Program and shutdown tasks get their own note each,
    // while past one-shot events of other kinds are only counted and share a single note.
    const auto noteOn = [&](const Ical::ImportedTask &t) {
        if (t.allDay)
            s.notes << QStringLiteral("“%1”是全天事件，按 09:00 导入。").arg(t.fields.title);
        if (t.kind == Vocab::KindProgram || t.kind == Vocab::KindShutdown)
            s.notes << QStringLiteral("“%1”是%2任务，以已完成状态导入，不会自动执行。").arg(t.fields.title, t.kind);
        else if (t.finished && !t.stateKnown)
            ++pastOnes;
    };
    for (const Pending &p : std::as_const(fresh))
        noteOn(p.task);
    for (const Pending &p : std::as_const(changed))
        noteOn(p.task);
    if (pastOnes)
        s.notes << QStringLiteral("%1 个已经过去的单次事件以已完成状态导入。").arg(pastOnes);
    s.ok = true;
    return s;
}

} // namespace CalendarFile
