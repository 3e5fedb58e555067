/*
 * Checks the SQL texts that Statements builds for the Task table by comparing each one with an
 * exact expected string. Any change of spacing, column order or trailing space therefore fails. A
 * table of cases is built from one sample set of fields. A second test checks that single quotes
 * inside values are doubled, and that ids passed to the id-taking statements must be plain decimal
 * integers, with EDatabaseError thrown otherwise.
 */
#include "data/TaskStatements.h"

#include <gtest/gtest.h>

namespace {
// Every field holds a different value, so each one's place in an expected INSERT or UPDATE text
// can be told apart. Here xhtype is "1" and exetype is "2".
TaskFields sample()
{
    TaskFields f;
    f.title = QStringLiteral("起床");
    f.content = QStringLiteral("喝水");
    f.taskdate = QStringLiteral("2026-12-11");
    f.tasktime = QStringLiteral("2026-12-11 08:00:00");
    f.calendar = QStringLiteral("阳历");
    f.xhtype = QStringLiteral("1");
    f.tasktemptime = QStringLiteral("08:00:00");
    f.exetype = QStringLiteral("2");
    return f;
}
} // namespace

TEST(TaskStatements, TextsAreWordForWordForOrdinaryValues)
{
    // InsertPostponed and InsertPostponedShutdown get the fields one by one rather than as a
    // TaskFields, and neither takes an xhtype. Both expected texts still carry xhtype '1'.
    const TaskFields f = sample();
    // Each case pairs a built text with its exact expected string. The texts differ by task type:
    // the "程序" forms carry Exetype, the "关机" forms leave out taskmemo, and the "关机" DuplicateTitle
    // text has two spaces after where. TabList's first argument becomes the stype value and its
    // second picks the tasktype.
    struct Case {
        QString got;
        const char *want;
    } cases[] = {
        {Statements::ActiveList(), "Select * from task where stype='0' order by id desc"},
        {Statements::TabList(1, 1), "Select * from task where (stype='1')   and (tasktype='闹钟') order by id desc"},
        {Statements::TabList(0, 4), "Select * from task where (stype='0')   and (tasktype='计时') order by id desc"},
        {Statements::DuplicateTitle(QStringLiteral("日程"), f.title),
         "Select * from Task where (taskname='起床') and (tasktype='日程') and (stype='0')"},
        {Statements::DuplicateTitle(QStringLiteral("关机"), f.title),
         "Select * from Task where  (taskname='起床') and (tasktype='关机') and (stype='0')"},
        {Statements::InsertTask(QStringLiteral("闹钟"), f),
         "Insert Into Task (tasktype,taskname,taskmemo,taskdate,tasktime,tasktimetype,xhtype,tasktemptime) values "
         "('闹钟','起床','喝水','2026-12-11','2026-12-11 08:00:00','阳历','1','08:00:00') "},
        {Statements::InsertTask(QStringLiteral("程序"), f),
         "Insert Into Task (tasktype,taskname,taskmemo,tasktime,tasktimetype,xhtype,Exetype,taskdate,tasktemptime) "
         "values ('程序','起床','喝水','2026-12-11 08:00:00','阳历','1','2','2026-12-11','08:00:00') "},
        {Statements::InsertTask(QStringLiteral("关机"), f),
         "Insert Into Task (tasktype,taskname,taskdate,tasktime,tasktimetype,xhtype,tasktemptime) values "
         "('关机','起床','2026-12-11','2026-12-11 08:00:00','阳历','1','08:00:00') "},
        {Statements::UpdateTask(QStringLiteral("计时"), f, QStringLiteral("7")),
         "Update Task set taskname='起床',taskmemo='喝水',xhtype='1',tasktimetype='阳历',taskdate='2026-12-11',"
         "tasktemptime='08:00:00',tasktime='2026-12-11 08:00:00',stype='0' where id=7 "},
        {Statements::UpdateTask(QStringLiteral("程序"), f, QStringLiteral("7")),
         "Update Task set taskname='起床',taskmemo='喝水',xhtype='1',tasktimetype='阳历',taskdate='2026-12-11',"
         "tasktemptime='08:00:00',tasktime='2026-12-11 08:00:00',stype='0',Exetype='2' where id=7 "},
        {Statements::UpdateTask(QStringLiteral("关机"), f, QStringLiteral("7")),
         "Update Task set taskname='起床',xhtype='1',tasktimetype='阳历',taskdate='2026-12-11',"
         "tasktemptime='08:00:00',tasktime='2026-12-11 08:00:00',stype='0' where id=7 "},
        {Statements::FinishTask(QStringLiteral("12")), "Update Task set stype='1' where id=12"},
        {Statements::SelectTask(QStringLiteral("12")), "select * from task where id=12"},
        {Statements::InsertPostponed(QStringLiteral("闹钟"), f.title, f.content, f.taskdate, f.tasktime, f.calendar,
                                     f.tasktemptime),
         "Insert Into Task (tasktype,taskname,taskmemo,taskdate,tasktime,tasktimetype,xhtype,tasktemptime) values "
         "('闹钟','起床','喝水','2026-12-11','2026-12-11 08:00:00','阳历','1','08:00:00') "},
        {Statements::InsertPostponedShutdown(QStringLiteral("关机"), f.title, f.taskdate, f.tasktime, f.calendar,
                                             f.tasktemptime),
         "Insert Into Task (tasktype,taskname,taskdate,tasktime,tasktimetype,xhtype,tasktemptime) values "
         "('关机','起床','2026-12-11','2026-12-11 08:00:00','阳历','1','08:00:00') "},
    };
    // Comparing as std::string lets gtest print both texts in full when they differ.
    for (const Case &c : cases)
        EXPECT_EQ(c.got.toStdString(), std::string(c.want));
    // A tab index outside the known set, here 5 or -1, gives an empty text instead of a query.
    EXPECT_TRUE(Statements::TabList(0, 5).isEmpty());
    EXPECT_TRUE(Statements::TabList(0, -1).isEmpty());
}

TEST(TaskStatements, QuotesAreDoubledAndIdsMustBeIntegers)
{
    TaskFields f = sample();
    // The title holds single quotes, a closing parenthesis and a statement separator. In the
    // expected text each quote is doubled, so the whole title stays one string literal: it's
    // becomes it''s, and '); becomes '');.
    f.title = QStringLiteral("it's'); drop table Task; --");
    EXPECT_EQ(Statements::DuplicateTitle(QStringLiteral("闹钟"), f.title).toStdString(),
              std::string("Select * from Task where (taskname='it''s''); drop table Task; --') and (tasktype='闹钟') "
                          "and (stype='0')"));
    // Each of these must be refused: empty text, an operator expression, a trailing separator,
    // letters, a sign, a leading or trailing space, exponent form, and digits outside ASCII.
    for (const char *bad : {"", "1 or 1=1", "1;", "abc", "+5", " 5", "5 ", "1e3", "١٢"})
        EXPECT_THROW(Statements::FinishTask(QString::fromUtf8(bad)), EDatabaseError) << bad;
    // UpdateTask applies the same id check as FinishTask, so hexadecimal notation is refused too.
    EXPECT_THROW(Statements::UpdateTask(QStringLiteral("闹钟"), f, QStringLiteral("0x1")), EDatabaseError);
    // Leading zeros are accepted and dropped: "007" is parsed as the integer 7 and written back as
    // id=7.
    EXPECT_EQ(Statements::SelectTask(QStringLiteral("007")).toStdString(), "select * from task where id=7");
}
