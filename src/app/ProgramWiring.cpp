#include "app/ProgramWiring.h"

#include "info/InfoUnit.h"
#include "mainwindow/MainUnit.h"
#include "note/TodayUnit.h"
#include "settings/StylesetUnit.h"

// Direct connections throughout: a request is answered before emit returns, so an
// answer's result pointer is filled when the caller reads it.

void WireMainForm(TAppSignals &requests, TMainForm &main)
{
    QObject::connect(&requests, &TAppSignals::editTaskRequested, &main,
                     [&main](const QString &kind, const QString &id, bool *shown) {
                         const bool up = main.EditTaskById(kind, id);
                         if (shown)
                             *shown = up;
                     }, Qt::DirectConnection);
    QObject::connect(&requests, &TAppSignals::reloadTabRequested, &main, &TMainForm::ReloadTab,
                     Qt::DirectConnection);
    QObject::connect(&requests, &TAppSignals::remainingTextChanged, &main, &TMainForm::SetRemainingText,
                     Qt::DirectConnection);
}

void WireNote(TAppSignals &requests, TTodayForm &note)
{
    // every save asked of the note is one of an ending (quit, shutdown, restart): text that
    // cannot be written goes to a fallback file rather than being lost
    QObject::connect(&requests, &TAppSignals::saveNoteRequested, &note, [&note](bool *saved) {
        const bool ok = note.SaveForEnd();
        if (saved)
            *saved = ok;
    }, Qt::DirectConnection);
    QObject::connect(&requests, &TAppSignals::showNoteRequested, &note, &TTodayForm::ShowNote,
                     Qt::DirectConnection);
    QObject::connect(&requests, &TAppSignals::quitConfirmationRequested, &note, [&note](bool *mayQuit) {
        if (!note.ConfirmQuit())
            *mayQuit = false;
    }, Qt::DirectConnection);
}

void WireStyleset(TAppSignals &requests, TStylesetForm &styleset)
{
    QObject::connect(&requests, &TAppSignals::styleDialogRequested, &styleset, [&styleset] { styleset.exec(); },
                     Qt::DirectConnection);
}

void WireInfo(TAppSignals &requests, TInfoUnit &info)
{
    QObject::connect(&requests, &TAppSignals::checkUpdateRequested, &info, &TInfoUnit::N4Click,
                     Qt::DirectConnection);
    QObject::connect(&requests, &TAppSignals::feedbackDialogRequested, &info, &TInfoUnit::MenuItem4Click,
                     Qt::DirectConnection);
    QObject::connect(&requests, &TAppSignals::aboutDialogRequested, &info, &TInfoUnit::MenuItem5Click,
                     Qt::DirectConnection);
}

void WireProgram(TAppSignals &requests, TMainForm &main, TTodayForm &note, TStylesetForm &styleset,
                 TInfoUnit &info)
{
    WireMainForm(requests, main);
    WireNote(requests, note);
    WireStyleset(requests, styleset);
    WireInfo(requests, info);
}
