/*
 * Tests the import and export of a task database as iCalendar files from end to end. Tasks are
 * seeded into a test database, written out with CalendarFile::Export and read back with
 * CalendarFile::Import. The result is compared row by row through CalendarDb::rows. Every test
 * uses Asia/Shanghai and a fixed import clock, so stored times come out the same on any machine.
 * Each Summary is checked for its counts, its ok or cancelled flag and its Chinese text. The task
 * table is also compared before and after, to show that failed, cancelled or repeated imports
 * leave it as it was.
 */
#include "interchange/CalendarFile.h"

#include "calendar/DateCn.h"
#include "data/DataUnit.h"
#include "data/TaskVocabulary.h"
#include "interchange/TaskEvent.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Import and export both take this zone, so a stored local time such as 07:45:30 maps to the same
// DTSTART in each direction.
const QTimeZone Shanghai("Asia/Shanghai");

QString fixture(const char *name)
{
    // The fixture folder comes from a build-time macro and is joined with a literal slash, so name
    // must be a bare file name.
    return QStringLiteral(CORVINA_ICAL_FIXTURES "/") + QLatin1String(name);
}

struct CalendarDb : TestDatabase {
    // CalendarFile gets the data module's own connection, so the test reads the same tables that
    // import writes and export reads.
    TConnection &db() { return dm.ADOConnection1; }

    // Every row, by title, as "kind|memo|date|tasktime|calendar|xhtype|time|stype|exetype".
    QMap<QString, QString> rows()
    {
        // Keying by title means that two rows with the same title keep only the later one, so
        // every test gives each task a distinct title.
        QMap<QString, QString> out;
        TQuery q(db());
        q.SetSQL(QStringLiteral("select * from Task order by id"));
        q.Open();
        for (; !q.Eof(); q.Next()) {
            QStringList v;
            // The column order fixes the pipe-separated layout that the expectations spell out;
            // index 7 is stype, which the round-trip test rewrites.
            for (const char *c : {"tasktype", "taskmemo", "taskdate", "tasktime", "tasktimetype", "xhtype",
                                  "tasktemptime", "stype", "Exetype"})
                v << q.FieldAsString(QString::fromLatin1(c));
            out.insert(q.FieldAsString(QStringLiteral("taskname")), v.join(QLatin1Char('|')));
        }
        return out;
    }
};

CalendarFile::ImportOptions shanghaiImport()
{
    CalendarFile::ImportOptions o;
    o.zone = Shanghai;
    // The import clock is pinned to noon on 2026-01-01 in the same zone, so anything import
    // decides from the current time is the same on every run.
    o.now = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Shanghai);
    return o;
}

CalendarFile::ExportOptions shanghaiExport(bool all = true)
{
    CalendarFile::ExportOptions o;
    o.zone = Shanghai;
    // With all false, export leaves program and shutdown tasks out of the file, as the UID test
    // checks by their missing CATEGORIES lines.
    o.includeProgramAndShutdown = all;
    return o;
}

// One task of every kind, recurrence and calendar the editors can make, leap months included.
void seedEveryKind(CalendarDb &d)
{
    // Five kinds times three dates times six repeat codes gives 90 combinations. Countdowns only
    // take repeat 1 or 3, which drops four codes on each of three dates, so 78 tasks are seeded.
    const QString kinds[] = {Vocab::KindAlarm, Vocab::KindSchedule, Vocab::KindCountdown, Vocab::KindProgram,
                             Vocab::KindShutdown};
    const struct {
        const char *calendar, *date;
    } dates[] = {{"阳历", "2027-01-31"}, {"农历", "2026-08-15"}, {"农历", "2025-06L-10"}};
    for (const QString &kind : kinds)
        for (const auto &dt : dates)
            for (int repeat = 1; repeat <= 6; ++repeat) {
                if (kind == Vocab::KindCountdown && repeat != 1 && repeat != 3)
                    continue;
                TestTask t;
                t.kind = kind;
                t.calendar = QString::fromUtf8(dt.calendar);
                t.date = QString::fromUtf8(dt.date);
                t.xhtype = QString::number(repeat);
                // Titles take the form kind-date-repeat and are unique per row, which rows() needs
                // because it keys by title.
                t.title = QStringLiteral("%1-%2-%3").arg(kind, t.date).arg(repeat);
                t.memo = kind == Vocab::KindShutdown ? QString()
                         : kind == Vocab::KindProgram ? QStringLiteral("/opt/tool/run.sh")
                                                      : QStringLiteral("内容，第一行\n第二行; 'quoted'");
                t.time = QStringLiteral("07:45:30");
                const bool lunar = t.calendar == Vocab::CalendarLunar;
                const auto ld = DateCn::ParseStoredLunarText(t.date);
                // tasktime is built with the same DisplayText used by the mapping, so the seeded
                // display text is what an import writes back; the calendar not in use is passed
                // empty.
                t.tasktime = Ical::DisplayText(repeat, lunar, lunar ? QDate() : *Vocab::ParseDateText(t.date),
                                               ld.value_or(DateCn::LunarDate{}), QTime(7, 45, 30));
                t.exetype = kind == Vocab::KindProgram ? QStringLiteral("3") : QString();
                // One-shot alarms are seeded finished and everything else active, so both states
                // cross the round trip.
                t.stype = repeat == 1 && kind == Vocab::KindAlarm ? Vocab::StateFinished : Vocab::StateActive;
                InsertTestTask(d.dm, t);
            }
}

// Latin words of a message other than its file names and the format's own words: the
// system's English that should have stayed in the details.
QStringList foreignWords(QString text, const QStringList &paths)
{
    // File paths are removed first in their native form, since the letters of a path are not words
    // of the message.
    for (const QString &p : paths)
        text.remove(QDir::toNativeSeparators(p));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    // These format words may appear in a Chinese message; any other run of two or more Latin
    // letters counts as leaked system text.
    static const QStringList own{QStringLiteral("iCalendar"), QStringLiteral("VCALENDAR"), QStringLiteral("UID"),
                                 QStringLiteral("MB"), QStringLiteral("COUNT")};
    QStringList out;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured();
        if (!own.contains(w))
            out << w;
    }
    return out;
}

} // namespace

TEST(CalendarFile, RoundTripIntoAnEmptyDatabaseGivesTheSameTasks)
{
    CalendarDb from;
    seedEveryKind(from);
    const QString file = from.dir.file(QStringLiteral("all.ics"));
    // Export reports written events in imported. With nothing skipped, that must equal every
    // seeded row, including program and shutdown tasks, because shanghaiExport() includes them by
    // default.
    const CalendarFile::Summary out = CalendarFile::Export(from.db(), file, shanghaiExport());
    ASSERT_TRUE(out.ok) << out.text().toStdString();
    EXPECT_TRUE(out.skipped.isEmpty()) << out.text().toStdString();
    EXPECT_EQ(out.imported, from.count());

    CalendarDb to;
    const CalendarFile::Summary in = CalendarFile::Import(to.db(), file, shanghaiImport());
    ASSERT_TRUE(in.ok) << in.text().toStdString();
    EXPECT_TRUE(in.skipped.isEmpty()) << in.text().toStdString();
    EXPECT_EQ(in.imported, out.imported);

    QMap<QString, QString> expected = from.rows();
    // program and shutdown tasks never arrive armed
    for (auto it = expected.begin(); it != expected.end(); ++it)
        if (it.value().startsWith(Vocab::KindProgram) || it.value().startsWith(Vocab::KindShutdown)) {
            // Only column 7, stype, differs from the source, so the expectation sets it to the
            // finished state before comparing.
            QStringList v = it.value().split(QLatin1Char('|'));
            v[7] = Vocab::StateFinished;
            it.value() = v.join(QLatin1Char('|'));
        }
    EXPECT_EQ(to.rows(), expected);

    // the same file again changes nothing; so does the file back into its own database
    const QMap<QString, QString> before = to.rows();
    // A second import of the same file finds every event already present and identical, so all
    // count as unchanged and none as imported or updated.
    const CalendarFile::Summary again = CalendarFile::Import(to.db(), file, shanghaiImport());
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(again.updated, 0);
    EXPECT_EQ(again.unchanged, in.imported);
    EXPECT_EQ(to.rows(), before);
    // Importing back into the source database also counts every exported event as unchanged,
    // including the program and shutdown tasks.
    const CalendarFile::Summary home = CalendarFile::Import(from.db(), file, shanghaiImport());
    EXPECT_EQ(home.imported, 0);
    EXPECT_EQ(home.unchanged, out.imported);
}

TEST(CalendarFile, UidsStayAndExportLeavesProgramsOutUnlessAsked)
{
    CalendarDb d;
    seedEveryKind(d);
    const QString a = d.dir.file(QStringLiteral("a.ics")), b = d.dir.file(QStringLiteral("b.ics"));
    // Two exports of the same database must write identical UID lines, so a task keeps the same
    // UID from one export to the next.
    const CalendarFile::Summary first = CalendarFile::Export(d.db(), a, shanghaiExport(false));
    ASSERT_TRUE(first.ok);
    ASSERT_TRUE(CalendarFile::Export(d.db(), b, shanghaiExport(false)).ok);
    const auto uids = [](const QString &path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        QStringList out;
        // Splitting on LF alone leaves the CR of each CRLF line, which trimmed() strips before the
        // lines are compared.
        for (const QByteArray &l : f.readAll().split('\n'))
            if (l.startsWith("UID:"))
                out << QString::fromUtf8(l.trimmed());
        return out;
    };
    EXPECT_EQ(uids(a), uids(b));
    EXPECT_FALSE(uids(a).isEmpty());
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.contains("CATEGORIES:程序"));
    EXPECT_FALSE(bytes.contains("CATEGORIES:关机"));
    // When program and shutdown tasks are left out, the summary mentions them so the user knows
    // they can be included.
    EXPECT_TRUE(first.text().contains(QStringLiteral("包括程序和关机任务")));
}

TEST(CalendarFile, AChangedEventUpdatesItsTaskAfterOneQuestion)
{
    CalendarDb d;
    TestTask t;
    t.title = QStringLiteral("看牙");
    t.date = QStringLiteral("2027-03-04");
    t.tasktime = QStringLiteral("2027-03-04 08:00:00");
    InsertTestTask(d.dm, t);
    t.title = QStringLiteral("体检");
    InsertTestTask(d.dm, t);
    const QString file = d.dir.file(QStringLiteral("x.ics"));
    ASSERT_TRUE(CalendarFile::Export(d.db(), file, shanghaiExport()).ok);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // Editing only the SUMMARY lines keeps the UIDs and everything else, so import sees two known
    // events whose titles have changed.
    bytes.replace("SUMMARY:看牙", "SUMMARY:看牙医");
    bytes.replace("SUMMARY:体检", "SUMMARY:年度体检");
    d.dir.writeFile(QStringLiteral("x.ics"), bytes);

    // The edited file is imported twice: first declining the update, which must leave both tasks
    // alone, then accepting it.
    for (bool yes : {false, true}) {
        int asked = 0;
        QStringList titles;
        CalendarFile::ImportOptions o = shanghaiImport();
        // confirmUpdate receives the new titles of every changed event in one list and is called
        // once per import, not once per event.
        o.confirmUpdate = [&](const QStringList &changed) {
            ++asked;
            titles = changed;
            return yes;
        };
        const CalendarFile::Summary s = CalendarFile::Import(d.db(), file, o);
        ASSERT_TRUE(s.ok);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(titles, (QStringList{QStringLiteral("看牙医"), QStringLiteral("年度体检")}));
        EXPECT_EQ(s.updated, yes ? 2 : 0);
        EXPECT_EQ(s.imported, 0);
        EXPECT_EQ(d.rows().contains(QStringLiteral("看牙医")), yes);
        // The count stays at two either way, because an accepted update replaces a task and does
        // not add one.
        EXPECT_EQ(d.count(), 2);
        if (!yes) {
            EXPECT_TRUE(s.text().contains(QStringLiteral("未导入：看牙医 — 与已有任务不同，未更新")));
        }
    }
}

TEST(CalendarFile, FileFromOtherProgramsImportsAsStated)
{
    CalendarDb d;
    const CalendarFile::Summary s = CalendarFile::Import(d.db(), fixture("other-programs.ics"), shanghaiImport());
    ASSERT_TRUE(s.ok) << s.text().toStdString();
    const QMap<QString, QString> rows = d.rows();
    // Each value reads kind|memo|date|display text|calendar|repeat|time|state|exetype. Weekly,
    // monthly, yearly and single events map to repeat codes 4, 5, 6 and 1.
    const QMap<QString, QString> expected = {
        {QStringLiteral("部门周会"), QStringLiteral("闹钟|每周一上午的部门例会，地点：三楼会议室。请提前准备上周的工作小结和本周计划，会议大约一小时。"
                                                "|2026-01-05|每周一 09:30:00|阳历|4|09:30:00|0|")},
        {QStringLiteral("交房租"), QStringLiteral("日程||2026-03-01|每月1日 08:00:00|阳历|5|08:00:00|0|")},
        {QStringLiteral("情人节"), QStringLiteral("日程||2026-02-14|每年02月14日 09:00:00|阳历|6|09:00:00|0|")},
        {QStringLiteral("妈妈生日"), QStringLiteral("闹钟||2025-08-15|每年08月15日 09:00:00|农历|6|09:00:00|0|")},
        {QStringLiteral("闰六月纪念日"), QStringLiteral("日程||2025-06L-10|每年闰06月10日 20:00:00|农历|6|20:00:00|0|")}, // as the editor writes a leap month
        {QStringLiteral("新年早上"), QStringLiteral("日程||2030-01-01|2030-01-01 09:00:00|阳历|1|09:00:00|0|")},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(s.imported, 6);
    // total counts all 16 events read: 6 imported and 10 refused.
    EXPECT_EQ(s.total, 16);

    // every rule it cannot express is listed with its reason, none approximated
    const QStringList refused = {QStringLiteral("每月三十"), QStringLiteral("隔天跑步"), QStringLiteral("十天吃药"),
                                 QStringLiteral("上半年的课"), QStringLiteral("羽毛球"), QStringLiteral("月底结账"),
                                 QStringLiteral("晨会"), QStringLiteral("火星时间"), QStringLiteral("纽约电话会"),
                                 QStringLiteral("买牛奶")};
    // Each refused event appears exactly once, found by the Chinese "not imported: title — "
    // prefix that starts its line.
    EXPECT_EQ(s.skipped.size(), refused.size()) << s.text().toStdString();
    for (const QString &title : refused) {
        const QString head = QStringLiteral("未导入：") + title + QStringLiteral(" — ");
        EXPECT_EQ(s.skipped.filter(head).size(), 1) << title.toStdString();
    }
    const QString text = s.text();
    // The reasons name, in the format's own words, the RRULE parts, time zones and component type
    // that could not be expressed.
    for (const char *why : {"INTERVAL", "COUNT", "UNTIL", "BYDAY", "BYSETPOS", "EXDATE", "Mars/Olympus_Mons",
                            "America/New_York", "VTODO"})
        EXPECT_TRUE(text.contains(QLatin1String(why))) << why;
    // An all-day event has no time, so import gives it 09:00 and says so in the summary.
    EXPECT_TRUE(text.contains(QStringLiteral("“情人节”是全天事件，按 09:00 导入")));

    // a second reading changes nothing
    const CalendarFile::Summary again = CalendarFile::Import(d.db(), fixture("other-programs.ics"), shanghaiImport());
    // Reading the fixture again leaves the six imported tasks unchanged.
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(again.unchanged, 6);
    EXPECT_EQ(d.rows(), rows);
}

TEST(CalendarFile, NothingFromAFileIsEverRun)
{
    CalendarDb d;
    // Three events try to arm something runnable: a daily program task marked ACTIVE, a shutdown
    // task listed after another category, and a VALARM with ACTION:PROCEDURE that points at a
    // file.
    const QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//y//EN\r\n"
                           "BEGIN:VEVENT\r\nUID:p1\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:20300101T000000\r\n"
                           "SUMMARY:clean up\r\nDESCRIPTION:/bin/rm\r\nCATEGORIES:程序\r\nRRULE:FREQ=DAILY\r\n"
                           "X-CORVINA-STATE:ACTIVE\r\nEND:VEVENT\r\n"
                           "BEGIN:VEVENT\r\nUID:p2\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:20300101T000000\r\n"
                           "SUMMARY:off\r\nCATEGORIES:Work,关机\r\nEND:VEVENT\r\n"
                           "BEGIN:VEVENT\r\nUID:p3\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:20300101T000000\r\n"
                           "SUMMARY:proc\r\nBEGIN:VALARM\r\nACTION:PROCEDURE\r\nATTACH:file:///bin/sh\r\n"
                           "TRIGGER:PT0S\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    d.dir.writeFile(QStringLiteral("p.ics"), ics);
    const CalendarFile::Summary s = CalendarFile::Import(d.db(), d.dir.file(QStringLiteral("p.ics")), shanghaiImport());
    ASSERT_TRUE(s.ok) << s.text().toStdString();
    const QMap<QString, QString> rows = d.rows();
    // The program event keeps its command as memo and its daily repeat code 3, but its ACTIVE
    // state is not carried over, as the summary line below confirms.
    EXPECT_EQ(rows.value(QStringLiteral("clean up")), QStringLiteral("程序|/bin/rm|2030-01-01|每天 00:00:00|阳历|3|00:00:00|1|1"));
    // The shutdown category is recognised even though it comes after another category.
    EXPECT_EQ(rows.value(QStringLiteral("off")), QStringLiteral("关机||2030-01-01|2030-01-01 00:00:00|阳历|1|00:00:00|1|"));
    // A PROCEDURE alarm does not make a program task; the event becomes an ordinary alarm.
    EXPECT_EQ(rows.value(QStringLiteral("proc")).section(QLatin1Char('|'), 0, 0), Vocab::KindAlarm);
    EXPECT_TRUE(s.text().contains(QStringLiteral("“clean up”是程序任务，以已完成状态导入，不会自动执行")));
    EXPECT_TRUE(s.text().contains(QStringLiteral("“off”是关机任务")));
}

TEST(CalendarFile, BadFilesGetAClearMessageAndChangeNothing)
{
    CalendarDb d;
    TestTask t;
    InsertTestTask(d.dm, t);
    const QMap<QString, QString> before = d.rows();
    // 50 MiB of filler follows a valid header, so the file must be refused for its size before any
    // real content could fail to parse.
    QByteArray big(50 * 1024 * 1024, 'x');
    big.prepend("BEGIN:VCALENDAR\r\n");
    // Each case pairs a file's bytes with a fragment of the expected Chinese message. The PNG case
    // gives an explicit length of 16 because embedded NUL bytes would otherwise end the literal
    // early.
    const struct {
        const char *name;
        QByteArray bytes;
        const char *says;
    } cases[] = {
        {"text.ics", "Dear friend,\nthis is a letter.\n", "不是 iCalendar"},
        {"png.ics", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "不是 iCalendar"},
        {"empty.ics", "", "不是 iCalendar"},
        {"cut.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART:20300101T0", "不完整"},
        {"big.ics", big, "太大"},
    };
    for (const auto &c : cases) {
        d.dir.writeFile(QString::fromLatin1(c.name), c.bytes);
        const CalendarFile::Summary s = CalendarFile::Import(d.db(), d.dir.file(QString::fromLatin1(c.name)), shanghaiImport());
        EXPECT_FALSE(s.ok) << c.name;
        EXPECT_TRUE(s.text().contains(QString::fromUtf8(c.says))) << c.name << ": " << s.text().toStdString();
    }
    // A missing file is its own case, reported as file not found.
    const CalendarFile::Summary missing = CalendarFile::Import(d.db(), d.dir.file(QStringLiteral("nope.ics")), shanghaiImport());
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.text().contains(QStringLiteral("找不到文件")));
    // None of the failed imports touched the one seeded task.
    EXPECT_EQ(d.rows(), before);

    // broken lines: the damaged event is listed, the sound one imported
    const CalendarFile::Summary broken = CalendarFile::Import(d.db(), fixture("broken-lines.ics"), shanghaiImport());
    // broken-lines.ics holds one sound event and one with unreadable lines; the file as a whole
    // still counts as ok.
    ASSERT_TRUE(broken.ok) << broken.text().toStdString();
    EXPECT_EQ(broken.imported, 1);
    EXPECT_TRUE(broken.text().contains(QStringLiteral("未导入：坏掉的事件 — 含有无法读取的行")));
}

TEST(CalendarFile, AFailureOrACancelLeavesTheTaskListExactlyAsItWas)
{
    CalendarDb d;
    TestTask t;
    t.title = QStringLiteral("已有");
    InsertTestTask(d.dm, t);
    const QMap<QString, QString> before = d.rows();
    // the third insert fails inside the transaction
    d.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Task WHEN NEW.taskname = 'c' "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The four events a to d are imported in one transaction. The trigger aborts c after a and b
    // are inserted, so only a rollback of the whole import keeps a and b out.
    QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//y//EN\r\n";
    for (const char *title : {"a", "b", "c", "d"})
        ics += QByteArray("BEGIN:VEVENT\r\nUID:") + title + "\r\nDTSTAMP:20250101T000000Z\r\n"
               "DTSTART:20300101T080000\r\nSUMMARY:" + title + "\r\nEND:VEVENT\r\n";
    ics += "END:VCALENDAR\r\n";
    d.dir.writeFile(QStringLiteral("f.ics"), ics);
    const CalendarFile::Summary s = CalendarFile::Import(d.db(), d.dir.file(QStringLiteral("f.ics")), shanghaiImport());
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(s.text().contains(QStringLiteral("任务列表没有改变"))) << s.text().toStdString();
    EXPECT_EQ(d.rows(), before);

    d.exec(QStringLiteral("DROP TRIGGER refuse"));
    CalendarFile::ImportOptions o = shanghaiImport();
    // A progress callback that returns false asks to stop, and a cancelled import must roll back
    // just as a failure does.
    o.progress = [](int, int) { return false; };
    const CalendarFile::Summary cancelled = CalendarFile::Import(d.db(), d.dir.file(QStringLiteral("f.ics")), o);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(d.rows(), before);
    EXPECT_TRUE(cancelled.text().contains(QStringLiteral("导入已取消")));

    // an export cancelled writes no file
    CalendarFile::ExportOptions e = shanghaiExport();
    e.progress = [](int, int) { return false; };
    const QString out = d.dir.file(QStringLiteral("out.ics"));
    // A cancelled export must leave no file, neither partial nor empty, at the target path.
    EXPECT_TRUE(CalendarFile::Export(d.db(), out, e).cancelled);
    EXPECT_FALSE(QFile::exists(out));
}

// A failure is said in Chinese; what SQLite or the file system said stays in the detail.
TEST(CalendarFile, FailuresSpeakChineseAndKeepTheSystemsWordsAsDetail)
{
    CalendarDb d;
    TestTask t;
    t.title = QStringLiteral("已有");
    InsertTestTask(d.dm, t);
    const QString ics = d.dir.file(QStringLiteral("in.ics"));
    d.dir.writeFile(QStringLiteral("in.ics"), "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//y//EN\r\nBEGIN:VEVENT\r\n"
                                             "UID:n1\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:20300101T080000\r\n"
                                             "SUMMARY:n1\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    // A plain file named plain makes plain/out.ics impossible, and a folder named taken.ics stands
    // where the export file should go.
    d.dir.writeFile(QStringLiteral("plain"), "not a folder");
    QDir(d.dir.file(QString())).mkpath(QStringLiteral("taken.ics"));
    const QMap<QString, QString> before = d.rows();

    // says is the UTF-16 Chinese sentence the message must contain. detail is a fragment of the
    // system's own message; an empty fragment accepts any non-empty detail.
    struct Case {
        const char *name;
        std::function<CalendarFile::Summary()> run;
        const char16_t *says;
        const char *detail; // in the system's words
    };
    TDataModule1 other; // a second program on the same database
    OpenTestDatabase(other, d.dir);
    const Case cases[] = {
        {"refused by the database",
         [&] {
             d.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Task BEGIN SELECT RAISE(ABORT, 'refused'); END"));
             auto s = CalendarFile::Import(d.db(), ics, shanghaiImport());
             d.exec(QStringLiteral("DROP TRIGGER refuse"));
             return s;
         },
         u"导入失败，任务列表没有改变：任务数据库出错。", "refused"},
        {"locked by another program",
         [&] {
             // The second connection takes an exclusive lock, so the import's write meets a locked
             // database; ROLLBACK frees it for the cases that follow.
             QSqlQuery lock(QSqlDatabase::database(other.ADOConnection1.connectionName(), false));
             EXPECT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
             auto s = CalendarFile::Import(d.db(), ics, shanghaiImport());
             EXPECT_TRUE(lock.exec(QStringLiteral("ROLLBACK")));
             return s;
         },
         u"任务数据库正被其他程序使用", "locked"},
        {"export under a file",
         [&] { return CalendarFile::Export(d.db(), d.dir.file(QStringLiteral("plain/out.ics")), shanghaiExport()); },
         u"路径中有一项不是文件夹", ""},
        {"export onto a folder",
         [&] { return CalendarFile::Export(d.db(), d.dir.file(QStringLiteral("taken.ics")), shanghaiExport()); },
         u"同名的文件夹占着这个位置", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CalendarFile::Summary s = c.run();
        EXPECT_FALSE(s.ok);
        EXPECT_TRUE(s.text().contains(QString::fromUtf16(c.says))) << s.text().toStdString();
        // Apart from the file name and the format's own words, no Latin word may appear in the
        // message; the system's words belong only in detail.
        EXPECT_EQ(foreignWords(s.text(), {s.file}), QStringList()) << s.text().toStdString();
        EXPECT_FALSE(s.detail.isEmpty());
        EXPECT_TRUE(s.detail.contains(QString::fromLatin1(c.detail), Qt::CaseInsensitive)) << s.detail.toStdString();
        // Every case, whether it failed in the database or in the file system, leaves the task
        // rows as they were.
        EXPECT_EQ(d.rows(), before);
    }
}
