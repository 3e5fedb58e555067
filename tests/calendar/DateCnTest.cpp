/*
 * Tests the DateCn conversions between Gregorian days and lunar dates over the table's range,
 * 1901-01-01 to 2100-12-31. SolarToLunar packs a day as month*100+day, negated inside a leap month
 * and 0 outside the table. The text functions are checked against that number, LunarDateOf against
 * it with the lunar year added, and LunarToSolar as the inverse of LunarDateOf. Other tests walk
 * every day of the table and check continuity, month lengths, leap spacing and year totals, then
 * check the Chinese words for dates, months and days.
 */
#include "calendar/DateCn.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One row of KnownDates: exactly one of text and error is set, and error is the EConvertError
// message LunarDateText is expected to throw.
struct Case
{
    QDate date;
    // Packed form, e.g. -201 is day 1 of the leap 2nd month; 0 means the day lies outside the
    // table.
    int lunar;
    const char *text;  // expected LunarDateText, or nullptr when it throws
    const char *error; // expected what() when it throws
};

// Converts to std::string so gtest can compare and print the value.
std::string str(const QString &s) { return s.toStdString(); }

TEST(DateCn, KnownDates)
{
    // The error rows show that the text joins the solar year with the lunar month and day and
    // rejects any result that is not a real Gregorian date: lunar 2-29 fails in 2010 but passes in
    // 2024, a leap year.
    const std::vector<Case> cases = {
        {QDate(1900, 12, 31), 0, nullptr, "''1900--'' is not a valid date"},
        {QDate(1901, 1, 1), 1111, "1901-11-11", nullptr},
        {QDate(1901, 2, 19), 101, "1901-01-01", nullptr},
        {QDate(2011, 2, 2), 1230, "2011-12-30", nullptr},
        {QDate(2011, 2, 3), 101, "2011-01-01", nullptr},
        {QDate(2011, 11, 13), 1018, "2011-10-18", nullptr},
        {QDate(2012, 1, 10), 1217, "2012-12-17", nullptr}, // solar year, not the lunar one
        {QDate(2012, 1, 22), 1229, "2012-12-29", nullptr},
        {QDate(2012, 1, 23), 101, "2012-01-01", nullptr},
        {QDate(2023, 3, 22), -201, "2023-02-01", nullptr},    // leap 2nd month begins
        {QDate(2020, 5, 23), -401, "2020-04-01", nullptr},    // leap 4th month begins
        {QDate(2033, 12, 22), -1101, "2033-11-01", nullptr},  // leap 11th month begins
        {QDate(2034, 1, 1), -1111, "2034-11-11", nullptr},    // leap month runs over new year
        {QDate(2050, 12, 31), 1118, "2050-11-18", nullptr},
        {QDate(2051, 1, 1), 1119, "2051-11-19", nullptr},
        {QDate(2052, 10, 21), -829, "2052-08-29", nullptr}, // leap 8th month, computed years
        {QDate(2100, 12, 31), 1201, "2100-12-01", nullptr},
        {QDate(2101, 1, 1), 0, nullptr, "''2101--'' is not a valid date"},
        {QDate(2010, 4, 13), 229, nullptr, "''2010-2-29'' is not a valid date"},
        {QDate(2014, 3, 30), 230, nullptr, "''2014-2-30'' is not a valid date"},
        {QDate(2024, 3, 9), 129, "2024-01-29", nullptr},
        {QDate(2024, 4, 7), 229, "2024-02-29", nullptr}, // 2024 is a leap year
        {QDate(2024, 4, 8), 230, nullptr, "''2024-2-30'' is not a valid date"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(str(c.date.toString(Qt::ISODate)));
        EXPECT_EQ(DateCn::SolarToLunar(c.date), c.lunar);
        const std::optional<QString> tried = DateCn::TryLunarDateText(c.date);
        // Both the throwing and the optional-returning forms must give the same text.
        if (c.text) {
            EXPECT_EQ(str(DateCn::LunarDateText(c.date)), c.text);
            ASSERT_TRUE(tried.has_value());
            EXPECT_EQ(str(*tried), c.text);
        } else {
            // Without a text, LunarDateText must throw and TryLunarDateText must return an empty
            // optional.
            try {
                DateCn::LunarDateText(c.date);
                ADD_FAILURE() << "no EConvertError";
            } catch (const EConvertError &e) {
                EXPECT_STREQ(e.what(), c.error);
            }
            EXPECT_FALSE(tried.has_value());
        }
        // The month and day texts come from the absolute code without zero padding: -1111 gives
        // "11" and "11", and 101 gives "1" and "1" while the full text reads "01-01". A code of 0
        // gives empty strings.
        const int a = std::abs(c.lunar);
        EXPECT_EQ(str(DateCn::LunarMonthText(c.date)), a ? std::to_string(a / 100) : "");
        EXPECT_EQ(str(DateCn::LunarDayText(c.date)), a ? std::to_string(a % 100) : "");
    }
}

// Every day is the previous one plus one, or day 1 of the month that follows
// in the lunar sequence; months last 29 or 30 days.
TEST(DateCn, DayByDayContinuity)
{
    int prev = DateCn::SolarToLunar(QDate(1901, 1, 1));
    std::vector<int> leapYears;
    for (QDate d(1901, 1, 2); d <= QDate(2100, 12, 31); d = d.addDays(1)) {
        const int v = DateCn::SolarToLunar(d);
        SCOPED_TRACE(str(d.toString(Qt::ISODate)) + " " + std::to_string(prev) + " -> "
                     + std::to_string(v));
        ASSERT_NE(v, 0);
        // Integer division truncates toward zero, so the month keeps its sign while the day is
        // taken from the absolute value: -1101 gives pm -11 and pd 1.
        const int pm = prev / 100, pd = std::abs(prev) % 100;
        const int m = v / 100, day = std::abs(v) % 100;
        if (m == pm) {
            ASSERT_EQ(day, pd + 1);
            ASSERT_LE(day, 30);
        } else {
            ASSERT_EQ(day, 1);
            ASSERT_TRUE(pd == 29 || pd == 30);
            // Wraps 12 back to 1, e.g. after month 12 the next is 1, and after 11 it is 12.
            const int next = std::abs(pm) % 12 + 1;
            // A leap month follows the normal month of the same number, e.g. 4xx then -401. When a
            // leap month ends, pm is negative, so next still gives the following normal month: -4
            // becomes 5.
            if (m < 0) {
                ASSERT_EQ(m, -pm); // a leap month repeats the month before
                // Records the solar year in which each leap month begins.
                leapYears.push_back(d.year());
            } else {
                ASSERT_EQ(m, next);
            }
        }
        prev = v;
    }
    // At least one leap month must occur in two centuries, and consecutive leap months must begin
    // at least two solar years apart.
    ASSERT_FALSE(leapYears.empty());
    for (std::size_t i = 1; i < leapYears.size(); ++i)
        EXPECT_GE(leapYears[i] - leapYears[i - 1], 2) << leapYears[i]; // never two a year apart
}

TEST(DateCn, LunarNewYears)
{
    const QDate newYears[] = {
        {1901, 2, 19}, {1912, 2, 18}, {1949, 1, 29}, {1976, 1, 31}, {2000, 2, 5},
        {2008, 2, 7},  {2011, 2, 3},  {2012, 1, 23}, {2020, 1, 25}, {2023, 1, 22},
        {2024, 2, 10}, {2025, 1, 29}, {2051, 2, 11}, {2057, 2, 4}, {2061, 1, 21}, {2070, 2, 11},
        {2084, 2, 6},  {2097, 2, 12}, {2099, 1, 21},
    };
    for (const QDate &ny : newYears) {
        SCOPED_TRACE(str(ny.toString(Qt::ISODate)));
        // The eve must fall in a normal 12th month; a leap 12th month would give -12 here. The
        // loop then counts the days coded 101 in that solar year.
        EXPECT_EQ(DateCn::SolarToLunar(ny), 101);
        EXPECT_EQ(DateCn::SolarToLunar(ny.addDays(-1)) / 100, 12);
        int firsts = 0;
        for (QDate d(ny.year(), 1, 1); d.year() == ny.year(); d = d.addDays(1))
            firsts += DateCn::SolarToLunar(d) == 101;
        // Exactly one lunar new year may fall in any of these solar years.
        EXPECT_EQ(firsts, 1);
    }
}

// Month lengths of 1989 (6th: 30, 7th: 29) and 2013 (4th: 29, 5th: 30).
TEST(DateCn, CorrectedMonthLengths)
{
    // E.g. 1989-07-03 is 601 and 1989-08-01 is 630, so the 6th month of 1989 runs 30 days;
    // 1989-08-31 is 801, so the 7th runs 29.
    const std::vector<std::pair<QDate, int>> cases = {
        {QDate(1989, 7, 2), 529},  {QDate(1989, 7, 3), 601},  {QDate(1989, 8, 1), 630},
        {QDate(1989, 8, 2), 701},  {QDate(1989, 8, 30), 729}, {QDate(1989, 8, 31), 801},
        {QDate(2013, 5, 9), 330},  {QDate(2013, 5, 10), 401}, {QDate(2013, 6, 7), 429},
        {QDate(2013, 6, 8), 501},  {QDate(2013, 7, 7), 530},  {QDate(2013, 7, 8), 601},
    };
    for (const auto &[date, lunar] : cases) {
        SCOPED_TRACE(str(date.toString(Qt::ISODate)));
        EXPECT_EQ(DateCn::SolarToLunar(date), lunar);
    }
    EXPECT_EQ(str(DateCn::LunarDateText(QDate(1989, 8, 1))), "1989-06-30");
    EXPECT_EQ(str(DateCn::LunarDateText(QDate(2013, 6, 8))), "2013-05-01");
}

TEST(DateCn, GetDayOfYear)
{
    // 1900 is not a leap year (a century year), 2000 is (divisible by 400), so 1 March is day 60
    // in 1900 and day 61 in 2000.
    const std::vector<std::pair<QDate, int>> cases = {
        {QDate(2000, 1, 1), 1},    {QDate(2000, 2, 29), 60},   {QDate(2000, 3, 1), 61},
        {QDate(2000, 12, 31), 366}, {QDate(1900, 3, 1), 60},   {QDate(1900, 12, 31), 365},
        {QDate(2024, 3, 1), 61},   {QDate(2024, 12, 31), 366}, {QDate(2023, 3, 1), 60},
        {QDate(2023, 12, 31), 365},
    };
    for (const auto &[date, n] : cases)
        EXPECT_EQ(DateCn::GetDayOfYear(date), n) << str(date.toString(Qt::ISODate));
    // Checks every day against QDate::dayOfYear, including years beyond both ends of the table.
    for (QDate d(1896, 1, 1); d <= QDate(2104, 12, 31); d = d.addDays(1))
        ASSERT_EQ(DateCn::GetDayOfYear(d), d.dayOfYear()) << str(d.toString(Qt::ISODate));
}

} // namespace

namespace {

using DateCn::LunarDate;

// Lunar dates with their lunar year, and the solar days they fall on.
TEST(DateCnLunarYear, KnownDates)
{
    // The second member is {lunar year, month, day, leap}; each pair is checked both ways, via
    // LunarDateOf and via LunarToSolar.
    const std::vector<std::pair<QDate, LunarDate>> cases = {
        {QDate(1901, 1, 1), {1900, 11, 11, false}},
        {QDate(1901, 2, 18), {1900, 12, 30, false}},
        {QDate(1901, 2, 19), {1901, 1, 1, false}},
        {QDate(2012, 1, 10), {2011, 12, 17, false}}, // before the lunar new year: last lunar year
        {QDate(2012, 1, 23), {2012, 1, 1, false}},
        {QDate(2013, 1, 28), {2012, 12, 17, false}},
        {QDate(2020, 5, 7), {2020, 4, 15, false}},
        {QDate(2020, 6, 6), {2020, 4, 15, true}},
        {QDate(2023, 3, 20), {2023, 2, 29, false}},
        {QDate(2023, 4, 19), {2023, 2, 29, true}},
        {QDate(2033, 12, 22), {2033, 11, 1, true}},
        {QDate(2034, 1, 1), {2033, 11, 11, true}}, // leap month across the solar new year
        {QDate(2026, 12, 12), {2026, 11, 4, false}},
        {QDate(2050, 12, 31), {2050, 11, 18, false}},
        {QDate(2061, 4, 20), {2061, 3, 1, true}},
        {QDate(2099, 3, 22), {2099, 2, 1, true}},
        {QDate(2100, 12, 30), {2100, 11, 30, false}},
        {QDate(2100, 12, 31), {2100, 12, 1, false}},
    };
    for (const auto &[solar, lunar] : cases) {
        SCOPED_TRACE(str(solar.toString(Qt::ISODate)));
        const auto got = DateCn::LunarDateOf(solar);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->year, lunar.year);
        EXPECT_EQ(got->month, lunar.month);
        EXPECT_EQ(got->day, lunar.day);
        EXPECT_EQ(got->leap, lunar.leap);
        EXPECT_EQ(DateCn::LunarToSolar(lunar), solar);
    }
    // Days outside the table and an invalid QDate both give an empty optional.
    EXPECT_FALSE(DateCn::LunarDateOf(QDate(1900, 12, 31)));
    EXPECT_FALSE(DateCn::LunarDateOf(QDate(2101, 1, 1)));
    EXPECT_EQ(DateCn::FirstTableDay(), QDate(1901, 1, 1));
    EXPECT_EQ(DateCn::LastTableDay(), QDate(2100, 12, 31));
    EXPECT_FALSE(DateCn::LunarDateOf(QDate()));
}

TEST(DateCnLunarYear, DaysThatDoNotExistOrLieOutsideTheTable)
{
    struct Case {
        int year, month, day;
        bool leap;
    } cases[] = {
        {2014, 1, 30, false},  // the 1st month of 2014 has 29 days
        {2014, 3, 0, false},   {2014, 3, 31, false}, {2014, 13, 1, false}, {2014, 0, 1, false},
        {2020, 5, 1, true},    // 2020 repeats the 4th month, not the 5th
        {2026, 6, 1, true},    // no leap month in 2026
        {1900, 11, 10, false}, // 1900-12-31
        {1900, 10, 1, false},  {1899, 1, 1, false},
        {2100, 12, 2, false},  // 2101-01-01
        {2101, 1, 1, false},   {2100, 1, 1, true},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(DateCn::LunarToSolar(c.year, c.month, c.day, c.leap))
            << c.year << "-" << c.month << "-" << c.day << (c.leap ? " leap" : "");
    // Called without the leap flag, LunarToSolar reads a normal month; here a lunar 2-30 exists
    // although no solar one does.
    EXPECT_EQ(DateCn::LunarToSolar(2014, 2, 30), QDate(2014, 3, 30)); // no solar 2-30, a lunar one
    EXPECT_EQ(DateCn::LunarToSolar(1900, 11, 11), QDate(1901, 1, 1));
}

TEST(DateCnLunarYear, LeapMonthsAndMonthLengths)
{
    const std::vector<std::pair<int, int>> leaps = {
        {1903, 5}, {2012, 4}, {2014, 9}, {2017, 6}, {2020, 4}, {2023, 2}, {2025, 6},
        {2026, 0}, {2033, 11}, {2011, 0}, {1899, 0}, {2051, 0}, {2052, 8}, {2057, 0},
        {2061, 3}, {2099, 2}, {2100, 0}, {2101, 0},
    };
    // LeapMonth returns the number of the repeated month, or 0 when there is none, including for
    // years outside the table such as 1899 and 2101.
    for (const auto &[year, leap] : leaps)
        EXPECT_EQ(DateCn::LeapMonth(year), leap) << year;

    struct Len {
        int year, month;
        bool leap;
        int days;
    } lengths[] = {
        {1989, 6, false, 30}, {1989, 7, false, 29}, {2013, 4, false, 29}, {2013, 5, false, 30},
        {2014, 2, false, 30}, {2020, 4, true, 29},  {2023, 2, true, 29},  {2020, 5, true, 0},
        {2100, 11, false, 30}, {2101, 1, false, 0},
    };
    // LunarMonthDays returns 0 for a month that does not exist, such as the leap 5th of 2020 or
    // any month of 2101.
    for (const Len &l : lengths)
        EXPECT_EQ(DateCn::LunarMonthDays(l.year, l.month, l.leap), l.days) << l.year << "-" << l.month;

    // Whole lunar years: 12 months, or 13 with exactly the leap month; 353..385 days.
    for (int y = 1901; y <= 2099; ++y) {
        int months = 0, days = 0;
        for (int m = 1; m <= 12; ++m)
            for (bool leap : {false, true})
                if (const int n = DateCn::LunarMonthDays(y, m, leap)) {
                    ASSERT_TRUE(n == 29 || n == 30);
                    ++months;
                    days += n;
                    ASSERT_TRUE(!leap || DateCn::LeapMonth(y) == m) << y;
                }
        // A leap month may be counted only in the year whose LeapMonth names it, which also makes
        // a 13th month appear only in those years.
        ASSERT_EQ(months, DateCn::LeapMonth(y) ? 13 : 12) << y;
        ASSERT_GE(days, 353) << y;
        ASSERT_LE(days, 385) << y;
        // The days from one lunar new year to the next must equal the sum of the month lengths
        // just counted.
        ASSERT_EQ(DateCn::LunarToSolar(y, 1, 1)->daysTo(*DateCn::LunarToSolar(y + 1, 1, 1)), days) << y;
    }
}

// Every day of the table against the day-by-day conversion: same month, day and leap
// mark; the lunar year turns exactly at the first day of the first month; and the day
// converts back to itself.
TEST(DateCnLunarYear, EveryDayAgreesWithSolarToLunarAndConvertsBack)
{
    // Starts at 1900 because 1901-01-01 lies in lunar year 1900; the year then advances on each
    // day coded 101.
    int year = 1900;
    for (QDate d(1901, 1, 1); d <= QDate(2100, 12, 31); d = d.addDays(1)) {
        const int v = DateCn::SolarToLunar(d);
        if (v == 101)
            ++year;
        const auto l = DateCn::LunarDateOf(d);
        ASSERT_TRUE(l.has_value()) << str(d.toString(Qt::ISODate));
        ASSERT_EQ(l->month, std::abs(v) / 100) << str(d.toString(Qt::ISODate));
        ASSERT_EQ(l->day, std::abs(v) % 100) << str(d.toString(Qt::ISODate));
        // A negative code marks a leap month.
        ASSERT_EQ(l->leap, v < 0) << str(d.toString(Qt::ISODate));
        ASSERT_EQ(l->year, year) << str(d.toString(Qt::ISODate));
        ASSERT_EQ(DateCn::LunarToSolar(*l), d);
    }
}

TEST(DateCnLunarYear, ChineseWords)
{
    // The year is written digit by digit; months 1, 11 and 12 are 正月, 冬月 and 腊月; a leap month gets
    // the prefix 闰; days are written as 初四, 十五, 二十, 廿一 and 三十.
    const std::vector<std::pair<LunarDate, const char16_t *>> cases = {
        {{2026, 11, 4, false}, u"二〇二六年冬月初四"},
        {{2020, 4, 15, true}, u"二〇二〇年闰四月十五"},
        {{2024, 1, 1, false}, u"二〇二四年正月初一"},
        {{1900, 12, 30, false}, u"一九〇〇年腊月三十"},
        {{2011, 10, 10, false}, u"二〇一一年十月初十"},
        {{2011, 2, 20, false}, u"二〇一一年二月二十"},
        {{2011, 9, 21, false}, u"二〇一一年九月廿一"},
        {{2011, 8, 29, false}, u"二〇一一年八月廿九"},
        {{2011, 7, 19, false}, u"二〇一一年七月十九"},
    };
    for (const auto &[date, words] : cases)
        EXPECT_EQ(DateCn::LunarWords(date), QString::fromUtf16(words));
    const char16_t *months[] = {u"正月", u"二月", u"三月", u"四月", u"五月", u"六月",
                                u"七月", u"八月", u"九月", u"十月", u"冬月", u"腊月"};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(DateCn::LunarMonthWords(m, false), QString::fromUtf16(months[m - 1]));
    EXPECT_EQ(DateCn::LunarMonthWords(12, true), QStringLiteral("闰腊月"));
    // Month 13 and days 0 or 31 fall outside the word tables and give empty strings.
    EXPECT_TRUE(DateCn::LunarMonthWords(13, false).isEmpty());
    EXPECT_TRUE(DateCn::LunarDayWords(31).isEmpty());
    EXPECT_TRUE(DateCn::LunarDayWords(0).isEmpty());
}

} // namespace
