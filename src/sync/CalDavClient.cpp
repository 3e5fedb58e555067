/*
 * Sends WebDAV and CalDAV requests through one QNetworkAccessManager and hands every outcome to a
 * callback as a DavAnswer. Before any traffic, send() refuses invalid addresses and plain http
 * that is not confirmed. It adds Basic credentials and guards each reply with a resettable
 * timeout, a size limit and a same-origin redirect rule. finished() turns a reply into status,
 * body and ETag, or into a DavFailure. listing() parses PROPFIND and REPORT answers as
 * multistatus. Discovery walks from the given address to a principal and a calendar home set, and
 * makeCalendar creates a new collection under that home.
 */
#include "sync/CalDavClient.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslError>
#include <QTimer>
#include <QUuid>

QString DavError::reason() const
{
    // Only Server includes the HTTP status in its text; None gives an empty string.
    switch (kind) {
    case DavFailure::None: return QString();
    case DavFailure::Auth: return QStringLiteral("用户名或密码错误");
    case DavFailure::Forbidden: return QStringLiteral("服务器拒绝访问这个日历");
    case DavFailure::NotFound: return QStringLiteral("服务器上找不到这个日历");
    case DavFailure::Unreachable: return QStringLiteral("无法连接服务器");
    case DavFailure::Timeout: return QStringLiteral("服务器响应超时");
    case DavFailure::Malformed: return QStringLiteral("服务器的回答无法读取");
    case DavFailure::TooLarge: return QStringLiteral("服务器的回答太大");
    case DavFailure::Redirect: return QStringLiteral("服务器把请求转到了另一台主机");
    case DavFailure::Certificate: return QStringLiteral("服务器的证书无效");
    case DavFailure::Insecure: return QStringLiteral("不安全的连接（未加密的 http）");
    case DavFailure::Server: return QStringLiteral("服务器出错（%1）").arg(status);
    case DavFailure::Database: return QStringLiteral("任务数据库无法读写");
    }
    return QString();
}

// The body is cut to 300 bytes and its whitespace collapsed. For example, 404 with "Not Found"
// gives NotFound and "HTTP 404 Not Found". Any code not listed, including 2xx or 3xx, becomes
// Server.
DavError HttpError(int status, const QByteArray &body)
{
    DavError e;
    e.status = status;
    e.detail = QStringLiteral("HTTP %1 %2").arg(status).arg(QString::fromUtf8(body.left(300)).simplified());
    if (status == 401)
        e.kind = DavFailure::Auth;
    else if (status == 403)
        e.kind = DavFailure::Forbidden;
    else if (status == 404 || status == 410)
        e.kind = DavFailure::NotFound;
    else
        e.kind = DavFailure::Server;
    return e;
}

namespace {

// Why a reply was ended by us rather than by the network.
struct Ended {
    DavFailure kind = DavFailure::None;
    QString detail;
};

// endReply records its reason under this property. finished() checks it before the network error,
// because the abort otherwise shows up only as a cancelled operation.
const char *EndedProperty = "corvinaDavEnded";

void endReply(QNetworkReply *reply, DavFailure kind, const QString &detail)
{
    // The first reason wins. A timeout arriving after a size abort does not overwrite the TooLarge
    // reason.
    if (reply->property(EndedProperty).isValid())
        return;
    // The kind is kept as its number inside a string list together with the detail. finished()
    // rebuilds it from there.
    reply->setProperty(EndedProperty, QVariant::fromValue(QStringList{QString::number(int(kind)), detail}));
    reply->abort();
}

} // namespace

CalDavClient::CalDavClient(QObject *parent) : QObject(parent), m_net(new QNetworkAccessManager(this))
{
    // Credentials go with each request; a 401 means they are wrong, never a prompt.
    m_net->setAutoDeleteReplies(false);
}

CalDavClient::~CalDavClient() = default;

bool CalDavClient::isLocalHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}

DavError CalDavClient::checkAddress(const QUrl &url) const
{
    DavError e;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        e.kind = DavFailure::Unreachable;
        e.detail = QStringLiteral("not an http(s) address: %1").arg(url.toString(QUrl::RemoveUserInfo));
        return e;
    }
    if (scheme == QLatin1String("http") && !isLocalHost(url.host()) && !m_account.insecureAllowed) {
        e.kind = DavFailure::Insecure;
        e.detail = QStringLiteral("plain http to %1 not confirmed").arg(url.host());
    }
    return e;
}

void CalDavClient::send(const QByteArray &method, const QUrl &url, const QByteArray &body,
                        const QList<QPair<QByteArray, QByteArray>> &headers, Done done)
{
    if (const DavError refused = checkAddress(url)) {
        // The refusal is delivered on a later event loop turn, so callers get every outcome
        // asynchronously, never from inside send.
        QTimer::singleShot(0, this, [done, refused, url] {
            DavAnswer a;
            a.error = refused;
            a.url = url;
            done(a);
        });
        return;
    }
    QNetworkRequest req(url);
    // Under this policy each redirect waits for redirectAllowed from the redirected handler below,
    // and at most 3 are followed.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    req.setMaximumRedirectsAllowed(3);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Basic credentials go with every request: base64 of user:password in UTF-8.
    if (!m_account.user.isEmpty())
        req.setRawHeader("Authorization",
                         "Basic " + (m_account.user + QLatin1Char(':') + m_account.password).toUtf8().toBase64());
    req.setRawHeader("User-Agent", "Corvina-CalDAV/1");
    if (!body.isEmpty()) {
        // A body beginning with "<?xml" is sent as XML; any other body is sent as iCalendar.
        const bool xml = body.startsWith("<?xml");
        req.setHeader(QNetworkRequest::ContentTypeHeader,
                      xml ? QByteArray("application/xml; charset=utf-8") : QByteArray("text/calendar; charset=utf-8"));
    }
    // Caller headers are set last, so they replace any header of the same name set above.
    for (const auto &h : headers)
        req.setRawHeader(h.first, h.second);

    QNetworkReply *reply = m_net->sendCustomRequest(req, method, body);
    // m_sent counts requests that actually went out, and m_pending counts those not yet finished.
    // Refused requests count in neither.
    ++m_sent;
    ++m_pending;
    // The timer is a child of the reply and dies with it. Because any progress restarts it, it
    // measures silence rather than total time.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(m_timeoutMs);
    connect(timer, &QTimer::timeout, reply, [reply, this] {
        endReply(reply, DavFailure::Timeout, QStringLiteral("no answer within %1 ms").arg(m_timeoutMs));
    });
    timer->start();
    // A copy is taken so that changing m_maxAnswer later does not affect replies already running.
    const qint64 limit = m_maxAnswer;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, timer, limit](qint64 received, qint64) {
        timer->start();
        if (received > limit)
            endReply(reply, DavFailure::TooLarge, QStringLiteral("more than %1 bytes").arg(limit));
    });
    connect(reply, &QNetworkReply::uploadProgress, timer, [timer] { timer->start(); });
    // The announced Content-Length is checked as soon as headers arrive, so an oversized answer
    // ends before its body downloads.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit)
            endReply(reply, DavFailure::TooLarge,
                     QStringLiteral("announced %1 bytes, limit %2").arg(length.toLongLong()).arg(limit));
    });
    connect(reply, &QNetworkReply::redirected, reply, [reply, url](const QUrl &to) {
        const QUrl target = url.resolved(to);
        if (target.scheme() == url.scheme() && target.host().compare(url.host(), Qt::CaseInsensitive) == 0
            && target.port() == url.port())
            emit reply->redirectAllowed();
        else
            endReply(reply, DavFailure::Redirect, QStringLiteral("redirect to %1").arg(target.toString(QUrl::RemoveUserInfo)));
    });
#ifndef QT_NO_SSL
    connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError> &errors) {
        QStringList texts;
        for (const QSslError &e : errors)
            texts << e.errorString();
        // Not ignored: the handshake fails and the reason is kept for the user.
        reply->setProperty("corvinaSslErrors", texts.join(QStringLiteral("; ")));
    });
#endif
    connect(reply, &QNetworkReply::finished, this, [this, reply, done] { finished(reply, done); });
}

void CalDavClient::finished(QNetworkReply *reply, const Done &done)
{
    // Order matters. A reason from endReply is reported first. Next come network errors without an
    // HTTP status. Any status, including 4xx and 5xx, is passed on with its body.
    --m_pending;
    reply->deleteLater();
    DavAnswer a;
    a.url = reply->request().url();
    const QVariant ended = reply->property(EndedProperty);
    if (ended.isValid()) {
        const QStringList v = ended.toStringList();
        a.error.kind = DavFailure(v.value(0).toInt());
        a.error.detail = v.value(1);
        done(a);
        return;
    }
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError err = reply->error();
    // HTTP error statuses come with a status; those are the caller's to judge.
    if (err != QNetworkReply::NoError && a.status == 0) {
        a.error.detail = reply->errorString();
        switch (err) {
        case QNetworkReply::SslHandshakeFailedError:
            a.error.kind = DavFailure::Certificate;
            if (const QString ssl = reply->property("corvinaSslErrors").toString(); !ssl.isEmpty())
                a.error.detail = ssl;
            break;
        case QNetworkReply::TimeoutError:
        // An abort without a recorded reason is also reported as Timeout.
        case QNetworkReply::OperationCanceledError: a.error.kind = DavFailure::Timeout; break;
        case QNetworkReply::TooManyRedirectsError:
        case QNetworkReply::InsecureRedirectError: a.error.kind = DavFailure::Redirect; break;
        case QNetworkReply::ProtocolFailure:
        case QNetworkReply::ProtocolInvalidOperationError: a.error.kind = DavFailure::Malformed; break;
        default: a.error.kind = DavFailure::Unreachable; break;
        }
        done(a);
        return;
    }
    a.body = reply->readAll();
    // An oversized body is dropped and reported as TooLarge. The status and ETag are still filled
    // in.
    if (a.body.size() > m_maxAnswer) {
        a.error.kind = DavFailure::TooLarge;
        a.error.detail = QStringLiteral("%1 bytes").arg(a.body.size());
        a.body.clear();
    }
    a.etag = reply->rawHeader("ETag");
    done(a);
}

void CalDavClient::listing(const QByteArray &method, const QUrl &url, int depth, const QByteArray &body, Listed done)
{
    // Every listing sends a Depth header. Only a 207 answer is parsed; errors and other statuses
    // reach done with an empty MultiStatus.
    send(method, url, body, {{"Depth", QByteArray::number(depth)}}, [done](const DavAnswer &a) {
        Dav::MultiStatus m;
        if (!a.error && a.status == 207) {
            m = Dav::ParseMultiStatus(a.body);
            // A 207 that cannot be parsed becomes Malformed with the parser's message, keeping the
            // status and body.
            if (!m.ok) {
                DavAnswer bad = a;
                bad.error.kind = DavFailure::Malformed;
                bad.error.detail = m.error;
                done(bad, m);
                return;
            }
        }
        done(a, m);
    });
}

void CalDavClient::propfind(const QUrl &url, int depth, const QByteArray &body, Listed done)
{
    listing("PROPFIND", url, depth, body, std::move(done));
}

void CalDavClient::report(const QUrl &url, int depth, const QByteArray &body, Listed done)
{
    listing("REPORT", url, depth, body, std::move(done));
}

// ---- discovery

namespace {

bool isCalendar(const Dav::Response &r)
{
    // A response is a calendar when its DAV resourcetype contains the CalDAV calendar element.
    return r.prop(Dav::NsDav, "resourcetype").children.contains(Dav::Response::key(Dav::NsCalDav, "calendar"));
}

bool offersSyncCollection(const Dav::Response &r)
{
    return r.prop(Dav::NsDav, "supported-report-set").children.contains(Dav::Response::key(Dav::NsDav, "sync-collection"));
}

bool holdsEvents(const Dav::Response &r)
{
    // Without the property every component is allowed.
    return !r.has(Dav::NsCalDav, "supported-calendar-component-set")
        || r.prop(Dav::NsCalDav, "supported-calendar-component-set").children.contains(Dav::Response::key(Dav::NsCalDav, "comp"));
}

DavCalendar calendarOf(const QUrl &base, const Dav::Response &r)
{
    DavCalendar c;
    // The href is resolved against the request URL. Without a displayname the last path segment is
    // used, so /dav/u/work/ is named "work".
    c.url = base.resolved(QUrl(r.href));
    c.name = r.prop(Dav::NsDav, "displayname").text;
    if (c.name.isEmpty())
        c.name = c.url.path().section(QLatin1Char('/'), -2, -2);
    c.syncCollection = offersSyncCollection(r);
    return c;
}

QByteArray discoveryBody()
{
    // One property set serves every discovery step, so each answer can be judged as a calendar, a
    // home set or a principal.
    return Dav::PropfindBody({{Dav::NsDav, "resourcetype"},
                              {Dav::NsDav, "displayname"},
                              {Dav::NsDav, "current-user-principal"},
                              {Dav::NsDav, "supported-report-set"},
                              {Dav::NsCalDav, "calendar-home-set"},
                              {Dav::NsCalDav, "supported-calendar-component-set"}});
}

} // namespace

void CalDavClient::discover(std::function<void(const DavDiscovery &)> done)
{
    discoverAt(m_account.url, 0, std::move(done));
}

// step 0: the address given; 1: the principal; 2: the home set.
void CalDavClient::discoverAt(const QUrl &url, int step, std::function<void(const DavDiscovery &)> done)
{
    // Depth 0 asks about the addressed resource alone. A status other than 207 becomes an
    // HttpError built from the status and body.
    propfind(url, 0, discoveryBody(), [this, url, step, done](const DavAnswer &a, const Dav::MultiStatus &m) {
        DavDiscovery d;
        if (a.error || a.status != 207) {
            d.error = a.error ? a.error : HttpError(a.status, a.body);
            done(d);
            return;
        }
        if (m.responses.isEmpty()) {
            d.error.kind = DavFailure::Malformed;
            d.error.detail = QStringLiteral("PROPFIND answered no response");
            done(d);
            return;
        }
        // Only the first response is examined.
        const Dav::Response &r = m.responses.first();
        // When the address itself is a calendar, discovery ends with that calendar and no home.
        // 新建日历 therefore stays disabled in the settings dialog.
        if (isCalendar(r)) {
            d.calendars << calendarOf(url, r);
            // The URL as given replaces the one resolved from the href.
            d.calendars.first().url = url; // the address as given
            done(d);
            return;
        }
        const QStringList home = r.prop(Dav::NsCalDav, "calendar-home-set").hrefs;
        // A home set is preferred over a principal, and only its first href is used.
        if (!home.isEmpty()) {
            listHome(url.resolved(QUrl(home.first())), done);
            return;
        }
        const QStringList principal = r.prop(Dav::NsDav, "current-user-principal").hrefs;
        // A principal is followed only from step 0. A principal that points to another principal
        // therefore ends as NotFound instead of looping.
        if (step == 0 && !principal.isEmpty()) {
            discoverAt(url.resolved(QUrl(principal.first())), 1, done);
            return;
        }
        d.error.kind = DavFailure::NotFound;
        d.error.detail = QStringLiteral("neither a calendar nor a principal with calendar-home-set: %1").arg(url.toString());
        done(d);
    });
}

void CalDavClient::listHome(const QUrl &home, std::function<void(const DavDiscovery &)> done)
{
    // Depth 1 lists the home and its children. d.home is set even when the request fails.
    propfind(home, 1, discoveryBody(), [home, done](const DavAnswer &a, const Dav::MultiStatus &m) {
        DavDiscovery d;
        d.home = home;
        if (a.error || a.status != 207) {
            d.error = a.error ? a.error : HttpError(a.status, a.body);
            done(d);
            return;
        }
        for (const Dav::Response &r : m.responses)
            if (isCalendar(r) && holdsEvents(r))
                d.calendars << calendarOf(home, r);
        done(d);
    });
}

void CalDavClient::makeCalendar(const QUrl &home, const QString &displayName,
                                std::function<void(const DavError &, const DavCalendar &)> done)
{
    // The new collection gets a random UUID segment with a trailing slash under the home, so
    // /dav/u becomes /dav/u/<uuid>/.
    QString path = home.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    QUrl url = home;
    url.setPath(path + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('/'));
    send("MKCALENDAR", url, Dav::MkcalendarBody(displayName), {}, [url, displayName, done](const DavAnswer &a) {
        DavCalendar c;
        c.url = url;
        c.name = displayName;
        c.syncCollection = false; // learnt at the first sync
        // Only 201 counts as success. The callback gets the intended URL and name even on failure.
        if (a.error)
            done(a.error, c);
        else if (a.status != 201)
            done(HttpError(a.status, a.body), c);
        else
            done(DavError(), c);
    });
}
