#pragma once
// What the "错过的提醒" list does to one listed occurrence: the reminder's answers,
// chosen by the task's kind.
#include "alerts/AlertActions.h"
#include "scheduler/MissedReminders.h"

namespace Alerts {

// "完成": finishes a one-shot task of any kind (a missed shutdown or program is finished,
// never run late); a recurring one changes nothing and simply leaves the list.
TAnswer FinishMissed(TAppContext &ctx, const Missed::TMissed &m);
// "延时": a one-shot solar copy due after the delay (a shutdown's copy as the warning
// makes it, a program's copy starts the same file); a one-shot original is finished.
TAnswer PostponeMissed(TAppContext &ctx, const Missed::TMissed &m, int delayIndex);

} // namespace Alerts
