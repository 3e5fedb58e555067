// The first sync of 1,000 tasks to a local radicale, and a sync with nothing changed
// (its requests are counted). Skipped when radicale is not installed.
#include "sync/RadicaleServer.h"
#include "sync/SyncHelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

// One core application for the whole process, built on the first call and reused by every run.
QCoreApplication &app()
{
    static int argc = 1;
    static char name[] = "sync_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}

void BM_FirstSyncThenIdle(benchmark::State &state)
{
    app();
    const int n = int(state.range(0));
    // Iterations(1) makes the body run once. All setup and the idle sync run with timing paused.
    for (auto _ : state) {
        state.PauseTiming();
        RadicaleServer server;
        // With no server running, the run is skipped and the loop is left at once.
        if (!server.running()) {
            state.SkipWithError(server.skipReason().toStdString().c_str());
            return;
        }
        SyncSide side(server.calendar());
        // The client's timeout is raised to 30,000 ms for the large first sync.
        side.engine.client().setTimeoutMs(30000);
        InsertTestTasks(side.db.dm, n, [](int i) {
            TestTask t;
            t.title = QStringLiteral("任务%1").arg(i);
            t.kind = i % 3 == 0 ? QStringLiteral("日程") : QStringLiteral("闹钟");
            t.xhtype = QString::number(1 + i % 6);
            // Every tenth task is lunar with one fixed date. The rest keep TestTask's defaults.
            if (i % 10 == 0) { // a tenth lunar
                t.calendar = QStringLiteral("农历");
                t.date = QStringLiteral("2026-03-15");
            }
            return t;
        });
        state.ResumeTiming();
        QElapsedTimer first;
        first.start();
        const DavError e = side.sync(600000);
        const double firstMs = double(first.elapsed());
        state.PauseTiming();
        if (e) {
            state.SkipWithError((e.text() + QStringLiteral(" ") + e.detail).toStdString().c_str());
            return;
        }
        // The idle sync's request count is the counter's rise across that second sync alone.
        const int before = side.engine.client().requestsSent();
        QElapsedTimer idle;
        idle.start();
        side.sync();
        state.counters["first_sync_ms"] = firstMs;
        state.counters["idle_sync_ms"] = double(idle.elapsed());
        state.counters["idle_requests"] = side.engine.client().requestsSent() - before;
        state.counters["stored"] = server.storedEvents();
        state.ResumeTiming();
    }
}
// Wall time rather than CPU time, since the sync spends its time waiting on the server.
BENCHMARK(BM_FirstSyncThenIdle)->Arg(300)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
