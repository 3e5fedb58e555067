#include "webpanels/RemoteBrowserView.h"

#include "platform/Shell.h"
#include "webpanels/host/WebHostProtocol.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <map>

using namespace WebHost;

namespace {

// The one web host of the program, started on demand and ended when idle.
class HostLink : public QObject {
public:
    static HostLink *instance()
    {
        // goes with the application, and the host with it
        static QPointer<HostLink> link;
        if (!link)
            link = new HostLink(QCoreApplication::instance());
        return link;
    }

    bool gaveUp() const { return m_failures >= MaxFailures; }

    qint32 attach(RemoteBrowserView *view, IShell *shell)
    {
        if (shell)
            m_shell = shell;
        const qint32 id = m_nextId++;
        m_views[id] = view;
        m_end.stop();
        if (!m_process)
            start();
        return id;
    }

    void detach(qint32 id)
    {
        m_views.erase(id);
        if (m_views.empty())
            m_end.start();
    }

    void send(const TMessage &m)
    {
        if (!m_process)
            return;
        const QByteArray frame = Encode(m);
        if (m_socket)
            m_socket->write(frame);
        else
            m_queue += frame;
    }

private:
    static constexpr int MaxFailures = 3;

    explicit HostLink(QObject *parent) : QObject(parent)
    {
        // the program ends: the host is told by the closed connection and given a
        // moment to end by itself
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
            QProcess *p = m_process;
            forget();
            if (p && !p->waitForFinished(2000))
                p->kill();
        });
        // Browsers go only after a while out of sight, so the last one going means nothing
        // is on screen: the host ends at once (from the next turn, so a browser given back
        // and made anew in one go keeps it).
        m_end.setSingleShot(true);
        m_end.setInterval(0);
        connect(&m_end, &QTimer::timeout, this, [this] {
            if (m_views.empty())
                stop();
        });
        m_connectLimit.setSingleShot(true);
        m_connectLimit.setInterval(15000);
        connect(&m_connectLimit, &QTimer::timeout, this, [this] {
            if (m_process && !m_socket)
                lost(m_process);
        });
    }

    void start()
    {
        static int serial = 0;
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        const QString name = QStringLiteral("corvina-web-%1-%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        QLocalServer::removeServer(name);
        m_server->listen(name);
        connect(m_server, &QLocalServer::newConnection, this, [this, server = m_server] {
            QLocalSocket *s = server->nextPendingConnection();
            if (!s || m_socket || server != m_server) {
                delete s;
                return;
            }
            m_server->close(); // one host, one connection
            m_socket = s;
            m_connectLimit.stop();
            connect(s, &QLocalSocket::readyRead, this, [this, s] { read(s); });
            s->write(m_queue);
            m_queue.clear();
        });
        m_process = new QProcess(this);
        m_process->setProcessChannelMode(QProcess::ForwardedChannels);
        QProcess *p = m_process;
        connect(p, &QProcess::finished, this, [this, p] { lost(p); });
        connect(p, &QProcess::errorOccurred, this, [this, p](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart)
                lost(p);
        });
        m_reader = TReader();
        m_process->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(Switch), m_server->fullServerName()});
        m_connectLimit.start();
    }

    // No browser left: the host goes. It holds nothing worth an orderly end (pages from
    // memory, no profile on disk), and the engine's own shutdown would cost more CPU
    // than the whole rest of the program's idle minute.
    void stop()
    {
        QProcess *p = m_process;
        forget();
        if (p) {
            connect(p, &QProcess::finished, p, &QObject::deleteLater);
            p->terminate();
            QTimer::singleShot(5000, p, [p] { p->kill(); });
        }
    }

    void forget()
    {
        if (m_socket) {
            m_socket->disconnect(this);
            m_socket->disconnectFromServer();
            m_socket->deleteLater();
            m_socket = nullptr;
        }
        if (m_server) {
            m_server->deleteLater();
            m_server = nullptr;
        }
        if (m_process)
            m_process->disconnect(this);
        m_process = nullptr;
        m_queue.clear();
        m_connectLimit.stop();
    }

    void lost(QProcess *p)
    {
        if (p != m_process)
            return;
        ++m_failures;
        forget();
        p->deleteLater();
        auto views = m_views;
        m_views.clear();
        for (auto &[id, view] : views)
            if (view)
                view->HostLost();
    }

    void read(QLocalSocket *s)
    {
        m_reader.Feed(s->readAll());
        TMessage m;
        while (m_reader.Next(&m)) {
            if (m.type == TMsg::OpenAddress) {
                if (m_shell)
                    m_shell->OpenWebAddress(m.args.value(0).toString());
                continue;
            }
            auto it = m_views.find(m.id);
            if (it != m_views.end() && it->second)
                it->second->Receive(m.type, m.args);
        }
        if (m_reader.Broken() && m_process)
            m_process->kill(); // counted as a failure when it has ended
    }

    QLocalServer *m_server = nullptr;
    QProcess *m_process = nullptr;
    QLocalSocket *m_socket = nullptr;
    QByteArray m_queue;
    TReader m_reader;
    std::map<qint32, QPointer<RemoteBrowserView>> m_views;
    IShell *m_shell = nullptr;
    QTimer m_end;
    QTimer m_connectLimit;
    qint32 m_nextId = 1;
    int m_failures = 0;
};

} // namespace

bool RemoteBrowserView::Usable()
{
    if (qEnvironmentVariableIntValue("CORVINA_WEB_IN_PROCESS") == 1)
        return false;
    return QGuiApplication::platformName() == QLatin1String("xcb") && !HostLink::instance()->gaveUp();
}

RemoteBrowserView::RemoteBrowserView(IShell *shell, QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NativeWindow);
    m_id = HostLink::instance()->attach(this, shell);
    send(TMsg::Create, {quint64(winId()), width(), height()});
}

RemoteBrowserView::~RemoteBrowserView()
{
    if (!m_disposed && !m_gone) {
        send(TMsg::Destroy);
        HostLink::instance()->detach(m_id);
    }
    OnNavigateComplete = nullptr;
    OnDocumentComplete = nullptr;
    OnNavigateError = nullptr;
}

void RemoteBrowserView::send(TMsg type, const QVariantList &args)
{
    if (!m_disposed && !m_gone)
        HostLink::instance()->send({type, m_id, args});
}

void RemoteBrowserView::Dispose()
{
    if (m_disposed)
        return;
    hide();
    if (m_gone) {
        m_disposed = true;
        deleteLater();
        return;
    }
    send(TMsg::Destroy);
    m_disposed = true;
    HostLink::instance()->detach(m_id);
    // the host's window lies in this one until the host has let it go
    QTimer::singleShot(3000, this, &QObject::deleteLater);
}

void RemoteBrowserView::Navigate(const QString &address)
{
    send(TMsg::Navigate, {address});
}

void RemoteBrowserView::Refresh()
{
    send(TMsg::Refresh);
}

void RemoteBrowserView::SetSilent(bool silent)
{
    send(TMsg::SetSilent, {silent});
}

void RemoteBrowserView::SetBodyMarginZero(std::function<void(bool)> done)
{
    const int request = m_nextRequest++;
    m_margins[request] = std::move(done);
    send(TMsg::MarginZero, {request});
}

void RemoteBrowserView::GrabStill(std::function<void(const QByteArray &)> done)
{
    const int request = m_nextRequest++;
    m_stills[request] = std::move(done);
    send(TMsg::Grab, {request});
}

namespace {
// The callback waiting for this answer, taken out (empty when none waits).
template <typename Callback>
Callback takeAnswer(std::map<int, Callback> &waiting, int request)
{
    auto it = waiting.find(request);
    if (it == waiting.end())
        return {};
    Callback done = std::move(it->second);
    waiting.erase(it);
    return done;
}
} // namespace

void RemoteBrowserView::Receive(TMsg type, const QVariantList &args)
{
    switch (type) {
    case TMsg::NavigateComplete:
        if (OnNavigateComplete)
            OnNavigateComplete();
        break;
    case TMsg::DocumentComplete:
        if (OnDocumentComplete)
            OnDocumentComplete(args.value(0).toBool());
        break;
    case TMsg::NavigateError:
        if (OnNavigateError)
            OnNavigateError();
        break;
    case TMsg::MarginDone:
        if (auto done = takeAnswer(m_margins, args.value(0).toInt()))
            done(args.value(1).toBool());
        break;
    case TMsg::Still:
        if (auto done = takeAnswer(m_stills, args.value(0).toInt()))
            done(args.value(1).toByteArray());
        break;
    default:
        break;
    }
}

void RemoteBrowserView::HostLost()
{
    m_gone = true; // nothing more to tell a host that is gone
    auto margins = std::move(m_margins);
    auto stills = std::move(m_stills);
    for (auto &[request, done] : margins)
        if (done)
            done(false);
    for (auto &[request, done] : stills)
        if (done)
            done({});
    if (OnHostLost)
        OnHostLost();
}

void RemoteBrowserView::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    send(TMsg::Visible, {true});
}

void RemoteBrowserView::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    send(TMsg::Visible, {false});
}

void RemoteBrowserView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    send(TMsg::Resize, {width(), height()});
}
