#pragma once
// Every request one window makes of another, and the window that answers it.
#include "services/AppContext.h"

class TMainForm;
class TTodayForm;
class TStylesetForm;
class TInfoUnit;

// The main window: edits a task by id, reloads a tab.
void WireMainForm(TAppContext &ctx, TMainForm &main);
// The desktop note: saves it at an ending, says whether the program may quit, shows it.
void WireNote(TAppContext &ctx, TTodayForm &note);
// The skin dialog.
void WireStyleset(TAppContext &ctx, TStylesetForm &styleset);
// The update check, feedback and about.
void WireInfo(TAppContext &ctx, TInfoUnit &info);

// The whole program, once at start-up: each notification gets exactly one receiver and
// each request its answering window.
void WireProgram(TAppContext &ctx, TMainForm &main, TTodayForm &note, TStylesetForm &styleset, TInfoUnit &info);
