// The due-task check's timer and the alerts it raises.
#include "mainwindow/MainUnit.h"

#include "alerts/AlertDispatch.h"
#include "alerts/MissedUnit.h"
#include "alerts/DesktopNotifier.h"
#include "data/DataUnit.h"
#include "platform/Clock.h"
#include "platform/Shell.h"
#include "scheduler/ActiveTaskList.h"
#include "scheduler/DueCheck.h"
#include "scheduler/MissedReminders.h"
#include "scheduler/Overdue.h"
#include "settings/SyncControl.h"

#include <QTimer>

void TMainForm::setupScheduler()
{
    AlertDispatch = new TAlertDispatch(m_ctx, this);
    OffHintForm = AlertDispatch->OffHintForm();
    if (m_ctx.DesktopNotificationsOn)
        AlertDispatch->SetNotifier(new TDesktopNotifier(QDBusConnection::sessionBus(), AlertDispatch));
    TDueCheck::Actions actions;
    actions.showhint = [this](const TDueAlert &a) {
        // answered on another machine before it fell due here: not rung again
        if (!a.off && Sync && m_ctx.clock && Sync->IsAcknowledged(a.tid, m_ctx.clock->now()))
            return;
        showhint(a.ttop, a.ttype, a.ttime, a.tmemo, a.tid, a.txh, a.off);
    };
    actions.runProgram = [this](const TDueAlert &a, const QString &mode) {
        if (!m_ctx.shell)
            return true;
        const QString reason = m_ctx.shell->TryStartProgram(a.tmemo, mode);
        if (reason.isEmpty())
            return true;
        // said at once, and a one-shot task stays active so that its path can be mended
        AlertDispatch->programFailed(a.ttop, a.ttype, a.ttime, a.tmemo, reason, a.tid, a.txh);
        return false;
    };
    actions.finishTask = [this](const QString &id) { m_ctx.activeList->FinishTask(*m_ctx.data, id); };
    DueCheck = std::make_shared<TDueCheck>(*m_ctx.activeList, std::move(actions));
    // The user's own settings file: the program folder may be shared or read-only.
    WatchMark = std::make_shared<Missed::TWatchMark>(m_ctx.vars.DataDir);
    // Re-armed at every tick to land just after the next wall-clock second, so a
    // drifting timer never skips a second; the check catches up any it missed.
    CheckTimer->setSingleShot(true);
    CheckTimer->setTimerType(Qt::PreciseTimer);
    if (m_ctx.activeList)
        connect(m_ctx.activeList, &TActiveTaskList::reloaded, this, &TMainForm::TickSoon);
}

void TMainForm::showhint(const QString &ttop, const QString &ttype, const QString &ttime, const QString &tmemo,
                         const QString &tid, const QString &txh, bool off)
{
    AlertDispatch->showhint(ttop, ttype, ttime, tmemo, tid, txh, off);
}

void TMainForm::CheckTimerTimer()
{
    if (!m_ctx.clock) {
        CheckTimer->start(1000);
        return;
    }
    // Armed before the check: an alert waits modally inside it while later ticks go on.
    const QDateTime now = m_ctx.clock->now();
    // Hidden, the program sleeps through the seconds in which nothing can fall due.
    CheckTimer->start(MsecsToNextTick(now, *m_ctx.activeList, needsEverySecond(), m_ctx.vars.ChimeOn,
                                      m_lookForTray ? TrayLookSecs : MaxRestSecs));
    // What no tick watched (the program not running, a suspend, a clock jump) is listed
    // before this tick raises anything: its alerts are modal and may wait long.
    const bool startUp = !DueCheck->lastCovered().isValid();
    const QDateTime last = startUp ? WatchMark->Load() : DueCheck->lastCovered();
    if (const Missed::TSpan span = Missed::Unwatched(last, now, startUp); !span.isEmpty())
        ShowMissed(Missed::Collect(*m_ctx.activeList, span));
    WatchMark->Note(now.addMSecs(-now.time().msec()));
    for (TOverdueProxy *look : std::as_const(OverdueLooks))
        look->setNow(now);
    DueCheck->Tick(now);
}

bool TMainForm::needsEverySecond() const
{
    // the status bar and the countdown column
    return isVisible() && !isMinimized();
}

void TMainForm::TickSoon()
{
    // The next second ticks: the window came back, or the list changed.
    if (m_ctx.clock && CheckTimer->isActive())
        CheckTimer->start(MsecsToNextSecondTick(m_ctx.clock->now()));
}

void TMainForm::ShowMissed(const QVector<Missed::TMissed> &missed)
{
    if (missed.isEmpty())
        return;
    if (!MissedForm)
        MissedForm = new TMissedForm(m_ctx, this);
    MissedForm->AddMissed(missed);
}
