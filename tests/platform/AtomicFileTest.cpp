// Atomic replacement under a hostile disk: a small tmpfs that fills up, and the same
// mount made read-only. Needs the right to mount (root in CI); skipped otherwise.
#include "config/MainConfig.h"
#include "note/TodayNote.h"
#include "platform/AtomicFile.h"
#include "config/FontConfig.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>


namespace {

// A file that cannot be opened reads as the marker <missing>, so comparing it with expected
// contents fails instead of matching an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(AtomicFile, ReplacesKeepingPermissionsAndLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/f.ini"));
    // The folder sub does not exist yet, so this first write must also create it.
    ASSERT_TRUE(AtomicFile::Write(path, "one"));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const TWriteResult r = AtomicFile::Write(path, "two");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("two"));
    const QFile::Permissions perms = QFile::permissions(path);
    EXPECT_TRUE(perms & QFile::WriteOwner);
    // The owner-only mode set between the two writes survives the replacement: there is no group
    // or other read bit and no execute bit.
    EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOwner));
    // Only f.ini remains, so no temporary file from the replacement is left behind.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("sub"))).entryList(QDir::Files), QStringList{QStringLiteral("f.ini")});
}

TEST(AtomicFile, AFullDiskKeepsEveryUserFileAndSaysSo)
{
    // SmallDisk mounts a small tmpfs. When that is not allowed, mounted() is false and why() gives
    // the reason for the skip.
    SmallDisk disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const QString dir = disk.path();
    const QByteArray oldIni = "[System]\r\nStyle=WLM\r\n";
    const QByteArray oldToday = QStringLiteral("昨天写的\r\n").toUtf8();
    QDir().mkpath(dir + QStringLiteral("Config"));
    ASSERT_TRUE(AtomicFile::Write(dir + QStringLiteral("Config/MainConfig.ini"), oldIni));
    ASSERT_TRUE(AtomicFile::Write(dir + QStringLiteral("Config/FontConfig.ini"), oldIni));
    ASSERT_TRUE(AtomicFile::Write(dir + QStringLiteral("Config/Today.txt"), oldToday));
    // All three files exist before the disk is filled, so every failing write below has an old
    // version that must survive untouched.
    disk.fill();

    const QString big = QString(20000, QLatin1Char('x')); // more than a page: the write itself fails
    const TWriteResult direct = AtomicFile::Write(dir + QStringLiteral("Config/Today.txt"), big.toUtf8());
    EXPECT_FALSE(direct.ok);
    // A full disk must be told apart from other failures through diskFull, and error must still
    // carry a message.
    EXPECT_TRUE(direct.diskFull) << direct.error.toStdString();
    EXPECT_FALSE(direct.error.isEmpty());
    // Even a few bytes: the temporary file needs a page of its own, which is not there.
    EXPECT_FALSE(WriteMainConfig(dir, QStringLiteral("System"), QStringLiteral("Style"), QStringLiteral("air")));
    EXPECT_FALSE(WriteFontConfig(dir, QStringLiteral("Title"), QStringLiteral("Font-name"), big));
    const TWriteResult note = WriteTodayText(dir, QStringLiteral("今天的"), TextEncoding::Utf8);
    EXPECT_FALSE(note.ok);
    EXPECT_TRUE(note.diskFull);

    EXPECT_EQ(readAll(dir + QStringLiteral("Config/MainConfig.ini")), oldIni);
    EXPECT_EQ(readAll(dir + QStringLiteral("Config/FontConfig.ini")), oldIni);
    EXPECT_EQ(readAll(dir + QStringLiteral("Config/Today.txt")), oldToday);
    // No temporary files are left in Config after the failed writes; only the three user files
    // remain.
    EXPECT_EQ(disk.files(QStringLiteral("Config")),
              (QStringList{QStringLiteral("FontConfig.ini"), QStringLiteral("MainConfig.ini"), QStringLiteral("Today.txt")}));

    // Room again: the same write goes through.
    QFile::remove(dir + QStringLiteral("filler"));
    // Removing the file named filler at the top of the mount frees room. The Today writer then
    // succeeds and adds the closing CRLF.
    EXPECT_TRUE(WriteTodayText(dir, QStringLiteral("今天的"), TextEncoding::Utf8).ok);
    EXPECT_EQ(readAll(dir + QStringLiteral("Config/Today.txt")), QStringLiteral("今天的\r\n").toUtf8());
}

TEST(AtomicFile, AReadOnlyFolderFailsAndKeepsTheFile)
{
    SmallDisk disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const QString path = disk.path() + QStringLiteral("Today.txt");
    ASSERT_TRUE(AtomicFile::Write(path, "old\r\n"));
    if (!disk.makeReadOnly())
        GTEST_SKIP() << "cannot remount the tmpfs read-only";
    const TWriteResult r = AtomicFile::Write(path, "new\r\n");
    EXPECT_FALSE(r.ok);
    // A read-only mount is not a full disk: diskFull stays false while ok is false and an error is
    // given.
    EXPECT_FALSE(r.diskFull);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(readAll(path), QByteArray("old\r\n"));
}

TEST(AtomicFile, LeftoversOfInterruptedSavesAreRemovedAtStart)
{
    QTemporaryDir dir;
    const QString p = dir.path() + QLatin1Char('/');
    QDir().mkpath(p + QStringLiteral("Config"));
    // Each leftover is a saved file's name followed by a dot and six letters or digits, or the
    // program name with .new or that same six-character suffix.
    const QStringList leftovers = {QStringLiteral("Config/Today.txt.Ab12Cd"), QStringLiteral("Config/MainConfig.ini.zzzzzz"),
                                   QStringLiteral("Config/FontConfig.ini.A1b2C3"), QStringLiteral("CorvinaDesktop.new"),
                                   QStringLiteral("CorvinaDesktop.Q9w8E7")};
    // These must survive: the file itself, a .bak copy, a seven-digit suffix, and a six-character
    // suffix on a name the program does not save.
    const QStringList kept = {QStringLiteral("Config/Today.txt"), QStringLiteral("Config/Today.txt.bak"),
                              QStringLiteral("Config/Today.txt.1234567"), QStringLiteral("Config/notes.txt.Ab12Cd"),
                              QStringLiteral("CorvinaDesktop")};
    for (const QString &f : leftovers + kept)
        ASSERT_TRUE(AtomicFile::Write(p + f, "x"));
    // Both folder arguments are this one folder. The result lists the removed files relative to it
    // and is sorted here, because its order is not part of the check.
    QStringList removed = RemoveSaveLeftovers(p, p, QStringLiteral("CorvinaDesktop")); // portable: one folder
    removed.sort();
    QStringList want = leftovers;
    want.sort();
    EXPECT_EQ(removed, want);
    for (const QString &f : kept)
        EXPECT_TRUE(QFile::exists(p + f)) << f.toStdString();
}
