/*
 * Runs a loopback HTTP server whose every answer is the raw bytes the test's handler returns. Each
 * accepted socket gets its own heap buffer that collects incoming bytes and is freed when the
 * socket is destroyed, which follows a disconnect. The readyRead handler cuts one complete request
 * at a time from the front of that buffer: first the header block, then a body of Content-Length
 * bytes. Several requests arriving in one read are therefore all answered, and a partial request
 * waits for more data. answer() builds a response for the handler to return, and url() points at
 * the port the system chose.
 */
#include "FakeDavServer.h"

#include <QTcpSocket>

// Linear, case-insensitive search in which the first match wins; an absent header returns an empty
// array, the same as a header with an empty value.
QByteArray FakeRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

FakeDavServer::FakeDavServer(Handler handler) : m_handler(std::move(handler))
{
    // Port 0 lets the system choose a free port; url() reads it back through serverPort().
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several pending sockets, so all of them are
        // drained here.
        while (QTcpSocket *s = m_server.nextPendingConnection()) {
            auto *buffer = new QByteArray;
            connect(s, &QObject::destroyed, [buffer] { delete buffer; });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
                *buffer += s->readAll();
                for (;;) {
                    // Nothing is parsed until the blank line that ends the headers has arrived.
                    const int end = int(buffer->indexOf("\r\n\r\n"));
                    if (end < 0)
                        return;
                    FakeRequest req;
                    // Splitting on '\n' leaves a '\r' on each line; the trimmed() calls below
                    // remove it.
                    const QList<QByteArray> lines = buffer->left(end).split('\n');
                    // For "GET /cal/ HTTP/1.1" this gives method GET and path /cal/; a part that
                    // is missing becomes empty through value().
                    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                    req.method = first.value(0);
                    req.path = first.value(1);
                    qsizetype length = 0;
                    for (int i = 1; i < lines.size(); ++i) {
                        const int colon = int(lines[i].indexOf(':'));
                        if (colon < 0)
                            continue;
                        const QByteArray name = lines[i].left(colon).trimmed(), value = lines[i].mid(colon + 1).trimmed();
                        req.headers << qMakePair(name, value);
                        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                            length = value.toLongLong();
                    }
                    // The body is incomplete, so the handler waits for more data and parses the
                    // headers again on the next read. For example, end 100 with length 20 needs at
                    // least 124 buffered bytes.
                    if (buffer->size() < end + 4 + length)
                        return;
                    req.body = buffer->mid(end + 4, length);
                    // Only the consumed bytes are removed, so a following pipelined request stays
                    // at the front for the next loop round.
                    buffer->remove(0, end + 4 + length);
                    ++m_requests;
                    s->write(m_handler(req));
                }
            });
        }
    });
}

QUrl FakeDavServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

QByteArray FakeDavServer::answer(int status, const QByteArray &body, const QByteArray &headers)
{
    // The reason phrase is always "X". Each extra header must end in "\r\n", because only one more
    // "\r\n" closes the block. For example, answer(404, "no") gives "HTTP/1.1 404
    // X\r\nContent-Length: 2\r\n\r\nno".
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\n" + headers + "\r\n" + body;
}
