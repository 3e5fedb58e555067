#include "webpanels/AlertStrip.h"

#include "services/AppContext.h"
#include "webpanels/RemoteBrowserView.h"
#include "webpanels/host/WebEngineBrowserView.h"
#include "webpanels/WebPanel.h"
#include "webpanels/WebPanelWidgets.h"
#include "webpanels/WindowPanels.h"

#include <QEvent>
#include <QWidget>

namespace {
constexpr int StripWidth = 468;
constexpr int StripHeight = 60;
} // namespace

TAlertStrip::TAlertStrip(const TAppContext &ctx, QObject *parent)
    : QObject(parent), m_park(std::make_unique<QWidget>())
{
    setObjectName(QStringLiteral("AlertStrip"));
    m_park->setObjectName(QStringLiteral("AlertStripPark"));
    m_clip = new QWidget(m_park.get());
    m_clip->setObjectName(QStringLiteral("WebBrowser1Clip"));
    m_clip->setGeometry(0, 0, StripWidth, StripHeight);

    m_panel = MakeAlertWebPanel(ctx.vars.ProgramDir, ctx.AdConfig, this);
    IShell *shell = ctx.shell;
    QPointer<QWidget> clip = m_clip;
    WebPanel *panel = m_panel;
    // Drawn by the web host, the browser can go into any window and is made only when
    // an alert shows; ten seconds after the last one it is given back, so the host can end.
    m_remote = RemoteBrowserView::Usable();
    if (m_remote) {
        m_panel->ReleaseAfterMs = 10000;
        m_panel->SetShown(false);
    }
    m_panel->SetViewFactory([panel, clip, shell]() -> IBrowserView * {
        if (!clip)
            return nullptr;
        QWidget *view = nullptr;
        IBrowserView *browser = MakeBrowserView(panel, clip, shell, &view);
        view->setObjectName(panel->objectName());
        // shifted and enlarged so the page's border falls outside the strip
        view->setGeometry(0, -3, StripWidth + 22, StripHeight + 20);
        view->show();
        // parked out of sight until an alert shows it: it rests like any hidden browser
        if (!clip->isVisible())
            if (auto *local = qobject_cast<WebEngineBrowserView *>(view))
                local->Rest();
        QObject::connect(view, &QObject::destroyed, panel, [panel, browser] {
            if (panel->View() == browser)
                panel->DetachView();
        });
        return browser;
    }, DisposeBrowserView);
    connect(m_panel, &WebPanel::coverHidden, this, [this] {
        if (m_holder)
            m_holder->hide();
    });
    // Loaded while parked, so the page's drawing surface exists before any alert shows;
    // but like every browser only after the main window's first paint and with the
    // panels switched on (until then the navigation waits and the cover shows).
    m_panel->CreateViewOnNavigate = true;
    BrowserViews::Follow(m_panel);
    m_panel->NavigateToAddress();
}

TAlertStrip::~TAlertStrip()
{
    // The browser goes with its park; a window that held it last may be gone already.
    if (m_clip && m_clip->parentWidget() != m_park.get())
        m_clip->setParent(m_park.get());
}

bool TAlertStrip::mayHold(QWidget *web1Panel) const
{
    QWidget *w = web1Panel->window();
    return m_remote || !w->windowHandle() || m_capable.contains(QPointer<QWidget>(w));
}

bool TAlertStrip::Show(QWidget *web1Panel)
{
    if (!web1Panel || !mayHold(web1Panel))
        return false;
    QWidget *w = web1Panel->window();
    if (!m_capable.contains(QPointer<QWidget>(w))) {
        m_capable.removeAll(QPointer<QWidget>());
        m_capable.push_back(w);
    }
    m_stack.removeAll(QPointer<QWidget>(web1Panel));
    m_stack.push_back(web1Panel);
    w->installEventFilter(this);
    moveTo(web1Panel);
    m_panel->NavigateToAddress();
    return true;
}

void TAlertStrip::Leave(QWidget *web1Panel)
{
    m_stack.removeAll(QPointer<QWidget>(web1Panel));
    m_stack.removeAll(QPointer<QWidget>());
    if (m_holder && m_holder != web1Panel)
        return;
    for (auto it = m_stack.crbegin(); it != m_stack.crend(); ++it) {
        if ((*it)->window()->isVisible() && mayHold(*it)) {
            moveTo(*it);
            return;
        }
    }
    moveTo(nullptr);
}

bool TAlertStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && !event->spontaneous() && m_holder && m_holder->window() == watched)
        Leave(m_holder);
    return QObject::eventFilter(watched, event);
}

void TAlertStrip::moveTo(QWidget *web1Panel)
{
    if (!m_clip)
        return;
    if (m_holder && m_holder != web1Panel && m_panel->CoverVisible())
        m_holder->show();
    m_holder = web1Panel;
    if (!web1Panel) {
        m_clip->setParent(m_park.get());
        if (m_remote)
            m_panel->SetShown(false);
        return;
    }
    m_clip->setParent(web1Panel->parentWidget());
    m_clip->setGeometry(web1Panel->geometry());
    m_clip->show();
    // the cover lies above the browser until the page has come, then it is gone for good
    if (m_remote)
        web1Panel->setAttribute(Qt::WA_NativeWindow); // to stay above the host's window
    web1Panel->raise();
    web1Panel->setVisible(m_panel->CoverVisible());
    if (m_remote)
        m_panel->SetShown(true);
}
