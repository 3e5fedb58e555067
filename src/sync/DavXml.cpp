/*
 * Reads WebDAV multistatus answers into MultiStatus and writes the XML bodies the client sends.
 * ParseMultiStatus makes one pass with QXmlStreamReader. The root must be DAV: multistatus. Each
 * response's href, own status and 2xx propstats are collected, and readProp turns each property
 * into text, hrefs and descendant keys. Properties are keyed "ns|name" by keyOf, the same form
 * Response::key builds, so has() and prop() find what the parser stored. Every request body goes
 * through document(), which declares the DAV, CalDAV and calendarserver namespaces as d, c and cs
 * before the caller's elements.
 */
#include "sync/DavXml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace Dav {

namespace {

// Same "namespace|local name" shape as Response::key, so "DAV:|getetag" written here is found by
// has(NsDav, "getetag").
QString keyOf(const QXmlStreamReader &r)
{
    return r.namespaceUri().toString() + QLatin1Char('|') + r.name().toString();
}

bool is(const QXmlStreamReader &r, const char *ns, const char *name)
{
    return r.namespaceUri() == QLatin1String(ns) && r.name() == QLatin1String(name);
}

// Takes the second word of the status line: "HTTP/1.1 404 Not Found" gives 404. A line with fewer
// than two words, or a code that is not a number, gives 0, which counts neither as 2xx nor as 404.
int statusOf(const QString &line)
{
    // "HTTP/1.1 200 OK"
    const QStringList parts = line.simplified().split(QLatin1Char(' '));
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

// Reads one property element (the reader is on its start) up to its end.
Prop readProp(QXmlStreamReader &r)
{
    Prop p;
    // Starts at 1 for the property element itself. The loop stops when that element's own end tag
    // brings depth back to 0, so the reader is left where the caller's readNextStartElement can go
    // on to the next sibling property.
    int depth = 1;
    bool inHref = false;
    while (depth > 0 && !r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            // Every descendant is recorded, however deep; supported-report-set holds
            // sync-collection two levels down, and a plain contains() on this list still finds it.
            p.children << keyOf(r);
            inHref = is(r, NsDav, "href");
            // Each DAV: href start opens a new empty entry, which the character events that follow
            // fill, so several hrefs in one property stay apart.
            if (inHref)
                p.hrefs << QString();
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            inHref = false;
            break;
        case QXmlStreamReader::Characters:
            if (inHref)
                p.hrefs.last() += r.text();
            else if (depth == 1)
                p.text += r.text();
            break;
        default: break;
        }
    }
    // Strips the indentation whitespace servers put around values, e.g. around an etag or a token.
    p.text = p.text.trimmed();
    for (QString &h : p.hrefs)
        h = h.trimmed();
    return p;
}

} // namespace

MultiStatus ParseMultiStatus(const QByteArray &xml)
{
    // ok stays false unless the whole document reads, and error tells why; callers look at ok
    // before using responses.
    MultiStatus m;
    QXmlStreamReader r(xml);
    // Entities cannot expand: QXmlStreamReader does not resolve external ones, and
    // a DTD is refused outright (the answer of a CalDAV server never carries one).
    bool seenRoot = false;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::DTD) {
            m.error = QStringLiteral("answer carries a DTD");
            return m;
        }
        if (t != QXmlStreamReader::StartElement)
            continue;
        // The first start element is the root; anything but DAV: multistatus refuses the whole
        // answer.
        if (!seenRoot) {
            if (!is(r, NsDav, "multistatus")) {
                m.error = QStringLiteral("root element is %1, not multistatus").arg(keyOf(r));
                return m;
            }
            seenRoot = true;
            continue;
        }
        if (is(r, NsDav, "sync-token")) {
            m.syncToken = r.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            continue;
        }
        // Top-level elements other than response and sync-token (such as responsedescription) are
        // skipped whole with their children.
        if (!is(r, NsDav, "response")) {
            r.skipCurrentElement();
            continue;
        }
        Response resp;
        // Returns false at the response's end tag, so this loop reads exactly the children of one
        // response.
        while (r.readNextStartElement()) {
            if (is(r, NsDav, "href")) {
                resp.href = r.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            } else if (is(r, NsDav, "status")) {
                resp.status = statusOf(r.readElementText(QXmlStreamReader::SkipChildElements));
            } else if (is(r, NsDav, "propstat")) {
                // Collected per propstat because its status may come after its prop element, and
                // only then is it known whether these properties count.
                QHash<QString, Prop> props;
                int status = 0;
                while (r.readNextStartElement()) {
                    if (is(r, NsDav, "prop")) {
                        while (r.readNextStartElement()) {
                            const QString k = keyOf(r);
                            props.insert(k, readProp(r));
                        }
                    } else if (is(r, NsDav, "status")) {
                        status = statusOf(r.readElementText(QXmlStreamReader::SkipChildElements));
                    } else {
                        r.skipCurrentElement();
                    }
                }
                // A 404 propstat lists properties the resource lacks; dropping non-2xx ones makes
                // has() false for them. QHash::insert of a hash merges, a later propstat's key
                // replacing an earlier one.
                if (status >= 200 && status < 300)
                    resp.props.insert(props);
            } else {
                r.skipCurrentElement();
            }
        }
        // A response without an href cannot be matched to anything and is left out.
        if (!resp.href.isEmpty())
            m.responses << resp;
    }
    // QXmlStreamReader stops at the first error; responses read before it are cleared so a partly
    // read answer is never used.
    if (r.hasError()) {
        m.error = QStringLiteral("XML error at line %1: %2").arg(r.lineNumber()).arg(r.errorString());
        m.responses.clear();
        return m;
    }
    // Empty input, or a prolog with no element, reaches here with no root seen.
    if (!seenRoot) {
        m.error = QStringLiteral("no multistatus element");
        return m;
    }
    m.ok = true;
    return m;
}

namespace {

// Writes the XML declaration and the three prefix declarations, hands the writer to the caller for
// the elements, then closes every element still open.
QByteArray document(const std::function<void(QXmlStreamWriter &)> &body)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeNamespace(QString::fromLatin1(NsDav), QStringLiteral("d"));
    w.writeNamespace(QString::fromLatin1(NsCalDav), QStringLiteral("c"));
    w.writeNamespace(QString::fromLatin1(NsCalServer), QStringLiteral("cs"));
    body(w);
    w.writeEndDocument();
    return out;
}

} // namespace

// Each pair is (namespace, local name) and becomes one empty element inside prop, e.g. {NsDav,
// "getetag"} gives an empty d:getetag.
QByteArray PropfindBody(const QVector<QPair<const char *, const char *>> &props)
{
    return document([&](QXmlStreamWriter &w) {
        w.writeStartElement(QString::fromLatin1(NsDav), QStringLiteral("propfind"));
        w.writeStartElement(QString::fromLatin1(NsDav), QStringLiteral("prop"));
        for (const auto &p : props)
            w.writeEmptyElement(QString::fromLatin1(p.first), QString::fromLatin1(p.second));
        w.writeEndElement();
        w.writeEndElement();
    });
}

// An empty token asks the server for its full member list and a first token; sync-level 1 asks for
// direct members only.
QByteArray SyncCollectionBody(const QString &token)
{
    return document([&](QXmlStreamWriter &w) {
        const QString d = QString::fromLatin1(NsDav);
        w.writeStartElement(d, QStringLiteral("sync-collection"));
        w.writeTextElement(d, QStringLiteral("sync-token"), token);
        w.writeTextElement(d, QStringLiteral("sync-level"), QStringLiteral("1"));
        w.writeStartElement(d, QStringLiteral("prop"));
        w.writeEmptyElement(d, QStringLiteral("getetag"));
        w.writeEndElement();
        w.writeEndElement();
    });
}

// The hrefs are written as given, so they must already be encoded paths the server knows.
QByteArray MultigetBody(const QStringList &hrefs)
{
    return document([&](QXmlStreamWriter &w) {
        const QString d = QString::fromLatin1(NsDav), c = QString::fromLatin1(NsCalDav);
        w.writeStartElement(c, QStringLiteral("calendar-multiget"));
        w.writeStartElement(d, QStringLiteral("prop"));
        w.writeEmptyElement(d, QStringLiteral("getetag"));
        w.writeEmptyElement(c, QStringLiteral("calendar-data"));
        w.writeEndElement();
        for (const QString &h : hrefs)
            w.writeTextElement(d, QStringLiteral("href"), h);
        w.writeEndElement();
    });
}

// Creates the collection with the display name and a supported component set limited to VEVENT.
QByteArray MkcalendarBody(const QString &displayName)
{
    return document([&](QXmlStreamWriter &w) {
        const QString d = QString::fromLatin1(NsDav), c = QString::fromLatin1(NsCalDav);
        w.writeStartElement(c, QStringLiteral("mkcalendar"));
        w.writeStartElement(d, QStringLiteral("set"));
        w.writeStartElement(d, QStringLiteral("prop"));
        w.writeTextElement(d, QStringLiteral("displayname"), displayName);
        w.writeStartElement(c, QStringLiteral("supported-calendar-component-set"));
        w.writeEmptyElement(c, QStringLiteral("comp"));
        w.writeAttribute(QStringLiteral("name"), QStringLiteral("VEVENT"));
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    });
}

} // namespace Dav
