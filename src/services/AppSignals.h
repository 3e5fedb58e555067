#pragma once
// The notifications one window sends another (requests with an answer are typed calls,
// services/Requests.h). A window emits; the window that acts on it is connected once, in
// WireProgram (src/app/ProgramWiring.cpp), and Qt drops the connection when either side
// goes away. Core logic never emits these: it returns
// what happened and the window that called it asks for what follows.
#include <QDateTime>
#include <QMetaMethod>
#include <QObject>
#include <QString>

class TAppSignals : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // How many receivers a notification has (the wiring test wants exactly one each).
    int receiverCount(const QMetaMethod &signal) const;

signals:
    // Reloads a kind's tab (kind index 0..4).
    void reloadTabRequested(int kindIndex);
    void showNoteRequested();
    // Starts an update check unless one is running.
    void checkUpdateRequested();
    void styleDialogRequested();
    void feedbackDialogRequested();
    void aboutDialogRequested();
    // A reminder of the task that fell due at occurrence was answered here (完成, 延时):
    // the calendar sync tells the user's other machines.
    void reminderAnswered(const QString &taskId, const QDateTime &occurrence);
};
