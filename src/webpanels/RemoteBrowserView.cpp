/*
 * A browser view whose page is drawn by a separate web host: the widget is a native window whose
 * id goes to the host through HostLink, and each call becomes a message tagged with this view's
 * id. The host's answers arrive through Receive; requests that expect a reply are kept under a
 * running number until the answer comes or HostLost fails them. Two flags gate sending, m_disposed
 * after Dispose and m_gone after the host is lost, and once either is set nothing more is sent.
 */
#include "webpanels/RemoteBrowserView.h"

#include "webpanels/host/ClickWatch.h"
#include "webpanels/host/HostLink.h"
#include "webpanels/host/WebHostProtocol.h"

#include <QGuiApplication>
#include <QTimer>

using namespace WebHost;

bool RemoteBrowserView::Usable()
{
    // An environment value of exactly 1 forces the in-process browser; otherwise the host is used
    // only on X11 (xcb) and only while HostLink has not given up.
    if (qEnvironmentVariableIntValue("CORVINA_WEB_IN_PROCESS") == 1)
        return false;
    return QGuiApplication::platformName() == QLatin1String("xcb") && !HostLink::Instance()->GaveUp();
}

RemoteBrowserView::RemoteBrowserView(IShell *shell, QWidget *parent) : QWidget(parent)
{
    // Needed so winId() names a real window for the host to draw into; Create carries it with the
    // starting size.
    setAttribute(Qt::WA_NativeWindow);
    m_id = HostLink::Instance()->Attach(this, shell);
    send(TMsg::Create, {quint64(winId()), width(), height()});
    WatchClicks(this, [this] {
        if (!m_disposed && !m_gone)
            HostLink::Instance()->UserClicked(m_id);
    });
}

RemoteBrowserView::~RemoteBrowserView()
{
    // A disposed view has already sent Destroy and detached, and a lost host needs neither; the
    // callbacks are cleared in every case.
    if (!m_disposed && !m_gone) {
        send(TMsg::Destroy);
        HostLink::Instance()->Detach(m_id);
    }
    OnNavigateComplete = nullptr;
    OnDocumentComplete = nullptr;
    OnNavigateError = nullptr;
}

void RemoteBrowserView::send(TMsg type, const QVariantList &args)
{
    if (!m_disposed && !m_gone)
        HostLink::Instance()->Send({type, m_id, args});
}

void RemoteBrowserView::Dispose()
{
    if (m_disposed)
        return;
    hide();
    // With the host gone there is nothing to tell, so the view is deleted at the next pass of the
    // event loop.
    if (m_gone) {
        m_disposed = true;
        deleteLater();
        return;
    }
    send(TMsg::Destroy);
    // Set only after the send, because send checks this flag and would otherwise drop the Destroy.
    m_disposed = true;
    HostLink::Instance()->Detach(m_id);
    // the host's window lies in this one until the host has let it go
    QTimer::singleShot(3000, this, &QObject::deleteLater);
}

void RemoteBrowserView::Navigate(const QString &address)
{
    send(TMsg::Navigate, {address});
}

void RemoteBrowserView::Refresh()
{
    send(TMsg::Refresh);
}

void RemoteBrowserView::SetSilent(bool silent)
{
    send(TMsg::SetSilent, {silent});
}

void RemoteBrowserView::SetBodyMarginZero(std::function<void(bool)> done)
{
    // The callback waits in the map under a fresh number until a MarginDone with the same number
    // comes back.
    const int request = m_nextRequest++;
    m_margins[request] = std::move(done);
    send(TMsg::MarginZero, {request});
}

void RemoteBrowserView::GrabStill(std::function<void(const QByteArray &)> done)
{
    const int request = m_nextRequest++;
    m_stills[request] = std::move(done);
    send(TMsg::Grab, {request});
}

namespace {
// The callback waiting for this answer, taken out (empty when none waits).
template <typename Callback>
Callback takeAnswer(std::map<int, Callback> &waiting, int request)
{
    // An unknown or already answered number gives an empty callback, so a duplicate answer does
    // nothing.
    auto it = waiting.find(request);
    if (it == waiting.end())
        return {};
    Callback done = std::move(it->second);
    waiting.erase(it);
    return done;
}
} // namespace

void RemoteBrowserView::Receive(TMsg type, const QVariantList &args)
{
    switch (type) {
    case TMsg::NavigateComplete:
        if (OnNavigateComplete)
            OnNavigateComplete();
        break;
    case TMsg::DocumentComplete:
        if (OnDocumentComplete)
            OnDocumentComplete(args.value(0).toBool());
        break;
    case TMsg::NavigateError:
        if (OnNavigateError)
            OnNavigateError();
        break;
    case TMsg::MarginDone:
        // The answer carries the request number first and the result second.
        if (auto done = takeAnswer(m_margins, args.value(0).toInt()))
            done(args.value(1).toBool());
        break;
    case TMsg::Still:
        if (auto done = takeAnswer(m_stills, args.value(0).toInt()))
            done(args.value(1).toByteArray());
        break;
    default:
        break;
    }
}

void RemoteBrowserView::HostLost()
{
    m_gone = true; // nothing more to tell a host that is gone
    // Moved out before the callbacks run, so a callback cannot change the map being walked;
    // waiting margin requests get false and grabs get empty data.
    auto margins = std::move(m_margins);
    auto stills = std::move(m_stills);
    for (auto &[request, done] : margins)
        if (done)
            done(false);
    for (auto &[request, done] : stills)
        if (done)
            done({});
    if (OnHostLost)
        OnHostLost();
}

void RemoteBrowserView::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Visibility and size are mirrored to the host's window.
    send(TMsg::Visible, {true});
}

void RemoteBrowserView::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    send(TMsg::Visible, {false});
}

void RemoteBrowserView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    send(TMsg::Resize, {width(), height()});
}
