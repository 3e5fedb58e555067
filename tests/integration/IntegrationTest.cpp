// The whole program put together as the start-up puts it together, driven from the
// due check, the alert windows, the editors, the note and the quit routine.
#include "app/ProgramWiring.h"
#include "alerts/AlertDispatch.h"
#include "alerts/HintUnit.h"
#include "platform/MediaPlayer.h"
#include "alerts/OffHintUnit.h"
#include "data/DataUnit.h"
#include "editors/TaskEditorForm.h"
#include "editors/TaskGridModel.h"
#include "services/AppContext.h"
#include "config/DataFolder.h"
#include "mainwindow/MainUnit.h"
#include "note/TodayNote.h"
#include "note/TodayUnit.h"
#include "platform/Autostart.h"
#include "platform/Clock.h"
#include "platform/Shell.h"
#include "scheduler/ActiveTaskList.h"
#include "scheduler/Countdown.h"
#include "config/FontConfig.h"
#include "config/SystemSettings.h"
#include "webpanels/AlertStrip.h"
#include "support/TestContext.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

// Steps run from inside the modal loops of one test; everything still pending is
// dropped with it, and a window a failed step left open is closed so the test ends.
class ModalDriver : public QObject {
public:
    // Starts a ten-second one-shot guard. If the test is still inside modal loops when it fires,
    // each modal window still open is reported as a failure and closed, so the nested exec calls
    // return and the test can end.
    ModalDriver()
    {
        m_guard.setSingleShot(true);
        connect(&m_guard, &QTimer::timeout, this, [] {
            // The cap of ten stops the loop if a window does not go away when it is closed.
            for (int i = 0; i < 10; ++i) {
                QWidget *w = QApplication::activeModalWidget();
                if (!w)
                    break;
                ADD_FAILURE() << "a modal window was left open: " << w->metaObject()->className();
                // A QDialog is rejected so that its exec returns; any other modal widget is simply
                // closed.
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->reject();
                else
                    w->close();
            }
        });
        m_guard.start(10000);
    }
    // Runs fn from inside the next modal loop.
    void later(std::function<void()> fn) { QTimer::singleShot(0, this, std::move(fn)); }
    // Runs fn once the active modal window is a W, or with nullptr after a generous while.
    template <class W>
    void whenModal(std::function<void(W *)> fn, int tries = 1000)
    {
        // Polls every 5 ms. The default 1000 tries come to roughly five seconds before fn gets
        // nullptr, which is why every step begins with ASSERT_TRUE on its argument. The driver is
        // the timer's context object, so polls still pending are dropped when the driver is
        // destroyed.
        QTimer::singleShot(5, this, [this, fn = std::move(fn), tries]() mutable {
            // The window has to be both the active modal widget and visible before fn runs on it.
            if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget()); w && w->isVisible()) {
                fn(w);
                return;
            }
            if (tries <= 0) {
                fn(nullptr);
                return;
            }
            // Arms itself again with one try fewer. Each retry goes through a new timer, so the
            // stack does not grow while it waits.
            whenModal<W>(std::move(fn), tries - 1);
        });
    }

private:
    // The guard that closes left-over modal windows at the end of the time limit.
    QTimer m_guard;
};

// Processes events for about 50 ms, at most 10 ms at a time, so queued signals and zero-delay
// timers take effect before the test looks at the state.
void settle()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The program as the start-up builds it, on a temporary program folder, a fixed
// clock, the fake shell and sound players. An installed one keeps its data in a
// temporary per-user data folder, as a package install does.
struct Program : TestContext {
    // Only used when installed; the environment variables below are pointed into it.
    QTemporaryDir home; // HOME, XDG_DATA_HOME and XDG_CONFIG_HOME of an installed program
    // The folder the program keeps its data in: the program folder itself, or the per-user folder
    // that DataFolder::Decide picks when installed.
    QString dataDir;
    QStringList noteAtShutdown; // what the note's file held each time the shutdown script ran
    // The main window and the note window are owned here so that the destructor can choose the
    // order in which they go.
    std::unique_ptr<TMainForm> main;
    std::unique_ptr<TTodayForm> noteForm;
    // Counts calls of the main form's EndMessageLoop hook, set below, so tests can see whether a
    // quit reached its end, and how often.
    int loopsEnded = 0;

    // Fixes the clock at 08:00:00 and leaves the database closed, so that it can be opened below
    // on the data folder once that folder is decided.
    explicit Program(const QVector<TestTask> &tasks = {}, bool installed = false, bool webPanels = false)
        : TestContext({.now = QDateTime(QDate(2026, 12, 11), QTime(8, 0, 0)), .openDatabase = false})
    {
        // Both sound files hold only a "RIFF" header, enough to exist in the Music folder.
        dir.writeFile(QStringLiteral("Music/defult.wav"), "RIFF");
        dir.writeFile(QStringLiteral("Music/Off.wav"), "RIFF");
        dataDir = dir.path();
        // The package marker and the three environment variables have to be in place before
        // DataFolder::Decide, because the choice of data folder depends on them.
        if (installed) {
            dir.writeFile(DataFolder::PackageMarker, "package");
            qputenv("HOME", home.path().toUtf8());
            qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
            qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
            dataDir = DataFolder::Decide(dir.path()).dir;
        }
        // Records the note's saved text at the moment the shutdown script runs, so a test can
        // check that the note was written first.
        shell.onShutdown = [this](const QString &) { noteAtShutdown << ReadTodayText(dataDir).text; };
        // The tasks are there before the program starts, as on a real start.
        dm.ADOConnection1.setDatabaseFile(TDataModule1::DatabasePath(dataDir));
        dm.ADOConnection1.Open();
        for (const TestTask &t : tasks)
            InsertTestTask(dm, t);

        // Gets both the program folder and the data folder; the two are the same unless installed.
        ctx.vars = LoadMainVars(dir.path(), dataDir);
        ctx.WebPanelsOn = webPanels;
        // Both windows are built before either is wired, and they share one context.
        main = std::make_unique<TMainForm>(ctx);
        noteForm = std::make_unique<TTodayForm>(ctx);
        WireMainForm(ctx, *main);
        WireNote(ctx, *noteForm);
        // Reported as present whatever the test machine has, so the tray-dependent paths run the
        // same everywhere.
        main->TrayAvailable = [] { return true; };
        // Replaces ending the message loop with counting the calls, so the test keeps running
        // after a quit.
        main->EndMessageLoop = [this] { ++loopsEnded; };
        main->show(); // shows the note, which reads its file
        // Lets the show and the note's first read finish before any test step runs.
        settle();
    }
    ~Program()
    {
        // the windows go before the data and the list they look at
        noteForm.reset();
        // The main window goes after the note window.
        main.reset();
    }

    // One due check at the next second of the clock.
    void tickNextSecond()
    {
        main->CheckTimerTimer(); // takes the current second
        // The second call then sees the next second. With the clock starting at 08:00:00, tasks
        // due at 08:00:01 fall due in this call.
        clock.advanceSecs(1);
        main->CheckTimerTimer();
    }

    QString field(const QString &id, const char *name)
    {
        QSqlQuery q(QSqlDatabase::database(dm.ADOConnection1.connectionName()));
        q.exec(QStringLiteral("select %1 from Task where id=%2").arg(QLatin1String(name), id));
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    // Gives an empty string when no task has that title. If several rows match, the first one the
    // query returns is used.
    QString idOf(const QString &title)
    {
        QSqlQuery q(QSqlDatabase::database(dm.ADOConnection1.connectionName()));
        q.exec(QStringLiteral("select id from Task where taskname='%1'").arg(title));
        return q.next() ? q.value(0).toString() : QString();
    }
    // The task names a tab's grid shows, top to bottom.
    static QStringList shownTitles(TTaskGridModel *m)
    {
        QStringList out;
        const TRowSet &rs = m->rowSet();
        for (int r = 0; r < rs.RecordCount(); ++r)
            out << m->data(m->index(r, 0)).toString();
        return out;
    }
    // Entries look like "[闹钟]午饭": the kind in brackets, then the title.
    QStringList activeLabels() const
    {
        QStringList out;
        for (const auto &r : list.rows())
            out << r[TActiveTaskList::ColLabel];
        return out;
    }
};

// A task on the test day at the given time. code fills xhtype and defaults to "1". In these tests
// the "1" tasks finish once they fall due, while the "3" ones stay active.
TestTask task(const char16_t *kind, const char16_t *title, const char *time, const char *code = "1")
{
    TestTask t;
    t.kind = QString::fromUtf16(kind);
    t.title = QString::fromUtf16(title);
    t.date = QStringLiteral("2026-12-11");
    t.time = QString::fromLatin1(time);
    t.xhtype = QString::fromLatin1(code);
    return t;
}

} // namespace

// An alarm falls due at 08:00:01 and opens a reminder. 修改 opens the kind-1 editor, and its changes
// are saved to the database, the active list and the tab. The task stays unfinished and falls due
// again at its new time.
TEST(Integration, DueAlarmChangedFromItsReminderIsSavedEverywhereAndFallsDueAtItsNewTime)
{
    TestTask alarm = task(u"闹钟", u"起床", "08:00:01");
    alarm.memo = QStringLiteral("带伞");
    Program p({alarm, task(u"闹钟", u"午饭", "12:00:00", "3")});
    ModalDriver drive;
    const QString id = p.idOf(QStringLiteral("起床"));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_EQ(p.activeLabels(), (QStringList{"[闹钟]午饭", "[闹钟]起床"}));
    ASSERT_EQ(Program::shownTitles(p.main->tab(1)->model()), (QStringList{"午饭", "起床"}));

    QPointer<THintForm> reminder;
    bool editorSeen = false;
    // The reminder's modal loop runs inside the due check, so its steps are queued with later and
    // run from inside that loop.
    QObject::connect(p.main->alertDispatch(), &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        reminder = f;
        drive.later([&, f] {
            EXPECT_EQ(QApplication::activeModalWidget(), f);
            EXPECT_EQ(f->sLabel1->text(), QStringLiteral("[闹钟]起床"));
            EXPECT_EQ(f->sLabel3->text(), QStringLiteral("带伞"));
            EXPECT_EQ(f->Edit1->text(), id);
            // Armed before 修改 is clicked, because the editor's own modal loop starts inside that
            // click and a step queued after it would never run.
            drive.whenModal<TTaskEditorForm>([&](TTaskEditorForm *e) {
                ASSERT_TRUE(e);
                editorSeen = true;
                EXPECT_EQ(e, p.main->editorForKind(1));
                EXPECT_EQ(e->windowTitle(), QStringLiteral("修改闹钟任务"));
                EXPECT_EQ(e->sEdit1->text(), QStringLiteral("起床"));
                EXPECT_EQ(e->Memo1->toPlainText(), QStringLiteral("带伞"));
                EXPECT_EQ(e->AdvDateTimePicker2->time(), QTime(8, 0, 1));
                e->sEdit1->setText(QStringLiteral("起床跑步"));
                e->AdvDateTimePicker2->setTime(QTime(9, 30, 0));
                // A refusal fails the test instead of opening a message box that would block the
                // modal chain.
                e->showMessage = [](const QString &m) { ADD_FAILURE() << "editor refused: " << m.toStdString(); };
                e->Button1->click();
            });
            f->Button2->click(); // 修改
        });
    });
    // Every step above runs inside this call, through the nested modal loops.
    p.tickNextSecond();

    EXPECT_TRUE(editorSeen);
    EXPECT_TRUE(reminder.isNull()) << "the reminder closes once its task was changed";
    EXPECT_FALSE(p.main->editorForKind(1)->isVisible());
    EXPECT_EQ(p.field(id, "taskname"), QStringLiteral("起床跑步"));
    EXPECT_EQ(p.field(id, "tasktemptime"), QStringLiteral("09:30:00"));
    // Changed from its reminder, the task is still unfinished (stype 0).
    EXPECT_EQ(p.field(id, "stype"), QStringLiteral("0"));
    EXPECT_EQ(p.activeLabels(), (QStringList{"[闹钟]午饭", "[闹钟]起床跑步"}));
    EXPECT_EQ(Program::shownTitles(p.main->tab(1)->model()), (QStringList{"午饭", "起床跑步"}));

    // At its new time it is due again; 完成 then finishes the one-shot task.
    int reminders = 0;
    // Drops the first handler so it does not also run for the next reminder.
    QObject::disconnect(p.main->alertDispatch(), &TAlertDispatch::reminderCreated, nullptr, nullptr);
    QObject::connect(p.main->alertDispatch(), &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        ++reminders;
        drive.later([&, f] {
            EXPECT_EQ(f->sLabel1->text(), QStringLiteral("[闹钟]起床跑步"));
            f->Button1->click(); // 完成
        });
    });
    // Setting 09:29:59 makes the next tick land on 09:30:00, the task's new time.
    p.clock.set(QDateTime(QDate(2026, 12, 11), QTime(9, 29, 59)));
    p.tickNextSecond();
    EXPECT_EQ(reminders, 1);
    // 完成 finishes it (stype 1), and it leaves both the active list and the tab.
    EXPECT_EQ(p.field(id, "stype"), QStringLiteral("1"));
    EXPECT_EQ(p.activeLabels(), (QStringList{"[闹钟]午饭"}));
    EXPECT_EQ(Program::shownTitles(p.main->tab(1)->model()), (QStringList{"午饭"}));
}

TEST(Integration, ShutdownWarningRunOutSavesTheNoteThenRunsTheScriptOnceAndFinishesTheTask)
{
    Program p({task(u"关机", u"下班关机", "08:00:01")});
    ModalDriver drive;
    const QString id = p.idOf(QStringLiteral("下班关机"));
    ASSERT_EQ(Program::shownTitles(p.main->tab(3)->model()), (QStringList{"下班关机"}));
    ASSERT_TRUE(p.noteForm->isVisible());
    // Typed but not yet saved; the shutdown hook has to find it in the file.
    p.noteForm->Memo1->setPlainText(QStringLiteral("交周报\n买菜"));

    TOffHintForm *off = p.main->offHintForm();
    bool warned = false;
    // The warning is the main form's single TOffHintForm, checked with the identity test below,
    // not a new window for each warning.
    drive.whenModal<TOffHintForm>([&](TOffHintForm *w) {
        ASSERT_TRUE(w);
        warned = true;
        EXPECT_EQ(w, off);
        EXPECT_EQ(w->sLabel1->text(), QStringLiteral("[关机]下班关机"));
        EXPECT_EQ(w->Edit1->text(), id);
        EXPECT_TRUE(w->counting());
        // Timer1Timer is called directly to step the count one tick at a time without waiting real
        // seconds.
        w->Timer1Timer();
        const QString first = w->sLabel3->text();
        w->Timer1Timer();
        EXPECT_NE(w->sLabel3->text(), first) << "the count line follows the count";
        // Two ticks into the count, no shutdown has started yet.
        EXPECT_EQ(p.shell.count(QStringLiteral("shutdown")), 0);
        // let the rest of the minute run out
        for (int i = 0; i < 80 && w->counting(); ++i)
            w->Timer1Timer();
        // The cap of 80 ticks is above the count of 61, so the count runs out before the loop
        // ends.
        EXPECT_FALSE(w->counting());
    });
    // The warning, its count and the shutdown all run inside this one due check.
    p.tickNextSecond();

    EXPECT_TRUE(warned);
    EXPECT_FALSE(off->isVisible());
    ASSERT_EQ(p.shell.count(QStringLiteral("shutdown")), 1);
    // The script gets the program folder as its argument.
    EXPECT_EQ(p.shell.calls.last(), QStringLiteral("shutdown ") + p.dir.path());
    // The hook recorded the typed text exactly once, so the note was saved before the script ran.
    EXPECT_EQ(p.noteAtShutdown, (QStringList{"交周报\n买菜"})) << "the note is saved before the script";
    EXPECT_FALSE(QFile::exists(p.dir.shutdownMarker()));
    EXPECT_EQ(p.field(id, "stype"), QStringLiteral("1"));
    EXPECT_TRUE(p.activeLabels().isEmpty());
    EXPECT_TRUE(Program::shownTitles(p.main->tab(3)->model()).isEmpty());

    // nothing more starts it: the warning's timer is stopped, and the due check has passed that second
    p.tickNextSecond();
    settle();
    // Still one shutdown after the next tick and the event processing.
    EXPECT_EQ(p.shell.count(QStringLiteral("shutdown")), 1);
}

// Two program tasks fall due in the same second. Each is started with its path (kept in memo) and
// its exetype as the show mode. The one-shot task finishes, while the daily one stays active.
TEST(Integration, DueProgramIsStartedWithItsShowModeAndAOneShotOneLeavesTheActiveLists)
{
    TestTask once = task(u"程序", u"备份", "08:00:01");
    once.memo = QStringLiteral("/opt/tools/backup.sh");
    once.exetype = QStringLiteral("2");
    TestTask daily = task(u"程序", u"同步", "08:00:01", "3");
    daily.memo = QStringLiteral("/opt/tools/sync.sh");
    daily.exetype = QStringLiteral("3");
    Program p({once, daily});
    ModalDriver drive;
    const QString onceId = p.idOf(QStringLiteral("备份"));
    const QString dailyId = p.idOf(QStringLiteral("同步"));
    ASSERT_EQ(Program::shownTitles(p.main->tab(2)->model()), (QStringList{"同步", "备份"}));

    p.tickNextSecond();

    // Both start in one due check, the daily one first, each as "start <path> <show mode>".
    EXPECT_EQ(p.shell.calls, (QStringList{"start /opt/tools/sync.sh 3", "start /opt/tools/backup.sh 2"}));
    EXPECT_EQ(p.field(onceId, "stype"), QStringLiteral("1"));
    EXPECT_EQ(p.field(dailyId, "stype"), QStringLiteral("0"));
    EXPECT_EQ(p.activeLabels(), (QStringList{"[程序]同步"}));
    EXPECT_EQ(Program::shownTitles(p.main->tab(2)->model()), (QStringList{"同步"}));

    // the finished task is listed under 过期任务
    Child<QComboBox>(*p.main, "sComboBox3")->setCurrentIndex(1);
    // Index 1 of sComboBox3 switches the tab to finished tasks, where only 备份 is listed.
    EXPECT_EQ(Program::shownTitles(p.main->tab(2)->model()), (QStringList{"备份"}));
}

TEST(Integration, AlarmMadeWithQuickCreateFallsDuePostponedFallsDueAgain)
{
    Program p;
    ModalDriver drive;
    // Timer1Timer refreshes the status count; with no tasks it reads 0.
    p.main->Timer1Timer();
    EXPECT_EQ(Child<QLabel>(*p.main, "StatusPanel2")->text(), QStringLiteral("最近任务数量:0 个"));

    bool edited = false;
    drive.whenModal<TTaskEditorForm>([&](TTaskEditorForm *e) {
        ASSERT_TRUE(e);
        edited = true;
        // Quick create uses the same kind-1 editor that changing an alarm uses.
        EXPECT_EQ(e, p.main->editorForKind(1));
        EXPECT_EQ(e->windowTitle(), QStringLiteral("新建闹钟任务"));
        // At 08:00:00 the next whole hour is 09:00:00.
        EXPECT_EQ(e->AdvDateTimePicker2->time(), QTime(9, 0, 0)) << "a new task starts at the program's next whole hour";
        e->sEdit1->setText(QStringLiteral("喝水"));
        e->Memo1->setPlainText(QStringLiteral("一杯"));
        e->AdvDateTimePicker2->setTime(QTime(8, 5, 0));
        e->showMessage = [](const QString &m) { ADD_FAILURE() << "editor refused: " << m.toStdString(); };
        e->Button1->click();
    });
    Child<QPushButton>(*p.main, "ClockButton")->click(); // 快速新建 闹钟任务
    // The editor's modal loop ran and closed inside the click.
    ASSERT_TRUE(edited);
    const QString id = p.idOf(QStringLiteral("喝水"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(p.activeLabels(), (QStringList{"[闹钟]喝水"}));
    EXPECT_EQ(Program::shownTitles(p.main->tab(1)->model()), (QStringList{"喝水"}));
    // After one alarm is created, the status count reads 1.
    p.main->Timer1Timer();
    EXPECT_EQ(Child<QLabel>(*p.main, "StatusPanel2")->text(), QStringLiteral("最近任务数量:1 个"));

    // due at 08:05:00: 延时 by the first delay (5 minutes)
    QStringList headings;
    // Records each reminder's heading and content, then presses 延时 with the delay left at its
    // first entry.
    QObject::connect(p.main->alertDispatch(), &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        headings << f->sLabel1->text() + QLatin1Char('|') + f->sLabel3->text();
        drive.later([f] {
            if (f->sComboBox1->currentIndex() != 0)
                ADD_FAILURE() << "the delay starts at its first entry";
            f->Button3->click(); // 延时
        });
    });
    p.clock.set(QDateTime(QDate(2026, 12, 11), QTime(8, 4, 59)));
    p.tickNextSecond();
    ASSERT_EQ(headings, (QStringList{"[闹钟]喝水|一杯"}));
    // Postponing finishes the original (stype 1) and inserts a copy with a new id, five minutes
    // after the due time: 08:05:00 + 5 min = 08:10:00.
    EXPECT_EQ(p.field(id, "stype"), QStringLiteral("1"));
    ASSERT_EQ(p.list.ActiveTaskCount(), 1);
    const QString copy = p.list.row(0)[TActiveTaskList::ColId];
    EXPECT_NE(copy, id);
    EXPECT_EQ(p.field(copy, "tasktemptime"), QStringLiteral("08:10:00"));
    // The tab still shows one 喝水; that row is now the copy.
    EXPECT_EQ(Program::shownTitles(p.main->tab(1)->model()), (QStringList{"喝水"}));

    // the copy falls due five minutes on, with the same heading and content
    QObject::disconnect(p.main->alertDispatch(), &TAlertDispatch::reminderCreated, nullptr, nullptr);
    QObject::connect(p.main->alertDispatch(), &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        headings << f->sLabel1->text() + QLatin1Char('|') + f->sLabel3->text();
        drive.later([f] { f->Button1->click(); }); // 完成
    });
    // 08:09:59 makes the next tick land on 08:10:00, the copy's time.
    p.clock.set(QDateTime(QDate(2026, 12, 11), QTime(8, 9, 59)));
    p.tickNextSecond();
    EXPECT_EQ(headings, (QStringList{"[闹钟]喝水|一杯", "[闹钟]喝水|一杯"}));
    // 完成 on the copy finishes it, and nothing is left active.
    EXPECT_EQ(p.field(copy, "stype"), QStringLiteral("1"));
    EXPECT_TRUE(p.activeLabels().isEmpty());
    EXPECT_TRUE(Program::shownTitles(p.main->tab(1)->model()).isEmpty());
}

// A shutdown warning postponed partway through its count is finished and copied five minutes on.
// The copy's warning starts with the full count again. 取消关机 then ends it with no shutdown.
TEST(Integration, PostponedShutdownWarnsAgainWithAFreshCount)
{
    Program p({task(u"关机", u"关电脑", "08:00:01")});
    ModalDriver drive;
    const QString id = p.idOf(QStringLiteral("关电脑"));
    TOffHintForm *off = p.main->offHintForm();

    int warnings = 0;
    drive.whenModal<TOffHintForm>([&](TOffHintForm *w) {
        ASSERT_TRUE(w);
        ++warnings;
        for (int i = 0; i < 20; ++i)
            w->Timer1Timer();
        // 20 ticks from a start of 61 leave 41.
        EXPECT_EQ(w->counter(), 41);
        w->Button3->click(); // 延时, 5 minutes
    });
    p.tickNextSecond();
    ASSERT_EQ(warnings, 1);
    EXPECT_FALSE(off->isVisible());
    // The postponed warning is hidden and its count has stopped.
    EXPECT_FALSE(off->counting());
    EXPECT_EQ(p.field(id, "stype"), QStringLiteral("1"));
    ASSERT_EQ(p.list.ActiveTaskCount(), 1);
    const QString copy = p.list.row(0)[TActiveTaskList::ColId];
    // The copy is due at 08:00:01 + 5 min = 08:05:01.
    EXPECT_EQ(p.field(copy, "tasktemptime"), QStringLiteral("08:05:01"));
    EXPECT_EQ(Program::shownTitles(p.main->tab(3)->model()), (QStringList{"关电脑"}));

    drive.whenModal<TOffHintForm>([&](TOffHintForm *w) {
        ASSERT_TRUE(w);
        ++warnings;
        EXPECT_EQ(w->sLabel1->text(), QStringLiteral("[关机]关电脑"));
        EXPECT_EQ(w->Edit1->text(), copy);
        EXPECT_EQ(w->counter(), 61) << "each warning counts a whole minute";
        EXPECT_TRUE(w->counting());
        w->Button1->click(); // 取消关机
    });
    // The next tick lands on 08:05:01, the copy's time.
    p.clock.set(QDateTime(QDate(2026, 12, 11), QTime(8, 5, 0)));
    p.tickNextSecond();
    EXPECT_EQ(warnings, 2);
    EXPECT_FALSE(off->isVisible());
    EXPECT_EQ(p.shell.count(QStringLiteral("shutdown")), 0);
    // Cancelled, the copy is still finished (stype 1), with no shutdown.
    EXPECT_EQ(p.field(copy, "stype"), QStringLiteral("1"));
    EXPECT_TRUE(p.activeLabels().isEmpty());
    EXPECT_TRUE(Program::shownTitles(p.main->tab(3)->model()).isEmpty());
}

// An alarm at 08:00:01 and a shutdown at 08:00:02. The shutdown falls due while the reminder's
// modal loop runs, through the main form's check timer, and opens on top of it. Once the warning
// is cancelled, the reminder is active again.
TEST(Integration, ShutdownDueWhileAReminderWaitsOpensOnTopThroughTheRunningCheckTimer)
{
    Program p({task(u"闹钟", u"吃药", "08:00:01"), task(u"关机", u"关电脑", "08:00:02")});
    ModalDriver drive;
    QPointer<THintForm> reminder;
    bool warned = false, done = false;
    QObject::connect(p.main->alertDispatch(), &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        reminder = f;
        drive.later([&] {
            // the next second comes while the reminder waits; the window's own timer carries on
            p.clock.advanceSecs(1);
            // The warning comes only from the check timer ticking inside the reminder's loop; no
            // test code calls the due check here.
            drive.whenModal<TOffHintForm>([&](TOffHintForm *w) {
                ASSERT_TRUE(w) << "the warning never came";
                warned = true;
                EXPECT_EQ(w->sLabel1->text(), QStringLiteral("[关机]关电脑"));
                EXPECT_TRUE(reminder && reminder->isVisible()) << "the reminder waits beneath";
                w->Button1->click(); // 取消关机
                // With the warning cancelled, the reminder beneath becomes the active modal window
                // again.
                drive.whenModal<THintForm>([&](THintForm *h) {
                    ASSERT_TRUE(h);
                    EXPECT_EQ(h, reminder.data());
                    done = true;
                    h->Button1->click(); // 完成
                });
            });
        });
    });
    p.tickNextSecond();

    EXPECT_TRUE(warned);
    EXPECT_TRUE(done);
    EXPECT_TRUE(reminder.isNull());
    EXPECT_FALSE(p.main->offHintForm()->isVisible());
    EXPECT_EQ(p.shell.count(QStringLiteral("shutdown")), 0);
    EXPECT_EQ(p.field(p.idOf(QStringLiteral("吃药")), "stype"), QStringLiteral("1"));
    EXPECT_EQ(p.field(p.idOf(QStringLiteral("关电脑")), "stype"), QStringLiteral("1"));
    EXPECT_TRUE(p.activeLabels().isEmpty());
    EXPECT_TRUE(Program::shownTitles(p.main->tab(1)->model()).isEmpty());
    EXPECT_TRUE(Program::shownTitles(p.main->tab(3)->model()).isEmpty());
    // The check timer is still running after both alerts end.
    EXPECT_TRUE(Child<QTimer>(*p.main, "CheckTimer")->isActive()) << "the due check goes on after the alerts";
}

// Runs the event loop (so the due check's own timer ticks) until cond holds.

TEST(Integration, WarningClosedByItsCloseBoxCancelsAndTheWaitingOneCountsItsOwnMinute)
{
    // Two shutdowns one second apart. 乙 falls due while 甲's warning is up, and is queued behind it
    // rather than taking its place.
    Program p({task(u"关机", u"甲", "08:00:01"), task(u"关机", u"乙", "08:00:02")});
    ModalDriver drive;
    TOffHintForm *off = p.main->offHintForm();
    p.noteForm->Memo1->setPlainText(QStringLiteral("记得锁门"));

    QString second;
    drive.whenModal<TOffHintForm>([&](TOffHintForm *w) {
        ASSERT_TRUE(w);
        // the second one falls due meanwhile and waits for the first
        p.clock.advanceSecs(1);
        // WaitFor runs the event loop, so the check timer itself finds 乙 due and queues it.
        ASSERT_TRUE(WaitFor([&] { return p.main->alertDispatch()->queuedShutdowns() == 1; }));
        EXPECT_EQ(w->sLabel1->text(), QStringLiteral("[关机]甲")) << "the running warning keeps its task";
        w->close(); // the close box
        // Closing the warning stops its count and cancels 甲.
        EXPECT_FALSE(w->counting());
        // The queued warning opens with the full count of 61 and runs it out, which starts the one
        // shutdown.
        drive.whenModal<TOffHintForm>([&](TOffHintForm *w) {
            ASSERT_TRUE(w);
            second = w->sLabel1->text();
            EXPECT_EQ(w->counter(), 61);
            for (int i = 0; i < 80 && w->counting(); ++i)
                w->Timer1Timer();
        });
    });
    p.tickNextSecond();
    EXPECT_FALSE(off->isVisible());
    EXPECT_EQ(p.field(p.idOf(QStringLiteral("甲")), "stype"), QStringLiteral("1")) << "closed: cancelled";

    // The queued warning can still be running when tickNextSecond returns, so this waits until its
    // heading has been recorded and the window has hidden.
    ASSERT_TRUE(WaitFor([&] { return !second.isEmpty() && !off->isVisible(); }));
    EXPECT_EQ(second, QStringLiteral("[关机]乙"));
    // 甲's close box started no shutdown; only 乙's count, which ran out, did.
    ASSERT_EQ(p.shell.count(QStringLiteral("shutdown")), 1) << "only the warning that ran out shuts down";
    // The note was saved before that single shutdown script ran.
    EXPECT_EQ(p.noteAtShutdown, (QStringList{"记得锁门"}));
    EXPECT_EQ(p.field(p.idOf(QStringLiteral("乙")), "stype"), QStringLiteral("1"));
    EXPECT_TRUE(p.activeLabels().isEmpty());
    EXPECT_TRUE(Program::shownTitles(p.main->tab(3)->model()).isEmpty());
}

namespace {
// The browsers inside a window (the strip's, when it sits there).
int browsersIn(QWidget *w)
{
    // Counts every web view among the window's descendants; 0 for a null window.
    return w ? int(w->findChildren<QWebEngineView *>().size()) : 0;
}
} // namespace

// With the web panel on, a warning opens over a reminder and takes the single alert-strip browser.
// A second warning and a second reminder fall due meanwhile and wait. They are then answered in
// order: the warnings first, then the later reminder, then the first one. Once no alert window is
// left, the strip is parked.
TEST(Integration, WarningOverAReminderThenAQueuedWarningWithTheWebPanelOn)
{
    Program p({task(u"闹钟", u"吃药", "08:00:01"), task(u"关机", u"甲", "08:00:02"), task(u"关机", u"乙", "08:00:03"),
               task(u"闹钟", u"喝水", "08:00:04")},
              false, true);
    ModalDriver drive;
    TAlertDispatch *dispatch = p.main->alertDispatch();
    // The dispatch has a strip only because the third Program argument turned the web panels on.
    ASSERT_TRUE(dispatch->Strip());
    TOffHintForm *off = p.main->offHintForm();
    QPointer<THintForm> reminder;
    QStringList steps;

    // Reminders for both 吃药 and 喝水 come through this one handler; 喝水 is told apart by its heading.
    QObject::connect(dispatch, &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        if (f->sLabel1->text() == QStringLiteral("[闹钟]喝水")) {
            drive.whenModal<THintForm>([&, f](THintForm *h) {
                ASSERT_EQ(h, f);
                steps << QStringLiteral("喝水 after the warnings");
                EXPECT_FALSE(off->isVisible());
                // opened above the reminder that holds the browser: a small window, its strip covered
                EXPECT_EQ(dispatch->Strip()->Holder(), reminder->web1Panel);
                // The later reminder gets no browser; the strip stays with the window beneath it.
                EXPECT_EQ(browsersIn(h), 0);
                EXPECT_TRUE(h->web1Panel->isVisible());
                h->Button1->click();
                drive.whenModal<THintForm>([&](THintForm *lower) {
                    ASSERT_TRUE(lower);
                    EXPECT_EQ(lower, reminder.data());
                    // Once the upper reminder closes, the strip goes back to the reminder beneath.
                    EXPECT_EQ(dispatch->Strip()->Holder(), lower->web1Panel) << "back in the window beneath";
                    steps << QStringLiteral("吃药 answered");
                    lower->Button1->click();
                });
            });
            return;
        }
        reminder = f;
        EXPECT_EQ(dispatch->Strip()->Holder(), f->web1Panel) << "in place before the first show";
        drive.later([&] {
            p.clock.advanceSecs(1); // 甲 falls due over the open reminder
            drive.whenModal<TOffHintForm>([&](TOffHintForm *w) {
                ASSERT_TRUE(w) << "the warning never came";
                // Kept so the test can check later that the warning's native window is not made
                // again while it stays up.
                const QWindow *native = w->windowHandle();
                steps << w->sLabel1->text();
                EXPECT_TRUE(reminder && reminder->isVisible());
                EXPECT_EQ(dispatch->Strip()->Holder(), w->web1Panel);
                // The strip's browser is in one of the two windows, never in both.
                EXPECT_EQ(browsersIn(w) + browsersIn(reminder), 1) << "one browser for every alert strip";
                // while the page loads and later alerts fall due, the warning stays the modal window on top
                p.clock.advanceSecs(1);
                // Each clock step is followed by a WaitFor, so the running check timer sees the
                // new second: first 乙 is queued as a shutdown, then 喝水 waits as a reminder.
                ASSERT_TRUE(WaitFor([&] { return dispatch->queuedShutdowns() == 1; }));
                p.clock.advanceSecs(1);
                ASSERT_TRUE(WaitFor([&] { return dispatch->waitingReminders() == 1; }));
                EXPECT_EQ(QApplication::activeModalWidget(), w);
                EXPECT_EQ(w->windowHandle(), native) << "the native window was not made again";
                EXPECT_EQ(w->windowHandle()->modality(), Qt::ApplicationModal);
                // 62 ticks are enough to run out a count of 61, which starts the one shutdown.
                for (int i = 0; i < 62; ++i)
                    w->Timer1Timer();
                EXPECT_EQ(p.shell.count(QStringLiteral("shutdown")), 1);
                drive.whenModal<TOffHintForm>([&](TOffHintForm *w) {
                    ASSERT_TRUE(w) << "the queued warning never came";
                    steps << w->sLabel1->text();
                    // The queued warning starts with its own full count of 61.
                    EXPECT_EQ(w->counter(), 61);
                    EXPECT_EQ(dispatch->Strip()->Holder(), w->web1Panel);
                    int seen = 0;
                    for (int i = 0; i < 61; ++i) {
                        w->Timer1Timer();
                        seen += w->isVisible() && QApplication::activeModalWidget() == w;
                    }
                    // For every one of its 61 ticks the warning is both visible and the active
                    // modal widget.
                    EXPECT_EQ(seen, 61) << "visible and answerable for its whole count";
                    EXPECT_EQ(p.shell.count(QStringLiteral("shutdown")), 1);
                    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    // Esc cancels this warning, so the shutdown count stays at 1.
                    QApplication::sendEvent(w, &esc); // Esc: 取消关机
                    EXPECT_FALSE(w->isVisible());
                });
            });
        });
    });
    p.tickNextSecond();

    // The last steps run after tickNextSecond returns, so this waits for all four steps and for
    // the first reminder's deletion.
    ASSERT_TRUE(WaitFor([&] { return steps.size() == 4 && reminder.isNull(); })) << steps.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(steps, (QStringList{"[关机]甲", "[关机]乙", "喝水 after the warnings", "吃药 answered"}));
    EXPECT_EQ(p.shell.count(QStringLiteral("shutdown")), 1);
    for (const char16_t *t : {u"吃药", u"甲", u"乙", u"喝水"})
        EXPECT_EQ(p.field(p.idOf(QString::fromUtf16(t)), "stype"), QStringLiteral("1")) << QString::fromUtf16(t).toStdString();
    // Once every alert window is gone, the strip has no holder.
    EXPECT_EQ(dispatch->Strip()->Holder(), nullptr) << "parked once every alert window is gone";
}

TEST(Integration, TheStripBrowserNeverEntersAWindowAlreadyShownWithoutIt)
{
    Program p({}, false, true);
    TAlertStrip *strip = p.main->alertDispatch()->Strip();
    ASSERT_TRUE(strip);
    // Each window is a dialog with a cover widget where the strip would sit; the dialog is owned
    // by the unique_ptr, and the cover is owned by the dialog.
    auto window = [] {
        auto *d = new QDialog;
        auto *cover = new QWidget(d);
        cover->setGeometry(8, 8, 468, 60);
        return std::pair<std::unique_ptr<QDialog>, QWidget *>(d, cover);
    };
    // shown before without it: its native window would have to be made again, so no
    auto [plain, plainCover] = window();
    plain->show();
    EXPECT_FALSE(strip->Show(plainCover));
    EXPECT_EQ(strip->Holder(), nullptr);
    EXPECT_TRUE(plain->findChildren<QWebEngineView *>().isEmpty());

    // not shown yet: it goes in, and may come back after the window was hidden
    auto [first, firstCover] = window();
    // Before its window has been shown, the strip goes in and Show returns true.
    ASSERT_TRUE(strip->Show(firstCover));
    first->show();
    EXPECT_EQ(strip->Holder(), firstCover);
    EXPECT_EQ(first->findChildren<QWebEngineView *>().size(), 1);
    first->hide();
    // Hiding the window takes the browser out of it.
    EXPECT_EQ(strip->Holder(), nullptr) << "parked when its window hides";
    EXPECT_TRUE(first->findChildren<QWebEngineView *>().isEmpty());
    // The same window takes the browser back after being hidden, although it has been shown
    // before.
    EXPECT_TRUE(strip->Show(firstCover));
    first->show();
    EXPECT_EQ(strip->Holder(), firstCover);
    // Destroying the window the browser was in leaves the strip with no holder, and the browser is
    // kept for the next window.
    first.reset();
    EXPECT_EQ(strip->Holder(), nullptr);
    auto [next, nextCover] = window();
    ASSERT_TRUE(strip->Show(nextCover));
    EXPECT_EQ(strip->Holder(), nextCover);
    EXPECT_EQ(next->findChildren<QWebEngineView *>().size(), 1) << "the browser outlived the window it was in";
}

TEST(Integration, CountdownChangedFromItsReminderGetsItsNewRemainingTimeInTheTab)
{
    Program p({task(u"计时", u"泡面", "08:00:03")});
    ModalDriver drive;
    const QString id = p.idOf(QStringLiteral("泡面"));
    TTaskGridModel *grid = p.main->tab(4)->model();
    ASSERT_EQ(Program::shownTitles(grid), (QStringList{"泡面"}));
    // Due at 08:00:03 with the clock at 08:00:00, so the tab shows 3000 ms left.
    p.main->TimeroutTimerTimer();
    EXPECT_EQ(grid->remainingText(0), Countdown::SpanText(3000));

    bool edited = false;
    QObject::connect(p.main->alertDispatch(), &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        drive.later([&, f] {
            EXPECT_EQ(f->sLabel1->text(), QStringLiteral("[计时]泡面"));
            drive.whenModal<TTaskEditorForm>([&](TTaskEditorForm *e) {
                ASSERT_TRUE(e);
                edited = true;
                EXPECT_EQ(e, p.main->editorForKind(4));
                EXPECT_EQ(e->sEdit1->text(), QStringLiteral("泡面"));
                // The new time, 08:10:03, is ten minutes after the moment the countdown falls due.
                e->AdvDateTimePicker2->setTime(QTime(8, 10, 3));
                e->showMessage = [](const QString &m) { ADD_FAILURE() << "editor refused: " << m.toStdString(); };
                e->Button1->click();
            });
            f->Button2->click(); // 修改
        });
    });
    // 08:00:02 makes the next tick land on 08:00:03, the countdown's time.
    p.clock.set(QDateTime(QDate(2026, 12, 11), QTime(8, 0, 2)));
    p.tickNextSecond();
    ASSERT_TRUE(edited);
    // For a countdown, tasktime holds the date with the time.
    EXPECT_EQ(p.field(id, "tasktime"), QStringLiteral("2026-12-11 08:10:03"));
    // Changed from its reminder, the countdown stays unfinished.
    EXPECT_EQ(p.field(id, "stype"), QStringLiteral("0"));
    ASSERT_EQ(Program::shownTitles(grid), (QStringList{"泡面"}));
    EXPECT_EQ(grid->data(grid->index(0, 1)).toString(), QStringLiteral("2026-12-11 08:10:03"));
    p.main->TimeroutTimerTimer();
    // The clock is now 08:00:03, and the new time 08:10:03 is 600 s away.
    EXPECT_EQ(grid->remainingText(0), Countdown::SpanText(600 * 1000));
    EXPECT_EQ(p.activeLabels(), (QStringList{"[计时]泡面"}));
}

TEST(Integration, AnInstalledProgramWritesOnlyToTheUsersDataFolder)
{
    // the installed program points these into its temporary home; put back afterwards
    struct RestoredEnv {
        QList<QPair<const char *, QByteArray>> saved;
        // Saves the three variables before the installed program changes them. The destructor puts
        // each one back, and unsets any that was not set before.
        RestoredEnv()
        {
            for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
                saved.append({name, qgetenv(name)});
        }
        ~RestoredEnv()
        {
            for (const auto &[name, value] : saved)
                value.isNull() ? qunsetenv(name) : qputenv(name, value);
        }
    } restoredEnv;
    {
        // The program lives in this inner scope, so it is destroyed before restoredEnv puts the
        // environment back.
        Program p({}, true);
        ModalDriver drive;
        // Installed, the data folder is not the program folder.
        ASSERT_NE(p.dataDir, p.dir.path());
        // Lists every file under the program folder, hidden ones included, with its contents in
        // hex, sorted, so any write, new file or removal there changes the result.
        const auto snapshot = [&] {
            QStringList out;
            QDirIterator it(p.dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile f(it.next());
                out << f.fileName() + QLatin1Char(' ') + (f.open(QIODevice::ReadOnly) ? f.readAll().toHex() : QByteArray());
            }
            out.sort();
            return out;
        };
        const QStringList before = snapshot();

        drive.whenModal<TTaskEditorForm>([&](TTaskEditorForm *e) {
            ASSERT_TRUE(e);
            e->sEdit1->setText(QStringLiteral("喝水"));
            e->AdvDateTimePicker2->setTime(QTime(8, 5, 0));
            e->showMessage = [](const QString &m) { ADD_FAILURE() << "editor refused: " << m.toStdString(); };
            e->Button1->click();
        });
        Child<QPushButton>(*p.main, "ClockButton")->click();
        EXPECT_EQ(Program::shownTitles(p.main->tab(1)->model()), (QStringList{"喝水"}));
        TSystemChoices choices;
        // Storing the choice with autorun on is what creates the login entry checked below.
        choices.autorun = true;
        SystemSettings::Store(p.ctx.vars, choices);
        p.noteForm->Memo1->setPlainText(QStringLiteral("明天九点开会"));
        // Quitting saves the note, the settings and the font heights, all into the data folder.
        Child<QAction>(*p.main, "N1")->trigger(); // 退出

        EXPECT_EQ(p.main->tab(1)->model()->rowSet().RecordCount(), 1);
        EXPECT_EQ(ReadTodayText(p.dataDir).text, QStringLiteral("明天九点开会"));
        // In the data folder, Autorun reads "0" after the choice was stored with autorun on.
        EXPECT_EQ(ReadMainConfig(p.dataDir, QStringLiteral("System"), QStringLiteral("Autorun"), {}),
                  QStringLiteral("0"));
        EXPECT_TRUE(QFileInfo(FontConfigPath(p.dataDir)).isFile());
        // the login entry starts the installed program
        QFile entry(Autostart::EntryFile());
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(entry.readAll()).contains(QStringLiteral("\nExec=") + p.dir.path() +
                                                                QStringLiteral("CorvinaDesktop\n")));
        // The program folder is byte for byte the same as before the quit.
        EXPECT_EQ(snapshot(), before);
    }
}

// With the settings folder made unwritable, quitting asks whether to quit anyway. Answering no
// keeps the program and the text. A session end asks no one and writes the words to a fallback
// file.
TEST(Integration, AQuitWithAnUnsavableNoteAsksAndASessionEndKeepsTheWordsElsewhere)
{
    Program p;
    QTemporaryDir home;
    QStringList asked;
    bool quitAnyway = false;
    // The fallback file is written here instead of the real home folder.
    p.noteForm->FallbackFolder = home.path();
    // Records each question and answers with quitAnyway, which stays false, so the quit is
    // refused.
    p.noteForm->AskQuitAnyway = [&](const QString &q) {
        asked << q;
        return quitAnyway;
    };
    // Any information box is silenced so that nothing blocks the test.
    p.noteForm->Inform = [](const QString &) {};
    p.noteForm->Memo1->setPlainText(QStringLiteral("明天九点开会"));
    // The settings folder turns into a file: nothing under it can be written any more.
    QDir().rename(p.dir.file(QStringLiteral("Config")), p.dir.file(QStringLiteral("Config.away")));
    p.dir.writeFile(QStringLiteral("Config"), "in the way");

    Child<QAction>(*p.main, "N1")->trigger(); // 退出: "no" keeps the program and the text
    EXPECT_EQ(asked, QStringList{QStringLiteral("记事未能保存，仍要退出吗？")});
    EXPECT_EQ(p.loopsEnded, 0);
    EXPECT_EQ(p.noteForm->Memo1->toPlainText(), QStringLiteral("明天九点开会"));
    // A quit the user refused writes no fallback file.
    EXPECT_TRUE(QDir(home.path()).isEmpty());

    // The session ends (a signal from the desktop): nobody is asked, the words go home.
    p.main->EndSession();
    // EndSession reaches the end of the message loop without asking again.
    EXPECT_EQ(p.loopsEnded, 1);
    EXPECT_EQ(asked.size(), 1);
    // NewestNoteFallback finds the file that the session end wrote in the fallback folder.
    const QString fallback = NewestNoteFallback(home.path());
    ASSERT_FALSE(fallback.isEmpty());
    QFile f(fallback);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The fallback file holds the text in UTF-8, ending with "\r\n".
    EXPECT_EQ(f.readAll(), QStringLiteral("明天九点开会\r\n").toUtf8());
    // Puts the settings folder back as it was before the test.
    QFile::remove(p.dir.file(QStringLiteral("Config")));
    QDir().rename(p.dir.file(QStringLiteral("Config.away")), p.dir.file(QStringLiteral("Config")));
}

TEST(Integration, QuitFromTheTrayMenuSavesTheTypedNote)
{
    Program p;
    ModalDriver drive;
    ASSERT_TRUE(p.noteForm->isVisible());
    p.noteForm->Memo1->setPlainText(QStringLiteral("明天九点开会"));
    // Before the quit, the note's file does not yet hold the typed text.
    ASSERT_NE(ReadTodayText(p.dir.path()).text, QStringLiteral("明天九点开会"));

    Child<QAction>(*p.main, "N1")->trigger(); // 退出
    EXPECT_EQ(p.loopsEnded, 1);
    const TodayText saved = ReadTodayText(p.dir.path());
    EXPECT_TRUE(saved.found);
    EXPECT_EQ(saved.text, QStringLiteral("明天九点开会"));
    // The note's file is Config/Today.txt under the program folder.
    EXPECT_EQ(TodayTextPath(p.dir.path()), p.dir.file(QStringLiteral("Config/Today.txt")));

    // a second way out afterwards changes nothing
    p.noteForm->Memo1->setPlainText(QStringLiteral("later"));
    // A second way out does nothing: the loop-ending hook is still counted only once.
    p.main->QuitProgram();
    EXPECT_EQ(p.loopsEnded, 1);
}
