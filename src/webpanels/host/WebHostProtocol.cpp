#include "webpanels/host/WebHostProtocol.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace WebHost {

QByteArray Encode(const TMessage &m)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << quint8(m.type) << m.id << m.args;
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), frame.data());
    return frame + payload;
}

void TReader::Feed(const QByteArray &bytes)
{
    if (!m_broken)
        m_buf.append(bytes);
}

bool TReader::Next(TMessage *out)
{
    if (m_broken || m_buf.size() < 4)
        return false;
    const quint32 size = qFromBigEndian<quint32>(m_buf.constData());
    if (size > MaxFrameBytes) {
        m_broken = true;
        m_buf.clear();
        return false;
    }
    if (quint32(m_buf.size()) < 4 + size)
        return false;
    QDataStream in(m_buf.mid(4, int(size)));
    in.setVersion(QDataStream::Qt_6_4);
    quint8 type = 0;
    TMessage m;
    in >> type >> m.id >> m.args;
    m_buf.remove(0, int(4 + size));
    if (in.status() != QDataStream::Ok || type == 0) {
        m_broken = true;
        m_buf.clear();
        return false;
    }
    m.type = TMsg(type);
    *out = m;
    return true;
}

} // namespace WebHost
