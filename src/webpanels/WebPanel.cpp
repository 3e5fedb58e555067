/*
 * Holds what the panel should show and passes it to a browser only when one exists and the panel
 * is shown. Navigate and Reload record a target, a pending flag or a deferred reload, and
 * sendPending delivers them. EnsureView makes a browser through the factory only while browsers
 * are allowed, the panel is shown and it is not resting. dropView unhooks and disposes the
 * browser, arms the last navigation again and raises the cover. A completed top document with a
 * body hides the cover and may start refreshing. The m_alive weak pointers stop late browser
 * answers from reaching a destroyed panel.
 */
#include "webpanels/WebPanel.h"

#include "webpanels/host/BrowserView.h"

#include <QFileInfo>

WebPanel::WebPanel(const QString &name, QObject *parent) : QObject(parent), m_alive(std::make_shared<int>(0))
{
    setObjectName(name);
    m_release.setSingleShot(true);
    // A show in between stops the timer, and the check here also covers a timeout that was already
    // queued.
    connect(&m_release, &QTimer::timeout, this, [this] {
        if (!m_shown)
            dropView();
    });
}

WebPanel::~WebPanel()
{
    // The callbacks capture this, so a browser that outlives the panel must no longer call into
    // it.
    if (m_view) {
        m_view->OnNavigateComplete = nullptr;
        m_view->OnDocumentComplete = nullptr;
        m_view->OnNavigateError = nullptr;
        m_view->OnDestroyed = nullptr;
    }
}

void WebPanel::SetRefresh(int intervalMs, const bool *flag)
{
    // The timer is only set up here. startRefresh runs it after a completed top document, and a
    // second call replaces the timer.
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(intervalMs);
    m_interval = intervalMs;
    m_refreshFlag = flag;
    connect(m_timer.get(), &QTimer::timeout, this, &WebPanel::RefreshTimerTick);
}

void WebPanel::SetView(IBrowserView *view)
{
    m_view = view;
    if (!m_view)
        return;
    m_view->OnNavigateComplete = [this] { NavigateComplete(); };
    m_view->OnDocumentComplete = [this](bool top) { DocumentComplete(top); };
    m_view->OnNavigateError = [this] { NavigateError(); };
    // The browser was destroyed without being given back, so its pointer is just forgotten and
    // nothing is disposed.
    m_view->OnDestroyed = [this] { m_view = nullptr; };
    if (Silent)
        m_view->SetSilent(true);
    // A navigation asked for before the browser existed goes out now, if the panel is shown.
    sendPending();
}

void WebPanel::EnsureView()
{
    if (m_view || !m_factory || !m_allowed || !m_shown || m_resting)
        return;
    if (IBrowserView *v = m_factory())
        SetView(v);
}

void WebPanel::sendPending()
{
    if (!m_view || !m_shown)
        return;
    // A pending navigation also clears a pending reload, because loading the target is already a
    // fresh load.
    if (m_pending) {
        m_pending = false;
        m_reloadPending = false;
        m_view->Navigate(m_target);
    } else if (m_reloadPending) {
        m_reloadPending = false;
        m_view->Refresh();
    }
}

void WebPanel::Navigate(const QString &address)
{
    m_target = address;
    m_navigated = true;
    m_pending = true;
    if (!m_view && CreateViewOnNavigate)
        EnsureView(); // sends the pending navigation
    else
        sendPending();
}

bool WebPanel::NavigateToFallback()
{
    if (FallbackFile.isEmpty() || !QFileInfo(FallbackFile).isFile())
        return false;
    // The fallback page itself failed. Answering true without navigating keeps the error handler
    // from starting again.
    if (m_target == FallbackFile)
        return true; // the local page failed as well: no loop of errors
    Navigate(FallbackFile);
    return true;
}

void WebPanel::Reload()
{
    if (!m_view)
        return;
    // Out of sight the reload is deferred, unless a navigation is pending and will load the page
    // anyway. Without a browser the reload is dropped.
    if (m_shown)
        m_view->Refresh();
    else if (!m_pending)
        m_reloadPending = true;
}

void WebPanel::SetShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    if (!shown) {
        if (m_timer)
            m_timer->stop(); // m_refreshDue keeps when the next reload falls due
        // A release timer starts only when there is a disposer to take the browser back.
        if (m_view && m_dispose && ReleaseAfterMs > 0)
            m_release.start(ReleaseAfterMs);
        return;
    }
    m_release.stop();
    if (!m_view && CreateViewOnNavigate && m_pending)
        EnsureView();
    else
        sendPending();
    // For example, with a 60000 ms interval and a hide 20 s after the last start, the timer runs
    // for the remaining 40000 ms on show. After more than 60 s hidden, the tick comes at once.
    if (m_timer && m_refreshStarted) {
        if (m_refreshDue.hasExpired())
            RefreshTimerTick();
        else
            m_timer->start(int(m_refreshDue.remainingTime()));
    }
}

void WebPanel::ReleaseNow()
{
    // from the next turn: the hide that asked for it is still being handled
    if (!m_shown && m_view && m_dispose && ReleaseAfterMs > 0)
        m_release.start(0);
}

void WebPanel::SetViewsAllowed(bool allowed)
{
    if (m_allowed == allowed)
        return;
    m_allowed = allowed;
    if (!allowed) {
        dropView();
        return;
    }
    if (CreateViewOnNavigate && m_pending)
        EnsureView();
}

void WebPanel::Rest()
{
    if (m_resting)
        return;
    m_resting = true;
    // With no browser, or the page already covered, no picture is needed.
    if (!m_view || m_coverVisible) {
        dropView();
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    m_view->GrabStill([this, alive](const QByteArray &png) {
        // The answer may come after Wake or after destruction. In either case the browser is kept.
        if (alive.expired() || !m_resting)
            return;
        if (!png.isEmpty() && !m_coverVisible)
            emit stillShown(png);
        dropView();
    });
}

void WebPanel::Wake()
{
    if (!m_resting)
        return;
    m_resting = false;
    if (CreateViewOnNavigate && m_pending)
        EnsureView();
}

void WebPanel::dropView()
{
    if (m_timer)
        m_timer->stop();
    m_refreshStarted = false; // the next completed page starts it again
    if (m_view) {
        IBrowserView *v = m_view;
        m_view = nullptr;
        v->OnNavigateComplete = nullptr;
        v->OnDocumentComplete = nullptr;
        v->OnNavigateError = nullptr;
        v->OnDestroyed = nullptr;
        if (m_dispose)
            m_dispose(v);
    }
    // A panel that was never navigated keeps nothing pending, so no browser is made for it.
    m_pending = m_navigated; // shown again from the start when browsers come back
    m_reloadPending = false;
    if (!m_coverVisible) {
        m_coverVisible = true;
        emit coverShown();
    }
}

void WebPanel::NavigateComplete()
{
    if (Silent && m_view)
        m_view->SetSilent(true);
}

void WebPanel::DocumentComplete(bool topDocument)
{
    if (!m_view)
        return;
    std::weak_ptr<int> alive = m_alive;
    // The margin answer is asynchronous and may arrive after the panel is gone.
    m_view->SetBodyMarginZero([this, alive, topDocument](bool hadBody) {
        if (!alive.expired())
            bodyMarginDone(topDocument, hadBody);
    });
}

void WebPanel::bodyMarginDone(bool topDocument, bool hadBody)
{
    // Without a body the step stops: the cover stays and no timer starts.
    if (!hadBody || !topDocument)
        return;
    if (m_coverVisible) {
        m_coverVisible = false;
        emit coverHidden();
    }
    // The flag is read at each completed page, so it can change at run time. m_refreshStarted
    // keeps each later page load from pushing the next reload further away.
    if (m_timer && m_refreshFlag && *m_refreshFlag && !m_refreshStarted)
        startRefresh();
}

void WebPanel::startRefresh()
{
    m_refreshStarted = true;
    // The deadline is recorded even while hidden, so SetShown can resume or fire the reload.
    m_refreshDue = QDeadlineTimer(m_interval);
    if (m_shown)
        m_timer->start(m_interval);
}

void WebPanel::NavigateError()
{
    if (NavigateErrorHandler)
        NavigateErrorHandler(this);
}

void WebPanel::RefreshTimerTick()
{
    // Restarting here sets the next deadline one full interval after this tick, including a tick
    // fired late by SetShown.
    if (m_timer && m_refreshStarted)
        startRefresh(); // the next reload a full interval from now
    Reload();
    for (WebPanel *p : m_extraRefresh)
        p->Reload();
}
