#pragma once
// showhint: raises a due task to the user. One reminder window per task: a task that
// falls due again while its window is open refills and raises that window. The one
// shutdown warning for shutdowns. The sound starts before the window shows; the
// windows are modal, so the timers keep ticking and later alerts open on top.
// While the warning is up nothing opens over it: a reminder due meanwhile waits until
// the warning is gone, and a further shutdown alert until the warning's count ended
// and it was closed; each waiting warning then gets its own full, visible count.
#include "alerts/HintUnit.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

struct TAppContext;
class TOffHintForm;
class TAlertStrip;
class TDesktopNotifier;
class QWidget;

class TAlertDispatch : public QObject {
    Q_OBJECT
public:
    TAlertDispatch(TAppContext &ctx, QWidget *windowParent);

    void showhint(const QString &ttop, const QString &ttype, const QString &ttime, const QString &tmemo,
                  const QString &tid, const QString &txh, bool off);

    // A program task whose file could not be started: a reminder window for the task
    // that says so in place of the content (its 延时 tries the file again later), and a
    // notification. Returns when answered, as a reminder does.
    void programFailed(const QString &ttop, const QString &ttype, const QString &ttime, const QString &file,
                       const QString &reason, const QString &tid, const QString &txh);

    TOffHintForm *OffHintForm() const { return m_off; }
    int queuedShutdowns() const { return int(m_queue.size()); }
    int waitingReminders() const { return int(m_waiting.size()); }
    // The open reminder window of a task, if any.
    THintForm *openReminder(const QString &tid) const { return m_open.value(tid); }
    // The task's reminder was answered on another machine at `at`: its open window, when
    // it rang for an occurrence up to then, goes quiet and closes.
    void AnsweredElsewhere(const QString &tid, const QDateTime &at);
    // The one browser of the alert strips (web panels on), else nullptr.
    TAlertStrip *Strip() const { return m_strip; }

    // A notification is sent beside every reminder shown (not owned; may be null).
    void SetNotifier(TDesktopNotifier *notifier);
    TDesktopNotifier *Notifier() const;
    // The program ends: nothing waiting is shown any more, nothing new comes up, and every
    // desktop notification goes.
    void EndAll();

signals:
    // A new reminder window, filled, about to be shown modally (tests drive it from here).
    void reminderCreated(THintForm *form);
    // An open reminder window was filled again and raised for its task's new due time.
    void reminderRaised(THintForm *form);

private:
    struct Alert {
        QString ttop, ttype, ttime, tmemo, tid, txh;
        QString notice; // shown (and notified) in place of the content when set
    };
    void present(const Alert &a);
    void fill(THintForm *form, const Alert &a);
    void showReminder(const Alert &a);
    void cascade(THintForm *form);
    void raiseReminder(THintForm *form, const Alert &a);
    void raiseByKey(const QString &tid);
    void showOff(const Alert &a);
    void drainLater();
    bool stillActive(const Alert &a) const;

    TAppContext &m_ctx;
    QVector<QPointer<THintForm>> m_shownOrder; // open reminders, oldest first
    bool m_ending = false;
    QWidget *m_parent;
    TOffHintForm *m_off;
    TAlertStrip *m_strip = nullptr;
    QPointer<TDesktopNotifier> m_notifier;
    QHash<QString, QPointer<THintForm>> m_open; // task id -> its reminder window
    QVector<Alert> m_queue;   // shutdown alerts waiting for the running warning
    QVector<Alert> m_waiting; // reminders waiting for the warning to go
};
