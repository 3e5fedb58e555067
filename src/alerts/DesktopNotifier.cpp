#include "alerts/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
const QString DefaultAction = QStringLiteral("default");
} // namespace

TDesktopNotifier::TDesktopNotifier(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus)
{
    setObjectName(QStringLiteral("DesktopNotifier"));
    if (!m_bus.isConnected())
        return;
    m_bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onClosed(uint, uint)));
}

void TDesktopNotifier::Notify(const QString &key, const QString &summary, const QString &body)
{
    if (!m_bus.isConnected())
        return;
    if (auto it = m_pending.find(key); it != m_pending.end()) {
        *it = Pending{true, false, summary, body};
        return;
    }
    send(key, summary, body);
}

void TDesktopNotifier::send(const QString &key, const QString &summary, const QString &body)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2))); // stays until answered
    hints.insert(QStringLiteral("category"), QStringLiteral("im.received"));
    call << QStringLiteral("青雀日程助手") << m_ids.value(key) << QString() << summary << body
         << QStringList{DefaultAction, QStringLiteral("查看")} << hints << int(-1);
    m_pending.insert(key, Pending{});
    // Never blocks the one thread; no service (or an error) simply gives no id.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, key](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        const Pending p = m_pending.take(key);
        if (!reply.isError())
            m_ids.insert(key, reply.value());
        if (p.withdrawn)
            Withdraw(key);
        else if (p.newer)
            send(key, p.summary, p.body);
    });
}

void TDesktopNotifier::Withdraw(const QString &key)
{
    if (auto it = m_pending.find(key); it != m_pending.end()) {
        it->withdrawn = true; // closed as soon as its id is known
        return;
    }
    const uint id = m_ids.take(key);
    if (!id || !m_bus.isConnected())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("CloseNotification"));
    call << id;
    m_bus.asyncCall(call);
}

QString TDesktopNotifier::keyOf(uint id) const
{
    for (auto it = m_ids.cbegin(); it != m_ids.cend(); ++it)
        if (it.value() == id)
            return it.key();
    return {};
}

void TDesktopNotifier::onActionInvoked(uint id, const QString &action)
{
    const QString key = keyOf(id);
    if (!key.isEmpty() && (action == DefaultAction || action == QStringLiteral("查看")))
        emit activated(key);
}

void TDesktopNotifier::onClosed(uint id, uint)
{
    const QString key = keyOf(id);
    if (!key.isEmpty())
        m_ids.remove(key);
}
