#pragma once
// The services of one running program, set before the first window is made and
// alive until the last one is gone: the start-up variables, the clock, the data
// module, the active task list, the sound players, the shell, the web-panel
// addresses and switch, and the hub through which windows ask things of each other.
#include "config/MainConfig.h"
#include "services/AppSignals.h"
#include "config/AdConfig.h"

#include <QString>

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
    // Requests between windows (edit a task, reload a tab, save the note, …).
    TAppSignals requests;
};
