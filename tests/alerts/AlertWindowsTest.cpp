/*
 * Drives the alert windows end to end under Google Test inside one QApplication. Each test builds
 * an App context with a task database, a settable clock, a sound player and a shell that record
 * their calls, inserts tasks, and calls TAlertDispatch::showhint, which blocks in a modal loop
 * until the window is answered. Checks and answers are therefore queued with later(), usually from
 * the reminderCreated signal that hands over the new THintForm, so they run inside that loop.
 * Reminders and the single shutdown warning (TOffHintForm, reached through OffHintForm()) are
 * covered, with their sounds, queueing and stacking, plus the main form's scheduler timer and the
 * real desktop shell and media player. Results are read back from the recorded calls, the Task
 * table's stype column and the active task list.
 */
#include "alerts/AlertActions.h"
#include "alerts/AlertDispatch.h"
#include "alerts/HintUnit.h"
#include "alerts/OffHintUnit.h"
#include "alerts/QtMediaPlayer.h"
#include "alerts/ReminderSound.h"
#include "data/DataUnit.h"
#include "mainwindow/MainUnit.h"
#include "platform/Clock.h"
#include "platform/desktop/DesktopShell.h"
#include "scheduler/ActiveTaskList.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QWindow>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Per-test context whose clock reads a fixed morning time, 08:30:10, so postponed times and due
// checks come out the same on every run; log collects note saves in call order.
struct App : TestContext {
    QStringList log;
    App() : TestContext({.now = QDateTime(QDate(2026, 12, 13), QTime(8, 30, 10))})
    {
        // Both sound files are created holding only a RIFF header, so they exist for the
        // dispatcher to open; tests that need a missing sound delete defult.wav again, and the
        // FileName checks below compare against these exact paths.
        dir.writeFile(QStringLiteral("Music/defult.wav"), "RIFF");
        dir.writeFile(QStringLiteral("Music/Off.wav"), "RIFF");
        // Each note save appends "note", so the shutdown tests can tell a countdown that ran out
        // (exactly one entry) from a cancelled one (empty log).
        note.onSave = [this] { log << QStringLiteral("note"); };
    }
    // Inserts a task of the given kind, title and repeat code, reloads the active list so
    // ActiveTaskCount and containsId see it, and returns the new id as text for comparing with
    // Edit1 and splicing into SQL. In these tests code "1" acts as one-shot, "3" as daily and "4"
    // as weekly.
    QString add(const char16_t *kind, const char16_t *title, const char *code)
    {
        TestTask t;
        t.kind = QString::fromUtf16(kind);
        t.title = QString::fromUtf16(title);
        t.xhtype = QString::fromLatin1(code);
        const qint64 id = InsertTestTask(dm, t);
        // Reloads the active task list from the database; the list-based checks would otherwise
        // start without the new task.
        list.AddMaingrid(dm);
        return QString::number(id);
    }
    QString stype(const QString &id)
    {
        QSqlQuery q(QSqlDatabase::database(dm.ADOConnection1.connectionName()));
        q.exec(QStringLiteral("select stype from Task where id=") + id);
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    // Counts every Task row, -1 if the query yields no row, so the postpone tests can see that
    // exactly one copy was inserted.
    int rows()
    {
        QSqlQuery q(QSqlDatabase::database(dm.ADOConnection1.connectionName()));
        q.exec(QStringLiteral("select count(*) from Task"));
        return q.next() ? q.value(0).toInt() : -1;
    }
};

// Runs fn from inside the next modal loop.
void later(std::function<void()> fn) { QTimer::singleShot(0, qApp, std::move(fn)); }

// Waits (without asserting on time) until cond holds or a generous limit passes.
} // namespace

// A one-shot reminder shows its texts, starts the default sound, and 完成 (Button1) stops the sound
// and finishes the task.
TEST(Reminder, IsFilledSoundsFirstAndDoneFinishesAOneShotTask)
{
    App app;
    const QString id = app.add(u"日程", u"开会", "1");
    // With a null parent the dispatcher still creates top-level reminder windows; the connection
    // below is made before showhint, since the signal fires from inside it.
    TAlertDispatch d(app.ctx, nullptr);
    // QPointer lets the end of the test see the form deleted after its modal display ends, without
    // reading a dangling pointer.
    QPointer<THintForm> seen;
    // reminderCreated fires before the modal loop runs, so visibility and active-modal checks are
    // deferred with later() into the loop that showhint enters.
    QObject::connect(&d, &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        seen = f;
        later([&, f] {
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(QApplication::activeModalWidget(), f);
            // The player was closed, given the default file, opened and played: the four
            // operations a fresh reminder sound goes through.
            EXPECT_EQ(app.player.ops(), (QStringList{"Close", "File", "Open", "Play"}));
            EXPECT_EQ(app.player.FileName(), app.dir.file(QStringLiteral("Music/defult.wav")));
            EXPECT_EQ(f->windowTitle(), QStringLiteral("青雀日程助手提醒你"));
            // The reminder window has a fixed size of 484 by 338.
            EXPECT_EQ(f->size(), QSize(484, 338));
            EXPECT_EQ(f->sLabel1->text(), QStringLiteral("[日程]开会"));
            // Label2 joins the calendar kind and the time text with one space: "阳历" plus
            // "2026-12-11 08:00:00".
            EXPECT_EQ(f->sLabel2->text(), QStringLiteral("阳历 2026-12-11 08:00:00"));
            // The content is shown as plain text, so the <b> markup stays literal instead of
            // turning bold.
            EXPECT_EQ(f->sLabel3->text(), QStringLiteral("十点 <b>三楼</b>"));
            EXPECT_EQ(f->sLabel3->textFormat(), Qt::PlainText);
            // The task id and the repeat code ride along in hidden edits and are read back when
            // the user answers.
            EXPECT_EQ(f->Edit1->text(), id);
            EXPECT_EQ(f->Edit2->text(), QStringLiteral("1"));
            EXPECT_FALSE(f->Edit1->isVisible());
            EXPECT_FALSE(f->Edit2->isVisible());
            // Twelve delay choices, the 5-minute one selected at first, and not editable, so only
            // a listed delay can be picked.
            EXPECT_EQ(f->sComboBox1->count(), 12);
            EXPECT_EQ(f->sComboBox1->currentText(), QStringLiteral("5分钟"));
            EXPECT_FALSE(f->sComboBox1->isEditable());
            // The strip panel is 468 by 60, the same rectangle KeyEater fills in the keyboard
            // tests.
            auto *web = f->findChild<QWidget *>(QStringLiteral("web1Panel"));
            ASSERT_TRUE(web);
            EXPECT_EQ(web->size(), QSize(468, 60));
            // Clearing the calls leaves only what 完成 itself does, which the check after showhint
            // expects to be a single Close.
            app.player.calls.clear();
            f->Button1->click();
        });
    });
    // Blocks until the reminder is answered; the final false selects a reminder, while showWarning
    // passes true for the shutdown warning.
    d.showhint(QStringLiteral("[日程]开会"), QStringLiteral("阳历"), QStringLiteral("2026-12-11 08:00:00"),
               QStringLiteral("十点 <b>三楼</b>"), id, QStringLiteral("1"), false);
    EXPECT_TRUE(seen.isNull()); // gone once its modal display ended
    EXPECT_EQ(app.player.calls, QStringList{"Close"});
    // A one-shot task answered with 完成 is stored as finished ("1") and leaves the active list
    // empty.
    EXPECT_EQ(app.stype(id), QStringLiteral("1"));
    EXPECT_EQ(app.list.ActiveTaskCount(), 0);
}

TEST(Reminder, ASecondOpensOnTopAndTheFirstWaitsForIt)
{
    App app;
    const QString a = app.add(u"闹钟", u"一", "3");
    const QString b = app.add(u"闹钟", u"二", "3");
    TAlertDispatch d(app.ctx, nullptr);
    QStringList order;
    int n = 0;
    QObject::connect(&d, &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        // The first reminder, still open, calls showhint for the second from inside its own modal
        // loop; that call blocks in a nested loop until the upper window is answered, which is why
        // "upper shown" is logged before "upper answered".
        if (n++ == 0) {
            later([&, f] {
                d.showhint(QStringLiteral("[闹钟]二"), QStringLiteral("阳历"), QString(), QString(), b,
                           QStringLiteral("3"), false);
                order << QStringLiteral("upper answered");
                // Once the upper window is gone, the lower reminder is the active modal widget
                // again.
                EXPECT_EQ(QApplication::activeModalWidget(), f);
                f->Button1->click();
            });
        } else {
            later([&, f] {
                order << QStringLiteral("upper shown");
                f->Button1->click();
            });
        }
    });
    d.showhint(QStringLiteral("[闹钟]一"), QStringLiteral("阳历"), QString(), QString(), a, QStringLiteral("3"), false);
    // Logged only after the outer showhint returns, that is after both windows were answered.
    order << QStringLiteral("lower answered");
    EXPECT_EQ(order, (QStringList{"upper shown", "upper answered", "lower answered"}));
    EXPECT_EQ(app.list.ActiveTaskCount(), 2); // recurring: nothing written
}

TEST(Reminder, EditClosesOnlyWhenTheEditorReallyOpened)
{
    App app;
    const QString id = app.add(u"计时", u"考试", "1");
    TAlertDispatch d(app.ctx, nullptr);
    QStringList edits;
    bool editorAlreadyOpen = false;
    // onEdit reports whether an editor really opened: false means one was already open and only
    // raised, true means a new editor ran modally and closed.
    app.editing.onEdit = [&](const QString &kind, const QString &taskId) {
        edits << kind + QLatin1Char(' ') + taskId;
        if (editorAlreadyOpen)
            return false; // the open editor is only raised
        QDialog editor;
        // The editor runs its own nested modal loop, so it is accepted from inside that loop.
        later([&editor] { editor.accept(); });
        editor.exec();
        return true;
    };
    QObject::connect(&d, &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        later([&, f] {
            editorAlreadyOpen = true;
            f->Button2->click();
            EXPECT_TRUE(f->isVisible()); // stays open, the editor keeps its contents
            editorAlreadyOpen = false;
            // Second 修改 click: this time the editor opens, so the reminder closes when onEdit
            // returns true.
            f->Button2->click();
        });
    });
    d.showhint(QStringLiteral("[计时]考试"), QStringLiteral("阳历"), QString(), QString(), id, QStringLiteral("1"), false);
    EXPECT_EQ(edits, (QStringList{"计时 " + id, "计时 " + id}));
    // 修改 does not finish a one-shot task: its stype stays "0" after the editor closed.
    EXPECT_EQ(app.stype(id), QStringLiteral("0"));

    // A task deleted meanwhile: nothing happens, the reminder stays.
    edits.clear();
    // Removes the first handler so it does not also act on the next reminder.
    QObject::disconnect(&d, &TAlertDispatch::reminderCreated, nullptr, nullptr);
    QObject::connect(&d, &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        later([&, f] {
            f->Button2->click();
            EXPECT_TRUE(f->isVisible());
            f->close();
        });
    });
    // Id 9999 has no Task row; 修改 then never reaches onEdit, which the empty edits list confirms.
    d.showhint(QStringLiteral("[计时]考试"), QStringLiteral("阳历"), QString(), QString(), QStringLiteral("9999"),
               QStringLiteral("1"), false);
    EXPECT_TRUE(edits.isEmpty());
}

TEST(Reminder, PostponeWithTheChosenDelayClosesAndASilentAlertStillShows)
{
    App app;
    // Deleting the default sound makes this reminder silent; it must still open and show the
    // notice label.
    QFile::remove(app.dir.file(QStringLiteral("Music/defult.wav")));
    const QString id = app.add(u"闹钟", u"起床", "1");
    TAlertDispatch d(app.ctx, nullptr);
    bool shown = false;
    bool notice = false;
    QObject::connect(&d, &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        later([&, f] {
            shown = f->isVisible();
            notice = f->sLabel4->isVisible();
            // Index 11, the last of the twelve delays, postpones by seven days; the copy's time is
            // the fixed clock time plus seven days at 08:30:10, counted from now rather than from
            // the task's own 08:30:00.
            f->sComboBox1->setCurrentIndex(11);
            // Button3 is 延时, which closes the reminder and stores the postponed copy.
            f->Button3->click();
        });
    });
    d.showhint(QStringLiteral("[闹钟]起床"), QStringLiteral("农历"), QStringLiteral("2026-12-13 08:30:00"),
               QStringLiteral("该起床了"), id, QStringLiteral("1"), false);
    EXPECT_TRUE(shown);
    // With no sound file the player is never touched: no call is recorded, not even a Close on
    // answering.
    EXPECT_TRUE(app.player.calls.isEmpty());
    EXPECT_TRUE(notice);
    // The original one-shot task is finished while its postponed copy becomes the only active one.
    EXPECT_EQ(app.stype(id), QStringLiteral("1"));
    ASSERT_EQ(app.list.ActiveTaskCount(), 1);
    EXPECT_EQ(app.list.row(0)[TActiveTaskList::ColTaskTime], QStringLiteral("2026-12-20 08:30:10"));
    // The copy is stored on the solar calendar (阳历) although the reminder came from a lunar (农历)
    // one.
    EXPECT_EQ(app.list.row(0)[TActiveTaskList::ColCalendar], QStringLiteral("阳历"));
}

TEST(Reminder, DirectionControlsAreNotShownButAPostponedCopyKeepsTheStoredTexts)
{
    App app;
    // The title begins with U+202E, the right-to-left override control.
    const QString id = app.add(u"闹钟", u"\u202Eevil", "1");
    TAlertDispatch d(app.ctx, nullptr);
    QStringList shown;
    QObject::connect(&d, &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        later([&, f] {
            shown << f->sLabel1->text() << f->sLabel3->text();
            f->Button3->click();
        });
    });
    d.showhint(QString::fromUtf16(u"[闹钟]\u202Eevil"), QStringLiteral("阳历"), QStringLiteral("2026-12-13 08:30:00"),
               QString::fromUtf16(u"a\u2066b"), id, QStringLiteral("1"), false);
    // Both U+202E and U+2066 are dropped from the displayed title and content; the other
    // characters keep their order.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("[闹钟]evil"), QStringLiteral("ab")}));
    QSqlQuery q(QSqlDatabase::database(app.dm.ADOConnection1.connectionName()));
    // The postponed copy is the only other row; its name and memo still hold the control
    // characters exactly as stored, without the "[闹钟]" prefix of the label.
    q.exec(QStringLiteral("select taskname, taskmemo from Task where id<>") + id);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QString::fromUtf16(u"\u202Eevil"));
    EXPECT_EQ(q.value(1).toString(), QString::fromUtf16(u"a\u2066b"));
}

TEST(Reminder, ItsSoundPlaysAgainUnlessTheSettingSaysOnce)
{
    for (const bool repeat : {true, false}) {
        App app;
        // RepeatSound decides whether a finished pass of the reminder sound starts again.
        app.ctx.vars.RepeatSound = repeat;
        const QString id = app.add(u"闹钟", u"起床", "3");
        TAlertDispatch d(app.ctx, nullptr);
        QStringList afterPass;
        QObject::connect(&d, &TAlertDispatch::reminderCreated, [&](THintForm *f) {
            later([&, f] {
                app.player.calls.clear();
                // end() marks the first pass of the sound finished, so the next Tick decides
                // whether to replay it.
                app.player.end(); // the first pass has ended
                // Tick is called directly so its effect can be read at once.
                f->Sound->Tick();
                afterPass = app.player.ops();
                f->Button1->click();
            });
        });
        d.showhint(QStringLiteral("[闹钟]起床"), QStringLiteral("阳历"), QString(), QString(), id, QStringLiteral("3"),
                   false);
        // With RepeatSound on, the tick replays with a lone Play; off, it records nothing.
        EXPECT_EQ(afterPass, repeat ? QStringList{"Play"} : QStringList()) << repeat;
    }
}

TEST(Reminder, EveryAnswerSilencesItsSoundAtOnce)
{
    struct Case {
        const char *answer;
        std::function<void(THintForm *)> give;
    } cases[] = {
        {"完成", [](THintForm *f) { f->Button1->click(); }},
        {"修改", [](THintForm *f) { f->Button2->click(); }},
        {"延时", [](THintForm *f) { f->Button3->click(); }},
        {"close box", [](THintForm *f) { f->close(); }},
        {"Esc", [](THintForm *f) { QTest::keyClick(f, Qt::Key_Escape); }},
    };
    for (const Case &c : cases) {
        App app;
        const QString id = app.add(u"闹钟", u"起床", "3");
        TAlertDispatch d(app.ctx, nullptr);
        QStringList afterAnswer;
        bool stillSounding = true;
        // For 修改 the player calls are captured the moment the editor is requested, proving the
        // sound is already closed before any editor shows; returning false leaves the reminder
        // open.
        app.editing.onEdit = [&](const QString &, const QString &) {
            afterAnswer = app.player.calls; // the editor opens on a silent reminder
            return false;
        };
        QObject::connect(&d, &TAlertDispatch::reminderCreated, [&](THintForm *f) {
            later([&, f] {
                EXPECT_TRUE(f->Sound->Active()) << c.answer;
                app.player.calls.clear();
                c.give(f);
                // Answers that never reach an editor are read right after the answer itself.
                if (afterAnswer.isEmpty())
                    afterAnswer = app.player.calls;
                stillSounding = f->Sound->Active();
                if (f->isVisible())
                    f->reject(); // 修改 without an editor that shows leaves the window open
            });
        });
        d.showhint(QStringLiteral("[闹钟]起床"), QStringLiteral("阳历"), QString(), QString(), id, QStringLiteral("3"),
                   false);
        EXPECT_EQ(afterAnswer, QStringList{"Close"}) << c.answer;
        EXPECT_FALSE(stillSounding) << c.answer;
        // Exactly one Close: the reject that cleans up after 修改 must not stop the sound a second
        // time.
        EXPECT_EQ(app.player.calls.count(QStringLiteral("Close")), 1) << c.answer;
    }
}

TEST(Reminder, ASoundThatCannotPlayIsNamedUnderTheContent)
{
    struct Case {
        const char *name;
        bool broken;
        bool fileExists;
        bool notice;
    } cases[] = {
        {"plays", false, true, false},
        {"player reports an error", true, true, true},
        {"file missing", false, false, true},
    };
    for (const Case &c : cases) {
        App app;
        if (c.broken)
            app.player.fault = FakePlayer::Fault::OnPlay;
        if (!c.fileExists)
            QFile::remove(app.dir.file(QStringLiteral("Music/defult.wav")));
        const QString id = app.add(u"闹钟", u"起床", "3");
        TAlertDispatch d(app.ctx, nullptr);
        bool notice = false;
        QString text;
        bool below = false;
        QObject::connect(&d, &TAlertDispatch::reminderCreated, [&](THintForm *f) {
            later([&, f] {
                notice = f->sLabel4->isVisible();
                text = f->sLabel4->text();
                // The notice must sit between the content label and Bevel3: its top at or below
                // the content's bottom, its bottom above the bevel's top.
                below = f->sLabel4->geometry().top() >= f->sLabel3->geometry().bottom()
                     && f->sLabel4->geometry().bottom() < f->Bevel3->geometry().top();
                f->Button1->click();
            });
        });
        d.showhint(QStringLiteral("[闹钟]起床"), QStringLiteral("阳历"), QString(), QStringLiteral("内容"), id,
                   QStringLiteral("3"), false);
        EXPECT_EQ(notice, c.notice) << c.name;
        // The notice text is set even while hidden, so it is compared in all three cases and only
        // its visibility differs.
        EXPECT_EQ(text, QStringLiteral("（无法播放提醒声音）")) << c.name;
        if (c.notice) {
            EXPECT_TRUE(below) << c.name;
        }
    }
}

namespace {
// Shows a shutdown warning whose real timer never fires during the test; the
// ticks are driven by hand.
void showWarning(TAlertDispatch &d, const QString &id, const char *code, const QString &title = QStringLiteral("下班"))
{
    // Set before showhint, because showhint blocks until the warning closes and the hour-long
    // interval must already be in force.
    d.OffHintForm()->Timer1->setInterval(3600 * 1000);
    // The final true selects the shutdown warning; the dispatcher reuses one TOffHintForm for
    // every warning, as OffHintForm() returns the same window before and after.
    d.showhint(QStringLiteral("[关机]") + title, QStringLiteral("阳历"), QStringLiteral("每天 18:00:00"),
               QStringLiteral("内容"), id, QString::fromLatin1(code), true);
}
} // namespace

TEST(ShutdownWarning, CountsDownReplaysTheSoundAndShutsDownWhenTheCountRunsOut)
{
    App app;
    const QString id = app.add(u"关机", u"下班", "1");
    TAlertDispatch d(app.ctx, nullptr);
    // Taken before the warning opens, so the window can still be inspected after showWarning
    // returns.
    TOffHintForm *w = d.OffHintForm();
    QStringList lines;
    // Queued before showWarning, so it runs inside the warning's modal loop.
    later([&] {
        EXPECT_EQ(app.player.ops(), (QStringList{"Close", "File", "Open", "Play"}));
        EXPECT_EQ(app.player.FileName(), app.dir.file(QStringLiteral("Music/Off.wav")));
        // The shutdown warning's fixed size is 484 by 263.
        EXPECT_EQ(w->size(), QSize(484, 263));
        EXPECT_EQ(w->sLabel1->text(), QStringLiteral("[关机]下班"));
        EXPECT_EQ(w->sLabel2->text(), QStringLiteral("阳历 每天 18:00:00"));
        // The content label holds the countdown sentence instead of the task memo.
        EXPECT_NE(w->sLabel3->text(), QStringLiteral("内容"));
        EXPECT_TRUE(w->counting());
        app.player.calls.clear();
        app.player.held = IMediaPlayer::TMPModes::Stopped; // each pass is over by the next tick
        // The counter starts at 61: the first tick shows 60 and the 61st shows 0, each tick
        // replaying the sound since the player reads as stopped; none of them runs the script yet.
        for (int i = 0; i < 61; ++i) {
            w->Timer1Timer();
            lines << w->sLabel3->text();
        }
        EXPECT_EQ(app.player.count(QStringLiteral("Play")), 61);
        EXPECT_TRUE(app.shell.calls.isEmpty());
        // The 62nd tick, past zero, closes the warning, records one note save and one shutdown
        // call carrying the program folder's path.
        w->Timer1Timer();
    });
    showWarning(d, id, "1");
    EXPECT_EQ(lines.front(), QStringLiteral("如果 60 秒内你没有做出选择,系统将默认选择\"立即关机\"！"));
    EXPECT_EQ(lines.back(), QStringLiteral("如果 0 秒内你没有做出选择,系统将默认选择\"立即关机\"！"));
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->counting());
    EXPECT_EQ(app.stype(id), QStringLiteral("1"));
    EXPECT_EQ(app.log, QStringList{"note"});
    EXPECT_EQ(app.shell.calls, QStringList{"shutdown " + app.dir.path()});
}

TEST(ShutdownWarning, TheCloseBoxAndEscCancelThisShutdown)
{
    struct Case {
        const char *how;
        const char *code;
        const char *stypeAfter;
        std::function<void(TOffHintForm *)> close;
    };
    const Case cases[] = {
        {"close box, one-shot", "1", "1", [](TOffHintForm *w) { w->close(); }},
        {"close box, daily", "3", "0", [](TOffHintForm *w) { w->close(); }},
        {"Esc, one-shot", "1", "1",
         [](TOffHintForm *w) {
             // The key press is sent straight to the window, without going through the focus
             // widget.
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(w, &esc);
         }},
        {"window manager's close request, weekly", "4", "0",
         [](TOffHintForm *w) {
             // A bare QCloseEvent, as a window manager sends it, takes the same path as the close
             // box.
             QCloseEvent e;
             QApplication::sendEvent(w, &e);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        App app;
        const QString id = app.add(u"关机", u"下班", c.code);
        TAlertDispatch d(app.ctx, nullptr);
        TOffHintForm *w = d.OffHintForm();
        later([&] {
            // Thirty ticks first, so every cancel happens halfway through the count.
            for (int i = 0; i < 30; ++i)
                w->Timer1Timer();
            c.close(w);
        });
        showWarning(d, id, c.code);
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(w->counting());
        EXPECT_EQ(app.player.calls.last(), QStringLiteral("Close"));
        for (int i = 0; i < 62; ++i)
            w->Timer1Timer(); // a stray tick after the close changes nothing
        // Cancelling finishes a one-shot task ("1") but leaves daily and weekly ones active ("0").
        EXPECT_EQ(app.stype(id), QString::fromLatin1(c.stypeAfter));
        EXPECT_TRUE(app.shell.calls.isEmpty()) << "no shutdown the user did not see coming";
        EXPECT_TRUE(app.log.isEmpty());
    }
}

namespace {
// Stands in for a web page in an alert's strip: takes the focus on a click and swallows
// every key it is given, as a page does.
class KeyEater : public QWidget {
public:
    // Strong focus lets both a click and setFocus hand it the keyboard; the 468 by 60 rectangle
    // covers the whole strip.
    explicit KeyEater(QWidget *parent) : QWidget(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setGeometry(0, 0, 468, 60);
    }
    int eaten = 0;

protected:
    // Taking ShortcutOverride as well as KeyPress keeps a key from reaching shortcuts too; eaten
    // counts every such event, so a zero count proves Esc and Tab never arrived here.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
            ++eaten;
            e->accept();
            return true;
        }
        return QWidget::event(e);
    }
};
} // namespace

TEST(AlertKeyboard, EscAnswersAtOnceWhateverInsideHoldsTheFocusAndTheStripGivesItBack)
{
    // the warning, fresh: its strip's page holds the focus; Esc cancels the shutdown
    {
        App app;
        const QString id = app.add(u"关机", u"下班", "1");
        TAlertDispatch d(app.ctx, nullptr);
        TOffHintForm *w = d.OffHintForm();
        // The page is a child of the warning's strip panel sPanel1 and is given the focus
        // explicitly before Esc.
        auto *page = new KeyEater(w->sPanel1);
        int countAfter = -1;
        bool cancelledByEsc = false;
        later([&] {
            QApplication::setActiveWindow(w);
            page->setFocus();
            QTest::keyClick(page, Qt::Key_Escape); // where the keyboard is: the page
            // Read straight after Esc: 61 means no tick passed and the count never began running
            // down.
            countAfter = w->counter();
            cancelledByEsc = !w->isVisible();
            // Closes the warning if Esc failed, so the modal loop does not hang.
            if (w->isVisible())
                w->Button1->click();
        });
        showWarning(d, id, "1");
        EXPECT_TRUE(cancelledByEsc);
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(w->counting());
        // Esc reached the window without the page seeing a single key event.
        EXPECT_EQ(countAfter, 61);
        EXPECT_EQ(page->eaten, 0);
        EXPECT_EQ(app.stype(id), QStringLiteral("1"));
        EXPECT_TRUE(app.shell.calls.isEmpty());
    }
    // a reminder: a click on the strip leaves the keyboard with the window, Tab and Esc work
    {
        App app;
        const QString id = app.add(u"闹钟", u"起床", "3");
        TAlertDispatch d(app.ctx, nullptr);
        QWidget *afterClick = nullptr, *afterTab = nullptr;
        int eaten = -1;
        bool closedByEsc = false;
        QObject::connect(&d, &TAlertDispatch::reminderCreated, [&](THintForm *f) {
            // Created in reminderCreated, before the modal loop, so the page is present when the
            // window first shows.
            auto *page = new KeyEater(f->sPanel1);
            page->show();
            later([&, f, page] {
                QApplication::setActiveWindow(f);
                f->Button3->setFocus();
                // The click lands inside the page, which by itself would take the focus.
                QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
                // The focus may be handed back through queued events, so the wait allows up to
                // 2000 ms for it to leave the page.
                WaitFor([&] { return QApplication::focusWidget() != page; }, 2000);
                afterClick = QApplication::focusWidget();
                // Falls back to the window when nothing has focus, so the key is still delivered.
                QTest::keyClick(afterClick ? afterClick : f, Qt::Key_Tab);
                afterTab = QApplication::focusWidget();
                eaten = page->eaten;
                QTest::keyClick(afterTab ? afterTab : f, Qt::Key_Escape);
                closedByEsc = !f->isVisible();
                if (f->isVisible())
                    f->reject();
            });
        });
        d.showhint(QStringLiteral("[闹钟]起床"), QStringLiteral("阳历"), QString(), QString(), id, QStringLiteral("3"),
                   false);
        ASSERT_TRUE(afterClick);
        // The focus returns to Button3, which held it before the click, and Tab then moves on to
        // the delay combo box.
        EXPECT_EQ(afterClick->objectName(), QStringLiteral("Button3"));
        ASSERT_TRUE(afterTab);
        EXPECT_EQ(afterTab->objectName(), QStringLiteral("sComboBox1"));
        EXPECT_EQ(eaten, 0);
        EXPECT_TRUE(closedByEsc);
    }
}

TEST(ShutdownWarning, ButtonsOnRecurringAndOneShotTasks)
{
    App app;
    const QString weekly = app.add(u"关机", u"周五", "4");
    const QString once = app.add(u"关机", u"一次", "1");
    TAlertDispatch d(app.ctx, nullptr);
    TOffHintForm *w = d.OffHintForm();

    // 马上关机 on a weekly task: script at once, task active, window stays open.
    later([&] {
        // 马上关机 (Button2) on a weekly task runs the script at once and stops the count, yet the
        // window stays open.
        w->Button2->click();
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->counting());
        EXPECT_EQ(app.shell.calls.size(), 1);
        // Closing then cancels, which leaves the weekly task active.
        w->close();
    });
    showWarning(d, weekly, "4", QStringLiteral("周五"));
    EXPECT_EQ(app.stype(weekly), QStringLiteral("0"));

    // 取消关机 on a daily task writes nothing; on a one-shot it finishes it.
    later([&] { w->Button1->click(); });
    // Reuses the weekly task's id with the daily code "3"; 取消关机 leaves its stype at "0".
    showWarning(d, weekly, "3", QStringLiteral("周五"));
    EXPECT_EQ(app.stype(weekly), QStringLiteral("0"));
    later([&] {
        EXPECT_EQ(w->counter(), 61); // a new warning starts its count again
        w->Button1->click();
    });
    showWarning(d, once, "1", QStringLiteral("一次"));
    EXPECT_EQ(app.stype(once), QStringLiteral("1"));

    // 延时 on a recurring task: a one-shot copy without content, warning closed, sound stopped.
    const int before = app.rows();
    app.player.calls.clear();
    later([&] {
        // Index 1 picks the second delay choice, and the window keeps it after closing.
        w->sComboBox1->setCurrentIndex(1);
        w->Button3->click();
    });
    showWarning(d, weekly, "4", QStringLiteral("周五"));
    // One new row: the postponed one-shot copy of the weekly task.
    EXPECT_EQ(app.rows(), before + 1);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(app.player.calls.last(), QStringLiteral("Close"));
    EXPECT_EQ(w->sComboBox1->currentIndex(), 1); // the one window keeps its choice
    // Still only the 马上关机 call: neither cancelling nor postponing ran the script.
    EXPECT_EQ(app.shell.calls.size(), 1);
}

TEST(ShutdownWarning, ASecondAlertWaitsForTheRunningCountdown)
{
    App app;
    const QString first = app.add(u"关机", u"一", "3");
    const QString second = app.add(u"关机", u"二", "3");
    const QString gone = app.add(u"关机", u"删", "3");
    TAlertDispatch d(app.ctx, nullptr);
    TOffHintForm *w = d.OffHintForm();
    QStringList shown;
    // Answers whichever warning is up, once each.
    QTimer answerer;
    // A 5 ms timer answers the warning from inside whichever modal loop is running, skipping ticks
    // where it is hidden or not counting.
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (!w->isVisible() || !w->counting())
            return;
        shown << w->sLabel1->text() + QLatin1Char(' ') + w->Edit1->text();
        if (shown.size() == 1) {
            showWarning(d, gone, "3", QStringLiteral("删")); // nested ticks raise two more
            showWarning(d, second, "3", QStringLiteral("二"));
            // While the first warning counts, the two further warnings are queued instead of
            // replacing it.
            EXPECT_EQ(d.queuedShutdowns(), 2);
            QSqlQuery q(QSqlDatabase::database(app.dm.ADOConnection1.connectionName()));
            // The queued 删 task is deleted and the list reloaded, so when its turn comes it is
            // skipped: only 一 and 二 are ever shown.
            q.exec(QStringLiteral("delete from Task where id=") + gone); // deleted on its tab meanwhile
            app.list.AddMaingrid(app.dm);
            // The queued calls leave the visible warning on the first task.
            EXPECT_EQ(w->sLabel1->text(), QStringLiteral("[关机]一"));
            EXPECT_EQ(w->Edit1->text(), first);
        }
        w->Button1->click();
    });
    answerer.start();
    showWarning(d, first, "3", QStringLiteral("一"));
    // WaitFor reports whether the condition came true; asserting on it stops the test if the queue
    // never drains.
    ASSERT_TRUE(WaitFor([&] { return shown.size() == 2 && !w->isVisible(); }));
    EXPECT_EQ(shown, (QStringList{"[关机]一 " + first, "[关机]二 " + second}));
    // Answering the second warning empties the queue.
    EXPECT_EQ(d.queuedShutdowns(), 0);
}

TEST(ShutdownWarning, AWaitingWarningIsShownModalAndCountsItsWholeMinuteBeforeItsScript)
{
    App app;
    const QString daily = app.add(u"闹钟", u"吃药", "3");
    const QString first = app.add(u"关机", u"一", "1");
    const QString second = app.add(u"关机", u"二", "1");
    TAlertDispatch d(app.ctx, nullptr);
    TOffHintForm *w = d.OffHintForm();
    QStringList steps;
    int visibleTicks = 0;
    QObject::connect(&d, &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        later([&, f] {
            // Nested later: runs inside the first warning's loop, which itself was opened over the
            // reminder's loop.
            later([&] {
                showWarning(d, second, "1", QStringLiteral("二")); // falls due during the first count
                EXPECT_EQ(d.queuedShutdowns(), 1);
                // Sixty-one ticks count down and the 62nd ends the first warning with its one
                // script call.
                for (int i = 0; i < 62; ++i)
                    w->Timer1Timer();
                steps << QStringLiteral("first ran out");
                EXPECT_EQ(app.shell.calls.size(), 1);
                // the first warning's wait is still unwinding beneath this step
                ASSERT_TRUE(WaitFor([&] { return w->isVisible() && w->Edit1->text() == second; }));
                EXPECT_EQ(QApplication::activeModalWidget(), w);
                // The second warning starts its full count again at 61.
                EXPECT_EQ(w->counter(), 61);
                for (int i = 0; i < 61; ++i) {
                    w->Timer1Timer();
                    // Counts the ticks during which the second warning is still visible and
                    // counting; all 61 should be.
                    visibleTicks += w->isVisible() && w->counting();
                }
                EXPECT_EQ(app.shell.calls.size(), 1) << "the second script waits for the end of its own count";
                // Only the 62nd tick runs the second script.
                w->Timer1Timer();
                EXPECT_EQ(app.shell.calls.size(), 2);
                EXPECT_FALSE(w->isVisible());
            });
            // Opened while the reminder is modal; it returns only after the nested steps above
            // have finished.
            showWarning(d, first, "1", QStringLiteral("一")); // over the open reminder
            steps << QStringLiteral("first warning returned");
            // With both warnings done, the reminder is the active modal widget again.
            EXPECT_EQ(QApplication::activeModalWidget(), f);
            f->Button1->click();
        });
    });
    d.showhint(QStringLiteral("[闹钟]吃药"), QStringLiteral("阳历"), QString(), QString(), daily, QStringLiteral("3"),
               false);
    // The inner steps finish before the outer showWarning returns, so "first ran out" comes first.
    EXPECT_EQ(steps, (QStringList{"first ran out", "first warning returned"}));
    EXPECT_EQ(visibleTicks, 61);
    EXPECT_EQ(app.stype(first), QStringLiteral("1"));
    EXPECT_EQ(app.stype(second), QStringLiteral("1"));
}

TEST(ShutdownWarning, NothingOpensOverACountingWarning)
{
    App app;
    const QString off = app.add(u"关机", u"下班", "1");
    const QString alarm = app.add(u"闹钟", u"喝水", "2");
    const QString other = app.add(u"日程", u"开会", "1");
    TAlertDispatch d(app.ctx, nullptr);
    TOffHintForm *w = d.OffHintForm();
    QStringList created;
    // No reminder may be created while the warning is visible: waiting reminders are only created
    // after it closes.
    QObject::connect(&d, &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        created << f->sLabel1->text() + QLatin1Char(' ') + f->sLabel3->text();
        EXPECT_FALSE(w->isVisible());
        // Only the last-created reminder, 开会, drives the answers; 喝水's window is merely recorded.
        if (f->Edit1->text() != other)
            return;
        later([&, f] { // the second waiting one opens on top of the first
            EXPECT_EQ(QApplication::activeModalWidget(), f);
            f->Button1->click();
            later([&] {
                // openReminder finds the still-open window for a task id; 喝水's window lies beneath
                // 开会's and becomes modal once 开会 is answered.
                THintForm *lower = d.openReminder(alarm);
                ASSERT_TRUE(lower);
                EXPECT_EQ(QApplication::activeModalWidget(), lower);
                lower->Button1->click();
            });
        });
    });
    later([&] {
        // Shown while the warning counts, each of these calls returns at once instead of opening a
        // window.
        d.showhint(QStringLiteral("[闹钟]喝水"), QStringLiteral("阳历"), QString(), QStringLiteral("一杯"), alarm,
                   QStringLiteral("2"), false);
        d.showhint(QStringLiteral("[日程]开会"), QStringLiteral("阳历"), QString(), QString(), other,
                   QStringLiteral("1"), false);
        d.showhint(QStringLiteral("[闹钟]喝水"), QStringLiteral("阳历"), QString(), QStringLiteral("两杯"), alarm,
                   QStringLiteral("2"), false); // the same task again: still one waiting entry
        EXPECT_TRUE(created.isEmpty());
        // Two waiting entries, one per task; the repeat of 喝水 replaced its entry's content with
        // 两杯, as the created list shows.
        EXPECT_EQ(d.waitingReminders(), 2);
        EXPECT_EQ(QApplication::activeModalWidget(), w);
        EXPECT_EQ(app.player.FileName(), app.dir.file(QStringLiteral("Music/Off.wav"))) << "the warning keeps its sound";
        w->Button1->click();
    });
    showWarning(d, off, "1");
    // Waits until both reminders were created and 喝水's window has been answered.
    ASSERT_TRUE(WaitFor([&] { return created.size() == 2 && !d.openReminder(alarm); }));
    // Waiting reminders open in the order they were first queued, 喝水 then 开会, each with its latest
    // texts; 开会 had empty content.
    EXPECT_EQ(created, (QStringList{"[闹钟]喝水 两杯", "[日程]开会 "}));
    EXPECT_EQ(d.waitingReminders(), 0);
}

TEST(Reminder, OneWindowPerTaskRefilledAndRaisedWhenItFallsDueAgain)
{
    App app;
    const QString hourly = app.add(u"闹钟", u"活动", "2");
    const QString other = app.add(u"闹钟", u"喝水", "2");
    TAlertDispatch d(app.ctx, nullptr);
    int created = 0;
    QStringList raised;
    // reminderRaised fires when an open task window is refilled instead of a new one being
    // created.
    QObject::connect(&d, &TAlertDispatch::reminderRaised, [&](THintForm *f) { raised << f->sLabel2->text(); });
    QObject::connect(&d, &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        if (++created > 1) {
            later([f] { f->Button1->click(); }); // another task: a window of its own, on top
            return;
        }
        later([&, f] {
            app.player.calls.clear();
            // Both due times for the same task refill and raise the existing window instead of
            // creating a second one, and each restarts the sound.
            for (const char *t : {"每小时 09:00:00", "每小时 10:00:00"})
                d.showhint(QStringLiteral("[闹钟]活动"), QStringLiteral("阳历"), QString::fromUtf8(t),
                           QStringLiteral("站起来"), hourly, QStringLiteral("2"), false);
            EXPECT_EQ(created, 1);
            EXPECT_EQ(raised, (QStringList{"阳历 每小时 09:00:00", "阳历 每小时 10:00:00"}));
            EXPECT_EQ(f->sLabel2->text(), QStringLiteral("阳历 每小时 10:00:00"));
            EXPECT_EQ(f->sLabel3->text(), QStringLiteral("站起来"));
            EXPECT_EQ(app.player.count(QStringLiteral("Play")), 2) << "the sound starts again";
            EXPECT_TRUE(f->isVisible());
            // A different task gets a new window of its own, which its handler answers at once.
            d.showhint(QStringLiteral("[闹钟]喝水"), QStringLiteral("阳历"), QString(), QString(), other,
                       QStringLiteral("2"), false);
            EXPECT_EQ(created, 2);
            f->Button1->click();
        });
    });
    d.showhint(QStringLiteral("[闹钟]活动"), QStringLiteral("阳历"), QStringLiteral("每小时 08:00:00"), QString(),
               hourly, QStringLiteral("2"), false);
    // Once answered, the task no longer has an open window.
    EXPECT_EQ(d.openReminder(hourly), nullptr);
    // answered: the next time it falls due it gets a window again
    d.showhint(QStringLiteral("[闹钟]活动"), QStringLiteral("阳历"), QString(), QString(), hourly,
               QStringLiteral("2"), false);
    // Three windows in all: the first, the other task's, and a fresh one for the first task after
    // it was answered.
    EXPECT_EQ(created, 3);
}

TEST(Reminder, TheEditorOfEditComesUpAboveEveryAlwaysOnTopReminder)
{
    App app;
    const QString lowerId = app.add(u"闹钟", u"吃药", "3");
    const QString id = app.add(u"闹钟", u"起床", "3");
    TAlertDispatch d(app.ctx, nullptr);
    bool openEditor = false;
    QStringList seen;
    // Reads WindowStaysOnTopHint from the native window's flags and gives it as "1" or "0".
    auto onTop = [](QWidget *w) { return QString::number(bool(w->windowHandle()->flags() & Qt::WindowStaysOnTopHint)); };
    app.editing.onEdit = [&](const QString &, const QString &) {
        // Records both reminders' on-top state at the moment the editor is requested.
        seen << onTop(d.openReminder(id)) + onTop(d.openReminder(lowerId));
        if (!openEditor)
            return false;
        QDialog editor;
        later([&] {
            // Logs "1" if the editor became the active window within WaitFor's limit.
            seen << QString::number(WaitFor([&] { return editor.isActiveWindow(); }));
            editor.accept();
        });
        editor.exec();
        return true;
    };
    QObject::connect(&d, &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        // The lower reminder (吃药) opens the 起床 reminder over itself and answers only after that
        // one closes.
        if (f->Edit1->text() == lowerId) {
            later([&, f] {
                d.showhint(QStringLiteral("[闹钟]起床"), QStringLiteral("阳历"), QString(), QString(), id,
                           QStringLiteral("3"), false);
                seen << onTop(f);
                f->Button1->click();
            });
            return;
        }
        later([&, f] {
            seen << onTop(f);
            f->Button2->click(); // an editor already open: the reminder stays, on top again
            EXPECT_TRUE(f->isVisible());
            seen << onTop(f) + onTop(d.openReminder(lowerId));
            openEditor = true;
            f->Button2->click();
        });
    });
    // Expected trace: the upper reminder on top ("1"); during the first 修改 both off top ("00");
    // after the editor was only raised both on top again ("11"); during the second 修改 both off
    // ("00"); the editor active ("1"); then the lower reminder on top once the upper closed ("1").
    d.showhint(QStringLiteral("[闹钟]吃药"), QStringLiteral("阳历"), QString(), QString(), lowerId,
               QStringLiteral("3"), false);
    // on top; not on top while an editor is up (neither is the one beneath); the editor has the focus
    EXPECT_EQ(seen, (QStringList{"1", "00", "11", "00", "1", "1"}));
}

TEST(Reminder, RemindersDueTogetherCascadeNewestOnTop)
{
    App app;
    const QStringList ids{app.add(u"闹钟", u"一", "3"), app.add(u"闹钟", u"二", "3"), app.add(u"闹钟", u"三", "3")};
    TAlertDispatch d(app.ctx, nullptr);
    QList<QPoint> at;
    QObject::connect(&d, &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        later([&, f] {
            at << f->frameGeometry().topLeft();
            // next is the index of the following task; its title is just that index.
            const int next = int(at.size());
            if (next < ids.size())
                d.showhint(QStringLiteral("[闹钟]") + QString::number(next), QStringLiteral("阳历"), QString(),
                           QString(), ids[next], QStringLiteral("3"), false);
            f->Button1->click();
        });
    });
    d.showhint(QStringLiteral("[闹钟]0"), QStringLiteral("阳历"), QString(), QString(), ids[0], QStringLiteral("3"), false);
    // Each newer window opens 28 pixels right and 28 pixels down from the one beneath, measured on
    // the frame geometry.
    ASSERT_EQ(at.size(), 3);
    for (int i = 1; i < 3; ++i) // each a step down and right of the one beneath
        EXPECT_EQ(at[i] - at[i - 1], QPoint(28, 28)) << i;
}

TEST(MainFormScheduler, TicksJustAfterEachSecondAndRaisesDueTasks)
{
    App app;
    const QString id = app.add(u"闹钟", u"起床", "3");
    {
        QSqlQuery q(QSqlDatabase::database(app.dm.ADOConnection1.connectionName()));
        // Setting tasktemptime to the clock's second, 08:30:10, makes the task due at this check,
        // as the raise below shows.
        q.exec(QStringLiteral("update Task set tasktemptime='08:30:10' where id=") + id);
    }
    // 250 ms into the due second.
    app.clock.set(QDateTime(QDate(2026, 12, 13), QTime(8, 30, 10, 250)));
    TMainForm form(app.ctx);
    // A single-shot precise timer that is rearmed on each check.
    EXPECT_TRUE(Child<QTimer>(form, "CheckTimer")->isSingleShot());
    EXPECT_EQ(Child<QTimer>(form, "CheckTimer")->timerType(), Qt::PreciseTimer);
    QStringList raised;
    QObject::connect(form.alertDispatch(), &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        raised << f->sLabel1->text();
        later([f] { f->Button1->click(); });
    });
    form.show(); // shown, it ticks every second; hidden, it rests between due seconds
    form.CheckTimerTimer();
    EXPECT_EQ(raised, QStringList{"[闹钟]起床"});
    // 755 ms: the 750 ms left of the second at .250 plus 5 ms, so the next check lands just after
    // the next whole second.
    EXPECT_EQ(Child<QTimer>(form, "CheckTimer")->interval(), 755);
    EXPECT_TRUE(Child<QTimer>(form, "CheckTimer")->isActive());
    form.CheckTimerTimer(); // the same second again raises nothing
    EXPECT_EQ(raised.size(), 1);
    form.hide();
    form.CheckTimerTimer();
    EXPECT_GT(Child<QTimer>(form, "CheckTimer")->interval(), 1000);
}

TEST(MainFormScheduler, AProgramThatCannotStartIsSaidAndItsOneShotTaskStaysActive)
{
    struct Case {
        const char *code;
        std::function<void(THintForm *)> answer;
        const char *stypeAfter;
    };
    const Case cases[] = {
        {"1", [](THintForm *f) { f->reject(); }, "0"},          // closed unanswered: still active
        {"1", [](THintForm *f) { f->Button1->click(); }, "1"},  // 完成 finishes it
        {"3", [](THintForm *f) { f->reject(); }, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        App app;
        // Makes the shell report this reason whenever a program is asked to start.
        app.shell.programFailure = QStringLiteral("文件不存在");
        TestTask t;
        t.kind = QStringLiteral("程序");
        t.title = QStringLiteral("备份");
        // The memo holds the program's path.
        t.memo = QStringLiteral("/no/such/backup.sh");
        t.xhtype = QString::fromLatin1(c.code);
        t.time = QStringLiteral("08:30:10");
        t.date = QStringLiteral("2026-12-13");
        const QString id = QString::number(InsertTestTask(app.dm, t));
        {
            QSqlQuery q(QSqlDatabase::database(app.dm.ADOConnection1.connectionName()));
            q.exec(QStringLiteral("update Task set tasktemptime='08:30:10' where id=") + id);
        }
        app.list.AddMaingrid(app.dm);
        app.clock.set(QDateTime(QDate(2026, 12, 13), QTime(8, 30, 10, 250)));
        TMainForm form(app.ctx);
        QStringList seen;
        QObject::connect(form.alertDispatch(), &TAlertDispatch::reminderCreated, [&](THintForm *f) {
            later([&, f] {
                seen << f->windowTitle() << f->sLabel1->text() << f->sLabel3->text();
                EXPECT_TRUE(f->isVisible());
                c.answer(f);
            });
        });
        form.CheckTimerTimer();
        // One start call carrying the path followed by 1, whatever the task's repeat code.
        EXPECT_EQ(app.shell.calls, QStringList{"start /no/such/backup.sh 1"});
        // A failed start opens a reminder whose content names the program and the shell's reason.
        EXPECT_EQ(seen, (QStringList{"青雀日程助手提醒你", "[程序]备份",
                                     "无法启动程序：/no/such/backup.sh（文件不存在）"}));
        EXPECT_EQ(app.stype(id), QString::fromLatin1(c.stypeAfter));
        // Tasks still active stay in the list; finished ones leave it.
        EXPECT_EQ(app.list.containsId(id), QString::fromLatin1(c.stypeAfter) == QLatin1String("0"));
    }
    // a program that starts finishes its one-shot task without a word
    App app;
    // A task with only kind, path, time and date set; /bin/true starts, so no window opens and the
    // task comes out finished ("1").
    const QString id = [&] {
        TestTask t;
        t.kind = QStringLiteral("程序");
        t.memo = QStringLiteral("/bin/true");
        t.time = QStringLiteral("08:30:10");
        t.date = QStringLiteral("2026-12-13");
        return QString::number(InsertTestTask(app.dm, t));
    }();
    {
        QSqlQuery q(QSqlDatabase::database(app.dm.ADOConnection1.connectionName()));
        q.exec(QStringLiteral("update Task set tasktemptime='08:30:10' where id=") + id);
    }
    app.list.AddMaingrid(app.dm);
    app.clock.set(QDateTime(QDate(2026, 12, 13), QTime(8, 30, 10, 250)));
    TMainForm form(app.ctx);
    int windows = 0;
    QObject::connect(form.alertDispatch(), &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        ++windows;
        later([f] { f->reject(); });
    });
    form.CheckTimerTimer();
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(app.stype(id), QStringLiteral("1"));
}

TEST(RealBackends, AProgramThatCannotStartSaysWhy)
{
    QTemporaryDir dir;
    const auto make = [&](const char *name, const QByteArray &bytes, QFile::Permissions perms) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        f.setPermissions(perms);
        return f.fileName();
    };
    const auto exec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QString marker = dir.filePath(QStringLiteral("ran.marker"));
    // A script that only touches the marker file, so its run can be detected.
    const QString good = make("good.sh", "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n", exec);
    const QString noInterpreter = make("bad.sh", "#!/no/such/interpreter\n", exec);
    // Sixty-four non-text bytes marked executable, which the system cannot run.
    const QString garbage = make("garbage", QByteArray(64, '\x01'), exec);
    // No execute bit and an unknown extension, so starting it goes to the document opener.
    const QString document = make("note.zz-unknown", "text", QFile::ReadOwner | QFile::WriteOwner);
    // the document's opener fails as xdg-open does without a handler
    QTemporaryDir bin;
    {
        QFile f(bin.filePath(QStringLiteral("xdg-open")));
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\nexit 3\n");
        f.close();
        f.setPermissions(exec);
    }
    const QByteArray path = qgetenv("PATH");
    // Prepends the directory holding the failing xdg-open, so the shell finds it before any real
    // one.
    qputenv("PATH", bin.path().toUtf8() + ':' + path);
    DesktopShell shell;
    struct Case {
        QString file, reason;
    } cases[] = {
        {good, QString()},
        {dir.filePath(QStringLiteral("missing")), QStringLiteral("文件不存在")},
        {QString(), QStringLiteral("文件不存在")},
        {noInterpreter, QStringLiteral("文件无法执行")},
        {garbage, QStringLiteral("文件无法执行")},
        {document, QStringLiteral("没有能打开它的程序")},
    };
    // An empty reason means the program started; each failure maps to one of three reason texts.
    for (const Case &c : cases)
        EXPECT_EQ(shell.TryStartProgram(c.file, QStringLiteral("1")), c.reason) << c.file.toStdString();
    // Restores PATH before waiting on the marker.
    qputenv("PATH", path);
    // The good script runs in its own process, so the marker appears only after a wait.
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(marker); }));
}

TEST(RealBackends, AnUnplayableSoundLetsTheAlertGoOnSilently)
{
    App app;
    TMediaPlayer player;
    // The real player takes the place of the context's recording one for this test.
    app.ctx.MediaPlayer1 = &player;
    // Overwrites the default sound with plain text, so the real player cannot decode it.
    app.dir.writeFile(QStringLiteral("Music/defult.wav"), "this is not a wave file at all");
    const QString id = app.add(u"闹钟", u"起床", "3");
    TAlertDispatch d(app.ctx, nullptr);
    bool shown = false;
    bool notice = false;
    QObject::connect(&d, &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        later([&, f] {
            shown = f->isVisible();
            // Decoding fails asynchronously, so the check waits for NotReady and then for the
            // notice.
            WaitFor([&] { return player.Mode() == IMediaPlayer::TMPModes::NotReady; });
            notice = WaitFor([f] { return f->sLabel4->isVisible(); });
            f->Button1->click();
        });
    });
    d.showhint(QStringLiteral("[闹钟]起床"), QStringLiteral("阳历"), QString(), QString(), id, QStringLiteral("3"), false);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(notice);
    EXPECT_EQ(player.Mode(), IMediaPlayer::TMPModes::NotReady);
    player.Close();
    player.Play(); // closed: harmless
    // The player stays NotReady after Close and Play.
    EXPECT_EQ(player.Mode(), IMediaPlayer::TMPModes::NotReady);
}

TEST(RealBackends, TheShutdownScriptOfTheProgramFolderIsRun)
{
    TestProgramDir dir; // its script only writes a marker
    DesktopShell shell;
    // Runs the shutdown script found in the given program folder.
    shell.RunShutdownScript(dir.path());
    // The script runs in its own process, so the marker is awaited rather than checked at once.
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(dir.shutdownMarker()); }));
}

int main(int argc, char **argv)
{
    // The QApplication must exist before any test, since every test builds widgets and runs modal
    // loops; it takes out Qt's own arguments before Google Test reads the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
