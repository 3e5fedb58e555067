/*
 * Turns messages into length-framed bytes and reads them back. A frame is a 4-byte big-endian
 * length, then the type byte, a 4-byte big-endian id and the arguments as one tagged list. Encode
 * writes the body first and patches the length in afterwards. TReader gathers bytes as they
 * arrive, and Next takes whole frames off the front one at a time. The first frame that breaks a
 * limit or does not parse exactly marks the reader broken for good, and after that it keeps no
 * bytes.
 */
#include "webpanels/host/WebHostProtocol.h"

#include <QStringDecoder>
#include <QtEndian>

namespace WebHost {

namespace {

// The forms a value takes on the wire: a tag byte, then
//   'f'/'t'  false/true
//   'i'      a 64-bit integer, big-endian
//   's'      UTF-8 text: 32-bit length, bytes
//   'y'      bytes: 32-bit length, bytes
//   'l'      a list: 32-bit count, values
// Reading is iterative over a known-small depth, and every length is checked against
// the bytes actually left before anything is allocated.
enum : char { False = 'f', True = 't', Int = 'i', Text = 's', Bytes = 'y', List = 'l' };

// Every length and count on the wire takes this form: four bytes, most significant first.
void putU32(QByteArray &out, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

// Returns false for a type with no wire form or a value over a limit; the partly written out is
// then of no use, and Encode throws the whole frame away. depth counts the lists around v, and the
// top-level argument list is at depth 0.
bool putValue(QByteArray &out, const QVariant &v, int depth)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        out.append(v.toBool() ? True : False);
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        out.append(Int);
        char b[8];
        // Every integer type goes out as eight bytes, and the reader always gives it back as a
        // qint64, whatever type was sent.
        qToBigEndian(v.typeId() == QMetaType::ULongLong ? qint64(v.toULongLong()) : v.toLongLong(), b);
        out.append(b, 8);
        return true;
    }
    case QMetaType::QString: {
        const QByteArray utf8 = v.toString().toUtf8();
        // The limit is on UTF-8 bytes, not characters, so a text of CJK characters (three bytes
        // each) reaches it at about a third of the characters.
        if (quint32(utf8.size()) > MaxStringBytes)
            return false;
        out.append(Text);
        putU32(out, quint32(utf8.size()));
        out.append(utf8);
        return true;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        // Encode checks the frame as a whole against MaxFrameBytes again after all values are
        // written.
        if (quint32(bytes.size()) > MaxFrameBytes)
            return false;
        out.append(Bytes);
        putU32(out, quint32(bytes.size()));
        out.append(bytes);
        return true;
    }
    case QMetaType::QVariantList: {
        const QVariantList list = v.toList();
        // With the top list at depth 0, lists at depths 1 to 3 are accepted and one at depth 4 is
        // refused: four levels in all, the same as the reader's open.size() check allows.
        if (depth >= MaxDepth || quint32(list.size()) > MaxListItems)
            return false;
        out.append(List);
        putU32(out, quint32(list.size()));
        for (const QVariant &item : list)
            if (!putValue(out, item, depth + 1))
                return false;
        return true;
    }
    default:
        return false;
    }
}

// Reads big-endian fields from a byte range. Each read first checks that enough bytes are left; on
// short input it returns false and does not move.
class Parser {
public:
    explicit Parser(const QByteArray &bytes) : m_p(bytes.constData()), m_end(bytes.constData() + bytes.size()) {}

    bool u8(quint8 *v)
    {
        if (m_end - m_p < 1)
            return false;
        *v = quint8(*m_p++);
        return true;
    }
    bool u32(quint32 *v)
    {
        if (m_end - m_p < 4)
            return false;
        *v = qFromBigEndian<quint32>(m_p);
        m_p += 4;
        return true;
    }
    bool i64(qint64 *v)
    {
        if (m_end - m_p < 8)
            return false;
        *v = qFromBigEndian<qint64>(m_p);
        m_p += 8;
        return true;
    }
    bool bytes(quint32 size, QByteArray *v)
    {
        // The comparison is done in 64 bits, so a size near 4 GiB cannot wrap and pass.
        if (quint64(m_end - m_p) < size)
            return false;
        *v = QByteArray(m_p, qsizetype(size));
        m_p += size;
        return true;
    }
    bool atEnd() const { return m_p == m_end; }

    // The top level is one list; lists nest no deeper than MaxDepth.
    bool list(QVariantList *out)
    {
        // A list being filled, with the number of its items still to be read.
        struct Open {
            QVariantList items;
            quint32 left;
        };
        quint8 tag = 0;
        quint32 count = 0;
        if (!u8(&tag) || tag != List || !u32(&count) || count > MaxListItems)
            return false;
        std::vector<Open> open;
        open.push_back({{}, count});
        while (true) {
            // The innermost list is complete: it is closed and appended to its parent, or returned
            // when it is the top list.
            if (open.back().left == 0) {
                QVariantList done = std::move(open.back().items);
                open.pop_back();
                if (open.empty()) {
                    *out = std::move(done);
                    return true;
                }
                open.back().items.append(QVariant(std::move(done)));
                continue;
            }
            // The count is spent before the item is read, so a nested list counts as one item of
            // its parent.
            --open.back().left;
            if (!u8(&tag))
                return false;
            switch (tag) {
            case False:
            case True:
                open.back().items.append(tag == True);
                break;
            case Int: {
                qint64 v = 0;
                if (!i64(&v))
                    return false;
                open.back().items.append(v);
                break;
            }
            case Text: {
                quint32 size = 0;
                QByteArray utf8;
                if (!u32(&size) || size > MaxStringBytes || !bytes(size, &utf8))
                    return false;
                // A stateless decoder checked with hasError makes invalid UTF-8 refuse the frame
                // instead of becoming replacement characters; a leading byte-order mark stays in
                // the text as a character.
                QStringDecoder decode(QStringDecoder::Utf8,
                                      QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
                const QString text = decode(utf8);
                if (decode.hasError())
                    return false;
                open.back().items.append(text);
                break;
            }
            case Bytes: {
                quint32 size = 0;
                QByteArray v;
                // No limit of its own: bytes() refuses any size above what is left, and a frame
                // holds at most MaxFrameBytes.
                if (!u32(&size) || !bytes(size, &v))
                    return false;
                open.back().items.append(v);
                break;
            }
            case List:
                if (int(open.size()) >= MaxDepth || !u32(&count) || count > MaxListItems)
                    return false;
                open.push_back({{}, count});
                break;
            default:
                return false;
            }
        }
    }

private:
    const char *m_p;
    const char *m_end;
};

} // namespace

// The length counts everything after itself. Example: no args gives type 1 + id 4 + list tag 1 +
// count 4 = 10, so the frame is 14 bytes.
QByteArray Encode(const TMessage &m)
{
    QByteArray frame(4, '\0');
    frame.append(char(m.type));
    char id[4];
    qToBigEndian(m.id, id);
    frame.append(id, 4);
    if (!putValue(frame, QVariant(m.args), 0) || quint32(frame.size() - 4) > MaxFrameBytes)
        return {};
    qToBigEndian(quint32(frame.size() - 4), frame.data());
    return frame;
}

// After the stream breaks, fed bytes are dropped and nothing builds up.
void TReader::Feed(const QByteArray &bytes)
{
    if (!m_broken)
        m_buf.append(bytes);
}

void TReader::breakStream()
{
    m_broken = true;
    // squeeze also frees the buffer's capacity, which could be close to a whole frame.
    m_buf.clear();
    m_buf.squeeze();
}

bool TReader::Next(TMessage *out)
{
    if (m_broken || m_buf.size() < 4)
        return false;
    const quint32 size = qFromBigEndian<quint32>(m_buf.constData());
    // An oversized header breaks the stream at once, without waiting for the body.
    if (size > MaxFrameBytes) {
        breakStream();
        return false;
    }
    if (quint32(m_buf.size()) < 4 + size)
        return false;
    // A view of the buffer without a copy; it is read only before m_buf is changed by the remove
    // below.
    Parser in(QByteArray::fromRawData(m_buf.constData() + 4, qsizetype(size)));
    TMessage m;
    quint8 type = 0;
    quint32 id = 0;
    // Type 0 is refused, but any other type byte passes here, including values outside TMsg.
    // Trailing bytes after the list break the stream.
    const bool ok = in.u8(&type) && type != 0 && in.u32(&id) && in.list(&m.args) && in.atEnd();
    if (!ok) {
        breakStream();
        return false;
    }
    // The frame leaves the buffer only once it has parsed in full, so a partial frame stays for
    // the next Feed.
    m_buf.remove(0, qsizetype(4 + size));
    m.type = TMsg(type);
    m.id = qint32(id);
    *out = std::move(m);
    return true;
}

} // namespace WebHost
