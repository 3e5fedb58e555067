#pragma once
// Every request one window makes of another, and the window that answers it.
#include "services/AppSignals.h"

class TMainForm;
class TTodayForm;
class TStylesetForm;
class TInfoUnit;

// The answers of the main window: edit a task, reload a tab, the countdown texts.
void WireMainForm(TAppSignals &requests, TMainForm &main);
// The desktop note: save it, show it, may the program quit with it unsaved.
void WireNote(TAppSignals &requests, TTodayForm &note);
// The skin dialog.
void WireStyleset(TAppSignals &requests, TStylesetForm &styleset);
// The update check, feedback and about.
void WireInfo(TAppSignals &requests, TInfoUnit &info);

// The whole program, once at start-up: each request gets exactly one receiver.
void WireProgram(TAppSignals &requests, TMainForm &main, TTodayForm &note, TStylesetForm &styleset,
                 TInfoUnit &info);
