#include "webpanels/host/WebEngineBrowserView.h"

#include "platform/Shell.h"
#include "webpanels/host/OutsideLinkGate.h"
#include "webpanels/host/WebEngineSetup.h"

#include <QBuffer>
#include <QChildEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>

QWebEngineProfile *SharedWebProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        PrepareWebEngine(); // the engine starts with the first profile
        // No storage name: an off-the-record profile, parented to the application so
        // it outlives every page.
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        QWebEngineSettings *s = profile->settings();
        s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
        s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    }
    return profile;
}

namespace {

void openOutside(IShell *shell, const QUrl &url)
{
    if (shell && url.isValid() && !url.isEmpty())
        shell->OpenWebAddress(url.toString());
}

qint64 NowMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

class PanelPage : public QWebEnginePage {
public:
    PanelPage(IShell *shell, QObject *parent) : QWebEnginePage(SharedWebProfile(), parent), m_shell(shell)
    {
        // A new window (target="_blank", window.open) goes to the user's browser only as
        // the answer to a click of the user's; otherwise it is dropped.
        connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
            if (request.isUserInitiated() && gate.Take(request.requestedUrl(), NowMs()))
                openOutside(m_shell, request.requestedUrl());
        });
    }
    bool silent = false;
    TOutsideLinkGate gate;

protected:
    // A panel is a few hundred pixels: a clicked link belongs in a real browser, but only
    // when the user clicked it (a script can "click" as often as it likes).
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (type == NavigationTypeLinkClicked) {
            if (gate.Take(url, NowMs()))
                openOutside(m_shell, url);
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; } // see newWindowRequested

    void javaScriptAlert(const QUrl &origin, const QString &msg) override
    {
        if (!silent)
            QWebEnginePage::javaScriptAlert(origin, msg);
    }
    bool javaScriptConfirm(const QUrl &origin, const QString &msg) override
    {
        return silent ? false : QWebEnginePage::javaScriptConfirm(origin, msg);
    }
    bool javaScriptPrompt(const QUrl &origin, const QString &msg, const QString &def, QString *result) override
    {
        return silent ? false : QWebEnginePage::javaScriptPrompt(origin, msg, def, result);
    }
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &old, const QStringList &types) override
    {
        return silent ? QStringList() : QWebEnginePage::chooseFiles(mode, old, types);
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}

private:
    IShell *m_shell;
};

} // namespace

WebEngineBrowserView::WebEngineBrowserView(IShell *shell, QWidget *parent) : QWebEngineView(parent)
{
    auto *page = new PanelPage(shell, this);
    setPage(page);
    m_discard.setSingleShot(true);
    connect(&m_discard, &QTimer::timeout, this, [this] {
        if (!this->page()->isVisible())
            this->page()->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
    });
    setContextMenuPolicy(Qt::NoContextMenu);
    // The engine reports top documents only: frames have no events of their own here.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            if (OnNavigateComplete)
                OnNavigateComplete();
            if (OnDocumentComplete)
                OnDocumentComplete(true);
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            // A load cut short by the next navigation is no error of the page.
            if (info.errorCode() == -3) // net::ERR_ABORTED
                break;
            if (OnNavigateError)
                OnNavigateError();
            break;
        default:
            break;
        }
    });
}

bool WebEngineBrowserView::event(QEvent *e)
{
    // The engine draws into a child widget of its own, made when the page is: watch it
    // for the user's clicks.
    if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildPolished) {
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(e)->child()))
            child->installEventFilter(this);
    }
    return QWebEngineView::event(e);
}

bool WebEngineBrowserView::eventFilter(QObject *o, QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton
            || static_cast<QMouseEvent *>(e)->button() == Qt::MiddleButton)
            static_cast<PanelPage *>(page())->gate.UserClicked(NowMs());
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            static_cast<PanelPage *>(page())->gate.UserClicked(NowMs());
        break;
    }
    default:
        break;
    }
    return QWebEngineView::eventFilter(o, e);
}

void WebEngineBrowserView::showEvent(QShowEvent *e)
{
    QWebEngineView::showEvent(e); // the page is visible again
    Wake();
}

void WebEngineBrowserView::Wake()
{
    m_discard.stop();
    page()->setVisible(true);
    if (page()->lifecycleState() != QWebEnginePage::LifecycleState::Active)
        page()->setLifecycleState(QWebEnginePage::LifecycleState::Active);
}

void WebEngineBrowserView::hideEvent(QHideEvent *e)
{
    QWebEngineView::hideEvent(e);
    // A minimised window hides its widgets without making them invisible: the page
    // is told itself, since the engine freezes only pages nobody can see.
    page()->setVisible(false);
    rest();
}

void WebEngineBrowserView::Rest()
{
    page()->setVisible(false);
    rest();
}

void WebEngineBrowserView::rest()
{
    if (page()->isVisible())
        return;
    if (page()->lifecycleState() == QWebEnginePage::LifecycleState::Active)
        page()->setLifecycleState(QWebEnginePage::LifecycleState::Frozen);
    m_discard.setInterval(DiscardAfterMs);
    m_discard.start();
}

WebEngineBrowserView::~WebEngineBrowserView()
{
    OnNavigateComplete = nullptr;
    OnDocumentComplete = nullptr;
    OnNavigateError = nullptr;
}

void WebEngineBrowserView::Navigate(const QString &address)
{
    // A panel navigates only while shown; a page asked to work is woken first.
    if (page()->lifecycleState() != QWebEnginePage::LifecycleState::Active)
        page()->setLifecycleState(QWebEnginePage::LifecycleState::Active);
    const QUrl url = address.isEmpty() ? QUrl(QStringLiteral("about:blank")) : QUrl::fromUserInput(address);
    load(url);
}

void WebEngineBrowserView::Refresh()
{
    if (page()->lifecycleState() != QWebEnginePage::LifecycleState::Active)
        page()->setLifecycleState(QWebEnginePage::LifecycleState::Active);
    reload();
}

void WebEngineBrowserView::SetSilent(bool silent)
{
    static_cast<PanelPage *>(page())->silent = silent;
}

bool WebEngineBrowserView::isSilent() const
{
    return static_cast<PanelPage *>(page())->silent;
}

void WebEngineBrowserView::GrabStill(std::function<void(const QByteArray &)> done)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!grab().toImage().save(&buffer, "PNG"))
        png.clear();
    done(png);
}

void WebEngineBrowserView::SetBodyMarginZero(std::function<void(bool)> done)
{
    static const QString script = QStringLiteral(
        "(function(){var b=document.body;if(!b)return false;b.style.margin='0px';return true;})()");
    QPointer<WebEngineBrowserView> self(this);
    page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [self, done](const QVariant &r) {
        if (self && done)
            done(r.toBool());
    });
}
