/*
 * Tests the system-settings dialog and SystemSettings::Store against a fresh temporary program
 * folder per case. Each Folder can write a MainConfig.ini and reload the start-up variables. A
 * TSystemsetForm is then built from that context, and the tests click its buttons. Afterwards they
 * read back three things: the ini keys, the context's variables and whether a login autostart
 * entry exists. A global TemporaryHome redirects HOME and XDG_CONFIG_HOME for the whole run, and
 * main makes the QApplication the widgets need.
 */
#include "services/AppContext.h"
#include "config/MainConfig.h"
#include "platform/Autostart.h"
#include "config/SystemSettings.h"
#include "settings/SystemsetUnit.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include "support/TemporaryHome.h"
#include "webpanels/WebPanelWidgets.h"

#include <gtest/gtest.h>

namespace {
// nothing here may reach the real user's autostart folder
const auto *const temporaryHome = ::testing::AddGlobalTestEnvironment(new TemporaryHome);

// A TestContext whose settings file can be written before the test looks at it.
struct Folder : TestContext {
    explicit Folder(const QByteArray &ini = {})
    {
        // The default null array writes no file, so the variables stay as the TestContext
        // constructor loaded them. A non-null array, even an empty one, writes the file and
        // reloads ctx.vars so they match it.
        if (!ini.isNull()) {
            dir.writeFile(QStringLiteral("Config/MainConfig.ini"), ini);
            reloadVars();
        }
    }
    QString key(const char *name, const char *section = "System") const
    {
        return ReadMainConfig(dir.path(), QString::fromLatin1(section), QString::fromLatin1(name),
                              QStringLiteral("<none>"));
    }
};

// One character per control, 'x' checked and '.' not: six radios, then sCheckBox1 (web panels),
// then the repeat box. For example ".xx.x.xx" has radios 2, 3 and 5 and both boxes checked.
QString checked(const TSystemsetForm &f)
{
    QString s;
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             f.sRadioButton1, f.sRadioButton2, f.sRadioButton3, f.sRadioButton4, f.sRadioButton5, f.sRadioButton6,
             f.sCheckBox1})
        s += b->isChecked() ? QLatin1Char('x') : QLatin1Char('.');
    s += f.RepeatCheckBox->isChecked() ? QLatin1Char('x') : QLatin1Char('.');
    return s;
}
} // namespace

TEST(SystemsetForm, ShowsTheStoredChoicesOnceAtCreation)
{
    // The rows show that "0" picks the first radio of each pair (1/2, 3/4, 5/6) and checks each
    // box. Any other stored value picks the second radio or clears the box.
    struct Case {
        QByteArray ini;
        const char *shown; // x = selected, for buttons 1..6, the web panels box and the repeat box
    } cases[] = {
        {QByteArray(), ".xx.x.xx"}, // no settings file: no autostart, chime on, close exits, web panels, repeat
        {"[System]\nAutorun=0\nClocktype=0\nClosetype=0\nWebPanels=0\n[Music]\nRepeat=0\n", "x.x.x.xx"},
        {"[System]\nAutorun=1\nClocktype=1\nClosetype=1\nWebPanels=1\n[Music]\nRepeat=1\n", ".x.x.x.."},
        {"[system]\nautorun=00\nclocktype=\nclosetype=yes\nwebpanels=off\n[music]\nrepeat=no\n", ".x.x.x.."}, // only "0" is the first choice
    };
    // A fresh folder and form per row, so no row sees another's settings.
    for (const Case &c : cases) {
        Folder s(c.ini);
        TSystemsetForm form(s.ctx);
        // The row's ini text is printed with a failure to name the row that broke.
        EXPECT_EQ(checked(form), QString::fromLatin1(c.shown)) << c.ini.constData();
        // Title, fixed size and repeat box text are the same whatever is stored.
        EXPECT_EQ(form.windowTitle(), QStringLiteral("系统设置"));
        EXPECT_EQ(form.size(), QSize(346, 258));
        EXPECT_EQ(form.RepeatCheckBox->text(), QStringLiteral("提醒声音重复直到处理"));
        // later changes of the flags do not reach the buttons
        s.ctx.vars.ChimeOn = !s.ctx.vars.ChimeOn;
        EXPECT_EQ(checked(form), QString::fromLatin1(c.shown));
    }
}

TEST(SystemsetForm, RestoreDefaultsThenOkStoresAutorunOnChimeOnCloseMinimises)
{
    Folder s;
    TSystemsetForm form(s.ctx);
    form.RepeatCheckBox->setChecked(false);
    form.sCheckBox1->setChecked(false);
    // Restoring defaults also re-checks the two boxes cleared just before, giving autostart on,
    // chime on, close minimises, panels and repeat on. This differs from the no-file row above.
    form.Button3->click();
    EXPECT_EQ(checked(form), QStringLiteral("x.x..xxx"));
    EXPECT_EQ(s.key("Autorun"), QStringLiteral("<none>")); // nothing stored before 确定
    // Button1 writes every key at once and accepts the dialog.
    form.Button1->click();
    EXPECT_EQ(s.key("Autorun"), QStringLiteral("0"));
    EXPECT_EQ(s.key("Clocktype"), QStringLiteral("0"));
    EXPECT_EQ(s.key("Closetype"), QStringLiteral("1"));
    EXPECT_EQ(s.key("Repeat", "Music"), QStringLiteral("0"));
    EXPECT_EQ(s.key("WebPanels"), QStringLiteral("0"));
    EXPECT_TRUE(s.ctx.vars.ChimeOn);
    EXPECT_FALSE(s.ctx.vars.CloseExits); // the next close hides
    EXPECT_TRUE(s.ctx.vars.RepeatSound);
    EXPECT_FALSE(s.ctx.vars.AutorunOn);  // read again only at the next start
    // The entry lands under the temporary XDG_CONFIG_HOME set by TemporaryHome.
    EXPECT_TRUE(Autostart::HasEntry());
    EXPECT_EQ(form.result(), QDialog::Accepted);

    // choosing the other three stores "1","1","0" and takes the login entry away
    form.sRadioButton2->setChecked(true);
    form.sRadioButton4->setChecked(true);
    form.sRadioButton5->setChecked(true);
    form.RepeatCheckBox->setChecked(false);
    form.sCheckBox1->setChecked(false);
    form.Button1->click();
    EXPECT_EQ(s.key("Repeat", "Music"), QStringLiteral("1"));
    EXPECT_FALSE(s.ctx.vars.RepeatSound); // the next reminder plays once
    EXPECT_EQ(s.key("Autorun"), QStringLiteral("1"));
    EXPECT_EQ(s.key("Clocktype"), QStringLiteral("1"));
    EXPECT_EQ(s.key("Closetype"), QStringLiteral("0"));
    EXPECT_EQ(s.key("WebPanels"), QStringLiteral("1"));
    // Clearing the panels box turns ShowWebPanels off straight away.
    EXPECT_FALSE(s.ctx.vars.ShowWebPanels);
    EXPECT_FALSE(s.ctx.vars.ChimeOn);
    EXPECT_TRUE(s.ctx.vars.CloseExits);
    EXPECT_FALSE(Autostart::HasEntry());
    form.Button1->click(); // no entry to remove: still fine
    EXPECT_FALSE(Autostart::HasEntry());
}

TEST(SystemsetForm, CancelStoresNothingAndKeepsTheChoicesShown)
{
    // Only Closetype is stored, as "0", which is why CloseExits is true below.
    Folder s("[System]\nClosetype=0\n");
    TSystemsetForm form(s.ctx);
    // Defaults are restored on screen, then Button2 closes the dialog as rejected. The file must
    // keep only its one key.
    form.Button3->click();
    form.Button2->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(s.key("Autorun"), QStringLiteral("<none>"));
    EXPECT_EQ(s.key("Clocktype"), QStringLiteral("<none>"));
    EXPECT_EQ(s.key("Closetype"), QStringLiteral("0"));
    EXPECT_TRUE(s.ctx.vars.CloseExits);
    EXPECT_FALSE(Autostart::HasEntry());
    EXPECT_EQ(s.key("Repeat", "Music"), QStringLiteral("<none>"));
    EXPECT_EQ(checked(form), QStringLiteral("x.x..xxx")); // shown so the next time it opens
}

TEST(SystemSettings, TheKeyIsStoredEvenWhenTheLoginEntryCannotBeWritten)
{
    Folder s;
    QTemporaryDir blocked;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // A plain file takes the name the autostart folder would need, so no login entry can be made
    // under this config home.
    QFile blocker(blocked.path() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The override lasts only for the Store call. The saved TemporaryHome value is put back so
    // later tests use the temporary config home again.
    qputenv("XDG_CONFIG_HOME", blocked.path().toUtf8());
    SystemSettings::Store(s.ctx.vars, SystemSettings::Defaults());
    qputenv("XDG_CONFIG_HOME", saved);
    EXPECT_EQ(s.key("Autorun"), QStringLiteral("0"));
    EXPECT_EQ(s.key("Closetype"), QStringLiteral("1"));
    // Store left the blocking file in place instead of replacing it with a folder.
    EXPECT_FALSE(QFileInfo(blocked.path() + QStringLiteral("/autostart")).isDir());
}

// QApplication must exist before any test makes a widget.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

TEST(SystemsetForm, PanelsTurnedOnWithoutAnEngineSayTheyComeAtTheNextStart)
{
    // CRLF line endings are read like LF. "1" means panels off, so ShowWebPanels starts false.
    Folder s(QByteArray("[System]\r\nWebPanels=1\r\n")); // started with the panels off: no engine
    ASSERT_FALSE(s.ctx.vars.ShowWebPanels);
    // The message below depends on the browser engine being unavailable.
    BrowserViews::SetEngineAvailable(false);
    TSystemsetForm form(s.ctx);
    QStringList told;
    // Messages are collected here instead of being shown.
    form.Inform = [&](const QString &text) { told << text; };
    form.sCheckBox1->setChecked(true);
    form.Button1->click();
    EXPECT_EQ(told, QStringList{QStringLiteral("网页面板将在重新启动后显示（重新启动后生效）。")});
    form.Button1->click(); // on already: nothing more to say
    EXPECT_EQ(told.size(), 1);
    // Set back so later tests see the engine available again. The EXPECTs above do not end the
    // test early, so this line is always reached.
    BrowserViews::SetEngineAvailable(true);
}
