/*
 * Exercises the task-editor logic through its free functions. DisplayText and BuildFields turn an
 * EditorInput into stored column texts. CheckOneTime, CheckLunarDate and DateLabelText judge and
 * describe a picked day. Save runs the checks and writes to a TestDatabase, and ReadRecord parses
 * a stored row back. Most tests walk a table of cases, each naming its input and the text or
 * message it expects. The save tests share one fixed moment and build inputs with newInput, whose
 * window-title caption decides between inserting a new task and changing the one named by its id.
 */
#include "calendar/DateCn.h"
#include "data/DataUnit.h"
#include "data/TaskVocabulary.h"
#include "editors/TaskEditorLogic.h"
#include "support/TestContext.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace TaskEditor;

namespace {

// Turns a u"" literal into a QString; the case tables hold their expected texts as char16_t
// pointers and compare them through this.
QString S(const char16_t *s) { return QString::fromUtf16(s); }

// Callers pass only Vocab tab indices, which the kinds table test shows forIndex maps to an entry;
// index 5 gives null.
const EditorKind &kindOf(int index) { return *EditorKinds::forIndex(index); }
const EditorKind &Alarm() { return kindOf(Vocab::TabAlarm); }

// Fixed reference moment for the save tests, 2026-12-11 at 10:30: a task at 11:00 that day lies
// half an hour ahead, and one at 10:29 has passed.
const QDateTime Now(QDate(2026, 12, 11), QTime(10, 30, 0)); // a Friday

// The window title is the kind's new-task caption, which IsNewTask reads as an insert. The date
// and 11:00 time lie ahead of Now, so a one-time save passes the time checks unless a test moves
// them.
EditorInput newInput(const EditorKind &k, const QString &title = QStringLiteral("起床"))
{
    EditorInput in;
    in.windowTitle = k.newCaption();
    in.title = title;
    in.content = QStringLiteral("内容");
    in.date = Now.date();
    in.time = QTime(11, 0, 0);
    return in;
}

} // namespace

// DisplayText(code, date, time) gives the tasktime text. Code 1 shows the full date and seconds, 2
// only minutes and seconds, 4 the weekday of the date, 5 the unpadded day of the month and 6 a
// zero-padded month and day; 7 gives an empty text. For example, under code 4, 2026-12-13 names
// Sunday and the next day Monday.
TEST(TaskEditorTexts, DisplayTextForEveryRecurrence)
{
    struct Case {
        int code;
        QDate date;
        QTime time;
        const char16_t *text;
    } cases[] = {
        {1, QDate(2026, 12, 11), QTime(8, 5, 9), u"2026-12-11 08:05:09"},
        {2, QDate(2026, 12, 11), QTime(14, 30, 15), u"每小时 30:15"},
        {3, QDate(2026, 12, 11), QTime(7, 0, 0), u"每天 07:00:00"},
        {4, QDate(2026, 12, 13), QTime(7, 0, 0), u"每周日 07:00:00"},
        {4, QDate(2026, 12, 14), QTime(7, 0, 0), u"每周一 07:00:00"},
        {4, QDate(2026, 12, 9), QTime(7, 0, 0), u"每周三 07:00:00"},
        {4, QDate(2026, 12, 12), QTime(7, 0, 0), u"每周六 07:00:00"},
        {5, QDate(2026, 12, 5), QTime(7, 0, 0), u"每月5日 07:00:00"},
        {5, QDate(2026, 12, 25), QTime(7, 0, 0), u"每月25日 07:00:00"},
        {6, QDate(2026, 5, 3), QTime(7, 0, 0), u"每年05月03日 07:00:00"},
        {6, QDate(2026, 3, 5), QTime(23, 59, 59), u"每年03月05日 23:59:59"},
        {7, QDate(2026, 3, 5), QTime(1, 0, 0), u""},
    };
    // The failure output prints the code and date, since several rows share a code.
    for (const Case &c : cases)
        EXPECT_EQ(DisplayText(c.code, c.date, c.time), S(c.text)) << c.code << " " << c.date.toString().toStdString();
}

// BuildFields copies the input into stored texts. The calendar word comes from the lunar flag,
// xhtype from repeat, taskdate and tasktemptime from the picked date and time, and tasktime from
// the display rule. exetype is filled only for the program kind, and content is dropped for the
// shutdown kind.
TEST(TaskEditorTexts, FieldsPerKind)
{
    EditorInput in = newInput(Alarm());
    in.lunar = true;
    in.repeat = 3;
    in.showMode = 3;
    const TaskFields alarm = BuildFields(Alarm(), in);
    EXPECT_EQ(alarm.calendar, S(u"农历"));
    EXPECT_EQ(alarm.xhtype, QStringLiteral("3"));
    EXPECT_EQ(alarm.tasktime, S(u"每天 11:00:00"));
    EXPECT_EQ(alarm.taskdate, QStringLiteral("2026-12-11"));
    EXPECT_EQ(alarm.tasktemptime, QStringLiteral("11:00:00"));
    EXPECT_EQ(alarm.content, S(u"内容"));
    EXPECT_TRUE(alarm.exetype.isEmpty());
    // showMode 3 becomes exetype "3" only for the program kind; the alarm built above leaves it
    // empty.
    EXPECT_EQ(BuildFields(kindOf(Vocab::TabProgram), in).exetype, QStringLiteral("3"));
    EXPECT_TRUE(BuildFields(kindOf(Vocab::TabShutdown), in).content.isEmpty());
    in.lunar = false;
    EXPECT_EQ(BuildFields(Alarm(), in).calendar, S(u"阳历"));

    // Weekly: the weekday of the day the task falls on. Lunar 2020-04-15 is Thursday
    // 2020-05-07; read as a solar date, 2020-04-15 is a Wednesday.
    in.repeat = 4;
    in.date = QDate(2020, 4, 15);
    in.time = QTime(7, 0);
    EXPECT_EQ(BuildFields(Alarm(), in).tasktime, S(u"每周三 07:00:00"));
    in.lunar = true;
    EXPECT_EQ(BuildFields(Alarm(), in).tasktime, S(u"每周四 07:00:00"));
    EXPECT_EQ(BuildFields(Alarm(), in).taskdate, QStringLiteral("2020-04-15")); // stored as picked
}

// CheckOneTime(lunar, picked, time, now) returns nothing while the pick is still ahead and a
// message otherwise. The date is judged first, so yesterday at 23:00 gives the date message, not
// the time one. A time equal to now passes. For a lunar pick the QDate holds lunar year, month and
// day, and these are compared with the lunar day of now: the 2011-11-13 rows compare against lunar
// 10-18.
TEST(TaskEditorOneTime, SolarAndLunarReferenceDay)
{
    struct Case {
        bool lunar;
        QDateTime now;
        QDate picked;
        QTime time;
        const char16_t *message; // nullptr: passes
    } cases[] = {
        // solar: today a minute ahead or behind, yesterday, tomorrow earlier in the day
        {false, Now, Now.date(), QTime(10, 31, 0), nullptr},
        {false, Now, Now.date(), QTime(10, 30, 0), nullptr},
        {false, Now, Now.date(), QTime(10, 29, 0), u"单次循环的闹钟时间必须大于现在时间"},
        {false, Now, Now.date().addDays(-1), QTime(23, 0, 0), u"单次循环的闹钟日期必须大于现在日期"},
        {false, Now, Now.date().addDays(1), QTime(0, 0, 0), nullptr},
        // 13 Nov 2011 is lunar 10-18
        {true, QDateTime(QDate(2011, 11, 13), QTime(12, 0)), QDate(2011, 10, 17), QTime(23, 0), u"单次循环的闹钟日期必须大于现在日期"},
        {true, QDateTime(QDate(2011, 11, 13), QTime(12, 0)), QDate(2011, 10, 18), QTime(13, 0), nullptr},
        {true, QDateTime(QDate(2011, 11, 13), QTime(12, 0)), QDate(2011, 10, 18), QTime(11, 0), u"单次循环的闹钟时间必须大于现在时间"},
        {true, QDateTime(QDate(2011, 11, 13), QTime(12, 0)), QDate(2011, 10, 19), QTime(0, 0), nullptr},
        {true, QDateTime(QDate(2011, 11, 13), QTime(12, 0)), QDate(2011, 11, 13), QTime(0, 0), nullptr},
        // 10 Jan 2012 is lunar 2011-12-17: a lunar pick's year is the lunar year
        {true, QDateTime(QDate(2012, 1, 10), QTime(12, 0)), QDate(2012, 12, 20), QTime(0, 0), nullptr},
        {true, QDateTime(QDate(2012, 1, 10), QTime(12, 0)), QDate(2011, 12, 20), QTime(0, 0), nullptr},
        {true, QDateTime(QDate(2012, 1, 10), QTime(12, 0)), QDate(2011, 12, 16), QTime(23, 0), u"单次循环的闹钟日期必须大于现在日期"},
        // 30 Mar 2014 is lunar 2-30, which no solar date has
        {true, QDateTime(QDate(2014, 3, 30), QTime(12, 0)), QDate(2014, 2, 28), QTime(23, 0), u"单次循环的闹钟日期必须大于现在日期"},
        {true, QDateTime(QDate(2014, 3, 30), QTime(12, 0)), QDate(2014, 3, 1), QTime(0, 0), nullptr},
        // 6 Jun 2020 is in the leap 4th month: the ordinary 4th month has passed
        {true, QDateTime(QDate(2020, 6, 6), QTime(12, 0)), QDate(2020, 4, 20), QTime(0, 0), u"单次循环的闹钟日期必须大于现在日期"},
        {true, QDateTime(QDate(2020, 6, 6), QTime(12, 0)), QDate(2020, 5, 1), QTime(0, 0), nullptr},
        // a day the lunar month lacks, and one beyond the table
        {true, QDateTime(QDate(2013, 1, 1), QTime(12, 0)), QDate(2014, 1, 30), QTime(0, 0), u"该农历日期不存在"},
        {true, QDateTime(QDate(2013, 1, 1), QTime(12, 0)), QDate(2051, 1, 1), QTime(0, 0), nullptr},
        {true, QDateTime(QDate(2013, 1, 1), QTime(12, 0)), QDate(2100, 12, 2), QTime(0, 0), u"农历日期超出支持范围（1901–2100）"},
        {true, QDateTime(QDate(2013, 1, 1), QTime(12, 0)), QDate(2101, 1, 1), QTime(0, 0), u"农历日期超出支持范围（1901–2100）"},
    };
    for (const Case &c : cases) {
        const auto r = CheckOneTime(c.lunar, c.picked, c.time, c.now);
        // value_or turns a passing result into a marker text, so an unexpected pass shows up as a
        // mismatch in the failure output.
        if (c.message)
            EXPECT_EQ(r.value_or(QStringLiteral("<passes>")), S(c.message)) << c.picked.toString().toStdString();
        else
            EXPECT_FALSE(r) << c.picked.toString().toStdString() << " " << r.value_or(QString()).toStdString();
    }
}

TEST(TaskEditorOneTime, EveryLunarDayOfAYearComparesByTheDayItFallsOn)
{
    // Lunar 2-29 in a solar year without 29 February, 2-30, leap months: none of them
    // is in the way; a day of the next lunar year always lies ahead, one of the last behind.
    for (QDate d(2014, 1, 1); d.year() == 2014; d = d.addDays(1)) {
        const QDateTime now(d, QTime(12, 0));
        // The lunar year of d, not its solar year: for 2014 days before the lunar new year this is
        // 2013, so the two picks bracket the right year.
        const int lunarYear = DateCn::LunarDateOf(d)->year;
        EXPECT_FALSE(CheckOneTime(true, QDate(lunarYear + 1, 1, 1), QTime(0, 0), now)) << d.toString().toStdString();
        EXPECT_EQ(CheckOneTime(true, QDate(lunarYear - 1, 12, 1), QTime(0, 0), now), EditorText::DatePassed)
            << d.toString().toStdString();
    }
    // Outside the table no day is ahead or behind: the pick is refused for its range.
    EXPECT_EQ(CheckOneTime(true, QDate(2101, 1, 1), QTime(0, 0), QDateTime(QDate(2101, 1, 1), QTime(0, 0))),
              EditorText::LunarOutOfRange);
}

// DateLabelText(lunar, picked) describes a pick. A lunar pick shows the lunar date in Chinese
// numerals and then the solar date it falls on. A solar pick shows only the lunar date of that
// day, with a leap mark where there is one. A solar term falling on the day is appended. A lunar
// pick that CheckLunarDate refuses shows the refusal as its label. The rows span lunar 1900-11-11
// (solar 1901-01-01) to lunar 2100-12-01 (solar 2100-12-31), and a solar day past that gives an
// empty label.
TEST(TaskEditorLunar, DatesThatCannotBeSavedAndTheLabel)
{
    struct Case {
        bool lunar;
        QDate picked;
        const char16_t *check; // CheckLunarDate, nullptr: passes (lunar rows only)
        const char16_t *label;
    } cases[] = {
        {true, QDate(2026, 11, 4), nullptr, u"农历二〇二六年冬月初四 · 公历 2026-12-12"},
        {true, QDate(2014, 2, 28), nullptr, u"农历二〇一四年二月廿八 · 公历 2014-03-28"},
        {true, QDate(2012, 12, 17), nullptr, u"农历二〇一二年腊月十七 · 公历 2013-01-28"},
        {true, QDate(1900, 11, 11), nullptr, u"农历一九〇〇年冬月十一 · 公历 1901-01-01"},
        {true, QDate(2014, 1, 30), u"该农历日期不存在", u"该农历日期不存在"},
        {true, QDate(1900, 11, 10), u"农历日期超出支持范围（1901–2100）", u"农历日期超出支持范围（1901–2100）"},
        {true, QDate(2050, 11, 19), nullptr, u"农历二〇五〇年冬月十九 · 公历 2051-01-01"},
        {true, QDate(2100, 12, 1), nullptr, u"农历二一〇〇年腊月初一 · 公历 2100-12-31"},
        {true, QDate(2100, 12, 2), u"农历日期超出支持范围（1901–2100）", u"农历日期超出支持范围（1901–2100）"},
        {true, QDate(2101, 1, 1), u"农历日期超出支持范围（1901–2100）", u"农历日期超出支持范围（1901–2100）"},
        // the day of a solar term names it
        {true, QDate(2026, 10, 29), nullptr, u"农历二〇二六年十月廿九 · 公历 2026-12-07 · 大雪"},
        {true, QDate(2100, 11, 22), nullptr, u"农历二一〇〇年冬月廿二 · 公历 2100-12-22 · 冬至"},
        {false, QDate(2026, 12, 7), nullptr, u"农历二〇二六年十月廿九 · 大雪"},
        {false, QDate(2026, 12, 12), nullptr, u"农历二〇二六年冬月初四"},
        {false, QDate(2020, 6, 6), nullptr, u"农历二〇二〇年闰四月十五"},
        {false, QDate(2012, 1, 10), nullptr, u"农历二〇一一年腊月十七"},
        {false, QDate(2101, 1, 1), nullptr, u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picked.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(DateLabelText(c.lunar, c.picked), S(c.label));
        // CheckLunarDate takes lunar numbers, so only the lunar rows are checked against it.
        if (c.lunar) {
            EXPECT_EQ(CheckLunarDate(c.picked).value_or(QStringLiteral("<passes>")),
                      c.check ? S(c.check) : QStringLiteral("<passes>"));
        }
    }
}

// Day 30 of a 29-day lunar month is refused for one-time and weekly repeats, which need a real
// solar day. Monthly and yearly repeats accept it, while day 31 is refused even yearly. Three of
// the six rows are saved, which is the final count.
TEST(TaskEditorSave, LunarDay30OfAShortMonthIsRefusedOnceButKeptMonthlyAndYearly)
{
    // lunar 2014 month 1 has 29 days; month 13 never exists
    struct Case {
        int repeat;
        QDate picked;
        const char16_t *refusal; // nullptr: saved
    } cases[] = {
        {1, QDate(2014, 1, 30), u"该农历日期不存在"},
        {4, QDate(2014, 1, 30), u"该农历日期不存在"}, // weekly: needs the solar day it names
        {5, QDate(2014, 1, 30), nullptr},              // falls due on each month's last day
        {6, QDate(2014, 1, 30), nullptr},              // 除夕-like: the month's last day
        {6, QDate(2014, 1, 31), u"该农历日期不存在"},
        {1, QDate(2014, 2, 28), nullptr},
    };
    TestDatabase db;
    int saved = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.repeat);
        // Numbered titles keep the rows from being refused as duplicates of each other.
        EditorInput in = newInput(Alarm(), QStringLiteral("农历%1").arg(++saved));
        in.lunar = true;
        in.repeat = c.repeat;
        in.date = c.picked;
        // Now is 2013-01-01, so every 2014 pick lies ahead and only the lunar-date check can
        // refuse a row.
        const SaveResult r = Save(db.dm, Alarm(), in, QDateTime(QDate(2013, 1, 1), QTime(9, 0)), {});
        EXPECT_EQ(r.message, c.refusal ? S(c.refusal) : QString());
        EXPECT_EQ(r.saved(), c.refusal == nullptr);
    }
    EXPECT_EQ(db.count(), 3);
}

// Save runs its checks in a fixed order, and the first failing check gives the message:
// connection, then title, then time and date for a one-time task. None of the refusals writes a
// row or calls a hook.
TEST(TaskEditorSave, ChecksInOrderWithTheirMessages)
{
    TestDatabase db;
    int reloads = 0;
    // Both hooks bump one counter, so a successful save that calls each hook once counts 2.
    SaveHooks hooks{[&] { ++reloads; }, [&] { ++reloads; }};

    // A module that never connected is refused before the empty title is looked at.
    TDataModule1 closed; // never connected
    EXPECT_EQ(Save(closed, Alarm(), newInput(Alarm(), QString()), Now, hooks).message, EditorText::NotConnected);

    SaveResult r = Save(db.dm, Alarm(), newInput(Alarm(), QString()), Now, hooks);
    EXPECT_EQ(r.message, EditorText::EmptyTitle);
    EXPECT_TRUE(r.focusTitle);

    EditorInput past = newInput(Alarm());
    past.time = QTime(10, 29, 59);
    // One second before Now on the same day already counts as passed.
    EXPECT_EQ(Save(db.dm, Alarm(), past, Now, hooks).message, EditorText::TimePassed);
    past.date = Now.date().addDays(-1);
    // Moving only the date to yesterday switches the message to DatePassed, because the date is
    // judged before the time.
    EXPECT_EQ(Save(db.dm, Alarm(), past, Now, hooks).message, EditorText::DatePassed);
    EXPECT_EQ(db.count(), 0);
    EXPECT_EQ(reloads, 0);

    past.repeat = 3; // recurring tasks skip the date and time tests
    r = Save(db.dm, Alarm(), past, Now, hooks);
    EXPECT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(reloads, 2);
    // Save is expected to leave ADO1 inactive after it finishes; the duplicate and failure tests
    // check the same after refusals.
    EXPECT_FALSE(db.dm.ADO1.Active());

    // Only an empty title is refused: three spaces pass the check and are stored untrimmed.
    EditorInput blanks = newInput(Alarm(), QStringLiteral("   "));
    EXPECT_TRUE(Save(db.dm, Alarm(), blanks, Now, hooks).saved());
    EXPECT_EQ(db.field(db.lastId(), "taskname").toString(), QStringLiteral("   "));
}

// Saves the same lunar monthly input once per kind and reads the columns back. tasktype comes from
// the kind, stype starts at "0", taskmemo is NULL only for the shutdown kind, and Exetype is NULL
// for all kinds but the program kind, which stores showMode.
TEST(TaskEditorSave, InsertWritesEachKindsColumns)
{
    TestDatabase db;
    for (const EditorKind *k = EditorKinds::begin(); k != EditorKinds::end(); ++k) {
        EditorInput in = newInput(*k, QStringLiteral("同名"));
        in.repeat = 5;
        in.lunar = true;
        in.showMode = 2;
        in.date = QDate(2027, 2, 5);
        in.time = QTime(6, 7, 8);
        ASSERT_TRUE(Save(db.dm, *k, in, Now, {}).saved()) << k->className; // same title, other kind: accepted
        const qint64 id = db.lastId();
        EXPECT_EQ(db.field(id, "tasktype").toString(), k->kind());
        EXPECT_EQ(db.field(id, "taskname").toString(), QStringLiteral("同名"));
        EXPECT_EQ(db.field(id, "taskdate").toString(), QStringLiteral("2027-02-05"));
        EXPECT_EQ(db.field(id, "tasktemptime").toString(), QStringLiteral("06:07:08"));
        EXPECT_EQ(db.field(id, "tasktime").toString(), S(u"每月5日 06:07:08"));
        EXPECT_EQ(db.field(id, "tasktimetype").toString(), S(u"农历"));
        EXPECT_EQ(db.field(id, "xhtype").toString(), QStringLiteral("5"));
        EXPECT_EQ(db.field(id, "stype").toString(), QStringLiteral("0"));
        // The kind's content row decides which optional columns it writes.
        const bool program = k->content == EditorContentRow::ProgramPath;
        const bool shutdown = k->content == EditorContentRow::None;
        EXPECT_EQ(db.field(id, "taskmemo").isNull(), shutdown) << k->className;
        if (!shutdown) {
            EXPECT_EQ(db.field(id, "taskmemo").toString(), S(u"内容"));
        }
        EXPECT_EQ(db.field(id, "Exetype").isNull(), !program) << k->className;
        if (program) {
            EXPECT_EQ(db.field(id, "Exetype").toString(), QStringLiteral("2"));
        }
    }
    // One row per kind: the table holds five kinds, indices 0 to 4.
    EXPECT_EQ(db.count(), 5);
}

// Seeds each kind with an active task and a finished one (stype "1"), then checks that only the
// active title is refused. Per kind, two seeded rows plus the trailing-space title and the first
// reuse of the finished title are written, and two duplicates are refused: 5 kinds × 4 rows gives
// the 20 counted below.
TEST(TaskEditorSave, DuplicateTitleIsRefusedAmongActiveTasksOfTheKindOnly)
{
    TestDatabase db;
    for (const EditorKind *k = EditorKinds::begin(); k != EditorKinds::end(); ++k) {
        TestTask active;
        active.kind = k->kind();
        // The apostrophe makes the duplicate search handle a quote inside the title.
        active.title = QStringLiteral("旧'任务");
        InsertTestTask(db.dm, active);
        TestTask finished = active;
        finished.title = S(u"交水费");
        finished.stype = QStringLiteral("1");
        InsertTestTask(db.dm, finished);
    }
    for (const EditorKind *k = EditorKinds::begin(); k != EditorKinds::end(); ++k) {
        const SaveResult r = Save(db.dm, *k, newInput(*k, QStringLiteral("旧'任务")), Now, {});
        EXPECT_EQ(r.message, EditorText::DuplicateTitle) << k->className;
        EXPECT_FALSE(db.dm.ADO1.Active());
        // A trailing space makes a different title: titles are compared as stored, not trimmed.
        EXPECT_TRUE(Save(db.dm, *k, newInput(*k, QStringLiteral("旧'任务 ")), Now, {}).saved());
        // A finished task's title can be used again, once: the new one is active.
        EXPECT_TRUE(Save(db.dm, *k, newInput(*k, S(u"交水费")), Now, {}).saved()) << k->className;
        // The reused title is now active too, so the next attempt is refused.
        EXPECT_EQ(Save(db.dm, *k, newInput(*k, S(u"交水费")), Now, {}).message, EditorText::DuplicateTitle);
    }
    EXPECT_EQ(db.count(), 20);
    // A change may take the title of another task of its kind.
    TestTask other;
    other.title = QStringLiteral("甲");
    const qint64 id = InsertTestTask(db.dm, other);
    // The change caption and the inserted row's id make Save update that row. The duplicate
    // refusal does not stop it, even though an active alarm already has this title.
    EditorInput change = newInput(Alarm(), QStringLiteral("旧'任务"));
    change.windowTitle = Alarm().changeCaption();
    change.id = QString::number(id);
    EXPECT_TRUE(Save(db.dm, Alarm(), change, Now, {}).saved());
    EXPECT_EQ(db.field(id, "taskname").toString(), QStringLiteral("旧'任务"));
}

// Changing a task rewrites its texts and sets stype back to "0", so a finished task becomes active
// again. Content and Exetype are written only where the kind has them: the program kind overwrites
// Exetype from showMode 3, the shutdown kind leaves taskmemo as it was, and the other kinds leave
// Exetype untouched.
TEST(TaskEditorSave, ChangeUpdatesAndReactivates)
{
    TestDatabase db;
    struct Case {
        int kind;
        QString memoAfter;    // what taskmemo reads after the change
        QString exetypeAfter; // and Exetype
    } cases[] = {
        {Vocab::TabAlarm, S(u"新内容"), QStringLiteral("keep")},
        {Vocab::TabSchedule, S(u"新内容"), QStringLiteral("keep")},
        {Vocab::TabCountdown, S(u"新内容"), QStringLiteral("keep")},
        {Vocab::TabProgram, S(u"新内容"), QStringLiteral("3")},
        {Vocab::TabShutdown, S(u"旧内容"), QStringLiteral("keep")}, // the shutdown editor never writes content
    };
    for (const Case &c : cases) {
        const EditorKind &k = kindOf(c.kind);
        TestTask t;
        t.kind = k.kind();
        t.title = QStringLiteral("旧");
        t.memo = S(u"旧内容");
        t.stype = QStringLiteral("1");
        // Marker value that only a column Save does not write keeps.
        t.exetype = QStringLiteral("keep");
        const qint64 id = InsertTestTask(db.dm, t);
        EditorInput in = newInput(k, QStringLiteral("新"));
        in.windowTitle = k.changeCaption();
        in.id = QString::number(id);
        in.content = S(u"新内容");
        in.repeat = 6;
        in.showMode = 3;
        in.date = QDate(2027, 5, 3);
        ASSERT_TRUE(Save(db.dm, k, in, Now, {}).saved()) << k.className;
        EXPECT_EQ(db.field(id, "taskname").toString(), QStringLiteral("新"));
        EXPECT_EQ(db.field(id, "stype").toString(), QStringLiteral("0"));
        EXPECT_EQ(db.field(id, "tasktype").toString(), k.kind());
        EXPECT_EQ(db.field(id, "tasktime").toString(), S(u"每年05月03日 11:00:00"));
        EXPECT_EQ(db.field(id, "xhtype").toString(), QStringLiteral("6"));
        EXPECT_EQ(db.field(id, "taskmemo").toString(), c.memoAfter) << k.className;
        EXPECT_EQ(db.field(id, "Exetype").toString(), c.exetypeAfter) << k.className;
    }
    // All five changes updated rows in place; none added a row.
    EXPECT_EQ(db.count(), 5);
}

TEST(TaskEditorSave, FailuresWriteNothingAndSayWhich)
{
    TestDatabase db;
    // A reload that fails takes the write back with it.
    int afterRollback = 0;
    // failReload makes the second hook throw EDatabaseError once and then clears itself, so the
    // reload after the rollback runs through.
    bool failReload = true;
    SaveHooks failing{[&] { ++afterRollback; }, [&] {
                          if (failReload) {
                              failReload = false;
                              throw EDatabaseError("reload failed");
                          }
                      }};
    // The insert is rolled back and reported as InsertFailed. afterRollback reaching 2 means the
    // first hook ran both with the write and again in the reload after the rollback.
    SaveResult r = Save(db.dm, Alarm(), newInput(Alarm()), Now, failing);
    EXPECT_EQ(r.outcome, SaveResult::Failed);
    EXPECT_EQ(r.message, EditorText::InsertFailed);
    EXPECT_EQ(db.count(), 0);
    EXPECT_EQ(afterRollback, 2); // the lists are loaded again from the table as it stands
    EXPECT_FALSE(db.dm.ADO1.Active());

    // A key that is no number, and a change whose reload fails.
    EditorInput change = newInput(Alarm());
    change.windowTitle = QStringLiteral("修改闹钟任务");
    change.id = QStringLiteral("1 or 1=1");
    EXPECT_EQ(Save(db.dm, Alarm(), change, Now, {}).message, EditorText::UpdateFailed);
    const qint64 id = InsertTestTask(db.dm, TestTask{});
    change.id = QString::number(id);
    failReload = true;
    EXPECT_EQ(Save(db.dm, Alarm(), change, Now, failing).message, EditorText::UpdateFailed);
    // The change went back with the failed reload, so the seeded row keeps its title "t".
    EXPECT_EQ(db.field(id, "taskname").toString(), QStringLiteral("t"));

    // The duplicate check itself failing ends the save: said in Chinese, SQLite's own
    // words only as the detail.
    QSqlQuery(db.sql()).exec(QStringLiteral("alter table Task rename to Gone"));
    r = Save(db.dm, Alarm(), newInput(Alarm()), Now, {});
    EXPECT_EQ(r.outcome, SaveResult::Failed);
    EXPECT_EQ(r.message, EditorText::CheckFailed);
    EXPECT_TRUE(r.detail.contains(QStringLiteral("Task"))) << r.detail.toStdString();
    EXPECT_FALSE(db.dm.ADO1.Active());
    // the write failing: its words go to the detail too
    QSqlQuery(db.sql()).exec(QStringLiteral("alter table Gone rename to Task"));
    failReload = true;
    r = Save(db.dm, Alarm(), newInput(Alarm(), QStringLiteral("又一个")), Now, failing);
    EXPECT_EQ(r.message, EditorText::InsertFailed);
    EXPECT_FALSE(r.detail.isEmpty());
}

TEST(TaskEditorSave, AReadOnlyDatabaseSaysSoInsteadOfAskingToRetry)
{
    TestDatabase db;
    const qint64 id = InsertTestTask(db.dm, TestTask{});
    // What SQLite answers for a file or folder the user cannot write (as root, permission
    // bits would not stop the write).
    ASSERT_TRUE(QSqlQuery(db.sql()).exec(QStringLiteral("pragma query_only = 1")));
    // The read-only message is followed by the database file's path, for both an insert and a
    // change.
    const QString want = S(u"任务数据库只读，无法保存：") + db.dir.databaseFile();
    EditorInput change = newInput(Alarm(), QStringLiteral("新名字"));
    change.windowTitle = Alarm().changeCaption();
    change.id = QString::number(id);
    for (const EditorInput &in : {newInput(Alarm(), QStringLiteral("新任务")), change}) {
        const SaveResult r = Save(db.dm, Alarm(), in, Now, {});
        EXPECT_EQ(r.outcome, SaveResult::Failed) << in.title.toStdString();
        EXPECT_EQ(r.message, want) << in.title.toStdString();
    }
    // Neither save wrote: the table still holds one row, and the seeded title is unchanged.
    EXPECT_EQ(db.count(), 1);
    EXPECT_EQ(db.field(id, "taskname").toString(), QStringLiteral("t"));

    // Writable again: the same save goes through.
    ASSERT_TRUE(QSqlQuery(db.sql()).exec(QStringLiteral("pragma query_only = 0")));
    EXPECT_TRUE(Save(db.dm, Alarm(), newInput(Alarm(), QStringLiteral("新任务")), Now, {}).saved());
}

TEST(TaskEditorSave, ADatabaseRemovedWhileTheProgramRunsIsCalledMissing)
{
    TestDatabase db;
    // The file is deleted while the test database stays set up; Save reports it by path as gone.
    ASSERT_TRUE(QFile::remove(db.dir.databaseFile()));
    const SaveResult r = Save(db.dm, Alarm(), newInput(Alarm(), QStringLiteral("新任务")), Now, {});
    EXPECT_EQ(r.outcome, SaveResult::Failed);
    EXPECT_EQ(r.message, S(u"任务数据库不见了：") + db.dir.databaseFile());
}

TEST(TaskEditorSave, LunarSavesOnEveryDay)
{
    TestDatabase db;
    // lunar 2-30 (30 Mar 2014) and the solar 29 Feb-less lunar 2-29 of another year
    QDate twoTwentyNine;
    // Finds the first 2013 day for which SolarToLunar returns 229, the day the comment above calls
    // lunar 2-29.
    for (QDate d(2013, 1, 1); d.year() == 2013 && !twoTwentyNine.isValid(); d = d.addDays(1))
        if (DateCn::SolarToLunar(d) == 229)
            twoTwentyNine = d;
    ASSERT_TRUE(twoTwentyNine.isValid());
    int n = 0;
    // With now on lunar 2-30 or 2-29, each repeat of a lunar 3-1 pick must save, so neither of
    // these odd days in now trips the checks.
    for (const QDate day : {QDate(2014, 3, 30), twoTwentyNine}) {
        const QDateTime now(day, QTime(9, 0));
        for (int repeat : {1, 3, 6}) {
            EditorInput in = newInput(Alarm(), QStringLiteral("农历%1").arg(++n));
            in.lunar = true;
            in.repeat = repeat;
            in.date = QDate(day.year(), 3, 1);
            const SaveResult r = Save(db.dm, Alarm(), in, now, {});
            EXPECT_TRUE(r.saved()) << day.toString().toStdString() << " " << r.message.toStdString();
        }
    }
}

// Quotes, backslashes, line breaks, characters outside the basic plane, a 10000-character title
// and SQL-like text are each stored and read back unchanged. Saving the same input again is
// refused as a duplicate, so the duplicate search matches these texts too.
TEST(TaskEditorSave, AwkwardTextsAreStoredUnchanged)
{
    TestDatabase db;
    const QString texts[] = {
        QStringLiteral("it's \"quoted\" ''"), QStringLiteral("back\\slash\\"), QStringLiteral("line1\nline2\r\nline3"),
        S(u"表情😀🎉"), QString(10000, QChar(u'长')), QStringLiteral("'); drop table Task; --"),
    };
    for (const QString &t : texts) {
        EditorInput in = newInput(Alarm(), t);
        in.content = t + t;
        ASSERT_TRUE(Save(db.dm, Alarm(), in, Now, {}).saved());
        const qint64 id = db.lastId();
        EXPECT_EQ(db.field(id, "taskname").toString(), t);
        EXPECT_EQ(db.field(id, "taskmemo").toString(), t + t);
        EXPECT_EQ(Save(db.dm, Alarm(), in, Now, {}).message, EditorText::DuplicateTitle);
    }
    EXPECT_EQ(db.count(), int(std::size(texts)));
}

TEST(TaskEditorLoad, ReadsStoredTextsOrSaysWhyNot)
{
    // A row with well-formed texts reads back as its date, time, lunar flag, repeat 4 and showMode
    // 2.
    TaskRecord r{QStringLiteral("7"), QStringLiteral("标题"), QStringLiteral("m"), QStringLiteral("2026-02-03"),
                 QStringLiteral("04:05:06"), S(u"农历"), QStringLiteral("4"), QStringLiteral("2")};
    LoadResult ok = ReadRecord(r);
    ASSERT_TRUE(ok.values);
    EXPECT_EQ(ok.values->date, QDate(2026, 2, 3));
    EXPECT_EQ(ok.values->time, QTime(4, 5, 6));
    EXPECT_TRUE(ok.values->lunar);
    EXPECT_EQ(ok.values->repeat, 4);
    EXPECT_EQ(ok.values->showMode, 2);

    struct Codes {
        const char *xhtype, *exetype;
        int repeat, showMode;
    } codes[] = {{"7", "4", 0, 0}, {"", "", 0, 0}, {"x", "1.5", 0, 0}, {" 6", "3", 6, 3}};
    for (const Codes &c : codes) {
        r.xhtype = QString::fromLatin1(c.xhtype);
        r.exetype = QString::fromLatin1(c.exetype);
        const LoadResult l = ReadRecord(r);
        ASSERT_TRUE(l.values);
        EXPECT_EQ(l.values->repeat, c.repeat) << c.xhtype;
        EXPECT_EQ(l.values->showMode, c.showMode) << c.exetype;
    }
    r.calendar = S(u"阳历");
    EXPECT_FALSE(ReadRecord(r).values->lunar);

    // Under the solar calendar word, a date that is not yyyy-MM-dd or names no real day, such as
    // 30 February, fails the whole read and leaves an error text.
    for (const char *badDate : {"2026/02/03", "", "2026-02-30", "昨天"}) {
        TaskRecord bad = r;
        bad.date = QString::fromUtf8(badDate);
        const LoadResult l = ReadRecord(bad);
        EXPECT_FALSE(l.values) << badDate;
        EXPECT_FALSE(l.error.isEmpty());
    }
    // Times must be a full in-range HH:mm:ss.
    for (const char *badTime : {"4:05", "25:00:00", ""}) {
        TaskRecord bad = r;
        bad.time = QString::fromLatin1(badTime);
        EXPECT_FALSE(ReadRecord(bad).values) << badTime;
    }

    // A lunar date is its own numbers: 2-30 reads back, other days as they are.
    r.calendar = S(u"农历");
    r.date = QStringLiteral("2014-02-30");
    LoadResult lunar = ReadRecord(r);
    ASSERT_TRUE(lunar.values);
    EXPECT_EQ(lunar.values->lunarDate, (DateCn::LunarDate{2014, 2, 30, false}));
    EXPECT_TRUE(lunar.values->date.isValid());
    r.date = QStringLiteral("2026-02-03");
    EXPECT_EQ(ReadRecord(r).values->lunarDate, (DateCn::LunarDate{2026, 2, 3, false}));
    // Lunar texts are still checked for shape and plain bounds: day 31, month 13 and an unpadded
    // month each fail.
    for (const char *badDate : {"2014-02-31", "2014-13-01", "2014-2-3"}) {
        r.date = QString::fromLatin1(badDate);
        EXPECT_FALSE(ReadRecord(r).values) << badDate;
    }
}

TEST(TaskEditorLunar, ADayNoSolarDateHasIsSavedAsItsNumbers)
{
    EditorInput in = newInput(Alarm(), QStringLiteral("二月三十"));
    in.lunar = true;
    in.lunarDate = {2014, 2, 30, false}; // 2014-03-30
    in.time = QTime(8, 0);
    // taskdate keeps the lunar numbers for every repeat, and so do the display texts, except
    // weekly, which names the weekday of the solar day the pick falls on, a Sunday.
    const struct {
        int repeat;
        const char16_t *display;
    } cases[] = {{1, u"2014-02-30 08:00:00"}, {4, u"每周日 08:00:00"}, {5, u"每月30日 08:00:00"}, {6, u"每年02月30日 08:00:00"}};
    for (const auto &c : cases) {
        in.repeat = c.repeat;
        const TaskFields f = BuildFields(Alarm(), in);
        EXPECT_EQ(f.taskdate, QStringLiteral("2014-02-30"));
        EXPECT_EQ(f.tasktime, S(c.display));
    }
    // 2014-03-29 lies before the solar day lunar 2-30 falls on, so the one-time pick passes; on
    // 2014-03-31 that day has passed.
    EXPECT_FALSE(CheckOneTime(in, QDateTime(QDate(2014, 3, 29), QTime(9, 0))));
    EXPECT_EQ(CheckOneTime(in, QDateTime(QDate(2014, 3, 31), QTime(7, 0))), EditorText::DatePassed);
    EXPECT_EQ(LunarLabelText(in.lunarDate), S(u"农历二〇一四年二月三十 · 公历 2014-03-30"));

    // In a year whose 2nd month has 29 days the same day does not exist.
    int shortYear = 0;
    // Searches for a later lunar year whose 2nd month has 29 days, in which the same pick names no
    // day.
    for (int y = 2015; y < 2040 && !shortYear; ++y)
        if (DateCn::LunarMonthDays(y, 2) == 29)
            shortYear = y;
    ASSERT_NE(shortYear, 0);
    in.lunarDate = {shortYear, 2, 30, false};
    EXPECT_EQ(CheckLunarDate(in.lunarDate), EditorText::LunarDayMissing);
    EXPECT_EQ(LunarLabelText(in.lunarDate), EditorText::LunarDayMissing);
    TestDatabase db;
    in.repeat = 1;
    // A one-time save needs the day to exist in that year.
    EXPECT_EQ(Save(db.dm, Alarm(), in, QDateTime(QDate(2014, 1, 1), QTime(9, 0)), {}).message, EditorText::LunarDayMissing);
    in.repeat = 6; // yearly: falls due on that month's last day in such years
    ASSERT_TRUE(Save(db.dm, Alarm(), in, QDateTime(QDate(2014, 1, 1), QTime(9, 0)), {}).saved());
    // The stored taskdate keeps day 30 as picked, not the month's last day.
    EXPECT_EQ(db.field(db.lastId(), "taskdate").toString(), QStringLiteral("%1-02-30").arg(shortYear));
    in.title = QStringLiteral("二月三十（2014）");
    in.lunarDate = {2014, 2, 30, false};
    // The 2014 pick, whose 2-30 exists, is saved the same way under another title.
    ASSERT_TRUE(Save(db.dm, Alarm(), in, QDateTime(QDate(2014, 1, 1), QTime(9, 0)), {}).saved());
    EXPECT_EQ(db.field(db.lastId(), "taskdate").toString(), QStringLiteral("2014-02-30"));

    const struct {
        const char *text;
        bool ok;
    } texts[] = {{"2014-02-30", true}, {"1900-11-11", true}, {"2014-02-31", false}, {"2014-00-01", false},
                 {"2014-2-30", false}, {"2014-02-3 ", false}, {"", false}};
    // ParseLunarPick accepts only a zero-padded yyyy-MM-dd with day up to 30 and month above 00. A
    // trailing space fails, and 1900-11-11, the earliest lunar day the label test shows, parses.
    for (const auto &t : texts)
        EXPECT_EQ(ParseLunarPick(QString::fromLatin1(t.text)).has_value(), t.ok) << t.text;
}

// A pick in a leap month: offered where the year has that leap month, stored with its
// mark, shown and checked by the day it falls on, read back with its mark.
TEST(TaskEditorLunar, LeapMonthPicks)
{
    // LeapOffered(year, month) holds only where that lunar year has a leap month of that number:
    // 2020 has a leap 4th but not a leap 5th, 2021 has none, and month 0 or a year past 2100 gives
    // false.
    EXPECT_TRUE(LeapOffered(2020, 4));
    EXPECT_TRUE(LeapOffered(2033, 11));
    EXPECT_TRUE(LeapOffered(2099, 2));
    EXPECT_FALSE(LeapOffered(2020, 5));
    EXPECT_FALSE(LeapOffered(2021, 4));
    EXPECT_FALSE(LeapOffered(2026, 0));
    EXPECT_FALSE(LeapOffered(2101, 1));

    struct Check {
        DateCn::LunarDate d;
        const char16_t *message; // nullptr: passes
    } checks[] = {
        {{2020, 4, 15, true}, nullptr},
        {{2020, 4, 29, true}, nullptr},
        {{2020, 4, 30, true}, u"该农历日期不存在"}, // the leap 4th month of 2020 has 29 days
        {{2020, 5, 1, true}, u"该农历日期不存在"},
        {{2021, 4, 15, true}, u"该农历日期不存在"}, // no leap month in 2021
        {{2052, 8, 29, true}, nullptr},
        {{2101, 4, 1, true}, u"农历日期超出支持范围（1901–2100）"},
    };
    for (const Check &c : checks)
        EXPECT_EQ(CheckLunarDate(c.d).value_or(QStringLiteral("<passes>")), c.message ? S(c.message) : QStringLiteral("<passes>"))
            << c.d.year << "-" << c.d.month << "-" << c.d.day;

    EditorInput in = newInput(Alarm(), QStringLiteral("闰四月十五"));
    in.lunar = true;
    in.lunarDate = {2020, 4, 15, true}; // 2020-06-06, a Saturday
    in.time = QTime(8, 0);
    // LunarPick returns the input's lunar numbers with the leap mark kept.
    EXPECT_EQ(LunarPick(in), (DateCn::LunarDate{2020, 4, 15, true}));
    // taskdate marks the leap month with an L after the month. The one-time and yearly texts carry
    // the mark, the weekly text names the weekday of 2020-06-06, and the monthly text shows only
    // the day.
    const struct {
        int repeat;
        const char16_t *display;
    } cases[] = {{1, u"2020-04L-15 08:00:00"}, {4, u"每周六 08:00:00"}, {5, u"每月15日 08:00:00"}, {6, u"每年闰04月15日 08:00:00"}};
    for (const auto &c : cases) {
        in.repeat = c.repeat;
        const TaskFields f = BuildFields(Alarm(), in);
        EXPECT_EQ(f.taskdate, QStringLiteral("2020-04L-15"));
        EXPECT_EQ(f.tasktime, S(c.display));
    }
    EXPECT_EQ(LunarLabelText(in.lunarDate), S(u"农历二〇二〇年闰四月十五 · 公历 2020-06-06"));
    // Once: the ordinary 4-15 (2020-05-07) has passed, the leap one lies ahead.
    in.repeat = 1;
    // On 2020-05-10 the leap 4-15 is still ahead. On 2020-06-06 at 09:00 it is today, and 08:00
    // has passed.
    EXPECT_FALSE(CheckOneTime(in, QDateTime(QDate(2020, 5, 10), QTime(9, 0))));
    EXPECT_EQ(CheckOneTime(in, QDateTime(QDate(2020, 6, 6), QTime(9, 0))), EditorText::TimePassed);

    TestDatabase db;
    ASSERT_TRUE(Save(db.dm, Alarm(), in, QDateTime(QDate(2020, 5, 10), QTime(9, 0)), {}).saved());
    EXPECT_EQ(db.field(db.lastId(), "taskdate").toString(), QStringLiteral("2020-04L-15"));
    EXPECT_EQ(db.field(db.lastId(), "tasktime").toString(), QStringLiteral("2020-04L-15 08:00:00"));
    in.title = QStringLiteral("无闰");
    in.lunarDate = {2021, 4, 15, true};
    // 2021 has no leap 4th month, so Save refuses the pick as LunarDayMissing.
    EXPECT_EQ(Save(db.dm, Alarm(), in, QDateTime(QDate(2020, 5, 10), QTime(9, 0)), {}).message, EditorText::LunarDayMissing);

    // Reading back, the L-marked text gives the leap lunarDate, and date takes the same numbers
    // without the mark.
    TaskRecord r{QStringLiteral("7"), QStringLiteral("闰"), QString(), QStringLiteral("2020-04L-15"),
                 QStringLiteral("08:00:00"), S(u"农历"), QStringLiteral("6"), QString()};
    const LoadResult l = ReadRecord(r);
    ASSERT_TRUE(l.values);
    EXPECT_EQ(l.values->lunarDate, (DateCn::LunarDate{2020, 4, 15, true}));
    EXPECT_EQ(l.values->date, QDate(2020, 4, 15));
    // Only an upper-case L directly after a two-digit month is accepted.
    for (const char *bad : {"2020-04l-15", "2020-4L-15", "2020-04-L15"}) {
        r.date = QString::fromLatin1(bad);
        EXPECT_FALSE(ReadRecord(r).values) << bad;
    }
}

// Each index 0 to 4 has a kind whose word matches Vocab and maps back through forKind. The new and
// change captions differ, and only the new caption counts as a new task; the design-time title
// does not.
TEST(EditorKindsTable, CoversEveryKindOnce)
{
    for (int i = 0; i <= 4; ++i) {
        const EditorKind *k = EditorKinds::forIndex(i);
        ASSERT_TRUE(k);
        EXPECT_EQ(k->kind(), Vocab::kindWordForIndex(i));
        EXPECT_EQ(EditorKinds::forKind(k->kind()), k);
        EXPECT_NE(k->newCaption(), k->changeCaption());
        EXPECT_FALSE(IsNewTask(*k, k->changeCaption()));
        EXPECT_TRUE(IsNewTask(*k, k->newCaption()));
        EXPECT_FALSE(IsNewTask(*k, QString::fromUtf16(k->designTitle)));
    }
    EXPECT_FALSE(EditorKinds::forIndex(5));
    EXPECT_FALSE(EditorKinds::forKind(QStringLiteral("x")));
    const EditorKind &countdown = kindOf(Vocab::TabCountdown);
    // The countdown kind offers only codes 1 and 3 out of 1 to 6.
    for (int code = 1; code <= 6; ++code)
        EXPECT_EQ(countdown.offersRepeat(code), code == 1 || code == 3);
}

// NewTaskMoment rounds now up to the next whole hour. 10:30:15 and 10:00:00 both give 11:00, so a
// whole hour still moves on. 2026-12-31 23:00:01 crosses into 2027-01-01 00:00.
TEST(TaskEditorLogic, ANewTaskStartsAtTheNextWholeHour)
{
    const struct {
        QDateTime now, preset;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 13), QTime(10, 30, 15)), QDateTime(QDate(2026, 12, 13), QTime(11, 0))},
        {QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0)), QDateTime(QDate(2026, 12, 13), QTime(11, 0))},
        {QDateTime(QDate(2026, 12, 31), QTime(23, 0, 1)), QDateTime(QDate(2027, 1, 1), QTime(0, 0))},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(NewTaskMoment(c.now), c.preset) << c.now.toString().toStdString();
        // Only the date and time are set; every other field keeps the EditorInput defaults.
        EditorInput in;
        in.date = c.preset.date();
        in.time = c.preset.time();
        EXPECT_FALSE(CheckOneTime(in, c.now)); // savable as first shown
    }
}
