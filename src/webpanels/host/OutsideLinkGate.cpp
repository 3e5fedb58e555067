/*
 * Lets out one http or https address with a host per user click, within ClickValidMs of that
 * click.
 */
#include "webpanels/host/OutsideLinkGate.h"

bool TOutsideLinkGate::IsWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool TOutsideLinkGate::Take(const QUrl &url, qint64 nowMs)
{
    // For a click at 5000, a request at 6000 passes and uses the click up; one at 6001, or before
    // 5000, fails.
    if (m_clickAt < 0 || nowMs < m_clickAt || nowMs - m_clickAt > ClickValidMs)
        return false;
    if (!IsWebAddress(url))
        return false;
    m_clickAt = -1; // one click, one address
    return true;
}
