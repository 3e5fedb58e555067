/*
 * Carries out the answers to a raised reminder: finishing a one-shot task, postponing a task by
 * one of twelve fixed delays, and running or postponing a shutdown. A postpone builds an insert
 * for a solar copy at the delayed moment. It runs that insert on the shared ADO2 query in one
 * transaction, together with finishing the original when that original is one-shot, and then
 * reloads the active list. Each action returns a TAnswer that says whether it landed and which tab
 * index to refresh, with -1 for none. Database errors are logged and never rethrown, and a failed
 * action returns a default TAnswer.
 */
#include "alerts/AlertActions.h"

#include "platform/MediaPlayer.h"
#include "data/DataUnit.h"
#include "data/TaskVocabulary.h"
#include "services/AppContext.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Shell.h"
#include "scheduler/ActiveTaskList.h"

#include <QFileInfo>

namespace Alerts {

namespace {
// A menu text paired with its delay in seconds.
struct Delay {
    const char16_t *text;
    qint64 secs;
};
// The position in this table is the index that DelaySeconds and DelayedMoment take: 12 entries,
// indices 0..11.
constexpr Delay kDelays[] = {
    {u"5分钟", 300},        {u"10分钟", 600},        {u"30分钟", 1800},      {u"1小时", 60 * 60},
    {u"2小时", 120 * 60},   {u"5小时", 300 * 60},    {u"8小时", 480 * 60},   {u"12小时", 720 * 60},
    {u"1天", 24 * 3600},    {u"2天", 48 * 3600},     {u"5天", 120 * 3600},   {u"1周", 168 * 3600},
};

// Every statement on the shared ADO2 query passes through here, so the query is closed before its
// text is replaced.
void prepare(TQuery &q, const QString &sql)
{
    q.Close();
    q.SetSQL(QString());
    q.SetSQL(sql);
}

void execOn(TQuery &q, const QString &sql)
{
    prepare(q, sql);
    q.ExecSQL();
}

// A task counts as one-shot only when its recurrence equals Vocab::RepeatOnce. Every other value
// is treated as repeating.
bool isOnce(const QString &xh) { return xh == Vocab::RepeatOnce; }

// The copy and, for a one-shot task, the finishing of the original land together:
// a failed insert leaves the original active.
TAnswer postpone(TAppContext &ctx, const QString &insert, const QString &id, const QString &xh, int kindIndex)
{
    TQuery &q = ctx.data->ADO2;
    TAnswer landed;
    try {
        // For a repeating task finish stays empty, so only the copy is inserted and the original
        // stays active.
        const QString finish = isOnce(xh) ? Statements::FinishTask(id) : QString();
        ctx.data->ADOConnection1.InTransaction([&] {
            execOn(q, insert);
            if (!finish.isEmpty())
                execOn(q, finish);
        });
        // the kind's tab lists the copy (and no longer the finished original)
        landed = {true, kindIndex};
        // landed is set before the reload, so a reload that throws still reports the copy as
        // landed.
        ctx.activeList->AddMaingrid(*ctx.data);
    } catch (const EDatabaseError &e) {
        // nothing landed, or only the reload failed: either way no message
        qCWarning(lcAlerts) << "postponing task" << id << "failed:" << e.what();
    }
    // The shared query is closed on both the success and the error path.
    q.Close();
    return landed;
}
} // namespace

QStringList DelayEntries()
{
    QStringList out;
    for (const Delay &d : kDelays)
        out << QString::fromUtf16(d.text);
    return out;
}

qint64 DelaySeconds(int index)
{
    // An out-of-range index gives -1, which every postpone checks before writing anything.
    if (index < 0 || index >= int(std::size(kDelays)))
        return -1;
    return kDelays[index].secs;
}

QDateTime DelayedMoment(const QDateTime &now, int index)
{
    // The wall time is treated as UTC so that addSecs is plain arithmetic with no daylight-saving
    // shift. Example: 23:30 with index 2 (1800 s) gives 00:00 of the next day. An invalid index
    // adds 0 seconds.
    const QDateTime wall(now.date(), now.time(), Qt::UTC);
    const QDateTime later = wall.addSecs(qMax<qint64>(0, DelaySeconds(index)));
    return QDateTime(later.date(), later.time());
}

QString KindOfHeading(const QString &heading)
{
    // the label's own "[kind]" leads the heading; a title may hold another kind's mark
    for (const QString &kind : {Vocab::KindAlarm, Vocab::KindSchedule, Vocab::KindCountdown, Vocab::KindProgram})
        if (heading.startsWith(Vocab::TaskLabel(kind, QString())))
            return kind;
    // Empty when no label matches. KindShutdown is not among the four tried, so a shutdown heading
    // also yields empty.
    return {};
}

// The title is everything from the fifth character on.
QString TitleOfHeading(const QString &heading) { return heading.mid(4); }

QString SecondLine(const QString &calendar, const QString &dueText) { return calendar + QLatin1Char(' ') + dueText; }

// Skips the first two characters of the line.
QString DueTextOfLine(const QString &secondLine) { return secondLine.mid(2); }

QString ShutdownCountText(int counter)
{
    return QStringLiteral("如果 ") + QString::number(counter)
        + QStringLiteral(" 秒内你没有做出选择,系统将默认选择\"立即关机\"！");
}

void StartAlertSound(IMediaPlayer *player, const QString &file)
{
    // Does nothing when there is no player, when the name is empty, or when the path is not a
    // regular file.
    if (!player || file.isEmpty() || !QFileInfo(file).isFile())
        return;
    player->Close();
    player->setFileName(file);
    player->Open();
    player->Play();
}

TAnswer FinishReminder(TAppContext &ctx, const QString &heading, const QString &id, const QString &xh)
{
    // A repeating task stays active, and the answer is landed with no tab to refresh.
    if (!isOnce(xh))
        return {true, -1};
    TQuery &q = ctx.data->ADO2;
    TAnswer ok;
    try {
        execOn(q, Statements::FinishTask(id));
        ctx.activeList->AddMaingrid(*ctx.data);
        const QString kind = KindOfHeading(heading);
        // The tab comes from the heading's kind, or -1 when the heading carries no known label.
        ok = {true, kind.isEmpty() ? -1 : Vocab::indexForKindWord(kind)};
    } catch (const EDatabaseError &e) {
        qCWarning(lcAlerts) << "finishing task" << id << "failed:" << e.what();
    }
    q.Close();
    return ok;
}

TAnswer PostponeReminder(TAppContext &ctx, const QString &heading, const QString &content, const QString &id,
                         const QString &xh, int delayIndex)
{
    const QString kind = KindOfHeading(heading);
    // An unknown kind or a bad delay writes nothing and returns the default answer.
    if (kind.isEmpty() || DelaySeconds(delayIndex) < 0)
        return {};
    const QDateTime at = DelayedMoment(ctx.clock->now(), delayIndex);
    const QString date = Vocab::DateText(at.date());
    const QString time = Vocab::TimeText(at.time());
    // The copy is always solar. Its tasktime is the delayed date and time joined by a space.
    const QString insert = Statements::InsertPostponed(kind, TitleOfHeading(heading), content, date,
                                                       date + QLatin1Char(' ') + time, Vocab::CalendarSolar, time);
    return postpone(ctx, insert, id, xh, Vocab::indexForKindWord(kind));
}

bool TaskExists(TAppContext &ctx, const QString &id)
{
    TQuery &q = ctx.data->ADO2;
    try {
        prepare(q, Statements::SelectTask(id));
        q.Open();
        // The task exists when the select returns at least one row. A lookup error counts as
        // absent.
        return !q.IsEmpty();
    } catch (const EDatabaseError &e) {
        qCWarning(lcAlerts) << "looking up task" << id << "failed:" << e.what();
        q.Close();
        return false;
    }
}

TAnswer FinishShutdown(TAppContext &ctx, const QString &id, const QString &xh)
{
    if (!isOnce(xh))
        return {true, -1};
    TQuery &q = ctx.data->ADO2;
    TAnswer ok;
    try {
        execOn(q, Statements::FinishTask(id));
        ctx.activeList->AddMaingrid(*ctx.data);
        // Finishing a shutdown always refreshes the shutdown tab.
        ok = {true, Vocab::TabShutdown};
    } catch (const EDatabaseError &e) {
        qCWarning(lcAlerts) << "finishing shutdown task" << id << "failed:" << e.what();
    }
    q.Close();
    return ok;
}

void RunShutdown(TAppContext &ctx)
{
    // Without a shell, nothing runs.
    if (ctx.shell)
        ctx.shell->RunShutdownScript(ctx.vars.ProgramDir);
}

TAnswer PostponeShutdown(TAppContext &ctx, const QString &heading, const QString &id, const QString &xh,
                         int delayIndex)
{
    if (DelaySeconds(delayIndex) < 0)
        return {};
    const QDateTime at = DelayedMoment(ctx.clock->now(), delayIndex);
    const QString date = Vocab::DateText(at.date());
    const QString time = Vocab::TimeText(at.time());
    // The shutdown copy takes its title from the heading. It has no content argument.
    const QString insert = Statements::InsertPostponedShutdown(Vocab::KindShutdown, TitleOfHeading(heading), date,
                                                               date + QLatin1Char(' ') + time, Vocab::CalendarSolar,
                                                               time);
    return postpone(ctx, insert, id, xh, Vocab::TabShutdown);
}

TAnswer PostponeProgram(TAppContext &ctx, const QString &heading, const QString &file, const QString &id,
                        const QString &xh, int delayIndex)
{
    // An empty program path writes nothing.
    if (DelaySeconds(delayIndex) < 0 || file.isEmpty())
        return {};
    const QDateTime at = DelayedMoment(ctx.clock->now(), delayIndex);
    const QString date = Vocab::DateText(at.date());
    const QString time = Vocab::TimeText(at.time());
    const QString insert = Statements::InsertPostponed(Vocab::KindProgram, TitleOfHeading(heading), file, date,
                                                       date + QLatin1Char(' ') + time, Vocab::CalendarSolar, time);
    return postpone(ctx, insert, id, xh, Vocab::TabProgram);
}

} // namespace Alerts
