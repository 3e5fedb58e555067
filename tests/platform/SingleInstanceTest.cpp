#include "platform/desktop/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>

namespace {
// A second start is another process: its blocking call runs beside this event loop.
SingleInstance::TAnswer AskFromElsewhere(const QString &programDir, int answerWithinMs = 2000)
{
    auto answer = std::async(std::launch::async, [programDir, answerWithinMs] {
        return SingleInstance(programDir).notifyRunning(answerWithinMs);
    });
    while (answer.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return answer.get();
}

// Points XDG_RUNTIME_DIR at a folder of the test's for as long as it lives.
struct RuntimeDir {
    QTemporaryDir dir;
    QByteArray old = qgetenv("XDG_RUNTIME_DIR");
    explicit RuntimeDir(QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
    {
        QFile::setPermissions(dir.path(), perms);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    }
    ~RuntimeDir() { qputenv("XDG_RUNTIME_DIR", old); }
};
} // namespace

TEST(SingleInstance, SecondStartReachesTheFirstAndOtherFoldersDoNot)
{
    RuntimeDir runtime;
    QTemporaryDir a, b;
    SingleInstance first(a.path() + QLatin1Char('/'));
    EXPECT_EQ(first.notifyRunning(), SingleInstance::TAnswer::NoneRunning);
    ASSERT_TRUE(first.listen());
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });

    EXPECT_EQ(AskFromElsewhere(a.path() + QLatin1Char('/')), SingleInstance::TAnswer::Answered);
    QElapsedTimer t;
    t.start();
    while (activations == 0 && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(activations, 1);

    SingleInstance elsewhere(b.path() + QLatin1Char('/'));
    EXPECT_EQ(elsewhere.notifyRunning(), SingleInstance::TAnswer::NoneRunning);
}

// The second start's activation token reaches the first (so Wayland lets its window take
// the focus); what is not a token (spaces, control bytes, oversized) arrives as none.
TEST(SingleInstance, TheSecondStartsActivationTokenTravelsWithItsRequest)
{
    RuntimeDir runtime;
    QTemporaryDir a;
    const QString dir = a.path() + QLatin1Char('/');
    SingleInstance first(dir);
    ASSERT_TRUE(first.listen());
    QList<QByteArray> tokens;
    QObject::connect(&first, &SingleInstance::activationRequested, [&](const QByteArray &t) { tokens << t; });
    const QByteArray oldWayland = qgetenv("XDG_ACTIVATION_TOKEN"), oldX11 = qgetenv("DESKTOP_STARTUP_ID");
    struct Case {
        QByteArray wayland, x11, expected;
    } cases[] = {
        {"weston-4f2a_9", "", "weston-4f2a_9"},
        {"", "openbox-123-host_TIME42", "openbox-123-host_TIME42"},
        {"", "", ""},
        {"two words", "", ""},
        {"bell\a", "", ""},
        {QByteArray(SingleInstance::TokenLimit + 1, 'x'), "", ""},
    };
    for (const Case &c : cases) {
        qputenv("XDG_ACTIVATION_TOKEN", c.wayland);
        qputenv("DESKTOP_STARTUP_ID", c.x11);
        tokens.clear();
        EXPECT_EQ(AskFromElsewhere(dir), SingleInstance::TAnswer::Answered);
        QElapsedTimer t;
        t.start();
        while (tokens.isEmpty() && t.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_EQ(tokens.size(), 1) << c.wayland.left(20).constData();
        EXPECT_EQ(tokens.first(), c.expected) << c.wayland.left(20).constData();
    }
    qputenv("XDG_ACTIVATION_TOKEN", oldWayland);
    qputenv("DESKTOP_STARTUP_ID", oldX11);
}

TEST(SingleInstance, TheSocketLivesInTheUsersPrivateFolder)
{
    QTemporaryDir program;
    {
        RuntimeDir runtime;
        SingleInstance s(program.path() + QLatin1Char('/'));
        EXPECT_EQ(QFileInfo(s.serverName()).absolutePath(), QDir(runtime.dir.path()).absolutePath());
    }
    {
        // A runtime folder others may enter is not used; the fallback is private to the user.
        RuntimeDir open(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther
                        | QFile::WriteOther);
        SingleInstance s(program.path() + QLatin1Char('/'));
        const QString folder = QFileInfo(s.serverName()).absolutePath();
        EXPECT_NE(folder, QDir(open.dir.path()).absolutePath());
        EXPECT_EQ(QFile::permissions(folder) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                  QFile::Permissions{});
    }
}

TEST(SingleInstance, ANameHeldByOneThatNeverAnswersDoesNotKeepTheProgramFromStarting)
{
    RuntimeDir runtime;
    QTemporaryDir program;
    const QString dir = program.path() + QLatin1Char('/');
    // Someone listens under the name and accepts, but never says a word.
    QLocalServer squatter;
    ASSERT_TRUE(squatter.listen(SingleInstance(dir).serverName()));
    EXPECT_EQ(AskFromElsewhere(dir, 300), SingleInstance::TAnswer::NoAnswer);
    // This start goes on and takes the name; the next start reaches it.
    SingleInstance me(dir);
    ASSERT_TRUE(me.listen());
    EXPECT_EQ(AskFromElsewhere(dir), SingleInstance::TAnswer::Answered);
}

TEST(SingleInstance, OneThatHoldsTheProgramButDoesNotAnswerIsNotJoined)
{
    RuntimeDir runtime;
    QTemporaryDir program;
    const QString dir = program.path() + QLatin1Char('/');
    auto first = std::make_unique<SingleInstance>(dir);
    ASSERT_TRUE(first->listen());
    // This thread does not run its event loop: the first one hangs.
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(SingleInstance(dir).claim(400), SingleInstance::TAnswer::NoAnswer);
    EXPECT_LT(t.elapsed(), 2000);
    // Nor can a second one take the name by listening.
    EXPECT_FALSE(SingleInstance(dir).listen());

    // While it hangs, a start waits; when it ends meanwhile, that start takes over.
    SingleInstance::TAnswer secondAnswer = SingleInstance::TAnswer::NoAnswer;
    std::unique_ptr<QThread> second(QThread::create([&] { secondAnswer = SingleInstance(dir).claim(5000); }));
    second->start();
    QThread::msleep(300);
    first.reset();
    ASSERT_TRUE(second->wait(6000));
    EXPECT_EQ(secondAnswer, SingleInstance::TAnswer::NoneRunning);
}

TEST(SingleInstance, AProcessStartedByTheProgramDoesNotKeepItsPlace)
{
    RuntimeDir runtime;
    QTemporaryDir program;
    const QString dir = program.path() + QLatin1Char('/');
    QProcess child;
    {
        SingleInstance first(dir);
        ASSERT_TRUE(first.listen());
        child.start(QStringLiteral("sleep"), {QStringLiteral("5")}); // a web host, a shutdown script
        ASSERT_TRUE(child.waitForStarted());
    }
    EXPECT_EQ(SingleInstance(dir).claim(300), SingleInstance::TAnswer::NoneRunning);
    child.kill();
    child.waitForFinished();
}

// Two real starts a few hundred milliseconds apart (or at once), a hundred times: each
// time exactly one becomes the program and the other hands over to it.
TEST(SingleInstance, TwoStartsCloseTogetherMakeOneProgram)
{
    RuntimeDir runtime;
    QTemporaryDir program;
    const QString dir = program.path() + QLatin1Char('/');
    const QString probe = QStringLiteral(SINGLE_INSTANCE_PROBE);
    QStringList failures;
    QElapsedTimer total;
    total.start();
    for (int round = 0; round < 100; ++round) {
        // Half the rounds at once or nearly (the start-up window), half spread to 300 ms.
        const int gapMs = round % 2 == 0 ? (round / 2) % 5 * 5 : (round / 2) % 10 * 30 + 30;
        QProcess a, b;
        a.start(probe, {dir});
        QThread::msleep(gapMs);
        b.start(probe, {dir});
        const bool ended = a.waitForFinished(10000) && b.waitForFinished(10000);
        const QString outA = QString::fromLatin1(a.readAllStandardOutput()).simplified();
        const QString outB = QString::fromLatin1(b.readAllStandardOutput()).simplified();
        const QStringList outs{outA, outB};
        const bool one = ended && outs.filter(QStringLiteral("instance")).size() == 1
            && outs.filter(QStringLiteral("handed")).size() == 1
            && outs.contains(QStringLiteral("instance activations 1"));
        if (!one)
            failures << QStringLiteral("round %1 (gap %2 ms): [%3] [%4]").arg(round).arg(gapMs).arg(outA, outB);
        if (!ended) {
            a.kill();
            b.kill();
            a.waitForFinished();
            b.waitForFinished();
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " of 100 rounds:\n"
                                    << qPrintable(failures.join(QLatin1Char('\n')));
    std::printf("100 double starts in %lld ms\n", static_cast<long long>(total.elapsed()));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
