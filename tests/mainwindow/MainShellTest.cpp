/*
 * Drives the main window's shell through its public hooks: system commands, hiding to and showing
 * from the tray, the menus and tray icon, link tabs and labels that open web pages, database
 * warnings, the status bar, the hourly chime and the countdown column. Each test builds an App
 * context, constructs TMainForm and calls wire, which installs the loop-end counter and then
 * passes the form to WireMainForm. The clock can be set, so the tests call SecondTick, Timer1Timer
 * or TimeroutTimerTimer directly instead of waiting for real time. The DesktopShell tests swap
 * PATH and BROWSER to remove or fake browser launchers, and restore both afterwards.
 */
#include "app/ProgramWiring.h"
#include "platform/MediaPlayer.h"
#include "data/DataUnit.h"
#include "editors/TaskGridModel.h"
#include "mainwindow/MainUnit.h"
#include "mainwindow/TaskTab.h"
#include "scheduler/DueCheck.h"
#include "mainwindow/SysCommand.h"
#include "platform/Clock.h"
#include "platform/Shell.h"
#include "scheduler/ActiveTaskList.h"
#include "settings/SystemsetUnit.h"
#include "support/TestContext.h"

#include <QAction>
#include <QCursor>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "platform/desktop/DesktopShell.h"
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Adds counters for saved notes and ended message loops, so a test can check that every way out
// saves the note exactly once.
struct App : TestContext {
    int notesSaved = 0;
    int loopsEnded = 0;
    // The test runs no message loop of its own to end; count the request instead.
    void wire(TMainForm &f)
    {
        f.EndMessageLoop = [this] { ++loopsEnded; };
        WireMainForm(ctx, f);
    }
    explicit App(bool icons = true)
        : TestContext({.now = QDateTime(QDate(2026, 12, 11), QTime(8, 0)), .openDatabase = false})
    {
        // Each icon found under the assets directory is copied into the test's directory, and an
        // icon that cannot be opened is skipped; with icons false none is copied.
        for (const char *icon : {"icons/tray.png", "icons/tray22.png", "icons/corvina.png"}) {
            if (!icons)
                break;
            QFile f(QStringLiteral(CORVINA_ASSETS_DIR "/") + QLatin1String(icon));
            if (f.open(QIODevice::ReadOnly))
                dir.writeFile(QLatin1String(icon), f.readAll());
        }
        // Saving the note only bumps the counter.
        note.onSave = [this] { ++notesSaved; };
    }
};

// A click on a tab of the tab bar, as the user makes it.
void clickTab(QTabWidget *tabs, int index)
{
    // The click lands at the centre of the tab's rectangle on the bar, so it takes the same path
    // as a user's click rather than a direct setCurrentIndex.
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
}

// Polls done for up to 400 rounds of at most 5 ms of event processing plus a 1 ms sleep, so a
// condition that never holds ends the wait after roughly 2.4 seconds instead of hanging the test.
void waitFor(const std::function<bool()> &done)
{
    for (int i = 0; i < 400 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// Hidden actions are left out, so the lists compared below are what the user sees, in menu order.
QStringList shownCaptions(QMenu *m)
{
    QStringList out;
    for (QAction *a : m->actions())
        if (a->isVisible())
            out << a->text();
    return out;
}

} // namespace

TEST(SysCommand, MinimiseHidesCloseFollowsTheSettingOthersPassOn)
{
    using SysCommand::TAction;
    // Each case pairs a raw command code and the two settings with the action WMSysCommand must
    // choose.
    struct Case {
        quint32 code;
        bool closeExits;
        bool tray;
        TAction action;
    } cases[] = {
        {SysCommand::ScMinimize, true, true, TAction::HideToTray},
        {SysCommand::ScMinimize, false, true, TAction::HideToTray},
        {SysCommand::ScClose, true, true, TAction::Close},
        {SysCommand::ScClose, false, true, TAction::HideToTray},
        // without a notification area nothing is hidden where it cannot be found again
        {SysCommand::ScMinimize, false, false, TAction::Minimize},
        {SysCommand::ScClose, false, false, TAction::Minimize},
        {SysCommand::ScClose, true, false, TAction::Close},
        // everything else is the window system's, compared as the whole code
        {SysCommand::ScMove, true, true, TAction::PassOn},
        {SysCommand::ScKeyMenu, false, true, TAction::PassOn},
        {SysCommand::ScRestore, false, true, TAction::PassOn},
        {SysCommand::ScMinimize | 0x2, false, true, TAction::PassOn},
        {SysCommand::ScClose + 1, true, true, TAction::PassOn},
    };
    // On failure the code is printed in hex along with both flags.
    for (const Case &c : cases)
        EXPECT_EQ(SysCommand::WMSysCommand(c.code, c.closeExits, c.tray), c.action)
            << std::hex << c.code << " closeExits=" << c.closeExits << " tray=" << c.tray;
}

TEST(MainShell, CommandsHideShowAndEndTheProgram)
{
    App app;
    TMainForm form(app.ctx);
    app.wire(form);
    // TrayAvailable is replaced so the result does not depend on the machine having a notification
    // area.
    form.TrayAvailable = [] { return true; };
    form.show();
    ASSERT_TRUE(form.isVisible());

    // WMSysCommand returns true when the form handled the command itself and false when the window
    // system should, as the move command below shows.
    EXPECT_TRUE(form.WMSysCommand(SysCommand::ScMinimize));
    EXPECT_FALSE(form.isVisible());
    form.ShowFromTray();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isMinimized());
    form.ShowFromTray(); // already shown: only comes to the front
    EXPECT_TRUE(form.isVisible());

    EXPECT_FALSE(form.WMSysCommand(SysCommand::ScMove));
    EXPECT_TRUE(form.isVisible());

    app.ctx.vars.CloseExits = false; // as the settings dialog leaves it: takes effect at once
    EXPECT_TRUE(form.WMSysCommand(SysCommand::ScClose));
    EXPECT_FALSE(form.isVisible());
    // Closing to the tray is not an exit, so the note is not saved and the loop is not ended.
    EXPECT_EQ(app.notesSaved, 0);
    EXPECT_EQ(app.loopsEnded, 0);
    form.ShowFromTray();

    app.ctx.vars.CloseExits = true;
    EXPECT_TRUE(form.WMSysCommand(SysCommand::ScClose));
    // With CloseExits true the same command exits, saving the note and asking once for the loop to
    // end.
    EXPECT_EQ(app.notesSaved, 1);
    EXPECT_EQ(app.loopsEnded, 1);
}

TEST(MainShell, AWindowSystemMinimiseHidesAndTheTrayIconBringsItBack)
{
    App app;
    TMainForm form(app.ctx);
    app.wire(form);
    form.TrayAvailable = [] { return true; };
    form.show();
    form.showMinimized(); // the title bar's minimise, as the window system reports it
    // The minimise arrives through the event queue, so the test waits for the window to hide
    // instead of checking at once.
    waitFor([&] { return !form.isVisible(); });
    EXPECT_FALSE(form.isVisible());

    emit Child<QSystemTrayIcon>(form, "CnTrayIcon1")->activated(QSystemTrayIcon::Context); // right button: the menu only
    EXPECT_FALSE(form.isVisible());
    emit Child<QSystemTrayIcon>(form, "CnTrayIcon1")->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isMinimized());

    form.HideToTray();
    EXPECT_FALSE(form.isVisible());
    // trays that report only single clicks still bring the hidden window back
    emit Child<QSystemTrayIcon>(form, "CnTrayIcon1")->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(form.isVisible());
    emit Child<QSystemTrayIcon>(form, "CnTrayIcon1")->activated(QSystemTrayIcon::Trigger); // shown: nothing happens
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(app.notesSaved, 0);
}

TEST(MainShell, AMissingDatabaseIsToldAtTheFirstShowingWithItsPath)
{
    App a;
    // The rest of the test relies on the database file being absent.
    ASSERT_TRUE(QFile::remove(a.dir.databaseFile()));
    TMainForm f(a.ctx);
    a.wire(f);
    QStringList told;
    // databaseMessage stands in for the message box, so the text can be captured.
    f.databaseMessage = [&](const QString &m) { told << m; };
    f.show();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("找不到任务数据库："))) << qPrintable(told[0]);
    EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(a.dir.databaseFile())));
    // Hiding and showing again gives no second message, because it is told only at the first
    // showing.
    f.hide();
    f.show();
    EXPECT_EQ(told.size(), 1);
}

TEST(MainShell, SystemErrorTextsReachTheUserOnlyAsADetail)
{
    App a;
    {
        QFile f(a.dir.databaseFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 4096 bytes of 'x' make a file that exists but cannot be opened, so the message is the
        // cannot-open one and not the missing-file one.
        f.write(QByteArray(4096, 'x')); // not a database
    }
    TMainForm f(a.ctx);
    a.wire(f);
    QStringList told;
    f.databaseMessage = [&](const QString &m) { told << m; };
    f.show();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], QStringLiteral("任务数据库无法打开：%1\n任务列表是空的，新建的任务无法保存。")
                           .arg(QDir::toNativeSeparators(a.dir.databaseFile())));
    // The system's own error text is kept apart as the detail and left out of the message.
    EXPECT_FALSE(f.databaseProblemDetail().isEmpty());

    // a tab's failure: the program's words as they are, the system's under a Chinese sentence
    struct Case {
        // A text in the program's own words is shown as it is with no detail; an English system
        // text is replaced by a fixed sentence and kept as the detail.
        QString given, shown, detail;
    } cases[] = {
        {QStringLiteral("no such table: Task Unable to execute statement"), QStringLiteral("任务数据库出错，操作没有完成。"),
         QStringLiteral("no such table: Task Unable to execute statement")},
        {QStringLiteral("任务数据库只读"), QStringLiteral("任务数据库只读"), QString()},
    };
    for (const Case &c : cases) {
        QString shown, detail;
        // tabMessage runs a modal box, so this zero-delay timer fires inside that box's event
        // loop, reads its text and detail, and accepts it so that tabMessage returns.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            shown = box->text();
            detail = box->detailedText();
            box->accept();
        });
        f.prompts.tabMessage(c.given);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(detail, c.detail);
    }
}

TEST(MainShell, MainMenuOpensLeftOfAndBelowTheCursor)
{
    App app;
    TMainForm form(app.ctx);
    app.wire(form);
    form.show();
    // Moving the cursor can fail on some platforms, so the test checks where it landed before
    // relying on it.
    QCursor::setPos(QPoint(300, 200));
    if (QCursor::pos() != QPoint(300, 200))
        GTEST_SKIP() << "this platform does not move the cursor";
    Child<QPushButton>(form, "MainButton")->click();
    ASSERT_TRUE(Child<QMenu>(form, "AdvPopupMenu1")->isVisible());
    // With the cursor at (300,200) the menu's top-left is at (200,220): 100 pixels to the left of
    // the cursor and 20 below it.
    EXPECT_EQ(Child<QMenu>(form, "AdvPopupMenu1")->pos(), QPoint(200, 220));
    Child<QMenu>(form, "AdvPopupMenu1")->hide();
}

TEST(MainShell, WithoutATrayMinimiseAndCloseToTrayOnlyMinimise)
{
    App app;
    app.ctx.vars.CloseExits = false;
    TMainForm form(app.ctx);
    app.wire(form);
    form.TrayAvailable = [] { return false; };
    form.show();
    // With no tray, closing to the tray falls back to minimising, and the window stays visible.
    EXPECT_TRUE(form.WMSysCommand(SysCommand::ScClose));
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.isMinimized());
    form.ShowFromTray();
    EXPECT_FALSE(form.isMinimized());
    form.showMinimized(); // the window system's own minimise stays one
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(app.notesSaved, 0);
}

TEST(MainShell, EveryWayOutSavesTheNoteOnce)
{
    {
        App app;
        TMainForm form(app.ctx);
        app.wire(form);
        form.show();
        Child<QAction>(form, "N1")->trigger(); // tray "退出"
        EXPECT_EQ(app.notesSaved, 1);
        EXPECT_EQ(app.loopsEnded, 1);
        form.close(); // the window going away afterwards saves nothing twice
        EXPECT_EQ(app.notesSaved, 1);
        EXPECT_EQ(app.loopsEnded, 1);
    }
    {
        App app;
        // With CloseExits false a close command would hide the window, but close() from the
        // program still ends it.
        app.ctx.vars.CloseExits = false;
        TMainForm form(app.ctx);
        app.wire(form);
        form.show();
        form.close(); // the program closing its own window always ends it
        EXPECT_EQ(app.notesSaved, 1);
        EXPECT_EQ(app.loopsEnded, 1);
        EXPECT_FALSE(form.isVisible());
    }
}

TEST(MainShell, MenusHoldTheirEntriesAndCallTheirDialogs)
{
    App app;
    int style = 0, feedback = 0, about = 0, update = 0;
    // Each dialog request is a signal on ctx.requests, so counting emissions shows both menus
    // reach the same request.
    TAppSignals &r = app.ctx.requests;
    QObject::connect(&r, &TAppSignals::styleDialogRequested, [&] { ++style; });
    QObject::connect(&r, &TAppSignals::feedbackDialogRequested, [&] { ++feedback; });
    QObject::connect(&r, &TAppSignals::aboutDialogRequested, [&] { ++about; });
    QObject::connect(&r, &TAppSignals::checkUpdateRequested, [&] { ++update; });
    TMainForm form(app.ctx);
    app.wire(form);

    // AdvPopupMenu1 opens from the main button and AdvPopupMenu2 is the tray icon's menu; both
    // begin with these six entries.
    const QStringList common{"个性皮肤", "系统设置", "意见反馈", "使用帮助", "检查更新", "关于我们"};
    EXPECT_EQ(shownCaptions(Child<QMenu>(form, "AdvPopupMenu1")),
              (common + QStringList{"导入日历…", "导出日历…", "同步设置…", "立即同步"}));
    EXPECT_EQ(shownCaptions(Child<QMenu>(form, "AdvPopupMenu2")), (common + QStringList{"同步设置…", "立即同步", "退出"}));
    // Both 个人设置 entries exist but are hidden, so shownCaptions leaves them out.
    for (QAction *hidden : {Child<QAction>(form, "sssss1"), Child<QAction>(form, "MenuItem2")}) {
        EXPECT_EQ(hidden->text(), QStringLiteral("个人设置"));
        EXPECT_FALSE(hidden->isVisible());
    }

    // Five pairs follow, each the same entry in the two menus; four pairs raise a dialog signal
    // and one opens the help page, so each counter ends at 2 and the help address is opened twice.
    for (QAction *a : {Child<QAction>(form, "dddd1"), Child<QAction>(form, "MenuItem1")})
        a->trigger();
    for (QAction *a : {Child<QAction>(form, "N6"), Child<QAction>(form, "MenuItem4")})
        a->trigger();
    for (QAction *a : {Child<QAction>(form, "N7"), Child<QAction>(form, "MenuItem5")})
        a->trigger();
    for (QAction *a : {Child<QAction>(form, "N4"), Child<QAction>(form, "N5")})
        a->trigger();
    for (QAction *a : {Child<QAction>(form, "N2"), Child<QAction>(form, "N3")})
        a->trigger();
    EXPECT_EQ(style, 2);
    EXPECT_EQ(feedback, 2);
    EXPECT_EQ(about, 2);
    EXPECT_EQ(update, 2);
    // The fake shell records each call as "web " followed by the address.
    EXPECT_EQ(app.shell.calls, (QStringList{"web " + app.ctx.vars.HelpPageUrl, "web " + app.ctx.vars.HelpPageUrl}));
    EXPECT_TRUE(app.ctx.vars.HelpPageUrl.endsWith(QStringLiteral("/html/5special1/show1.htm")));

    // "系统设置" opens the settings dialog modally from either menu
    ASSERT_TRUE(form.systemsetForm());
    for (QAction *a : {Child<QAction>(form, "rrrrrr1"), Child<QAction>(form, "MenuItem3")}) {
        bool wasShown = false;
        // The settings dialog runs modally, so the check and the Button2 click are queued to run
        // inside its loop; the click closes the dialog and lets trigger return.
        QTimer::singleShot(0, &form, [&] {
            wasShown = form.systemsetForm()->isVisible();
            form.systemsetForm()->Button2->click();
        });
        a->trigger();
        EXPECT_TRUE(wasShown);
        EXPECT_FALSE(form.systemsetForm()->isVisible());
    }

    // with no hooks set the entries do nothing
    App bare;
    // bare has no signal connections, so the test only requires that triggering these entries
    // neither blocks nor crashes.
    TMainForm plain(bare.ctx);
    bare.wire(plain);
    for (QAction *a : {Child<QAction>(plain, "dddd1"), Child<QAction>(plain, "N6"), Child<QAction>(plain, "N7"), Child<QAction>(plain, "N4")})
        a->trigger();
}

TEST(MainShell, TrayIconHasItsOwnPictureAndHint)
{
    App app;
    TMainForm form(app.ctx);
    app.wire(form);
    ASSERT_TRUE(Child<QSystemTrayIcon>(form, "CnTrayIcon1"));
    EXPECT_EQ(Child<QSystemTrayIcon>(form, "CnTrayIcon1")->toolTip(), QStringLiteral("青雀日程助手"));
    EXPECT_FALSE(Child<QSystemTrayIcon>(form, "CnTrayIcon1")->icon().isNull());
    // The tray's context menu is the same AdvPopupMenu2 object whose entries were checked above.
    EXPECT_EQ(Child<QSystemTrayIcon>(form, "CnTrayIcon1")->contextMenu(), Child<QMenu>(form, "AdvPopupMenu2"));
}

TEST(MainShell, LinkTabsOpenTheirSiteAndReturnHome)
{
    App app;
    TMainForm form(app.ctx);
    app.wire(form);
    form.show();
    QTabWidget *tabs = Child<QTabWidget>(form, "sPageControl1");
    // Every start tab is tried with both link tabs; each click opens the link's site and then
    // returns to tab 0, not to the start tab.
    for (int start : {2, 0, 5}) {
        for (int link : {6, 7}) {
            app.shell.calls.clear();
            tabs->setCurrentIndex(start);
            clickTab(tabs, link);
            // The return to tab 0 may come only after the click returns, so the test polls for it.
            waitFor([&] { return Child<QTabWidget>(form, "sPageControl1")->currentIndex() == 0; });
            EXPECT_EQ(Child<QTabWidget>(form, "sPageControl1")->currentIndex(), 0) << start << "->" << link;
            EXPECT_EQ(app.shell.calls, QStringList{"web " + (link == 6 ? app.ctx.vars.SecondSiteUrl : app.ctx.vars.ShowcasePageUrl)});
        }
    }
    app.shell.calls.clear();
    // The label's link text "#" is not the address; each label opens its own page taken from
    // ctx.vars.
    emit Child<QLabel>(form, "loginLabel")->linkActivated(QStringLiteral("#"));
    emit Child<QLabel>(form, "sWebLabel1")->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(app.shell.calls, (QStringList{"web " + app.ctx.vars.LoginPageUrl, "web " + app.ctx.vars.SignUpPageUrl}));
    EXPECT_TRUE(app.ctx.vars.SignUpPageUrl.endsWith(QStringLiteral("/do/reg.php")));

    // cycling with the keyboard passes over the link tabs, both ways, and opens nothing
    app.shell.calls.clear();
    tabs->setCurrentIndex(5);
    tabs->setCurrentIndex(6); // Ctrl+Tab from 定时关机
    // Forward from tab 5, tabs 6 and 7 are both links, so the move wraps to 0; backward from 0, it
    // passes 7 and 6 and lands on 5.
    EXPECT_EQ(tabs->currentIndex(), 0);
    tabs->setCurrentIndex(7); // Ctrl+Shift+Tab from 首页
    EXPECT_EQ(tabs->currentIndex(), 5);
    EXPECT_TRUE(app.shell.calls.isEmpty());
}

TEST(MainShell, LinksWithoutABrowserSayWhereToGo)
{
    App app;
    // With no browser reported, each link is told as a message carrying its address instead of
    // being opened.
    app.shell.browser = false;
    TMainForm form(app.ctx);
    app.wire(form);
    QStringList said;
    form.linkMessage = [&](const QString &text) { said << text; };
    form.show();
    emit Child<QLabel>(form, "loginLabel")->linkActivated(QStringLiteral("#"));
    emit Child<QLabel>(form, "sWebLabel1")->linkActivated(QStringLiteral("#"));
    // N3 opens the help page, so its address is the third message.
    Child<QAction>(form, "N3")->trigger();
    clickTab(Child<QTabWidget>(form, "sPageControl1"), 6);
    waitFor([&] { return Child<QTabWidget>(form, "sPageControl1")->currentIndex() == 0; });
    const QString head = QString::fromUtf16(u"未找到可用的浏览器，请手动访问：");
    EXPECT_EQ(said, (QStringList{head + app.ctx.vars.LoginPageUrl, head + app.ctx.vars.SignUpPageUrl,
                                 head + app.ctx.vars.HelpPageUrl, head + app.ctx.vars.SecondSiteUrl}));
    EXPECT_EQ(Child<QTabWidget>(form, "sPageControl1")->currentIndex(), 0); // the link tab still goes back home
    // Once a browser is reported again, the same entry opens the page without a message.
    app.shell.browser = true;
    said.clear();
    Child<QAction>(form, "N3")->trigger();
    EXPECT_TRUE(said.isEmpty());
}

TEST(DesktopShell, NoBrowserOnThePathIsReportedNotIgnored)
{
    // An empty temporary directory as PATH leaves no launcher to find; the old PATH and BROWSER
    // are saved here and restored at the end.
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH"), browser = qgetenv("BROWSER");
    qputenv("PATH", empty.path().toUtf8());
    qunsetenv("BROWSER");
    DesktopShell shell;
    EXPECT_FALSE(WebBrowserAvailable());
    EXPECT_FALSE(shell.TryOpenWebAddress(QStringLiteral("https://example.invalid/")));
    qputenv("BROWSER", "true"); // a browser named by the session counts, when xdg-open is there
    // xdg-open is looked up on the saved PATH, and the positive check runs only where it exists,
    // so machines without it still pass.
    const bool xdgOpen = !QStandardPaths::findExecutable(QStringLiteral("xdg-open"), {QString::fromUtf8(path).split(u':')}).isEmpty();
    qputenv("PATH", path);
    if (xdgOpen) {
        EXPECT_TRUE(WebBrowserAvailable());
    }
    if (browser.isNull())
        qunsetenv("BROWSER");
    else
        qputenv("BROWSER", browser);
}

TEST(DesktopShell, ABrowserIsJudgedByWhatTheAttemptDid)
{
    QTemporaryDir bin;
    const QString marker = bin.filePath(QStringLiteral("opened"));
    // Writes a shell script with owner-only permissions, so that it can stand in for a launcher
    // found through PATH.
    const auto script = [&](const char *name, const QByteArray &body) {
        QFile f(bin.filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    // A working fake launcher writes its first argument into the marker file, which proves the
    // address reached it.
    const QByteArray writes = "echo \"$1\" > '" + marker.toUtf8() + "'";
    struct Case {
        const char *how;
        QByteArray xdgOpen, sensibleBrowser;
        // taken is what TryOpenWebAddress must return; the last fake keeps running for four
        // seconds after writing, and the call must still come back within the ten-second bound
        // checked below.
        bool taken;
    } cases[] = {
        {"both fail", "exit 3", "exit 1", false},
        {"xdg-open fails, sensible-browser works", "exit 4", writes, true},
        {"xdg-open works", writes, "exit 1", true},
        {"a browser started in the foreground", writes + "; exec sleep 4", "exit 1", true},
    };
    const QByteArray path = qgetenv("PATH");
    // The fakes come first on PATH, with the system directories after them so that commands the
    // scripts use, such as sleep, still resolve.
    qputenv("PATH", bin.path().toUtf8() + ":/usr/bin:/bin");
    DesktopShell shell;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        QFile::remove(marker);
        script("xdg-open", c.xdgOpen);
        script("sensible-browser", c.sensibleBrowser);
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(shell.TryOpenWebAddress(QStringLiteral("https://example.invalid/a b")), c.taken);
        EXPECT_LT(t.elapsed(), 10000);
        if (c.taken) {
            QFile f(marker);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // The space in the address reaches the launcher percent-encoded as %20.
            EXPECT_EQ(f.readAll().trimmed(), QByteArray("https://example.invalid/a%20b"));
        }
    }
    qputenv("PATH", path);
}

TEST(MainShell, NoTrayIconNoHiding)
{
    {
        App app(false); // the icon files are missing: the icon has no picture
        app.ctx.vars.CloseExits = false;
        TMainForm form(app.ctx);
        app.wire(form);
        form.TrayAvailable = [] { return true; };
        form.show();
        // An icon with no picture is not shown, so minimise and close leave the window visible
        // instead of hiding it.
        EXPECT_FALSE(form.TrayIconShown());
        EXPECT_TRUE(form.WMSysCommand(SysCommand::ScMinimize));
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.WMSysCommand(SysCommand::ScClose));
        EXPECT_TRUE(form.isVisible());
        form.ShowFromTray();
        // HideToTray without a shown icon only minimises the window.
        form.HideToTray();
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.isMinimized());
    }
    {
        App app; // a tray that comes up after start-up gets the icon
        TMainForm form(app.ctx);
        app.wire(form);
        bool tray = false;
        form.TrayAvailable = [&] { return tray; };
        form.show();
        EXPECT_TRUE(form.WMSysCommand(SysCommand::ScMinimize));
        EXPECT_TRUE(form.isVisible());
        form.ShowFromTray();
        tray = true;
        for (int i = 0; i < 5; ++i) // the clock looks again every five seconds
            form.SecondTick();
        // By the fifth tick the tray has been looked for again and the icon is shown, so minimise
        // now hides the window.
        EXPECT_TRUE(Child<QSystemTrayIcon>(form, "CnTrayIcon1")->isVisible());
        EXPECT_TRUE(form.WMSysCommand(SysCommand::ScMinimize));
        EXPECT_FALSE(form.isVisible());
    }
}

TEST(MainShell, StatusBarAndChimeFollowTheClock)
{
    App app;
    // The sound file for hour 9 exists, so the chime at 09:00:00 plays it.
    app.dir.writeFile(QStringLiteral("Music/Time/9.mp3"), "ID3");
    TMainForm form(app.ctx);
    app.wire(form);
    app.clock.set(QDateTime(QDate(2026, 12, 11), QTime(9, 0, 0)));
    form.Timer1Timer();
    EXPECT_EQ(Child<TStatusText>(form, "StatusPanel0")->text(), QStringLiteral("现在时间:2026-12-11 09:00:00"));
    EXPECT_EQ(Child<QLabel>(form, "StatusPanel2")->text(), QStringLiteral("最近任务数量:0 个"));
    EXPECT_TRUE(Child<TStatusText>(form, "StatusPanel1")->text().startsWith(QStringLiteral("系统已运行：")));
    EXPECT_TRUE(Child<TStatusText>(form, "StatusPanel1")->text().endsWith(QStringLiteral("秒")));
    EXPECT_EQ(app.chime.played(), QStringList{app.dir.file(QStringLiteral("Music/Time/9.mp3"))});

    // One second past the hour there is no second chime.
    app.clock.advanceSecs(1);
    form.Timer1Timer();
    EXPECT_EQ(app.chime.played().size(), 1);

    app.ctx.vars.ChimeOn = false; // the settings dialog's switch reaches the next full hour
    app.clock.set(QDateTime(QDate(2026, 12, 11), QTime(9, 0, 0)));
    form.Timer1Timer();
    EXPECT_EQ(app.chime.played().size(), 1);

    app.ctx.MediaPlayer2 = nullptr;
    app.ctx.vars.ChimeOn = true;
    form.Timer1Timer(); // no player: no sound, no crash
}

TEST(MainShell, CountdownTickWritesThroughTheRowHook)
{
    App app;
    {
        TDataModule1 seed;
        seed.ADOConnection1.setDatabaseFile(app.dir.databaseFile());
        seed.ADOConnection1.Open();
        TestTask t;
        // Two countdown tasks, one with a readable due time and one whose time cannot be parsed.
        t.kind = QStringLiteral("计时");
        t.tasktime = QStringLiteral("2026-12-12 10:03:04");
        InsertTestTask(seed, t);
        t.tasktime = QStringLiteral("bad");
        InsertTestTask(seed, t);
    }
    TMainForm form(app.ctx);
    app.wire(form);
    ASSERT_TRUE(app.dm.ADOTime.Active());
    ASSERT_TRUE(form.tab(4)->model());
    form.TimeroutTimerTimer(); // the countdown tab's own grid takes the texts
    // From the clock's 08:00:00 start to 10:03:04 the next day is 1 day, 2 hours, 3 minutes and 4
    // seconds, written 1天2:3:4 with no zero padding; the readable task is row 1 and the unreadable
    // one row 0.
    EXPECT_EQ(form.tab(4)->model()->remainingText(1), QStringLiteral("1天2:3:4"));
    EXPECT_EQ(form.tab(4)->model()->remainingText(0), QString()); // the unreadable row
    // A second tick at the same clock time gives the same text.
    form.TimeroutTimerTimer();
    EXPECT_EQ(form.tab(4)->model()->remainingText(1), QStringLiteral("1天2:3:4"));
}

TEST(MainShell, OneClockWakesTheProgramAndWhatNobodySeesWaitsUntilShown)
{
    App app;
    app.dir.writeFile(QStringLiteral("Music/Time/9.mp3"), "ID3");
    {
        TDataModule1 seed;
        seed.ADOConnection1.setDatabaseFile(app.dir.databaseFile());
        seed.ADOConnection1.Open();
        TestTask t;
        t.kind = QStringLiteral("计时");
        t.tasktime = QStringLiteral("2026-12-12 10:03:04");
        InsertTestTask(seed, t);
    }
    TMainForm form(app.ctx);
    app.wire(form);
    QList<QTimer *> running;
    for (QTimer *t : form.findChildren<QTimer *>())
        if (t->isActive())
            running << t;
    // Among all the form's QTimer children, only CheckTimer is active.
    EXPECT_EQ(running, QList<QTimer *>{Child<QTimer>(form, "CheckTimer")}) << "one wake-up a second for the whole window";
    // The bound of 1005 ms means the timer fires again within about a second.
    EXPECT_LE(Child<QTimer>(form, "CheckTimer")->interval(), 1005);

    // Hidden: the chime still sounds, the status bar and the countdown column wait.
    app.clock.set(QDateTime(QDate(2026, 12, 11), QTime(9, 0, 0)));
    form.SecondTick();
    EXPECT_EQ(app.chime.played().size(), 1);
    EXPECT_EQ(Child<TStatusText>(form, "StatusPanel0")->text(), QString());
    EXPECT_EQ(form.tab(4)->model()->remainingText(0), QString());
    // and the clock rests through the seconds in which nothing can fall due (here
    // without a tray, only as long as between two looks for one)
    EXPECT_EQ(Child<QTimer>(form, "CheckTimer")->interval(), 4 * 1000 + MsecsToNextSecondTick(app.clock.now()));

    // Shown: the bar catches up at once, without a second chime; the countdown column
    // only once its tab is shown.
    form.show();
    EXPECT_EQ(Child<TStatusText>(form, "StatusPanel0")->text(), QStringLiteral("现在时间:2026-12-11 09:00:00"));
    EXPECT_EQ(app.chime.played().size(), 1);
    EXPECT_LE(Child<QTimer>(form, "CheckTimer")->interval(), 1005); // ticking every second again
    app.clock.advanceSecs(1);
    form.SecondTick();
    EXPECT_EQ(Child<TStatusText>(form, "StatusPanel0")->text(), QStringLiteral("现在时间:2026-12-11 09:00:01"));
    EXPECT_EQ(form.tab(4)->model()->remainingText(0), QString());
    Child<QTabWidget>(form, "sPageControl1")->setCurrentWidget(Child<QWidget>(form, "sTabSheet4"));
    // Showing the countdown tab fills the column at once: at 09:00:01 the task due at 10:03:04 the
    // next day is 1 day 1:03:03 away.
    EXPECT_EQ(form.tab(4)->model()->remainingText(0), QStringLiteral("1天1:3:3"));
    app.clock.advanceSecs(1);
    form.SecondTick();
    EXPECT_EQ(form.tab(4)->model()->remainingText(0), QStringLiteral("1天1:3:2"));

    form.hide();
    app.clock.advanceSecs(1);
    form.SecondTick();
    EXPECT_EQ(Child<TStatusText>(form, "StatusPanel0")->text(), QStringLiteral("现在时间:2026-12-11 09:00:02"));
    // While hidden, this tick still updates the status bar, but the countdown keeps 1天1:3:2
    // although one second less now remains.
    EXPECT_EQ(form.tab(4)->model()->remainingText(0), QStringLiteral("1天1:3:2"));
}

int main(int argc, char **argv)
{
    // A QApplication has to exist before any widget the tests build.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// With many countdowns the column works out only the rows in view: the tick leaves the
// rows below alone, and rows scrolled into view get their time left at once.
TEST(MainShell, CountdownTickWorksOutOnlyTheRowsInView)
{
    App app;
    {
        TDataModule1 seed;
        seed.ADOConnection1.setDatabaseFile(app.dir.databaseFile());
        seed.ADOConnection1.Open();
        // 300 daily countdown tasks, all due at 09:00:00, give enough rows that most of them lie
        // below the visible area.
        InsertTestTasks(seed, 300, [](int i) {
            TestTask t;
            t.kind = QStringLiteral("计时");
            t.title = QString::number(i);
            t.xhtype = QStringLiteral("3");
            t.time = QStringLiteral("09:00:00");
            t.tasktime = QStringLiteral("每天 09:00:00");
            return t;
        });
    }
    TMainForm form(app.ctx);
    app.wire(form);
    form.show();
    Child<QTabWidget>(form, "sPageControl1")->setCurrentWidget(Child<QWidget>(form, "sTabSheet4"));
    QTableView *grid = form.tab(4)->grid();
    TTaskGridModel *m = form.tab(4)->model();
    QApplication::processEvents(); // laid out
    app.clock.advanceSecs(1);
    form.TimeroutTimerTimer();
    // One second after 08:00:00, a daily task due at 09:00:00 is 00:59:59 away.
    const QString now = QStringLiteral("00:59:59");
    // rowsInView gives the first and last visible rows; the bounds only require a handful of
    // visible rows, whatever the window's height.
    const auto [first, last] = form.tab(4)->rowsInView();
    ASSERT_EQ(first, 0);
    ASSERT_GT(last, 2);
    ASSERT_LT(last, 20);
    for (int r = 0; r <= last; ++r)
        EXPECT_EQ(m->remainingText(r), now) << r;
    // Rows past the last visible one have not been worked out.
    EXPECT_NE(m->remainingText(last + 1), now);
    EXPECT_NE(m->remainingText(100), now);

    // Scrolling row 100 to the top fills in its time without waiting for a tick.
    grid->scrollTo(grid->model()->index(100, 0), QAbstractItemView::PositionAtTop);
    EXPECT_EQ(form.tab(4)->rowsInView().first, 100);
    EXPECT_EQ(m->remainingText(100), now); // at once, before the next tick
}
