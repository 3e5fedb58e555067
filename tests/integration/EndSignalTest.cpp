// The real program, in a program folder of its own, ended by SIGTERM while a message box
// of its own is open: it saves and ends, and a second start beside it hands over.
#include "config/FontConfig.h"
#include "config/MainConfig.h"
#include "data/DataUnit.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {
struct Program {
    QTemporaryDir folder; // the program folder, and (portable) its data
    QTemporaryDir home;   // HOME, the config home and the runtime folder
    QString exe;
    Program()
    {
        exe = folder.filePath(QStringLiteral("CorvinaDesktop"));
        QFile::copy(QStringLiteral(CORVINA_PROGRAM), exe);
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString data = folder.path() + QLatin1Char('/');
        QDir().mkpath(data + QStringLiteral("Config"));
        CreateTaskDatabase(TDataModule1::DatabasePath(data));
        WriteMainConfig(data, QStringLiteral("System"), QStringLiteral("WebPanels"), QStringLiteral("1"));
        QDir().mkpath(home.filePath(QStringLiteral("run")));
        QFile::setPermissions(home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString data() const { return folder.path() + QLatin1Char('/'); }
    void start(QProcess &p, const QProcessEnvironment &extra = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        env.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
        for (const QString &key : extra.keys())
            env.insert(key, extra.value(key));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(exe, {});
    }
};

bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QThread::msleep(50);
    return done();
}
} // namespace

TEST(EndSignal, EndsTheProgramWhileItsMessageBoxIsOpenAndSavesFirst)
{
    Program prog;
    // A fallback file of an earlier end: the note tells of it in a box when it first shows.
    QFile old(prog.home.filePath(QStringLiteral("青雀日程助手-未保存记事-20261201-080000.txt")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier words\r\n");
    old.close();

    QProcess p;
    prog.start(p);
    ASSERT_TRUE(p.waitForStarted());
    // The notice is marked as told just before its box opens.
    ASSERT_TRUE(waitUntil(
        [&] {
            return !ReadMainConfig(prog.data(), QStringLiteral("Today"), QStringLiteral("UnsavedNotice"), {}).isEmpty();
        },
        20000))
        << p.readAll().toStdString();
    QThread::msleep(300);

    // A second start meanwhile hands over and ends: one program.
    QProcess second;
    prog.start(second);
    EXPECT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_EQ(p.state(), QProcess::Running);

    ::kill(p.processId(), SIGTERM);
    EXPECT_TRUE(p.waitForFinished(5000)) << "still running 5 s after SIGTERM";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    // The quit routine ran: the note's heights were stored on the way out.
    EXPECT_FALSE(ReadFontConfig(prog.data(), QStringLiteral("Height"), QStringLiteral("Formh")).isEmpty());
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
    }
}

// On Wayland (a headless weston) a second start hands its activation token to the running
// program, which brings its window forward, and ends.
TEST(SecondStart, OnWaylandBringsTheFirstsWindowForwardWithItsToken)
{
    const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
    if (weston.isEmpty())
        GTEST_SKIP() << "weston is not installed (Debian: weston)";
    Program prog;
    WriteMainConfig(prog.data(), QStringLiteral("System"), QStringLiteral("WebPanels"), QStringLiteral("0"));
    const QString runtime = prog.home.filePath(QStringLiteral("run"));
    QProcess compositor;
    QProcessEnvironment wenv = QProcessEnvironment::systemEnvironment();
    wenv.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    compositor.setProcessEnvironment(wenv);
    compositor.setProcessChannelMode(QProcess::MergedChannels);
    compositor.start(weston, {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=wl-test"),
                              QStringLiteral("--idle-time=0"), QStringLiteral("--shell=desktop-shell.so")});
    if (!waitUntil([&] { return QFile::exists(runtime + QStringLiteral("/wl-test")); }, 10000)) {
        compositor.kill();
        compositor.waitForFinished();
        GTEST_SKIP() << "weston did not start here: " << compositor.readAll().toStdString();
    }
    QProcessEnvironment wayland;
    wayland.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    wayland.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wl-test"));
    wayland.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("corvina.mainwindow.debug=true"));
    QProcess first;
    prog.start(first, wayland);
    ASSERT_TRUE(first.waitForStarted());
    QByteArray firstOut;
    // up once it listens for later starts
    ASSERT_TRUE(waitUntil(
        [&] {
            return !QDir(runtime).entryList({QStringLiteral("CorvinaDesktop-*.lock")}, QDir::Files).isEmpty();
        },
        20000));
    QThread::msleep(1000);

    QProcess second;
    wayland.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("launcher-token-42"));
    prog.start(second, wayland);
    EXPECT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_TRUE(waitUntil(
        [&] {
            first.waitForReadyRead(100);
            firstOut += first.readAll();
            return firstOut.contains("second start: window shown; token \"launcher-token-42\"");
        },
        10000))
        << firstOut.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);

    ::kill(first.processId(), SIGTERM);
    EXPECT_TRUE(first.waitForFinished(5000));
    if (first.state() != QProcess::NotRunning) {
        first.kill();
        first.waitForFinished();
    }
    compositor.terminate();
    if (!compositor.waitForFinished(3000)) {
        compositor.kill();
        compositor.waitForFinished();
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
