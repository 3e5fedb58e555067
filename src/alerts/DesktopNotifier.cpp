#include "alerts/DesktopNotifier.h"

#include <QCoreApplication>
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
// A call that gets no answer is given up after this: the end of the program waits for no longer.
constexpr int CallTimeoutMs = 3000;

// Plain text for a service that may read markup in it, no longer than limit characters.
QString Shown(const QString &text, int limit)
{
    QString t = text;
    if (t.size() > limit) {
        int cut = limit - 1;
        if (cut > 0 && t.at(cut - 1).isHighSurrogate())
            --cut; // never half a character
        t = t.left(cut) + QChar(0x2026);
    }
    return t.toHtmlEscaped();
}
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
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &TDesktopNotifier::WithdrawAll);
}

TDesktopNotifier::~TDesktopNotifier()
{
    WithdrawAll();
}

void TDesktopNotifier::WithdrawAll()
{
    if (m_ended)
        return;
    m_ended = true;
    if (!m_bus.isConnected())
        return;
    // Calls still out: their answers bring the ids to close (each call gives up by itself).
    for (QDBusPendingCallWatcher *w : findChildren<QDBusPendingCallWatcher *>())
        w->waitForFinished();
    const QList<uint> ids = m_ids.values();
    m_ids.clear();
    // Each close is answered before the next, so all have reached the service when the
    // program goes; a service that does not answer gets the rest without waiting.
    bool answering = true;
    for (uint id : ids) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("CloseNotification"));
        call << id;
        if (answering)
            answering = m_bus.call(call, QDBus::Block, 1000).type() == QDBusMessage::ReplyMessage;
        else
            m_bus.send(call);
    }
}

void TDesktopNotifier::Notify(const QString &key, const QString &summary, const QString &body, TUrgency urgency)
{
    if (!m_bus.isConnected() || m_ended)
        return;
    if (auto it = m_pending.find(key); it != m_pending.end()) {
        *it = Pending{true, false, summary, body, urgency};
        return;
    }
    send(key, summary, body, urgency);
}

void TDesktopNotifier::send(const QString &key, const QString &summary, const QString &body, TUrgency urgency)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(urgency)));
    hints.insert(QStringLiteral("category"), QStringLiteral("im.received"));
    call << QStringLiteral("青雀日程助手") << m_ids.value(key) << QString() << Shown(summary, SummaryLimit)
         << Shown(body, BodyLimit)
         << QStringList{DefaultAction, QStringLiteral("查看")} << hints << int(-1);
    m_pending.insert(key, Pending{});
    // Never blocks the one thread; no service (or an error) simply gives no id.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, key](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        const Pending p = m_pending.take(key);
        if (!reply.isError())
            m_ids.insert(key, reply.value());
        if (m_ended)
            return; // the end closes it with the rest
        if (p.withdrawn)
            Withdraw(key);
        else if (p.newer)
            send(key, p.summary, p.body, p.urgency);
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
