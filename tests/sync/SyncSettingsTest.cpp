// "同步设置" against a local radicale: 测试连接 lists the calendars, 新建日历 makes one, 确定
// hands the values back and the password to the secret keeper (memory here).
#include "RadicaleServer.h"

#include "settings/SyncSettings.h"
#include "support/TestSupport.h"
#include "sync/SyncSecrets.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(SyncSettingsTest, TestConnectionNewCalendarAndOk)
{
    RadicaleServer server;
    if (!server.running())
        GTEST_SKIP() << server.skipReason().toStdString();
    TSyncSecrets secrets;
    secrets.setUseStore(false);
    TSyncSettings dialog(secrets, {});
    Child<QLineEdit>(dialog, "ServerEdit")->setText(server.base().toString());
    Child<QLineEdit>(dialog, "UserEdit")->setText(QString::fromLatin1(RadicaleServer::User));
    Child<QLineEdit>(dialog, "PasswordEdit")->setText(QString::fromLatin1(RadicaleServer::Password));
    auto *calendars = Child<QComboBox>(dialog, "CalendarBox");
    auto *status = Child<QLabel>(dialog, "StatusLabel");
    Child<QPushButton>(dialog, "TestButton")->click();
    ASSERT_TRUE(WaitFor([&] { return status->text().startsWith(QStringLiteral("连接成功")); })) << status->text().toStdString();
    ASSERT_EQ(calendars->count(), 1);
    EXPECT_EQ(calendars->currentText(), QStringLiteral("任务"));
    Child<QPushButton>(dialog, "NewCalendarButton")->click();
    ASSERT_TRUE(WaitFor([&] { return calendars->count() == 2; })) << status->text().toStdString();
    EXPECT_EQ(calendars->currentText(), QStringLiteral("青雀日程"));
    Child<QPushButton>(dialog, "OkButton")->click();
    const TSyncSettingsValues v = dialog.values();
    EXPECT_EQ(v.intervalMinutes, 5);
    EXPECT_EQ(v.calendar, calendars->currentData().toUrl());
    EXPECT_EQ(v.account(dialog.password()).password, QString::fromLatin1(RadicaleServer::Password));
    QString kept;
    secrets.Read(v.secretKey(), [&](const QString &p, bool) { kept = p; });
    ASSERT_TRUE(WaitFor([&] { return !kept.isEmpty(); }));
    EXPECT_EQ(kept, QString::fromLatin1(RadicaleServer::Password));
}

TEST(SyncSettingsTest, PlainHttpToAnotherMachineIsAskedFirst)
{
    TSyncSecrets secrets;
    secrets.setUseStore(false);
    TSyncSettings dialog(secrets, {});
    QStringList asked;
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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
