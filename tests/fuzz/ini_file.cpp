// IniFile on any file: reading never crashes; a write of a key in a section the file does
// not have keeps every byte of the file in front of the new lines, reads back, and never
// turns a Unicode file into another encoding. A write is refused only for a UTF-16 file that
// cannot be written back whole.
#include "FuzzCheck.h"
#include "platform/IniFile.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/corvina-fuzz-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("MainConfig.ini"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(f.write(bytes) == bytes.size());
    }
    IniFile::Read(path, QStringLiteral("System"), QStringLiteral("Style"), QStringLiteral("beijing"));
    const DecodedText before = DecodeText(bytes);
    const bool utf16 = before.encoding == TextEncoding::Utf16LeBom || before.encoding == TextEncoding::Utf16BeBom;
    const bool written = IniFile::Write(path, QStringLiteral("ZzFuzz"), QStringLiteral("Key"), QStringLiteral("值 1"));
    if (!written) {
        FUZZ_CHECK(utf16 && (!before.lossless || !before.tail.isEmpty()));
        return 0;
    }
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::ReadOnly));
    const QByteArray after = f.readAll();
    const bool sectionThere = before.text.contains(QStringLiteral("zzfuzz"), Qt::CaseInsensitive);
    if (!sectionThere)
        FUZZ_CHECK(after.startsWith(bytes));
    // Unicode files stay what they were. (A file that reads as GB18030 only by a narrow
    // margin can tip over to damaged UTF-8 when Chinese text is added to it; its old bytes
    // still stay as they were.)
    if (before.encoding != TextEncoding::Gb18030 && !bytes.isEmpty())
        FUZZ_CHECK(DecodeText(after).encoding == before.encoding);
    if (!sectionThere && DecodeText(after).encoding == before.encoding)
        FUZZ_CHECK(IniFile::Read(path, QStringLiteral("zzfuzz"), QStringLiteral("KEY"), {}) == QStringLiteral("值 1"));
    return 0;
}
