#include "platform/desktop/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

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

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
