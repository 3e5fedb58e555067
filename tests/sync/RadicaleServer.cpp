/*
 * Runs a radicale process for one test inside a private temporary directory. The constructor finds
 * the executable, picks a port, writes a plain-text user file and a config, prepares the calendar
 * folder and starts the server. A step that fails leaves its reason in m_skip, which tests read
 * through skipReason() after running() is false. start() always kills any earlier process first
 * and reuses the same port and storage, so a test can kill the server as a crash would and then
 * restart it. storedEvents() reads the calendar's contents straight from the storage folder.
 */
#include "RadicaleServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

// True only if the file opened and every byte was written; the callers here do not check the
// result.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

RadicaleServer::RadicaleServer()
{
    if (QStandardPaths::findExecutable(QStringLiteral("radicale")).isEmpty()) {
        m_skip = QStringLiteral("radicale is not installed (scripts/deps.sh installs it)");
        return;
    }
    {
        // The probe binds port 0 to learn a free port and closes at the end of this block, so
        // radicale can then bind the same port.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) {
            m_skip = QStringLiteral("no free port on 127.0.0.1");
            return;
        }
        m_port = probe.serverPort();
    }
    const QString root = m_dir.path();
    writeFile(root + QStringLiteral("/users"), QByteArray(User) + ':' + Password + '\n');
    // The htpasswd auth with plain encryption reads the user file written above. The storage
    // folder under root/storage is the one calendarFolder() builds its path from.
    const QByteArray config = "[server]\nhosts = 127.0.0.1:" + QByteArray::number(m_port)
        + "\n[auth]\ntype = htpasswd\nhtpasswd_filename = " + root.toUtf8() + "/users\nhtpasswd_encryption = plain\n"
          "delay = 0\n[rights]\ntype = owner_only\n[storage]\nfilesystem_folder = " + root.toUtf8()
        + "/storage\n[web]\ntype = none\n[logging]\nlevel = warning\n";
    writeFile(root + QStringLiteral("/config"), config);
    recreateCalendar();
    // start() can set a more precise reason itself, for example when the process fails to launch;
    // the generic reason is used only when it did not.
    if (!start() && m_skip.isEmpty())
        m_skip = QStringLiteral("radicale did not start");
}

RadicaleServer::~RadicaleServer()
{
    kill();
}

QString RadicaleServer::calendarFolder() const
{
    // For user "alice" this is <root>/storage/collection-root/alice/tasks, the folder behind the
    // /alice/tasks/ URL that calendar() returns.
    return m_dir.path() + QStringLiteral("/storage/collection-root/") + QLatin1String(User) + QStringLiteral("/tasks");
}

void RadicaleServer::recreateCalendar()
{
    // Removing the folder drops its events along with everything else radicale stored there. The
    // props file then makes the new folder a VEVENT calendar whose display name the settings test
    // expects to see listed.
    QDir(calendarFolder()).removeRecursively();
    QDir().mkpath(calendarFolder());
    writeFile(calendarFolder() + QStringLiteral("/.Radicale.props"),
              R"({"C:supported-calendar-component-set": "VEVENT", "D:displayname": "任务", "tag": "VCALENDAR"})");
}

bool RadicaleServer::start()
{
    kill();
    // A fresh QProcess is used each time; its stderr reaches the test output and its stdout is
    // discarded.
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->start(QStringLiteral("radicale"), {QStringLiteral("--config"), m_dir.path() + QStringLiteral("/config")});
    if (!m_process->waitForStarted(5000)) {
        m_skip = QStringLiteral("radicale could not be started: ") + m_process->errorString();
        return false;
    }
    QElapsedTimer t;
    t.start();
    // The server counts as ready once its port accepts a TCP connection, tried roughly every 250
    // ms for up to 15 s. A process that has exited returns false at once, and m_skip is left for
    // the constructor to fill.
    while (t.elapsed() < 15000) {
        if (m_process->state() != QProcess::Running)
            return false;
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_port);
        if (s.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    return false;
}

bool RadicaleServer::running() const
{
    return m_process && m_process->state() == QProcess::Running;
}

void RadicaleServer::kill()
{
    if (!m_process)
        return;
    // The wait lets the process end fully before it is released and before a restart binds the
    // same port again.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    m_process.reset();
}

QUrl RadicaleServer::base() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

QUrl RadicaleServer::calendar() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2/tasks/").arg(m_port).arg(QLatin1String(User)));
}

int RadicaleServer::storedEvents() const
{
    // Only .ics files directly in the folder are counted, so the .Radicale.props file is not.
    return int(QDir(calendarFolder()).entryList({QStringLiteral("*.ics")}, QDir::Files).size());
}
