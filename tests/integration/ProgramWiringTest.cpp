// The program's windows wired as start-up wires them: every request between windows
// has exactly one receiver, so none is silently dropped and none answered twice.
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
#include "support/TestSupport.h"

#include <QMetaMethod>
#include <gtest/gtest.h>

TEST(ProgramWiring, EveryRequestHasExactlyOneReceiverAndGoesWithItsWindow)
{
    TestProgramDir dir;
    FixedClock clock{QDateTime(QDate(2026, 12, 11), QTime(8, 0, 0))};
    TDataModule1 dm;
    TActiveTaskList list;
    TAppContext ctx;
    ctx.vars = LoadMainVars(dir.path());
    ctx.clock = &clock;
    ctx.data = &dm;
    ctx.activeList = &list;
    dm.ADOConnection1.setDatabaseFile(dir.databaseFile());
    dm.ADOConnection1.Open();
    TSkinManager skins;

    const QMetaObject &mo = TAppSignals::staticMetaObject;
    QList<QMetaMethod> requests;
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i)
        if (mo.method(i).methodType() == QMetaMethod::Signal)
            requests << mo.method(i);
    ASSERT_EQ(requests.size(), 10);
    {
        TMainForm main(ctx);
        auto note = std::make_unique<TTodayForm>(ctx);
        TStylesetForm styleset(ctx, skins, &main);
        TInfoUnit info(ctx, &main, {}, nullptr);
        WireProgram(ctx.requests, main, *note, styleset, info);
        for (const QMetaMethod &m : requests)
            EXPECT_EQ(ctx.requests.receiverCount(m), 1) << m.methodSignature().constData();
        note.reset(); // the note's answers go with it
        EXPECT_EQ(ctx.requests.receiverCount(QMetaMethod::fromSignal(&TAppSignals::saveNoteRequested)), 0);
        bool saved = true;
        emit ctx.requests.saveNoteRequested(&saved);
        EXPECT_TRUE(saved); // nobody answered: nothing touched
    }
    for (const QMetaMethod &m : requests)
        EXPECT_EQ(ctx.requests.receiverCount(m), 0) << m.methodSignature().constData();
}
