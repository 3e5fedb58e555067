// DecodeText on any bytes: never crashes; whatever it reads without loss encodes back to
// the very same bytes; and reading that text again gives the same text and encoding.
#include "FuzzCheck.h"
#include "platform/TextCodec.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const DecodedText d = DecodeText(bytes);
    const QByteArray again = EncodeText(d.text, d.encoding) + d.tail;
    if (d.lossless) {
        FUZZ_CHECK(again == bytes);
        const DecodedText d2 = DecodeText(again);
        FUZZ_CHECK(d2.text == d.text && d2.encoding == d.encoding && d2.tail == d.tail && d2.lossless);
    } else {
        FUZZ_CHECK(again != bytes);
    }
    // A mark is never doubled: encoding puts exactly the one mark its encoding has in front.
    if (d.encoding == TextEncoding::Utf8Bom)
        FUZZ_CHECK(EncodeText(QString(), d.encoding) == QByteArray("\xEF\xBB\xBF"));
    return 0;
}
