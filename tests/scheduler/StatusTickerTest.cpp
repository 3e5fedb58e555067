/*
 * Checks the helpers behind the status panel: duration and uptime text, the clock line with its
 * solar-term suffix, the task count, the hourly chime's file choice and playback, and the
 * countdown text for each task row. Every case pairs a fixed input with the exact string expected,
 * so any change to wording, padding or rounding fails a case. The countdown cases all count from
 * one fixed moment on 2026-12-11. That day's lunar date is asserted first, so the lunar
 * expectations rest on a known day. The last test reads real rows back from a test database and
 * feeds them to the countdown.
 */
#include "platform/MediaPlayer.h"
#include "calendar/DateCn.h"
#include "data/DataUnit.h"
#include "scheduler/Countdown.h"
#include "scheduler/StatusTicker.h"
#include "support/Fakes.h"
#include "support/TestSupport.h"

#include <QStringList>
#include <gtest/gtest.h>

// Lets gtest print a QString in failure messages as quoted UTF-8 text rather than as raw bytes.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {
// Every moment falls on the same day, so cases differ only in clock time, and all countdown
// expectations below count from 2026-12-11.
QDateTime at(int h, int m, int s, int ms = 0)
{
    return QDateTime(QDate(2026, 12, 11), QTime(h, m, s, ms));
}

} // namespace

TEST(DurationText, WritesEveryUnitAndDoesNotWrapAfterFortyNineDays)
{
    // 4294967295 ms splits into 49 days (4233600000), 17 h (61200000), 2 min (120000) and 47 s,
    // and the 295 ms left over is dropped. The 999 ms case reading all zeros shows the same
    // truncation.
    struct Case {
        qint64 ms;
        const char16_t *text;
    } cases[] = {
        {0, u"0天0小时0分0秒"},
        {86400000 + 3600000 + 60000 + 1000, u"1天1小时1分1秒"},
        {3600000 - 1, u"0天0小时59分59秒"},
        {999, u"0天0小时0分0秒"},
        {qint64(4294967295), u"49天17小时2分47秒"}, // where a 32-bit count ended
        {qint64(5000000000), u"57天20小时53分20秒"}, // and past it
        {-1000, u"0天0小时0分"},                   // a negative unit is left out
    };
    for (const Case &c : cases)
        EXPECT_EQ(DurationText(c.ms), QString::fromUtf16(c.text)) << c.ms;
    // The uptime line is the same duration text behind a fixed prefix.
    EXPECT_EQ(StatusTicker::UptimeText(qint64(5000000000)), QStringLiteral("系统已运行：57天20小时53分20秒"));
}

TEST(StatusTicker, PanelTexts)
{
    // The 700 ms are not shown, and single-digit fields are zero-padded.
    EXPECT_EQ(StatusTicker::NowText(at(8, 5, 9, 700)), QStringLiteral("现在时间:2026-12-11 08:05:09"));
    // The day of a solar term names it.
    EXPECT_EQ(StatusTicker::NowText(QDateTime(QDate(2026, 12, 7), QTime(0, 0, 0))),
              QStringLiteral("现在时间:2026-12-07 00:00:00 大雪"));
    // 2100-12-22 still gets its term name, while 2101-12-21 gets none, so the term lookup ends
    // before 2101.
    EXPECT_EQ(StatusTicker::NowText(QDateTime(QDate(2100, 12, 22), QTime(23, 59, 59))),
              QStringLiteral("现在时间:2100-12-22 23:59:59 冬至"));
    EXPECT_EQ(StatusTicker::NowText(QDateTime(QDate(2101, 12, 21), QTime(12, 0, 0))),
              QStringLiteral("现在时间:2101-12-21 12:00:00"));
    EXPECT_EQ(StatusTicker::TaskCountText(0), QStringLiteral("最近任务数量:0 个"));
    // The count is written as a plain number, with no digit grouping at 1000.
    EXPECT_EQ(StatusTicker::TaskCountText(1000), QStringLiteral("最近任务数量:1000 个"));
}

TEST(HourlyChime, PicksTheHoursFileOnlyAtTheFullHourAndOnlyWhenOn)
{
    const QString dir = QStringLiteral("/p/");
    // Only minute 0 and second 0 pick a file, and milliseconds are ignored, so 9:00:00.999 still
    // chimes. The hour goes into the name unpadded, from 0.mp3 to 23.mp3.
    struct Case {
        QDateTime now;
        bool on;
        const char *file;
    } cases[] = {
        {at(9, 0, 0), true, "/p/Music/Time/9.mp3"},
        {at(9, 0, 0, 999), true, "/p/Music/Time/9.mp3"},
        {at(0, 0, 0), true, "/p/Music/Time/0.mp3"},
        {at(23, 0, 0), true, "/p/Music/Time/23.mp3"},
        {at(9, 0, 1), true, ""},
        {at(9, 1, 0), true, ""},
        {at(8, 59, 59), true, ""},
        {at(9, 0, 0), false, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StatusTicker::ChimeFile(dir, c.now, c.on), QString::fromLatin1(c.file)) << c.now.toString().toStdString();
}

TEST(HourlyChime, PlaysAnExistingFileOnTheChimePlayerAndSkipsAMissingOne)
{
    TestProgramDir dir;
    // Only 9.mp3 exists, so the 10 o'clock call below takes the missing-file path.
    dir.writeFile(QStringLiteral("Music/Time/9.mp3"), "ID3");
    FakePlayer player;
    EXPECT_TRUE(StatusTicker::HourlyChime(&player, dir.path(), at(9, 0, 0), true));
    const QString nine = dir.file(QStringLiteral("Music/Time/9.mp3"));
    // A chime stops the player, sets the file, opens it and plays it, in that order.
    EXPECT_EQ(player.calls, (QStringList{"Close", "File " + nine, "Open", "Play " + nine}));

    // Cleared so that the check below proves none of the refused calls touched the player.
    player.calls.clear();
    EXPECT_FALSE(StatusTicker::HourlyChime(&player, dir.path(), at(10, 0, 0), true)); // no 10.mp3
    EXPECT_FALSE(StatusTicker::HourlyChime(&player, dir.path(), at(9, 0, 0), false));
    EXPECT_FALSE(StatusTicker::HourlyChime(&player, dir.path(), at(9, 0, 1), true));
    EXPECT_TRUE(player.calls.isEmpty());
    EXPECT_FALSE(StatusTicker::HourlyChime(nullptr, dir.path(), at(9, 0, 0), true));
}

TEST(HourlyChime, EveryHourHasItsFileInTheProgramFolder)
{
    // Runs against the shipped assets folder, so any hour without its file fails here.
    const QString assets = QStringLiteral(CORVINA_ASSETS_DIR) + QLatin1Char('/');
    for (int h = 0; h < 24; ++h) {
        FakePlayer player;
        EXPECT_TRUE(StatusTicker::HourlyChime(&player, assets, at(h, 0, 0), true)) << h;
    }
}

namespace {
using Countdown::TCountdownRow;
// The two calendar values a counted row may carry; another text, such as 公历 below, gets no
// countdown.
const QString Solar = QStringLiteral("阳历");
const QString Lunar = QStringLiteral("农历");

} // namespace

TEST(Countdown, TextsForSolarAndLunarOnceAndDailyRows)
{
    const QDateTime now = at(8, 0, 0);
    const auto lunarToday = DateCn::TryLunarDateText(now.date());
    ASSERT_TRUE(lunarToday);
    ASSERT_EQ(*lunarToday, QStringLiteral("2026-11-03"));
    // A row is task time, calendar, repeat type and time. Type "1" counts once and type "3" daily,
    // and std::nullopt means the row gets no text. Once rows show days and an unpadded h:m:s. From
    // 08:00:00, 2026-12-12 10:03:04 gives 1天2:3:4. A once row at or before now gives the done
    // text. Daily rows show padded hh:mm:ss, and a time already passed today counts to tomorrow's:
    // 07:59:59 gives 23:59:59. "05L" marks a leap month. Lunar 2027-01-01 falls on 2027-02-06,
    // which is 20 days of December, 31 of January and 6 of February: 57 days.
    struct Case {
        TCountdownRow row;
        std::optional<QString> text;
    } cases[] = {
        // once, solar
        {{"2026-12-12 10:03:04", Solar, "1", "10:03:04"}, "1天2:3:4"},
        {{"2026-12-11 08:01:00", Solar, "1", "08:01:00"}, "0天0:1:0"},
        {{"2027-12-11 08:00:01", Solar, "1", "08:00:01"}, "365天0:0:1"},
        {{"2026-12-11 08:00:00", Solar, "1", "08:00:00"}, "已经完成"},
        {{"2026-01-01 00:00:00", Solar, "1", "00:00:00"}, "已经完成"},
        // daily, either calendar
        {{"每天 18:30:15", Solar, "3", "18:30:15"}, "10:30:15"},
        {{"每天 08:00:01", Lunar, "3", "08:00:01"}, "00:00:01"},
        {{"每天 08:00:00", Solar, "3", "08:00:00"}, "00:00:00"}, // its second
        {{"每天 07:59:59", Lunar, "3", "07:59:59"}, "23:59:59"}, // on to tomorrow's
        {{"每天 00:00:00", Solar, "3", "00:00:00"}, "16:00:00"},
        // once, lunar: to the solar moment its lunar year, month and day fall on
        {{"2026-11-04 09:00:00", Lunar, "1", "09:00:00"}, "1天1:0:0"},
        {{"2026-11-03 08:00:00", Lunar, "1", "08:00:00"}, "已经完成"},
        {{"2027-01-01 10:03:04", Lunar, "1", "10:03:04"}, "57天2:3:4"}, // 春节 2027-02-06
        {{"2014-01-30 08:00:00", Lunar, "1", "08:00:00"}, std::nullopt}, // no 30th in that month
        {{"2101-01-01 08:00:00", Lunar, "1", "08:00:00"}, std::nullopt}, // beyond the table
        {{"2028-05L-01 08:00:00", Lunar, "1", "08:00:00"}, "560天0:0:0"}, // leap 5th month: 2028-06-23
        {{"2028-05-01 08:00:00", Lunar, "1", "08:00:00"}, "530天0:0:0"},  // 2028-05-24
        {{"2027-05L-01 08:00:00", Lunar, "1", "08:00:00"}, std::nullopt}, // 2027 has no leap month
        // rows this column does not count keep their text
        {{"每小时 00:00", Solar, "2", "08:00:00"}, std::nullopt},
        {{"2026-12-12 10:03:04", Solar, "", "10:03:04"}, std::nullopt},
        {{"2026-12-12 10:03:04", QStringLiteral("公历"), "1", "10:03:04"}, std::nullopt},
        // unreadable texts
        {{"2026-12-12", Solar, "1", "10:03:04"}, std::nullopt},
        {{"2026-13-12 10:03:04", Solar, "1", "10:03:04"}, std::nullopt},
        {{"2026-12-12 25:03:04", Lunar, "1", "10:03:04"}, std::nullopt},
        {{"每天 8:00", Solar, "3", "8:00"}, std::nullopt},
    };
    // The row's task time and calendar are printed with any failure so the failing case can be
    // told apart.
    for (const Case &c : cases)
        EXPECT_EQ(Countdown::CountdownText(c.row, now), c.text) << c.row.tasktime.toStdString() << " / "
                                                                 << c.row.tasktimetype.toStdString();

    // Parts of a second left are not shown: the last second reads 0.
    const QDateTime late = at(8, 0, 0, 250);
    // At 08:00:00.250 the once row has 59.75 s left, shown as 59, and the daily row has 0.75 s
    // left, shown as zero.
    EXPECT_EQ(Countdown::CountdownText({"2026-12-11 08:01:00", Solar, "1", "08:01:00"}, late), QStringLiteral("0天0:0:59"));
    EXPECT_EQ(Countdown::CountdownText({"每天 08:00:01", Solar, "3", "08:00:01"}, late), QStringLiteral("00:00:00"));
}

TEST(Countdown, LunarOnceRowBetweenNewYearAndTheLunarNewYear)
{
    // On 10 January 2013 lunar 2012-12-17 is 18 days ahead (2013-01-28), not a year
    // or a month off; on a day whose lunar date has no solar twin (2014-2-30) it counts too.
    EXPECT_EQ(Countdown::CountdownText({"2012-12-17 08:00:00", Lunar, "1", "08:00:00"},
                                       QDateTime(QDate(2013, 1, 10), QTime(8, 0))),
              QStringLiteral("18天0:0:0"));
    // Lunar 2014-02-30 falls on 2014-03-30, so at 08:00 that day its noon is four hours away.
    EXPECT_EQ(Countdown::CountdownText({"2014-02-30 12:00:00", Lunar, "1", "12:00:00"},
                                       QDateTime(QDate(2014, 3, 30), QTime(8, 0))),
              QStringLiteral("0天4:0:0"));
    // At the target moment itself the once row reads as done, not as a year ahead.
    EXPECT_EQ(Countdown::CountdownText({"2012-12-17 08:00:00", Lunar, "1", "08:00:00"},
                                       QDateTime(QDate(2013, 1, 28), QTime(8, 0))),
              Countdown::DoneText);
}

// Of four rows only two get a countdown. The result lists just those two, each with its position
// in the query.
TEST(Countdown, OneUnreadableRowDoesNotStopTheRowsAfterIt)
{
    TestProgramDir dir;
    TDataModule1 dm;
    dm.ADOConnection1.setDatabaseFile(dir.databaseFile());
    dm.ADOConnection1.Open();
    auto add = [&](const QString &title, const QString &tasktime, const QString &calendar, const QString &xh,
                   const QString &time) {
        TestTask t;
        t.kind = QStringLiteral("计时");
        t.title = title;
        t.tasktime = tasktime;
        t.calendar = calendar;
        t.xhtype = xh;
        t.time = time;
        InsertTestTask(dm, t);
    };
    // the tab lists newest first
    add("a", "2026-12-12 10:03:04", Solar, "1", "10:03:04");
    add("b", "每小时 00:00", Solar, "2", "08:00:00");
    add("c", "不是时间", Solar, "1", "08:00:00");
    add("d", "每天 09:00:00", Lunar, "3", "09:00:00");
    // Listed newest first, so rows d, c, b and a land at positions 0 to 3.
    dm.ADOTime.SetSQL(Statements::TabList(0, 4));
    dm.ADOTime.Open();
    ASSERT_EQ(dm.ADOTime.RecordCount(), 4);

    // d, daily at 09:00, gives 01:00:00 at row 0, and a gives 1天2:3:4 at row 3. b's type "2" and
    // c's unreadable time give no text but do not end the scan.
    const auto texts = Countdown::CountdownTexts(dm.ADOTime, at(8, 0, 0));
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0].row, 0);
    EXPECT_EQ(texts[0].text, QStringLiteral("01:00:00"));
    EXPECT_EQ(texts[1].row, 3);
    EXPECT_EQ(texts[1].text, QStringLiteral("1天2:3:4"));

    // A closed dataset yields an empty list.
    dm.ADOTime.Close();
    EXPECT_TRUE(Countdown::CountdownTexts(dm.ADOTime, at(8, 0, 0)).isEmpty());
}
