/*
 * Tests the command-line calendar interchange. Parse turns an argument list into a Request holding
 * a kind, a file and an error text, and IsCalendarCommand checks raw argc/argv. Run carries out a
 * Request against a database file, writes a summary to one stream and failures to the other, and
 * returns an exit code.
 */
#include "interchange/CalendarCommand.h"

#include "data/DataUnit.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QDir>
#include <gtest/gtest.h>

using CalendarCommand::Request;

TEST(CalendarCommand, ReadsItsOptions)
{
    // An option with a missing or empty file keeps its kind but sets an error. An unknown option
    // such as --webhost gives None with no error.
    const struct {
        QStringList args;
        Request::Kind kind;
        const char *file;
        bool error;
    } cases[] = {
        {{"CorvinaDesktop"}, Request::None, "", false},
        {{"CorvinaDesktop", "--export", "备份.ics"}, Request::Export, "备份.ics", false},
        {{"CorvinaDesktop", "--import", "/tmp/a.ics"}, Request::Import, "/tmp/a.ics", false},
        {{"CorvinaDesktop", "--import"}, Request::Import, "", true},
        {{"CorvinaDesktop", "--export", ""}, Request::Export, "", true},
        {{"CorvinaDesktop", "--webhost"}, Request::None, "", false},
    };
    for (const auto &c : cases) {
        const Request r = CalendarCommand::Parse(c.args);
        EXPECT_EQ(r.kind, c.kind) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.file, QString::fromUtf8(c.file));
        // Only whether an error is present is checked, not its wording.
        EXPECT_EQ(!r.error.isEmpty(), c.error);
    }
    // The buffers are writable because argv is char**. With argc 1 only the program name is read,
    // so it is not a calendar command.
    char a0[] = "CorvinaDesktop", a1[] = "--import", a2[] = "x.ics";
    char *argv[] = {a0, a1, a2};
    EXPECT_TRUE(CalendarCommand::IsCalendarCommand(3, argv));
    EXPECT_FALSE(CalendarCommand::IsCalendarCommand(1, argv));
}

TEST(CalendarCommand, ExportsAndImportsWithASummary)
{
    // Export and import use separate program directories, so the import goes into a different
    // database.
    TestProgramDir from, to;
    {
        // The data module lives only in this block, so it is gone before Run opens the same
        // database file.
        TDataModule1 dm;
        OpenTestDatabase(dm, from);
        TestTask t;
        t.title = QStringLiteral("交电费");
        t.xhtype = QStringLiteral("5");
        t.tasktime = QStringLiteral("每月11日 08:00:00");
        InsertTestTask(dm, t);
    }
    const QString file = from.file(QStringLiteral("备份.ics"));
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    // Success returns 0, and the summary goes to the out stream.
    EXPECT_EQ(CalendarCommand::Run({Request::Export, file, {}}, from.databaseFile(), out, err, {}), 0);
    EXPECT_TRUE(outText.contains(QStringLiteral("已导出 1 个任务"))) << outText.toStdString();
    ASSERT_TRUE(QFile::exists(file));

    outText.clear();
    EXPECT_EQ(CalendarCommand::Run({Request::Import, file, {}}, to.databaseFile(), out, err, {}), 0);
    EXPECT_TRUE(outText.contains(QStringLiteral("新导入 1 个"))) << outText.toStdString();

    // failures go to the error stream with a non-zero code
    EXPECT_EQ(CalendarCommand::Run({Request::Import, to.file(QStringLiteral("none.ics")), {}}, to.databaseFile(), out, err, {}), 1);
    EXPECT_TRUE(errText.contains(QStringLiteral("找不到文件")));
    EXPECT_EQ(CalendarCommand::Run({Request::Export, file, {}}, to.file(QStringLiteral("LData/missing.mdb")), out, err, {}), 1);
    EXPECT_TRUE(errText.contains(QStringLiteral("无法打开任务数据库")));
    // the reason in Chinese, the system's words on a line of their own after it
    const QStringList lines = errText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[lines.size() - 2].contains(QStringLiteral("无法打开任务数据库")));
    EXPECT_TRUE(lines[lines.size() - 2].endsWith(QStringLiteral("任务数据库无法打开。"))) << lines[lines.size() - 2].toStdString();
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("（系统信息："))) << lines.last().toStdString();
    errText.clear();
    // This makes a folder named taken.ics, so exporting to that path cannot write a file.
    QDir(to.file(QString())).mkpath(QStringLiteral("taken.ics"));
    EXPECT_EQ(CalendarCommand::Run({Request::Export, to.file(QStringLiteral("taken.ics")), {}}, from.databaseFile(), out, err, {}), 1);
    EXPECT_TRUE(errText.startsWith(QStringLiteral("无法写入文件"))) << errText.toStdString();
    EXPECT_TRUE(errText.contains(QStringLiteral("同名的文件夹占着这个位置。\n（系统信息："))) << errText.toStdString();
    // An argument error found by Parse makes Run return 2, which is kept apart from the 1 for
    // failures while running.
    EXPECT_EQ(CalendarCommand::Run(CalendarCommand::Parse({"x", "--import"}), to.databaseFile(), out, err, {}), 2);
}
