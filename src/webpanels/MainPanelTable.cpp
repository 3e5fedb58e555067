/*
 * Builds the main window's web panels from a fixed table. MainPanelGeometry gives, for each panel
 * size, the clip, browser and cover rectangles, and MainPanelSpecs gives each panel's names, tab,
 * size, config address member, fallback file and optional timer name. TMainWebPanelSet makes one
 * WebPanel per table entry in table order, so m_panels[i] belongs to MainPanelSpecs[i], which
 * panelsOfTab and the banner's error handler depend on. The refresh timers all get the address of
 * the shared WebRefreshOn flag, which only the banner's navigation error clears.
 */
#include "webpanels/MainPanelTable.h"

#include "webpanels/WebPanel.h"

#include <QFileInfo>

// The browser rectangle is larger than the clip and starts above or left of it, so the page edges
// fall outside; for P468x60 a 490x80 browser at (0,-3) sits in a 468x60 clip, which hides 22 px of
// width and 20 px of height. tab changes only the P468x60 cover: y is -6 on tab 0 and -7 on the
// others.
PanelGeometry MainPanelGeometry(PanelSize size, int tab)
{
    switch (size) {
    case PanelSize::Banner468x15:
        return {QRect(8, 8, 468, 21), QRect(-4, -3, 500, 40), QRect(-4, -1, 675, 41), false};
    case PanelSize::P468x60:
        return {QRect(-4, 233, 468, 60), QRect(0, -3, 490, 80), QRect(3, tab == 0 ? -6 : -7, 466, 68), false};
    case PanelSize::P185x80:
        // The two 185-wide sizes are the only ones with a framed cover.
        return {QRect(433, 13, 185, 80), QRect(-5, -3, 210, 97), QRect(-11, -4, 210, 85), true};
    case PanelSize::P185x135:
        return {QRect(433, 99, 185, 130), QRect(-3, -2, 210, 152), QRect(-2, -2, 210, 140), true};
    case PanelSize::P153x60:
        return {QRect(465, 233, 153, 60), QRect(-1, -3, 175, 80), QRect(-11, -3, 165, 67), false};
    }
    // Reached only for a value outside the enum: empty rectangles and an unframed cover.
    return {};
}

using S = PanelSize;
using A = TAdConfig;
// Order matters: entry i becomes m_panels[i], and the first entry must be the banner because the
// constructor gives front() its own error handler. Several entries share Allad2url and
// tj185X80.html, and every 153x60 panel shares tj153X60.html.
const MainPanelSpec MainPanelSpecs[25] = {
    {"allWebBrowser1", "web2Panel", -1, S::Banner468x15, &A::Allad1url, "TJ468X15.html", nullptr},
    {"allwebBrowser2", "web3Panel", 0, S::P185x80, &A::Allad2url, "tj185X80.html", nullptr},
    {"MainWebBrowser1", "web1Panel", 0, S::P468x60, &A::mainad1url, "TJ468X60_3.html", "web1Timer"},
    {"MainWebBrowser2", "web4Panel", 0, S::P185x135, &A::mainad2url, "sy185X135.htm", nullptr},
    {"MainWebBrowser3", "web5Panel", 0, S::P153x60, &A::mainad3url, "tj153X60.html", "web5Timer"},
    {"ToDayWebBrowser1", "TodaywebPanel", 1, S::P468x60, &A::Todayad1url, "TJ468X60_1.html", "Todayweb1Timer"},
    {"TodayWebBrowser2", "Todayweb2Panel", 1, S::P185x135, &A::Todayad2url, "jrrc185X135.htm", nullptr},
    {"TodayWebBrowser3", "todayweb3Panel", 1, S::P153x60, &A::Todayad3url, "tj153X60.html", "Todayweb3Timer"},
    {"TodayWebBrowsercomm", "todaycommPanel", 1, S::P185x80, &A::Allad2url, "tj185X80.html", nullptr},
    {"ClockWebBrowser1", "Clockad1Panel", 2, S::P468x60, &A::Clockad1url, "TJ468X60_2.html", "Clockweb1Timer"},
    {"ClockWebBrowser2", "Clockweb2Panel", 2, S::P185x135, &A::Clockad2url, "nzrw185X135.htm", nullptr},
    {"ClockWebBrowser3", "Clockweb3Panel", 2, S::P153x60, &A::Clockad3url, "tj153X60.html", "Clockweb3Timer"},
    {"ClockWebBrowsercomm", "ColckcommPanel", 2, S::P185x80, &A::Allad2url, "tj185X80.html", nullptr},
    {"TimeWebBrowser1", "timeweb1Panel", 3, S::P468x60, &A::Timedownad1url, "TJ468X60_7.html", "timeweb1Timer"},
    {"TimeWebBrowser2", "Timeweb2Panel", 3, S::P185x135, &A::Timedownad2url, "djs185X135.htm", nullptr},
    {"TimeWebBrowser3", "timeweb3Panel", 3, S::P153x60, &A::Timedownad3url, "tj153X60.html", "Timeweb3Timer"},
    {"TimeWebBrowsercomm", "timecommPanel", 3, S::P185x80, &A::Allad2url, "tj185X80.html", nullptr},
    {"ExeWebBrowser1", "Exeweb1Panel", 4, S::P468x60, &A::Exead1url, "TJ468X60_6.html", "Exeweb1Timer"},
    {"ExeWebBrowser2", "Exeweb2Panel", 4, S::P185x135, &A::Exead2url, "zxcx185X135.htm", nullptr},
    {"ExeWebBrowser3", "Exeweb3Panel", 4, S::P153x60, &A::Exead3url, "tj153X60.html", "Exeweb3Timer"},
    {"ExeWebBrowsercomm", "ExecommPanel", 4, S::P185x80, &A::Allad2url, "tj185X80.html", nullptr},
    {"OffWebBrowser1", "Offweb1Panel", 5, S::P468x60, &A::Offad1url, "TJ468X60_5.html", "Offweb1Timer"},
    {"OffWebBrowser2", "Offweb2Panel", 5, S::P185x135, &A::Offad2url, "dsgj185X135.htm", nullptr},
    {"OffWebBrowser3", "Offweb3Panel", 5, S::P153x60, &A::Offad3url, "tj153X60.html", "Offweb3Timer"},
    {"OffWebBrowsercomm", "OffcommPanel", 5, S::P185x80, &A::Allad2url, "tj185X80.html", nullptr},
};

TMainWebPanelSet::TMainWebPanelSet(const QString &programDir, const TAdConfig &ad, QObject *parent)
    : QObject(parent), m_programDir(programDir)
{
    setObjectName(QStringLiteral("MainWebPanels"));
    const QString ads = AdsDir(programDir);
    for (const MainPanelSpec &s : MainPanelSpecs) {
        auto *p = new WebPanel(QString::fromLatin1(s.browser), this);
        // The pointer to member picks which address field of the config this panel copies.
        p->Address = ad.*s.address;
        p->FallbackFile = ads + QString::fromLatin1(s.fallback);
        p->Silent = true;
        if (s.timer) {
            // Each timer is given the address of the shared flag, so clearing WebRefreshOn reaches
            // every timed panel at once.
            p->SetRefresh(MainRefreshIntervalMs, &WebRefreshOn);
            p->RefreshTimer()->setObjectName(QString::fromLatin1(s.timer));
        }
        m_panels.push_back(p);
    }
    // Each panel falls back on its own failure: one that works (a local page among the
    // addresses, a site that answers) says nothing about the others.
    for (WebPanel *p : m_panels)
        p->NavigateErrorHandler = [](WebPanel *self) { self->NavigateToFallback(); };
    // Set after the loop so it replaces the banner's generic handler.
    m_panels.front()->NavigateErrorHandler = [this](WebPanel *) { allWebBrowser1NavigateError(); };
}

WebPanel *TMainWebPanelSet::panel(const QString &browserName) const
{
    // Linear search by object name; the table's browser names are distinct, and an unknown name
    // gives nullptr.
    for (WebPanel *p : m_panels)
        if (p->objectName() == browserName)
            return p;
    return nullptr;
}

std::vector<WebPanel *> TMainWebPanelSet::panelsOfTab(int tab) const
{
    std::vector<WebPanel *> r;
    // Pairs the table and the panels by index; tab -1 gives only the banner, and a tab outside
    // -1..5 gives an empty list.
    for (size_t i = 0; i < m_panels.size(); ++i)
        if (MainPanelSpecs[i].tab == tab)
            r.push_back(m_panels[i]);
    return r;
}

void TMainWebPanelSet::NavigateAll()
{
    for (WebPanel *p : m_panels)
        p->NavigateToAddress();
}

void TMainWebPanelSet::allWebBrowser1NavigateError()
{
    // the banner failing stops the reloads of every panel, as before; its page is its own
    WebRefreshOn = false;
    // After the flag is cleared, the banner alone falls back here; the other panels still fall
    // back only on their own errors.
    m_panels.front()->NavigateToFallback();
}
