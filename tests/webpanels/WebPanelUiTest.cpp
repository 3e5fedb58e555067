/*
 * Tests for web panels, driven through the real web engine and, in the last test, through a fake
 * browser view. The tests cover a failing address falling back to the local page, a panel left
 * idle resting as a still picture, browsers made per tab only after the first paint, page
 * lifecycle states as tabs and windows hide, note browsers waiting for the main window, and a
 * resting panel waking on pointer input. waitFor and runScript turn asynchronous engine behaviour
 * into blocking checks. main calls PrepareWebEngine before QApplication is constructed.
 */
#include "FakeBrowserView.h"
#include "data/DataUnit.h"
#include "mainwindow/MainUnit.h"
#include "platform/Clock.h"
#include "platform/Shell.h"
#include "scheduler/ActiveTaskList.h"
#include "support/TestContext.h"
#include "webpanels/MainPanelTable.h"
#include "webpanels/host/WebEngineBrowserView.h"
#include "webpanels/host/WebEngineSetup.h"
#include "webpanels/WebPanel.h"
#include "webpanels/WebPanelWidgets.h"
#include "webpanels/WindowPanels.h"

#include <QApplication>
#include <QEnterEvent>
#include <QEventLoop>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QCursor>
#include <QTabWidget>
#include <QTest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Runs the event loop until done() holds or a generous bound passes.
bool waitFor(const std::function<bool()> &done, int boundMs = 30000)
{
    // Polls done() every 20 ms, because the awaited state often has no signal of its own. The
    // single-shot bound quits the loop even if done() never holds, so a failing test ends instead
    // of hanging.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(20);
    QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);
    // Skips the loop entirely when the condition already holds. The final done() is evaluated
    // again, so the caller sees the state whether the poll or the bound ended the loop.
    if (!done())
        loop.exec();
    return done();
}

// Blocks until the page's asynchronous callback answers, giving the script's last expression as a
// plain return value. This is why several scripts below end in "true". With no answer inside the
// bound, the result is an invalid QVariant.
QVariant runScript(QWebEngineView *view, const QString &script)
{
    QVariant result;
    bool answered = false;
    view->page()->runJavaScript(script, [&](const QVariant &r) {
        result = r;
        answered = true;
    });
    waitFor([&] { return answered; });
    return result;
}

} // namespace

TEST(WebEnginePanel, AFailingAddressFallsBackToTheLocalPageWhichLoadsOffscreen)
{
    TestContext app;
    TestProgramDir &dir = app.dir;
    FakeShell &shell = app.shell;
    TAppContext &ctx = app.ctx;
    // Copies the asset page into the test program directory. If the asset cannot be opened, an
    // empty page is written instead.
    dir.writeFile(QStringLiteral("AD/Ads/TJ468X60_8.html"), [&] {
        QFile f(QStringLiteral(CORVINA_ASSETS_DIR "/AD/Ads/TJ468X60_8.html"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }());
    ctx.AdConfig.Todayad1url = QStringLiteral("http://127.0.0.1:1/none"); // nothing listens there

    QWidget window;
    window.resize(484, 80);
    auto *strip = new QWidget(&window);
    strip->setGeometry(8, 8, 468, 60);
    auto *cover = new QFrame(strip);
    cover->setObjectName(QStringLiteral("web1Panel"));
    cover->setGeometry(0, 0, 468, 60);
    WebPanel *panel = InstallAlertWebPanel(cover, ctx);
    window.show();
    // The browser view is made lazily by the first navigation, not when the panel is installed.
    EXPECT_FALSE(panel->HasView()); // made at the first navigation
    panel->NavigateToAddress();
    ASSERT_TRUE(panel->HasView());

    // The cover hides only once the fallback local page has completed, so this wait is the test's
    // proof that the fallback loaded.
    ASSERT_TRUE(waitFor([&] { return !panel->CoverVisible(); })) << "the local page never completed";
    EXPECT_TRUE(cover->isHidden());
    auto *view = strip->findChild<WebEngineBrowserView *>(QStringLiteral("WebBrowser1"));
    ASSERT_TRUE(view);
    // The view ends on the local Alert page under the ads directory, not on the unreachable
    // address.
    EXPECT_EQ(view->url(), QUrl::fromLocalFile(AdsDir(dir.path()) + AdPages::Alert));
    EXPECT_TRUE(view->isSilent());
    EXPECT_EQ(runScript(view, QStringLiteral("document.body.style.margin")).toString(), QStringLiteral("0px"));
    EXPECT_TRUE(runScript(view, QStringLiteral("document.getElementById('ad') !== null")).toBool());

    // What the page does by itself (as a page rewritten on the way might) opens nothing:
    // scripted clicks, windows opened by script, and links to other kinds of address.
    runScript(view, QStringLiteral(
                        "document.body.innerHTML='<a id=\"l\" href=\"http://127.0.0.1:1/more\" style=\"display:block;"
                        "position:absolute;left:0;top:0;width:400px;height:50px\">more</a>';"
                        "var a=document.getElementById('l');a.click();a.click();"
                        "for(var i=0;i<5;i++)window.open('http://127.0.0.1:1/popup'+i);true"));
    // Gives the scripted clicks and window.open calls time to reach the panel. An empty
    // shell.calls shows that nothing the page did on its own was handed to the shell.
    QTest::qWait(600);
    EXPECT_TRUE(shell.calls.isEmpty()) << shell.calls.join(' ').toStdString();

    // The user's click on the link opens it, once, in the user's browser; the panel stays.
    QWidget *surface = view->focusProxy();
    ASSERT_TRUE(surface);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, 20));
    EXPECT_TRUE(waitFor([&] { return !shell.calls.isEmpty(); }));
    // The extra wait lets a second shell call, if one were made, arrive before the count is
    // checked.
    QTest::qWait(300);
    EXPECT_EQ(shell.calls, QStringList{QStringLiteral("web http://127.0.0.1:1/more")});
    // The panel itself does not navigate: only the shell opened the link.
    EXPECT_EQ(view->url(), QUrl::fromLocalFile(AdsDir(dir.path()) + AdPages::Alert));

    // A click whose page answers with a burst of windows: still one address.
    shell.calls.clear();
    // The click handler cancels the link and opens five windows. Only the first address, win0, may
    // reach the shell.
    runScript(view, QStringLiteral("document.getElementById('l').onclick=function(e){e.preventDefault();"
                                   "for(var i=0;i<5;i++)window.open('http://127.0.0.1:1/win'+i);};true"));
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, 20));
    EXPECT_TRUE(waitFor([&] { return !shell.calls.isEmpty(); }));
    QTest::qWait(300);
    EXPECT_EQ(shell.calls, QStringList{QStringLiteral("web http://127.0.0.1:1/win0")});
}

// Left alone (no pointer or key in any window, the pointer on no page), a shown panel rests as
// a still picture of its page and its browser goes; the first input wakes it.
TEST(WebEnginePanel, APanelLeftAloneRestsAsAPictureAndWakesAtTheFirstInput)
{
    TestContext app;
    app.dir.writeFile(QStringLiteral("AD/Ads/TJ468X60_8.html"),
                      "<html><body style='background:#3a6'>still</body></html>");
    app.ctx.AdConfig.Todayad1url = QStringLiteral("http://127.0.0.1:1/none");
    // Shortens the idle time before resting to 400 ms. The default is restored at the test's end.
    BrowserViews::SetQuietRest(400);
    QWidget window;
    // The window is placed away from the corner, and the cursor is moved to (5, 5), so the pointer
    // rests on no page and the panel counts as left alone.
    window.setGeometry(400, 400, 484, 80);
    auto *strip = new QWidget(&window);
    strip->setGeometry(8, 8, 468, 60);
    auto *cover = new QFrame(strip);
    cover->setObjectName(QStringLiteral("web1Panel"));
    cover->setGeometry(0, 0, 468, 60);
    WebPanel *panel = InstallAlertWebPanel(cover, app.ctx);
    window.show();
    QCursor::setPos(5, 5);
    panel->NavigateToAddress();
    ASSERT_TRUE(waitFor([&] { return !panel->CoverVisible(); })) << "the local page never completed";

    // Resting means the browser view is gone, not merely hidden.
    ASSERT_TRUE(waitFor([&] { return panel->Resting() && !panel->HasView(); }));
    // The still picture is a label inside the cover, named after the browser with "Still"
    // appended. The cover is shown again to carry it.
    auto *still = cover->findChild<QLabel *>(QStringLiteral("WebBrowser1Still"));
    ASSERT_TRUE(still);
    EXPECT_TRUE(waitFor([&] { return still->isVisible() && !still->pixmap().isNull(); }));
    EXPECT_TRUE(cover->isVisible());

    // Waking happens synchronously within the move: the view exists again at once, though its page
    // completes later.
    QTest::mouseMove(&window, QPoint(100, 30));
    EXPECT_FALSE(panel->Resting());
    EXPECT_TRUE(panel->HasView());
    EXPECT_TRUE(waitFor([&] { return !panel->CoverVisible(); }));
    BrowserViews::SetQuietRest(BrowserViews::QuietRestMs);
}

// Sorted so comparisons ignore creation order. Only QWebEngineView descendants are counted, so
// covers and labels are not.
QStringList viewNames(const QWidget &w)
{
    QStringList made;
    for (auto *v : w.findChildren<QWebEngineView *>())
        made << v->objectName();
    made.sort();
    return made;
}

using Life = QWebEnginePage::LifecycleState;

TEST(MainFormWebPanels, BrowsersComeAfterTheFirstPaintPerTabAndRestOutOfSight)
{
    // A fixed clock and no database keep the main form's start-up deterministic.
    TestContext app({.now = QDateTime(QDate(2026, 12, 11), QTime(8, 0)), .openDatabase = false});
    TestProgramDir &dir = app.dir;
    TAppContext &ctx = app.ctx;
    ctx.WebPanelsOn = true;
    // The main form reads this section into ctx, as the next check shows.
    dir.writeFile(QStringLiteral("AD/Config.ini"), "[Clockad]\nClockad1url=about:blank\n");
    TMainForm form(ctx);
    ASSERT_TRUE(form.webPanels());
    EXPECT_EQ(ctx.AdConfig.Clockad1url, QStringLiteral("about:blank")); // read for the other windows too
    EXPECT_EQ(form.webPanels()->panels().size(), 25u);

    QWidget *tabs[6] = {Child<QWidget>(form, "sTabSheet1"), Child<QWidget>(form, "sTabSheet2"), Child<QWidget>(form, "sTabSheet3"),
                        Child<QWidget>(form, "sTabSheet4"), Child<QWidget>(form, "sTabSheet5"), Child<QWidget>(form, "sTabSheet6")};
    // Each spec's cover and its clip parent must match MainPanelGeometry. A clip sits on the form
    // itself when tab is negative, and on tabs[tab] otherwise.
    for (const MainPanelSpec &s : MainPanelSpecs) {
        auto *cover = form.findChild<QFrame *>(QString::fromLatin1(s.cover));
        ASSERT_TRUE(cover) << s.cover;
        const PanelGeometry g = MainPanelGeometry(s.size, s.tab);
        EXPECT_EQ(cover->geometry(), g.cover) << s.cover;
        QWidget *clip = cover->parentWidget();
        EXPECT_EQ(clip->geometry(), g.clip) << s.cover;
        EXPECT_EQ(clip->parentWidget(), s.tab < 0 ? static_cast<QWidget *>(&form) : tabs[s.tab]) << s.cover;
    }
    EXPECT_EQ(form.findChild<QFrame *>(QStringLiteral("web2Panel"))->parentWidget(), Child<QWidget>(form, "BannerArea"));

    // A window made and shown, not yet painted: nothing of the engine.
    Child<QTabWidget>(form, "sPageControl1")->setCurrentIndex(2); // 闹钟任务
    form.show();
    EXPECT_TRUE(viewNames(form).isEmpty());
    // Until the first paint, the engine is not allowed, so no view can exist yet.
    EXPECT_FALSE(BrowserViews::Allowed());
    ASSERT_TRUE(waitFor([&] { return !viewNames(form).isEmpty(); })) << "no browser after the first paint";
    // Five views are made: the alarm tab's four and the banner, which sits outside the tabs.
    EXPECT_EQ(viewNames(form), (QStringList{"ClockWebBrowser1", "ClockWebBrowser2", "ClockWebBrowser3",
                                            "ClockWebBrowsercomm", "allWebBrowser1"}));
    auto *clock1 = form.findChild<WebEngineBrowserView *>(QStringLiteral("ClockWebBrowser1"));
    EXPECT_EQ(clock1->geometry(), MainPanelGeometry(PanelSize::P468x60, 2).browser);
    EXPECT_TRUE(waitFor([&] { return clock1->url() == QUrl(QStringLiteral("about:blank")); }));

    // Another tab: its browsers are made, the alarm tab's rest (frozen, later discarded).
    for (auto *v : form.findChildren<WebEngineBrowserView *>())
        v->DiscardAfterMs = 200;
    Child<QTabWidget>(form, "sPageControl1")->setCurrentIndex(0);
    // The alarm tab's five views stay in the count, and the views of tab 0 are added to make nine.
    // Leaving a tab freezes its pages rather than destroying its views.
    EXPECT_EQ(viewNames(form).size(), 9);
    EXPECT_EQ(clock1->page()->lifecycleState(), Life::Frozen);
    auto *banner = form.findChild<WebEngineBrowserView *>(QStringLiteral("allWebBrowser1"));
    EXPECT_EQ(banner->page()->lifecycleState(), Life::Active);
    EXPECT_TRUE(waitFor([&] { return clock1->page()->lifecycleState() == Life::Discarded; }));
    Child<QTabWidget>(form, "sPageControl1")->setCurrentIndex(2);
    // Returning to the tab reactivates a discarded page at once. Its address then loads again.
    EXPECT_EQ(clock1->page()->lifecycleState(), Life::Active);
    EXPECT_TRUE(waitFor([&] { return clock1->url() == QUrl(QStringLiteral("about:blank")); }));

    // The window hidden to the tray: every page rests; shown again, the shown ones wake.
    form.hide();
    for (auto *v : form.findChildren<WebEngineBrowserView *>())
        EXPECT_NE(v->page()->lifecycleState(), Life::Active) << v->objectName().toStdString();
    form.show();
    // Only views on the shown tab and the banner become active again.
    EXPECT_EQ(clock1->page()->lifecycleState(), Life::Active);
    EXPECT_EQ(banner->page()->lifecycleState(), Life::Active);

    // The switch off: no browser anywhere and every cover back; on: the shown tab's again.
    BrowserViews::SetSwitchOn(false);
    EXPECT_TRUE(waitFor([&] { return viewNames(form).isEmpty(); }));
    EXPECT_TRUE(form.findChild<QFrame *>(QStringLiteral("Clockad1Panel"))->isVisible());
    EXPECT_TRUE(form.findChild<QFrame *>(QStringLiteral("web2Panel"))->isVisible());
    BrowserViews::SetSwitchOn(true);
    EXPECT_EQ(viewNames(form), (QStringList{"ClockWebBrowser1", "ClockWebBrowser2", "ClockWebBrowser3",
                                            "ClockWebBrowsercomm", "allWebBrowser1"}));
}

TEST(MainFormWebPanels, TheNotesBrowsersWaitForTheMainWindowsFirstPaint)
{
    TestContext app({.now = QDateTime(QDate(2026, 12, 11), QTime(8, 0)), .openDatabase = false});
    TAppContext &ctx = app.ctx;
    ctx.WebPanelsOn = true;
    // The chained assignment gives both note addresses the same blank page.
    ctx.AdConfig.Todayad1url = ctx.AdConfig.Todayformurl = QStringLiteral("about:blank");
    TMainForm form(ctx);

    // As at start-up: the note is made after the main window and shown before it paints.
    QWidget note;
    note.resize(500, 120);
    auto *lower = new QFrame(&note);
    lower->setObjectName(QStringLiteral("web1Panel"));
    lower->setGeometry(0, 60, 466, 59);
    auto *upper = new QFrame(&note);
    upper->setObjectName(QStringLiteral("web2Panel"));
    upper->setGeometry(0, 0, 360, 30);
    InstallNoteWebPanels(lower, upper, ctx)->NavigateAll();
    note.show();
    // A 300 ms turn of the loop: the note is shown and has navigated, but the main form has not
    // painted, so no view may appear.
    QEventLoop wait;
    QTimer::singleShot(300, &wait, &QEventLoop::quit);
    wait.exec();
    EXPECT_TRUE(viewNames(note).isEmpty());

    form.show();
    ASSERT_TRUE(waitFor([&] { return viewNames(note).size() == 2; }));
    EXPECT_FALSE(viewNames(form).isEmpty());
}

TEST(WebEnginePanel, APageThatNeverFinishesRestsOnceItsWindowIsHidden)
{
    // An address that accepts the connection and never answers: the page loads for ever.
    QTcpServer hang;
    ASSERT_TRUE(hang.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> held;
    QObject::connect(&hang, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = hang.nextPendingConnection())
            held << s;
    });
    TestContext app;
    TAppContext &ctx = app.ctx;
    ctx.AdConfig.Todayad1url = QStringLiteral("http://127.0.0.1:%1/slow").arg(hang.serverPort());
    QWidget window;
    window.resize(484, 80);
    auto *cover = new QFrame(&window);
    cover->setObjectName(QStringLiteral("web1Panel"));
    cover->setGeometry(8, 8, 468, 60);
    WebPanel *panel = InstallAlertWebPanel(cover, ctx);
    window.show();
    panel->NavigateToAddress();
    auto *view = window.findChild<WebEngineBrowserView *>(QStringLiteral("WebBrowser1"));
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitFor([&] { return !held.isEmpty(); })) << "the page never asked";
    view->DiscardAfterMs = 100;
    window.hide();
    // Hiding freezes the page at once, even though its load never finished. After DiscardAfterMs,
    // the page is discarded.
    EXPECT_EQ(view->page()->lifecycleState(), QWebEnginePage::LifecycleState::Frozen);
    EXPECT_TRUE(waitFor([&] { return view->page()->lifecycleState() == QWebEnginePage::LifecycleState::Discarded; }));
    window.show();
    EXPECT_EQ(view->page()->lifecycleState(), QWebEnginePage::LifecycleState::Active);
}

TEST(RestingPanel, ItsPictureWakesThePageOnThePointerOrAClick)
{
    WebPanel p(QStringLiteral("WebBrowser1"));
    std::vector<std::unique_ptr<FakeBrowserView>> made;
    // The factory records each fake view in made. The release callback does nothing, so made owns
    // every view and each stays inspectable after the panel drops it.
    p.SetViewFactory([&]() -> IBrowserView * {
        made.push_back(std::make_unique<FakeBrowserView>());
        return made.back().get();
    }, [](IBrowserView *) {});
    // Makes Navigate create the view, as the web-engine panels do at their first navigation.
    p.CreateViewOnNavigate = true;
    QWidget cover;
    cover.resize(360, 30);
    cover.show();
    // Hooks the cover so that pointer input on it wakes the panel.
    WakeOnPointer(&p, &cover);
    p.Navigate(QStringLiteral("https://example.invalid/note"));
    ASSERT_EQ(made.size(), 1u);
    made[0]->load(true);

    // Each case rests the panel, applies one kind of touch, and expects a new view navigated to
    // the same address.
    struct Case {
        const char *how;
        std::function<void()> touch;
    } cases[] = {
        {"a click", [&] { QTest::mouseClick(&cover, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10)); }},
        {"the pointer over it", [&] {
             // QEnterEvent is sent directly, since QTest offers no enter helper.
             QEnterEvent enter(QPointF(40, 10), QPointF(40, 10), QPointF(40, 10));
             QApplication::sendEvent(&cover, &enter);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        made.back()->load(true);
        p.Rest();
        ASSERT_TRUE(p.Resting());
        const size_t before = made.size();
        c.touch();
        EXPECT_FALSE(p.Resting());
        // Waking builds a fresh view rather than reusing the old one, so the count grows by
        // exactly one.
        ASSERT_EQ(made.size(), before + 1);
        EXPECT_EQ(made.back()->navigated, QStringList{"https://example.invalid/note"});
    }
    // awake, the pointer changes nothing
    const size_t awake = made.size();
    // A click on an awake panel must not make another view.
    QTest::mouseClick(&cover, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    EXPECT_EQ(made.size(), awake);
}

int main(int argc, char **argv)
{
    // PrepareWebEngine is called before QApplication is constructed.
    PrepareWebEngine();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
