#pragma once
// Keeps the task table in step with one calendar collection on a CalDAV server.
//
// Wiring (the windows do this; nothing here opens a window):
//   TSyncEngine sync(dm.ADOConnection1);
//   sync.setAccount({collectionUrl, user, password});   // password: TSyncSecrets (settings layer)
//   sync.setConfirmEmpty([](int n, auto answer) { answer(ask("服务器上的日历为空，是否删除本机的 N 个任务？")); });
//   connect tasksChanged        -> reload the active list and the tabs (AddMaingrid, Reopen)
//   connect stateChanged        -> status bar: statusText() ("同步中…", "上次同步 10:05", "同步失败：…")
//   connect notice(text)        -> status bar, once (a task changed on both sides: which one won)
//   connect acknowledgedElsewhere(taskId, at) -> close that task's open reminder with
//                                  "已在其他设备处理"; IsAcknowledged(taskId, occurrence) before ringing
//   after a save in an editor   -> NoteLocalChange()   (sync a few seconds later)
//   完成 / 延时 on a reminder     -> Acknowledge(taskId, occurrence)
//   立即同步                     -> SyncNow()
//   Start(intervalMinutes) once at start-up: a sync now and one per interval.
//
// Local changes are found by comparing each task with what was last in step with the
// server (a hash per task in table SyncItem), so an edit made anywhere is seen; a
// deleted task leaves its SyncItem row behind as the delete still to send. Changes
// that cannot go out (offline, server down) stay marked and go with the next sync.
#include "sync/CalDavClient.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QTimer>
#include <functional>
#include <memory>

class TConnection;

class TSyncEngine : public QObject {
    Q_OBJECT
public:
    explicit TSyncEngine(TConnection &db, QObject *parent = nullptr);
    ~TSyncEngine() override;

    // The calendar collection (a full address) and the credentials.
    void setAccount(const DavAccount &account);
    CalDavClient &client() { return *m_client; }
    // Asked before an empty server calendar deletes local tasks; the answer may come
    // later. Unset: nothing is deleted and the tasks go up again.
    using ConfirmEmpty = std::function<void(int localTasks, std::function<void(bool remove)> answer)>;
    void setConfirmEmpty(ConfirmEmpty ask) { m_confirmEmpty = std::move(ask); }
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    void setZone(const QTimeZone &zone) { m_zone = zone; }
    // Seconds from a local change to its sync (NoteLocalChange).
    void setChangeDelaySecs(int secs) { m_changeDelay.setInterval(secs * 1000); }

    // A sync now and then every intervalMinutes (0: only on demand).
    void Start(int intervalMinutes = 5);
    void Stop();
    void SyncNow();
    void NoteLocalChange();
    // The reminder of that occurrence was answered here (完成 / 延时): the server learns it
    // at the next sync, and other machines stop ringing it.
    void Acknowledge(const QString &taskId, const QDateTime &occurrence);
    // An answer from any machine covers that occurrence.
    bool IsAcknowledged(const QString &taskId, const QDateTime &occurrence) const;

    bool running() const { return m_run != nullptr; }
    QDateTime lastSuccess() const { return m_lastSuccess; }
    DavError lastError() const { return m_lastError; }
    // "同步中…" / "上次同步：HH:mm" / "同步失败：<原因>" / empty before any sync.
    QString statusText() const;
    // This database's machine id (X-CORVINA-MACHINE on what it uploads).
    QString machineId();

    // The tables of the sync layer, made when missing. Throws EDatabaseError.
    static void EnsureTables(TConnection &db);

signals:
    void stateChanged();
    void tasksChanged();
    void notice(const QString &text);
    void acknowledgedElsewhere(const QString &taskId, const QDateTime &at);
    // One sync ended: error empty on success.
    void finished(const DavError &error);

private:
    struct Run;
    void begin();
    void end(const DavError &error);
    void listRemote();
    void fullListing();
    void gotListing(bool full, const QHash<QString, QByteArray> &etags, const QStringList &removed,
                    const QString &token);
    void fetchNext();
    void decideEmpty();
    void applyRemote();
    void uploadNext();
    void putTask(const QString &taskId, int attempt);
    void deleteTask(const QString &taskId);
    void resolvePutConflict(const QString &taskId, const QString &href, int attempt);
    void uploadDone();
    // An upload's answer that ends its step: one to a sync that is over, or a failure
    // (kept for the sync's end, and the next upload goes). False: the caller reads it.
    bool uploadAnswered(quint64 generation, const DavAnswer &a);
    void flushResults();

    TConnection &m_db;
    CalDavClient *m_client;
    ConfirmEmpty m_confirmEmpty;
    std::function<QDateTime()> m_now;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    QTimer m_interval, m_changeDelay;
    std::unique_ptr<Run> m_run;
    bool m_again = false;
    QDateTime m_lastSuccess;
    DavError m_lastError;
    QString m_machine;
};
