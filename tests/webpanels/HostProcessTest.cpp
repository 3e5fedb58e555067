// The link with the real web host (the program file started as the host) on an X server
// of the test's own: start, connect, draw a page, idle end, the connect limit, giving up,
// quitting without waiting, and the host's end when its program is killed.
//
// The program file is CORVINA_PROGRAM_FILE. The test starts Xvfb on a free display; where
// none can start, every test is skipped with the reason.
#include "platform/Shell.h"
#include "support/TestSupport.h"
#include "support/Fakes.h"
#include "webpanels/host/ClickWatch.h"
#include "webpanels/host/HostLink.h"
#include "webpanels/host/WebHost.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QWidget>
#include <gtest/gtest.h>

#include <QTimer>
#include <csignal>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <sys/prctl.h>
#ifdef CORVINA_HAVE_XTEST
#include <xcb/xcb.h>
#include <xcb/xtest.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

using namespace WebHost;

namespace {

QString g_noDisplay; // why there is no X server, when there is none
QString g_self;      // this test file, for the parent process it starts


// Alive and not a zombie.
bool Alive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = stat.readAll();
    const qsizetype close = s.lastIndexOf(')');
    return close > 0 && s.size() > close + 2 && s[close + 2] != 'Z' && s[close + 2] != 'X';
}

// Every process below pid, now.
std::set<qint64> Descendants(qint64 pid)
{
    std::multimap<qint64, qint64> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 p = entry.toLongLong(&ok);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!ok || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        const QList<QByteArray> rest = s.mid(s.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1)
            children.insert({rest[1].toLongLong(), p});
    }
    std::set<qint64> out;
    std::vector<qint64> todo{pid};
    while (!todo.empty()) {
        const qint64 p = todo.back();
        todo.pop_back();
        for (auto [it, end] = children.equal_range(p); it != end; ++it)
            if (out.insert(it->second).second)
                todo.push_back(it->second);
    }
    return out;
}

struct View : IHostView {
    std::vector<TMsg> received;
    int lost = 0;
    void Receive(TMsg type, const QVariantList &) override { received.push_back(type); }
    void HostLost() override { ++lost; }
    bool got(TMsg t) const { return std::find(received.begin(), received.end(), t) != received.end(); }
};

HostLink::TOptions RealHost(int connectLimitMs = 15000)
{
    HostLink::TOptions o;
    o.program = QStringLiteral(CORVINA_PROGRAM_FILE);
    o.connectLimitMs = connectLimitMs;
    return o;
}


// A window of ours with a page of the host's in it; returns the host's pid once the
// page has loaded.
qint64 ShowPage(HostLink &link, QWidget &window, View &view, IShell *shell = nullptr,
                const QString &page = QStringLiteral("data:text/html,<p>%E4%BD%A0%E5%A5%BD</p>"),
                const std::function<void(qint32)> &watch = {})
{
    window.resize(300, 200);
    window.setAttribute(Qt::WA_NativeWindow);
    window.show();
    const qint32 id = link.Attach(&view, shell);
    if (watch)
        watch(id);
    link.Send({TMsg::Create, id, {quint64(window.winId()), 300, 200}});
    link.Send({TMsg::Visible, id, {true}});
    link.Send({TMsg::Navigate, id, {page}});
    if (!WaitFor([&] { return view.got(TMsg::NavigateComplete) || view.lost; }, 60000))
        return 0;
    return view.lost ? 0 : link.HostPid();
}

class HostProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!g_noDisplay.isEmpty())
            GTEST_SKIP() << g_noDisplay.toStdString();
        if (!QFile::exists(QStringLiteral(CORVINA_PROGRAM_FILE)))
            GTEST_SKIP() << "the program file is not built: " << CORVINA_PROGRAM_FILE;
    }
};

TEST_F(HostProcessTest, StartsOnDemandDrawsAPageAndEndsWhenIdle)
{
    HostLink link(RealHost());
    EXPECT_FALSE(link.Running());
    QWidget window;
    View view;
    const qint64 pid = ShowPage(link, window, view);
    ASSERT_GT(pid, 0) << "the page did not load in the host";
    EXPECT_TRUE(link.Connected());
    EXPECT_TRUE(Alive(pid));
    const std::set<qint64> engine = Descendants(pid);

    link.Detach(1);
    EXPECT_TRUE(WaitFor([&] { return !Alive(pid); }, 6000)) << "the idle host did not end";
    EXPECT_TRUE(WaitFor([&] {
        for (qint64 p : engine)
            if (Alive(p))
                return false;
        return true;
    }, 6000)) << "the engine's processes outlived the host";
    EXPECT_EQ(link.Failures(), 0);
}

TEST_F(HostProcessTest, AHostLateToConnectIsEndedAndThreeFailuresGiveUp)
{
    // a limit no real host can meet
    HostLink link(RealHost(1));
    std::vector<qint64> pids;
    for (int round = 1; round <= 3; ++round) {
        View view;
        link.Attach(&view, nullptr);
        pids.push_back(link.HostPid());
        ASSERT_TRUE(WaitFor([&] { return view.lost == 1; }, 5000));
        EXPECT_EQ(link.Failures(), round);
    }
    EXPECT_TRUE(link.GaveUp());
    View after;
    link.Attach(&after, nullptr);
    EXPECT_FALSE(link.Running());
    for (qint64 pid : pids)
        EXPECT_TRUE(WaitFor([&] { return !Alive(pid); }, 3000)) << pid;
}

#ifdef CORVINA_HAVE_XTEST
// The user clicks a link in the host's page: the program sees the press on its way to the
// host (which still gets it), so the one address the host then asks for opens.
TEST_F(HostProcessTest, AClickInTheHostsPageReachesTheHostAndLetsItsAddressOut)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_TRUE(x11);
    HostLink link(RealHost());
    FakeShell shell;
    QWidget window;
    View view;
    int clicks = 0;
    const QString page = QStringLiteral(
        "data:text/html,<body style='margin:0'><a href='https://example.com/clicked' "
        "style='display:block;width:300px;height:200px'>go</a></body>");
    ASSERT_GT(ShowPage(link, window, view, &shell, page, [&](qint32 id) {
        WatchClicks(&window, [&, id] {
            ++clicks;
            link.UserClicked(id);
        });
    }), 0);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 500);

    xcb_connection_t *c = x11->connection();
    const QPoint at = window.mapToGlobal(QPoint(150, 100));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, qint16(at.x()), qint16(at.y()), 0);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
    EXPECT_TRUE(WaitFor([&] { return !shell.of(QStringLiteral("web")).isEmpty(); }, 10000));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(shell.of(QStringLiteral("web")), QStringList{QStringLiteral("https://example.com/clicked")});
    EXPECT_TRUE(link.Connected());
}
#endif

// A program of the test's own (this file, started as a parent) holds a page of the real
// host; then it quits or is killed.
struct Parent {
    QProcess process;
    qint64 hostPid = 0;

    bool start(const QString &mode)
    {
        process.start(g_self, {QStringLiteral("--host-parent"), mode});
        if (!process.waitForStarted(5000))
            return false;
        QByteArray line;
        QElapsedTimer t;
        t.start();
        while (!line.contains('\n') && t.elapsed() < 60000 && process.state() == QProcess::Running)
            if (process.waitForReadyRead(1000))
                line += process.readAllStandardOutput();
        if (!line.startsWith("ready "))
            return false;
        hostPid = line.mid(6).trimmed().toLongLong();
        return hostPid > 0;
    }
};

TEST_F(HostProcessTest, AtQuitTheProgramNeitherWaitsForTheHostNorComplains)
{
    Parent parent;
    ASSERT_TRUE(parent.start(QStringLiteral("quit")));
    parent.process.write("quit\n");
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(parent.process.waitForFinished(10000));
    const qint64 exitMs = t.elapsed();
    EXPECT_LT(exitMs, 1000) << "the program waited for its host";
    EXPECT_EQ(parent.process.exitCode(), 0);
    const QByteArray err = parent.process.readAllStandardError();
    EXPECT_FALSE(err.contains("Destroyed while process")) << err.toStdString();
    EXPECT_TRUE(WaitFor([&] { return !Alive(parent.hostPid); }, 2000));
}

TEST_F(HostProcessTest, TheHostEndsWithinTwoSecondsOfItsProgramBeingKilled)
{
    Parent parent;
    ASSERT_TRUE(parent.start(QStringLiteral("wait")));
    const std::set<qint64> below = Descendants(parent.process.processId());
    ASSERT_TRUE(below.count(parent.hostPid));
    ASSERT_GE(below.size(), 2u) << "the engine's own processes";
    ::kill(pid_t(parent.process.processId()), SIGKILL); // the parent is ours
    ASSERT_TRUE(parent.process.waitForFinished(5000));
    QElapsedTimer t;
    t.start();
    const bool gone = WaitFor([&] {
        for (qint64 p : below)
            if (Alive(p))
                return false;
        return true;
    }, 2000);
    EXPECT_TRUE(gone) << "still there after " << t.elapsed() << " ms";
    if (!gone) // not left behind by the test either
        for (qint64 p : below)
            if (Alive(p))
                ::kill(pid_t(p), SIGKILL);
}

// The parent process: a page in the real host; "ready <host pid>" once loaded, then it
// waits (to be killed) or quits on "quit" on its standard input, as the program does.
int RunParent(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString mode = QString::fromLatin1(argv[2]);
    auto *link = new HostLink(RealHost(), &app);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, link, &HostLink::Quit);
    QWidget window;
    View view;
    const qint64 pid = ShowPage(*link, window, view);
    if (!pid)
        return 2;
    std::printf("ready %lld\n", qlonglong(pid));
    std::fflush(stdout);
    if (mode == QLatin1String("quit")) {
        char line[16];
        if (std::fgets(line, sizeof line, stdin))
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
    }
    return app.exec();
}

// An X server of our own on a free display: Xvfb picks the display and says which.
// It goes with this test however the test ends.
pid_t StartXvfb()
{
    int out[2];
    if (::pipe(out) != 0) {
        g_noDisplay = QStringLiteral("no X server: no pipe");
        return 0;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::close(out[0]);
        const std::string fd = std::to_string(out[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "800x600x24",
                 static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid < 0) {
        ::close(out[0]);
        g_noDisplay = QStringLiteral("no X server: fork failed");
        return 0;
    }
    std::string number;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(out[0]);
    if (number.empty()) {
        int status = 0;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, &status, 0);
        g_noDisplay = QStringLiteral("no X server: Xvfb did not start");
        return 0;
    }
    qputenv("DISPLAY", QByteArray(":") + number.c_str());
    qputenv("QT_QPA_PLATFORM", "xcb");
    return pid;
}

} // namespace

int main(int argc, char **argv)
{
    if (IsWebHostStart(argc, argv))
        return RunWebHost(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--host-parent") == 0)
        return RunParent(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const pid_t xvfb = StartXvfb();
    if (!xvfb)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int rc = 0;
    {
        QApplication app(argc, argv);
        g_self = QCoreApplication::applicationFilePath();
        rc = RUN_ALL_TESTS();
    }
    if (xvfb) {
        int status = 0;
        ::kill(xvfb, SIGTERM);
        ::waitpid(xvfb, &status, 0);
    }
    return rc;
}
