/*
 * Serves canned HTTP answers on a loopback port that the system picks. The constructor listens and
 * hooks each new socket to answer, which collects the request until its header ends, counts it by
 * path and writes the reply of the matching route. A route can reply in full, drip one byte per
 * timer tick, send half and then hold the connection open, or send half and abort; an unknown path
 * gets a 404. ClosedPort hands out a port that was free a moment ago, for a refused connection.
 */
#include "TestHttpServer.h"

#include <QTcpSocket>
#include <QTimer>
#include <stdexcept>

TestHttpServer::TestHttpServer()
{
    // Port 0 lets the system choose a free port; port() and url() report it.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("cannot listen on 127.0.0.1");
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = m_server.nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, s, [this, s] { answer(s); });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

QUrl TestHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void TestHttpServer::answer(QTcpSocket *s)
{
    // A request can arrive over several readyRead calls, so the bytes received so far are kept on
    // the socket until the blank line ending the header appears.
    QByteArray request = s->property("request").toByteArray() + s->readAll();
    s->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return;
    const QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
    // The request is counted before the route lookup, so requests for unserved paths count too.
    ++m_hits[path];
    const auto it = m_routes.constFind(path);
    if (it == m_routes.constEnd()) {
        s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
        s->disconnectFromHost();
        return;
    }
    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
             + QByteArray::number(it->body.size()) + "\r\n" + (it->header.isEmpty() ? QByteArray() : it->header + "\r\n")
             + "Connection: close\r\n\r\n");
    if (it->dripMs > 0) {
        // The timer is a child of the socket and goes away with it; the position of the next byte
        // lives in the timer's own property.
        auto *drip = new QTimer(s);
        drip->setProperty("at", 0);
        const QByteArray body = it->body;
        QObject::connect(drip, &QTimer::timeout, s, [s, drip, body] {
            const int at = drip->property("at").toInt();
            if (at >= body.size())
                return drip->stop();
            s->write(body.mid(at, 1));
            drip->setProperty("at", at + 1);
        });
        drip->start(it->dripMs);
        return;
    }
    if (it->stalled) {
        s->write(it->body.left(it->body.size() / 2));
        return;
    }
    if (it->broken) {
        s->write(it->body.left(it->body.size() / 2));
        s->flush();
        s->abort();
        return;
    }
    s->write(it->body);
    s->disconnectFromHost();
}

quint16 ClosedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
