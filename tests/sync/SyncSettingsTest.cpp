// "同步设置" against a local radicale: 测试连接 lists the calendars, 新建日历 makes one, 确定
// hands the values back and the password to the secret keeper (memory here).
#include "RadicaleServer.h"

#include "settings/SyncControl.h"
#include "settings/SyncSettings.h"
#include "support/TestContext.h"
#include "support/TestSupport.h"
#include "sync/SyncSecrets.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives the dialog against a live radicale. 测试连接 must list exactly the one prepared calendar,
// whose display name comes from its .Radicale.props. 新建日历 must add a second calendar and select
// it, and Enter must accept the dialog.
TEST(SyncSettingsTest, TestConnectionNewCalendarAndOk)
{
    RadicaleServer server;
    // The test is skipped rather than failed when radicale is missing or did not start.
    if (!server.running())
        GTEST_SKIP() << server.skipReason().toStdString();
    TSyncSecrets secrets;
    // This lets the Read() below get back exactly the password that 确定 handed over.
    secrets.setUseStore(false);
    TSyncSettings dialog(secrets, {});
    Child<QLineEdit>(dialog, "ServerEdit")->setText(server.base().toString());
    Child<QLineEdit>(dialog, "UserEdit")->setText(QString::fromLatin1(RadicaleServer::User));
    Child<QLineEdit>(dialog, "PasswordEdit")->setText(QString::fromLatin1(RadicaleServer::Password));
    auto *calendars = Child<QComboBox>(dialog, "CalendarBox");
    auto *status = Child<QLabel>(dialog, "StatusLabel");
    Child<QPushButton>(dialog, "TestButton")->click();
    // The connection test is asynchronous, so WaitFor keeps the event loop running until the
    // status changes; the status text is printed on failure.
    ASSERT_TRUE(WaitFor([&] { return status->text().startsWith(QStringLiteral("连接成功")); })) << status->text().toStdString();
    ASSERT_EQ(calendars->count(), 1);
    EXPECT_EQ(calendars->currentText(), QStringLiteral("任务"));
    Child<QPushButton>(dialog, "NewCalendarButton")->click();
    ASSERT_TRUE(WaitFor([&] { return calendars->count() == 2; })) << status->text().toStdString();
    EXPECT_EQ(calendars->currentText(), QStringLiteral("青雀日程"));
    // The dialog is shown so that the key event below reaches a visible, focused widget.
    dialog.show();
    Child<QPushButton>(dialog, "TestButton")->setFocus();
    QTest::keyClick(Child<QPushButton>(dialog, "TestButton"), Qt::Key_Return); // Enter is 确定
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const TSyncSettingsValues v = dialog.values();
    // No interval was typed in, so this checks the dialog's default.
    EXPECT_EQ(v.intervalMinutes, 5);
    EXPECT_EQ(v.calendar, calendars->currentData().toUrl());
    // The password does not come from values() itself; it is joined to the account through
    // dialog.password().
    EXPECT_EQ(v.account(dialog.password()).password, QString::fromLatin1(RadicaleServer::Password));
    QString kept;
    // Read answers through a callback that can come later, so the test waits for kept to be
    // filled.
    secrets.Read(v.secretKey(), [&](const QString &p, bool) { kept = p; });
    ASSERT_TRUE(WaitFor([&] { return !kept.isEmpty(); }));
    EXPECT_EQ(kept, QString::fromLatin1(RadicaleServer::Password));
}

// This test needs no server; the question about plain http comes before any request is made.
TEST(SyncSettingsTest, PlainHttpToAnotherMachineIsAskedFirst)
{
    TSyncSecrets secrets;
    secrets.setUseStore(false);
    TSyncSettings dialog(secrets, {});
    QStringList asked;
    // Answering false refuses the connection; the host that was asked about is recorded so the
    // test can check it.
    dialog.ConfirmInsecure = [&](const QString &host) {
        asked << host;
        return false;
    };
    Child<QLineEdit>(dialog, "ServerEdit")->setText(QStringLiteral("http://dav.example.org/"));
    Child<QPushButton>(dialog, "TestButton")->click();
    EXPECT_EQ(asked, QStringList{QStringLiteral("dav.example.org")});
    EXPECT_EQ(Child<QLabel>(dialog, "StatusLabel")->text(), QStringLiteral("连接失败：不安全的连接（未加密的 http）"));
    EXPECT_FALSE(dialog.values().insecureAllowed);
}

// The program's side: the settings kept in [Sync] (never the password), the password asked
// for where the desktop keeps none, a task made on one machine reaching the other, and an
// answer to a reminder on one machine reaching the other as "answered elsewhere".
TEST(SyncControl, TwoMachinesKeepTheirTasksAndAnswersInStep)
{
    // Two TSyncControl instances, each on its own database and folder, share one radicale
    // calendar.
    RadicaleServer server;
    if (!server.running())
        GTEST_SKIP() << server.skipReason().toStdString();
    TSyncSettingsValues v;
    v.server = server.base();
    v.user = QString::fromLatin1(RadicaleServer::User);
    v.calendar = server.calendar();
    v.intervalMinutes = 0; // on demand only: the test decides when
    struct Machine {
        TestDatabase db;
        std::unique_ptr<TSyncControl> sync;
        int asked = 0, changed = 0;
        QList<std::pair<QString, QDateTime>> elsewhere;
    } a, b;
    for (Machine *m : {&a, &b}) {
        // The values are stored in each machine's folder before its control is made, so the
        // control starts out Configured().
        ASSERT_TRUE(TSyncControl::StoreValues(m->db.dir.path(), v));
        m->sync = std::make_unique<TSyncControl>(m->db.dm.ADOConnection1, m->db.dir.path());
        m->sync->secrets().setUseStore(false);
        // The password is answered at once and each request for it is counted. The ini keeps no
        // password (checked below), so the first Start() has to ask.
        m->sync->AskPassword = [m](QWidget *, std::function<void(const QString &)> answer) {
            ++m->asked;
            answer(QString::fromLatin1(RadicaleServer::Password));
        };
        QObject::connect(m->sync.get(), &TSyncControl::tasksChanged, [m] { ++m->changed; });
        QObject::connect(m->sync.get(), &TSyncControl::acknowledgedElsewhere,
                         [m](const QString &id, const QDateTime &at) { m->elsewhere.append({id, at}); });
    }
    const QString ini = QString::fromUtf8(a.db.dir.readFile(QStringLiteral("Config/MainConfig.ini")));
    EXPECT_TRUE(ini.contains(server.calendar().toString()));
    EXPECT_FALSE(ini.contains(QString::fromLatin1(RadicaleServer::Password)));
    EXPECT_TRUE(a.sync->Configured());
    EXPECT_EQ(a.sync->values().calendar, server.calendar());

    TestTask t;
    t.kind = QStringLiteral("闹钟");
    t.title = QStringLiteral("两台电脑的闹钟");
    t.xhtype = QStringLiteral("2");
    const qint64 id = InsertTestTask(a.db.dm, t);
    // A machine counts as synced once its status starts with "上次同步" and its engine is idle.
    auto synced = [](Machine &m) {
        return WaitFor([&m] { return m.sync->StatusText().startsWith(QStringLiteral("上次同步")) && !m.sync->engine().running(); });
    };
    a.sync->Start(nullptr);
    ASSERT_TRUE(synced(a)) << a.sync->StatusText().toStdString();
    EXPECT_EQ(a.asked, 1);
    b.sync->Start(nullptr);
    ASSERT_TRUE(synced(b)) << b.sync->StatusText().toStdString();
    EXPECT_EQ(b.db.count(QStringLiteral("taskname='两台电脑的闹钟'")), 1);
    EXPECT_GE(b.changed, 1);
    // Task ids differ between the machines, so the acknowledgement is expected under b's own id.
    const qint64 idOnB = b.db.value(QStringLiteral("select id from Task where taskname='两台电脑的闹钟'")).toLongLong();

    const QDateTime rang = QDateTime::currentDateTime();
    a.sync->Acknowledge(QString::number(id), rang);
    int ended = 0;
    // This connection stays in place for the rest of the test and checks that each of a's later
    // syncs ends without error.
    QObject::connect(&a.sync->engine(), &TSyncEngine::finished, [&](const DavError &e) {
        EXPECT_FALSE(e) << e.text().toStdString();
        ++ended;
    });
    a.sync->SyncNow();
    ASSERT_TRUE(WaitFor([&] { return ended > 0 && !a.sync->engine().running(); }));
    b.sync->SyncNow();
    ASSERT_TRUE(WaitFor([&] { return !b.elsewhere.isEmpty(); })) << b.sync->StatusText().toStdString();
    EXPECT_EQ(b.elsewhere[0].first, QString::number(idOnB));
    // The time that arrives on b is allowed to lie up to one second before rang.
    EXPECT_GE(b.elsewhere[0].second, rang.addSecs(-1));
    EXPECT_TRUE(b.sync->IsAcknowledged(QString::number(idOnB), rang.addSecs(-1)));
}

} // namespace

int main(int argc, char **argv)
{
    // A QApplication is needed because these tests build widgets.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
