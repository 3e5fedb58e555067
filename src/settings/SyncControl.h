#pragma once
// The program's side of the calendar sync: its settings ([Sync] in the user's
// MainConfig.ini; the password in the desktop's secret store, never in a file), the
// engine's start, the settings window, and what the windows hear from it (the status
// text, a notice, tasks changed elsewhere, reminders answered elsewhere). Nothing runs
// until a calendar is chosen. A background failure is only a status text, never a box.
#include "settings/SyncSettings.h"
#include "sync/SyncEngine.h"
#include "sync/SyncSecrets.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class TConnection;
class QWidget;

class TSyncControl : public QObject {
    Q_OBJECT
public:
    TSyncControl(TConnection &db, const QString &dataDir, QObject *parent = nullptr);

    static TSyncSettingsValues LoadValues(const QString &dataDir);
    // false: a value could not be stored (why in *why)
    static bool StoreValues(const QString &dataDir, const TSyncSettingsValues &values, QString *why = nullptr);

    bool Configured() const { return !m_values.calendar.isEmpty() && !m_values.user.isEmpty(); }
    const TSyncSettingsValues &values() const { return m_values; }
    // At start-up: the password from the store (asked for where there is none), then a
    // sync now and one per interval. The window a question may belong to: parent.
    void Start(QWidget *parent);
    // "同步设置…": the settings window; 确定 stores them and starts again with them.
    void OpenSettings(QWidget *parent);
    void SyncNow();
    void NoteLocalChange();
    void Acknowledge(const QString &taskId, const QDateTime &occurrence);
    bool IsAcknowledged(const QString &taskId, const QDateTime &occurrence) const;
    QString StatusText() const;
    TSyncEngine &engine() { return m_engine; }
    TSyncSecrets &secrets() { return m_secrets; }

    // Seams for the questions (tests answer them): the password where the desktop keeps
    // none (empty: not given), and whether an emptied server calendar empties this one.
    std::function<void(QWidget *parent, std::function<void(const QString &)> answer)> AskPassword;
    std::function<void(QWidget *parent, int localTasks, std::function<void(bool)> answer)> AskEmpty;

signals:
    void statusChanged(const QString &text);
    void notice(const QString &text);
    void tasksChanged();
    void acknowledgedElsewhere(const QString &taskId, const QDateTime &at);

private:
    void run(const QString &password);

    QString m_dataDir;
    TSyncEngine m_engine;
    TSyncSecrets m_secrets;
    TSyncSettingsValues m_values;
    QPointer<QWidget> m_parent;
    bool m_started = false;
};
