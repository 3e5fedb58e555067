#include "alerts/AlertDispatch.h"

#include "platform/Clock.h"
#include "data/DisplayText.h"

#include "alerts/AlertActions.h"
#include "alerts/DesktopNotifier.h"
#include "alerts/HintUnit.h"
#include "alerts/OffHintUnit.h"
#include "services/AppContext.h"
#include "platform/ScreenFit.h"
#include "platform/Shell.h"
#include "scheduler/ActiveTaskList.h"
#include "webpanels/AlertStrip.h"

#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <memory>

namespace {
// The shutdown warning's notification; reminders' keys are task ids.
const QString OffKey = QStringLiteral("shutdown-warning");
} // namespace

TAlertDispatch::TAlertDispatch(TAppContext &ctx, QWidget *windowParent)
    : QObject(windowParent), m_ctx(ctx), m_parent(windowParent), m_off(new TOffHintForm(ctx, windowParent))
{
    if (m_ctx.WebPanelsOn)
        m_strip = new TAlertStrip(ctx, this);
    // Whatever waited for the warning comes once it has left the screen.
    connect(m_off, &TOffHintForm::hidden, this, &TAlertDispatch::drainLater);
    connect(m_off, &TOffHintForm::hidden, this, [this] {
        if (m_notifier)
            m_notifier->Withdraw(OffKey);
    });
}

void TAlertDispatch::SetNotifier(TDesktopNotifier *notifier)
{
    if (m_notifier)
        disconnect(m_notifier, nullptr, this, nullptr);
    m_notifier = notifier;
    if (m_notifier)
        connect(m_notifier, &TDesktopNotifier::activated, this, &TAlertDispatch::raiseByKey);
}

TDesktopNotifier *TAlertDispatch::Notifier() const
{
    return m_notifier;
}

void TAlertDispatch::EndAll()
{
    m_ending = true;
    m_waiting.clear();
    m_queue.clear();
    if (m_notifier)
        m_notifier->WithdrawAll();
}

void TAlertDispatch::showhint(const QString &ttop, const QString &ttype, const QString &ttime, const QString &tmemo,
                              const QString &tid, const QString &txh, bool off)
{
    if (m_ending)
        return;
    const Alert a{ttop, ttype, ttime, tmemo, tid, txh, QString()};
    if (off) {
        if (m_off->counting() || m_off->isVisible()) {
            m_queue.push_back(a); // never overwrite the running warning's fields
            return;
        }
        showOff(a);
        // Returns once this warning has left the screen (answered, or run out).
        QEventLoop loop;
        connect(m_off, &TOffHintForm::hidden, &loop, &QEventLoop::quit);
        if (m_off->isVisible())
            loop.exec(QEventLoop::DialogExec);
        return;
    }
    present(a);
}

void TAlertDispatch::programFailed(const QString &ttop, const QString &ttype, const QString &ttime,
                                   const QString &file, const QString &reason, const QString &tid, const QString &txh)
{
    if (m_ending)
        return;
    present({ttop, ttype, ttime, file, tid, txh, CannotStartProgramText(file, reason)});
}

void TAlertDispatch::present(const Alert &a)
{
    if (m_off->isVisible()) {
        // Nothing covers the warning: the reminder comes when the warning has gone.
        for (Alert &w : m_waiting) {
            if (w.tid == a.tid) {
                w = a;
                return;
            }
        }
        m_waiting.push_back(a);
        return;
    }
    if (THintForm *open = m_open.value(a.tid)) {
        raiseReminder(open, a);
        return;
    }
    showReminder(a);
}

// Reminders falling due together are never stacked pixel on pixel, where the user would
// close the newer one believing it the older: each new one lies a step down and right of
// the newest one open (as window managers cascade), wholly on its screen, on top.
void TAlertDispatch::cascade(THintForm *form)
{
    m_shownOrder.removeAll(nullptr);
    THintForm *newest = nullptr;
    for (auto it = m_shownOrder.crbegin(); it != m_shownOrder.crend() && !newest; ++it)
        if ((*it)->isVisible())
            newest = *it;
    if (!newest)
        return; // the first is placed as any dialog is
    constexpr int Step = 28;
    QRect frame = newest->frameGeometry().translated(Step, Step);
    if (const QScreen *screen = newest->screen()) {
        const QRect area = screen->availableGeometry();
        if (!area.contains(frame)) // back to the area's top left corner, still a step apart
            frame.moveTopLeft(area.topLeft() + QPoint(Step, Step) * int(m_shownOrder.size() % 4));
        frame = FitOnScreen(frame, area);
    }
    form->move(frame.topLeft());
}

void TAlertDispatch::AnsweredElsewhere(const QString &tid, const QDateTime &at)
{
    THintForm *form = m_open.value(tid);
    if (form && form->Occurrence.isValid() && form->Occurrence <= at)
        form->AnsweredElsewhere();
}

void TAlertDispatch::fill(THintForm *form, const Alert &a)
{
    if (m_ctx.clock)
        form->Occurrence = m_ctx.clock->now();
    form->ShowTask(a.ttop, a.tmemo);
    if (!a.notice.isEmpty())
        form->sLabel3->setText(DisplaySafeText(a.notice));
    form->sLabel2->setText(Alerts::SecondLine(a.ttype, a.ttime));
    form->Edit1->setText(a.tid);
    form->Edit2->setText(a.txh);
}

void TAlertDispatch::showReminder(const Alert &a)
{
    const std::unique_ptr<THintForm> form(new THintForm(m_ctx, m_parent));
    fill(form.get(), a);
    m_open.insert(a.tid, form.get());
    form->StartSound(m_ctx.vars.ClockMusicFile);
    // The strip's browser goes into the first reminder of a stack only: each window
    // that ever held it keeps a GPU-backed surface (several MB), while a window above
    // keeps its strip covered and stays small. Before the first show: see TAlertStrip.
    if (m_strip && !m_strip->Holder())
        m_strip->Show(form->web1Panel);
    emit reminderCreated(form.get());
    if (m_notifier)
        m_notifier->Notify(a.tid, DisplaySafeText(a.ttop), DisplaySafeText(a.notice.isEmpty() ? a.tmemo : a.notice));
    cascade(form.get());
    m_shownOrder.push_back(form.get());
    form->exec();
    m_shownOrder.removeAll(form.get());
    // each reminder window lives exactly as long as its modal display
    if (m_open.value(a.tid) == form.get())
        m_open.remove(a.tid);
    if (m_notifier)
        m_notifier->Withdraw(a.tid);
}

void TAlertDispatch::raiseReminder(THintForm *form, const Alert &a)
{
    fill(form, a);
    form->StartSound(m_ctx.vars.ClockMusicFile); // from the start again, as for a new reminder
    form->showNormal(); // also out of a minimised state
    form->raise();
    form->activateWindow();
    emit reminderRaised(form);
    if (m_notifier)
        m_notifier->Notify(a.tid, DisplaySafeText(a.ttop), DisplaySafeText(a.notice.isEmpty() ? a.tmemo : a.notice));
}

void TAlertDispatch::raiseByKey(const QString &tid)
{
    THintForm *form = m_open.value(tid);
    if (!form)
        return;
    form->showNormal();
    form->raise();
    form->activateWindow();
}

void TAlertDispatch::showOff(const Alert &a)
{
    m_off->ShowTask(a.ttop);
    m_off->sLabel2->setText(Alerts::SecondLine(a.ttype, a.ttime));
    m_off->Edit1->setText(a.tid);
    m_off->Edit2->setText(a.txh);
    Alerts::StartAlertSound(m_ctx.MediaPlayer1, m_ctx.vars.OffMusicFile);
    if (m_strip)
        m_strip->Show(m_off->web1Panel);
    // Shown, not exec'd: no modal loop of this window may still be unwinding when the
    // next warning comes, and the window is modal by itself. The show starts the count.
    m_off->Timer1->start();
    m_off->show();
    m_off->raise();
    // a user in another program hears the count start and sees why
    if (m_notifier)
        m_notifier->Notify(OffKey, DisplaySafeText(a.ttop), Alerts::ShutdownCountText(m_off->counter() - 1),
                           TDesktopNotifier::TUrgency::Critical);
}

bool TAlertDispatch::stillActive(const Alert &a) const
{
    // A waiting task may have been finished, changed into another kind or deleted meanwhile.
    return !m_ctx.activeList || m_ctx.activeList->containsId(a.tid);
}

void TAlertDispatch::drainLater()
{
    // From the event loop, once the handler that hid the warning has returned.
    QTimer::singleShot(0, this, [this] {
        if (m_off->counting() || m_off->isVisible())
            return;
        while (!m_queue.isEmpty()) {
            const Alert next = m_queue.takeFirst();
            if (stillActive(next)) {
                showOff(next); // nobody waits on it: its showhint returned when it was queued
                return;
            }
        }
        while (!m_waiting.isEmpty()) {
            const Alert next = m_waiting.takeFirst();
            if (!stillActive(next))
                continue;
            // The next waiting one opens on top of this one, from inside its modal loop.
            if (!m_waiting.isEmpty())
                drainLater();
            present(next);
            return;
        }
    });
}
