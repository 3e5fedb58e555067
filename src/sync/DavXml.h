#pragma once
// WebDAV/CalDAV multistatus answers read with QXmlStreamReader, and the request
// bodies the client sends. Reading never trusts the answer: a document that is not
// well-formed, or not a multistatus, is refused as a whole.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace Dav {

inline constexpr const char *NsDav = "DAV:";
inline constexpr const char *NsCalDav = "urn:ietf:params:xml:ns:caldav";
inline constexpr const char *NsCalServer = "http://calendarserver.org/ns/";

// One property of a response as read: its text, the hrefs inside it, and the local
// names of its child elements (resourcetype, supported-report-set, ...).
struct Prop {
    QString text;
    QStringList hrefs;
    QStringList children; // "ns|name" of every element below, depth first
};

struct Response {
    QString href;      // as sent (percent-encoded path)
    int status = 0;    // the response's own status (sync-collection removals), 0 when none
    // "ns|name" -> property, only from propstats with a 2xx status
    QHash<QString, Prop> props;
    bool has(const char *ns, const char *name) const { return props.contains(key(ns, name)); }
    Prop prop(const char *ns, const char *name) const { return props.value(key(ns, name)); }
    static QString key(const char *ns, const char *name)
    {
        return QString::fromLatin1(ns) + QLatin1Char('|') + QString::fromLatin1(name);
    }
};

struct MultiStatus {
    bool ok = false;
    QString error;     // why the answer was refused (for the detail line)
    QVector<Response> responses;
    QString syncToken; // sync-collection's new token
};

MultiStatus ParseMultiStatus(const QByteArray &xml);

// Request bodies.
QByteArray PropfindBody(const QVector<QPair<const char *, const char *>> &props);
QByteArray SyncCollectionBody(const QString &token);
QByteArray MultigetBody(const QStringList &hrefs);
QByteArray MkcalendarBody(const QString &displayName);

} // namespace Dav
