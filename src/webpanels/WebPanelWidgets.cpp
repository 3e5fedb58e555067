#include "webpanels/WebPanelWidgets.h"

#include "services/AppContext.h"
#include "webpanels/RemoteBrowserView.h"
#include "webpanels/host/WebEngineBrowserView.h"
#include "webpanels/WebPanel.h"
#include "webpanels/WindowPanels.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QSet>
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

// The desktop note stays on screen while the program rests in the tray. Its panels
// rest too once no other panel has been on screen for a while, showing a picture of
// their page, and wake when another panel is shown again.
class RestKeeper : public QObject {
public:
    static RestKeeper *instance()
    {
        static RestKeeper keeper;
        return &keeper;
    }
    // Before the panel is attached: its own showing does not count.
    void addResting(WebPanel *panel)
    {
        m_resting.append(panel);
        if (m_shown.isEmpty())
            m_calm.start(RestAfterMs);
    }
    // windowGone: the panel went with its whole window, so the program is likely to
    // rest now; the note's panels then rest at once.
    void shown(WebPanel *panel, bool on, bool windowGone = false)
    {
        if (m_resting.contains(panel))
            return;
        const bool was = m_shown.isEmpty();
        if (on)
            m_shown.insert(panel);
        else
            m_shown.remove(panel);
        if (was == m_shown.isEmpty()) {
            // a minimise hid them first, the tray takes the window now
            if (windowGone && m_calm.isActive())
                m_calm.start(0);
            return;
        }
        if (m_shown.isEmpty()) {
            m_calm.start(windowGone ? 0 : RestAfterMs);
            return;
        }
        m_calm.stop();
        for (WebPanel *p : m_resting)
            if (p)
                p->Wake();
    }

    // A resting panel was woken by the pointer: it rests again a while later, unless
    // other panels have come on screen meanwhile.
    void woken(WebPanel *panel)
    {
        if (m_resting.contains(panel) && m_shown.isEmpty())
            m_calm.start(PointerWakeMs);
    }

    // Every attached panel also rests while the user leaves the program alone: no pointer
    // or key in any of its windows for quietAfterMs, and the pointer over none of the
    // panels. The first input in any of its windows wakes them (the note's own follow the
    // rule above: awake while a panel of the main window is shown).
    void attach(WebPanel *panel, QWidget *clip)
    {
        m_all.append({panel, clip});
        if (!m_watching && qApp) {
            m_watching = true;
            qApp->installEventFilter(this);
            m_sinceInput.start();
            m_quietCheck.start(m_quietAfterMs);
        }
    }
    void setQuietAfter(int ms)
    {
        m_quietAfterMs = ms;
        if (m_watching && ms > 0 && !m_quiet)
            m_quietCheck.start(ms);
        else if (ms <= 0)
            m_quietCheck.stop();
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::Enter:
        case QEvent::TouchBegin:
            input();
            break;
        default:
            break;
        }
        return false;
    }

private:
    RestKeeper()
    {
        m_calm.setSingleShot(true);
        m_calm.setInterval(RestAfterMs);
        connect(&m_calm, &QTimer::timeout, this, [this] {
            if (m_shown.isEmpty())
                for (WebPanel *p : m_resting)
                    if (p)
                        p->Rest();
        });
        m_quietCheck.setSingleShot(true);
        connect(&m_quietCheck, &QTimer::timeout, this, &RestKeeper::quietCheck);
    }

    void input()
    {
        m_sinceInput.restart();
        if (!m_quiet)
            return;
        m_quiet = false;
        for (const auto &[panel, clip] : m_all)
            if (panel && (!m_resting.contains(panel) || !m_shown.isEmpty()))
                panel->Wake();
        if (m_quietAfterMs > 0)
            m_quietCheck.start(m_quietAfterMs);
    }

    void quietCheck()
    {
        if (m_quietAfterMs <= 0)
            return;
        const qint64 left = m_quietAfterMs - m_sinceInput.elapsed();
        if (left > 0) {
            m_quietCheck.start(int(left));
            return;
        }
        // A pointer resting on a page: the user may be reading it.
        const QPoint pointer = QCursor::pos();
        for (const auto &[panel, clip] : m_all)
            if (panel && clip && clip->isVisible() && !panel->Resting()
                && QRect(clip->mapToGlobal(QPoint(0, 0)), clip->size()).contains(pointer)) {
                m_quietCheck.start(m_quietAfterMs);
                return;
            }
        m_quiet = true;
        for (const auto &[panel, clip] : m_all)
            if (panel)
                panel->Rest();
    }

    static constexpr int RestAfterMs = 10000;
    static constexpr int PointerWakeMs = 60000;
    QSet<WebPanel *> m_shown;
    QList<QPointer<WebPanel>> m_resting;
    QTimer m_calm;
    QList<std::pair<QPointer<WebPanel>, QPointer<QWidget>>> m_all;
    bool m_watching = false;
    bool m_quiet = false;
    int m_quietAfterMs = BrowserViews::QuietRestMs;
    QElapsedTimer m_sinceInput;
    QTimer m_quietCheck;
};

// Tells the panel whether its clip area is on screen: a hidden window (the tray),
// a minimised one and a tab not shown all hide it.
class ShownWatcher : public QObject {
public:
    ShownWatcher(WebPanel *panel, QWidget *clip, bool releaseWithWindow)
        : QObject(panel), m_panel(panel), m_clip(clip), m_releaseWithWindow(releaseWithWindow)
    {
        clip->installEventFilter(this);
        RestKeeper::instance()->shown(panel, panel->Shown());
    }
    ~ShownWatcher() override { RestKeeper::instance()->shown(m_panel, false); }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::Show && e->type() != QEvent::Hide)
            return false;
        const bool shown = e->type() == QEvent::Show;
        m_panel->SetShown(shown);
        // hidden with its window (the tray), not by a tab switch or a minimise
        const bool windowGone = !shown && !e->spontaneous() && !m_clip->window()->isVisible();
        if (windowGone && m_releaseWithWindow)
            m_panel->ReleaseNow();
        RestKeeper::instance()->shown(m_panel, shown, windowGone && m_releaseWithWindow);
        return false;
    }

private:
    WebPanel *m_panel;
    QWidget *m_clip;
    bool m_releaseWithWindow;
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

void BrowserViews::SetQuietRest(int ms)
{
    RestKeeper::instance()->setQuietAfter(ms);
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

IBrowserView *MakeBrowserView(WebPanel *panel, QWidget *parent, IShell *shell, QWidget **widget)
{
    if (RemoteBrowserView::Usable()) {
        auto *view = new RemoteBrowserView(shell, parent);
        QPointer<WebPanel> guard(panel);
        view->OnHostLost = [guard] {
            if (guard)
                guard->ViewLost();
        };
        *widget = view;
        return view;
    }
    auto *view = new WebEngineBrowserView(shell, parent);
    *widget = view;
    return view;
}

void DisposeBrowserView(IBrowserView *view)
{
    if (auto *remoteView = dynamic_cast<RemoteBrowserView *>(view))
        remoteView->Dispose();
    else if (auto *object = dynamic_cast<QObject *>(view))
        object->deleteLater();
}

namespace {
class PointerWaker : public QObject {
public:
    PointerWaker(WebPanel *panel, QWidget *cover) : QObject(cover), m_panel(panel) { cover->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (m_panel && m_panel->Resting()
            && (e->type() == QEvent::Enter || e->type() == QEvent::MouseButtonPress)) {
            m_panel->Wake();
            RestKeeper::instance()->woken(m_panel);
        }
        return QObject::eventFilter(watched, e);
    }

private:
    QPointer<WebPanel> m_panel;
};
} // namespace

void WakeOnPointer(WebPanel *panel, QWidget *cover)
{
    new PointerWaker(panel, cover);
}

void AttachWebPanel(WebPanel *panel, QWidget *clip, QWidget *cover, const QRect &browserRect, IShell *shell)
{
    WakeOnPointer(panel, cover);
    QPointer<QWidget> coverGuard(cover);
    QObject::connect(panel, &WebPanel::coverHidden, cover, &QWidget::hide);
    QObject::connect(panel, &WebPanel::coverShown, cover, [cover] {
        cover->show();
        cover->raise();
    });
    // A picture of the page stands in the cover while the panel rests.
    auto *still = new QLabel(cover);
    still->setObjectName(panel->objectName() + QStringLiteral("Still"));
    still->hide();
    QObject::connect(panel, &WebPanel::stillShown, still, [still, clip, cover, browserRect](const QByteArray &png) {
        QPixmap picture;
        if (!picture.loadFromData(png, "PNG"))
            return;
        still->setPixmap(picture);
        still->setGeometry(QRect(cover->mapFrom(clip->window(), clip->mapTo(clip->window(), browserRect.topLeft())),
                                 picture.deviceIndependentSize().toSize()));
        still->show();
    });
    QObject::connect(panel, &WebPanel::coverHidden, still, [still] {
        still->hide();
        still->clear();
    });
    panel->CreateViewOnNavigate = true;
    // A page is frozen at once out of sight and discarded after a minute (the view's
    // own doing); after five minutes the whole browser goes, and comes back when shown.
    // Browsers drawn by the web host go after ten seconds, or at once when their window
    // hides: with the last of them the host ends, and all of the engine's memory with it.
    const bool remote = RemoteBrowserView::Usable();
    panel->ReleaseAfterMs = remote ? 10 * 1000 : 5 * 60 * 1000;
    panel->SetViewFactory(
        [panel, clip, coverGuard, browserRect, shell]() -> IBrowserView * {
            if (coverGuard && RemoteBrowserView::Usable())
                coverGuard->setAttribute(Qt::WA_NativeWindow); // to stay above the host's window
            QWidget *widget = nullptr;
            IBrowserView *view = MakeBrowserView(panel, clip, shell, &widget);
            widget->setObjectName(panel->objectName());
            widget->setGeometry(browserRect);
            widget->show();
            if (coverGuard && panel->CoverVisible())
                coverGuard->raise();
            // a browser taken back is deleted later: by then the panel may have a new one
            QObject::connect(widget, &QObject::destroyed, panel, [panel, view] {
                if (panel->View() == view)
                    panel->DetachView();
            });
            return view;
        },
        DisposeBrowserView);
    panel->SetShown(clip->isVisible());
    new ShownWatcher(panel, clip, remote);
    RestKeeper::instance()->attach(panel, clip);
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
    RestKeeper::instance()->addResting(note->WebBrowser1);
    RestKeeper::instance()->addResting(note->WebBrowser2);
    InstallWebPanel(web1Panel, note->WebBrowser1, ctx.shell);
    InstallWebPanel(web2Panel, note->WebBrowser2, ctx.shell);
    return note;
}

#include "WebPanelWidgets.moc"
