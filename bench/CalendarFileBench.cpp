// Export and import of 10,000 tasks through an iCalendar file: a mix of solar rules,
// lunar birthdays (yearly since 1950..2019, with their dates to the table's end) and lunar
// monthly tasks. The argument is the share of lunar tasks in percent (a sixth of them
// monthly): 5 a likely list, 30 a lunar-heavy one whose file holds ~300,000 dates.
#include "data/DataUnit.h"
#include "interchange/CalendarFile.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <benchmark/benchmark.h>

namespace {

// Export and import are both given this zone, so the file's times are written and read against the
// same zone.
const QTimeZone Shanghai("Asia/Shanghai");

// Only the non-countdown two thirds of tasks take the lunar share. Countdowns (i % 3 == 2) always
// get recurrence 1 or 3 and a solar date.
TestTask mixed(int i, int lunarPercent)
{
    TestTask t;
    t.kind = i % 3 == 0 ? QStringLiteral("闹钟") : i % 3 == 1 ? QStringLiteral("日程") : QStringLiteral("计时");
    t.title = QStringLiteral("任务%1").arg(i);
    t.memo = QStringLiteral("内容，第%1个任务的说明文字").arg(i);
    t.time = QStringLiteral("08:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'));
    // Example with lunarPercent 30: the birthday bound is 30 - 30/6 = 25, so shape 0..24 gives
    // birthdays and 25..29 gives monthly tasks. With 5, 5/6 is 0, so all five lunar shapes are
    // birthdays and none are monthly.
    const int shape = i % 100, lunar = lunarPercent;
    if (t.kind == QStringLiteral("计时")) {
        t.xhtype = shape % 2 ? QStringLiteral("1") : QStringLiteral("3");
        t.date = QStringLiteral("2027-%1-15").arg(i % 12 + 1, 2, 10, QLatin1Char('0'));
    } else if (shape < lunar - lunar / 6) { // lunar birthdays
        t.calendar = QStringLiteral("农历");
        t.xhtype = QStringLiteral("6");
        // i = 7 gives "1957-08-08". The year covers 1950..2019 and the day never exceeds 29.
        t.date = QStringLiteral("%1-%2-%3").arg(1950 + i % 70).arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 29 + 1, 2, 10, QLatin1Char('0'));
    } else if (shape < lunar) { // lunar monthly
        t.calendar = QStringLiteral("农历");
        t.xhtype = QStringLiteral("5");
        // Monthly lunar tasks differ only in their day, 1..30, of the first month of 2026.
        t.date = QStringLiteral("2026-01-%1").arg(i % 30 + 1, 2, 10, QLatin1Char('0'));
    } else {
        // Solar tasks spread over recurrences 1..6 by shape % 6.
        t.xhtype = QString::number(shape % 6 + 1);
        t.date = QStringLiteral("2027-%1-%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
    }
    return t;
}

// A fresh database of 10,000 mixed tasks in its own program directory, with the .ics path inside
// it. dir is declared before dm, so it is built first and destroyed last.
struct Source {
    TestProgramDir dir;
    TDataModule1 dm;
    QString file;
    explicit Source(int lunarPercent)
    {
        OpenTestDatabase(dm, dir);
        InsertTestTasks(dm, 10000, [lunarPercent](int i) { return mixed(i, lunarPercent); });
        file = dir.file(QStringLiteral("tasks.ics"));
    }
};

CalendarFile::ExportOptions exportOptions()
{
    CalendarFile::ExportOptions o;
    o.zone = Shanghai;
    return o;
}

} // namespace

static void BM_Export10k(benchmark::State &state)
{
    Source src(int(state.range(0)));
    CalendarFile::Summary s;
    // Each iteration rewrites the same file. s keeps only the last iteration's summary, and that
    // is what gets checked and reported.
    for (auto _ : state) {
        s = CalendarFile::Export(src.dm.ADOConnection1, src.file, exportOptions());
        benchmark::DoNotOptimize(s.imported);
    }
    if (!s.ok)
        state.SkipWithError(s.text().toStdString().c_str());
    state.counters["events"] = s.imported;
    // Size of the file left by the final export, in MiB.
    state.counters["MB"] = double(QFileInfo(src.file).size()) / (1024 * 1024);
}
BENCHMARK(BM_Export10k)->Arg(5)->Arg(30)->Unit(benchmark::kMillisecond);

static void BM_Import10k(benchmark::State &state)
{
    Source src(int(state.range(0)));
    // The file is exported once, untimed, and every iteration imports that same file.
    CalendarFile::Export(src.dm.ADOConnection1, src.file, exportOptions());
    CalendarFile::ImportOptions o;
    o.zone = Shanghai;
    CalendarFile::Summary s;
    for (auto _ : state) {
        // Each import gets a new, empty database, so every run inserts the full set. Building that
        // database is kept out of the timing.
        state.PauseTiming();
        auto target = std::make_unique<TestProgramDir>();
        auto dm = std::make_unique<TDataModule1>();
        OpenTestDatabase(*dm, *target);
        state.ResumeTiming();
        s = CalendarFile::Import(dm->ADOConnection1, src.file, o);
        benchmark::DoNotOptimize(s.imported);
    }
    if (!s.ok)
        state.SkipWithError(s.text().toStdString().c_str());
    state.counters["imported"] = s.imported;
}
// Three fixed iterations, since every one needs a fresh database.
BENCHMARK(BM_Import10k)->Arg(5)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(3);
