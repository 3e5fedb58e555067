/*
 * Tests how DataFolder decides where a user's settings, note and database live: the program folder
 * itself for a writable copy without the package marker, or a per-user folder under XDG_DATA_HOME
 * or HOME/.local/share. DataHome points both variables into a temporary folder for one test, and
 * snapshot lets a test prove that a folder's files and subfolders were left untouched. The tests
 * run from Choose's bare decision, through IsWritable and Seed, to Decide, which combines them.
 * Decide's result is then fed to LoadMainVars and, on systems other than Windows, checked for file
 * modes through lstat.
 */
#include "data/DataUnit.h"
#include "config/DataFolder.h"
#include "config/MainConfig.h"
#include "note/TodayNote.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

// HOME and XDG_DATA_HOME point into a temporary folder while a test runs.
struct DataHome {
    // Declared before the saved values and constructed first, so its path exists for the
    // constructor body; it is destroyed only after the destructor body has restored the
    // environment.
    QTemporaryDir dir;
    // Captured in member initialisers, so the old values are read before the constructor body
    // overwrites them.
    QByteArray savedHome = qgetenv("HOME");
    QByteArray savedData = qgetenv("XDG_DATA_HOME");
    DataHome()
    {
        // Only the variables are set; neither the home nor the data subfolder is created, so a
        // test can check whether the code under test made them.
        qputenv("HOME", (dir.path() + QStringLiteral("/home")).toUtf8());
        qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/data")).toUtf8());
    }
    ~DataHome()
    {
        qputenv("HOME", savedHome);
        qputenv("XDG_DATA_HOME", savedData);
    }
    // What UserDataDir should give while XDG_DATA_HOME keeps the fixture's value: the data
    // subfolder plus qingque, ending with a slash.
    QString userDir() const { return dir.path() + QStringLiteral("/data/qingque/"); }
};

// Every file below root with a digest of its bytes: "did anything change here?"
QStringList snapshot(const QString &root)
{
    QStringList out;
    // Directories are listed too, with an empty digest, so a folder that appears or vanishes
    // changes the result just as a changed file does.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QByteArray digest;
        if (QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
        // Each line is the path relative to root, one space, then the hex digest, so two snapshots
        // of the same root compare line by line.
        out << path.mid(root.size()) + QLatin1Char(' ') + QString::fromLatin1(digest);
    }
    // Sorted because QDirIterator promises no order.
    out.sort();
    return out;
}

// A program folder as a package leaves it: assets, a database, settings and the marker.
void fillProgramFolder(const TestProgramDir &prog)
{
    prog.writeFile(QStringLiteral("Config/MainConfig.ini"), "[System]\nStyle=WLM\n");
    prog.writeFile(QStringLiteral("Config/FontConfig.ini"), "[Height]\nFormh=300\n");
    prog.writeFile(QStringLiteral("Config/Today.txt"), "买菜");
    prog.writeFile(QStringLiteral("AD/Config.ini"), "[Mainad]\n");
    prog.writeFile(QStringLiteral("AD/Ads/TJ360X30.html"), "<html></html>");
    prog.writeFile(QStringLiteral("Music/defult.wav"), "RIFF");
    prog.writeFile(QStringLiteral("Skin/note1.png"), "PNG");
}

} // namespace

TEST(DataFolder, UserDataDirFollowsXdgDataHome)
{
    DataHome home;
    // The last two cases show that an unset XDG_DATA_HOME and a relative one both fall back to
    // HOME/.local/share. The first two show that a trailing slash on the value does not double the
    // separator.
    struct Case {
        QByteArray value; // null: unset
        QString want;
    } cases[] = {
        {home.dir.path().toUtf8() + "/data", home.userDir()},
        {home.dir.path().toUtf8() + "/data/", home.userDir()},
        {QByteArray(), home.dir.path() + QStringLiteral("/home/.local/share/qingque/")},
        {QByteArray("relative/dir"), home.dir.path() + QStringLiteral("/home/.local/share/qingque/")},
    };
    // Each case sets or clears XDG_DATA_HOME itself, so no case depends on the one before; the
    // fixture restores the variable at the end.
    for (const Case &c : cases) {
        if (c.value.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", c.value);
        EXPECT_EQ(DataFolder::UserDataDir(), c.want) << c.value.constData();
    }
}

TEST(DataFolder, WritableProgramFolderIsPortableUnlessAPackageInstalledIt)
{
    TestProgramDir prog;
    const QString user = QStringLiteral("/home/u/.local/share/qingque/");
    struct Case {
        bool writable;
        bool marker;
        bool portable;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}, {false, true, false}};
    for (const Case &c : cases) {
        // Removed at the start of every case, so only the cases that ask for the marker have it.
        QFile::remove(prog.file(DataFolder::PackageMarker));
        if (c.marker)
            prog.writeFile(DataFolder::PackageMarker, "package");
        // Writability is passed in rather than probed, which tests the decision apart from the
        // file system; the user folder named here need not exist.
        const TDataFolder f = DataFolder::Choose(prog.path(), c.writable, user);
        EXPECT_EQ(f.portable, c.portable) << c.writable << c.marker;
        EXPECT_EQ(f.dir, c.portable ? prog.path() : user) << c.writable << c.marker;
    }
}

TEST(DataFolder, WritabilityIsTriedAndLeavesNothingBehind)
{
    TestProgramDir prog;
    // Taken before the probe, so the comparison below shows that IsWritable removes whatever it
    // writes to find out.
    const QStringList before = snapshot(prog.path());
    EXPECT_TRUE(DataFolder::IsWritable(prog.path()));
    EXPECT_EQ(snapshot(prog.path()), before);
    // A missing folder and a plain file both count as not writable.
    EXPECT_FALSE(DataFolder::IsWritable(prog.file(QStringLiteral("no/such/folder"))));
    prog.writeFile(QStringLiteral("plain.file"), "x");
    EXPECT_FALSE(DataFolder::IsWritable(prog.file(QStringLiteral("plain.file"))));
}

TEST(DataFolder, SeedCopiesTheUserDataButNoAssetsAndNeverReplaces)
{
    TestProgramDir prog;
    fillProgramFolder(prog);
    QTemporaryDir data;
    // This subfolder does not exist yet, so Seed has to make it.
    const QString dataDir = data.path() + QStringLiteral("/qingque/");
    // a read-only source database still gives the user a writable copy
    QFile::setPermissions(prog.databaseFile(), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    // Seed returns the relative paths it copied. The list is compared whole, so its order counts:
    // the database first, then the three Config files, and AD/Config.ini last.
    const QStringList want{QStringLiteral("LData/CorvinaData.mdb"), QStringLiteral("Config/FontConfig.ini"),
                           QStringLiteral("Config/MainConfig.ini"), QStringLiteral("Config/Today.txt"),
                           QStringLiteral("AD/Config.ini")};
    EXPECT_EQ(DataFolder::Seed(prog.path(), dataDir), want);
    for (const QString &rel : want) {
        EXPECT_TRUE(QFileInfo(dataDir + rel).isFile()) << rel.toStdString();
        // The copies can be written by their owner even though the source database was made
        // read-only above.
        EXPECT_TRUE(QFile::permissions(dataDir + rel) & QFileDevice::WriteOwner) << rel.toStdString();
    }
    // the shutdown script, sounds, skins and pages stay in the program folder only
    for (const char *asset : {"Config/down.sh", "Music/defult.wav", "Skin/note1.png", "AD/Ads/TJ360X30.html"})
        EXPECT_FALSE(QFileInfo::exists(dataDir + QString::fromLatin1(asset))) << asset;
    // A copy that left a file with the .part suffix next to the database would fail here.
    EXPECT_TRUE(QDir(dataDir + QStringLiteral("LData")).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());

    // The user's own files are kept at every later start; only what is missing is copied.
    ASSERT_TRUE(WriteTodayText(dataDir, QStringLiteral("我的笔记"), TextEncoding::Utf8));
    // The note has just been rewritten and one seeded file removed, ready for a second start.
    QFile::remove(dataDir + QStringLiteral("AD/Config.ini"));
    // Only the removed file is copied and reported. The note now differs from the program folder's
    // copy, yet it is neither replaced nor listed.
    EXPECT_EQ(DataFolder::Seed(prog.path(), dataDir), QStringList{QStringLiteral("AD/Config.ini")});
    EXPECT_EQ(ReadTodayText(dataDir).text, QStringLiteral("我的笔记"));
}

TEST(DataFolder, SeedingAnEmptyProgramFolderCopiesNothing)
{
    QTemporaryDir prog, data;
    // Both folders exist, but with nothing to copy the list is empty.
    EXPECT_TRUE(DataFolder::Seed(prog.path() + QLatin1Char('/'), data.path() + QLatin1Char('/')).isEmpty());
}

TEST(DataFolder, DecideKeepsAPortableFolderAsItWas)
{
    DataHome home;
    TestProgramDir prog;
    const TDataFolder f = DataFolder::Decide(prog.path());
    EXPECT_TRUE(f.portable);
    EXPECT_EQ(f.dir, prog.path());
    EXPECT_TRUE(f.seeded.isEmpty());
    // A portable decision does not even create the user folder.
    EXPECT_FALSE(QFileInfo::exists(home.userDir()));
}

TEST(DataFolder, DecideForAnInstalledFolderMakesAndSeedsTheUsersFolderOnce)
{
    DataHome home;
    TestProgramDir prog;
    fillProgramFolder(prog);
    prog.writeFile(DataFolder::PackageMarker, "package");
    // Taken after the marker is written, so it covers everything a package leaves.
    const QStringList before = snapshot(prog.path());

    TDataFolder f = DataFolder::Decide(prog.path());
    EXPECT_FALSE(f.portable);
    EXPECT_EQ(f.dir, home.userDir());
    // The same five files that Seed copies in the test above.
    EXPECT_EQ(f.seeded.size(), 5);
    EXPECT_TRUE(QFileInfo(TDataModule1::DatabasePath(f.dir)).isFile());

    // The program reads its settings from there, its sounds and skins from the program folder.
    const TMainVars v = LoadMainVars(prog.path(), f.dir);
    EXPECT_EQ(v.DataDir, home.userDir());
    EXPECT_EQ(v.StyleName, QStringLiteral("WLM"));
    EXPECT_EQ(v.ClockMusicFile, prog.path() + QStringLiteral("Music/defult.wav"));
    EXPECT_EQ(v.SkinDir, prog.path() + QStringLiteral("Skin/"));
    // The change goes into the user's copy, and the second Decide below must keep it.
    ASSERT_TRUE(WriteMainConfig(v.DataDir, QStringLiteral("System"), QStringLiteral("Style"), QStringLiteral("air")));

    // A second start finds every file already there, seeds nothing, and reads back the style
    // written above.
    f = DataFolder::Decide(prog.path());
    EXPECT_TRUE(f.seeded.isEmpty());
    EXPECT_EQ(LoadMainVars(prog.path(), f.dir).StyleName, QStringLiteral("air"));
    EXPECT_EQ(snapshot(prog.path()), before); // the program folder is never written
}

#ifndef Q_OS_WIN
namespace {
// The permission bits of path itself (a link's own, not its target's).
int modeOf(const QString &path)
{
    struct stat st {};
    // The mask keeps the permission bits with setuid, setgid and sticky; a path lstat cannot read
    // gives -1.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// "rel mode" for every entry below root, the root itself as ".".
QStringList modes(const QString &root)
{
    // Modes are printed in base 8, so 0700 appears as "700", matching the literal lists below.
    QStringList out{QStringLiteral(". %1").arg(modeOf(root), 0, 8)};
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Links are left out, so a link planted inside the folder does not add a line, whatever
        // its own mode.
        if (!QFileInfo(path).isSymLink())
            out << path.mid(root.size()) + QStringLiteral(" %1").arg(modeOf(path), 0, 8);
    }
    out.sort();
    return out;
}
} // namespace

// Another user on the machine can read none of it: not the tasks, the settings or the
// note, whether this version made the files or an earlier one made them readable by all.
TEST(DataFolder, TheUsersDataIsTheUsersAloneAndAnEarlierVersionsModesAreTightened)
{
    DataHome home;
    TestProgramDir prog;
    fillProgramFolder(prog);
    prog.writeFile(DataFolder::PackageMarker, "package");
    // The sources are made readable by all, so the 600 modes expected below come from the code
    // under test and not from the sources' own modes.
    for (const char *rel : {"LData/CorvinaData.mdb", "Config/MainConfig.ini", "Config/Today.txt", "AD/Config.ini"})
        ASSERT_TRUE(QFile::setPermissions(prog.file(QString::fromLatin1(rel)),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                              | QFileDevice::ReadOther));
    const QStringList programModes = modes(prog.path());
    struct stat folderBefore {};
    // The program folder's modification time is taken here; making and removing a probe file
    // inside it would change that time.
    ASSERT_EQ(::stat(QFile::encodeName(prog.path()).constData(), &folderBefore), 0);

    // A first start: made closed, seeded closed.
    TDataFolder f = DataFolder::Decide(prog.path());
    // A package's folder is not even probed (root could write there).
    struct stat folderAfter {};
    ASSERT_EQ(::stat(QFile::encodeName(prog.path()).constData(), &folderAfter), 0);
    // Seconds and nanoseconds are both unchanged, so no entry was added to or removed from the
    // program folder.
    EXPECT_EQ(folderAfter.st_mtim.tv_sec, folderBefore.st_mtim.tv_sec);
    EXPECT_EQ(folderAfter.st_mtim.tv_nsec, folderBefore.st_mtim.tv_nsec);
    // Every folder is 700 and every file 600, FontConfig.ini included, and no entry other than the
    // seeded ones appears.
    const QStringList fresh{". 700",           "AD 700",
                            "AD/Config.ini 600", "Config 700",
                            "Config/FontConfig.ini 600", "Config/MainConfig.ini 600",
                            "Config/Today.txt 600", "LData 700",
                            "LData/CorvinaData.mdb 600"};
    EXPECT_EQ(modes(f.dir), fresh);
    EXPECT_EQ(modes(prog.path()), programModes); // the program folder is not the user's to change

    // What the program writes later: settings, the note, a side file, the fallback file.
    ASSERT_TRUE(WriteMainConfig(f.dir, QStringLiteral("Today"), QStringLiteral("Color"), QStringLiteral("1")));
    // Writing below a folder that does not exist yet creates New and New/Config, which are
    // expected at 700 further down.
    ASSERT_TRUE(WriteMainConfig(f.dir + QStringLiteral("New/"), QStringLiteral("System"), QStringLiteral("Style"),
                                QStringLiteral("air")));
    ASSERT_TRUE(WriteTodayText(f.dir, QStringLiteral("新的"), TextEncoding::Utf8));
    const QString side = TodaySidePath(f.dir, QDateTime(QDate(2026, 12, 11), QTime(20, 0)));
    ASSERT_TRUE(WriteNoteTextFile(side, QStringLiteral("旁边")));
    // The fallback file lies in the temporary folder's root, outside the data folder, yet it is
    // still written 600.
    const QString fallback = NoteFallbackPath(home.dir.path(), QDateTime(QDate(2026, 12, 11), QTime(20, 0)));
    ASSERT_TRUE(WriteNoteTextFile(fallback, QStringLiteral("备用")));
    for (const QString &file : {f.dir + QStringLiteral("Config/MainConfig.ini"),
                                f.dir + QStringLiteral("New/Config/MainConfig.ini"),
                                f.dir + QStringLiteral("Config/Today.txt"), side, fallback})
        EXPECT_EQ(modeOf(file), 0600) << file.toStdString();

    // An earlier version's folder: open to all, with a link to a file of someone else's.
    const QString outside = home.dir.filePath(QStringLiteral("shared.txt"));
    ASSERT_TRUE(WriteNoteTextFile(outside, QStringLiteral("x")));
    ASSERT_TRUE(QFile::setPermissions(outside, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    ASSERT_TRUE(QFile::link(outside, f.dir + QStringLiteral("Config/link.txt")));
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const auto openDir = open | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // The iterator does not visit the root and skips nothing but links, so the root is opened
    // separately below and the outside target keeps its own mode.
    QDirIterator it(f.dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!QFileInfo(path).isSymLink())
            QFile::setPermissions(path, QFileInfo(path).isDir() ? openDir : open);
    }
    QFile::setPermissions(f.dir, openDir);
    // Confirms that the loosening worked before Decide is run again.
    ASSERT_EQ(modeOf(f.dir + QStringLiteral("LData/CorvinaData.mdb")), 0644);

    // The second start tightens every entry back. The expected list is the fresh one plus the New
    // folders and the side file; the fallback is absent because it lies outside f.dir.
    f = DataFolder::Decide(prog.path());
    QStringList tightened = fresh;
    tightened << QStringLiteral("New 700") << QStringLiteral("New/Config 700")
              << QStringLiteral("New/Config/MainConfig.ini 600")
              << QFileInfo(side).absoluteFilePath().mid(f.dir.size()) + QStringLiteral(" 600");
    tightened.sort();
    EXPECT_EQ(modes(f.dir), tightened);
    // The link's target keeps its 0604, so the link was not followed.
    EXPECT_EQ(modeOf(outside), 0604); // a link is not followed
    EXPECT_TRUE(f.seeded.isEmpty());
}

// A portable copy: its user files are tightened, its assets and the folder itself are not.
TEST(DataFolder, APortableCopysUserFilesAreTightenedAndItsAssetsLeftAlone)
{
    DataHome home;
    TestProgramDir prog;
    fillProgramFolder(prog);
    // User files and assets alike are opened to 0644 first, so the results below show which of
    // them the code chose to change.
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    for (const char *rel : {"LData/CorvinaData.mdb", "Config/MainConfig.ini", "Config/Today.txt", "AD/Config.ini",
                            "Music/defult.wav", "AD/Ads/TJ360X30.html"})
        ASSERT_TRUE(QFile::setPermissions(prog.file(QString::fromLatin1(rel)), open));
    QFile::setPermissions(prog.file(QStringLiteral("Config/down.sh")),
                          open | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    // The folder's own mode is taken before Decide, for the check at the end.
    const int folderMode = modeOf(prog.path());

    const TDataFolder f = DataFolder::Decide(prog.path());
    ASSERT_TRUE(f.portable);
    struct Case {
        const char *rel;
        int mode;
    } cases[] = {{"LData/CorvinaData.mdb", 0600}, {"Config/MainConfig.ini", 0600}, {"Config/Today.txt", 0600},
                 {"AD/Config.ini", 0600},         {"Config/down.sh", 0700},        {"Music/defult.wav", 0644},
                 {"AD/Ads/TJ360X30.html", 0644}};
    for (const Case &c : cases)
        EXPECT_EQ(modeOf(prog.file(QString::fromLatin1(c.rel))), c.mode) << c.rel;
    EXPECT_EQ(modeOf(prog.path()), folderMode);
    // A portable decision makes no user folder.
    EXPECT_FALSE(QFileInfo::exists(home.userDir()));
}
#endif
