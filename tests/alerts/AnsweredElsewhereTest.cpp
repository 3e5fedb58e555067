// A reminder's answer is told to the user's other machines (through the calendar sync), and
// an answer from another machine quiets and closes the reminder that rang here.
#include "alerts/AlertDispatch.h"
#include "alerts/HintUnit.h"
#include "data/DataUnit.h"
#include "scheduler/ActiveTaskList.h"
#include "support/TestContext.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Every App starts its clock at the same fixed moment and places a four-byte file starting with
// the RIFF tag at Music/defult.wav (name as it stands) before any reminder is raised.
struct App : TestContext {
    App() : TestContext({.now = QDateTime(QDate(2026, 12, 13), QTime(8, 30, 10))})
    {
        dir.writeFile(QStringLiteral("Music/defult.wav"), "RIFF");
    }
    // Inserts one task of kind 闹钟 with the given title and xhtype code into dm, then reloads the
    // active list from dm so the new row is active; returns the row id as a string, the same id
    // that reminderAnswered later carries.
    QString add(const char16_t *title, const char *code)
    {
        TestTask t;
        t.kind = QStringLiteral("闹钟");
        t.title = QString::fromUtf16(title);
        t.xhtype = QString::fromLatin1(code);
        const qint64 id = InsertTestTask(dm, t);
        list.AddMaingrid(dm);
        return QString::number(id);
    }
};

// Raises the reminder with fixed title and time texts; the id and code passed in tie the ringing
// to the task.
void raise(TAlertDispatch &d, const QString &id, const QString &code)
{
    d.showhint(QStringLiteral("[闹钟]起床"), QStringLiteral("阳历"), QStringLiteral("08:30:10"), QString(), id, code,
               false);
}
} // namespace

TEST(AnsweredElsewhere, AnAnswerHereIsToldWithTheOccurrenceItCovers)
{
    // Each answer runs in a fresh App; the assertion label shows Button1 stands for finishing and
    // Button3 for delaying.
    for (const bool finish : {true, false}) {
        App app;
        const QString id = app.add(u"起床", "2");
        QList<std::pair<QString, QDateTime>> told;
        QObject::connect(&app.ctx.requests, &TAppSignals::reminderAnswered,
                         [&](const QString &t, const QDateTime &at) { told.append({t, at}); });
        TAlertDispatch d(app.ctx, nullptr);
        QObject::connect(&d, &TAlertDispatch::reminderCreated, [&](THintForm *f) {
            // The click is queued with f as context, so it runs once the form is up and is dropped
            // if the form is gone first; the checks after raise rely on showhint not returning
            // before it has run.
            QTimer::singleShot(0, f, [f, finish] { (finish ? f->Button1 : f->Button3)->click(); });
        });
        raise(d, id, QStringLiteral("2"));
        ASSERT_EQ(told.size(), 1) << (finish ? "完成" : "延时");
        EXPECT_EQ(told[0].first, id);
        // The occurrence told is the fixed clock time, so the other machines can tell which
        // ringing was answered.
        EXPECT_EQ(told[0].second, app.clock.now());
    }
}

TEST(AnsweredElsewhere, TheReminderThatRangGoesQuietSaysSoAndCloses)
{
    App app;
    const QString id = app.add(u"起床", "2");
    // Shortened so the form closes within the test; restored at the end because it is shared by
    // every form.
    THintForm::ElsewhereCloseMs = 100;
    TAlertDispatch d(app.ctx, nullptr);
    QPointer<THintForm> form;
    QString line;
    bool buttonsOff = false;
    int told = 0;
    QObject::connect(&app.ctx.requests, &TAppSignals::reminderAnswered, [&] { ++told; });
    QObject::connect(&d, &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        form = f;
        QTimer::singleShot(0, f, [&, f] {
            // an answer older than this ringing covers an earlier occurrence only
            d.AnsweredElsewhere(id, app.clock.now().addSecs(-60));
            EXPECT_TRUE(f->Button1->isEnabled());
            d.AnsweredElsewhere(QStringLiteral("999"), app.clock.now()); // another task
            EXPECT_TRUE(f->Button1->isEnabled());
            // Only what the covering answer does to the player is checked from here on.
            app.player.calls.clear();
            d.AnsweredElsewhere(id, app.clock.now().addSecs(5));
            line = f->sLabel2->text();
            buttonsOff = !f->Button1->isEnabled() && !f->Button2->isEnabled() && !f->Button3->isEnabled();
            EXPECT_EQ(app.player.calls, QStringList{"Close"}); // silent at once
        });
    });
    raise(d, id, QStringLiteral("2"));
    // The QPointer turns null once the form is deleted, which shows it closed itself while
    // showhint was still running.
    EXPECT_TRUE(form.isNull()); // closed by itself
    EXPECT_EQ(line, QStringLiteral("已在其他设备处理"));
    EXPECT_TRUE(buttonsOff);
    EXPECT_EQ(told, 0); // not told back as an answer of this machine
    // An answer from elsewhere leaves the task in the active list.
    EXPECT_EQ(app.list.ActiveTaskCount(), 1);
    THintForm::ElsewhereCloseMs = 4000;
}
