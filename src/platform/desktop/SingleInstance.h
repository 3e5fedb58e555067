#pragma once
// One scheduler per program folder and user: a second start hands over to the
// running one (which comes to the front) and ends. The meeting point is a socket in
// the user's own runtime folder ($XDG_RUNTIME_DIR, else a private folder of the user),
// so another user cannot take the name first and keep the program from starting.
#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &programDir, QObject *parent = nullptr);

    enum class TAnswer {
        NoneRunning, // nobody there: this start is the one
        Answered,    // the running one was asked to show itself; this start ends
        NoAnswer,    // something holds the name but did not answer in time: start anyway, and say so
    };
    TAnswer notifyRunning(int answerWithinMs = 2000);
    // Starts answering later starts; false when the name could not be taken.
    bool listen();
    QString serverName() const { return m_name; }

    // The private folder that holds the socket: $XDG_RUNTIME_DIR when it is the user's
    // own with no access for others, else a folder made for the user (mode 0700).
    static QString RuntimeFolder();

signals:
    void activationRequested();

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
};
