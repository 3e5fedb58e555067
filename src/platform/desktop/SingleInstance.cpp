#include "platform/desktop/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <memory>

#ifdef Q_OS_WIN
#include <QLockFile>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The token of a request line "show <token>": printable ASCII only, bounded.
QByteArray TokenOf(const QByteArray &line)
{
    QByteArray request = line.left(line.indexOf('\n'));
    if (!request.startsWith("show "))
        return {};
    const QByteArray token = request.mid(5).trimmed();
    if (token.isEmpty() || token.size() > SingleInstance::TokenLimit)
        return {};
    for (const char ch : token)
        if (ch <= ' ' || ch > '~')
            return {};
    return token;
}
#ifndef Q_OS_WIN
// The user's own folder that nobody else may enter (and no link to somewhere else).
bool IsPrivateFolder(const QString &path)
{
    struct stat st {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

QString MakePrivateFolder(const QString &path)
{
    ::mkdir(QFile::encodeName(path).constData(), 0700);
    return IsPrivateFolder(path) ? path : QString();
}
#endif
} // namespace

QString SingleInstance::RuntimeFolder()
{
#ifdef Q_OS_WIN
    return {}; // local server names are per session there
#else
    const QString xdg = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (IsPrivateFolder(xdg))
        return xdg;
    // Somebody else may have made the name in /tmp first: then the home folder.
    const QString uid = QString::number(::getuid());
    for (const QString &candidate : {QDir::tempPath() + QStringLiteral("/corvina-") + uid,
                                     QDir::homePath() + QStringLiteral("/.corvina-run")}) {
        const QString made = MakePrivateFolder(candidate);
        if (!made.isEmpty())
            return made;
    }
    return {};
#endif
}

SingleInstance::SingleInstance(const QString &programDir, QObject *parent) : QObject(parent)
{
    const QByteArray key = QDir::cleanPath(programDir).toUtf8() + '|' + qgetenv("USER") + qgetenv("USERNAME");
    const QString base = QStringLiteral("CorvinaDesktop-")
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
    const QString folder = RuntimeFolder();
    m_name = folder.isEmpty() ? base : folder + QLatin1Char('/') + base;
    m_lockPath = (folder.isEmpty() ? QDir::tempPath() : folder) + QLatin1Char('/') + base + QStringLiteral(".lock");
}

SingleInstance::~SingleInstance()
{
    // The name goes before the lock: a start that takes the lock then finds no listener.
    if (m_server)
        m_server->close();
#ifndef Q_OS_WIN
    if (m_lockFd >= 0)
        ::close(m_lockFd);
#endif
}

bool SingleInstance::takeLock()
{
#ifdef Q_OS_WIN
    if (m_lock)
        return true;
    auto lock = std::make_unique<QLockFile>(m_lockPath);
    lock->setStaleLockTime(0); // only a dead owner's lock is stale
    if (!lock->tryLock(0))
        return false;
    m_lock = std::move(lock);
    return true;
#else
    if (m_lockFd >= 0)
        return true;
    // Close-on-exec: the web host, a shutdown script or a restarted program must not
    // inherit the lock and keep it after this process is gone.
    const int fd = ::open(QFile::encodeName(m_lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    return true;
#endif
}

SingleInstance::TAnswer SingleInstance::claim(int answerWithinMs)
{
    QDeadlineTimer deadline(answerWithinMs);
    for (;;) {
        if (takeLock()) {
            listen();
            return TAnswer::NoneRunning;
        }
        // Another holds the program: it listens at once after taking the lock, unless it
        // is still starting, just ending, or hangs.
        const int left = int(deadline.remainingTime());
        if (left <= 0)
            return TAnswer::NoAnswer;
        if (notifyRunning(left) == TAnswer::Answered)
            return TAnswer::Answered;
        if (deadline.hasExpired())
            return TAnswer::NoAnswer;
        QThread::msleep(20);
    }
}

SingleInstance::TAnswer SingleInstance::notifyRunning(int answerWithinMs)
{
    QDeadlineTimer deadline(answerWithinMs);
    QLocalSocket s;
    s.connectToServer(m_name);
    if (!s.waitForConnected(qBound(1, int(deadline.remainingTime()), 500)))
        return TAnswer::NoneRunning;
    const QByteArray token = LaunchToken();
    s.write(token.isEmpty() ? QByteArray("show\n") : "show " + token + '\n');
    // The answer may come in while the request is still being written (then it already
    // lies in the buffer and no further readyRead comes): look at what is there first.
    QByteArray answer;
    for (;;) {
        if (s.bytesToWrite() > 0)
            s.waitForBytesWritten(0);
        answer += s.readAll();
        if (answer.contains('\n') || s.state() != QLocalSocket::ConnectedState)
            break;
        const int left = int(deadline.remainingTime());
        if (left <= 0)
            break;
        s.waitForReadyRead(qMin(left, 50));
    }
    answer += s.readAll();
    s.abort();
    return answer.startsWith("ok") ? TAnswer::Answered : TAnswer::NoAnswer;
}

bool SingleInstance::listen()
{
    if (m_server)
        return m_server->isListening();
    if (!takeLock())
        return false;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // With the lock held, whatever holds the name is left by a crashed run or is not ours.
    QLocalServer::removeServer(m_name);
    if (!m_server->listen(m_name))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *c = m_server->nextPendingConnection()) {
            c->setReadBufferSize(TokenLimit + 16);
            c->write("ok\n");
            c->flush();
            // The request line carries the caller's token; a line that never comes (an older
            // caller, or one that hung up) still asks for the window.
            auto done = std::make_shared<bool>(false);
            connect(c, &QLocalSocket::readyRead, c, [this, c, done] {
                if (*done || (!c->canReadLine() && c->bytesAvailable() <= TokenLimit + 8))
                    return;
                *done = true;
                emit activationRequested(TokenOf(c->read(TokenLimit + 16)));
            });
            connect(c, &QLocalSocket::disconnected, c, [this, c, done] {
                if (*done)
                    return;
                *done = true;
                emit activationRequested(TokenOf(c->readAll()));
            });
            connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
            if (c->canReadLine() || c->state() != QLocalSocket::ConnectedState) {
                *done = true;
                emit activationRequested(TokenOf(c->read(TokenLimit + 16)));
            }
        }
    });
    return true;
}

QByteArray SingleInstance::LaunchToken()
{
    QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    if (token.isEmpty())
        token = qgetenv("DESKTOP_STARTUP_ID");
    return TokenOf("show " + token + '\n');
}
