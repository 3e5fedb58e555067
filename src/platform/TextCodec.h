#pragma once
// Reading and writing user text files in the encoding they came in.
#include "platform/AtomicFile.h"

#include <QByteArray>
#include <QString>

enum class TextEncoding { Utf8, Utf8Bom, Utf16LeBom, Utf16BeBom, Gb18030 };

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
    // Bytes after the text that are no whole character (a cut-off UTF-8 sequence at the
    // very end, the odd last byte of UTF-16): kept as they came, written back after the text.
    QByteArray tail;
    // EncodeText(text, encoding) + tail gives back the very bytes that were read. When false
    // the text shows replacement characters, and writing it back would lose the original.
    bool lossless = true;
};

// Byte-order mark first; then UTF-8 when the bytes are valid UTF-8 or nearly so (a
// sequence cut off at the very end, or a handful of stray bytes in otherwise good UTF-8);
// else GB18030 (the Chinese ANSI code page of files carried over from Windows).
DecodedText DecodeText(const QByteArray &bytes);
QByteArray EncodeText(const QString &text, TextEncoding encoding);
// Writes atomically (a crash, a full disk or any failed write leaves the old file); creates the folder.
TWriteResult SaveFileAtomically(const QString &path, const QByteArray &bytes);
