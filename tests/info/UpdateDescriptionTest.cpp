/*
 * Tests the signed update description from end to end. Sample builds a description,
 * DescriptionBody turns it into text, SignDescription signs that text with a secret key, and
 * ReadSignedDescription checks it against a public key and returns a check result with the parsed
 * fields. Each Keys instance makes a new pair from a random seed, so no test depends on a fixed
 * key. The tests cover a round trip of every field, refusal of any bytes the key did not sign,
 * signed content that cannot be used, version comparison, and the size of the built-in key.
 */
#include "info/UpdateDescription.h"

#include <gtest/gtest.h>

namespace {
// A new key pair per instance: the first of the pair goes to ReadSignedDescription as the public
// key, the second to SignDescription as the secret key.
struct Keys {
    QByteArray pk, sk;
    Keys()
    {
        auto p = KeyPairFromSeed(RandomSeed());
        pk = p.first;
        sk = p.second;
    }
};

// One description with every field set and one file entry; the entry's name is stored in mixed
// case, so the lower-case lookup below checks that the match ignores case.
TUpdateDescription Sample()
{
    TUpdateDescription d;
    d.Application = QStringLiteral("青雀日程助手");
    d.Version = QStringLiteral("3.26");
    d.Date = QStringLiteral("2026-12-01 00:00:00");
    d.Expires = QStringLiteral("2026-12-31 00:00:00");
    d.Files.append({QStringLiteral("CorvinaDesktop"), 3, Sha256Of("new")});
    return d;
}
} // namespace

TEST(UpdateDescription, SignedFileReadsBackWithEveryField)
{
    Keys k;
    const QByteArray file = SignDescription(DescriptionBody(Sample()), k.sk);
    const TDescriptionResult r = ReadSignedDescription(file, k.pk);
    ASSERT_EQ(r.check, EDescriptionCheck::Ok);
    EXPECT_EQ(r.description.Application, QStringLiteral("青雀日程助手"));
    EXPECT_EQ(r.description.Version, QStringLiteral("3.26"));
    EXPECT_EQ(r.description.Date, QStringLiteral("2026-12-01 00:00:00"));
    EXPECT_EQ(r.description.Expires, QStringLiteral("2026-12-31 00:00:00"));
    // The times are UTC whatever the machine's zone.
    EXPECT_EQ(DescriptionTime(r.description.Expires), QDateTime(QDate(2026, 12, 31), QTime(0, 0), Qt::UTC));
    // A month of 13 and an empty string both give an invalid time, not a rolled-over or default
    // one.
    EXPECT_FALSE(DescriptionTime(QStringLiteral("2026-13-01 00:00:00")).isValid());
    EXPECT_FALSE(DescriptionTime(QString()).isValid());
    // Looked up as corvinadesktop while stored as CorvinaDesktop: the entry is still found.
    const TUpdateFileEntry *e = r.description.file(QStringLiteral("corvinadesktop"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Size, 3);
    EXPECT_EQ(e->Sha256, Sha256Of("new"));
}

TEST(UpdateDescription, AnythingNotSignedByTheKeyIsRefused)
{
    Keys k, other;
    const QByteArray body = DescriptionBody(Sample());
    const QByteArray good = SignDescription(body, k.sk);
    QByteArray flipped = good;
    // Each altered copy keeps the original signature line, so the signature no longer matches the
    // changed signed text.
    flipped.replace("Version=3.26", "Version=9.26");
    QByteArray hashSwapped = good;
    hashSwapped.replace(Sha256Of("new").toHex(), Sha256Of("evil").toHex());
    QByteArray badSig = good;
    // Adding 8 skips the eight characters of "Ed25519=" and lands on the first character of the
    // signature value; swapping it between '0' and '1' changes it whatever it was.
    const qsizetype sigAt = badSig.indexOf("Ed25519=") + 8;
    badSig[sigAt] = badSig[sigAt] == '0' ? '1' : '0';
    // Text added before the signature is signed text that changed; text after it is never read.
    const QByteArray prepended = "[File2]\nName=evil\nSize=1\nSHA256=" + Sha256Of("x").toHex() + "\n" + good;
    // A second [Signature] section after the first has to give BadSignature as well.
    const QByteArray secondSignature = good + "[Signature]\nEd25519=" + QByteArray(128, '0') + "\n";

    // Unsigned covers bytes with no signature value at all: none, an empty file, or an empty
    // value. Any signature value that does not verify gives BadSignature, including one that is
    // too short and an empty public key.
    const struct {
        const char *what;
        QByteArray bytes;
        QByteArray key;
        EDescriptionCheck expected;
    } cases[] = {
        {"no signature", body, k.pk, EDescriptionCheck::Unsigned},
        {"empty file", QByteArray(), k.pk, EDescriptionCheck::Unsigned},
        {"empty signature", body + "[Signature]\nEd25519=\n", k.pk, EDescriptionCheck::Unsigned},
        {"version changed", flipped, k.pk, EDescriptionCheck::BadSignature},
        {"hash changed", hashSwapped, k.pk, EDescriptionCheck::BadSignature},
        {"signature changed", badSig, k.pk, EDescriptionCheck::BadSignature},
        {"signature too short", body + "[Signature]\nEd25519=abcd\n", k.pk, EDescriptionCheck::BadSignature},
        {"another key", good, other.pk, EDescriptionCheck::BadSignature},
        {"no key built in", good, QByteArray(), EDescriptionCheck::BadSignature},
        {"section put in front", prepended, k.pk, EDescriptionCheck::BadSignature},
        {"a second signature section", secondSignature, k.pk, EDescriptionCheck::BadSignature},
    };
    // The case label goes into the failure message, so a failing row can be named.
    for (const auto &c : cases)
        EXPECT_EQ(ReadSignedDescription(c.bytes, c.key).check, c.expected) << c.what;
}

// Every body here is signed with the matching key, so the signature verifies, yet its content
// cannot be used; these give Malformed, not a signature result.
TEST(UpdateDescription, SignedButUnusableContentIsMalformed)
{
    Keys k;
    const QByteArray hash = Sha256Of("x").toHex();
    // Each body breaks one rule: a missing version, a version that is not a number, a key outside
    // any section, a file name that holds a path, a negative size, a hash that is not a full
    // SHA-256 hex string, and a section header without its closing bracket.
    const QByteArray bodies[] = {
        "[Update]\nApplication=a\n",                                         // no version
        "[Update]\nVersion=3.2x\n",                                          // not a number
        "Version=3.26\n",                                                    // key outside a section
        "[Update]\nVersion=3.26\n[File1]\nName=../x\nSize=1\nSHA256=" + hash + "\n", // a path, not a name
        "[Update]\nVersion=3.26\n[File1]\nName=a/b\nSize=1\nSHA256=" + hash + "\n",
        "[Update]\nVersion=3.26\n[File1]\nName=x\nSize=-1\nSHA256=" + hash + "\n",
        "[Update]\nVersion=3.26\n[File1]\nName=x\nSize=1\nSHA256=abc\n",
        "[Files\nName=x\n",
    };
    for (const QByteArray &b : bodies)
        EXPECT_EQ(ReadSignedDescription(SignDescription(b, k.sk), k.pk).check, EDescriptionCheck::Malformed)
            << b.constData();
}

TEST(UpdateDescription, VersionsCompareByNumberPartByPart)
{
    const struct {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"3.26", "3.25", 1},    {"3.25", "3.25", 0}, {"3.25.0.0", "3.25", 0}, {"3.9", "3.25", -1},
        {"4", "3.99.9", 1},     {"3.25.0.1", "3.25", 1}, {"3.25", "0.0.0.0", 1}, {"abc", "0", 0},
        {"", "0.0.0.0", 0},
    };
    for (const auto &c : cases) {
        const int r = CompareVersionNumbers(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        // Only the sign of the result is checked. (r > 0) - (r < 0) maps any positive value to 1
        // and any negative value to -1; for example, r = 7 gives 1 - 0 = 1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(UpdateDescription, BuiltInKeyIsAnEd25519PublicKey)
{
    // An Ed25519 public key is 32 bytes long.
    EXPECT_EQ(BuiltInUpdatePublicKey().size(), 32);
}
