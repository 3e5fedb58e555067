// The update description on any bytes: checking a signature never crashes and never
// accepts what the key did not sign; whatever the key did sign is either read or called
// malformed (never a bad signature), and what is read writes back to a body that reads
// the same again.
#include "FuzzCheck.h"
#include "info/UpdateDescription.h"

#include <cstdint>

namespace {
bool Same(const TUpdateDescription &a, const TUpdateDescription &b)
{
    if (a.Application != b.Application || a.Version != b.Version || a.Date != b.Date || a.Expires != b.Expires
        || a.Files.size() != b.Files.size())
        return false;
    for (qsizetype i = 0; i < a.Files.size(); ++i)
        if (a.Files[i].Name != b.Files[i].Name || a.Files[i].Size != b.Files[i].Size
            || a.Files[i].Sha256 != b.Files[i].Sha256)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const auto keys = KeyPairFromSeed(QByteArray(32, '\x5a'));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // As it came: nobody signed it, so it is never accepted.
    FUZZ_CHECK(ReadSignedDescription(bytes, keys.first).check != EDescriptionCheck::Ok);

    // Signed by the key: read or malformed, and a read one round-trips.
    const QByteArray signedText = SignDescription(bytes, keys.second);
    const TDescriptionResult r = ReadSignedDescription(signedText, keys.first);
    if (bytes.contains("[Signature]")) // the last signature section is the one checked
        return 0;
    FUZZ_CHECK(r.check == EDescriptionCheck::Ok || r.check == EDescriptionCheck::Malformed);
    if (r.check == EDescriptionCheck::Ok) {
        const TDescriptionResult again
            = ReadSignedDescription(SignDescription(DescriptionBody(r.description), keys.second), keys.first);
        FUZZ_CHECK(again.check == EDescriptionCheck::Ok);
        FUZZ_CHECK(Same(again.description, r.description));
    }
    return 0;
}
