/*
 * Keeps the local task tables in step with one CalDAV calendar collection, both ways. A run goes
 * begin (stamp local changes and deletes), listRemote (learn capabilities, then a sync-collection
 * report or a full PROPFIND), gotListing, fetchNext (multiget in batches), decideEmpty,
 * applyRemote (merge the server's versions in one transaction), then uploadNext with putTask and
 * deleteTask, and finally end. The state of one run lives in Run; every asynchronous answer
 * compares the run's generation and drops answers meant for an earlier run. SyncItem holds per
 * task its server href, etag, a hash of the row last in step, its pending change time and
 * acknowledgement times; conflicts are decided by comparing the server's LAST-MODIFIED with the
 * local change time.
 */
#include "sync/SyncEngine.h"

#include "data/DataUnit.h"
#include "data/TaskVocabulary.h"
#include "interchange/CalendarFile.h"
#include "interchange/TaskEvent.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>

namespace {

// X-property naming the machine a task belongs to; putTask writes it and readRemote reads it back
// into RemoteTask::machine.
constexpr const char *MachineProperty = "X-CORVINA-MACHINE";
// Hrefs per calendar-multiget report: 250 to fetch go as batches of 100, 100 and 50.
constexpr int MultigetBatch = 100;
// Most PUT or DELETE requests uploadNext keeps waiting at once.
constexpr int InFlight = 6;
// After this many finished uploads, flushResults writes the pending SyncItem rows instead of
// leaving them all for end.
constexpr int FlushEvery = 100;

// One row of SyncItem: where a task lives on the server and what was last in step.
struct Item {
    // hash is hashOf of the row as it last matched the server; an empty hash means the task was
    // never in step. changed is 0 when there is no pending local change.
    QString href, etag, hash, origin;
    qint64 changed = 0;   // local change not yet sent (ms since epoch, UTC); a delete's time
    qint64 remoteAck = 0; // newest ACKNOWLEDGED the server showed
    qint64 localAck = 0;  // an answer given here, not yet sent
};

// One calendar object as read from the server; ok is false and reason says why when it cannot
// become a task, while title is kept for the message.
struct RemoteTask {
    QString href;
    QByteArray etag;
    bool ok = false;
    QString title, reason;
    Ical::ImportedTask task;
    QString machine;
    qint64 modified = 0;
    qint64 ack = 0;
};

// Uses the engine's already opened named connection; false keeps QSqlDatabase from trying to open
// it.
QSqlQuery query(TConnection &db)
{
    return QSqlQuery(QSqlDatabase::database(db.connectionName(), false));
}

void run(QSqlQuery &q)
{
    if (!q.exec())
        throw EDatabaseError(q.lastError().text().toStdString());
}

// Values bind by position to the ? placeholders; a failing prepare or exec throws EDatabaseError
// with the driver's text.
void exec(TConnection &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q = query(db);
    if (!q.prepare(sql))
        throw EDatabaseError(q.lastError().text().toStdString());
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    run(q);
}

// SHA-1 over ten row fields, each followed by a 0x1f separator so field borders count: ("ab","c")
// and ("a","bc") hash differently. Fields left out, such as the id, never make a task look
// changed.
QString hashOf(const Ical::TaskRow &r)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const QString *f : {&r.kind, &r.title, &r.memo, &r.date, &r.tasktime, &r.calendar, &r.xhtype, &r.time,
                             &r.state, &r.exetype}) {
        h.addData(f->toUtf8());
        h.addData(QByteArrayView("\x1f", 1));
    }
    return QString::fromLatin1(h.result().toHex());
}

QHash<QString, Ical::TaskRow> readTasks(TConnection &db)
{
    QHash<QString, Ical::TaskRow> rows;
    for (Ical::TaskRow &r : CalendarFile::ReadTaskRows(db))
        rows.insert(r.id, std::move(r));
    return rows;
}

// A null or invalid time gives 0, read elsewhere as "no time"; a time with no zone is taken as
// UTC.
qint64 msOf(icaltimetype t)
{
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t))
        return 0;
    return qint64(icaltime_as_timet_with_zone(t, t.zone ? t.zone : icaltimezone_get_utc_timezone())) * 1000;
}

// Drops the milliseconds: 90500 ms becomes 90 s.
icaltimetype utcTime(qint64 ms)
{
    return icaltime_from_timet_with_zone(time_t(ms / 1000), 0, icaltimezone_get_utc_timezone());
}

// Matches the X-property name without regard to case.
icalproperty *findX(icalcomponent *c, const char *name)
{
    for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY))
        if (const char *n = icalproperty_get_x_name(p); n && qstricmp(n, name) == 0)
            return p;
    return nullptr;
}

RemoteTask readRemote(const QString &href, const QByteArray &etag, const QByteArray &text, const QTimeZone &zone)
{
    RemoteTask r;
    r.href = href;
    r.etag = etag;
    // The text goes to the parser as a C string, so a NUL byte would cut it short; the check also
    // wants "BEGIN:VCALENDAR", in any case, after leading whitespace.
    if (text.contains('\0') || !text.trimmed().left(15).toUpper().startsWith("BEGIN:VCALENDAR")) {
        r.reason = QStringLiteral("不是 iCalendar 数据");
        return r;
    }
    Ical::Component cal(icalparser_parse_string(text.constData()));
    icalcomponent *root = cal.get();
    // The parser wraps several top-level components in an XROOT; the first VCALENDAR inside is
    // used.
    if (root && icalcomponent_isa(root) == ICAL_XROOT_COMPONENT)
        root = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
    // Only the first VEVENT of the object becomes a task.
    icalcomponent *ev = root ? icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT) : nullptr;
    if (!ev) {
        r.reason = QStringLiteral("没有事件（VEVENT）");
        return r;
    }
    Ical::EventReading reading = Ical::TaskFromEvent(ev, root, zone);
    r.title = reading.title;
    if (!reading.task) {
        r.reason = reading.reason;
        return r;
    }
    r.task = std::move(*reading.task);
    // The mapping imports 程序 and 关机 finished; here the state is the server's, and
    // whether such a task may run is decided by its machine.
    if (icalproperty *state = findX(ev, Ical::StateProperty))
        r.task.finished = qstricmp(icalproperty_get_x(state), "FINISHED") == 0;
    else
        r.task.finished = false;
    // An absent machine property leaves machine empty, which applyRemote treats as another machine
    // for the one-machine kinds.
    if (icalproperty *m = findX(ev, MachineProperty))
        r.machine = QString::fromUtf8(icalproperty_get_x(m)).trimmed();
    // LAST-MODIFIED first, else DTSTAMP; with neither, modified stays 0 and loses every time
    // comparison against a local change time.
    if (icalproperty *p = icalcomponent_get_first_property(ev, ICAL_LASTMODIFIED_PROPERTY))
        r.modified = msOf(icalproperty_get_lastmodified(p));
    if (!r.modified)
        if (icalproperty *p = icalcomponent_get_first_property(ev, ICAL_DTSTAMP_PROPERTY))
            r.modified = msOf(icalproperty_get_dtstamp(p));
    // The newest ACKNOWLEDGED over all alarms of the event.
    for (icalcomponent *a = icalcomponent_get_first_component(ev, ICAL_VALARM_COMPONENT); a;
         a = icalcomponent_get_next_component(ev, ICAL_VALARM_COMPONENT))
        for (icalproperty *p = icalcomponent_get_first_property(a, ICAL_ACKNOWLEDGED_PROPERTY); p;
             p = icalcomponent_get_next_property(a, ICAL_ACKNOWLEDGED_PROPERTY))
            r.ack = std::max(r.ack, msOf(icalproperty_get_acknowledged(p)));
    r.ok = true;
    return r;
}

// Compares a stored row with a server version field by field; memo is not compared for
// KindShutdown tasks, exetype only for KindProgram tasks, and state only as finished or not.
bool sameTask(const Ical::TaskRow &row, const Ical::ImportedTask &t)
{
    const TaskFields &f = t.fields;
    return row.kind == t.kind && row.title == f.title && (t.kind == Vocab::KindShutdown || row.memo == f.content)
        && row.date == f.taskdate && row.calendar == f.calendar && row.xhtype == f.xhtype && row.time == f.tasktemptime
        && (t.kind != Vocab::KindProgram || row.exetype == f.exetype)
        && (row.state == Vocab::StateFinished) == t.finished;
}

bool runsOnOneMachine(const QString &kind)
{
    return kind == Vocab::KindProgram || kind == Vocab::KindShutdown;
}

// Keeps ASCII letters, digits, '-' and '_', turns any other character into '-', and cuts to 120:
// "a b@c" becomes "a-b-c".
QString safeName(const QString &uid)
{
    QString out;
    for (const QChar c : uid)
        out += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') || c == QLatin1Char('_')
            ? c
            : QLatin1Char('-');
    return out.left(120);
}

QString titleOf(const QString &t)
{
    return t.isEmpty() ? QStringLiteral("（无标题）") : t;
}

} // namespace

// Everything one sync needs, made in begin and dropped in end; generation tells its callbacks
// whether the run they belong to is still the current one.
struct TSyncEngine::Run {
    quint64 generation = 0;
    QUrl collection;
    QString collectionPath; // decoded, with trailing '/'
    QHash<QString, Ical::TaskRow> tasks;
    QHash<QString, QString> uidOf;     // task id -> UID
    QHash<QString, QString> taskOfUid;
    QHash<QString, Item> items;        // task id -> SyncItem
    QHash<QString, QString> taskOfHref;
    QSet<QString> dirtyItems;          // items to write back
    bool syncCollection = false;
    bool capsKnown = false; // whether the server offers sync-collection is known
    QString token, newToken;
    bool full = false;
    // Decoded path to etag as the listing showed it.
    QHash<QString, QByteArray> listed;
    // Decoded paths the server no longer has, from the report's 404 entries or, on a full listing,
    // known hrefs it did not list.
    QStringList removed;
    QStringList toFetch;
    // How far into toFetch the multiget batches have gone.
    int fetchPos = 0;
    QVector<RemoteTask> fetched;
    QStringList conflicts;
    QStringList skipped;
    bool localChanged = false;
    // Acknowledgements from the server newer than any here, emitted by end.
    QVector<QPair<QString, QDateTime>> acks;
    // uploads
    QStringList puts, deletes;
    // Upload cursors into puts and deletes, requests waiting, and uploads since the last flush.
    int putPos = 0, deletePos = 0, inFlight = 0, sinceFlush = 0;
    DavError failure;
    std::unique_ptr<Ical::LocalZone> zone; // made once: building it costs more than a task
};

// m_now is the clock the engine reads for change and acknowledgement times.
TSyncEngine::TSyncEngine(TConnection &db, QObject *parent)
    : QObject(parent), m_db(db), m_client(new CalDavClient(this)), m_now([] { return QDateTime::currentDateTimeUtc(); })
{
    m_interval.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_interval, &QTimer::timeout, this, &TSyncEngine::SyncNow);
    m_changeDelay.setSingleShot(true);
    // Single shot restarted by each NoteLocalChange, so a burst of edits gives one sync 3 s after
    // the last of them.
    m_changeDelay.setInterval(3000);
    connect(&m_changeDelay, &QTimer::timeout, this, &TSyncEngine::SyncNow);
}

TSyncEngine::~TSyncEngine() = default;

// A trailing slash makes the collection path usable as a prefix for new hrefs and for resolving
// relative hrefs: "/cal" becomes "/cal/".
void TSyncEngine::setAccount(const DavAccount &account)
{
    DavAccount a = account;
    QString path = a.url.path();
    if (!path.endsWith(QLatin1Char('/')))
        a.url.setPath(path + QLatin1Char('/'));
    m_client->setAccount(a);
}

void TSyncEngine::EnsureTables(TConnection &db)
{
    CalendarFile::EnsureUidTable(db);
    // One SyncItem row per task, replaced whole by writeItem.
    exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS SyncItem (taskid INTEGER PRIMARY KEY, href TEXT, etag TEXT, "
                            "hash TEXT, origin TEXT, changed INTEGER DEFAULT 0, remoteack INTEGER DEFAULT 0, "
                            "localack INTEGER DEFAULT 0)"));
    exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS SyncState (key TEXT PRIMARY KEY, value TEXT)"));
    // 程序 and 关机 tasks made on another machine: the active list leaves them out, so
    // they never run here.
    exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS TaskElsewhere (taskid INTEGER PRIMARY KEY, machine TEXT)"));
}

namespace {

// Gives an empty string when the key has no row.
QString stateValue(TConnection &db, const QString &key)
{
    QSqlQuery q = query(db);
    q.prepare(QStringLiteral("select value from SyncState where key=?"));
    q.bindValue(0, key);
    run(q);
    return q.next() ? q.value(0).toString() : QString();
}

void setStateValue(TConnection &db, const QString &key, const QString &value)
{
    exec(db, QStringLiteral("insert or replace into SyncState (key, value) values (?, ?)"), {key, value});
}

// CheckedId validates the id before it goes into the row.
void writeItem(TConnection &db, const QString &taskId, const Item &i)
{
    exec(db,
         QStringLiteral("insert or replace into SyncItem (taskid, href, etag, hash, origin, changed, remoteack, localack) "
                        "values (?, ?, ?, ?, ?, ?, ?, ?)"),
         {Statements::CheckedId(taskId).toLongLong(), i.href, i.etag, i.hash, i.origin, i.changed, i.remoteAck,
          i.localAck});
}

} // namespace

// A random UUID made once and kept in SyncState, then cached. On a database error the cache stays
// empty and the next call tries again.
QString TSyncEngine::machineId()
{
    if (!m_machine.isEmpty())
        return m_machine;
    try {
        EnsureTables(m_db);
        m_machine = stateValue(m_db, QStringLiteral("machine"));
        if (m_machine.isEmpty()) {
            m_machine = QUuid::createUuid().toString(QUuid::WithoutBraces);
            setStateValue(m_db, QStringLiteral("machine"), m_machine);
        }
    } catch (const EDatabaseError &) {
    }
    return m_machine;
}

QString TSyncEngine::statusText() const
{
    if (m_run)
        return QStringLiteral("同步中…");
    if (m_lastError)
        return m_lastError.text();
    if (m_lastSuccess.isValid())
        return QStringLiteral("上次同步：") + m_lastSuccess.toTimeZone(m_zone).toString(QStringLiteral("HH:mm"));
    return QString();
}

// Minutes to milliseconds, e.g. 15 gives 900000; 0 or less stops the periodic sync. Either way one
// sync starts now.
void TSyncEngine::Start(int intervalMinutes)
{
    if (intervalMinutes > 0) {
        m_interval.setInterval(intervalMinutes * 60 * 1000);
        m_interval.start();
    } else {
        m_interval.stop();
    }
    SyncNow();
}

void TSyncEngine::Stop()
{
    m_interval.stop();
    m_changeDelay.stop();
}

void TSyncEngine::NoteLocalChange()
{
    m_changeDelay.start();
}

// During a run only m_again is set; end then schedules one more sync.
void TSyncEngine::SyncNow()
{
    if (m_run) {
        m_again = true;
        return;
    }
    begin();
}

// The later of now and the occurrence, so IsAcknowledged, which needs an ack at or after the
// occurrence, holds for this occurrence even when it lies ahead of the clock. The row made here
// has empty href and hash, so the next begin stamps it changed and it goes up; max keeps the
// newest answer.
void TSyncEngine::Acknowledge(const QString &taskId, const QDateTime &occurrence)
{
    const qint64 at = std::max(m_now().toMSecsSinceEpoch(), occurrence.toMSecsSinceEpoch());
    try {
        EnsureTables(m_db);
        const qint64 id = Statements::CheckedId(taskId).toLongLong();
        exec(m_db, QStringLiteral("insert or ignore into SyncItem (taskid, href, etag, hash, origin) values (?, '', '', '', ?)"),
             {id, machineId()});
        exec(m_db, QStringLiteral("update SyncItem set localack = max(localack, ?) where taskid = ?"), {at, id});
    } catch (const EDatabaseError &) {
        return;
    }
    NoteLocalChange();
}

// An acknowledgement from either side at or after the occurrence counts; no row, or any failure,
// reads as not acknowledged.
bool TSyncEngine::IsAcknowledged(const QString &taskId, const QDateTime &occurrence) const
{
    try {
        QSqlQuery q = query(m_db);
        if (!q.prepare(QStringLiteral("select max(remoteack, localack) from SyncItem where taskid=?")))
            return false;
        q.bindValue(0, Statements::CheckedId(taskId).toLongLong());
        if (!q.exec() || !q.next())
            return false;
        return q.value(0).toLongLong() >= occurrence.toMSecsSinceEpoch();
    } catch (const EDatabaseError &) {
        return false;
    }
}

// ---- one sync

void TSyncEngine::begin()
{
    // Counts runs for the life of the process, so no two runs share a generation.
    static quint64 generations = 0;
    m_run = std::make_unique<Run>();
    Run &r = *m_run;
    r.generation = ++generations;
    r.collection = m_client->account().url;
    r.collectionPath = r.collection.path();
    emit stateChanged();
    const QString me = machineId();
    const qint64 now = m_now().toMSecsSinceEpoch();
    try {
        EnsureTables(m_db);
        m_db.InTransaction([&] {
            // Without user info, a new name or password for the same address keeps what is known.
            const QString key = r.collection.toString(QUrl::RemoveUserInfo);
            if (stateValue(m_db, QStringLiteral("collection")) != key) {
                // Another calendar: nothing there is known yet.
                exec(m_db, QStringLiteral("update SyncItem set href='', etag='', hash=''"));
                exec(m_db, QStringLiteral("delete from SyncItem where taskid not in (select id from Task)"));
                setStateValue(m_db, QStringLiteral("collection"), key);
                setStateValue(m_db, QStringLiteral("token"), QString());
                setStateValue(m_db, QStringLiteral("syncCollection"), QString());
            }
            r.token = stateValue(m_db, QStringLiteral("token"));
            const QString caps = stateValue(m_db, QStringLiteral("syncCollection"));
            r.capsKnown = !caps.isEmpty();
            r.syncCollection = caps == QLatin1String("1");
            // A token is only used once the capabilities it depends on are known.
            if (!r.capsKnown)
                r.token.clear();
            r.tasks = readTasks(m_db);
            {
                QSqlQuery q = query(m_db);
                q.prepare(QStringLiteral("select u.taskid, u.uid from TaskUid u"));
                run(q);
                while (q.next())
                    r.uidOf.insert(q.value(0).toString(), q.value(1).toString());
            }
            {
                QSqlQuery q = query(m_db);
                q.prepare(QStringLiteral("select taskid, href, etag, hash, origin, changed, remoteack, localack from SyncItem"));
                run(q);
                while (q.next()) {
                    Item i{q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                           q.value(5).toLongLong(), q.value(6).toLongLong(), q.value(7).toLongLong()};
                    r.items.insert(q.value(0).toString(), i);
                }
            }
            // Tasks without a UID get one; changes and deletes found now get their time.
            for (auto it = r.tasks.cbegin(); it != r.tasks.cend(); ++it) {
                // A task seen for the first time gets a UID before anything is uploaded, since the
                // UID names its server object.
                if (!r.uidOf.contains(it.key())) {
                    const QString uid = Ical::NewUid();
                    exec(m_db, QStringLiteral("insert or replace into TaskUid (taskid, uid) values (?, ?)"),
                         {it.key().toLongLong(), uid});
                    r.uidOf.insert(it.key(), uid);
                }
                auto item = r.items.find(it.key());
                if (item == r.items.end()) {
                    // No row yet: the task is new here, owned by this machine and changed now, so
                    // it goes up.
                    item = r.items.insert(it.key(), Item{QString(), QString(), QString(), me, now, 0, 0});
                    r.dirtyItems.insert(it.key());
                } else if (item->hash != hashOf(*it) && item->changed == 0) {
                    item->changed = now;
                    r.dirtyItems.insert(it.key());
                }
            }
            // For rows whose task is gone: never uploaded (no href) means the row is just
            // forgotten; uploaded means the delete gets its time, for applyRemote to weigh against
            // a server change and for the upload phase to send.
            for (auto it = r.items.begin(); it != r.items.end();) {
                if (r.tasks.contains(it.key())) {
                    ++it;
                } else if (it->href.isEmpty()) {
                    exec(m_db, QStringLiteral("delete from SyncItem where taskid=?"), {it.key().toLongLong()});
                    it = r.items.erase(it);
                } else {
                    if (it->changed == 0) {
                        it->changed = now;
                        r.dirtyItems.insert(it.key());
                    }
                    ++it;
                }
            }
            for (const QString &id : std::as_const(r.dirtyItems))
                writeItem(m_db, id, r.items.value(id));
            r.dirtyItems.clear();
        });
    } catch (const EDatabaseError &e) {
        DavError err;
        err.kind = DavFailure::Database;
        err.detail = QString::fromStdString(e.what());
        end(err);
        return;
    }
    // Reverse lookups used to match server objects by UID and by href.
    for (auto it = r.uidOf.cbegin(); it != r.uidOf.cend(); ++it)
        r.taskOfUid.insert(it.value(), it.key());
    for (auto it = r.items.cbegin(); it != r.items.cend(); ++it)
        if (!it->href.isEmpty())
            r.taskOfHref.insert(it->href, it.key());
    listRemote();
}

void TSyncEngine::end(const DavError &error)
{
    // Pending rows are written and signals sent while the run still exists; conflicts are reported
    // once, naming the first title and the count.
    if (m_run) {
        flushResults();
        if (m_run->localChanged)
            emit tasksChanged();
        for (const auto &a : std::as_const(m_run->acks))
            emit acknowledgedElsewhere(a.first, a.second);
        if (!m_run->conflicts.isEmpty()) {
            const QString first = m_run->conflicts.first();
            emit notice(m_run->conflicts.size() == 1
                            ? QStringLiteral("“%1”在其他设备上也修改过，已保留较新的修改。").arg(first)
                            : QStringLiteral("“%1”等 %2 个任务在其他设备上也修改过，已保留较新的修改。")
                                  .arg(first)
                                  .arg(m_run->conflicts.size()));
        }
    }
    // Set on success too, where it holds no failure, so statusText stops showing an old error.
    m_lastError = error;
    if (!error)
        m_lastSuccess = m_now();
    // Reset before finished is emitted, so a handler already sees no run in progress.
    m_run.reset();
    emit finished(error);
    emit stateChanged();
    if (m_again) {
        m_again = false;
        // Queued rather than called, so the next run starts after the current call stack has
        // unwound.
        QTimer::singleShot(0, this, &TSyncEngine::SyncNow);
    }
}

namespace {

QString decodedPath(const QUrl &base, const QString &href)
{
    return base.resolved(QUrl(href)).path();
}

} // namespace

void TSyncEngine::listRemote()
{
    Run &r = *m_run;
    const quint64 gen = r.generation;
    if (!r.capsKnown) {
        // What the collection offers, learnt once.
        m_client->propfind(r.collection, 0,
                           Dav::PropfindBody({{Dav::NsDav, "resourcetype"}, {Dav::NsDav, "supported-report-set"}}),
                           [this, gen](const DavAnswer &a, const Dav::MultiStatus &m) {
                               // An answer for an ended or replaced run is dropped.
                               if (!m_run || m_run->generation != gen)
                                   return;
                               if (a.error || a.status != 207)
                                   return end(a.error ? a.error : HttpError(a.status, a.body));
                               Run &r = *m_run;
                               r.capsKnown = true;
                               bool offers = false;
                               // The collection offers sync-collection when any response lists it
                               // among the descendants of supported-report-set.
                               for (const Dav::Response &resp : m.responses)
                                   offers |= resp.prop(Dav::NsDav, "supported-report-set")
                                                 .children.contains(Dav::Response::key(Dav::NsDav, "sync-collection"));
                               r.syncCollection = offers;
                               try {
                                   // A failed write is not fatal; the capability is asked again
                                   // next run.
                                   setStateValue(m_db, QStringLiteral("syncCollection"), offers ? QStringLiteral("1")
                                                                                              : QStringLiteral("0"));
                               } catch (const EDatabaseError &) {
                               }
                               // capsKnown is now true, so this second pass goes on to the
                               // listing.
                               listRemote();
                           });
        return;
    }
    if (!r.syncCollection) {
        fullListing();
        return;
    }
    const QString token = r.token;
    // The token is copied into the callback because r.token may change before the answer comes.
    m_client->report(r.collection, 1, Dav::SyncCollectionBody(token),
                     [this, gen, token](const DavAnswer &a, const Dav::MultiStatus &m) {
                         if (!m_run || m_run->generation != gen)
                             return;
                         Run &r = *m_run;
                         if (a.error)
                             return end(a.error);
                         if (a.status != 207) {
                             // A token the server no longer knows: list everything once.
                             if (!token.isEmpty() && a.status >= 400 && a.status < 500 && a.status != 401) {
                                 r.token.clear();
                                 listRemote();
                                 return;
                             }
                             return end(HttpError(a.status, a.body));
                         }
                         QHash<QString, QByteArray> etags;
                         QStringList removed;
                         for (const Dav::Response &resp : m.responses) {
                             const QString path = decodedPath(r.collection, resp.href);
                             // The collection itself may appear in the report and is not a member.
                             if (path == r.collectionPath)
                                 continue;
                             // sync-collection reports a removed member as a response with status
                             // 404.
                             if (resp.status == 404)
                                 removed << path;
                             else if (resp.has(Dav::NsDav, "getetag"))
                                 etags.insert(path, resp.prop(Dav::NsDav, "getetag").text.toUtf8());
                         }
                         // An empty token means the report listed every member, so known hrefs
                         // missing from it count as removed.
                         gotListing(token.isEmpty(), etags, removed, m.syncToken);
                     });
}

void TSyncEngine::fullListing()
{
    const quint64 gen = m_run->generation;
    m_client->propfind(m_run->collection, 1, Dav::PropfindBody({{Dav::NsDav, "getetag"}}),
                       [this, gen](const DavAnswer &a, const Dav::MultiStatus &m) {
                           if (!m_run || m_run->generation != gen)
                               return;
                           if (a.error || a.status != 207)
                               return end(a.error ? a.error : HttpError(a.status, a.body));
                           QHash<QString, QByteArray> etags;
                           for (const Dav::Response &resp : m.responses) {
                               const QString path = decodedPath(m_run->collection, resp.href);
                               // Sub-collections (paths ending in '/') are not calendar objects
                               // and are left out.
                               if (path == m_run->collectionPath || path.endsWith(QLatin1Char('/')))
                                   continue;
                               if (resp.has(Dav::NsDav, "getetag"))
                                   etags.insert(path, resp.prop(Dav::NsDav, "getetag").text.toUtf8());
                           }
                           gotListing(true, etags, {}, QString());
                       });
}

// On a full listing, every known href not listed is removed. A listed path is fetched when no task
// has it or its stored etag differs: stored "\"1\"" against listed "\"2\"" is fetched.
void TSyncEngine::gotListing(bool full, const QHash<QString, QByteArray> &etags, const QStringList &removed,
                             const QString &token)
{
    Run &r = *m_run;
    r.full = full;
    r.listed = etags;
    r.newToken = token;
    r.removed = removed;
    if (full)
        for (auto it = r.taskOfHref.cbegin(); it != r.taskOfHref.cend(); ++it)
            if (!etags.contains(it.key()))
                r.removed << it.key();
    for (auto it = etags.cbegin(); it != etags.cend(); ++it) {
        const QString task = r.taskOfHref.value(it.key());
        if (task.isEmpty() || r.items.value(task).etag.toUtf8() != it.value())
            r.toFetch << it.key();
    }
    fetchNext();
}

void TSyncEngine::fetchNext()
{
    Run &r = *m_run;
    if (r.fetchPos >= r.toFetch.size()) {
        decideEmpty();
        return;
    }
    // mid stops at the end of the list, so the last batch may be shorter.
    const QStringList batch = r.toFetch.mid(r.fetchPos, MultigetBatch);
    r.fetchPos += int(batch.size());
    QStringList hrefs;
    for (const QString &p : batch) {
        QUrl u = r.collection;
        u.setPath(p);
        // The decoded path goes back into a URL and out fully encoded: "/cal/a b.ics" becomes
        // "/cal/a%20b.ics".
        hrefs << QString::fromUtf8(u.path(QUrl::FullyEncoded).toUtf8());
    }
    const quint64 gen = r.generation;
    m_client->report(r.collection, 1, Dav::MultigetBody(hrefs), [this, gen](const DavAnswer &a, const Dav::MultiStatus &m) {
        if (!m_run || m_run->generation != gen)
            return;
        if (a.error || a.status != 207)
            return end(a.error ? a.error : HttpError(a.status, a.body));
        Run &r = *m_run;
        for (const Dav::Response &resp : m.responses) {
            // Entries without calendar-data, such as a 404 for an object gone between listing and
            // fetch, are passed over.
            if (!resp.has(Dav::NsCalDav, "calendar-data"))
                continue;
            const QString path = decodedPath(r.collection, resp.href);
            RemoteTask t = readRemote(path, resp.prop(Dav::NsDav, "getetag").text.toUtf8(),
                                      resp.prop(Dav::NsCalDav, "calendar-data").text.toUtf8(), m_zone);
            // Unreadable objects are named in skipped for the notice at the end; applyRemote
            // ignores them because ok is false.
            if (!t.ok)
                r.skipped << QStringLiteral("未同步：%1 — %2").arg(titleOf(t.title), t.reason);
            r.fetched << std::move(t);
        }
        fetchNext();
    });
}

// Guards against a full listing that comes back empty while tasks this run knows to be on the
// server still exist here. Then m_confirmEmpty is asked with their count, and keep(true) lets
// applyRemote delete them; keep(false) keeps them.
void TSyncEngine::decideEmpty()
{
    Run &r = *m_run;
    int known = 0;
    for (auto it = r.items.cbegin(); it != r.items.cend(); ++it)
        if (!it->href.isEmpty() && r.tasks.contains(it.key()))
            ++known;
    if (!(r.full && r.listed.isEmpty() && known > 0)) {
        applyRemote();
        return;
    }
    const quint64 gen = r.generation;
    const auto keep = [this, gen](bool remove) {
        if (!m_run || m_run->generation != gen)
            return;
        Run &r = *m_run;
        if (!remove) {
            // The tasks stay and go up again as new.
            for (const QString &href : std::as_const(r.removed)) {
                // Taken out of taskOfHref so applyRemote does not treat it as removed; with href,
                // etag and hash cleared the upload phase sends it as new.
                const QString id = r.taskOfHref.take(href);
                if (id.isEmpty())
                    continue;
                Item &i = r.items[id];
                i.href.clear();
                i.etag.clear();
                i.hash.clear();
                if (i.changed == 0)
                    i.changed = m_now().toMSecsSinceEpoch();
                r.dirtyItems.insert(id);
            }
            r.removed.clear();
        }
        applyRemote();
    };
    // With no confirmation callback set, the tasks are kept and go up again.
    if (!m_confirmEmpty) {
        keep(false);
        return;
    }
    m_confirmEmpty(known, keep);
}

void TSyncEngine::applyRemote()
{
    Run &r = *m_run;
    const QString me = machineId();
    QSet<QString> touched;
    try {
        m_db.InTransaction([&] {
            // One query reused for every new task; lastInsertId gives its id.
            QSqlQuery insert = query(m_db);
            // Creates the task when id is empty, else overwrites it with the server's version, and
            // records the href, etag and origin. The hash is set after the loop from rows read
            // back, not here.
            const auto write = [&](const QString &id, const RemoteTask &t) {
                const Ical::ImportedTask &task = t.task;
                QString taskId = id;
                if (taskId.isEmpty()) {
                    if (!insert.exec(Statements::InsertTask(task.kind, task.fields)))
                        throw EDatabaseError(insert.lastError().text().toStdString());
                    taskId = insert.lastInsertId().toString();
                    exec(m_db, QStringLiteral("insert or replace into TaskUid (taskid, uid) values (?, ?)"),
                         {taskId.toLongLong(), task.uid});
                    r.uidOf.insert(taskId, task.uid);
                    r.taskOfUid.insert(task.uid, taskId);
                } else {
                    // A kind change is written on its own before UpdateTask writes the fields.
                    if (r.tasks.value(taskId).kind != task.kind)
                        exec(m_db, QStringLiteral("update Task set tasktype=? where id=?"), {task.kind, taskId.toLongLong()});
                    TQuery q(m_db);
                    q.SetSQL(Statements::UpdateTask(task.kind, task.fields, taskId));
                    q.ExecSQL();
                }
                if (task.finished) {
                    TQuery q(m_db);
                    q.SetSQL(Statements::FinishTask(taskId));
                    q.ExecSQL();
                }
                // A task of a one-machine kind from another machine goes to TaskElsewhere so it
                // does not run here; otherwise any such mark is removed.
                const bool foreign = runsOnOneMachine(task.kind) && t.machine != me;
                if (foreign)
                    exec(m_db, QStringLiteral("insert or replace into TaskElsewhere (taskid, machine) values (?, ?)"),
                         {taskId.toLongLong(), t.machine});
                else
                    exec(m_db, QStringLiteral("delete from TaskElsewhere where taskid=?"), {taskId.toLongLong()});
                Item &i = r.items[taskId];
                i.href = t.href;
                i.etag = QString::fromUtf8(t.etag);
                i.changed = 0;
                i.origin = t.machine;
                r.taskOfHref.insert(t.href, taskId);
                touched.insert(taskId);
                r.localChanged = true;
                return taskId;
            };
            // Raises remoteAck when the server's is newer. It is emitted only when newer than any
            // local answer too: local 100, stored remote 50, server 80 sets remoteAck to 80 and
            // emits nothing.
            const auto takeAck = [&](const QString &id, const RemoteTask &t) {
                Item &i = r.items[id];
                if (t.ack > i.remoteAck) {
                    i.remoteAck = t.ack;
                    if (t.ack > i.localAck)
                        r.acks << qMakePair(id, QDateTime::fromMSecsSinceEpoch(t.ack, Qt::UTC));
                    r.dirtyItems.insert(id);
                }
            };
            for (const RemoteTask &t : std::as_const(r.fetched)) {
                if (!t.ok)
                    continue;
                // By href first, then by UID, so an upload whose answer was lost still finds its
                // task.
                QString id = r.taskOfHref.value(t.href);
                if (id.isEmpty())
                    id = r.taskOfUid.value(t.task.uid);
                const bool exists = !id.isEmpty() && r.tasks.contains(id);
                if (!id.isEmpty() && !exists && r.items.contains(id)) {
                    // Deleted here, changed there: the later of the two stands.
                    Item &i = r.items[id];
                    // The server changed it after the local delete: the old id's rows go and the
                    // task is made again under a new id, counted as a conflict. Otherwise the
                    // delete stands, with href and etag updated so DELETE is sent with the current
                    // etag.
                    if (t.modified > i.changed) {
                        exec(m_db, QStringLiteral("delete from SyncItem where taskid=?"), {id.toLongLong()});
                        exec(m_db, QStringLiteral("delete from TaskUid where taskid=?"), {id.toLongLong()});
                        r.items.remove(id);
                        r.dirtyItems.remove(id);
                        r.taskOfUid.remove(t.task.uid);
                        const QString fresh = write(QString(), t);
                        takeAck(fresh, t);
                        r.conflicts << titleOf(t.task.fields.title);
                    } else {
                        i.href = t.href;
                        i.etag = QString::fromUtf8(t.etag);
                        r.taskOfHref.insert(t.href, id);
                        r.dirtyItems.insert(id);
                    }
                    continue;
                }
                // Unknown here: a new task.
                if (!exists) {
                    const QString fresh = write(QString(), t);
                    takeAck(fresh, t);
                    continue;
                }
                Item &i = r.items[id];
                const Ical::TaskRow &row = r.tasks[id];
                // An empty hash means the task was never in step, so it counts as changed here.
                const bool changedHere = i.hash.isEmpty() || i.hash != hashOf(row);
                if (changedHere) {
                    if (sameTask(row, t.task)) {
                        // Already the same (an upload whose answer was lost, a file import).
                        i.href = t.href;
                        i.etag = QString::fromUtf8(t.etag);
                        i.hash = hashOf(row);
                        i.changed = 0;
                        r.taskOfHref.insert(t.href, id);
                        r.dirtyItems.insert(id);
                    } else if (t.modified > i.changed) {
                        write(id, t);
                        r.conflicts << titleOf(t.task.fields.title);
                    } else {
                        // Ours is newer: it goes up over the server's version.
                        i.href = t.href;
                        i.etag = QString::fromUtf8(t.etag);
                        r.taskOfHref.insert(t.href, id);
                        r.dirtyItems.insert(id);
                        r.conflicts << titleOf(row.title);
                    }
                } else if (!sameTask(row, t.task)) {
                    write(id, t);
                } else {
                    i.href = t.href;
                    i.etag = QString::fromUtf8(t.etag);
                    r.taskOfHref.insert(t.href, id);
                    r.dirtyItems.insert(id);
                }
                takeAck(id, t);
            }
            for (const QString &href : std::as_const(r.removed)) {
                // Taken from taskOfHref so a task reached here is not looked up again by this
                // href.
                const QString id = r.taskOfHref.take(href);
                if (id.isEmpty() || !r.items.contains(id))
                    continue;
                Item &i = r.items[id];
                const bool exists = r.tasks.contains(id);
                // Changed here, never in step, or holding an answer not yet sent: kept, with href
                // cleared so it is created again.
                if (exists && (i.hash.isEmpty() || i.hash != hashOf(r.tasks[id]) || i.localAck > 0)) {
                    // Changed here since: kept, and it goes up again.
                    i.href.clear();
                    i.etag.clear();
                    r.dirtyItems.insert(id);
                    continue;
                }
                // The local task goes only when it still exists; either way its SyncItem, TaskUid
                // and TaskElsewhere rows are removed.
                if (exists) {
                    TQuery q(m_db);
                    q.SetSQL(Statements::DeleteTask(id));
                    q.ExecSQL();
                    r.localChanged = true;
                }
                for (const char *table : {"SyncItem", "TaskUid", "TaskElsewhere"})
                    exec(m_db, QStringLiteral("delete from %1 where taskid=?").arg(QLatin1String(table)), {id.toLongLong()});
                r.items.remove(id);
                r.dirtyItems.remove(id);
                r.tasks.remove(id);
            }
            // Written tasks are read back so the hash is that of the stored row, and the next sync
            // does not see them as changed here.
            if (!touched.isEmpty()) {
                const auto fresh = readTasks(m_db);
                for (const QString &id : std::as_const(touched)) {
                    r.tasks.insert(id, fresh.value(id));
                    r.items[id].hash = hashOf(fresh.value(id));
                    r.dirtyItems.insert(id);
                }
            }
            for (const QString &id : std::as_const(r.dirtyItems))
                writeItem(m_db, id, r.items.value(id));
            r.dirtyItems.clear();
            // The new token is written in the same transaction as the changes it covers.
            if (r.syncCollection && !r.newToken.isEmpty())
                setStateValue(m_db, QStringLiteral("token"), r.newToken);
        });
    } catch (const EDatabaseError &e) {
        // Nothing of this sync landed; the token stays, so the same changes come again.
        r.localChanged = false;
        // These would otherwise be emitted by end for changes that were not stored.
        r.acks.clear();
        r.conflicts.clear();
        DavError err;
        err.kind = DavFailure::Database;
        err.detail = QString::fromStdString(e.what());
        end(err);
        return;
    }
    // What goes up: changed or new tasks, answers to send, deletes.
    for (auto it = r.items.cbegin(); it != r.items.cend(); ++it) {
        // Up go tasks not on the server, tasks changed since they were in step, and tasks with an
        // answer to send; deletes are rows with an href whose task is gone.
        if (r.tasks.contains(it.key())) {
            if (it->href.isEmpty() || it->hash != hashOf(r.tasks[it.key()]) || it->localAck > 0)
                r.puts << it.key();
        } else if (!it->href.isEmpty()) {
            r.deletes << it.key();
        }
    }
    // Numeric order of ids, "9" before "10", so older tasks go up first.
    std::sort(r.puts.begin(), r.puts.end(), [](const QString &a, const QString &b) { return a.toLongLong() < b.toLongLong(); });
    uploadNext();
}

void TSyncEngine::uploadNext()
{
    Run &r = *m_run;
    // Fills up to InFlight slots, PUTs before DELETEs. After a failure nothing new starts, but the
    // requests already sent are waited for.
    while (!r.failure && r.inFlight < InFlight && (r.putPos < r.puts.size() || r.deletePos < r.deletes.size())) {
        ++r.inFlight;
        if (r.putPos < r.puts.size())
            putTask(r.puts[r.putPos++], 0);
        else
            deleteTask(r.deletes[r.deletePos++]);
    }
    if (r.inFlight == 0) {
        // Reached once, when nothing is left in flight and nothing more may start.
        if (!r.skipped.isEmpty())
            emit notice(r.skipped.join(QLatin1Char('\n')));
        end(r.failure);
    }
}

void TSyncEngine::uploadDone()
{
    Run &r = *m_run;
    --r.inFlight;
    // Each finished upload counts; every FlushEvery of them the results are written, and
    // flushResults resets the count.
    if (++r.sinceFlush >= FlushEvery)
        flushResults();
    uploadNext();
}

// Writes pending rows; ids no longer in items, after a successful DELETE, have their rows removed
// instead. On failure dirtyItems stays as it is and the first failure is kept for the run.
void TSyncEngine::flushResults()
{
    Run &r = *m_run;
    r.sinceFlush = 0;
    if (r.dirtyItems.isEmpty())
        return;
    try {
        m_db.InTransaction([&] {
            for (const QString &id : std::as_const(r.dirtyItems)) {
                if (r.items.contains(id))
                    writeItem(m_db, id, r.items.value(id));
                else
                    for (const char *table : {"SyncItem", "TaskUid", "TaskElsewhere"})
                        exec(m_db, QStringLiteral("delete from %1 where taskid=?").arg(QLatin1String(table)),
                             {id.toLongLong()});
            }
        });
        r.dirtyItems.clear();
    } catch (const EDatabaseError &e) {
        // Kept in memory; what is not written is found again next time (the server's
        // copy matches and is adopted without a change).
        if (!r.failure) {
            r.failure.kind = DavFailure::Database;
            r.failure.detail = QString::fromStdString(e.what());
        }
    }
}

void TSyncEngine::putTask(const QString &taskId, int attempt)
{
    Run &r = *m_run;
    const Ical::TaskRow row = r.tasks.value(taskId);
    Item &item = r.items[taskId];
    const QString uid = r.uidOf.value(taskId);
    // Built on the first upload of the run and reused for the rest.
    if (!r.zone)
        r.zone = std::make_unique<Ical::LocalZone>(m_zone);
    const Ical::LocalZone &zone = *r.zone;
    Ical::ExportedEvent ev = Ical::EventFromTask(row, uid, zone);
    if (!ev.event) {
        r.skipped << QStringLiteral("未同步：%1 — %2").arg(titleOf(row.title), ev.reason);
        // Queued so uploadDone, which calls uploadNext, does not run inside uploadNext's own loop.
        QTimer::singleShot(0, this, [this, gen = r.generation] {
            if (m_run && m_run->generation == gen)
                uploadDone();
        });
        return;
    }
    icalcomponent *e = ev.event.get();
    // LAST-MODIFIED is the pending change time, else now, so the server copy carries the time
    // conflicts are decided by.
    const qint64 modified = item.changed ? item.changed : m_now().toMSecsSinceEpoch();
    icalcomponent_add_property(e, icalproperty_new_lastmodified(utcTime(modified)));
    // The owner recorded for the task is kept; only a task with none is claimed for this machine.
    const QString origin = item.origin.isEmpty() ? machineId() : item.origin;
    icalproperty *mp = icalproperty_new_x(origin.toUtf8().constData());
    icalproperty_set_x_name(mp, MachineProperty);
    icalcomponent_add_property(e, mp);
    // The newest answer is sent on the event's first alarm only; an event without an alarm carries
    // none.
    const qint64 ack = std::max(item.localAck, item.remoteAck);
    if (ack > 0)
        if (icalcomponent *alarm = icalcomponent_get_first_component(e, ICAL_VALARM_COMPONENT))
            icalcomponent_add_property(alarm, icalproperty_new_acknowledged(utcTime(ack)));
    Ical::Component cal(icalcomponent_new_vcalendar());
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal.get(), icalproperty_new_prodid(Ical::ProductId));
    if (Ical::Component tz = zone.timezoneComponent())
        icalcomponent_add_component(cal.get(), tz.release());
    icalcomponent_add_component(cal.get(), ev.event.release());
    // libical's string is copied into the QByteArray and freed with icalmemory_free_buffer.
    char *text = icalcomponent_as_ical_string_r(cal.get());
    const QByteArray body(text);
    icalmemory_free_buffer(text);

    const bool create = item.href.isEmpty();
    // A new object is named from the UID: UID "abc" in "/cal/" gives "/cal/abc.ics".
    const QString href = create ? r.collectionPath + safeName(uid) + QStringLiteral(".ics") : item.href;
    QUrl url = r.collection;
    url.setPath(href);
    QList<QPair<QByteArray, QByteArray>> headers;
    // If-None-Match * keeps a create from replacing an existing object, and If-Match makes an
    // update fail with 412 when the server's copy changed since its etag was seen; either way a
    // 412 comes back.
    if (create)
        headers << qMakePair(QByteArray("If-None-Match"), QByteArray("*"));
    else if (!item.etag.isEmpty())
        headers << qMakePair(QByteArray("If-Match"), item.etag.toUtf8());
    // Hash of the row as sent; if the task changes while the PUT is out, the stored hash differs
    // from the new row and the next sync sends it again.
    const QString sentHash = hashOf(row);
    const quint64 gen = r.generation;
    m_client->send("PUT", url, body, headers, [=, this](const DavAnswer &a) {
        if (uploadAnswered(gen, a))
            return;
        Run &r = *m_run;
        // Attempts 0, 1 and 2 go to resolvePutConflict; a 412 on attempt 3 takes the general
        // handling below.
        if (a.status == 412 && attempt < 3) {
            resolvePutConflict(taskId, href, attempt);
            return;
        }
        if (a.status < 200 || a.status >= 300) {
            const DavError e = HttpError(a.status, a.body);
            // Auth, forbidden and 5xx answers fail the whole run; any other status only skips this
            // task with the server's text.
            if (e.kind == DavFailure::Auth || e.kind == DavFailure::Forbidden || a.status >= 500) {
                if (!r.failure)
                    r.failure = e;
            } else {
                r.skipped << QStringLiteral("未同步：%1 — %2").arg(titleOf(row.title), e.detail);
            }
            uploadDone();
            return;
        }
        Item &i = r.items[taskId];
        i.href = href;
        // The etag comes from the PUT's answer; when the server sends none it is empty, and the
        // next listing differs from it and fetches the object.
        i.etag = QString::fromUtf8(a.etag);
        i.hash = sentHash;
        i.changed = 0;
        i.remoteAck = std::max(i.remoteAck, ack);
        // The answer has been sent, so it now counts as the server's.
        i.localAck = 0;
        i.origin = origin;
        r.taskOfHref.insert(href, taskId);
        r.dirtyItems.insert(taskId);
        uploadDone();
    });
}

// True tells the caller to stop: either the run is over, or a transport error was recorded and the
// slot released with uploadDone.
bool TSyncEngine::uploadAnswered(quint64 generation, const DavAnswer &a)
{
    if (!m_run || m_run->generation != generation)
        return true; // an answer to a sync that is over
    if (!a.error)
        return false;
    if (!m_run->failure)
        m_run->failure = a.error;
    uploadDone();
    return true;
}

// After a 412, fetches the server's current copy to decide whether to adopt it, give up as already
// equal, or PUT again with the fresh etag.
void TSyncEngine::resolvePutConflict(const QString &taskId, const QString &href, int attempt)
{
    Run &r = *m_run;
    QUrl url = r.collection;
    url.setPath(href);
    const quint64 gen = r.generation;
    m_client->send("GET", url, {}, {}, [=, this](const DavAnswer &a) {
        if (uploadAnswered(gen, a))
            return;
        Run &r = *m_run;
        Item &i = r.items[taskId];
        // Gone from the server: the task is created again under the same href.
        if (a.status == 404) {
            i.href.clear();
            i.etag.clear();
            putTask(taskId, attempt + 1);
            return;
        }
        if (a.status != 200) {
            if (!r.failure)
                r.failure = HttpError(a.status, a.body);
            uploadDone();
            return;
        }
        // href and etag are updated whatever the copy holds, so the next PUT's If-Match carries
        // the current etag.
        const RemoteTask t = readRemote(href, a.etag, a.body, m_zone);
        const Ical::TaskRow row = r.tasks.value(taskId);
        i.href = href;
        i.etag = QString::fromUtf8(a.etag);
        r.taskOfHref.insert(href, taskId);
        r.dirtyItems.insert(taskId);
        // Only a readable copy of the same UID is weighed; anything else is simply overwritten by
        // the next PUT.
        if (t.ok && t.task.uid == r.uidOf.value(taskId)) {
            if (t.ack > i.remoteAck) {
                i.remoteAck = t.ack;
                if (t.ack > i.localAck)
                    r.acks << qMakePair(taskId, QDateTime::fromMSecsSinceEpoch(t.ack, Qt::UTC));
            }
            // Equal and no unsent answer: nothing to upload.
            if (sameTask(row, t.task) && i.localAck <= i.remoteAck) {
                i.hash = hashOf(row);
                i.changed = 0;
                i.localAck = 0;
                uploadDone();
                return;
            }
            // The server's is newer: it replaces the local task, and a PUT follows only when a
            // local answer still needs sending.
            if (!sameTask(row, t.task) && t.modified > i.changed) {
                // The server's is newer: it replaces ours here.
                try {
                    m_db.InTransaction([&] {
                        TQuery q(m_db);
                        q.SetSQL(Statements::UpdateTask(t.task.kind, t.task.fields, taskId));
                        q.ExecSQL();
                        if (t.task.finished) {
                            q.SetSQL(Statements::FinishTask(taskId));
                            q.ExecSQL();
                        }
                        const auto fresh = readTasks(m_db);
                        r.tasks.insert(taskId, fresh.value(taskId));
                        i.hash = hashOf(fresh.value(taskId));
                        i.changed = 0;
                        writeItem(m_db, taskId, i);
                    });
                    r.localChanged = true;
                    r.conflicts << titleOf(t.task.fields.title);
                } catch (const EDatabaseError &e) {
                    if (!r.failure) {
                        r.failure.kind = DavFailure::Database;
                        r.failure.detail = QString::fromStdString(e.what());
                    }
                }
                if (i.localAck > i.remoteAck) {
                    putTask(taskId, attempt + 1);
                    return;
                }
                uploadDone();
                return;
            }
            // Ours is newer: noted as a conflict and sent over the server's copy.
            if (!sameTask(row, t.task))
                r.conflicts << titleOf(row.title);
        }
        putTask(taskId, attempt + 1);
    });
}

void TSyncEngine::deleteTask(const QString &taskId)
{
    Run &r = *m_run;
    const Item item = r.items.value(taskId);
    QUrl url = r.collection;
    url.setPath(item.href);
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!item.etag.isEmpty())
        headers << qMakePair(QByteArray("If-Match"), item.etag.toUtf8());
    const quint64 gen = r.generation;
    // item is a copy, so the callback still has the href and etag after the row is removed.
    m_client->send("DELETE", url, {}, headers, [=, this](const DavAnswer &a) {
        if (!m_run || m_run->generation != gen)
            return;
        Run &r = *m_run;
        if (a.error) {
            if (!r.failure)
                r.failure = a.error;
        } else if ((a.status >= 200 && a.status < 300) || a.status == 404) {
            r.taskOfHref.remove(item.href);
            r.items.remove(taskId);
            r.dirtyItems.insert(taskId); // written as removed
        } else if (a.status == 412) {
            // Changed there after it was fetched: the next sync brings the new version
            // and decides by time.
            Item &i = r.items[taskId];
            // The etag is cleared and another sync follows right away.
            i.etag.clear();
            r.dirtyItems.insert(taskId);
            m_again = true;
        } else {
            const DavError e = HttpError(a.status, a.body);
            // Auth, forbidden and 5xx fail the run; with any other status the row stays and the
            // delete is tried again next sync.
            if (!r.failure && (e.kind == DavFailure::Auth || e.kind == DavFailure::Forbidden || a.status >= 500))
                r.failure = e;
        }
        uploadDone();
    });
}
