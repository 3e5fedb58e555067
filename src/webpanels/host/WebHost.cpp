#include "webpanels/host/WebHost.h"
#include "webpanels/host/ClickWatch.h"

#include "platform/Shell.h"
#include "webpanels/host/WebEngineBrowserView.h"
#include "webpanels/host/WebEngineSetup.h"
#include "webpanels/host/WebHostProtocol.h"

#include <QApplication>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <map>
#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

using namespace WebHost;

namespace {

// Links clicked in a page are opened by the program, which knows the user's shell (and
// checks them again against the clicks it saw in the view's window).
class RelayShell : public IShell {
public:
    RelayShell(QLocalSocket *socket, qint32 id) : m_socket(socket), m_id(id) {}
    void OpenWebAddress(const QString &address) override
    {
        m_socket->write(Encode({TMsg::OpenAddress, m_id, {address}}));
    }
    void OpenMailAddress(const QString &) override {}
    void StartProgram(const QString &, const QString &) override {}
    void RunShutdownScript(const QString &) override {}

private:
    QLocalSocket *m_socket;
    qint32 m_id;
};

class Host : public QObject {
public:
    explicit Host(QLocalSocket *socket) : m_socket(socket)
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
        if (m.type == TMsg::End) {
            qApp->quit();
            return;
        }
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
            m_shells.erase(m.id);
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
            v->GrabStill([this, id, request](const QByteArray &png) {
                // a picture too big for a frame is no picture
                send(TMsg::Still, id, {request, png.size() < qsizetype(MaxFrameBytes) - 64 ? png : QByteArray()});
            });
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
        auto &shell = m_shells[id];
        shell = std::make_unique<RelayShell>(m_socket, id);
        auto *v = new WebEngineBrowserView(shell.get());
        v->setAttribute(Qt::WA_NativeWindow);
        v->setAttribute(Qt::WA_DontCreateNativeAncestors);
        v->winId();
        v->windowHandle()->setParent(foreign);
        // A click in a page must not move the keyboard into this process: the program's
        // window would lose Esc and Tab until clicked again.
        v->windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus);
        KeepKeysOut(v);
        connect(v, &QObject::destroyed, foreign, &QObject::deleteLater); // leaves the program's window be
        v->setGeometry(0, 0, width, height);
        v->OnNavigateComplete = [this, id] { send(TMsg::NavigateComplete, id); };
        v->OnDocumentComplete = [this, id](bool top) { send(TMsg::DocumentComplete, id, {top}); };
        v->OnNavigateError = [this, id] { send(TMsg::NavigateError, id); };
        v->show();
        m_views[id] = v;
    }

    QLocalSocket *m_socket;
    TReader m_reader;
    std::map<qint32, QPointer<WebEngineBrowserView>> m_views;
    std::map<qint32, std::unique_ptr<RelayShell>> m_shells;
};

// The secret the program handed us, on standard input (one line).
QByteArray readSecret()
{
    QByteArray secret;
#ifdef Q_OS_UNIX
    char c = 0;
    while (secret.size() < 256 && ::read(STDIN_FILENO, &c, 1) == 1 && c != '\n')
        secret += c;
#endif
    return secret;
}

// The host ends with the program, however the program ends: the kernel tells it when
// it can (Linux), and it looks itself, should that signal be missed or not exist.
bool followParent(qint64 parent)
{
#ifdef Q_OS_LINUX
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
#ifdef Q_OS_UNIX
    return ::getppid() == parent; // the program may have gone before the line above
#else
    Q_UNUSED(parent);
    return true;
#endif
}

} // namespace

bool IsWebHostStart(int argc, char *argv[])
{
    return argc >= 4 && qstrcmp(argv[1], Switch) == 0;
}

int RunWebHost(int argc, char *argv[])
{
    const qint64 parent = QByteArray(argv[3]).toLongLong();
    if (!followParent(parent))
        return 1;
    const QString server = QString::fromLocal8Bit(argv[2]);
    const QByteArray secret = readSecret();
    PrepareWebEngine();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QLocalSocket socket;
    socket.connectToServer(server);
    if (!socket.waitForConnected(5000))
        return 1;
    socket.write(Encode({TMsg::Hello, 0, {Version, secret}}));
    Host host(&socket);
#ifdef Q_OS_UNIX
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [parent] {
        if (::getppid() != parent)
            ::_exit(0); // nobody left to draw for
    });
    watch.start(1000);
#endif
    return app.exec();
}
