#include "platform/MediaPlayer.h"
#include "alerts/ReminderSound.h"
#include "platform/Clock.h"
#include "support/Fakes.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QStringList Started{QStringLiteral("Close"), QStringLiteral("File"), QStringLiteral("Open"), QStringLiteral("Play")};

struct Bench {
    TestProgramDir dir;
    FixedClock clock{QDateTime(QDate(2026, 12, 11), QTime(8, 0))};
    FakePlayer player;
    QString file;
    Bench()
    {
        dir.writeFile(QStringLiteral("Music/defult.wav"), "RIFF");
        file = dir.file(QStringLiteral("Music/defult.wav"));
    }
    // One pass of the sound: it plays for secs, ends, and the next tick sees it.
    void pass(TReminderSound &s, int secs = 7)
    {
        clock.advanceSecs(secs);
        player.end();
        s.Tick();
    }
};

} // namespace

TEST(ReminderSound, PlaysAgainEachTimeItEndsForFiveMinutesThenStops)
{
    Bench b;
    TReminderSound s(&b.player, &b.clock);
    s.Start(b.file, true);
    EXPECT_EQ(b.player.ops(), Started);
    EXPECT_EQ(b.player.FileName(), b.file);

    b.player.calls.clear();
    s.Tick(); // still playing: left alone
    EXPECT_TRUE(b.player.calls.isEmpty());

    int passes = 0;
    while (b.clock.now() < QDateTime(QDate(2026, 12, 11), QTime(8, 4, 54))) {
        b.pass(s);
        ++passes;
    }
    EXPECT_EQ(b.player.count(QStringLiteral("Play")), passes);
    EXPECT_TRUE(s.Active());
    EXPECT_FALSE(b.player.calls.contains(QStringLiteral("Close")));

    // At five minutes it falls silent at once, even in the middle of a pass; the window stays.
    b.player.calls.clear();
    b.clock.advanceSecs(6);
    s.Tick();
    EXPECT_EQ(b.player.calls, QStringList{QStringLiteral("Close")});
    EXPECT_FALSE(s.Active());
    EXPECT_FALSE(s.CannotPlay());
    b.pass(s);
    EXPECT_EQ(b.player.calls, QStringList{QStringLiteral("Close")});
}

TEST(ReminderSound, AnAnswerSilencesItAtOnceAndForGood)
{
    Bench b;
    TReminderSound s(&b.player, &b.clock);
    s.Start(b.file, true);
    b.pass(s);
    b.player.calls.clear();
    s.Stop();
    EXPECT_EQ(b.player.calls, QStringList{QStringLiteral("Close")});
    EXPECT_FALSE(s.Active());
    s.Stop(); // a second answer (the window closing after its button) changes nothing
    b.pass(s);
    EXPECT_EQ(b.player.calls, QStringList{QStringLiteral("Close")});
}

TEST(ReminderSound, WithRepeatOffItPlaysOncePassAsBefore)
{
    Bench b;
    TReminderSound s(&b.player, &b.clock);
    s.Start(b.file, false);
    b.pass(s);
    b.pass(s);
    EXPECT_EQ(b.player.count(QStringLiteral("Play")), 1);
    EXPECT_FALSE(s.Active());
    EXPECT_FALSE(s.CannotPlay());
}

TEST(ReminderSound, ASoundThatCannotPlaySaysSoOnce)
{
    struct Case {
        const char *name;
        bool fileExists;
        FakePlayer::Fault fault;
        QStringList calls; // up to the notice
    } cases[] = {
        {"missing file", false, FakePlayer::Fault::None, {}},
        {"error on play", true, FakePlayer::Fault::OnPlay, Started},
        {"error after loading", true, FakePlayer::Fault::AfterLoading, Started},
    };
    for (const Case &c : cases) {
        Bench b;
        b.player.fault = c.fault;
        const QString file = c.fileExists ? b.file : b.dir.file(QStringLiteral("Music/none.wav"));
        TReminderSound s(&b.player, &b.clock);
        int notices = 0;
        QObject::connect(&s, &TReminderSound::cannotPlay, [&] { ++notices; });
        s.Start(file, true);
        for (int i = 0; i < 5; ++i)
            b.pass(s);
        EXPECT_EQ(notices, 1) << c.name;
        EXPECT_TRUE(s.CannotPlay()) << c.name;
        EXPECT_FALSE(s.Active()) << c.name;
        EXPECT_EQ(b.player.ops(), c.calls) << c.name; // never tried again
    }
}

TEST(ReminderSound, TheNewestReminderSoundsAndTheOlderOneTakesOverWhenItIsAnswered)
{
    Bench b;
    TReminderSound older(&b.player, &b.clock);
    TReminderSound newer(&b.player, &b.clock);
    older.Start(b.file, true);
    b.pass(older);
    newer.Start(b.file, true);
    b.player.calls.clear();
    older.Tick();
    b.pass(newer);
    older.Tick();
    EXPECT_EQ(b.player.count(QStringLiteral("Play")), 1); // only the newer one replays

    newer.Stop();
    EXPECT_EQ(b.player.calls.last(), QStringLiteral("Close"));
    b.player.calls.clear();
    older.Tick(); // still unanswered: it starts its sound again
    EXPECT_EQ(b.player.ops(), Started);
    EXPECT_FALSE(older.CannotPlay());
    EXPECT_TRUE(older.Active());

    // Answered out of order: the silenced one leaves the player to the one sounding.
    TReminderSound third(&b.player, &b.clock);
    third.Start(b.file, true);
    b.player.calls.clear();
    older.Stop();
    EXPECT_TRUE(b.player.calls.isEmpty());
    b.pass(third);
    EXPECT_EQ(b.player.calls, QStringList{QStringLiteral("Play ") + b.file});
}

TEST(ReminderSound, ThePlayerTakenOrClosedByOthersIsTakenBack)
{
    Bench b;
    TReminderSound s(&b.player, &b.clock);
    s.Start(b.file, true);
    b.pass(s);

    // The shutdown warning plays its own file: the reminder waits while it is in use.
    b.player.Close();
    b.player.setFileName(b.dir.file(QStringLiteral("Music/Off.wav")));
    b.player.Open();
    b.player.Play();
    b.player.calls.clear();
    b.pass(s);
    EXPECT_TRUE(b.player.calls.isEmpty());
    b.player.Close();
    b.player.calls.clear();
    s.Tick();
    EXPECT_EQ(b.player.ops(), Started);
    EXPECT_EQ(b.player.FileName(), b.file);

    // Closed under it after it was heard: not a fault, it starts again.
    b.pass(s);
    b.player.Close();
    b.player.calls.clear();
    s.Tick();
    EXPECT_EQ(b.player.ops(), Started);
    EXPECT_FALSE(s.CannotPlay());
}

TEST(ReminderSound, AClockSetBackEndsIt)
{
    Bench b;
    TReminderSound s(&b.player, &b.clock);
    s.Start(b.file, true);
    b.clock.advanceSecs(-3600);
    s.Tick();
    EXPECT_FALSE(s.Active());
    EXPECT_EQ(b.player.calls.last(), QStringLiteral("Close"));
}

TEST(ReminderSound, WithoutAPlayerNothingHappens)
{
    FixedClock clock;
    TReminderSound s(nullptr, &clock);
    s.Start(QStringLiteral("/nowhere.wav"), true);
    s.Tick();
    s.Stop();
    EXPECT_FALSE(s.Active());
    EXPECT_FALSE(s.CannotPlay());
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // the sound's own tick timer needs an application
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
