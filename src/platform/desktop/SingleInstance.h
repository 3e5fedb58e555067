#pragma once
// One scheduler per program folder and user: a second start hands over to the
// running one (which comes to the front) and ends. The meeting point is a socket in
// the user's own runtime folder ($XDG_RUNTIME_DIR, else a private folder of the user),
// so another user cannot take the name first and keep the program from starting.
// Who is the one is decided by a lock beside the socket, held for the program's life
// (the system drops it when the process ends, however it ends): two starts close
// together cannot both find the name free.
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &programDir, QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class TAnswer {
        NoneRunning, // nobody there: this start is the one
        Answered,    // the running one was asked to show itself; this start ends
        NoAnswer,    // one is running but did not answer in time: this start ends too, and says so
    };
    // The whole start: becomes the one (and listens), or hands over to the one that
    // runs. One that is still starting or just ending is given until answerWithinMs;
    // when it ends meanwhile, this start takes over.
    TAnswer claim(int answerWithinMs = 3000);
    // Only asks whoever listens under the name to show itself; takes nothing. The
    // activation token this start got from its launcher (Wayland's XDG_ACTIVATION_TOKEN,
    // X11's DESKTOP_STARTUP_ID) goes along: with it the running one may take the focus.
    TAnswer notifyRunning(int answerWithinMs = 2000);
    // Takes the lock and starts answering later starts; false when another holds the
    // program or the name could not be taken.
    bool listen();
    QString serverName() const { return m_name; }
    QString lockPath() const { return m_lockPath; }

    // The private folder that holds the socket: $XDG_RUNTIME_DIR when it is the user's
    // own with no access for others, else a folder made for the user (mode 0700).
    static QString RuntimeFolder();

    // The token a start was given by its launcher (empty: none).
    static QByteArray LaunchToken();
    static constexpr int TokenLimit = 512;

signals:
    // A later start asks for the window; token is its activation token (may be empty).
    void activationRequested(const QByteArray &token);

private:
    bool takeLock();

    QString m_name;
    QString m_lockPath;
    QLocalServer *m_server = nullptr;
#ifdef Q_OS_WIN
    std::unique_ptr<QLockFile> m_lock;
#else
    int m_lockFd = -1;
#endif
};
