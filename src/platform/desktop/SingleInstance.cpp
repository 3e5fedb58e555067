#include "platform/desktop/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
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
}

SingleInstance::TAnswer SingleInstance::notifyRunning(int answerWithinMs)
{
    QLocalSocket s;
    s.connectToServer(m_name);
    if (!s.waitForConnected(500))
        return TAnswer::NoneRunning;
    s.write("show\n");
    s.waitForBytesWritten(500);
    // The running one says so at once; silence means something else holds the name.
    QByteArray answer;
    while (!answer.contains('\n') && s.waitForReadyRead(answerWithinMs))
        answer += s.readAll();
    s.disconnectFromServer();
    return answer.startsWith("ok") ? TAnswer::Answered : TAnswer::NoAnswer;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // A server left behind by a crashed run, or one that does not answer: take its name over.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *c = m_server->nextPendingConnection()) {
            connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
            c->write("ok\n");
            c->flush();
            emit activationRequested();
        }
    });
    return true;
}
