#include "webpanels/host/WebHost.h"

#include "platform/Shell.h"
#include "webpanels/host/WebEngineBrowserView.h"
#include "webpanels/host/WebEngineSetup.h"
#include "webpanels/host/WebHostProtocol.h"

#include <QApplication>
#include <QLocalSocket>
#include <QPointer>
#include <QWindow>
#include <map>

using namespace WebHost;

namespace {

// Links clicked in a page are opened by the program, which knows the user's shell.
class RelayShell : public IShell {
public:
    explicit RelayShell(QLocalSocket *socket) : m_socket(socket) {}
    void OpenWebAddress(const QString &address) override
    {
        m_socket->write(Encode({TMsg::OpenAddress, 0, {address}}));
    }
    void OpenMailAddress(const QString &) override {}
    void StartProgram(const QString &, const QString &) override {}
    void RunShutdownScript(const QString &) override {}

private:
    QLocalSocket *m_socket;
};

class Host : public QObject {
public:
    explicit Host(QLocalSocket *socket) : m_socket(socket), m_shell(socket)
    {
        connect(socket, &QLocalSocket::readyRead, this, [this] { read(); });
        connect(socket, &QLocalSocket::disconnected, qApp, &QCoreApplication::quit);
    }

private:
    void send(TMsg type, qint32 id, const QVariantList &args = {}) { m_socket->write(Encode({type, id, args})); }

    void read()
    {
        m_reader.Feed(m_socket->readAll());
        TMessage m;
        while (m_reader.Next(&m))
            handle(m);
        if (m_reader.Broken())
            m_socket->abort(); // ends the host
    }

    WebEngineBrowserView *view(qint32 id) const
    {
        auto it = m_views.find(id);
        return it == m_views.end() ? nullptr : it->second.data();
    }

    void handle(const TMessage &m)
    {
        const QVariantList &a = m.args;
        if (m.type == TMsg::Create) {
            if (a.size() < 3 || view(m.id))
                return;
            create(m.id, WId(a[0].toULongLong()), a[1].toInt(), a[2].toInt());
            return;
        }
        WebEngineBrowserView *v = view(m.id);
        if (!v)
            return;
        switch (m.type) {
        case TMsg::Destroy:
            m_views.erase(m.id);
            delete v;
            break;
        case TMsg::Navigate:
            v->Navigate(a.value(0).toString());
            break;
        case TMsg::Refresh:
            v->Refresh();
            break;
        case TMsg::SetSilent:
            v->SetSilent(a.value(0).toBool());
            break;
        case TMsg::MarginZero: {
            const qint32 id = m.id;
            const QVariant request = a.value(0);
            v->SetBodyMarginZero([this, id, request](bool hadBody) { send(TMsg::MarginDone, id, {request, hadBody}); });
            break;
        }
        case TMsg::Visible:
            if (a.value(0).toBool())
                v->Wake();
            else
                v->Rest();
            break;
        case TMsg::Resize:
            v->resize(a.value(0).toInt(), a.value(1).toInt());
            break;
        case TMsg::Grab: {
            const qint32 id = m.id;
            const QVariant request = a.value(0);
            v->GrabStill([this, id, request](const QByteArray &png) { send(TMsg::Still, id, {request, png}); });
            break;
        }
        default:
            break;
        }
    }

    void create(qint32 id, WId parent, int width, int height)
    {
        QWindow *foreign = QWindow::fromWinId(parent);
        if (!foreign)
            return;
        auto *v = new WebEngineBrowserView(&m_shell);
        v->setAttribute(Qt::WA_NativeWindow);
        v->setAttribute(Qt::WA_DontCreateNativeAncestors);
        v->winId();
        v->windowHandle()->setParent(foreign);
        connect(v, &QObject::destroyed, foreign, &QObject::deleteLater); // leaves the program's window be
        v->setGeometry(0, 0, width, height);
        v->OnNavigateComplete = [this, id] { send(TMsg::NavigateComplete, id); };
        v->OnDocumentComplete = [this, id](bool top) { send(TMsg::DocumentComplete, id, {top}); };
        v->OnNavigateError = [this, id] { send(TMsg::NavigateError, id); };
        v->show();
        m_views[id] = v;
    }

    QLocalSocket *m_socket;
    RelayShell m_shell;
    TReader m_reader;
    std::map<qint32, QPointer<WebEngineBrowserView>> m_views;
};

} // namespace

bool IsWebHostStart(int argc, char *argv[])
{
    return argc >= 3 && qstrcmp(argv[1], Switch) == 0;
}

int RunWebHost(int argc, char *argv[])
{
    const QString server = QString::fromLocal8Bit(argv[2]);
    PrepareWebEngine();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QLocalSocket socket;
    socket.connectToServer(server);
    if (!socket.waitForConnected(5000))
        return 1;
    Host host(&socket);
    return app.exec();
}
