#pragma once
// The program's side of the web host: starts the host when the first browser needs
// it, ends it at once when the last one is given back, and gives up on it (the
// engine then runs in the program) after it failed three times. Only the host this
// link started is listened to: it must name the secret it was handed in its first
// frame, and every address it asks to open passes the same gate as a click in a
// panel of the program's own.
#include "webpanels/host/OutsideLinkGate.h"
#include "webpanels/host/WebHostProtocol.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

class IShell;
class QLocalServer;
class QLocalSocket;
class QTimer;

namespace WebHost {

// The host process as the link sees it. The real one is a QProcess; tests stand in
// for it (and for the host on the socket).
class IHostProcess {
public:
    virtual ~IHostProcess() = default;
    // Starts program with args and hands it secret on its standard input.
    virtual void Start(const QString &program, const QStringList &args, const QByteArray &secret) = 0;
    // Asks it to end; it is killed when it has not ended a while later.
    virtual void Terminate() = 0;
    virtual void Kill() = 0;
    // The program ends: asks the host to end and leaves it be (it ends with the
    // program however that goes), without waiting and without a word.
    virtual void Abandon() = 0;
    virtual qint64 Pid() const = 0;
    // Set by the link: the process ended, or could not start.
    std::function<void()> OnEnded;
};

// A browser of the host's, as the link reaches it.
class IHostView {
public:
    virtual ~IHostView() = default;
    virtual void Receive(TMsg type, const QVariantList &args) = 0;
    // The host ended under the view (it failed): nothing more will come.
    virtual void HostLost() = 0;
};

class HostLink : public QObject {
public:
    struct TOptions {
        QString program;            // empty: this program's own file
        QString socketFolder;       // empty: the user's private runtime folder
        int connectLimitMs = 15000; // from the start to the host's accepted first frame
        int maxFailures = 3;
        std::function<std::unique_ptr<IHostProcess>()> makeProcess; // empty: a real process
        std::function<qint64()> nowMs;                              // empty: a steady clock
    };

    explicit HostLink(TOptions options, QObject *parent = nullptr);
    ~HostLink() override;

    // The program's one link: made on first use, ended with the application (which
    // then tells the host to end and does not wait for it).
    static HostLink *Instance();

    bool GaveUp() const { return m_failures >= m_options.maxFailures; }
    int Failures() const { return m_failures; }
    bool Running() const { return m_process != nullptr; }
    // The host started and proved itself.
    bool Connected() const { return m_socket != nullptr; }
    qint64 HostPid() const { return m_process ? m_process->Pid() : 0; }

    // A new browser: starts the host when none runs. Its messages go out in order once
    // the host has connected.
    qint32 Attach(IHostView *view, IShell *shell);
    // The browser is gone; the last one going ends the host (from the next turn, so a
    // browser given back and made anew at once keeps it).
    void Detach(qint32 id);
    void Send(const TMessage &m);
    // The user clicked (or pressed Enter) in browser id's window: the host may open one
    // web address for it within a second.
    void UserClicked(qint32 id);
    // The program ends: the host is told to end and left to it.
    void Quit();

    // For tests: called when the host connected and proved itself, and when it was lost.
    std::function<void()> OnConnected;
    std::function<void()> OnLost;

private:
    void start();
    void stop();
    void forget();
    void lost();
    void candidate(QLocalSocket *s);
    void accept(QLocalSocket *s);
    void read();
    void handle(const TMessage &m);
    qint64 now() const;

    TOptions m_options;
    QLocalServer *m_server = nullptr;
    std::unique_ptr<IHostProcess> m_process;
    QLocalSocket *m_socket = nullptr;
    QByteArray m_secret;
    QByteArray m_queue;
    TReader m_reader;
    std::map<qint32, IHostView *> m_views;
    std::map<qint32, TOutsideLinkGate> m_gates;
    IShell *m_shell = nullptr;
    QTimer *m_end;
    QTimer *m_connectLimit;
    qint32 m_nextId = 1;
    int m_failures = 0;
    bool m_quitting = false;
};

// A fresh socket path nobody can guess, in folder (the user's private runtime
// folder when empty); empty when there is no private folder to put it in.
QString NewSocketName(const QString &folder = {});

} // namespace WebHost
