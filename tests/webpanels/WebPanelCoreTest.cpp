/*
 * Tests the web panel core with no real browser: the ad address file, the main window's panel set,
 * the alert and note panels, lone panels, the local pages, the engine flags, the outside link gate
 * and the host's message framing. Each panel is given a FakeBrowserView, and the tests drive it
 * with load() and fail() and then read back what it was told: navigated, refreshes, silent and
 * marginSets. Fallbacks are local pages in the program directory's AD/Ads folder, which writePages
 * fills. Timers need the QCoreApplication that main builds before any test runs.
 */
#include "FakeBrowserView.h"
#include "config/MainConfig.h"
#include "support/TestSupport.h"
#include "config/AdConfig.h"
#include "webpanels/MainPanelTable.h"
#include "webpanels/host/OutsideLinkGate.h"
#include "webpanels/host/WebEngineSetup.h"
#include "webpanels/host/WebHostProtocol.h"
#include "webpanels/WebPanel.h"
#include "webpanels/WindowPanels.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// The eighteen local page names; the LocalPages test expects the same count of files in the assets
// folder.
const char *const AllPages[18] = {"TJ468X15.html",   "TJ468X60_1.html", "TJ468X60_2.html", "TJ468X60_3.html",
                                  "TJ468X60_5.html", "TJ468X60_6.html", "TJ468X60_7.html", "TJ468X60_8.html",
                                  "TJ468X60_9.html", "tj185X80.html",   "tj153X60.html",   "sy185X135.htm",
                                  "jrrc185X135.htm", "nzrw185X135.htm", "djs185X135.htm",  "dsgj185X135.htm",
                                  "zxcx185X135.htm", "TJ360X30.html"};

// Writes every page in AllPages except those named in except, so a test can leave a panel's
// fallback file missing. Each page is a minimal body, enough for the existence check a fallback
// makes.
void writePages(const TestProgramDir &dir, const std::vector<QString> &except = {})
{
    for (const char *p : AllPages) {
        const QString name = QString::fromLatin1(p);
        // A plain linear search; except holds at most a few names.
        if (std::find(except.begin(), except.end(), name) == except.end())
            dir.writeFile(QStringLiteral("AD/Ads/") + name, "<html><body>local</body></html>");
    }
}

// The main window's panels, each with a fake browser from the start.
struct MainSet {
    // Declared before set, so the directory outlives the panel set built on its path when MainSet
    // is destroyed.
    TestProgramDir dir;
    std::unique_ptr<TMainWebPanelSet> set;
    // Keyed by objectName. views[] creates the slot and the fake is then stored into it before the
    // panel gets the pointer.
    std::map<QString, std::unique_ptr<FakeBrowserView>> views;
    explicit MainSet(const TAdConfig &ad = DefaultAdConfig())
    {
        set = std::make_unique<TMainWebPanelSet>(dir.path(), ad);
        for (WebPanel *p : set->panels()) {
            auto &v = views[p->objectName()];
            v = std::make_unique<FakeBrowserView>();
            p->SetView(v.get());
        }
    }
    // at() throws std::out_of_range for an unknown name, so a misspelled browser name fails the
    // test instead of quietly adding an empty slot.
    FakeBrowserView &view(const char *name) { return *views.at(QString::fromLatin1(name)); }
    WebPanel &panel(const char *name) { return *set->panel(QString::fromLatin1(name)); }
    // The exact address a panel is expected to fall back to: AdsDir of the test directory joined
    // with the file name.
    QString ads(const char *file) const { return AdsDir(dir.path()) + QString::fromLatin1(file); }
};

} // namespace

// With no AD/Config.ini, ReadAdConfig yields DefaultAdConfig field for field. A file replaces only
// the keys it names.
TEST(AdConfig, NoFileGivesEveryDefaultAndAFileOverridesOnlyItsKeys)
{
    TestProgramDir dir;
    const TAdConfig none = ReadAdConfig(dir.path());
    EXPECT_EQ(none.Allad1url, Vendor::Site + QStringLiteral("/corvina/gg468X15.html"));
    EXPECT_EQ(none.Todayformurl, Vendor::Site + QStringLiteral("/corvina/baidu360X30.html"));
    EXPECT_EQ(none.Offad3url, Vendor::Site + QStringLiteral("/corvina/dsgj153x60.htm"));
    const TAdConfig defaults = DefaultAdConfig();
    // AdKeys pairs each key with a member pointer, so every field is compared through .*,
    // including any added to the table later.
    for (const TAdKey &k : AdKeys)
        EXPECT_EQ(none.*k.field, defaults.*k.field) << k.key;
    EXPECT_FALSE(QFile::exists(AdConfigPath(dir.path()))); // reading never creates it

    // Section and key names match without regard to case.
    dir.writeFile(QStringLiteral("AD/Config.ini"),
                  "[MAINAD]\nallad1URL=file:///ads/banner.html\n[Todayad]\nTodayformurl=http://127.0.0.1/x\n");
    // Only Allad1url and Todayformurl are in the file; Allad2url and Todayad1url keep their
    // defaults.
    const TAdConfig some = ReadAdConfig(dir.path());
    EXPECT_EQ(some.Allad1url, QStringLiteral("file:///ads/banner.html"));
    EXPECT_EQ(some.Todayformurl, QStringLiteral("http://127.0.0.1/x"));
    EXPECT_EQ(some.Allad2url, defaults.Allad2url);
    EXPECT_EQ(some.Todayad1url, defaults.Todayad1url);
}

// NavigateAll tells each panel, in panels() order, the address from its own key.
TEST(MainWebPanels, StartUpNavigatesEveryBrowserToItsAddressInOrder)
{
    TAdConfig ad = DefaultAdConfig();
    for (const TAdKey &k : AdKeys)
        ad.*k.field = QString::fromLatin1(k.key); // tell the keys apart
    TestProgramDir dir;
    // Built before any views exist; views are attached afterwards and pushed in panels() order, so
    // views[i] belongs to panels()[i].
    TMainWebPanelSet set(dir.path(), ad);
    QStringList order;
    std::vector<std::unique_ptr<FakeBrowserView>> views;
    for (WebPanel *p : set.panels()) {
        views.push_back(std::make_unique<FakeBrowserView>());
        p->SetView(views.back().get());
    }
    // Each field now holds its own key name, so each navigated entry shows which key fed which
    // panel.
    set.NavigateAll();
    for (size_t i = 0; i < views.size(); ++i)
        order << set.panels()[i]->objectName() + QLatin1Char('=') + views[i]->navigated.join(QLatin1Char(','));
    // All five comm panels show Allad2url, the same key as allwebBrowser2. Each panel makes
    // exactly one navigation.
    const QStringList expected = {
        "allWebBrowser1=Allad1url",        "allwebBrowser2=Allad2url",         "MainWebBrowser1=mainad1url",
        "MainWebBrowser2=mainad2url",      "MainWebBrowser3=mainad3url",       "ToDayWebBrowser1=Todayad1url",
        "TodayWebBrowser2=Todayad2url",    "TodayWebBrowser3=Todayad3url",     "TodayWebBrowsercomm=Allad2url",
        "ClockWebBrowser1=Clockad1url",    "ClockWebBrowser2=Clockad2url",     "ClockWebBrowser3=Clockad3url",
        "ClockWebBrowsercomm=Allad2url",   "TimeWebBrowser1=Timedownad1url",   "TimeWebBrowser2=Timedownad2url",
        "TimeWebBrowser3=Timedownad3url",  "TimeWebBrowsercomm=Allad2url",     "ExeWebBrowser1=Exead1url",
        "ExeWebBrowser2=Exead2url",        "ExeWebBrowser3=Exead3url",         "ExeWebBrowsercomm=Allad2url",
        "OffWebBrowser1=Offad1url",        "OffWebBrowser2=Offad2url",         "OffWebBrowser3=Offad3url",
        "OffWebBrowsercomm=Allad2url"};
    EXPECT_EQ(order, expected);
    // At start-up every browser is set silent before it loads anything.
    for (auto &v : views)
        EXPECT_TRUE(v->silent);
}

// MainWebBrowser1 owns a two-minute timer named web1Timer. It stays idle until a top-level
// document loads.
TEST(MainWebPanels, TopDocumentHidesTheCoverAndStartsTheTimerFramesOnlySetTheMargin)
{
    MainSet m;
    m.set->NavigateAll();
    WebPanel &p = m.panel("MainWebBrowser1");
    FakeBrowserView &v = m.view("MainWebBrowser1");
    ASSERT_TRUE(p.RefreshTimer());
    EXPECT_EQ(p.RefreshTimer()->objectName(), QStringLiteral("web1Timer"));
    EXPECT_EQ(p.RefreshTimer()->interval(), 120000);
    EXPECT_FALSE(p.RefreshTimer()->isActive());

    // Any load sets the margin, but only a top-level load hides the cover and starts the timer.
    v.load(false); // a frame inside the page
    EXPECT_EQ(v.marginSets, 1);
    EXPECT_TRUE(p.CoverVisible());
    EXPECT_FALSE(p.RefreshTimer()->isActive());

    int hidden = 0;
    QObject::connect(&p, &WebPanel::coverHidden, [&] { ++hidden; });
    // Second margin set (2). The cover goes and the timer starts. coverHidden fires once, even
    // though a second top load follows.
    v.load(true);
    EXPECT_EQ(v.marginSets, 2);
    EXPECT_FALSE(p.CoverVisible());
    EXPECT_TRUE(p.RefreshTimer()->isActive());
    v.load(true); // later documents do not show or hide anything again
    EXPECT_EQ(hidden, 1);

    // A tick reloads only its own panel, and the timer keeps running.
    p.RefreshTimerTick();
    EXPECT_EQ(v.refreshes, 1);
    EXPECT_EQ(m.view("MainWebBrowser3").refreshes, 0);
    EXPECT_TRUE(p.RefreshTimer()->isActive());

    // Panels without a timer just lose their cover.
    m.view("MainWebBrowser2").load();
    EXPECT_FALSE(m.panel("MainWebBrowser2").CoverVisible());
    EXPECT_EQ(m.panel("MainWebBrowser2").RefreshTimer(), nullptr);
}

// A top-level load whose page reports no body is treated as not shown: the cover stays and the
// timer stays idle.
TEST(MainWebPanels, APageWithoutBodyKeepsItsCoverAndStartsNoTimer)
{
    MainSet m;
    FakeBrowserView &v = m.view("TodayWebBrowser3");
    v.hasBody = false;
    v.load(true);
    EXPECT_TRUE(m.panel("TodayWebBrowser3").CoverVisible());
    EXPECT_FALSE(m.panel("TodayWebBrowser3").RefreshTimer()->isActive());
}

// A failure sends a panel to its own local page once. A second failure does nothing more, and a
// missing local file means no second navigation at all.
TEST(MainWebPanels, EachPanelFallsBackOnItsOwnFailureSkippingMissingFiles)
{
    // the banner shows a local page of the user's (it loads); every other address fails
    TestProgramDir dir;
    dir.writeFile(QStringLiteral("mine.html"), "<html><body>mine</body></html>");
    TAdConfig ad = DefaultAdConfig();
    // This address resolves to a file that exists, so the banner loads and never falls back.
    ad.Allad1url = QUrl::fromLocalFile(dir.file(QStringLiteral("mine.html"))).toString();
    ad.mainad2url = QUrl::fromLocalFile(dir.file(QStringLiteral("gone.html"))).toString(); // a local page not there
    MainSet m(ad);
    // Two pages are left out, so some panels below have no file to fall back to.
    writePages(m.dir, {QStringLiteral("tj153X60.html"), QStringLiteral("TJ468X60_7.html")});
    m.set->NavigateAll();
    m.view("allWebBrowser1").load(true);
    // A top load on MainWebBrowser1 starts its timer before any failure happens.
    m.view("MainWebBrowser1").load(true); // already running: keeps reloading afterwards
    ASSERT_TRUE(m.panel("MainWebBrowser1").RefreshTimer()->isActive());

    struct Case {
        const char *browser;
        const char *page; // nullptr: file missing, not navigated again
    } cases[] = {
        {"ToDayWebBrowser1", "TJ468X60_1.html"},  {"ClockWebBrowser1", "TJ468X60_2.html"},
        {"TimeWebBrowser1", nullptr},             {"OffWebBrowser1", "TJ468X60_5.html"},
        {"ExeWebBrowser1", "TJ468X60_6.html"},    {"allwebBrowser2", "tj185X80.html"},
        {"TodayWebBrowsercomm", "tj185X80.html"}, {"ClockWebBrowsercomm", "tj185X80.html"},
        {"TimeWebBrowsercomm", "tj185X80.html"},  {"OffWebBrowsercomm", "tj185X80.html"},
        {"ExeWebBrowsercomm", "tj185X80.html"},   {"MainWebBrowser2", "sy185X135.htm"},
        {"TodayWebBrowser2", "jrrc185X135.htm"},  {"ClockWebBrowser2", "nzrw185X135.htm"},
        {"TimeWebBrowser2", "djs185X135.htm"},    {"OffWebBrowser2", "dsgj185X135.htm"},
        {"ExeWebBrowser2", "zxcx185X135.htm"},    {"MainWebBrowser3", nullptr},
        {"TodayWebBrowser3", nullptr},            {"ClockWebBrowser3", nullptr},
        {"TimeWebBrowser3", nullptr},             {"OffWebBrowser3", nullptr},
        {"ExeWebBrowser3", nullptr},
    };
    // For each case: one fail(). With a page, navigated holds two entries, the address and then
    // the local page, and a repeated fail() adds nothing. Without a page, only the first address
    // remains.
    for (const Case &c : cases) {
        m.view(c.browser).fail();
        const QStringList &nav = m.view(c.browser).navigated;
        // allwebBrowser2 and every comm panel share tj185X80.html as their fallback.
        if (c.page) {
            ASSERT_EQ(nav.size(), 2) << c.browser;
            EXPECT_EQ(nav.last(), m.ads(c.page)) << c.browser;
            m.view(c.browser).fail(); // the local page failing too: no loop
            EXPECT_EQ(nav.size(), 2) << c.browser;
        } else {
            EXPECT_EQ(nav.size(), 1) << c.browser;
        }
    }
    // the panels that worked were left alone, and go on reloading
    EXPECT_EQ(m.view("allWebBrowser1").navigated.size(), 1);
    EXPECT_EQ(m.view("MainWebBrowser1").navigated.size(), 1);
    // WebRefreshOn is still true, because only the banner's failure clears it.
    EXPECT_TRUE(m.set->WebRefreshOn);

    // the banner failing shows its own page and stops the reloads that have not started
    m.view("allWebBrowser1").fail();
    EXPECT_EQ(m.view("allWebBrowser1").navigated.last(), m.ads("TJ468X15.html"));
    EXPECT_FALSE(m.set->WebRefreshOn);
    EXPECT_EQ(m.view("MainWebBrowser1").navigated.size(), 1);
    m.view("ToDayWebBrowser1").load(true);
    EXPECT_FALSE(m.panel("ToDayWebBrowser1").RefreshTimer()->isActive());
    EXPECT_FALSE(m.panel("ToDayWebBrowser1").CoverVisible());
    EXPECT_TRUE(m.panel("MainWebBrowser1").RefreshTimer()->isActive());
}

// With a factory instead of a view, panels make no browser until EnsureView and record what they
// were told meanwhile.
TEST(MainWebPanels, ABrowserMadeLaterShowsWhatItWasToldMeanwhile)
{
    TestProgramDir dir;
    writePages(dir);
    TMainWebPanelSet set(dir.path(), DefaultAdConfig());
    std::map<QString, std::unique_ptr<FakeBrowserView>> made;
    for (WebPanel *p : set.panels())
        p->SetViewFactory([&made, p]() -> IBrowserView * {
            auto &v = made[p->objectName()];
            v = std::make_unique<FakeBrowserView>();
            return v.get();
        });
    WebPanel *banner = set.panel(QStringLiteral("allWebBrowser1"));
    WebPanel *clock = set.panel(QStringLiteral("ClockWebBrowser2"));
    WebPanel *home = set.panel(QStringLiteral("MainWebBrowser2"));
    set.NavigateAll();
    // NavigateAll made nothing. CurrentTarget still holds the configured address for the later
    // browser.
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(clock->CurrentTarget(), DefaultAdConfig().Clockad2url);

    // EnsureView calls the factory and navigates the new browser to the recorded address. Its
    // failure then falls back as usual, here to sy185X135.htm.
    home->EnsureView();
    banner->EnsureView();
    EXPECT_EQ(made.at(QStringLiteral("MainWebBrowser2"))->navigated, QStringList{DefaultAdConfig().mainad2url});
    made.at(QStringLiteral("MainWebBrowser2"))->fail();
    EXPECT_EQ(made.at(QStringLiteral("MainWebBrowser2"))->navigated.last(), AdsDir(dir.path()) + "sy185X135.htm");

    // Told to show its local page before its tab was shown: its browser goes straight there.
    clock->NavigateToFallback();
    clock->EnsureView();
    EXPECT_EQ(made.at(QStringLiteral("ClockWebBrowser2"))->navigated,
              QStringList{AdsDir(dir.path()) + "nzrw185X135.htm"});
    // A browser made later is silent too, like those navigated at start-up.
    EXPECT_TRUE(made.at(QStringLiteral("ClockWebBrowser2"))->silent);
    clock->EnsureView(); // once only
    EXPECT_EQ(made.at(QStringLiteral("ClockWebBrowser2"))->navigated.size(), 1);
}

// The layout is pinned as fixed rectangles. For the same 468x60 size, index 0 and index 3 differ
// only in the cover's y, -6 against -7. framedCover differs by size and not by index.
TEST(MainWebPanels, GeometryOfThePanels)
{
    EXPECT_EQ(MainPanelGeometry(PanelSize::P468x60, 0).cover, QRect(3, -6, 466, 68));
    EXPECT_EQ(MainPanelGeometry(PanelSize::P468x60, 3).cover, QRect(3, -7, 466, 68));
    EXPECT_EQ(MainPanelGeometry(PanelSize::P185x135, 2).clip, QRect(433, 99, 185, 130));
    EXPECT_TRUE(MainPanelGeometry(PanelSize::P185x80, 1).framedCover);
    EXPECT_FALSE(MainPanelGeometry(PanelSize::P153x60, 1).framedCover);
    EXPECT_EQ(MainPanelGeometry(PanelSize::Banner468x15, -1).browser, QRect(-4, -3, 500, 40));
}

// The alert panel falls back to AdPages::Alert. Whether the file exists is checked at failure
// time, not when the panel is made.
TEST(AlertWebPanel, ErrorGoesToItsLocalPageWhenPresent)
{
    TestProgramDir dir;
    TAdConfig ad = DefaultAdConfig();
    ad.Todayad1url = QStringLiteral("http://127.0.0.1:9/x");
    QObject owner;
    WebPanel *p = MakeAlertWebPanel(dir.path(), ad, &owner);
    FakeBrowserView v;
    p->SetView(&v);
    p->NavigateToAddress();
    v.fail(); // no local page: nothing more happens
    EXPECT_EQ(v.navigated, QStringList{ad.Todayad1url});
    // The pages appear between two failures, and the second failure now finds its file.
    writePages(dir);
    v.fail();
    EXPECT_EQ(v.navigated.last(), AdsDir(dir.path()) + AdPages::Alert);
    v.load();
    EXPECT_TRUE(v.silent);
    EXPECT_FALSE(p->CoverVisible());
    // The alert panel has no refresh timer, so the load only lifts the cover.
    EXPECT_EQ(p->RefreshTimer(), nullptr);
}

// Two note panels: the lower one owns an hourly timer that refreshes both, and each falls back to
// its own local page.
TEST(NoteWebPanels, LowerPanelStartsTheHourlyTimerForBothAndUpperErrorFallsBack)
{
    TestProgramDir dir;
    writePages(dir);
    TNoteWebPanels note(dir.path(), DefaultAdConfig());
    FakeBrowserView lower, upper;
    note.WebBrowser1->SetView(&lower);
    note.WebBrowser2->SetView(&upper);
    note.NavigateAll();
    EXPECT_EQ(lower.navigated, QStringList{DefaultAdConfig().Todayad1url});
    EXPECT_EQ(upper.navigated, QStringList{DefaultAdConfig().Todayformurl});

    QTimer *webTimer = note.WebBrowser1->RefreshTimer();
    ASSERT_TRUE(webTimer);
    EXPECT_EQ(webTimer->objectName(), QStringLiteral("webTimer"));
    // 3600000 ms is one hour.
    EXPECT_EQ(webTimer->interval(), 3600000);
    upper.load(true);
    EXPECT_FALSE(webTimer->isActive()); // only the lower panel starts it
    lower.load(true);
    EXPECT_TRUE(webTimer->isActive());
    // One tick refreshes both panels once, even though the timer is the lower panel's.
    note.WebBrowser1->RefreshTimerTick();
    EXPECT_EQ(lower.refreshes, 1);
    EXPECT_EQ(upper.refreshes, 1);
    EXPECT_EQ(lower.silentCalls + upper.silentCalls, 0); // never silent

    // each panel falls back on its own failure
    upper.fail();
    // The upper failure clears NoteWebRefreshOn and moves only the upper panel, to NoteUpper. The
    // lower panel keeps its single navigation until its own failure.
    EXPECT_FALSE(note.NoteWebRefreshOn);
    EXPECT_EQ(upper.navigated.last(), AdsDir(dir.path()) + AdPages::NoteUpper);
    EXPECT_EQ(lower.navigated.size(), 1);
    lower.fail();
    EXPECT_EQ(lower.navigated.last(), AdsDir(dir.path()) + AdPages::NoteLower);
}

// With no local pages, the upper failure navigates nothing, yet it still clears the flag, so the
// lower load starts no timer.
TEST(NoteWebPanels, AfterTheUpperErrorTheTimerNeverStarts)
{
    TestProgramDir dir; // no local pages at all: nothing is navigated
    TNoteWebPanels note(dir.path(), DefaultAdConfig());
    FakeBrowserView lower, upper;
    note.WebBrowser1->SetView(&lower);
    note.WebBrowser2->SetView(&upper);
    note.NavigateAll();
    upper.fail();
    EXPECT_EQ(lower.navigated.size(), 1);
    EXPECT_EQ(upper.navigated.size(), 1);
    lower.load(true);
    EXPECT_FALSE(note.WebBrowser1->RefreshTimer()->isActive());
}

TEST(WebPanelRest, OutOfSightNothingIsSentAndTheRefreshTimerPauses)
{
    // The panel gets a pointer to this flag, the same kind of flag the sets clear to stop timers
    // from starting.
    bool refreshOn = true;
    WebPanel p(QStringLiteral("MainWebBrowser1"));
    p.SetRefresh(120000, &refreshOn);
    FakeBrowserView v;
    p.SetView(&v);
    // While hidden, navigations are held rather than sent. Only the latest is kept and delivered
    // on show.
    p.SetShown(false);
    p.Navigate(QStringLiteral("a"));
    EXPECT_TRUE(v.navigated.isEmpty());
    p.Navigate(QStringLiteral("b")); // only the last one matters
    p.SetShown(true);
    EXPECT_EQ(v.navigated, QStringList{"b"});

    v.load(true);
    ASSERT_TRUE(p.RefreshTimer()->isActive());
    p.SetShown(false);
    EXPECT_FALSE(p.RefreshTimer()->isActive());
    // Reloads asked for while hidden collapse into one, done when the panel is shown.
    p.Reload(); // asked while hidden: done once, on show
    p.Reload();
    EXPECT_EQ(v.refreshes, 0);
    p.SetShown(true);
    EXPECT_EQ(v.refreshes, 1);
    EXPECT_TRUE(p.RefreshTimer()->isActive()); // not due yet: goes on with the time left

    // A reload that fell due while hidden comes at once on show, then a full interval.
    WebPanel q(QStringLiteral("MainWebBrowser3"));
    // Worked case: a 20 ms interval, hidden for 40 ms. The paused timer fires nothing (refreshes
    // 0). On show the overdue reload happens at once, and the interval stays 20.
    q.SetRefresh(20, &refreshOn);
    FakeBrowserView w;
    q.SetView(&w);
    q.Navigate(QStringLiteral("c"));
    w.load(true);
    q.SetShown(false);
    QThread::msleep(40);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.refreshes, 0);
    q.SetShown(true);
    EXPECT_EQ(w.refreshes, 1);
    EXPECT_EQ(q.RefreshTimer()->interval(), 20);
}

// A panel that makes a fake browser whenever it needs one, and what it made and gave back.
struct PanelWithFakes {
    // made owns every fake. disposed only records the pointers the panel gives back, so they stay
    // valid for comparison.
    std::vector<std::unique_ptr<FakeBrowserView>> made;
    std::vector<IBrowserView *> disposed;
    WebPanel panel{QStringLiteral("WebBrowser1")};
    PanelWithFakes()
    {
        // With this set, Navigate itself calls the factory when the panel has no browser.
        panel.CreateViewOnNavigate = true;
        panel.SetViewFactory(
            [this]() -> IBrowserView * {
                made.push_back(std::make_unique<FakeBrowserView>());
                return made.back().get();
            },
            [this](IBrowserView *v) { disposed.push_back(v); });
    }
};

TEST(WebPanelRest, BrowsersAreMadeOnlyShownAndAllowedAndGiveWayWhenNoLongerAllowed)
{
    PanelWithFakes fakes;
    auto &made = fakes.made;
    auto &disposed = fakes.disposed;
    WebPanel &p = fakes.panel;
    int coversShown = 0;
    QObject::connect(&p, &WebPanel::coverShown, [&] { ++coversShown; });

    // Not allowed and hidden, so nothing is made. Allowing while still hidden makes nothing
    // either, and only the show creates a browser, with the held "a".
    p.SetViewsAllowed(false);
    p.SetShown(false);
    p.Navigate(QStringLiteral("a"));
    p.SetViewsAllowed(true);
    EXPECT_TRUE(made.empty()); // allowed, but out of sight
    p.SetShown(true);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->navigated, QStringList{"a"});
    made[0]->load(true);
    EXPECT_FALSE(p.CoverVisible());

    // Withdrawing permission hands the browser to the dispose callback at once and brings the
    // cover back, emitting coverShown once.
    p.SetViewsAllowed(false);
    EXPECT_FALSE(p.HasView());
    EXPECT_EQ(disposed, std::vector<IBrowserView *>{made[0].get()});
    EXPECT_TRUE(p.CoverVisible());
    EXPECT_EQ(coversShown, 1);
    p.NavigateToAddress(); // nothing made while not allowed
    p.Navigate(QStringLiteral("b"));
    EXPECT_EQ(made.size(), 1u);
    p.SetViewsAllowed(true); // a new browser, showing what the panel was last told
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1]->navigated, QStringList{"b"});
    EXPECT_TRUE(made[1]->silent);

    // Out of sight long enough, the browser goes too; shown again, a new one comes.
    p.ReleaseAfterMs = 20;
    made[1]->load(true);
    p.SetShown(false);
    p.SetShown(true); // back in time: kept
    p.SetShown(false);
    QThread::msleep(40);
    QCoreApplication::processEvents();
    EXPECT_FALSE(p.HasView());
    EXPECT_EQ(disposed.size(), 2u);
    EXPECT_TRUE(p.CoverVisible());
    p.SetShown(true);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[2]->navigated, QStringList{"b"});

    // Gone with its window, it goes at the next turn, not after the wait; shown, never.
    p.ReleaseAfterMs = 60 * 1000;
    // A release asked for while shown is ignored, even after the event loop turns.
    p.ReleaseNow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(p.HasView());
    p.SetShown(false);
    // While hidden, ReleaseNow schedules disposal for the next event loop turn instead of doing it
    // inside the call.
    p.ReleaseNow();
    EXPECT_TRUE(p.HasView()); // not inside the hide that asked for it
    QCoreApplication::processEvents();
    EXPECT_FALSE(p.HasView());
    EXPECT_EQ(disposed.size(), 3u);
}

TEST(WebPanelRest, ARestingPanelKeepsAPictureOfItsPageAndWakesToWhatItWasLastTold)
{
    PanelWithFakes fakes;
    auto &made = fakes.made;
    auto &disposed = fakes.disposed;
    WebPanel &p = fakes.panel;
    QStringList events;
    // The fake answers a still request with the bytes "PNG", which the handler prints.
    QObject::connect(&p, &WebPanel::stillShown, [&](const QByteArray &png) { events << "still " + QString::fromLatin1(png); });
    QObject::connect(&p, &WebPanel::coverShown, [&] { events << "cover"; });

    p.Navigate(QStringLiteral("a"));
    ASSERT_EQ(made.size(), 1u);
    made[0]->load(true);
    p.Rest(); // the picture first, then the cover over it, and the browser goes
    EXPECT_EQ(events, (QStringList{"still PNG", "cover"}));
    EXPECT_EQ(disposed, std::vector<IBrowserView *>{made[0].get()});
    EXPECT_TRUE(p.Resting());

    p.Navigate(QStringLiteral("b")); // told while resting: nothing is made
    p.SetShown(false);
    p.SetShown(true);
    EXPECT_EQ(made.size(), 1u);
    // Wake makes a new browser and sends it the last address the panel was told, "b".
    p.Wake();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1]->navigated, QStringList{"b"});

    // A page not come yet has no picture: the cover is up already.
    events.clear();
    // made[1] was never loaded, so no picture and no cover signal: it is only disposed.
    p.Rest();
    EXPECT_EQ(events, QStringList{});
    EXPECT_EQ(disposed.size(), 2u);
    p.Wake();
    ASSERT_EQ(made.size(), 3u);

    // Woken before the picture comes, the panel keeps its browser and shows no picture.
    made[2]->stillLater = true;
    made[2]->load(true);
    p.Rest();
    p.Wake();
    made[2]->stillAnswer("PNG");
    EXPECT_TRUE(p.HasView());
    EXPECT_FALSE(p.CoverVisible());
    EXPECT_EQ(events, QStringList{});
}

TEST(LocalPages, RestBetweenTipsWithNothingAnimated)
{
    const QDir ads(QStringLiteral(CORVINA_ASSETS_DIR "/AD/Ads"));
    const QStringList pages = ads.entryList(QDir::Files);
    EXPECT_EQ(pages.size(), 18);
    // Every file in the assets folder is checked, not only the names in AllPages.
    for (const QString &name : pages) {
        QFile f(ads.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString page = QString::fromUtf8(f.readAll());
        // Each of these keeps the engine drawing (or waking) for as long as the page is shown.
        for (const char *busy : {"setInterval", "requestAnimationFrame", "transition", "animation", "@keyframes",
                                 "<marquee", "<video", "<audio", "http://", "https://"})
            EXPECT_FALSE(page.contains(QLatin1String(busy))) << name.toStdString() << ": " << busy;
    }
}

// Default flags limit the engine to one renderer and turn off the GPU. --no-sandbox is added only
// when the second argument is true.
TEST(WebEngineFlags, OneRendererAndNoSandboxOnlyForRoot)
{
    const QByteArray user = WebEngineChromiumFlags({}, false);
    EXPECT_TRUE(user.contains("--renderer-process-limit=1"));
    EXPECT_TRUE(user.contains("--disable-gpu"));
    EXPECT_FALSE(user.contains("--no-sandbox"));
    EXPECT_TRUE(WebEngineChromiumFlags({}, true).contains("--no-sandbox"));
    // The user's own flags are kept and win over ours.
    const QByteArray mine = WebEngineChromiumFlags("--renderer-process-limit=4  --disable-gpu", true);
    EXPECT_TRUE(mine.contains("--renderer-process-limit=4"));
    EXPECT_FALSE(mine.contains("--renderer-process-limit=1"));
    EXPECT_EQ(mine.count("--disable-gpu"), 1);
    EXPECT_EQ(WebEngineChromiumFlags("--no-sandbox", true).count("--no-sandbox"), 1);
}

// Tests defined below main still run, because each TEST registers itself during static
// initialization.
int main(int argc, char **argv)
{
    // Also built before InitGoogleTest so Qt sees the arguments first.
    QCoreApplication app(argc, argv); // the refresh timers need an application
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// One click lets one web address out, within ClickValidMs. Addresses that are not web ones are
// refused without using up the click.
TEST(OutsideLinkGate, OneClickOfTheUserLetsOneWebAddressOut)
{
    const QUrl web(QStringLiteral("http://www.corvinasoft.cn/a"));
    struct Step {
        const char *what;
        qint64 clickAt; // -1: no click before this request
        qint64 askAt;
        QUrl url;
        bool opens;
    } steps[] = {
        {"a script with no click", -1, 100, web, false},
        {"a click, then its link", 1000, 1010, web, true},
        {"the same click's second window", -1, 1020, web, false},
        {"a click long ago", 2000, 2000 + TOutsideLinkGate::ClickValidMs + 1, web, false},
        {"https", 5000, 5001, QUrl(QStringLiteral("https://x.cn/")), true},
        {"a local file", 6000, 6001, QUrl(QStringLiteral("file:///etc/passwd")), false},
        {"a script address", 7000, 7001, QUrl(QStringLiteral("javascript:alert(1)")), false},
        {"a mail address", 8000, 8001, QUrl(QStringLiteral("mailto:a@b.cn")), false},
        {"a web address after the refused one, same click", -1, 8002, web, true},
    };
    TOutsideLinkGate gate;
    for (const Step &s : steps) {
        // The click is recorded before the request of the same step, using the step's own clock
        // values.
        if (s.clickAt >= 0)
            gate.UserClicked(s.clickAt);
        // Trace: the click at 1000 opens the 1010 request, and the 1020 request on that click is
        // refused. The mail address refused at 8001 leaves the 8000 click unused, so the web
        // address at 8002 opens.
        EXPECT_EQ(gate.Take(s.url, s.askAt), s.opens) << s.what;
    }
}

TEST(WebHostProtocol, MessagesCrossInAnyChunkingAndABrokenStreamStopsForGood)
{
    using namespace WebHost;
    // Covers a non-ASCII path, a 70000-byte payload and message id 0.
    const std::vector<TMessage> sent = {
        {TMsg::Create, 1, {quint64(0x1a00007), 490, 80}},
        {TMsg::Navigate, 1, {QStringLiteral("/程序/AD/Ads/TJ468X60_9.html")}},
        {TMsg::Still, 7, {3, QByteArray(70000, 'x')}},
        {TMsg::OpenAddress, 0, {QStringLiteral("http://www.corvinasoft.cn/")}},
    };
    QByteArray stream;
    for (const TMessage &m : sent)
        stream += Encode(m);
    // Chunks of 1 byte, 7 bytes and the whole stream. The reader must join frames across any
    // boundary, and the inner loop drains every complete message after each feed.
    for (int chunk : {1, 7, int(stream.size())}) {
        TReader reader;
        std::vector<TMessage> got;
        for (int at = 0; at < stream.size(); at += chunk) {
            reader.Feed(stream.mid(at, chunk));
            TMessage m;
            while (reader.Next(&m))
                got.push_back(m);
        }
        ASSERT_EQ(got.size(), sent.size()) << chunk;
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(got[i].type, sent[i].type);
            EXPECT_EQ(got[i].id, sent[i].id);
            EXPECT_EQ(got[i].args, sent[i].args);
        }
        EXPECT_FALSE(reader.Broken());
    }

    // Each bad frame must leave Next false and Broken true from its first feed onward.
    const QByteArray tooLarge = QByteArray::fromHex("7fffffff") + QByteArray(16, 'x');
    const QByteArray noType = QByteArray::fromHex("00000005") + QByteArray(5, '\0');
    for (const QByteArray &bad : {tooLarge, noType}) {
        TReader reader;
        reader.Feed(bad);
        TMessage m;
        EXPECT_FALSE(reader.Next(&m));
        EXPECT_TRUE(reader.Broken());
        reader.Feed(Encode(sent[0])); // nothing after a broken frame is trusted
        EXPECT_FALSE(reader.Next(&m));
    }
}
