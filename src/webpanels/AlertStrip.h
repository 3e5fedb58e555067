#pragma once
// The web strip of the alert windows: ONE browser for every reminder window and the
// shutdown warning, which moves into the strip of the window that comes up and back
// to the newest one still on screen when that window goes. A browser of its own per
// alert would cost a whole page each.
// A window that holds the browser needs a GPU-backed surface, chosen when the window
// is first shown; putting the browser into a window already shown without one makes
// Qt rebuild its native window, which loses a modal window's modality. So the browser
// is made at start-up and parked, goes only into windows not yet shown or already
// shown with it, and is refused by any other (which keeps its cover). A browser drawn
// by the web host lies in a window of its own and goes into any window; it is made
// when an alert first shows and given back ten seconds after the last one goes.
#include <QObject>
#include <QPointer>
#include <QVector>
#include <memory>

class QWidget;
class WebPanel;
struct TAppContext;

class TAlertStrip : public QObject {
    Q_OBJECT
public:
    TAlertStrip(const TAppContext &ctx, QObject *parent = nullptr);
    ~TAlertStrip() override;

    // Puts the browser into the strip whose cover is web1Panel and navigates it to the
    // strip's address. Call before that window is shown; false (nothing done) for a
    // window shown before without the browser.
    bool Show(QWidget *web1Panel);
    // That window is gone or hidden: the browser goes back to the newest strip still on
    // screen (not navigated again), else to its parking place. Done by itself when a
    // window that holds it hides.
    void Leave(QWidget *web1Panel);

    WebPanel *Panel() const { return m_panel; }
    // The cover whose strip holds the browser now (nullptr: parked).
    QWidget *Holder() const { return m_holder; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void moveTo(QWidget *web1Panel);
    bool mayHold(QWidget *web1Panel) const;

    WebPanel *m_panel = nullptr;
    bool m_remote = false; // the browser is drawn by the web host
    std::unique_ptr<QWidget> m_park; // never shown
    QPointer<QWidget> m_clip;
    QPointer<QWidget> m_holder;
    QVector<QPointer<QWidget>> m_stack;   // covers, oldest first
    QVector<QPointer<QWidget>> m_capable; // windows first shown with the browser in them
};
