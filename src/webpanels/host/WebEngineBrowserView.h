#pragma once
// The real browser of a web panel: a web engine view on the one shared profile.
#include "webpanels/host/BrowserView.h"

#include <QTimer>
#include <QWebEngineView>

class IShell;
class QWebEngineProfile;

// One profile for every panel of the program: in memory only, so nothing is
// written outside the program folder, and one set of caches for all panels.
QWebEngineProfile *SharedWebProfile();

class WebEngineBrowserView : public QWebEngineView, public IBrowserView {
    Q_OBJECT
public:
    // Links the user clicks open through shell (the user's own web browser).
    WebEngineBrowserView(IShell *shell, QWidget *parent = nullptr);
    ~WebEngineBrowserView() override;

    void Navigate(const QString &address) override;
    void Refresh() override;
    void SetSilent(bool silent) override;
    void SetBodyMarginZero(std::function<void(bool hadBody)> done) override;
    void GrabStill(std::function<void(const QByteArray &png)> done) override;

    bool isSilent() const;

    // Out of sight the page is frozen at once (no script, no drawing) and discarded
    // after this long (its renderer memory freed); shown again, it comes back, a
    // discarded page by loading anew.
    int DiscardAfterMs = 60000;
    // Rests now, as when hidden: for a browser kept in a window that is never shown.
    void Rest();
    // Comes back as when shown: for a browser whose showing is told, not seen.
    void Wake();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void rest();
    QTimer m_discard;
};
