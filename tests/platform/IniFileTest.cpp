/*
 * Checks IniFile reading and writing on Config/MainConfig.ini inside a TestProgramDir, and
 * DecodeText, which decides a byte string's encoding. Read returns the given default when the
 * file, section or key is missing. Write changes or adds one key and keeps the file's encoding,
 * line breaks and other lines. DecodeText reports the encoding, whether anything was lost, and a
 * tail of incomplete trailing bytes; EncodeText plus that tail must give back the input whenever
 * nothing was lost.
 */
#include "platform/IniFile.h"
#include "platform/TextCodec.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {
const QString rel = QStringLiteral("Config/MainConfig.ini");
}

TEST(IniFile, ReadsCaseInsensitivelyFirstDuplicateWinsAndNeverCreates)
{
    TestProgramDir dir;
    const QString path = dir.file(rel);
    EXPECT_EQ(IniFile::Read(path, QStringLiteral("System"), QStringLiteral("Autorun"), QStringLiteral("1")),
              QStringLiteral("1"));
    EXPECT_FALSE(QFile::exists(path)) << "reading must not create the file";

    // The file mixes case in section and key names, pads a value with spaces, repeats a key, and
    // repeats the [System] section. The cases show which of each is used.
    dir.writeFile(rel, "; comment\r\n[system]\r\n  CLOCKTYPE = 1 \r\nclocktype=0\r\n[Music]\r\nClockMusic=\r\n"
                       "[System]\r\nStyle=WLM\r\n");
    struct Case {
        const char *section, *key, *def, *want;
    } cases[] = {
        {"SYSTEM", "clockType", "x", "1"},  // names without regard to case, value trimmed, first key wins
        {"Music", "ClockMusic", "x", ""},    // present but empty
        {"Music", "OffMusic", "dflt", "dflt"},
        {"Nope", "Style", "dflt", "dflt"},
        {"System", "Style", "dflt", "dflt"}, // only the first [System] section counts
    };
    for (const Case &c : cases)
        EXPECT_EQ(IniFile::Read(path, QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                                QString::fromLatin1(c.def)),
                  QString::fromLatin1(c.want))
            << c.section << "/" << c.key;
}

TEST(IniFile, WriteChangesOnlyItsLineAndCreatesWhatIsMissing)
{
    TestProgramDir dir;
    const QString path = dir.file(rel);
    // A new file is written with CRLF breaks.
    ASSERT_TRUE(IniFile::Write(path, QStringLiteral("System"), QStringLiteral("Autorun"), QStringLiteral("0")));
    EXPECT_EQ(dir.readFile(rel), QByteArray("[System]\r\nAutorun=0\r\n"));

    // This file uses bare line feeds, and the key is spelled AutoRun with spaces around the equals
    // sign.
    dir.writeFile(rel, "; keep me\n[System]\nAutoRun = 1\n# and me\n\n[Url]\nmianweb=http://x\n");
    ASSERT_TRUE(IniFile::Write(path, QStringLiteral("system"), QStringLiteral("autorun"), QStringLiteral("0")));
    ASSERT_TRUE(IniFile::Write(path, QStringLiteral("System"), QStringLiteral("Style"), QStringLiteral("WMP11")));
    ASSERT_TRUE(IniFile::Write(path, QStringLiteral("Today"), QStringLiteral("skin"), QStringLiteral("3")));
    // The changed line keeps the file's spelling AutoRun but loses the spaces. Style goes after
    // the comment that ends the section, before the blank line. Today, a new section, goes at the
    // end, and the line feeds stay bare.
    EXPECT_EQ(dir.readFile(rel), QByteArray("; keep me\n[System]\nAutoRun=0\n# and me\nStyle=WMP11\n\n[Url]\n"
                                            "mianweb=http://x\n[Today]\nskin=3\n"));
}

TEST(IniFile, KeepsTheEncodingItFound)
{
    TestProgramDir dir;
    const QString path = dir.file(rel);
    const QString chinese = QStringLiteral("D:/音乐/闹钟.wav");
    QStringEncoder gb("GB18030");
    struct Case {
        const char *name;
        QByteArray prefix;
        TextEncoding enc;
    } cases[] = {
        {"utf8", {}, TextEncoding::Utf8},
        {"utf8 bom", {}, TextEncoding::Utf8Bom}, // EncodeText writes the mark itself
        {"gb18030", {}, TextEncoding::Gb18030},
        {"utf16 bom", {}, TextEncoding::Utf16LeBom},
    };
    for (const Case &c : cases) {
        const QString body = QStringLiteral("[Music]\r\nClockMusic=") + chinese + QStringLiteral("\r\n");
        // Each case writes the same body in another encoding. After Write, decoding must report
        // that encoding again and show the new key appended with CRLF.
        dir.writeFile(rel, c.prefix + EncodeText(body, c.enc));
        EXPECT_EQ(IniFile::Read(path, QStringLiteral("Music"), QStringLiteral("ClockMusic"), {}), chinese) << c.name;
        ASSERT_TRUE(IniFile::Write(path, QStringLiteral("Music"), QStringLiteral("OffMusic"), QStringLiteral("关机.wav")));
        const DecodedText back = DecodeText(dir.readFile(rel));
        EXPECT_EQ(back.encoding, c.enc) << c.name;
        EXPECT_EQ(back.text, body + QStringLiteral("OffMusic=关机.wav\r\n")) << c.name;
    }
}

TEST(IniFile, BadFilesGiveDefaultsWithoutHarm)
{
    TestProgramDir dir;
    const QString path = dir.file(rel);
    QByteArray garbage;
    // These are 70000 generated bytes that are not an INI file; reading them must just give the
    // default.
    for (int i = 0; i < 70000; ++i)
        garbage += char((i * 7919) & 0xff);
    dir.writeFile(rel, garbage);
    EXPECT_EQ(IniFile::Read(path, QStringLiteral("System"), QStringLiteral("Closetype"), QStringLiteral("0")),
              QStringLiteral("0"));
    // A one-mebibyte line before the key must not stop the key after it from being found.
    dir.writeFile(rel, "[System]\n" + QByteArray(1 << 20, 'x') + "\nClosetype=1\n");
    EXPECT_EQ(IniFile::Read(path, QStringLiteral("System"), QStringLiteral("Closetype"), QStringLiteral("0")),
              QStringLiteral("1"));
    // A value cannot smuggle in a line (and so a key) of its own.
    ASSERT_TRUE(IniFile::Write(path, QStringLiteral("Music"), QStringLiteral("ClockMusic"),
                               QStringLiteral("a\r\n[System]\r\nClosetype=0")));
    // The CR and LF inside the value do not become lines of their own, so Closetype still reads as
    // 1.
    EXPECT_EQ(IniFile::Read(path, QStringLiteral("System"), QStringLiteral("Closetype"), QStringLiteral("0")),
              QStringLiteral("1"));
}

TEST(TextCodec, DecidesByWhatTheTextIsNearlyValidInAndRoundTripsWhatItAccepts)
{
    const QByteArray chinese = QStringLiteral("今日日程：开会，写报告，买菜。").toUtf8();
    QStringEncoder gbEnc("GB18030");
    const QByteArray gb = gbEnc.encode(QStringLiteral("今日日程：开会，写报告，买菜。"));
    struct Case {
        const char *what;
        QByteArray bytes;
        TextEncoding enc;
        bool lossless;
        // tail holds bytes at the end that do not yet form a whole character. They are left out of
        // text and added back in the round trip below.
        QByteArray tail;
    } cases[] = {
        {"plain UTF-8", chinese, TextEncoding::Utf8, true, {}},
        {"UTF-8 cut off in its last character", chinese + "\xE6\x96", TextEncoding::Utf8, true, "\xE6\x96"},
        {"UTF-8 with a stray byte inside", chinese.left(9) + "\xE6" + chinese.mid(9), TextEncoding::Utf8, false, {}},
        {"UTF-8 with a cut sequence inside", chinese.left(10) + "x" + chinese.mid(11), TextEncoding::Utf8, false, {}},
        {"GB18030", gb, TextEncoding::Gb18030, true, {}},
        {"GB18030, a single character", gbEnc.encode(QStringLiteral("音")), TextEncoding::Gb18030, true, {}},
        {"UTF-8 mark", "\xEF\xBB\xBF" + chinese, TextEncoding::Utf8Bom, true, {}},
        {"two UTF-8 marks stay two", "\xEF\xBB\xBF\xEF\xBB\xBF" "a", TextEncoding::Utf8Bom, true, {}},
        {"UTF-8 mark, cut off at the end", "\xEF\xBB\xBF" + chinese + "\xE6", TextEncoding::Utf8Bom, true, "\xE6"},
        {"UTF-16 LE with an odd last byte", QByteArray("\xFF\xFE" "a\0b\0", 6) + "c", TextEncoding::Utf16LeBom, true, "c"},
        {"UTF-16 BE", QByteArray("\xFE\xFF\0a\0b", 6), TextEncoding::Utf16BeBom, true, {}},
        {"UTF-16 LE, two marks", QByteArray("\xFF\xFE\xFF\xFE" "a\0", 6), TextEncoding::Utf16LeBom, true, {}},
        {"UTF-16 LE, a lone surrogate (kept as it is)", QByteArray("\xFF\xFE\x00\xD8" "a\0", 6), TextEncoding::Utf16LeBom, true, {}},
        {"empty", {}, TextEncoding::Utf8, true, {}},
    };
    // A stray byte or a cut sequence inside the text makes the result lossy but keeps it UTF-8. A
    // second byte-order mark and a lone surrogate are kept as text, and empty input counts as
    // lossless UTF-8.
    for (const Case &c : cases) {
        const DecodedText d = DecodeText(c.bytes);
        EXPECT_EQ(d.encoding, c.enc) << c.what;
        EXPECT_EQ(d.lossless, c.lossless) << c.what;
        EXPECT_EQ(d.tail, c.tail) << c.what;
        if (d.lossless)
            EXPECT_EQ(EncodeText(d.text, d.encoding) + d.tail, c.bytes) << c.what;
        else
            EXPECT_TRUE(d.text.contains(QChar::ReplacementCharacter)) << c.what;
    }
    // The damaged UTF-8 text is still read as itself, not as another script.
    EXPECT_TRUE(DecodeText(chinese.left(9) + "\xE6" + chinese.mid(9)).text.startsWith(QStringLiteral("今日日")));
}

TEST(IniFile, StrayBytesNeverChangeTheFilesEncodingOrItsOtherLines)
{
    TestProgramDir dir;
    const QString path = dir.file(rel);
    const QByteArray music = QStringLiteral("ClockMusic=D:/音乐/闹钟.wav\r\n").toUtf8();
    struct Case {
        const char *what;
        QByteArray file;
    } cases[] = {
        {"a cut-off sequence at the very end", "[Music]\r\n" + music + "; 备注\xE6\x96"},
        {"a stray byte in a comment", "; \xFF comment\r\n[Music]\r\n" + music},
        {"a stray byte in another key", "[Music]\r\n" + music + "OffMusic=D:/\xE9\x9F/x.wav\r\n"},
    };
    // Each file is UTF-8 with one damaged spot: a cut sequence at the end, a bad byte in a
    // comment, or a bad byte in another key's value.
    for (const Case &c : cases) {
        dir.writeFile(rel, c.file);
        EXPECT_EQ(IniFile::Read(path, QStringLiteral("Music"), QStringLiteral("ClockMusic"), {}),
                  QStringLiteral("D:/音乐/闹钟.wav"))
            << c.what;
        ASSERT_TRUE(IniFile::Write(path, QStringLiteral("System"), QStringLiteral("Style"), QStringLiteral("天空")))
            << c.what;
        const QByteArray after = dir.readFile(rel);
        // The old bytes first, untouched; the new lines in UTF-8.
        EXPECT_TRUE(after.startsWith(c.file)) << c.what;
        EXPECT_TRUE(after.endsWith(QStringLiteral("[System]\r\nStyle=天空\r\n").toUtf8())) << c.what;
        EXPECT_FALSE(after.contains("\xEF\xBF\xBD")) << c.what; // never a replacement character
        EXPECT_EQ(IniFile::Read(path, QStringLiteral("System"), QStringLiteral("Style"), {}), QStringLiteral("天空"))
            << c.what;
    }
    // Changing a key inside the damaged file touches that one line only.
    dir.writeFile(rel, "; \xFF comment\r\n[Music]\r\n" + music + "OffMusic=x\r\n");
    // Here the key already exists, so only its line is replaced, and the bad byte in the comment
    // is left as it was.
    ASSERT_TRUE(IniFile::Write(path, QStringLiteral("Music"), QStringLiteral("OffMusic"), QStringLiteral("关机.wav")));
    EXPECT_EQ(dir.readFile(rel), "; \xFF comment\r\n[Music]\r\n" + music + QStringLiteral("OffMusic=关机.wav\r\n").toUtf8());
}
