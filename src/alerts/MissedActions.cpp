/*
 * Routes an answer from the missed list to the shared reminder actions by the task's kind word:
 * shutdowns have their own finish and postpone, programs their own postpone, and every other kind
 * goes through the reminder ones.
 */
#include "alerts/MissedActions.h"

#include "data/TaskVocabulary.h"

namespace Alerts {

TAnswer FinishMissed(TAppContext &ctx, const Missed::TMissed &m)
{
    if (m.kind == Vocab::KindShutdown)
        return FinishShutdown(ctx, m.id, m.xh);
    TAnswer a = FinishReminder(ctx, m.heading, m.id, m.xh);
    // The tab is filled in only for a successful one-shot answer that named no tab of its own.
    if (a && m.once() && a.changedTab < 0)
        a.changedTab = Vocab::indexForKindWord(m.kind); // the heading names no reminder kind (程序)
    return a;
}

TAnswer PostponeMissed(TAppContext &ctx, const Missed::TMissed &m, int delayIndex)
{
    if (m.kind == Vocab::KindShutdown)
        return PostponeShutdown(ctx, m.heading, m.id, m.xh, delayIndex);
    if (m.kind == Vocab::KindProgram)
        return PostponeProgram(ctx, m.heading, m.content, m.id, m.xh, delayIndex);
    return PostponeReminder(ctx, m.heading, m.content, m.id, m.xh, delayIndex);
}

} // namespace Alerts
