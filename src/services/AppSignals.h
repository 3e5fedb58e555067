#pragma once
// The requests one window makes of another. A window emits; the window that answers
// is connected once, in WireProgram (src/app/ProgramWiring.cpp), and Qt drops the
// connection when either side goes away. Core logic never emits these: it returns
// what happened and the window that called it asks for what follows.
#include <QMetaMethod>
#include <QObject>
#include <QString>

class TAppSignals : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // How many receivers a request has (the wiring test wants exactly one each).
    int receiverCount(const QMetaMethod &signal) const;

signals:
    // Opens the kind's editor on the task with this id (a reminder's "修改", a home row's
    // double-click). *shown tells whether the editor came up (not just raised).
    void editTaskRequested(const QString &kind, const QString &id, bool *shown);
    // Reloads a kind's tab (kind index 0..4).
    void reloadTabRequested(int kindIndex);
    // Saves the desktop note; *saved (when given) tells whether it landed.
    void saveNoteRequested(bool *saved);
    void showNoteRequested();
    // Before a quit the user asked for: *mayQuit false keeps the program running
    // (the note could not be saved and the user chose to stay).
    void quitConfirmationRequested(bool *mayQuit);
    // Starts an update check unless one is running.
    void checkUpdateRequested();
    void styleDialogRequested();
    void feedbackDialogRequested();
    void aboutDialogRequested();
    // A new "剩余时间" text for one row of the countdown tab.
    void remainingTextChanged(int row, const QString &text);
};
