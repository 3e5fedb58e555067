#pragma once
// A tiny HTTP server on 127.0.0.1 that answers every request with what the test's
// handler returns: bad XML, oversized bodies, redirects, broken calendars.
#include <QByteArray>
#include <QTcpServer>
#include <QUrl>
#include <functional>

struct FakeRequest {
    QByteArray method, path, body;
    QByteArray header(const QByteArray &name) const;
    QList<QPair<QByteArray, QByteArray>> headers;
};

class FakeDavServer : public QObject {
    Q_OBJECT
public:
    // The whole raw HTTP answer for a request.
    using Handler = std::function<QByteArray(const FakeRequest &)>;
    explicit FakeDavServer(Handler handler);
    QUrl url(const QString &path = QStringLiteral("/cal/")) const;
    int requests() const { return m_requests; }
    // An answer with status line, headers and body (Content-Length set).
    static QByteArray answer(int status, const QByteArray &body, const QByteArray &headers = {});

private:
    QTcpServer m_server;
    Handler m_handler;
    int m_requests = 0;
};
