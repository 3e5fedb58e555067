#pragma once
// The services of one running program, set before the first window is made and
// alive until the last one is gone: the start-up variables, the clock, the data
// module, the active task list, the sound players, the shell, the web-panel
// addresses and switch, and the hub through which windows ask things of each other.
#include "config/MainConfig.h"
#include "services/AppSignals.h"
#include "services/Requests.h"
#include "config/AdConfig.h"

#include <QString>
#include <QStringList>

class IClock;
class TDataModule1;
class TActiveTaskList;
class IMediaPlayer;
class IShell;

struct TAppContext {
    TMainVars vars;
    IClock *clock = nullptr;
    TDataModule1 *data = nullptr;
    TActiveTaskList *activeList = nullptr;
    IMediaPlayer *MediaPlayer1 = nullptr; // alerts and previews
    IMediaPlayer *MediaPlayer2 = nullptr; // the hourly chime
    IShell *shell = nullptr;

    // The web panels' addresses (AD/Config.ini), read while the main window is created.
    TAdConfig AdConfig = DefaultAdConfig();
    // Web browsers in the panels of every window; off in tests that do not ask for the engine.
    bool WebPanelsOn = false;
    // A desktop notification beside each reminder (session bus); off in tests.
    bool DesktopNotificationsOn = false;
    // Notifications between windows (reload a tab, show the note, open a dialog, …).
    TAppSignals requests;
    // Requests with an answer, set by WireProgram.
    ITaskEditing *taskEditing = nullptr;
    INoteKeeping *noteKeeping = nullptr;

    // The services left unset, by name; start-up refuses a context that lacks one.
    QStringList MissingServices() const;
    // The answering windows; a call on one that was never set is a wiring fault and ends
    // the program with its name rather than being answered by a default.
    ITaskEditing &editing() const;
    INoteKeeping &note() const;
};
