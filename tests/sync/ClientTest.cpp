// The client against answers a server should never give, and discovery on radicale.
#include "FakeDavServer.h"
#include "RadicaleServer.h"
#include "SyncHelpers.h"

#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Wraps response elements in a DAV multistatus ending with a sync token, "tok-1" by default.
QByteArray multistatus(const QByteArray &inner, const QByteArray &token = "tok-1")
{
    return "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">" + inner
        + "<d:sync-token>" + token + "</d:sync-token></d:multistatus>";
}

// The PROPFIND answer: /cal/ is a calendar collection that supports the sync-collection report.
const QByteArray collectionProps = multistatus(
    "<d:response><d:href>/cal/</d:href><d:propstat><d:prop><d:resourcetype><d:collection/><c:calendar/></d:resourcetype>"
    "<d:supported-report-set><d:supported-report><d:report><d:sync-collection/></d:report></d:supported-report>"
    "</d:supported-report-set></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>");

// A minimal calendar with one event, using CRLF line endings.
QByteArray event(const QByteArray &uid, const QByteArray &title)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//y//EN\r\nBEGIN:VEVENT\r\nUID:" + uid
        + "\r\nDTSTAMP:20261201T000000Z\r\nDTSTART:20261215T090000Z\r\nSUMMARY:" + title
        + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// Without data this is a listing entry with href and etag. With data, the calendar text is added
// inside CDATA.
QByteArray itemResponse(const QByteArray &href, const QByteArray &etag, const QByteArray &data = {})
{
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop><d:getetag>" + etag + "</d:getetag>"
        + (data.isNull() ? QByteArray() : "<c:calendar-data><![CDATA[" + data + "]]></c:calendar-data>")
        + "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

// A server that behaves until `bad` decides what one kind of request gets.
struct Scripted {
    std::function<QByteArray(const FakeRequest &)> bad; // empty answer: behave
    // The sync listing: two items, both with etag "1".
    QByteArray listing = itemResponse("/cal/a.ics", "\"1\"") + itemResponse("/cal/b.ics", "\"1\"");
    QByteArray items = itemResponse("/cal/a.ics", "\"1\"", event("a@x", "甲")) + itemResponse("/cal/b.ics", "\"1\"", event("b@x", "乙"));
    // A non-empty answer from bad wins. Otherwise requests are routed by method, with the body
    // telling the sync-collection REPORT apart from the one that fetches items. PUT gets 201 with
    // an ETag, and anything else gets 204.
    QByteArray operator()(const FakeRequest &r) const
    {
        if (bad)
            if (QByteArray out = bad(r); !out.isEmpty())
                return out;
        if (r.method == "PROPFIND")
            return FakeDavServer::answer(207, collectionProps);
        if (r.method == "REPORT" && r.body.contains("sync-collection"))
            return FakeDavServer::answer(207, multistatus(listing));
        if (r.method == "REPORT")
            return FakeDavServer::answer(207, multistatus(items));
        if (r.method == "PUT")
            return FakeDavServer::answer(201, {}, "ETag: \"new\"\r\n");
        return FakeDavServer::answer(204, {});
    }
};

// Each bad answer ends the sync with its reason; the local tasks are exactly as before.
TEST(SyncClientTest, BadAnswersEndTheSyncAndKeepEveryTask)
{
    struct Case {
        const char *name;
        std::function<QByteArray(const FakeRequest &)> bad;
        DavFailure expected;
    };
    // 3 MiB of body against the 1 MiB limit set below.
    const QByteArray huge(3 * 1024 * 1024, 'x');
    // "oversized announced" is refused from its Content-Length header alone, since only a few
    // bytes follow. "answer stalls" promises 500 bytes, sends fewer and then nothing, so only the
    // timeout ends it. "wrong password" answers every request, the first one included.
    const std::vector<Case> cases = {
        {"not XML", [](const FakeRequest &r) { return r.method == "REPORT" ? FakeDavServer::answer(207, "<d:multistatus xmlns:d=\"DAV:\"><d:response>") : QByteArray(); },
         DavFailure::Malformed},
        {"not multistatus", [](const FakeRequest &r) { return r.method == "PROPFIND" ? FakeDavServer::answer(207, "<html><body>hi</body></html>") : QByteArray(); },
         DavFailure::Malformed},
        {"a DTD", [](const FakeRequest &r) { return r.method == "PROPFIND" ? FakeDavServer::answer(207, "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a \"aaaa\">]><d:multistatus xmlns:d=\"DAV:\">&a;</d:multistatus>") : QByteArray(); },
         DavFailure::Malformed},
        {"oversized", [huge](const FakeRequest &r) { return r.method == "REPORT" ? FakeDavServer::answer(207, huge) : QByteArray(); },
         DavFailure::TooLarge},
        {"oversized announced", [](const FakeRequest &r) { return r.method == "REPORT" ? QByteArray("HTTP/1.1 207 X\r\nContent-Length: 99999999999\r\n\r\n<d:") : QByteArray(); },
         DavFailure::TooLarge},
        {"redirect to another host", [](const FakeRequest &r) { return r.method == "PROPFIND" ? FakeDavServer::answer(307, {}, "Location: http://203.0.113.7/cal/\r\n") : QByteArray(); },
         DavFailure::Redirect},
        {"server error", [](const FakeRequest &r) { return r.method == "REPORT" ? FakeDavServer::answer(500, "boom") : QByteArray(); },
         DavFailure::Server},
        {"wrong password", [](const FakeRequest &) { return FakeDavServer::answer(401, {}, "WWW-Authenticate: Basic realm=\"x\"\r\n"); },
         DavFailure::Auth},
        {"answer stalls", [](const FakeRequest &r) { return r.method == "REPORT" ? QByteArray("HTTP/1.1 207 X\r\nContent-Length: 500\r\n\r\n<d:multi") : QByteArray(); },
         DavFailure::Timeout},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Scripted script;
        script.bad = c.bad;
        // The script is copied into the handler, so the server never refers back to the loop
        // variable.
        FakeDavServer server([script](const FakeRequest &r) { return script(r); });
        SyncSide side(server.url());
        // Lowered limits make the oversized and stalling cases end within about a second and a
        // half.
        side.engine.client().setMaxAnswerBytes(1024 * 1024);
        side.engine.client().setTimeoutMs(1500);
        side.add(QStringLiteral("本地一"));
        side.add(QStringLiteral("本地二"));
        const DavError e = side.sync();
        EXPECT_EQ(e.kind, c.expected) << e.detail.toStdString();
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("同步失败："))) << e.text().toStdString();
        // Neither local task was removed or renamed, and nothing remote was added.
        EXPECT_EQ(side.count(), 2);
        EXPECT_EQ(side.count(QStringLiteral("taskname in ('本地一','本地二')")), 2);
    }
}

// One broken calendar among good ones: the good ones arrive, the broken one is named.
TEST(SyncClientTest, MalformedCalendarDataIsSkippedAndNamed)
{
    Scripted script;
    // b.ics carries an event whose DTSTART cannot be read.
    script.items = itemResponse("/cal/a.ics", "\"1\"", event("a@x", "甲"))
        + itemResponse("/cal/b.ics", "\"1\"", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:坏的\r\nDTSTART:garbage\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    FakeDavServer server([script](const FakeRequest &r) { return script(r); });
    SyncSide side(server.url());
    const qint64 mine = side.add(QStringLiteral("本地"));
    // A false DavError means no failure: one bad item does not fail the whole sync.
    EXPECT_FALSE(side.sync());
    // The local task plus 甲; the broken item added nothing.
    EXPECT_EQ(side.count(), 2);
    EXPECT_EQ(side.count(QStringLiteral("taskname='甲'")), 1);
    EXPECT_EQ(side.titleOf(mine), QStringLiteral("本地"));
    ASSERT_EQ(side.notices.size(), 1);
    EXPECT_TRUE(side.notices.first().contains(QStringLiteral("未同步"))) << side.notices.first().toStdString();
}

TEST(SyncClientTest, PlainHttpOnlyToThisMachine)
{
    CalDavClient client;
    // The account address stays fixed. Each case changes only insecureAllowed and checks the
    // address passed to checkAddress.
    client.setAccount({QUrl(QStringLiteral("http://calendar.example.org/dav/")), QStringLiteral("u"), QStringLiteral("p")});
    const struct {
        const char *url;
        bool insecureAllowed;
        DavFailure expected;
    } cases[] = {
        {"http://calendar.example.org/dav/", false, DavFailure::Insecure},
        {"http://calendar.example.org/dav/", true, DavFailure::None},
        {"https://calendar.example.org/dav/", false, DavFailure::None},
        {"http://127.0.0.1:5232/", false, DavFailure::None},
        {"http://localhost:5232/", false, DavFailure::None},
        {"http://[::1]:5232/", false, DavFailure::None},
        {"ftp://calendar.example.org/", false, DavFailure::Unreachable},
        {"file:///etc/passwd", false, DavFailure::Unreachable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        DavAccount a = client.account();
        a.insecureAllowed = c.insecureAllowed;
        client.setAccount(a);
        EXPECT_EQ(client.checkAddress(QUrl(QString::fromLatin1(c.url))).kind, c.expected);
    }
}

// A server whose certificate does not check out is refused with the reason, never
// talked to anyway.
TEST(SyncClientTest, CertificateErrorsAreReportedNotIgnored)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("key.pem")), cert = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                              QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                                              QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                                              QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        GTEST_SKIP() << "openssl could not make a test certificate";
    QFile kf(key), cf(cert);
    ASSERT_TRUE(kf.open(QIODevice::ReadOnly) && cf.open(QIODevice::ReadOnly));
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPrivateKey(QSslKey(kf.readAll(), QSsl::Rsa));
    config.setLocalCertificate(QSslCertificate(cf.readAll()));
    QSslServer server;
    server.setSslConfiguration(config);
    // Port 0 takes any free port, which serverPort reports below.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    int served = 0;
    // Each readyRead counts as served and gets a valid answer, so a client that ignored the
    // certificate error would carry on.
    QObject::connect(&server, &QSslServer::pendingConnectionAvailable, [&] {
        while (QTcpSocket *s = server.nextPendingConnection())
            QObject::connect(s, &QTcpSocket::readyRead, [s, &served] {
                ++served;
                s->write(FakeDavServer::answer(207, collectionProps));
            });
    });
    CalDavClient client;
    client.setAccount({QUrl(QStringLiteral("https://127.0.0.1:%1/cal/").arg(server.serverPort())), QStringLiteral("u"),
                       QStringLiteral("p")});
    std::optional<DavDiscovery> found;
    client.discover([&](const DavDiscovery &d) { found = d; });
    // Bounded by WaitFor's default of 20 s.
    ASSERT_TRUE(WaitFor([&] { return found.has_value(); }));
    EXPECT_EQ(found->error.kind, DavFailure::Certificate);
    EXPECT_EQ(found->error.text(), QStringLiteral("同步失败：服务器的证书无效"));
    EXPECT_FALSE(found->error.detail.isEmpty());
    EXPECT_EQ(served, 0); // the request (and its password) never went out
}

TEST(SyncClientTest, DiscoveryFindsTheCalendarAndMakesOne)
{
    RadicaleServer server;
    if (!server.running())
        GTEST_SKIP() << server.skipReason().toStdString();
    CalDavClient client;
    client.setAccount({server.base(), QString::fromLatin1(RadicaleServer::User), QString::fromLatin1(RadicaleServer::Password)});
    // Runs the event loop until the callback comes. When the bound passes first, a default
    // DavDiscovery is returned.
    const auto discover = [&] {
        std::optional<DavDiscovery> found;
        client.discover([&](const DavDiscovery &d) { found = d; });
        WaitFor([&] { return found.has_value(); });
        return found.value_or(DavDiscovery{});
    };
    DavDiscovery d = discover();
    ASSERT_FALSE(d.error) << d.error.detail.toStdString();
    ASSERT_EQ(d.calendars.size(), 1);
    EXPECT_EQ(d.calendars[0].url.path(), server.calendar().path());
    EXPECT_EQ(d.calendars[0].name, QStringLiteral("任务"));
    EXPECT_TRUE(d.calendars[0].syncCollection);

    std::optional<DavError> made;
    // Made under the home found by discovery, so a second discovery lists two calendars.
    client.makeCalendar(d.home, QStringLiteral("青雀日程"), [&](const DavError &e, const DavCalendar &) { made = e; });
    WaitFor([&] { return made.has_value(); });
    ASSERT_TRUE(made && !*made) << made->detail.toStdString();
    d = discover();
    ASSERT_EQ(d.calendars.size(), 2);

    // a full collection address is taken as it is
    client.setAccount({server.calendar(), QString::fromLatin1(RadicaleServer::User), QString::fromLatin1(RadicaleServer::Password)});
    d = discover();
    ASSERT_EQ(d.calendars.size(), 1);
    EXPECT_EQ(d.calendars[0].url, server.calendar());

    // Same address and user with the wrong password: discovery reports Auth.
    client.setAccount({server.base(), QString::fromLatin1(RadicaleServer::User), QStringLiteral("wrong")});
    d = discover();
    EXPECT_EQ(d.error.kind, DavFailure::Auth);
}

} // namespace
