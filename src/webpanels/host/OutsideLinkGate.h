#pragma once
// Which addresses a web panel may hand to the user's own browser. A page (or whoever
// rewrites it on the way) can click links and open windows by script as often as it
// likes; only a real click of the user lets one address out, and only a web address.
#include <QUrl>

class TOutsideLinkGate {
public:
    // How long after the user's click the page's request still counts as that click's.
    static constexpr qint64 ClickValidMs = 1000;

    // The user pressed or released a mouse button (or pressed Enter) in the panel.
    void UserClicked(qint64 nowMs) { m_clickAt = nowMs; }
    // True when url may open now; takes the click's one opening.
    bool Take(const QUrl &url, qint64 nowMs);

    static bool IsWebAddress(const QUrl &url);

private:
    qint64 m_clickAt = -1;
};
