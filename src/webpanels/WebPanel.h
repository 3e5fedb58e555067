#pragma once
// One embedded page: a browser behind a cover until its first completed top
// document, an address, a local fallback page and an optional refresh timer.
// The browser may be made later than the panel (a tab not yet shown); what the
// panel was told to show meanwhile is shown once the browser exists. A panel out
// of sight does no work: what it is told to show waits for the next show, and its
// refresh timer pauses.
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class IBrowserView;

class WebPanel : public QObject {
    Q_OBJECT
public:
    using ViewFactory = std::function<IBrowserView *()>;
    using ViewDisposer = std::function<void(IBrowserView *)>;

    WebPanel(const QString &name, QObject *parent = nullptr);
    ~WebPanel() override;

    QString name() const { return objectName(); }

    // ---- configuration
    QString Address;       // the configured address
    QString FallbackFile;  // full path of the local page
    bool Silent = true;    // made silent after each navigation
    // Optional refresh: the timer (disabled at start) starts at a completed top
    // document while *flag is set. Its tick reloads this panel and every extra target.
    // It runs only while the panel is shown; a reload that fell due while it was out
    // of sight comes at once when it is shown again.
    void SetRefresh(int intervalMs, const bool *flag);
    void AddRefreshTarget(WebPanel *other) { m_extraRefresh.push_back(other); }
    QTimer *RefreshTimer() const { return m_timer.get(); }

    // The browser: either given at once or made on first need by the factory (which
    // may answer nullptr: not now). The disposer takes a made browser back when
    // browsers are no longer allowed.
    void SetViewFactory(ViewFactory f, ViewDisposer dispose = {})
    {
        m_factory = std::move(f);
        m_dispose = std::move(dispose);
    }
    void SetView(IBrowserView *view); // not owned
    // The browser is going away (its widget was destroyed first).
    void DetachView() { m_view = nullptr; }
    IBrowserView *View() const { return m_view; }
    // Make the browser by itself, once shown with something to show, rather than
    // waiting for EnsureView.
    bool CreateViewOnNavigate = false;
    bool HasView() const { return m_view != nullptr; }
    // Makes the browser (when allowed and shown) if it does not exist yet and sends
    // it what is pending.
    void EnsureView();

    // Whether the panel's place is on screen (its window shown, its tab current).
    void SetShown(bool shown);
    // Out of sight this long, the browser is given back to the disposer (its memory
    // freed, the cover up again) and made anew when shown; 0 keeps it.
    int ReleaseAfterMs = 0;
    bool Shown() const { return m_shown; }
    // Out of sight because the whole window went (the program rests in the tray, not a
    // tab switch): a browser that would be given back goes now rather than later.
    void ReleaseNow();
    // Whether browsers may exist at all. Turned off, the browser is given back to
    // the disposer and the cover comes back; turned on, a shown panel makes its
    // browser again and shows what it was last told to.
    void SetViewsAllowed(bool allowed);
    bool ViewsAllowed() const { return m_allowed; }

    // ---- rest: for a panel whose window stays on screen while the program rests.
    // Rest keeps a picture of the page in its place (stillShown, then the cover comes
    // up over it) and gives the browser back; nothing is made until Wake, which shows
    // the page anew. A panel that shows no page yet simply waits.
    void Rest();
    void Wake();
    bool Resting() const { return m_resting; }
    // The browser ended without being given back (its host failed): the cover comes
    // back and a new browser is made at the next showing.
    void ViewLost() { dropView(); }

    // ---- operations
    void NavigateToAddress() { Navigate(Address); }
    void Navigate(const QString &address);
    // Navigates to the fallback page when its file exists (once: not again when it is
    // what failed); false when it does not exist.
    bool NavigateToFallback();
    void Reload();

    // What the panel shows or will show once its browser exists.
    QString CurrentTarget() const { return m_target; }
    bool CoverVisible() const { return m_coverVisible; }

    // Called on a navigation error, after nothing else (the owner decides the fallback).
    std::function<void(WebPanel *)> NavigateErrorHandler;

    // ---- events (the browser's, and the timer's tick)
    void NavigateComplete();
    void DocumentComplete(bool topDocument);
    void NavigateError();
    void RefreshTimerTick();

signals:
    void coverHidden();
    void coverShown();
    // A picture (PNG) of the page for the cover to show while the panel rests.
    void stillShown(const QByteArray &png);

private:
    void bodyMarginDone(bool topDocument, bool hadBody);
    void sendPending();
    void startRefresh();
    void dropView();

    IBrowserView *m_view = nullptr;
    ViewFactory m_factory;
    ViewDisposer m_dispose;
    QString m_target;
    bool m_navigated = false;     // told to show m_target at least once
    bool m_pending = false;       // a navigation the browser has not been sent yet
    bool m_reloadPending = false; // a reload asked for while out of sight
    bool m_shown = true;
    bool m_allowed = true;
    bool m_coverVisible = true;
    bool m_resting = false;
    std::unique_ptr<QTimer> m_timer;
    int m_interval = 0;
    bool m_refreshStarted = false; // started by a completed top document
    QDeadlineTimer m_refreshDue;
    QTimer m_release;
    const bool *m_refreshFlag = nullptr;
    std::vector<WebPanel *> m_extraRefresh;
    std::shared_ptr<int> m_alive; // guards late margin answers after destruction
};
