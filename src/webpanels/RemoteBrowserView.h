#pragma once
// A browser drawn by the web host: this widget is the window the host's browser
// lies in. The host is started with the first such browser and ends as soon as
// the last one is given back, and the engine's memory with it.
#include "webpanels/host/BrowserView.h"
#include "webpanels/host/HostLink.h"

#include <QWidget>
#include <functional>
#include <map>

class IShell;

class RemoteBrowserView : public QWidget, public IBrowserView, public WebHost::IHostView {
    Q_OBJECT
public:
    RemoteBrowserView(IShell *shell, QWidget *parent = nullptr);
    ~RemoteBrowserView() override;

    // Whether browsers can be drawn by the host on this desktop (X11 windows can
    // hold another program's window); elsewhere the program holds the engine itself.
    static bool Usable();

    void Navigate(const QString &address) override;
    void Refresh() override;
    void SetSilent(bool silent) override;
    void SetBodyMarginZero(std::function<void(bool hadBody)> done) override;
    void GrabStill(std::function<void(const QByteArray &png)> done) override;

    // The host ended on its own (it failed): this browser shows nothing any more.
    std::function<void()> OnHostLost;

    // For the host link.
    void Receive(WebHost::TMsg type, const QVariantList &args) override;
    void HostLost() override;
    // Gives the browser back: the host drops its side at once, this window a little
    // later (the host's window lies in it until then).
    void Dispose();

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void send(WebHost::TMsg type, const QVariantList &args = {});
    qint32 m_id;
    bool m_disposed = false; // given back by its panel
    bool m_gone = false;     // the host ended under it
    int m_nextRequest = 1;
    std::map<int, std::function<void(bool)>> m_margins;
    std::map<int, std::function<void(const QByteArray &)>> m_stills;
};
