#include "platform/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

struct Utf8Scan {
    int errors = 0;   // invalid or cut-off sequences
    int multi = 0;    // well-formed sequences of two bytes or more
    qsizetype cutAt = -1; // start of a sequence cut off by the end of the bytes
};

// Strict UTF-8 (no overlongs, no surrogates, nothing past U+10FFFF), counting like a
// decoder that replaces each maximal bad part by one replacement character.
Utf8Scan ScanUtf8(const QByteArray &b)
{
    Utf8Scan s;
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData());
    const qsizetype n = b.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF)
            len = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        }
        if (len == 0) {
            ++s.errors;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        bool bad = false;
        for (int k = 1; k < len; ++k, ++j) {
            if (j >= n) {
                s.cutAt = i;
                bad = true;
                break;
            }
            const unsigned char lower = k == 1 ? lo : 0x80;
            const unsigned char upper = k == 1 ? hi : 0xBF;
            if (p[j] < lower || p[j] > upper) {
                bad = true;
                break;
            }
        }
        if (bad) {
            ++s.errors;
            i = j; // the bad part ends where the sequence broke off
            continue;
        }
        ++s.multi;
        i = j;
    }
    return s;
}

QString DecodeWith(QStringConverter::Encoding e, const QByteArray &bytes)
{
    // An initial U+FEFF after the mark is text, not a second mark to drop.
    QStringDecoder dec(e, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return dec.decode(bytes);
}

DecodedText Finish(QString text, TextEncoding enc, const QByteArray &bytes, QByteArray tail = {})
{
    DecodedText d{std::move(text), enc, std::move(tail), true};
    d.lossless = EncodeText(d.text, enc) + d.tail == bytes;
    return d;
}

// UTF-8 after an optional mark: whole, or with a cut-off last sequence kept aside.
DecodedText DecodeUtf8(const QByteArray &bytes, qsizetype mark, TextEncoding enc, const Utf8Scan &scan)
{
    const QByteArray body = bytes.mid(mark);
    if (scan.errors == 1 && scan.cutAt >= 0)
        return Finish(DecodeWith(QStringConverter::Utf8, body.left(scan.cutAt)), enc, bytes, body.mid(scan.cutAt));
    return Finish(DecodeWith(QStringConverter::Utf8, body), enc, bytes);
}

} // namespace

DecodedText DecodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return DecodeUtf8(bytes, 3, TextEncoding::Utf8Bom, ScanUtf8(bytes.mid(3)));
    for (const auto &[mark, enc, conv] :
         {std::tuple{"\xFF\xFE", TextEncoding::Utf16LeBom, QStringConverter::Utf16LE},
          std::tuple{"\xFE\xFF", TextEncoding::Utf16BeBom, QStringConverter::Utf16BE}}) {
        if (!bytes.startsWith(mark))
            continue;
        QByteArray body = bytes.mid(2);
        QByteArray tail;
        if (body.size() % 2) {
            tail = body.right(1);
            body.chop(1);
        }
        return Finish(DecodeWith(conv, body), enc, bytes, tail);
    }
    const Utf8Scan scan = ScanUtf8(bytes);
    if (scan.errors == 0 || (scan.errors == 1 && scan.cutAt >= 0))
        return DecodeUtf8(bytes, 0, TextEncoding::Utf8, scan);
    // A handful of bad bytes among many good multi-byte characters is damaged UTF-8;
    // GB18030 text read as UTF-8 fails on nearly every character instead.
    if (scan.errors <= 8 && scan.multi >= 2 * scan.errors)
        return DecodeUtf8(bytes, 0, TextEncoding::Utf8, scan);
    QStringDecoder gb("GB18030");
    if (!gb.isValid())
        return DecodeUtf8(bytes, 0, TextEncoding::Utf8, scan); // no converter: keep what UTF-8 can read
    const DecodedText g = Finish(gb.decode(bytes), TextEncoding::Gb18030, bytes);
    if (g.lossless)
        return g;
    // Neither reads it whole: show it in the one that loses less.
    const qsizetype gbBad = g.text.count(QChar::ReplacementCharacter);
    return gbBad < scan.errors ? g : DecodeUtf8(bytes, 0, TextEncoding::Utf8, scan);
}

QByteArray EncodeText(const QString &text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8: return text.toUtf8();
    case TextEncoding::Utf8Bom: return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TextEncoding::Utf16LeBom: {
        QStringEncoder enc(QStringEncoder::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(enc.encode(text));
    }
    case TextEncoding::Utf16BeBom: {
        QStringEncoder enc(QStringEncoder::Utf16BE);
        return QByteArray("\xFE\xFF") + QByteArray(enc.encode(text));
    }
    case TextEncoding::Gb18030: {
        QStringEncoder enc("GB18030");
        if (enc.isValid())
            return enc.encode(text);
        return text.toUtf8();
    }
    }
    return text.toUtf8();
}

TWriteResult SaveFileAtomically(const QString &path, const QByteArray &bytes)
{
    return AtomicFile::Write(path, bytes);
}
