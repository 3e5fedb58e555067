// The generated tables: the years the program has always had are unchanged, and the
// solar terms agree with an independent (low-precision) Sun and with the lunar months.
#include "calendar/DateCn.h"
#include "calendar/LunarTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string str(const QDate &d) { return d.toString(Qt::ISODate).toStdString(); }

// The table as it stood for 1901..2050, before the generator wrote it.
constexpr std::uint32_t kTableTo2050[150] = {
    0x0B52BA00, 0x16A95D00, 0x83A93705, 0x0E749B00, 0x1AB65500, 0x87B55504, 0x1155AA00, 0x1CA6B500, 0x8AA57502, 0x1452BA00,
    0x81526E06, 0x0DE93700, 0x18749700, 0x86EA9605, 0x106D5500, 0x1A35AA00, 0x884B6A02, 0x13A56D00, 0x1ED26E07, 0x0BD25E00,
    0x17E92E00, 0x84D92D05, 0x0FDA9500, 0x195B5200, 0x8756D404, 0x114ADA00, 0x1CA55D00, 0x89A4BD02, 0x15D25D00, 0x82B25B06,
    0x0DB52B00, 0x18BA9500, 0x86B6A505, 0x1056B400, 0x1A4ADA00, 0x8749BA03, 0x13A4BB00, 0x1EB25B07, 0x0B725700, 0x16752B00,
    0x846D2A06, 0x0FAD5500, 0x1955AA00, 0x86556C04, 0x12C97600, 0x1C64B700, 0x8AE4AE02, 0x15EA5600, 0x83DA5507, 0x0D5B2A00,
    0x18AD5500, 0x85AAD505, 0x10536A00, 0x1BA96D00, 0x88A95D03, 0x13D4AE00, 0x81D4AB08, 0x0CBA5500, 0x165AAA00, 0x8356AA06,
    0x0FAAD500, 0x1952DA00, 0x8652BA04, 0x11A95D00, 0x1DD49B00, 0x8A749B03, 0x15B65500, 0x82AD5507, 0x0D55AA00, 0x18A5B500,
    0x85A57505, 0x0F52B600, 0x1B693700, 0x89E93704, 0x13749700, 0x81EA9608, 0x0C6D5200, 0x162DAA00, 0x834B6A06, 0x0EA56D00,
    0x1AD26E00, 0x87D25E04, 0x12E92E00, 0x1DEC960A, 0x0BDA9500, 0x155B5200, 0x8256D206, 0x0C2ADA00, 0x18A55D00, 0x85A4BD05,
    0x10D25D00, 0x1BD92D00, 0x89B52B03, 0x14BA9500, 0x81B59508, 0x0B56B200, 0x162ADA00, 0x8349B605, 0x0E64BB00, 0x19B25B00,
    0x876A5704, 0x12752B00, 0x1DB69500, 0x8AAD5502, 0x1555AA00, 0x82556C07, 0x0DC97600, 0x1764B700, 0x86E4AE05, 0x11EA5600,
    0x1B6D2A00, 0x885AAA04, 0x14AB5500, 0x81AAD509, 0x0B52EA00, 0x16A96D00, 0x84A95D06, 0x0FD4AE00, 0x1AEA4D00, 0x87BA5504,
    0x125AAA00, 0x1DAB5500, 0x8AA6D502, 0x1452DA00, 0x8252BA06, 0x0DA93B00, 0x18B49B00, 0x85749B05, 0x11B54D00, 0x1CD6A900,
    0x8835AA03, 0x13A5B500, 0x81A5750B, 0x0B52B600, 0x16693700, 0x84E92F06, 0x10F49700, 0x1A754B00, 0x876D5205, 0x112D6900,
    0x1D95B500, 0x8AA56D02, 0x15D26E00, 0x82D25E07, 0x0EE92E00, 0x19EA9600, 0x86DA9505, 0x105B4A00, 0x1CAB6900, 0x882AD803,
};

// The old table read month by month into (first day, number, leap): the months that
// begin in each year follow the one in progress on 1 January.
struct OldMonth {
    QDate first;
    int number;
    bool leap;
};
std::vector<OldMonth> oldMonths()
{
    std::vector<OldMonth> out;
    for (int y = 1901; y <= 2050; ++y) {
        const std::uint32_t rec = kTableTo2050[y - 1901];
        const int b = int(rec >> 24) & 0x7F, leap = int(rec & 0xFF);
        int number = (rec >> 31) ? 12 : 11;
        bool isLeap = !out.empty() && out.back().leap && out.back().number == number;
        QDate first = QDate(y, 1, 1).addDays(1 - b);
        for (int k = 0; k < 16 && first.year() <= y; ++k) {
            if (k > 0) {
                if (number == leap && !isLeap) {
                    isLeap = true;
                } else {
                    number = number % 12 + 1;
                    isLeap = false;
                }
            }
            if (out.empty() || first > out.back().first)
                out.push_back({first, number, isLeap});
            first = first.addDays((rec >> (8 + 15 - k)) & 1 ? 30 : 29);
        }
    }
    return out;
}

TEST(LunarTables, The1901To2050TableIsKeptOnEveryDay)
{
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(DateCn::Tables::kLunarYears[i], kTableTo2050[i]) << 1901 + i;
    const std::vector<OldMonth> months = oldMonths();
    std::size_t m = 0;
    for (QDate d(1901, 1, 1); d <= QDate(2050, 12, 31); d = d.addDays(1)) {
        while (m + 1 < months.size() && months[m + 1].first <= d)
            ++m;
        const int day = int(months[m].first.daysTo(d)) + 1;
        const auto l = DateCn::LunarDateOf(d);
        ASSERT_TRUE(l.has_value()) << str(d);
        ASSERT_EQ(l->month, months[m].number) << str(d);
        ASSERT_EQ(l->leap, months[m].leap) << str(d);
        ASSERT_EQ(l->day, day) << str(d);
        const int v = (months[m].number * 100 + day) * (months[m].leap ? -1 : 1);
        ASSERT_EQ(DateCn::SolarToLunar(d), v) << str(d);
    }
}

// ---- Solar terms

// The Sun's apparent longitude, degrees, at a Julian day in TT: the low-precision
// formulas of Meeus, Astronomical Algorithms ch. 25 (about 0.01 degree, a quarter hour).
double sunLongitude(double jde)
{
    constexpr double rad = M_PI / 180;
    const double t = (jde - 2451545.0) / 36525;
    const double l0 = 280.46646 + 36000.76983 * t + 0.0003032 * t * t;
    const double m = (357.52911 + 35999.05029 * t - 0.0001537 * t * t) * rad;
    const double c = (1.914602 - 0.004817 * t - 0.000014 * t * t) * std::sin(m)
        + (0.019993 - 0.000101 * t) * std::sin(2 * m) + 0.000289 * std::sin(3 * m);
    const double omega = (125.04 - 1934.136 * t) * rad;
    return std::fmod(l0 + c - 0.00569 - 0.00478 * std::sin(omega) + 3600, 360.0);
}

// The term's instant as hours after Beijing midnight of `near`, by the formulas above; a
// rough delta T (a minute or two off at most) is far inside their error.
double termHoursAfterMidnight(int index, const QDate &near)
{
    const double target = std::fmod(285.0 + 15 * index, 360.0);
    const double midnightUt = double(near.toJulianDay()) - 0.5 - 8.0 / 24;
    const double deltaT = 70.0 / 86400;
    double jde = midnightUt + 0.5 + deltaT;
    for (int i = 0; i < 20; ++i) {
        double diff = std::fmod(target - sunLongitude(jde) + 540, 360.0) - 180;
        jde += diff / 0.9856;
    }
    return (jde - deltaT - midnightUt) * 24;
}

// Every term of 1901..2100 falls on the day the independent formulas give, except where
// they put it within half an hour of midnight: there the day after or before may be right.
TEST(LunarTables, SolarTermsAgreeWithAnIndependentSun)
{
    int close = 0;
    for (int y = 1901; y <= 2100; ++y)
        for (int i = 0; i < 24; ++i) {
            const QDate day = DateCn::SolarTermDay(y, i);
            ASSERT_TRUE(day.isValid());
            ASSERT_EQ(day.month(), i / 2 + 1) << y << " " << i;
            const double h = termHoursAfterMidnight(i, day);
            if (h < 0.5 || h > 23.5) {
                ++close;
                EXPECT_TRUE(h > -0.5 && h < 24.5) << str(day) << " " << i << " at " << h << " h";
            } else {
                EXPECT_TRUE(h > 0 && h < 24) << str(day) << " " << i << " at " << h << " h";
            }
        }
    EXPECT_LT(close, 4800 / 20); // the band above decides few of them
}

TEST(LunarTables, SolarTermDaysAndNames)
{
    struct Case {
        QDate date;
        const char16_t *name;
    } cases[] = {
        {{2026, 12, 7}, u"大雪"},  {{2024, 2, 4}, u"立春"},  {{2024, 12, 21}, u"冬至"}, {{2021, 12, 21}, u"冬至"},
        {{2023, 3, 21}, u"春分"},  {{2020, 6, 21}, u"夏至"},  {{2025, 1, 5}, u"小寒"},   {{2025, 1, 20}, u"大寒"},
        {{1901, 1, 6}, u"小寒"},   {{2100, 12, 22}, u"冬至"}, {{2026, 12, 12}, u""},    {{2024, 2, 5}, u""},
        {{1900, 12, 22}, u""},     {{2101, 1, 5}, u""},     {{}, u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DateCn::SolarTermName(c.date), QString::fromUtf16(c.name)) << str(c.date);

    // 24 terms a year, in order, 14 to 17 days apart, each found on its day.
    for (int y = 1901; y <= 2100; ++y) {
        int found = 0;
        for (QDate d(y, 1, 1); d.year() == y; d = d.addDays(1))
            if (const int i = DateCn::SolarTermOf(d); i >= 0) {
                ASSERT_EQ(i, found) << str(d);
                ASSERT_EQ(DateCn::SolarTermDay(y, i), d);
                ++found;
            }
        ASSERT_EQ(found, 24) << y;
        for (int i = 1; i < 24; ++i) {
            const qint64 gap = DateCn::SolarTermDay(y, i - 1).daysTo(DateCn::SolarTermDay(y, i));
            ASSERT_TRUE(gap >= 14 && gap <= 17) << y << " " << i;
        }
    }
    EXPECT_FALSE(DateCn::SolarTermDay(2100, 24).isValid());
    EXPECT_FALSE(DateCn::SolarTermDay(1900, 0).isValid());
    EXPECT_EQ(DateCn::SolarTermWord(22), QStringLiteral("大雪"));
    EXPECT_TRUE(DateCn::SolarTermWord(-1).isEmpty());
}

// The two tables tell one calendar (from 1929, when both are reckoned at UTC+8): the
// winter solstice lies in month 11, and a leap month holds no principal term.
TEST(LunarTables, TermsAndMonthsAgree)
{
    for (int y = 1929; y <= 2100; ++y) {
        const auto l = DateCn::LunarDateOf(DateCn::SolarTermDay(y, 23));
        ASSERT_TRUE(l.has_value());
        EXPECT_EQ(l->month, 11) << y;
        EXPECT_FALSE(l->leap) << y;
    }
    int leaps = 0;
    for (QDate d(1929, 2, 1); d <= QDate(2100, 12, 31); d = d.addDays(1)) {
        const auto l = DateCn::LunarDateOf(d);
        const int term = DateCn::SolarTermOf(d);
        leaps += l->leap && l->day == 1;
        EXPECT_FALSE(l->leap && term >= 0 && term % 2 == 1) << str(d) << " " << term;
    }
    EXPECT_EQ(leaps, 63);
}

} // namespace
