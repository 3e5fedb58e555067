// Collecting a week of missed occurrences over 10,000 active tasks (half lunar), and
// one overdue refresh of the home list over them.
#include "data/DataUnit.h"
#include "scheduler/ActiveTaskList.h"
#include "scheduler/MissedReminders.h"
#include "scheduler/Overdue.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {
// Odd i are lunar. The recurrence 1 + i / 2 % 6 gives each solar/lunar pair the same value: i = 0
// and 1 get 1, i = 2 and 3 get 2. The hour is i % 24 and the minute is i % 60, so i = 25 gives
// "01:25:00".
void seed(TActiveTaskList &list, TDataModule1 &dm)
{
    InsertTestTasks(dm, 10000, [](int i) {
        static const char16_t *kinds[] = {u"闹钟", u"日程", u"计时", u"程序", u"关机"};
        TestTask t;
        t.kind = QString::fromUtf16(kinds[i % 5]);
        t.title = QStringLiteral("任务%1").arg(i);
        t.calendar = i % 2 ? QStringLiteral("农历") : QStringLiteral("阳历");
        t.xhtype = QString::number(1 + i / 2 % 6);
        t.time = QStringLiteral("%1:%2:00").arg(i % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        t.date = QStringLiteral("2026-%1-%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        t.tasktime = t.date + QLatin1Char(' ') + t.time;
        return t;
    });
    // The list is loaded after the inserts so its rows hold all 10,000 tasks.
    list.AddMaingrid(dm);
}
} // namespace

static void BM_CollectAWeekOver10k(benchmark::State &state)
{
    TestProgramDir dir;
    TDataModule1 dm;
    OpenTestDatabase(dm, dir);
    TActiveTaskList list;
    seed(list, dm);
    const QDateTime to(QDate(2026, 12, 11), QTime(20, 0, 0));
    qsizetype found = 0;
    for (auto _ : state)
        found = Missed::Collect(list.rows(), to.addDays(-30), to).size();
    state.counters["rows"] = list.ActiveTaskCount();
    state.counters["listed"] = double(found);
}
BENCHMARK(BM_CollectAWeekOver10k)->Unit(benchmark::kMillisecond);

static void BM_OverdueTickOver10k(benchmark::State &state)
{
    TestProgramDir dir;
    TDataModule1 dm;
    OpenTestDatabase(dm, dir);
    TActiveTaskList list;
    seed(list, dm);
    std::unique_ptr<TOverdueProxy> proxy(TOverdueProxy::ForActiveList(&list));
    const QDateTime base(QDate(2026, 12, 11), QTime(0, 0, 0));
    proxy->setNow(base); // the first refresh after a reload works the moments out
    qint64 i = 0;
    for (auto _ : state)
        proxy->setNow(base.addSecs(++i));
    state.counters["rows"] = list.ActiveTaskCount();
}
BENCHMARK(BM_OverdueTickOver10k)->Unit(benchmark::kMicrosecond);

static void BM_OverdueReloadOver10k(benchmark::State &state)
{
    TestProgramDir dir;
    TDataModule1 dm;
    OpenTestDatabase(dm, dir);
    TActiveTaskList list;
    seed(list, dm);
    std::unique_ptr<TOverdueProxy> proxy(TOverdueProxy::ForActiveList(&list));
    const QDateTime now(QDate(2026, 12, 11), QTime(0, 0, 0));
    proxy->setNow(now); // lunar moments are kept after their first search
    for (auto _ : state) {
        state.PauseTiming();
        // Only the refresh that follows a reload is timed. The reload itself runs paused.
        list.AddMaingrid(dm);
        state.ResumeTiming();
        proxy->setNow(now);
    }
}
BENCHMARK(BM_OverdueReloadOver10k)->Unit(benchmark::kMillisecond);

static void BM_LunarOnceMomentFirstSearch(benchmark::State &state)
{
    // Each iteration a time not seen before, so the search is never answered from memory.
    int i = 0;
    for (auto _ : state) {
        // Seconds wrap after 86,400 iterations: i = 86,400 gives 00:00:00 again.
        const QTime t = QTime(0, 0).addSecs(i++ % 86400);
        benchmark::DoNotOptimize(Overdue::OnceMoment({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("农历"),
                                                      QStringLiteral("2026-08-15"), t.toString(QStringLiteral("HH:mm:ss"))}));
    }
}
BENCHMARK(BM_LunarOnceMomentFirstSearch)->Unit(benchmark::kMillisecond);
