/*
 * Drives TCalendarFileDialogs against a test database. The file choosers, the summary box and the
 * after-import reload are replaced by hooks that record what happened. Export first asks a real
 * modal question about including program and shutdown tasks, and only then calls the file chooser.
 * Importing a large file shows a cancellable progress dialog, and re-importing changed events asks
 * once per import whether to update. The tests reach each modal box through a zero-delay timer
 * that fires inside the box's own event loop, then check the recorded summaries and a row count of
 * Task.
 */
#include "editors/CalendarFileDialogs.h"

#include "data/DataUnit.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Members are built in declaration order, so dm and parent exist before dialogs is constructed
// from them, and dialogs is destroyed before either of them.
struct Files {
    TestProgramDir dir;
    TDataModule1 dm;
    QWidget parent;
    TCalendarFileDialogs dialogs{dm.ADOConnection1, &parent};
    QStringList summaries;
    QStringList details;
    int reloads = 0;
    Files()
    {
        // The database must be open before any step runs a query; tasks() depends on it.
        OpenTestDatabase(dm, dir);
        // Summaries and details are kept in parallel lists, one entry per report the dialogs would
        // have shown, so index i of each list belongs to the same report.
        dialogs.showSummary = [this](const QString &, const QString &text, const QString &detail) {
            summaries << text;
            details << detail;
        };
        // Counting reloads tells a completed import (one reload) from a cancelled one (none).
        dialogs.afterImport = [this] { ++reloads; };
    }
    int tasks()
    {
        TQuery q(dm.ADOConnection1);
        q.SetSQL(QStringLiteral("select count(*) as n from Task"));
        q.Open();
        return q.FieldAsInteger(QStringLiteral("n"));
    }
};

// Builds a calendar of n daily-repeating events starting 2030-01-01 08:00, each with a UID and
// SUMMARY made of the prefix and its index. For example, manyEvents(3, "s") gives s0, s1 and s2,
// so files built with different prefixes share no UID. Lines end in CRLF, as iCalendar text
// requires.
QByteArray manyEvents(int n, const char *prefix = "e")
{
    QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//y//EN\r\n";
    for (int i = 0; i < n; ++i)
        ics += "BEGIN:VEVENT\r\nUID:" + QByteArray(prefix) + QByteArray::number(i) + "\r\nDTSTAMP:20250101T000000Z\r\n"
               "DTSTART:20300101T080000\r\nRRULE:FREQ=DAILY\r\nSUMMARY:" + QByteArray(prefix) + QByteArray::number(i)
               + "\r\nEND:VEVENT\r\n";
    return ics + "END:VCALENDAR\r\n";
}

// Runs f on the next modal box that opens.
template <typename F>
void onNextModal(F f)
{
    // A zero-delay timer fires once the event loop runs, which happens inside the modal box's own
    // loop. If no modal widget is active at that moment, f is never called and nothing gets
    // clicked.
    QTimer::singleShot(0, [f] {
        if (QWidget *w = QApplication::activeModalWidget())
            f(w);
    });
}

} // namespace

TEST(CalendarFileDialogs, ExportAsksForProgramsThenWritesTheFile)
{
    Files s;
    // One task of each kind is inserted; the program task reaches the file only when the include
    // box is ticked.
    for (const char *kind : {"闹钟", "程序"}) {
        TestTask t;
        t.kind = QString::fromUtf8(kind);
        t.title = QString::fromUtf8(kind);
        InsertTestTask(s.dm, t);
    }
    // the choice is a real dialog: unticked by default, 取消 stops the export
    onNextModal([](QWidget *w) {
        auto *check = w->findChild<QCheckBox *>(QStringLiteral("IncludeCheck"));
        ASSERT_TRUE(check);
        EXPECT_EQ(check->text(), QStringLiteral("包括程序和关机任务"));
        EXPECT_FALSE(check->isChecked());
        w->findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
    });
    // picked counts calls to the chooser, which shows that a cancelled question stops before any
    // file is asked for.
    int picked = 0;
    s.dialogs.chooseExportFile = [&] {
        ++picked;
        return s.dir.file(QStringLiteral("backup")); // ".ics" is added
    };
    s.dialogs.ExportCalendar();
    EXPECT_EQ(picked, 0);
    EXPECT_TRUE(s.summaries.isEmpty());

    onNextModal([](QWidget *w) {
        w->findChild<QCheckBox *>(QStringLiteral("IncludeCheck"))->setChecked(true);
        w->findChild<QPushButton *>(QStringLiteral("OkButton"))->click();
    });
    s.dialogs.ExportCalendar();
    EXPECT_EQ(picked, 1);
    QFile f(s.dir.file(QStringLiteral("backup.ics")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("CATEGORIES:程序"));
    ASSERT_EQ(s.summaries.size(), 1);
    // Once the box is ticked, both the alarm task and the program task are counted.
    EXPECT_TRUE(s.summaries[0].contains(QStringLiteral("已导出 2 个任务")));
}

TEST(CalendarFileDialogs, LargeImportShowsProgressWithCancel)
{
    Files s;
    // 1200 events are enough to bring up the progress dialog; the three-event file later is not.
    s.dir.writeFile(QStringLiteral("big.ics"), manyEvents(1200));
    s.dialogs.chooseImportFile = [&] { return s.dir.file(QStringLiteral("big.ics")); };
    bool sawProgress = false;
    // Runs inside the progress dialog's loop. The dialog must exist, be visible and offer exactly
    // one button, 取消, which is then clicked.
    QTimer::singleShot(0, [&] {
        QProgressDialog *p = s.dialogs.progressDialog();
        ASSERT_TRUE(p);
        sawProgress = p->isVisible();
        const auto buttons = p->findChildren<QPushButton *>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons[0]->text(), QStringLiteral("取消"));
        buttons[0]->click();
    });
    s.dialogs.ImportCalendar();
    EXPECT_TRUE(sawProgress);
    // A cancelled import keeps none of the events already read. The result is zero rows, no
    // reload, a cancel summary and a cleared progress dialog pointer.
    EXPECT_EQ(s.tasks(), 0);
    EXPECT_EQ(s.reloads, 0);
    ASSERT_EQ(s.summaries.size(), 1);
    EXPECT_TRUE(s.summaries[0].contains(QStringLiteral("导入已取消")));
    EXPECT_FALSE(s.dialogs.progressDialog());

    // left alone it runs to the end; a small file shows no bar
    s.dialogs.ImportCalendar();
    // The same file with no timer this time: all 1200 rows arrive and afterImport runs once.
    EXPECT_EQ(s.tasks(), 1200);
    EXPECT_EQ(s.reloads, 1);
    EXPECT_TRUE(s.summaries.last().contains(QStringLiteral("新导入 1200 个")));
    s.dir.writeFile(QStringLiteral("small.ics"), manyEvents(3, "s"));
    s.dialogs.chooseImportFile = [&] { return s.dir.file(QStringLiteral("small.ics")); };
    bool barShown = false;
    QTimer::singleShot(0, [&] { barShown = s.dialogs.progressDialog() != nullptr; });
    s.dialogs.ImportCalendar();
    EXPECT_FALSE(barShown);
    // The small file's UIDs carry the prefix s, so its three events are new and the count goes
    // from 1200 to 1203.
    EXPECT_EQ(s.tasks(), 1203);
}

TEST(CalendarFileDialogs, OneQuestionBeforeChangedEventsUpdateTheirTasks)
{
    Files s;
    s.dir.writeFile(QStringLiteral("a.ics"), manyEvents(3));
    s.dialogs.chooseImportFile = [&] { return s.dir.file(QStringLiteral("a.ics")); };
    s.dialogs.ImportCalendar();
    ASSERT_EQ(s.tasks(), 3);
    QByteArray changed = manyEvents(3);
    // Changing every rule from daily to hourly makes all three imported events count as changed.
    changed.replace("FREQ=DAILY", "FREQ=HOURLY");
    s.dir.writeFile(QStringLiteral("a.ics"), changed);

    int questions = 0;
    QString asked;
    // the real question box: answered 不更新, then 更新
    for (const char *button : {"KeepButton", "UpdateButton"}) {
        onNextModal([&, button](QWidget *w) {
            ++questions;
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_TRUE(box);
            asked = box->text();
            w->findChild<QPushButton *>(QString::fromLatin1(button))->click();
        });
        s.dialogs.ImportCalendar();
    }
    // summaries[0] came from the first import. summaries[1] is the 不更新 answer, with 0 updated, and
    // summaries[2] is the 更新 answer, with all 3 updated. Updating replaces rows, so the count
    // stays at 3.
    EXPECT_EQ(questions, 2); // one per import, not one per event
    EXPECT_TRUE(asked.contains(QStringLiteral("3 个事件"))) << asked.toStdString();
    EXPECT_TRUE(s.summaries[1].contains(QStringLiteral("更新 0 个")));
    EXPECT_TRUE(s.summaries[2].contains(QStringLiteral("更新 3 个")));
    EXPECT_EQ(s.tasks(), 3);
}

TEST(CalendarFileDialogs, SummaryBoxKeepsLongListsUnderDetails)
{
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("未导入：事件%1 — 限定了重复次数（COUNT）").arg(i);
    QString text, details;
    onNextModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_TRUE(box);
        text = box->text();
        details = box->detailedText();
        box->accept();
    });
    // Forty lines are too many for the box text: the first line stays visible while the last is
    // moved into the detailed text.
    TCalendarFileDialogs::ShowSummary(nullptr, QStringLiteral("导入日历"), lines.join(QLatin1Char('\n')));
    EXPECT_TRUE(text.contains(QStringLiteral("事件0")));
    EXPECT_FALSE(text.contains(QStringLiteral("事件39")));
    EXPECT_TRUE(details.contains(QStringLiteral("事件39")));
}

// A failure's box speaks Chinese; the system's words wait under 显示详细信息.
TEST(CalendarFileDialogs, AFailureKeepsTheSystemsWordsUnderDetails)
{
    Files s;
    QDir(s.dir.file(QString())).mkpath(QStringLiteral("taken.ics"));
    // Answering the include question through the hook skips the modal box. The folder created at
    // taken.ics makes the write fail.
    s.dialogs.askIncludeProgramAndShutdown = [] { return std::optional<bool>(false); };
    s.dialogs.chooseExportFile = [&] { return s.dir.file(QStringLiteral("taken.ics")); };
    s.dialogs.ExportCalendar();
    ASSERT_EQ(s.summaries.size(), 1);
    EXPECT_TRUE(s.summaries[0].contains(QStringLiteral("同名的文件夹占着这个位置"))) << s.summaries[0].toStdString();
    ASSERT_FALSE(s.details[0].isEmpty());
    // The system's message goes only into the details, never into the Chinese summary.
    EXPECT_FALSE(s.summaries[0].contains(s.details[0]));

    QString text, details;
    onNextModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_TRUE(box);
        text = box->text();
        details = box->detailedText();
        box->accept();
    });
    // With four arguments, ShowSummary uses the summary word for word as the box text and puts the
    // detail into the detailed text.
    TCalendarFileDialogs::ShowSummary(nullptr, QStringLiteral("导出日历"), s.summaries[0], s.details[0]);
    EXPECT_EQ(text, s.summaries[0]);
    EXPECT_TRUE(details.contains(s.details[0])) << details.toStdString();
}
