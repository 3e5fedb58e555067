// What grows with the number of tasks: the countdown column's tick with the countdown tab
// shown, loading the lists at start-up (and the heap they keep), and a save of one change
// from a main window whose grids show the lists. Tasks are spread over the five kinds, the
// recurrences and seven hours of the day, as a user's years of tasks are.
#include "data/DataUnit.h"
#include "data/TaskVocabulary.h"
#include "editors/TaskEditorForm.h"
#include "editors/TaskEditorLogic.h"
#include "mainwindow/MainUnit.h"
#include "mainwindow/TaskTab.h"
#include "scheduler/ActiveTaskList.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

QApplication &app()
{
    static int argc = 1;
    static char name[] = "scale_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *a;
}

const QDateTime Now = TestContextOptions().now;

// n active tasks in one statement: kind i % kinds (of the first `kinds` tab kinds; 5 all),
// recurrence once or daily (the countdown's two) or any of six, hour one of seven; none
// due near Now.
void seed(TDataModule1 &dm, int n, int kinds)
{
    QSqlQuery q(QSqlDatabase::database(dm.ADOConnection1.connectionName()));
    const QString sql = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ") + QString::number(n - 1) + QStringLiteral(") "
        "INSERT INTO Task (tasktype, taskname, taskmemo, taskdate, tasktime, tasktimetype, xhtype, tasktemptime, stype, Exetype) "
        "SELECT k, '任务' || i, '内容 ' || i, d, CASE WHEN xh = '1' THEN d || ' ' || t ELSE '每天 ' || t END, "
        "CASE WHEN i % 7 = 0 THEN '农历' ELSE '阳历' END, xh, t, '0', CASE WHEN k = '程序' THEN '1' END "
        "FROM (SELECT i, CASE i % ") + QString::number(kinds) + QStringLiteral(" WHEN 0 THEN '计时' WHEN 1 THEN '闹钟' WHEN 2 THEN '日程' WHEN 3 THEN '程序' ELSE '关机' END AS k, "
        "CASE WHEN ") + QString::number(kinds) + QStringLiteral(" = 1 THEN (CASE WHEN i % 2 = 0 THEN '1' ELSE '3' END) ELSE CAST(1 + (i / 5) % 6 AS TEXT) END AS xh, "
        "printf('%02d:%02d:%02d', 6 + 2 * (i % 7), (i / 7) % 60, i % 60) AS t, "
        "printf('2027-%02d-%02d', 1 + i % 12, 1 + i % 28) AS d FROM n)");
    if (!q.exec(sql))
        qFatal("seeding failed: %s", qPrintable(q.lastError().text()));
}

size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd; // large blocks are mapped apart
}

} // namespace

// One second of the countdown column with its tab shown: the tick and the repaint it causes.
static void BM_CountdownTabTick(benchmark::State &state)
{
    app();
    TestContext a({.now = Now, .openDatabase = false});
    {
        TDataModule1 seedDm;
        OpenTestDatabase(seedDm, a.dir);
        seed(seedDm, int(state.range(0)), 1);
    }
    TMainForm form(a.ctx);
    form.show();
    Child<QTabWidget>(form, "sPageControl1")->setCurrentWidget(Child<QWidget>(form, "sTabSheet4"));
    QApplication::processEvents();
    int second = 0;
    for (auto _ : state) {
        a.clock.set(Now.addSecs(++second));
        form.TimeroutTimerTimer();
        QApplication::processEvents();
    }
    state.counters["rows"] = a.dm.ADOTime.rowCount();
}
BENCHMARK(BM_CountdownTabTick)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Making the main window with its lists as start-up does: the active list and the five
// tabs' first showing; the heap the window keeps, per task.
static void BM_StartupLists(benchmark::State &state)
{
    app();
    const int n = int(state.range(0));
    TestContext a({.now = Now});
    seed(a.dm, n, 5);
    double perTask = -1;
    for (auto _ : state) {
        const size_t before = heapInUse();
        TMainForm form(a.ctx);
        state.PauseTiming();
        if (perTask < 0) // the lists outlive the window: only the first one starts empty
            perTask = (double(heapInUse()) - double(before)) / n;
        state.ResumeTiming();
    }
    state.counters["heap_bytes_per_task"] = perTask;
}
BENCHMARK(BM_StartupLists)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The save of a change from the alarm editor, every grid showing its list.
static void BM_MainWindowSave(benchmark::State &state)
{
    app();
    TestContext a({.now = Now, .openDatabase = false});
    {
        TDataModule1 seedDm;
        OpenTestDatabase(seedDm, a.dir);
        seed(seedDm, int(state.range(0)), 5);
    }
    TMainForm form(a.ctx);
    form.show();
    Child<QTabWidget>(form, "sPageControl1")->setCurrentWidget(Child<QWidget>(form, "sTabSheet3"));
    QApplication::processEvents();
    TTaskEditorForm *editor = form.editorForKind(Vocab::TabAlarm);
    a.dm.ADOClock.SetCurrentRow(1); // a solar task
    QString why;
    if (!editor->PrepareChange(TaskEditor::RecordFromRowSet(a.dm.ADOClock), &why))
        state.SkipWithError(why.toUtf8().constData());
    editor->showMessage = [&](const QString &m) { state.SkipWithError(m.toUtf8().constData()); };
    for (auto _ : state) {
        editor->Button1Click();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_MainWindowSave)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
