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

namespace {

// HOME and XDG_DATA_HOME point into a temporary folder while a test runs.
struct DataHome {
    QTemporaryDir dir;
    QByteArray savedHome = qgetenv("HOME");
    QByteArray savedData = qgetenv("XDG_DATA_HOME");
    DataHome()
    {
        qputenv("HOME", (dir.path() + QStringLiteral("/home")).toUtf8());
        qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/data")).toUtf8());
    }
    ~DataHome()
    {
        qputenv("HOME", savedHome);
        qputenv("XDG_DATA_HOME", savedData);
    }
    QString userDir() const { return dir.path() + QStringLiteral("/data/qingque/"); }
};

// Every file below root with a digest of its bytes: "did anything change here?"
QStringList snapshot(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QByteArray digest;
        if (QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
        out << path.mid(root.size()) + QLatin1Char(' ') + QString::fromLatin1(digest);
    }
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
    struct Case {
        QByteArray value; // null: unset
        QString want;
    } cases[] = {
        {home.dir.path().toUtf8() + "/data", home.userDir()},
        {home.dir.path().toUtf8() + "/data/", home.userDir()},
        {QByteArray(), home.dir.path() + QStringLiteral("/home/.local/share/qingque/")},
        {QByteArray("relative/dir"), home.dir.path() + QStringLiteral("/home/.local/share/qingque/")},
    };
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
        QFile::remove(prog.file(DataFolder::PackageMarker));
        if (c.marker)
            prog.writeFile(DataFolder::PackageMarker, "package");
        const TDataFolder f = DataFolder::Choose(prog.path(), c.writable, user);
        EXPECT_EQ(f.portable, c.portable) << c.writable << c.marker;
        EXPECT_EQ(f.dir, c.portable ? prog.path() : user) << c.writable << c.marker;
    }
}

TEST(DataFolder, WritabilityIsTriedAndLeavesNothingBehind)
{
    TestProgramDir prog;
    const QStringList before = snapshot(prog.path());
    EXPECT_TRUE(DataFolder::IsWritable(prog.path()));
    EXPECT_EQ(snapshot(prog.path()), before);
    EXPECT_FALSE(DataFolder::IsWritable(prog.file(QStringLiteral("no/such/folder"))));
    prog.writeFile(QStringLiteral("plain.file"), "x");
    EXPECT_FALSE(DataFolder::IsWritable(prog.file(QStringLiteral("plain.file"))));
}

TEST(DataFolder, SeedCopiesTheUserDataButNoAssetsAndNeverReplaces)
{
    TestProgramDir prog;
    fillProgramFolder(prog);
    QTemporaryDir data;
    const QString dataDir = data.path() + QStringLiteral("/qingque/");
    // a read-only source database still gives the user a writable copy
    QFile::setPermissions(prog.databaseFile(), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    const QStringList want{QStringLiteral("LData/CorvinaData.mdb"), QStringLiteral("Config/FontConfig.ini"),
                           QStringLiteral("Config/MainConfig.ini"), QStringLiteral("Config/Today.txt"),
                           QStringLiteral("AD/Config.ini")};
    EXPECT_EQ(DataFolder::Seed(prog.path(), dataDir), want);
    for (const QString &rel : want) {
        EXPECT_TRUE(QFileInfo(dataDir + rel).isFile()) << rel.toStdString();
        EXPECT_TRUE(QFile::permissions(dataDir + rel) & QFileDevice::WriteOwner) << rel.toStdString();
    }
    // the shutdown script, sounds, skins and pages stay in the program folder only
    for (const char *asset : {"Config/down.sh", "Music/defult.wav", "Skin/note1.png", "AD/Ads/TJ360X30.html"})
        EXPECT_FALSE(QFileInfo::exists(dataDir + QString::fromLatin1(asset))) << asset;
    EXPECT_TRUE(QDir(dataDir + QStringLiteral("LData")).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());

    // The user's own files are kept at every later start; only what is missing is copied.
    ASSERT_TRUE(WriteTodayText(dataDir, QStringLiteral("我的笔记"), TextEncoding::Utf8));
    QFile::remove(dataDir + QStringLiteral("AD/Config.ini"));
    EXPECT_EQ(DataFolder::Seed(prog.path(), dataDir), QStringList{QStringLiteral("AD/Config.ini")});
    EXPECT_EQ(ReadTodayText(dataDir).text, QStringLiteral("我的笔记"));
}

TEST(DataFolder, SeedingAnEmptyProgramFolderCopiesNothing)
{
    QTemporaryDir prog, data;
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
    EXPECT_FALSE(QFileInfo::exists(home.userDir()));
}

TEST(DataFolder, DecideForAnInstalledFolderMakesAndSeedsTheUsersFolderOnce)
{
    DataHome home;
    TestProgramDir prog;
    fillProgramFolder(prog);
    prog.writeFile(DataFolder::PackageMarker, "package");
    const QStringList before = snapshot(prog.path());

    TDataFolder f = DataFolder::Decide(prog.path());
    EXPECT_FALSE(f.portable);
    EXPECT_EQ(f.dir, home.userDir());
    EXPECT_EQ(f.seeded.size(), 5);
    EXPECT_TRUE(QFileInfo(TDataModule1::DatabasePath(f.dir)).isFile());

    // The program reads its settings from there, its sounds and skins from the program folder.
    const TMainVars v = LoadMainVars(prog.path(), f.dir);
    EXPECT_EQ(v.DataDir, home.userDir());
    EXPECT_EQ(v.StyleName, QStringLiteral("WLM"));
    EXPECT_EQ(v.ClockMusicFile, prog.path() + QStringLiteral("Music/defult.wav"));
    EXPECT_EQ(v.SkinDir, prog.path() + QStringLiteral("Skin/"));
    ASSERT_TRUE(WriteMainConfig(v.DataDir, QStringLiteral("System"), QStringLiteral("Style"), QStringLiteral("air")));

    f = DataFolder::Decide(prog.path());
    EXPECT_TRUE(f.seeded.isEmpty());
    EXPECT_EQ(LoadMainVars(prog.path(), f.dir).StyleName, QStringLiteral("air"));
    EXPECT_EQ(snapshot(prog.path()), before); // the program folder is never written
}
