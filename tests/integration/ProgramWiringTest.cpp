// The program's windows wired as start-up wires them: every notification between windows
// has exactly one receiver and every request its answering window, so none is silently
// dropped, answered twice or answered by a default.
#include "app/ProgramWiring.h"
#include "data/DataUnit.h"
#include "info/InfoUnit.h"
#include "services/AppContext.h"
#include "mainwindow/MainUnit.h"
#include "note/TodayUnit.h"
#include "platform/Clock.h"
#include "scheduler/ActiveTaskList.h"
#include "settings/SkinManager.h"
#include "settings/StylesetUnit.h"
#include "support/TestContext.h"

#include <QMetaMethod>
#include <gtest/gtest.h>

TEST(ProgramWiring, EveryRequestIsAnsweredOnceAndGoesWithItsWindow)
{
    TestContext app({.now = QDateTime(QDate(2026, 12, 11), QTime(8, 0, 0))});
    TAppContext &ctx = app.ctx;
    ctx.taskEditing = nullptr; // the windows answer these here
    ctx.noteKeeping = nullptr;
    TSkinManager skins;

    const QMetaObject &mo = TAppSignals::staticMetaObject;
    QList<QMetaMethod> notifications;
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i)
        if (mo.method(i).methodType() == QMetaMethod::Signal)
            notifications << mo.method(i);
    ASSERT_EQ(notifications.size(), 7);
    const QStringList requests{QStringLiteral("taskEditing"), QStringLiteral("noteKeeping")};
    for (const QString &r : requests)
        EXPECT_TRUE(ctx.MissingServices().contains(r)) << qPrintable(r); // unwired: start-up refuses it
    {
        TMainForm main(ctx);
        auto note = std::make_unique<TTodayForm>(ctx);
        TStylesetForm styleset(ctx, skins, &main);
        TInfoUnit info(ctx, &main, {}, nullptr);
        WireProgram(ctx, main, *note, styleset, info);
        for (const QMetaMethod &m : notifications)
            EXPECT_EQ(ctx.requests.receiverCount(m), 1) << m.methodSignature().constData();
        for (const QString &r : requests)
            EXPECT_FALSE(ctx.MissingServices().contains(r)) << qPrintable(r);
        EXPECT_EQ(ctx.taskEditing, static_cast<ITaskEditing *>(&main));
        note.reset(); // the note's answers go with it
        EXPECT_EQ(ctx.noteKeeping, nullptr);
        EXPECT_EQ(ctx.requests.receiverCount(QMetaMethod::fromSignal(&TAppSignals::showNoteRequested)), 0);
    }
    EXPECT_EQ(ctx.taskEditing, nullptr);
    for (const QMetaMethod &m : notifications)
        EXPECT_EQ(ctx.requests.receiverCount(m), 0) << m.methodSignature().constData();
}
