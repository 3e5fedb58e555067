#include "webpanels/WebPanelWidgets.h"

#include "mainwindow/AppContext.h"
#include "webpanels/WebEngineBrowserView.h"
#include "webpanels/WebPanel.h"
#include "webpanels/WindowPanels.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

class ViewGate : public QObject {
    Q_OBJECT
public:
    static ViewGate *instance()
    {
        static ViewGate gate;
        return &gate;
    }
    bool allowed() const { return m_held == 0 && m_switchOn && m_engine; }
    void setSwitchOn(bool on)
    {
        const bool was = allowed();
        m_switchOn = on;
        announce(was);
    }
    void setEngine(bool available)
    {
        const bool was = allowed();
        m_engine = available;
        announce(was);
    }
    bool engine() const { return m_engine; }
    void hold() { ++m_held; }
    void release()
    {
        const bool was = allowed();
        if (m_held > 0)
            --m_held;
        announce(was);
    }

signals:
    void changed(bool allowed);

private:
    void announce(bool was)
    {
        if (allowed() != was)
            emit changed(allowed());
    }
    int m_held = 0;
    bool m_switchOn = true;
    bool m_engine = true;
};

// Lets the gate go at the window's first paint, once that paint is through.
class FirstPaintRelease : public QObject {
public:
    explicit FirstPaintRelease(QWidget *window) : QObject(window)
    {
        ViewGate::instance()->hold();
        window->installEventFilter(this);
    }
    ~FirstPaintRelease() override { release(); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !m_released) {
            o->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { release(); });
        }
        return false;
    }

private:
    void release()
    {
        if (m_released)
            return;
        m_released = true;
        ViewGate::instance()->release();
    }
    bool m_released = false;
};

// Tells the panel whether its clip area is on screen: a hidden window (the tray),
// a minimised one and a tab not shown all hide it.
class ShownWatcher : public QObject {
public:
    ShownWatcher(WebPanel *panel, QWidget *clip) : QObject(panel), m_panel(panel)
    {
        clip->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            m_panel->SetShown(true);
        else if (e->type() == QEvent::Hide)
            m_panel->SetShown(false);
        return false;
    }

private:
    WebPanel *m_panel;
};

} // namespace

bool BrowserViews::Allowed()
{
    return ViewGate::instance()->allowed();
}

void BrowserViews::HoldUntilFirstPaint(QWidget *window)
{
    new FirstPaintRelease(window);
}

void BrowserViews::SetSwitchOn(bool on)
{
    ViewGate::instance()->setSwitchOn(on);
}

void BrowserViews::SetEngineAvailable(bool available)
{
    ViewGate::instance()->setEngine(available);
}

bool BrowserViews::EngineAvailable()
{
    return ViewGate::instance()->engine();
}

void BrowserViews::Follow(WebPanel *panel)
{
    panel->SetViewsAllowed(BrowserViews::Allowed());
    QObject::connect(ViewGate::instance(), &ViewGate::changed, panel, &WebPanel::SetViewsAllowed);
}

void AttachWebPanel(WebPanel *panel, QWidget *clip, QWidget *cover, const QRect &browserRect, IShell *shell)
{
    QPointer<QWidget> coverGuard(cover);
    QObject::connect(panel, &WebPanel::coverHidden, cover, &QWidget::hide);
    QObject::connect(panel, &WebPanel::coverShown, cover, [cover] {
        cover->show();
        cover->raise();
    });
    panel->CreateViewOnNavigate = true;
    // A page is frozen at once out of sight and discarded after a minute (the view's
    // own doing); after five minutes the whole browser goes, and comes back when shown.
    panel->ReleaseAfterMs = 5 * 60 * 1000;
    panel->SetViewFactory(
        [panel, clip, coverGuard, browserRect, shell]() -> IBrowserView * {
            auto *view = new WebEngineBrowserView(shell, clip);
            view->setObjectName(panel->objectName());
            view->setGeometry(browserRect);
            view->show();
            if (coverGuard && panel->CoverVisible())
                coverGuard->raise();
            // a browser taken back is deleted later: by then the panel may have a new one
            QObject::connect(view, &QObject::destroyed, panel, [panel, gone = static_cast<IBrowserView *>(view)] {
                if (panel->View() == gone)
                    panel->DetachView();
            });
            return view;
        },
        [](IBrowserView *view) { static_cast<WebEngineBrowserView *>(view)->deleteLater(); });
    panel->SetShown(clip->isVisible());
    new ShownWatcher(panel, clip);
    BrowserViews::Follow(panel);
}

void InstallWebPanel(QWidget *placeholder, WebPanel *panel, IShell *shell, const QRect &browserRect)
{
    auto *clip = new QWidget(placeholder->parentWidget());
    clip->setObjectName(panel->objectName() + QStringLiteral("Clip"));
    clip->setGeometry(placeholder->geometry());
    clip->show();
    placeholder->raise();
    const QRect r = browserRect.isEmpty() ? QRect(0, -3, placeholder->width() + 22, placeholder->height() + 20)
                                          : browserRect;
    AttachWebPanel(panel, clip, placeholder, r, shell);
}

WebPanel *InstallAlertWebPanel(QWidget *web1Panel, const TAppContext &ctx)
{
    WebPanel *p = MakeAlertWebPanel(ctx.vars.ProgramDir, ctx.AdConfig, web1Panel->parentWidget());
    InstallWebPanel(web1Panel, p, ctx.shell);
    return p;
}

TNoteWebPanels *InstallNoteWebPanels(QWidget *web1Panel, QWidget *web2Panel, const TAppContext &ctx)
{
    auto *note = new TNoteWebPanels(ctx.vars.ProgramDir, ctx.AdConfig, web1Panel->window());
    InstallWebPanel(web1Panel, note->WebBrowser1, ctx.shell);
    InstallWebPanel(web2Panel, note->WebBrowser2, ctx.shell);
    return note;
}

#include "WebPanelWidgets.moc"
