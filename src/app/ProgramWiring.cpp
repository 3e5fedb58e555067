/*
 * Connects the windows to the shared context. The main window and the note each register
 * themselves as the context's answerer for task editing or note keeping, and clear that
 * registration when they are destroyed. Each request signal on ctx.requests goes to the slot of
 * the one window that acts on it. WireProgram runs the four parts once, in a fixed order.
 */
#include "app/ProgramWiring.h"

#include "info/InfoUnit.h"
#include "mainwindow/MainUnit.h"
#include "note/TodayUnit.h"
#include "settings/StylesetUnit.h"

// Direct connections throughout: a notification is acted on before emit returns.
// A window that answers requests takes its answers with it when it goes.

void WireMainForm(TAppContext &ctx, TMainForm &main)
{
    ctx.taskEditing = &main;
    // The interface pointer is taken at connect time, so the later comparison needs no cast of an
    // object being destroyed. Comparing it first means a window that has since registered in its
    // place is not cleared.
    QObject::connect(&main, &QObject::destroyed, [&ctx, answer = static_cast<ITaskEditing *>(&main)] {
        if (ctx.taskEditing == answer)
            ctx.taskEditing = nullptr;
    });
    QObject::connect(&ctx.requests, &TAppSignals::reloadTabRequested, &main, &TMainForm::ReloadTab,
                     Qt::DirectConnection);
    QObject::connect(&ctx.requests, &TAppSignals::reminderAnswered, &main, &TMainForm::ReminderAnswered,
                     Qt::DirectConnection);
}

void WireNote(TAppContext &ctx, TTodayForm &note)
{
    ctx.noteKeeping = &note;
    QObject::connect(&note, &QObject::destroyed, [&ctx, answer = static_cast<INoteKeeping *>(&note)] {
        if (ctx.noteKeeping == answer)
            ctx.noteKeeping = nullptr;
    });
    QObject::connect(&ctx.requests, &TAppSignals::showNoteRequested, &note, &TTodayForm::ShowNote,
                     Qt::DirectConnection);
}

void WireStyleset(TAppContext &ctx, TStylesetForm &styleset)
{
    // Giving styleset as the context object drops the connection when it is destroyed, so the
    // captured reference cannot outlive it. exec() runs its modal loop before emit returns.
    QObject::connect(&ctx.requests, &TAppSignals::styleDialogRequested, &styleset, [&styleset] { styleset.exec(); },
                     Qt::DirectConnection);
}

void WireInfo(TAppContext &ctx, TInfoUnit &info)
{
    QObject::connect(&ctx.requests, &TAppSignals::checkUpdateRequested, &info, &TInfoUnit::N4Click,
                     Qt::DirectConnection);
    QObject::connect(&ctx.requests, &TAppSignals::feedbackDialogRequested, &info, &TInfoUnit::MenuItem4Click,
                     Qt::DirectConnection);
    QObject::connect(&ctx.requests, &TAppSignals::aboutDialogRequested, &info, &TInfoUnit::MenuItem5Click,
                     Qt::DirectConnection);
}

void WireProgram(TAppContext &ctx, TMainForm &main, TTodayForm &note, TStylesetForm &styleset, TInfoUnit &info)
{
    WireMainForm(ctx, main);
    WireNote(ctx, note);
    WireStyleset(ctx, styleset);
    WireInfo(ctx, info);
}
