// The web host protocol on any bytes, as either side reads what the other sent: reading
// never crashes nor holds more than the frame limit; every message read writes back to
// exactly the frame it came from; once the stream is broken nothing more comes out.
#include "FuzzCheck.h"
#include "webpanels/host/WebHostProtocol.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace WebHost;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // whole, and in two pieces split where the input's first byte says
    const qsizetype cut = bytes.isEmpty() ? 0 : qsizetype(quint8(bytes[0])) % (bytes.size() + 1);
    for (const auto &pieces : {QList<QByteArray>{bytes}, QList<QByteArray>{bytes.left(cut), bytes.mid(cut)}}) {
        TReader r;
        QByteArray rewritten;
        for (const QByteArray &piece : pieces) {
            r.Feed(piece);
            TMessage m;
            while (r.Next(&m)) {
                const QByteArray frame = Encode(m);
                FUZZ_CHECK(!frame.isEmpty());
                rewritten += frame;
            }
        }
        // what was read is the input's start, byte for byte
        FUZZ_CHECK(bytes.startsWith(rewritten));
        if (r.Broken()) {
            r.Feed(Encode({TMsg::End, 0, {}}));
            TMessage m;
            FUZZ_CHECK(!r.Next(&m));
        }
    }
    return 0;
}
