#include "webpanels/host/HostLink.h"

#include "platform/Shell.h"
#include "platform/desktop/SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

namespace WebHost {

namespace {

class RealProcess : public IHostProcess {
public:
    RealProcess() : m_p(new QProcess)
    {
        m_p->setProcessChannelMode(QProcess::ForwardedChannels);
        QObject::connect(m_p, &QProcess::finished, m_p, [this] { ended(); });
        QObject::connect(m_p, &QProcess::errorOccurred, m_p, [this](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart)
                ended();
        });
    }

    ~RealProcess() override
    {
        if (!m_p)
            return;
        m_p->disconnect();
        if (m_p->state() == QProcess::NotRunning) {
            m_p->deleteLater(); // we may be in its own signal
            return;
        }
        // Still ending: the object goes when the process has. It has no parent, so at
        // the program's end nothing waits for it.
        if (!m_told)
            m_p->kill();
        QObject::connect(m_p, &QProcess::finished, m_p, &QObject::deleteLater);
    }

    void Start(const QString &program, const QStringList &args, const QByteArray &secret) override
    {
        m_p->start(program, args);
        m_p->write(secret + '\n');
        m_p->closeWriteChannel();
    }

    void Terminate() override
    {
        // It holds nothing worth an orderly end (pages from memory, no profile on disk):
        // told once, then killed.
        m_told = true;
        m_p->terminate();
        QPointer<QProcess> p = m_p;
        QTimer::singleShot(5000, m_p, [p] {
            if (p)
                p->kill();
        });
    }

    qint64 Pid() const override { return m_p ? m_p->processId() : 0; }

    void Kill() override
    {
        m_told = true;
        m_p->kill();
    }

    void Abandon() override
    {
        m_p->disconnect();
        if (m_p->state() != QProcess::NotRunning)
            m_p->terminate();
        // Deliberately never deleted: QProcess's destructor would kill the host and wait
        // for it, and say so. The host ends by itself (told, and it watches us).
        m_p = nullptr;
    }

private:
    void ended()
    {
        if (OnEnded)
            OnEnded();
    }
    QProcess *m_p;
    bool m_told = false;
};

bool SameSecret(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QByteArray RandomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i)
        raw[i] = char(QRandomGenerator::system()->bounded(256));
    return raw.toHex();
}

} // namespace

QString NewSocketName(const QString &folder)
{
    const QString dir = folder.isEmpty() ? SingleInstance::RuntimeFolder() : folder;
    const QString base = QStringLiteral("corvina-web-") + QString::fromLatin1(RandomHex(16));
#ifdef Q_OS_WIN
    return dir.isEmpty() ? base : dir + QLatin1Char('/') + base;
#else
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + base;
#endif
}

HostLink::HostLink(TOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_end(new QTimer(this)), m_connectLimit(new QTimer(this))
{
    m_end->setSingleShot(true);
    m_end->setInterval(0);
    connect(m_end, &QTimer::timeout, this, [this] {
        if (m_views.empty())
            stop();
    });
    m_connectLimit->setSingleShot(true);
    m_connectLimit->setInterval(m_options.connectLimitMs);
    connect(m_connectLimit, &QTimer::timeout, this, [this] {
        if (m_process && !m_socket) {
            m_process->Kill();
            lost();
        }
    });
}

HostLink::~HostLink()
{
    m_shell = nullptr;
    stop();
}

HostLink *HostLink::Instance()
{
    static QPointer<HostLink> link;
    if (!link && QCoreApplication::instance()) {
        link = new HostLink({}, QCoreApplication::instance());
        connect(qApp, &QCoreApplication::aboutToQuit, link, [] {
            if (link)
                link->Quit();
        });
    }
    return link;
}

qint64 HostLink::now() const
{
    if (m_options.nowMs)
        return m_options.nowMs();
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

qint32 HostLink::Attach(IHostView *view, IShell *shell)
{
    if (shell)
        m_shell = shell;
    const qint32 id = m_nextId++;
    m_views[id] = view;
    m_end->stop();
    if (!m_process && !GaveUp() && !m_quitting)
        start();
    return id;
}

void HostLink::Detach(qint32 id)
{
    m_views.erase(id);
    m_gates.erase(id);
    if (m_views.empty())
        m_end->start();
}

void HostLink::Send(const TMessage &m)
{
    if (!m_process)
        return;
    const QByteArray frame = Encode(m);
    if (frame.isEmpty())
        return; // nothing the host could read
    if (m_socket)
        m_socket->write(frame);
    else
        m_queue += frame;
}

void HostLink::UserClicked(qint32 id)
{
    if (m_views.count(id))
        m_gates[id].UserClicked(now());
}

void HostLink::Quit()
{
    m_quitting = true;
    if (m_socket) {
        m_socket->write(Encode({TMsg::End, 0, {}}));
        m_socket->flush();
    }
    std::unique_ptr<IHostProcess> p = std::move(m_process);
    forget();
    if (p)
        p->Abandon();
}

void HostLink::start()
{
    const QString name = NewSocketName(m_options.socketFolder);
    m_secret = RandomHex(32);
    m_reader = TReader();
    m_process = m_options.makeProcess ? m_options.makeProcess() : std::make_unique<RealProcess>();
    m_process->OnEnded = [this] { lost(); };
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (name.isEmpty() || !m_server->listen(name)) {
        // nowhere private to meet: counted as a failed start
        QTimer::singleShot(0, this, [this, server = QPointer<QLocalServer>(m_server)] {
            if (server && server == m_server)
                lost();
        });
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this, server = m_server] {
        while (QLocalSocket *s = server->nextPendingConnection()) {
            if (server != m_server || m_socket)
                delete s;
            else
                candidate(s);
        }
    });
    const QString program = m_options.program.isEmpty() ? QCoreApplication::applicationFilePath() : m_options.program;
    m_process->Start(program,
                     {QString::fromLatin1(Switch), m_server->fullServerName(),
                      QString::number(QCoreApplication::applicationPid())},
                     m_secret);
    m_connectLimit->start();
}

// Whoever connects must first prove to be the host this link started: its first frame
// names the secret. Anything else is dropped without a word; the real host may still come.
void HostLink::candidate(QLocalSocket *s)
{
    s->setParent(this);
    auto reader = std::make_shared<TReader>();
    auto check = [this, s, reader] {
        reader->Feed(s->readAll());
        TMessage hello;
        if (!reader->Next(&hello)) {
            if (reader->Broken())
                s->abort();
            return;
        }
        const bool ours = hello.type == TMsg::Hello && hello.args.size() == 2
            && hello.args[1].typeId() == QMetaType::QByteArray && SameSecret(hello.args[1].toByteArray(), m_secret);
        if (!ours || m_socket || !m_server) {
            s->disconnect(this);
            s->abort();
            s->deleteLater();
            return;
        }
        if (hello.args[0].typeId() != QMetaType::LongLong || hello.args[0].toLongLong() != Version) {
            // our own host, of another build: refused like one that failed
            s->disconnect(this);
            s->abort();
            s->deleteLater();
            if (m_process)
                m_process->Kill();
            lost();
            return;
        }
        // What came after the first frame is the host's first messages.
        std::vector<TMessage> early;
        TMessage m;
        while (reader->Next(&m))
            early.push_back(m);
        m_reader = *reader;
        accept(s);
        for (const TMessage &e : early)
            handle(e);
        if (m_reader.Broken() && m_process) {
            m_process->Kill();
            lost();
        }
    };
    connect(s, &QLocalSocket::readyRead, this, check);
    connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    if (s->bytesAvailable())
        check();
}

void HostLink::accept(QLocalSocket *s)
{
    s->disconnect(); // from here it lives as long as the link keeps it
    m_socket = s;
    m_server->close(); // one host, one connection
    m_connectLimit->stop();
    connect(s, &QLocalSocket::readyRead, this, &HostLink::read);
    s->write(m_queue);
    m_queue.clear();
    if (OnConnected)
        OnConnected();
}

void HostLink::read()
{
    if (!m_socket)
        return;
    m_reader.Feed(m_socket->readAll());
    TMessage m;
    while (m_socket && m_reader.Next(&m))
        handle(m);
    if (m_reader.Broken() && m_process) {
        // a host that breaks the protocol is ended, and counted as failed
        m_process->Kill();
        lost();
    }
}

void HostLink::handle(const TMessage &m)
{
    if (m.type == TMsg::OpenAddress) {
        // checked exactly as a click in a panel of our own: a web address, once per click
        const QUrl url(m.args.value(0).toString(), QUrl::StrictMode);
        auto gate = m_gates.find(m.id);
        if (m_shell && gate != m_gates.end() && gate->second.Take(url, now()))
            m_shell->OpenWebAddress(url.toString());
        return;
    }
    if (m.type == TMsg::Hello)
        return;
    auto it = m_views.find(m.id);
    if (it != m_views.end() && it->second)
        it->second->Receive(m.type, m.args);
}

// No browser left: the host goes at once (the engine's own shutdown would cost more CPU
// than the whole rest of the program's idle minute).
void HostLink::stop()
{
    std::unique_ptr<IHostProcess> p = std::move(m_process);
    forget();
    if (p)
        p->Terminate();
}

void HostLink::forget()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->disconnectFromServer();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    if (m_process)
        m_process->OnEnded = nullptr;
    m_queue.clear();
    m_secret.clear();
    m_connectLimit->stop();
}

void HostLink::lost()
{
    if (!m_process)
        return;
    ++m_failures;
    std::unique_ptr<IHostProcess> p = std::move(m_process);
    forget();
    p.reset();
    m_gates.clear();
    // One at a time: a view told may take others with it, and they leave the map as they go.
    while (!m_views.empty()) {
        IHostView *view = m_views.begin()->second;
        m_views.erase(m_views.begin());
        if (view)
            view->HostLost();
    }
    if (OnLost)
        OnLost();
}

} // namespace WebHost
