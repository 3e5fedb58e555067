#pragma once
// Debian's radicale on 127.0.0.1 for a test: a free port, a storage folder and a
// user file of its own, one calendar made ready; killed at the end. Without radicale
// installed, skipReason() says so.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

class RadicaleServer {
public:
    static constexpr const char *User = "alice";
    static constexpr const char *Password = "geheim-42";

    RadicaleServer();
    ~RadicaleServer();
    RadicaleServer(const RadicaleServer &) = delete;
    RadicaleServer &operator=(const RadicaleServer &) = delete;

    bool running() const;
    QString skipReason() const { return m_skip; }
    // The server itself, and the calendar collection made for the test.
    QUrl base() const;
    QUrl calendar() const;
    // Number of events stored in the calendar (read from its storage folder).
    int storedEvents() const;
    // Ends the server at once (SIGKILL), as a crash would.
    void kill();
    // Starts it again on the same port and storage.
    bool start();
    // Removes the calendar and makes an empty one at the same address (its sync
    // tokens are gone with it).
    void recreateCalendar();
    QString calendarFolder() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_skip;
};
