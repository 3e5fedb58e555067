/*
 * Checks how the program's desktop entries are written on Linux: the autostart entry under the XDG
 * config home, the launcher in the program folder, and the quoting of the Exec value. It also
 * checks two small platform helpers: the time since boot, and SIGTERM turned into a Qt signal.
 * Every test runs under a temporary home, and ConfigHome points XDG_CONFIG_HOME at a temporary
 * folder for one test, then puts the old value back. Only the ProgramFile test also builds on
 * Windows.
 */
#include "platform/Autostart.h"
#include "platform/BootTime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace {
// nothing here may reach the real user's autostart folder
const auto *const temporaryHome = ::testing::AddGlobalTestEnvironment(new TemporaryHome);

// Member initializers run before the constructor body, so saved holds the value from before this
// object and the destructor restores it.
struct ConfigHome {
    QTemporaryDir dir;
    QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    ConfigHome() { qputenv("XDG_CONFIG_HOME", dir.path().toUtf8()); }
    ~ConfigHome() { qputenv("XDG_CONFIG_HOME", saved); }
    QString entry() const { return dir.path() + QStringLiteral("/autostart/青雀日程助手.desktop"); }
};

QString readText(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

#ifndef Q_OS_WIN
// After an upgrade that moved the program (/opt/qingque to /usr/lib/qingque) the entry
// would start nothing (its TryExec is gone): the next start points it at itself.
TEST(Autostart, AnEntryFollowsTheProgramWhereverItNowLies)
{
    ConfigHome home;
    // FollowProgram returns true only when it rewrote an existing entry. With no entry it makes
    // none, and once the entry already names the given folder it returns false again.
    EXPECT_FALSE(Autostart::FollowProgram(QStringLiteral("/usr/lib/qingque/")));
    EXPECT_FALSE(Autostart::HasEntry()); // none is made
    ASSERT_TRUE(Autostart::SetEntry(QStringLiteral("/opt/qingque/")));
    EXPECT_TRUE(Autostart::FollowProgram(QStringLiteral("/usr/lib/qingque/")));
    const QString text = readText(home.entry());
    EXPECT_TRUE(text.contains(QStringLiteral("\nTryExec=/usr/lib/qingque/CorvinaDesktop\n"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("/opt/")));
    EXPECT_FALSE(Autostart::FollowProgram(QStringLiteral("/usr/lib/qingque/"))); // already right
}

TEST(Autostart, EntryIsWrittenReplacedAndRemovedInTheConfigHome)
{
    ConfigHome home;
    EXPECT_EQ(Autostart::EntryFile(), home.entry());
    EXPECT_FALSE(Autostart::HasEntry());
    EXPECT_TRUE(Autostart::RemoveEntry()); // nothing there: no error

    ASSERT_TRUE(Autostart::SetEntry(QStringLiteral("/opt/corvina/")));
    EXPECT_TRUE(Autostart::HasEntry());
    const QString text = readText(home.entry());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    // Whole lines are compared, so a wanted line such as Exec=... cannot be matched inside a
    // longer line.
    const QStringList lines = text.split(QLatin1Char('\n'));
    // TryExec: after the program is removed the entry stays inert
    for (const char *want : {"Type=Application", "Name=青雀日程助手", "Exec=/opt/corvina/CorvinaDesktop",
                             "TryExec=/opt/corvina/CorvinaDesktop", "Icon=/opt/corvina/icons/corvina.png",
                             "X-GNOME-Autostart-enabled=true"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(want))) << want << "\n" << text.toStdString();

    // a second set replaces the first; the program folder may have moved
    ASSERT_TRUE(Autostart::SetEntry(QStringLiteral("/home/u/青雀 日程/")));
    // A folder with a space gives a quoted Exec value. The file count below shows the second entry
    // replaced the first rather than adding a file.
    EXPECT_TRUE(readText(home.entry()).split(QLatin1Char('\n'))
                    .contains(QStringLiteral("Exec=\"/home/u/青雀 日程/CorvinaDesktop\"")));
    EXPECT_EQ(QDir(home.dir.path() + QStringLiteral("/autostart")).entryList(QDir::Files).size(), 1);

    EXPECT_TRUE(Autostart::RemoveEntry());
    EXPECT_FALSE(QFileInfo::exists(home.entry()));
    EXPECT_FALSE(Autostart::HasEntry());
}

TEST(Autostart, FallsBackToDotConfigWhenTheConfigHomeIsUnsetOrRelative)
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const QString want = QDir::homePath() + QStringLiteral("/.config/autostart/青雀日程助手.desktop");
    // This test changes XDG_CONFIG_HOME itself. The assert makes sure the expected path lies under
    // the temporary home, not the user's.
    ASSERT_TRUE(QDir::homePath().startsWith(QDir::tempPath())); // the temporary home is in place
    // A null value means unset. A relative path is treated like an unset one, so both give
    // HOME/.config/autostart.
    for (const QByteArray &value : {QByteArray(), QByteArray("relative/dir")}) {
        if (value.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", value);
        EXPECT_EQ(Autostart::EntryFile(), want) << value.constData();
    }
    qputenv("XDG_CONFIG_HOME", saved);
}

TEST(Launcher, IsWrittenWithTheFoldersRealPathAndFollowsACopiedFolder)
{
    QTemporaryDir root;
    const QString first = root.path() + QStringLiteral("/青雀 日程/");
    const QString copy = root.path() + QStringLiteral("/copy/");
    ASSERT_TRUE(QDir().mkpath(first) && QDir().mkpath(copy));
    // The launcher must equal DesktopEntryText with false as its second argument. This folder name
    // has a space, so Exec is quoted.
    ASSERT_TRUE(Autostart::WriteLauncher(first));
    const QString text = readText(Autostart::LauncherFile(first));
    EXPECT_EQ(text, Autostart::DesktopEntryText(first, false));
    const QStringList lines = text.split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=\"") + first + QStringLiteral("CorvinaDesktop\""))) << text.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Categories=Office;Calendar;Utility;")));
    EXPECT_TRUE(Autostart::WriteLauncher(first)); // unchanged: nothing to do

    // A copied folder carries the old launcher until its first start there.
    ASSERT_TRUE(QFile::copy(Autostart::LauncherFile(first), Autostart::LauncherFile(copy)));
    // The copy's launcher still names the first folder, so WriteLauncher rewrites it. The copy's
    // path has no space, so Exec comes out unquoted.
    ASSERT_TRUE(Autostart::WriteLauncher(copy));
    EXPECT_TRUE(readText(Autostart::LauncherFile(copy)).split(QLatin1Char('\n'))
                    .contains(QStringLiteral("Exec=") + copy + QStringLiteral("CorvinaDesktop")));

    // A program folder that does not exist makes writing fail.
    EXPECT_FALSE(Autostart::WriteLauncher(root.path() + QStringLiteral("/missing/")));
}

TEST(Autostart, AnUnwritableConfigHomeFailsQuietly)
{
    ConfigHome home;
    // a file where the autostart folder should be
    QFile blocker(home.dir.path() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file named autostart stops the folder from being made, so SetEntry returns false and
    // no entry appears.
    EXPECT_FALSE(Autostart::SetEntry(QStringLiteral("/opt/corvina/")));
    EXPECT_FALSE(Autostart::HasEntry());
}

TEST(Autostart, ExecValueQuotesAndEscapesWhatDesktopEntriesReserve)
{
    // Plain paths pass unchanged. A space, a quote or a dollar sign makes the value quoted, and a
    // quote or dollar gets a backslash that the desktop-file string escaping then doubles. A
    // percent sign is doubled and needs no quotes.
    struct Case {
        const char *path;
        const char *exec;
    } cases[] = {
        {"/opt/corvina/CorvinaDesktop", "/opt/corvina/CorvinaDesktop"},
        {"/opt/my apps/CorvinaDesktop", "\"/opt/my apps/CorvinaDesktop\""},
        {"/opt/a\"b/CorvinaDesktop", "\"/opt/a\\\\\"b/CorvinaDesktop\""},
        {"/opt/$x/CorvinaDesktop", "\"/opt/\\\\$x/CorvinaDesktop\""},
        {"/opt/100%/CorvinaDesktop", "/opt/100%%/CorvinaDesktop"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Autostart::ExecValue(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec)) << c.path;
}

TEST(BootTime, AgreesWithTheKernelsUptime)
{
    QFile f(QStringLiteral("/proc/uptime"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const double uptimeSecs = QString::fromLatin1(f.readAll()).split(QLatin1Char(' ')).value(0).toDouble();
    const qint64 ms = MillisecondsSinceBoot();
    EXPECT_GT(ms, 0);
    // The value may differ from /proc/uptime, which is read first, by up to five seconds.
    EXPECT_NEAR(double(ms) / 1000.0, uptimeSecs, 5.0);
    EXPECT_GE(MillisecondsSinceBoot(), ms); // never runs backwards
}
#endif

TEST(Autostart, StartsTheFixedProgramFileOfTheProgramFolder)
{
#ifdef Q_OS_WIN
    // On Windows the folder's slashes become backslashes and .exe is added.
    EXPECT_EQ(Autostart::ProgramFile(QStringLiteral("C:/Corvina/")), QStringLiteral("C:\\Corvina\\CorvinaDesktop.exe"));
#else
    EXPECT_EQ(Autostart::ProgramFile(QStringLiteral("/opt/corvina/")), QStringLiteral("/opt/corvina/CorvinaDesktop"));
#endif
}

#ifndef Q_OS_WIN
#include "platform/EndSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>

TEST(EndSignals, TerminationBecomesAnEndRequestOnTheEventLoop)
{
    EndSignals ends;
    int requests = 0;
    QObject::connect(&ends, &EndSignals::endRequested, [&] { ++requests; });
    ::raise(SIGTERM); // handled: the process goes on
    QElapsedTimer t;
    t.start();
    // endRequested is expected through the event loop, so events are processed for up to three
    // seconds. Exactly one request must arrive for the one signal.
    while (requests == 0 && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(requests, 1);
}
#endif
