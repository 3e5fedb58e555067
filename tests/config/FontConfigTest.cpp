/*
 * Tests the font settings helpers: reading and writing Config/FontConfig.ini below a folder,
 * turning style lists into flags and back, and packing red, green and blue into one number.
 */
#include "config/FontConfig.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(FontConfig, KeysMatchWithoutRegardToCaseAndMissingIsEmpty)
{
    TestProgramDir dir;
    // With no file yet, a read gives an empty string.
    EXPECT_EQ(ReadFontConfig(dir.path(), QStringLiteral("Title"), QStringLiteral("font-size")), QString());
    ASSERT_TRUE(WriteFontConfig(dir.path(), QStringLiteral("Title"), QStringLiteral("Font-size"), QStringLiteral("12")));
    ASSERT_TRUE(WriteFontConfig(dir.path(), QStringLiteral("Title"), QStringLiteral("Font-name"), QStringLiteral("黑体")));
    // Section and key differ from the first write only in case, so the existing entry is updated
    // and keeps its first spelling and place, as the whole-file check below shows.
    ASSERT_TRUE(WriteFontConfig(dir.path(), QStringLiteral("title"), QStringLiteral("font-size"), QStringLiteral("14")));
    EXPECT_EQ(ReadFontConfig(dir.path(), QStringLiteral("TITLE"), QStringLiteral("font-size")), QStringLiteral("14"));
    EXPECT_EQ(ReadFontConfig(dir.path(), QStringLiteral("Title"), QStringLiteral("font-name")), QStringLiteral("黑体"));
    EXPECT_EQ(ReadFontConfig(dir.path(), QStringLiteral("Height"), QStringLiteral("Formh")), QString());
    const QString file = QString::fromUtf8(dir.readFile(QStringLiteral("Config/FontConfig.ini")));
    // The file is written with CRLF line endings and the text stored as UTF-8.
    EXPECT_EQ(file, QStringLiteral("[Title]\r\nFont-size=14\r\nFont-name=黑体\r\n"));
}

TEST(FontConfig, StyleNamesAreFoundAnywhereAndWrittenAll)
{
    struct Case {
        const char *value;
        // The flags are in the order bold, italic, underline, strikeout. Names are found as
        // substrings with or without separators, and a word without the fs prefix matches nothing.
        FontStyles styles;
    } cases[] = {
        {"", {}},
        {"fsBold", {true, false, false, false}},
        {"fsItalic,fsBold", {true, true, false, false}},
        {"[fsBold, fsItalic, fsUnderline, fsStrikeOut]", {true, true, true, true}},
        {"fsUnderlinefsStrikeOut", {false, false, true, true}},
        {"bold", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseFontStyle(QString::fromLatin1(c.value)), c.styles) << c.value;
    EXPECT_EQ(FontStyleText({}), QString());
    const FontStyles all{true, true, true, true};
    EXPECT_EQ(ParseFontStyle(FontStyleText(all)), all);
    // Styles are written in that fixed order, joined by commas with no spaces, whatever order they
    // were read in.
    EXPECT_EQ(FontStyleText({true, true, false, false}), QStringLiteral("fsBold,fsItalic"));
}

TEST(FontConfig, ColourNumberHasRedInTheLowestByte)
{
    // Green is multiplied by 256 and blue by 65536: 128 × 256 = 32768 and 255 × 65536 = 16711680.
    EXPECT_EQ(ColorNumber(255, 0, 0), 255);
    EXPECT_EQ(ColorNumber(0, 128, 0), 32768);
    EXPECT_EQ(ColorNumber(0, 0, 255), 16711680);
    EXPECT_EQ(ColorNumber(1, 2, 3), 0x030201);
}
