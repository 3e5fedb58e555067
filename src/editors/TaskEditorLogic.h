#pragma once
// What an editor's 确定 decides and writes, without a window: the checks and their
// messages, the stored texts, the duplicate-title check, the insert or update, and
// the reloads that follow. Also the reading of a stored task back into editor values.
#include "calendar/DateCn.h"
#include "data/TaskStatements.h"
#include "editors/EditorKinds.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <functional>
#include <optional>

class TDataModule1;
class TQuery;
class TRowSet;

namespace EditorText {
inline const QString NotConnected = QStringLiteral("数据库连接失败!");
inline const QString EmptyTitle = QStringLiteral("任务名称不能为空");
inline const QString DatePassed = QStringLiteral("单次循环的闹钟日期必须大于现在日期");
inline const QString TimePassed = QStringLiteral("单次循环的闹钟时间必须大于现在时间");
inline const QString DuplicateTitle = QStringLiteral("已存在相同的任务标题");
inline const QString InsertFailed = QStringLiteral("新建任务失败请重试");
inline const QString UpdateFailed = QStringLiteral("修改任务失败请重试");
inline const QString CheckFailed = QStringLiteral("无法读取任务数据库，任务没有保存");
inline const QString LunarDayMissing = QStringLiteral("该农历日期不存在");
inline const QString LunarOutOfRange = QStringLiteral("农历日期超出支持范围（1901–2100）");
// Retrying cannot help: said instead of the two above when the database refuses writes.
QString ReadOnlyDatabase(const QString &databaseFile);
// The file was removed while the program ran (the system then reports it read-only).
QString MissingDatabase(const QString &databaseFile);
} // namespace EditorText

namespace TaskEditor {

// What the dialog holds when 确定 is pressed.
struct EditorInput {
    QString windowTitle; // decides new or change
    QString id;          // Edit1
    QString title;       // sEdit1
    QString content;     // Memo1, or the program path
    QDate date;          // AdvDateTimePicker1
    QTime time;          // AdvDateTimePicker2
    bool lunar = false;  // sCheckBox1
    int repeat = 1;      // 1..6, the selected recurrence button
    int showMode = 1;    // 1..3, program tasks only
    // The lunar pick as numbers, since it may be a day no solar date has (2-30), and
    // whether it lies in the leap month (the 闰 box); year 0: the numbers of date.
    DateCn::LunarDate lunarDate;
};

QString CalendarWord(bool lunar);
// The tasktime display text of a recurrence code 1..6 (empty for any other code).
QString DisplayText(int repeat, const QDate &date, const QTime &time);
TaskFields BuildFields(const EditorKind &kind, const EditorInput &in);
bool IsNewTask(const EditorKind &kind, const QString &windowTitle);

// The lunar pick of an input: its lunarDate, or the numbers of its date.
DateCn::LunarDate LunarPick(const EditorInput &in);
// A lunar pick as stored, "yyyy-MM-dd" ("yyyy-MML-dd" in a leap month); and read back
// from exactly that form.
QString LunarPickText(const DateCn::LunarDate &d);
// The moment a new task is preset to: the next whole hour (tomorrow's first after 23:00),
// so that a one-shot task can be saved as first shown.
QDateTime NewTaskMoment(const QDateTime &now);
std::optional<DateCn::LunarDate> ParseLunarPick(const QString &text);

// A lunar year, month and day (leap or ordinary month): why it cannot be saved, or empty
// when that day exists within the lunar table.
std::optional<QString> CheckLunarDate(const DateCn::LunarDate &d);
// Whether the 闰 box is offered for a lunar year and month: that year has that leap month.
bool LeapOffered(int lunarYear, int month);
std::optional<QString> CheckLunarDate(const QDate &date); // its numbers read as lunar

// The one-time test against today. A lunar pick is read as a lunar year, month and day
// and compared through the solar day it falls on, so a day in a leap month that repeats
// its month counts after the ordinary month. Empty when the pick passes; a lunar pick
// that CheckLunarDate refuses is refused with that message.
std::optional<QString> CheckOneTime(bool lunar, const QDate &date, const QTime &time, const QDateTime &now);
std::optional<QString> CheckOneTime(const EditorInput &in, const QDateTime &now);

// The line beside the editor's date: with 农历 ticked, the pick in lunar words and the
// solar day it falls on ("农历二〇二六年冬月初四 · 公历 2026-12-12"), or why it cannot be
// saved; else the lunar words of the solar pick (empty outside the table). Either way
// " · " + the solar term follows on the day of one ("… · 公历 2026-12-07 · 大雪").
QString DateLabelText(bool lunar, const QDate &date);
QString LunarLabelText(const DateCn::LunarDate &pick);

struct SaveHooks {
    std::function<void()> AddMaingrid; // reload the active task list
    std::function<void()> ReloadTab;   // the kind's tab reload
};

struct SaveResult {
    enum Outcome { Saved, Refused, Failed };
    Outcome outcome = Refused;
    QString message;         // shown in a message box unless Saved
    QString detail;          // the system's own words on a failure, shown only as the box's detail
    bool focusTitle = false; // move the keyboard focus to the title box
    bool saved() const { return outcome == Saved; }
};

// The whole save. The write and its reloads land together or not at all; ADO1 is closed
// at the end whatever happened.
SaveResult Save(TDataModule1 &dm, const EditorKind &kind, const EditorInput &in, const QDateTime &now,
                const SaveHooks &hooks);

// A stored task as texts, from a tab's row set or from a query.
struct TaskRecord {
    QString id, title, memo, date, time, calendar, xhtype, exetype;
};
TaskRecord RecordFromRowSet(const TRowSet &rs); // the current row
TaskRecord RecordFromQuery(TQuery &q);          // the current row

// A stored task as editor values. A recurrence or show-mode code that is no number 1..6
// (1..3) is 0: it selects no button.
struct EditorValues {
    QString id, title, memo;
    QDate date;
    QTime time;
    bool lunar = false;
    int repeat = 0;
    int showMode = 0;
    DateCn::LunarDate lunarDate; // a lunar task's stored date as numbers (it may be 2-30)
};
struct LoadResult {
    std::optional<EditorValues> values;
    QString error; // why a stored text cannot be read, when values is empty
};
LoadResult ReadRecord(const TaskRecord &r);

} // namespace TaskEditor
