/*
 * Validates and saves one task without a window, and reads stored tasks back into editor values.
 * Save runs its checks in a fixed order: connection, empty title, lunar day, one-time date, then
 * the duplicate title (new tasks only). It then builds the stored texts with BuildFields and
 * writes them in one transaction together with the reload hooks. Any refusal before the write
 * returns with outcome Refused and ADO1 untouched by a write. ReadRecord is the reverse path:
 * RecordFromRowSet or RecordFromQuery gives the texts, and ReadRecord turns them into EditorValues
 * or an error.
 */
#include "editors/TaskEditorLogic.h"
#include "platform/Log.h"

#include "calendar/DateCn.h"
#include "data/DataUnit.h"
#include "data/DisplayText.h"
#include "data/TaskVocabulary.h"

#include <QDir>
#include <QFileInfo>

QString EditorText::ReadOnlyDatabase(const QString &databaseFile)
{
    return QStringLiteral("任务数据库只读，无法保存：") + QDir::toNativeSeparators(databaseFile);
}

QString EditorText::MissingDatabase(const QString &databaseFile)
{
    return QStringLiteral("任务数据库不见了：") + QDir::toNativeSeparators(databaseFile);
}

namespace TaskEditor {

QString CalendarWord(bool lunar)
{
    return lunar ? Vocab::CalendarLunar : Vocab::CalendarSolar;
}

QString DisplayText(int repeat, const QDate &date, const QTime &time)
{
    return DueDisplayText(repeat, date, time);
}

// A lunarDate with year 0 means no separate pick was made, so the solar date's numbers stand in as
// an ordinary (non-leap) lunar month.
DateCn::LunarDate LunarPick(const EditorInput &in)
{
    if (in.lunarDate.year != 0)
        return in.lunarDate;
    return {in.date.year(), in.date.month(), in.date.day(), false};
}

// Minutes and seconds are dropped and the hour moves on by one. 14:20 becomes 15:00 the same day.
// 23:40 becomes 00:00 of the next day, because the hour wraps to 0 and the day is advanced for
// hour 23.
QDateTime NewTaskMoment(const QDateTime &now)
{
    const QDate day = now.time().hour() == 23 ? now.date().addDays(1) : now.date();
    return QDateTime(day, QTime((now.time().hour() + 1) % 24, 0));
}

QString LunarPickText(const DateCn::LunarDate &d)
{
    return DateCn::StoredLunarText(d);
}

std::optional<DateCn::LunarDate> ParseLunarPick(const QString &text)
{
    return DateCn::ParseStoredLunarText(text);
}

// The content is stored only for kinds that have a content row, and exetype only for program
// tasks. A lunar task stores its pick as lunar text, and its tasktime display is made from the
// lunar pick rather than the solar date.
TaskFields BuildFields(const EditorKind &kind, const EditorInput &in)
{
    TaskFields f;
    f.title = in.title;
    if (kind.content != EditorContentRow::None)
        f.content = in.content;
    f.tasktemptime = Vocab::TimeText(in.time);
    if (in.lunar) {
        const DateCn::LunarDate pick = LunarPick(in);
        f.taskdate = LunarPickText(pick);
        f.tasktime = LunarDueDisplayText(in.repeat, pick, in.time);
    } else {
        f.taskdate = Vocab::DateText(in.date);
        f.tasktime = DisplayText(in.repeat, in.date, in.time);
    }
    f.calendar = CalendarWord(in.lunar);
    f.xhtype = QString::number(in.repeat);
    if (kind.content == EditorContentRow::ProgramPath)
        f.exetype = QString::number(in.showMode);
    return f;
}

// New or change is decided by the window title alone: any title other than the kind's new caption
// makes Save update the row in.id.
bool IsNewTask(const EditorKind &kind, const QString &windowTitle)
{
    return windowTitle == kind.newCaption();
}

// Milliseconds are ignored, so two times in the same second compare equal.
static int secondOfDay(const QTime &t)
{
    return t.hour() * 3600 + t.minute() * 60 + t.second();
}

// The steps run in order. A pick the table converts is accepted. A month outside 1..12 or a day
// outside 1..30 is missing. A known month shorter than the day (30 in a 29-day month) is missing.
// A leap pick in a year whose ordinary month is known but has no such leap month is missing.
// Anything left lies beyond the table.
std::optional<QString> CheckLunarDate(const DateCn::LunarDate &d)
{
    if (DateCn::LunarToSolar(d))
        return std::nullopt;
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 30)
        return EditorText::LunarDayMissing; // no lunar calendar has it
    const int days = DateCn::LunarMonthDays(d.year, d.month, d.leap);
    // The month is known and simply shorter, or the year is known and has no such leap
    // month: the day does not exist. Otherwise the table does not reach it.
    if (days > 0 && d.day > days)
        return EditorText::LunarDayMissing;
    if (d.leap && days == 0 && DateCn::LunarMonthDays(d.year, d.month) > 0)
        return EditorText::LunarDayMissing;
    return EditorText::LunarOutOfRange;
}

// The month >= 1 test means month 0 is never offered the box.
bool LeapOffered(int lunarYear, int month)
{
    return month >= 1 && DateCn::LeapMonth(lunarYear) == month;
}

std::optional<QString> CheckLunarDate(const QDate &date)
{
    return CheckLunarDate(DateCn::LunarDate{date.year(), date.month(), date.day(), false});
}

// Only the earlier second of today is refused: with now at 10:00:30, a time of 10:00:30 passes and
// 10:00:29 gives TimePassed.
static std::optional<QString> checkOneTime(const QDate &due, const QTime &time, const QDateTime &now)
{
    const QDate today = now.date();
    if (due < today)
        return EditorText::DatePassed;
    if (due == today && secondOfDay(time) < secondOfDay(now.time()))
        return EditorText::TimePassed;
    return std::nullopt;
}

std::optional<QString> CheckOneTime(const EditorInput &in, const QDateTime &now)
{
    if (!in.lunar)
        return checkOneTime(in.date, in.time, now);
    const DateCn::LunarDate pick = LunarPick(in);
    if (auto refusal = CheckLunarDate(pick))
        return refusal;
    // The dereference holds because CheckLunarDate returns empty only when LunarToSolar succeeded.
    return checkOneTime(*DateCn::LunarToSolar(pick), in.time, now);
}

std::optional<QString> CheckOneTime(bool lunar, const QDate &date, const QTime &time, const QDateTime &now)
{
    // An input with only these four values set; every other member keeps EditorInput's defaults.
    EditorInput in;
    in.lunar = lunar;
    in.date = date;
    in.time = time;
    return CheckOneTime(in, now);
}

// " · 大雪" on the day of a solar term, else nothing.
static QString termSuffix(const QDate &day)
{
    const QString term = DateCn::SolarTermName(day);
    return term.isEmpty() ? QString() : QStringLiteral(" · ") + term;
}

QString LunarLabelText(const DateCn::LunarDate &pick)
{
    if (auto refusal = CheckLunarDate(pick))
        return *refusal;
    // As in CheckOneTime, the conversion exists here because the check above passed.
    const QDate day = *DateCn::LunarToSolar(pick);
    return QStringLiteral("农历") + DateCn::LunarWords(pick) + QStringLiteral(" · 公历 ") + Vocab::DateText(day)
        + termSuffix(day);
}

QString DateLabelText(bool lunar, const QDate &date)
{
    // The solar picker's numbers are read as an ordinary lunar date, never a leap one.
    if (lunar)
        return LunarLabelText({date.year(), date.month(), date.day(), false});
    const auto l = DateCn::LunarDateOf(date);
    // Outside the lunar table the label is empty even on a solar-term day, since termSuffix is
    // added only when a lunar date exists.
    return l ? QStringLiteral("农历") + DateCn::LunarWords(*l) + termSuffix(date) : QString();
}

// Exceptions are swallowed, and only std::exception is logged, so a failing reload cannot replace
// the failure message Save is already building.
static void bestEffort(const std::function<void()> &fn)
{
    if (!fn)
        return;
    try {
        fn();
    } catch (const std::exception &e) {
        qCWarning(lcEditors) << "reloading after a failed save failed too:" << e.what();
    } catch (...) {
    }
}

SaveResult Save(TDataModule1 &dm, const EditorKind &kind, const EditorInput &in, const QDateTime &now,
                const SaveHooks &hooks)
{
    SaveResult res;
    if (!dm.ADOConnection1.Connected()) {
        res.message = EditorText::NotConnected;
        return res;
    }
    if (in.title.isEmpty()) {
        res.message = EditorText::EmptyTitle;
        res.focusTitle = true;
        return res;
    }
    // The day-30 exception covers repeat codes 5 and 6 only, and only when the month of the picked
    // year has exactly 29 days. Every other refusal stands.
    if (in.lunar) {
        // Every lunar task needs a day the calendar has: the due check reads it. Only a
        // monthly or yearly day 30 may lie in a 29-day month of the picked year: it falls
        // due on each month's last day.
        const DateCn::LunarDate pick = LunarPick(in);
        auto refusal = CheckLunarDate(pick);
        if (refusal && (in.repeat == 5 || in.repeat == 6) && pick.day == 30
            && DateCn::LunarMonthDays(pick.year, pick.month, pick.leap) == 29)
            refusal.reset();
        if (refusal) {
            res.message = *refusal;
            return res;
        }
    }
    if (in.repeat == 1) {
        if (auto refusal = CheckOneTime(in, now)) {
            res.message = *refusal;
            return res;
        }
    }
    const TaskFields fields = BuildFields(kind, in);
    const bool isNew = IsNewTask(kind, in.windowTitle);

    // An error in the duplicate query is reported as Failed with the system's text as detail. A
    // non-empty result is a plain refusal.
    if (isNew) {
        try {
            dm.ADO1.Close();
            dm.ADO1.SetSQL(Statements::DuplicateTitle(kind.kind(), in.title));
            dm.ADO1.Open();
        } catch (const EDatabaseError &e) {
            dm.ADO1.Close();
            res.outcome = SaveResult::Failed;
            res.message = EditorText::CheckFailed;
            res.detail = QString::fromStdString(e.what());
            return res;
        }
        if (!dm.ADO1.IsEmpty()) {
            dm.ADO1.Close();
            res.message = EditorText::DuplicateTitle;
            return res;
        }
    }

    // ADO1 is closed before it is given the insert or update statement.
    dm.ADO1.Close();
    // The message is chosen in this priority: a vanished database file, then a read-only database,
    // then the generic insert or update failure.
    const auto failed = [&](bool readOnly) {
        // Rolled back: bring the lists back in line with the table as it stands.
        bestEffort(hooks.AddMaingrid);
        bestEffort(hooks.ReloadTab);
        res.outcome = SaveResult::Failed;
        if (!QFileInfo::exists(dm.ADOConnection1.databaseFile()))
            res.message = EditorText::MissingDatabase(dm.ADOConnection1.databaseFile());
        else if (readOnly)
            res.message = EditorText::ReadOnlyDatabase(dm.ADOConnection1.databaseFile());
        else
            res.message = isNew ? EditorText::InsertFailed : EditorText::UpdateFailed;
    };
    try {
        // Both hooks run inside the transaction and unguarded, so a reload that throws rolls back
        // the write as well. Only after that do the guarded reloads in failed run.
        dm.ADOConnection1.InTransaction([&] {
            dm.ADO1.SetSQL(isNew ? Statements::InsertTask(kind.kind(), fields)
                                 : Statements::UpdateTask(kind.kind(), fields, in.id));
            dm.ADO1.ExecSQL();
            if (hooks.AddMaingrid)
                hooks.AddMaingrid();
            if (hooks.ReloadTab)
                hooks.ReloadTab();
        });
        res.outcome = SaveResult::Saved;
    } catch (const EDatabaseError &e) {
        failed(e.readOnly());
        res.detail = QString::fromStdString(e.what());
    } catch (...) {
        failed(false);
    }
    // Every path that reached the write closes ADO1 here, whether it saved or failed.
    dm.ADO1.Close();
    return res;
}

// The braces fill TaskRecord by position, so this order must match its members: tasktimetype lands
// in calendar and Exetype in exetype.
TaskRecord RecordFromRowSet(const TRowSet &rs)
{
    auto f = [&](const char *name) { return rs.FieldAsString(QString::fromLatin1(name)); };
    return {f("id"), f("taskname"), f("taskmemo"), f("taskdate"), f("tasktemptime"), f("tasktimetype"),
            f("xhtype"), f("Exetype")};
}

TaskRecord RecordFromQuery(TQuery &q)
{
    auto f = [&](const char *name) {
        const int i = q.FieldIndex(QString::fromLatin1(name));
        // A field the query lacks reads as an empty string instead of being looked up by an index
        // below zero.
        return i < 0 ? QString() : q.FieldAsString(i);
    };
    return {f("id"), f("taskname"), f("taskmemo"), f("taskdate"), f("tasktemptime"), f("tasktimetype"),
            f("xhtype"), f("Exetype")};
}

// The text is trimmed, so " 3 " gives 3. Non-numbers and values outside 1..last give 0; with last
// 6, "7" and "x" both give 0.
static int codeIn(const QString &text, int last)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok && v >= 1 && v <= last ? v : 0;
}

LoadResult ReadRecord(const TaskRecord &r)
{
    LoadResult res;
    const bool lunar = r.calendar == Vocab::CalendarLunar;
    std::optional<QDate> date;
    std::optional<DateCn::LunarDate> lunarDate;
    if (lunar) {
        // The lunar pick gets the stored numbers and leap mark; the picker the solar day
        // of the same numbers, or a near day where there is none (2-30).
        lunarDate = ParseLunarPick(r.date);
        if (lunarDate)
            date = QDate(lunarDate->year, lunarDate->month, 1).addDays(lunarDate->day - 1);
    }
    // A lunar task whose text is not in the lunar form falls back to the solar form. Its lunarDate
    // then takes that date's numbers as an ordinary month.
    if (!date)
        date = Vocab::ParseDateText(r.date);
    if (!date) {
        // The bad text is cut to 80 characters in the message.
        res.error = QStringLiteral("“%1”不是有效的日期").arg(r.date.left(80));
        return res;
    }
    const auto time = Vocab::ParseTimeText(r.time);
    if (!time) {
        res.error = QStringLiteral("“%1”不是有效的时间").arg(r.time.left(80));
        return res;
    }
    EditorValues v;
    v.id = r.id;
    v.title = r.title;
    v.memo = r.memo;
    v.date = *date;
    v.time = *time;
    v.lunar = lunar;
    if (lunar)
        v.lunarDate = lunarDate.value_or(DateCn::LunarDate{date->year(), date->month(), date->day(), false});
    v.repeat = codeIn(r.xhtype, 6);
    v.showMode = codeIn(r.exetype, 3);
    res.values = v;
    return res;
}

} // namespace TaskEditor
