/*
 * Checks the Today note helpers: the heights fitted to a line count and font size, reading and
 * writing Config/Today.txt in a program folder, and reading a setting as a number. The text tests
 * write raw bytes with TestProgramDir and read them with ReadTodayText. They then write back with
 * WriteTodayText in the encoding that reading reported, and check both the raw bytes and a second
 * read.
 */
#include "note/TodayNote.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <gtest/gtest.h>

TEST(FitNoteHeight, FollowsTheLinesAndTheFontSize)
{
    // In every row the table expects panel to be memo + 30 and form to be memo + 203. For example,
    // 3 lines at 12 points give memo 78, panel 108 and form 281.
    struct Case {
        int lines, points, memo, panel, form;
    } cases[] = {
        {0, 12, 24, 54, 227},  // an empty box is 2 x s high
        {3, 12, 78, 108, 281}, // 3 x 18 + 24
        {2, 12, 60, 90, 263},  // a line wrapped into two counts twice
        {1, 9, 33, 63, 236},
        {0, 20, 40, 70, 243},
    };
    for (const Case &c : cases) {
        const NoteHeights h = FitNoteHeight(c.lines, c.points);
        EXPECT_EQ(h.memo, c.memo) << c.lines << " lines at " << c.points;
        EXPECT_EQ(h.panel, c.panel);
        EXPECT_EQ(h.form, c.form);
    }
}

TEST(TodayText, RoundTripsInTheEncodingItCameIn)
{
    const QString text = QStringLiteral("今天：开会 9:30\n\n买菜、取快递 — ok\n最后一行");
    const QByteArray crlf = "\r\n";
    struct Case {
        const char *what;
        TextEncoding encoding;
        QByteArray prefix;
    } cases[] = {
        {"UTF-8", TextEncoding::Utf8, {}},
        {"UTF-8 with BOM", TextEncoding::Utf8Bom, "\xEF\xBB\xBF"},
        {"UTF-16 with BOM", TextEncoding::Utf16LeBom, "\xFF\xFE"},
        {"GB18030", TextEncoding::Gb18030, {}},
    };
    for (const Case &c : cases) {
        TestProgramDir dir;
        // a file as another program (or Windows) left it
        QString fileText = text;
        // Reading must turn these CRLF breaks back into bare line feeds and drop the one final
        // break, so read.text equals the original text.
        fileText.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        dir.writeFile(QStringLiteral("Config/Today.txt"), EncodeText(fileText + QStringLiteral("\r\n"), c.encoding));

        const TodayText read = ReadTodayText(dir.path());
        ASSERT_TRUE(read.found) << c.what;
        EXPECT_EQ(read.text, text) << c.what;
        EXPECT_EQ(read.encoding, c.encoding) << c.what;

        // The raw-byte checks below show that writing in the reported encoding puts the mark back
        // and ends each line, the added one too, in CRLF.
        const QString edited = read.text + QStringLiteral("\n补一句");
        ASSERT_TRUE(WriteTodayText(dir.path(), edited, read.encoding));
        const QByteArray bytes = dir.readFile(QStringLiteral("Config/Today.txt"));
        EXPECT_TRUE(bytes.startsWith(c.prefix)) << c.what;
        const TodayText again = ReadTodayText(dir.path());
        EXPECT_EQ(again.text, edited) << c.what;
        EXPECT_EQ(again.encoding, c.encoding) << c.what;
        EXPECT_TRUE(DecodeText(bytes).text.endsWith(QStringLiteral("补一句\r\n"))) << c.what;
    }
}

TEST(TodayText, GbFileWithoutMarkIsNotGarbled)
{
    TestProgramDir dir;
    // "今日日程" in GB18030, the code page of files carried over from Windows
    dir.writeFile(QStringLiteral("Config/Today.txt"), QByteArray("\xBD\xF1\xC8\xD5\xC8\xD5\xB3\xCC\r\n"));
    const TodayText t = ReadTodayText(dir.path());
    EXPECT_EQ(t.text, QStringLiteral("今日日程"));
    EXPECT_EQ(t.encoding, TextEncoding::Gb18030);
    ASSERT_TRUE(WriteTodayText(dir.path(), t.text + QStringLiteral("\n好"), t.encoding));
    EXPECT_EQ(dir.readFile(QStringLiteral("Config/Today.txt")),
              QByteArray("\xBD\xF1\xC8\xD5\xC8\xD5\xB3\xCC\r\n\xBA\xC3\r\n"));
}

TEST(TodayText, EveryLineEndsInCrLfAndLineShapesSurvive)
{
    struct Case {
        QString memo;
        QByteArray file;
    } cases[] = {
        {QString(), QByteArray()},
        {QStringLiteral("a"), "a\r\n"},
        {QStringLiteral("a\nb"), "a\r\nb\r\n"},
        {QStringLiteral("a\n"), "a\r\n\r\n"}, // a last empty line is kept
        {QStringLiteral("\n\nx"), "\r\n\r\nx\r\n"},
    };
    // On writing, each line gets CRLF and an empty memo gives an empty file. On reading, exactly
    // one final break is dropped, so a memo ending in a line feed keeps its empty last line.
    for (const Case &c : cases) {
        TestProgramDir dir;
        ASSERT_TRUE(WriteTodayText(dir.path(), c.memo, TextEncoding::Utf8));
        EXPECT_EQ(dir.readFile(QStringLiteral("Config/Today.txt")), c.file);
        EXPECT_EQ(ReadTodayText(dir.path()).text, c.memo);
    }
    // files written elsewhere with bare line feeds, or without a last break
    TestProgramDir dir;
    // A file without CRLF or a closing break is read unchanged: lone line feeds stay, and nothing
    // is cut from the last line.
    dir.writeFile(QStringLiteral("Config/Today.txt"), "one\ntwo");
    EXPECT_EQ(ReadTodayText(dir.path()).text, QStringLiteral("one\ntwo"));
}

TEST(TodayText, MissingFileIsReportedNotInvented)
{
    TestProgramDir dir;
    // A missing file gives found false; the design text is a separate list, nine lines long.
    EXPECT_FALSE(ReadTodayText(dir.path()).found);
    EXPECT_EQ(DesignNoteLines().size(), 9);
    EXPECT_EQ(DesignNoteLines().at(4), QStringLiteral("2、书写完毕后软件自动保存！"));
}

TEST(TodayText, SomethingThatIsNotAPlainFileIsNeitherWaitedForNorReplaced)
{
    for (const char *kind : {"folder", "fifo", "device"}) {
        SCOPED_TRACE(kind);
        TestProgramDir dir;
        const QString path = TodayTextPath(dir.path());
        if (!MakeOddFile(path, QString::fromLatin1(kind))) {
            ASSERT_STREQ(kind, "device");
            continue; // no right to make a device here
        }
        const QFileInfo before(path);
        // The watchdog is armed for 3000 ms around the read. If it fires, opening the path
        // blocked, as opening a FIFO for reading with no writer would.
        FifoWatchdog watchdog(path, 3000);
        const TodayText t = ReadTodayText(dir.path());
        EXPECT_FALSE(watchdog.fired()) << "reading waited for a writer";
        EXPECT_FALSE(t.found);
        EXPECT_TRUE(t.unusable);
        EXPECT_FALSE(t.problem.isEmpty());
        // The write must fail too, and the checks after it show the odd entry keeps its kind: a
        // folder stays a folder, and nothing becomes a plain file.
        EXPECT_FALSE(WriteTodayText(dir.path(), QStringLiteral("写不进去"), TextEncoding::Utf8).ok);
        const QFileInfo after(path);
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_FALSE(after.isFile() && !after.isSymLink());
    }
}

TEST(NoteSettingNumber, ANonNumberCountsAsTheDefault)
{
    // Values are trimmed. An empty string or one that is not a whole integer gives 1, while 0 and
    // negative numbers pass through unchanged.
    struct Case {
        const char *value;
        int number;
    } cases[] = {{"1", 1}, {"6", 6}, {" 2 ", 2}, {"9", 9}, {"0", 0}, {"", 1}, {"abc", 1}, {"2x", 1}, {"-3", -3}};
    for (const Case &c : cases)
        EXPECT_EQ(NoteSettingNumber(QString::fromLatin1(c.value)), c.number) << c.value;
}
