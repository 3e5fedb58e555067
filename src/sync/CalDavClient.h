#pragma once
// A small CalDAV client over QNetworkAccessManager. Every call returns at once and
// answers once, later, through its callback on the calling thread: nothing here
// waits in a nested event loop.
//
// What it refuses: plain http to any host but this machine unless the account allows
// it (the settings ask "不安全的连接" first); a redirect to another host, scheme or port;
// an answer larger than maxAnswerBytes; certificate errors (reported with the
// certificate's complaint, never ignored). Each failure carries a Chinese reason for
// the user ("同步失败：<原因>") and the raw text as detail.
#include "sync/DavXml.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVector>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

struct DavAccount {
    QUrl url;          // the server, a principal, or a full calendar collection address
    QString user;
    QString password;
    bool insecureAllowed = false; // plain http to another host, after the user confirmed it
};

enum class DavFailure { None, Auth, Forbidden, NotFound, Unreachable, Timeout, Malformed, TooLarge, Redirect,
                        Certificate, Insecure, Server, Database };

struct DavError {
    DavFailure kind = DavFailure::None;
    int status = 0;   // HTTP status when there was one
    QString detail;   // the raw text (Qt's or the server's), for a detail line or a log
    explicit operator bool() const { return kind != DavFailure::None; }
    // The reason in Chinese, e.g. "用户名或密码错误".
    QString reason() const;
    // "同步失败：<原因>"
    QString text() const { return QStringLiteral("同步失败：") + reason(); }
};

struct DavAnswer {
    DavError error;  // transport or refused answer; HTTP statuses are left to the caller
    int status = 0;
    QByteArray body;
    QByteArray etag; // ETag header, quotes kept
    QUrl url;        // the address asked
};

struct DavCalendar {
    QUrl url;
    QString name;
    bool syncCollection = false; // the server offers the sync-collection report here
};

struct DavDiscovery {
    DavError error;
    QUrl home;                    // calendar-home-set (where 新建日历 makes one); empty when unknown
    QVector<DavCalendar> calendars;
};

class CalDavClient : public QObject {
    Q_OBJECT
public:
    explicit CalDavClient(QObject *parent = nullptr);
    ~CalDavClient() override;

    void setAccount(const DavAccount &account) { m_account = account; }
    const DavAccount &account() const { return m_account; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    void setMaxAnswerBytes(qint64 bytes) { m_maxAnswer = bytes; }
    qint64 maxAnswerBytes() const { return m_maxAnswer; }
    // Requests sent since the client was made (a test and the benchmark count them).
    int requestsSent() const { return m_sent; }
    // Requests not yet answered.
    int pending() const { return m_pending; }

    using Done = std::function<void(const DavAnswer &)>;
    using Listed = std::function<void(const DavAnswer &, const Dav::MultiStatus &)>;

    // The address is checked against the rules above before anything is sent; a
    // refused one answers (later) with the error.
    void send(const QByteArray &method, const QUrl &url, const QByteArray &body,
              const QList<QPair<QByteArray, QByteArray>> &headers, Done done);
    // PROPFIND / REPORT, the answer read as multistatus (a 207 that does not read is
    // Malformed; any status but 207 is left to the caller with an empty MultiStatus).
    void propfind(const QUrl &url, int depth, const QByteArray &body, Listed done);
    void report(const QUrl &url, int depth, const QByteArray &body, Listed done);

    // The calendars of the account: the address itself when it is a calendar, else
    // through current-user-principal and calendar-home-set.
    void discover(std::function<void(const DavDiscovery &)> done);
    // MKCALENDAR of home + a fresh folder name; answers the new calendar.
    void makeCalendar(const QUrl &home, const QString &displayName,
                      std::function<void(const DavError &, const DavCalendar &)> done);

    // Whether the address may be used at all (scheme, host); an error says why not.
    DavError checkAddress(const QUrl &url) const;
    static bool isLocalHost(const QString &host);

private:
    void listing(const QByteArray &method, const QUrl &url, int depth, const QByteArray &body, Listed done);
    void finished(QNetworkReply *reply, const Done &done);
    void discoverAt(const QUrl &url, int step, std::function<void(const DavDiscovery &)> done);
    void listHome(const QUrl &home, std::function<void(const DavDiscovery &)> done);

    QNetworkAccessManager *m_net;
    DavAccount m_account;
    int m_timeoutMs = 30000;
    qint64 m_maxAnswer = 32 * 1024 * 1024;
    int m_sent = 0;
    int m_pending = 0;
};

// An HTTP status the caller did not expect, as an error.
DavError HttpError(int status, const QByteArray &body);
