#pragma once
// A desktop notification beside each reminder, through the session's freedesktop
// notification service (org.freedesktop.Notifications), so a reminder reaches a
// user whose screen is locked or whose window manager keeps the window from view.
// Every call is asynchronous; without a service nothing happens and nothing is shown.
#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>


class TDesktopNotifier : public QObject {
    Q_OBJECT
public:
    explicit TDesktopNotifier(const QDBusConnection &bus, QObject *parent = nullptr);
    ~TDesktopNotifier() override;

    // Texts longer than this are cut (with "…") before they go out.
    static constexpr int SummaryLimit = 200;
    static constexpr int BodyLimit = 500;

    // How insistent a notification is: a reminder is normal (a window of its own waits for
    // the answer); only the counting shutdown warning is critical.
    enum class TUrgency : uchar { Normal = 1, Critical = 2 };
    // Shows (or, for a key already shown, replaces) the notification of one reminder.
    void Notify(const QString &key, const QString &summary, const QString &body,
                TUrgency urgency = TUrgency::Normal);
    // The reminder was answered: its notification goes.
    void Withdraw(const QString &key);
    // The program ends: every notification it raised goes before it does (calls still out
    // are waited for, briefly, to learn their ids), and none is raised after.
    void WithdrawAll();

    // The notification id the service gave this key (0: none yet).
    uint idOf(const QString &key) const { return m_ids.value(key); }

signals:
    // The user clicked the notification of this key.
    void activated(const QString &key);

private slots:
    void onActionInvoked(uint id, const QString &action);
    void onClosed(uint id, uint reason);

private:
    struct Pending {
        bool newer = false;     // another text came while the call was out
        bool withdrawn = false; // answered while the call was out
        QString summary, body;
        TUrgency urgency = TUrgency::Normal;
    };
    void send(const QString &key, const QString &summary, const QString &body, TUrgency urgency);
    QString keyOf(uint id) const;

    QDBusConnection m_bus;
    bool m_ended = false;
    QHash<QString, uint> m_ids;
    // Keys with a Notify call under way: one at a time per key, so that a second
    // text replaces the first notification instead of adding one.
    QHash<QString, Pending> m_pending;
};
