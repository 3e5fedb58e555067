// Writes src/calendar/LunarTables.cpp: the lunar year records for the solar years
// 1901..2100 and the days of the 24 solar terms of the same years.
//
// The new moons and the Sun's longitudes come from the Swiss Ephemeris (its files for
// 1800..2400). The Swiss Ephemeris is AGPL: it is linked into this tool only, never into
// the program, which compiles the tables this tool writes.
//
// The calendar rules (GB/T 33661-2017): instants are taken in Beijing time (UTC+8);
// the day holding a new moon is day 1 of a month; the month holding the winter solstice
// is month 11; when 13 months lie from one month 11 up to the next, the first of them
// without a principal term (中气) is the leap month and repeats the number of the month
// before it. Before 1929 the calendars used the local mean time of Beijing (UTC+7:45:40).
//
// The records of 1901..2050 are the table the program has always used; they are written
// unchanged. The tool computes those years too and stops when its own months differ from
// them anywhere in 1912..2050 (where the rules above reproduce them); it lists the months
// of 1901..1911 that the older calendar set otherwise. 2051..2100 come from the computation.
//
// Usage: make_lunar_tables OUTPUT.cpp [--report] [--explain FROM TO]
//   --report also prints every new moon and principal term within 15 minutes of midnight,
//            and what a day off would change for those within two minutes;
//   --explain prints the months from FROM to TO (yyyy-mm-dd) with the instants of their
//            new moons and principal terms.
#include <swephexp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kFirstYear = 1901, kLastYear = 2100, kKeptLastYear = 2050;

// The records in use for 1901..2050 (format: see LunarTables.h).
constexpr std::uint32_t kKept[kKeptLastYear - kFirstYear + 1] = {
    0x0B52BA00, 0x16A95D00, 0x83A93705, 0x0E749B00, 0x1AB65500, 0x87B55504, 0x1155AA00, 0x1CA6B500, 0x8AA57502, 0x1452BA00, // 1901
    0x81526E06, 0x0DE93700, 0x18749700, 0x86EA9605, 0x106D5500, 0x1A35AA00, 0x884B6A02, 0x13A56D00, 0x1ED26E07, 0x0BD25E00, // 1911
    0x17E92E00, 0x84D92D05, 0x0FDA9500, 0x195B5200, 0x8756D404, 0x114ADA00, 0x1CA55D00, 0x89A4BD02, 0x15D25D00, 0x82B25B06, // 1921
    0x0DB52B00, 0x18BA9500, 0x86B6A505, 0x1056B400, 0x1A4ADA00, 0x8749BA03, 0x13A4BB00, 0x1EB25B07, 0x0B725700, 0x16752B00, // 1931
    0x846D2A06, 0x0FAD5500, 0x1955AA00, 0x86556C04, 0x12C97600, 0x1C64B700, 0x8AE4AE02, 0x15EA5600, 0x83DA5507, 0x0D5B2A00, // 1941
    0x18AD5500, 0x85AAD505, 0x10536A00, 0x1BA96D00, 0x88A95D03, 0x13D4AE00, 0x81D4AB08, 0x0CBA5500, 0x165AAA00, 0x8356AA06, // 1951
    0x0FAAD500, 0x1952DA00, 0x8652BA04, 0x11A95D00, 0x1DD49B00, 0x8A749B03, 0x15B65500, 0x82AD5507, 0x0D55AA00, 0x18A5B500, // 1961
    0x85A57505, 0x0F52B600, 0x1B693700, 0x89E93704, 0x13749700, 0x81EA9608, 0x0C6D5200, 0x162DAA00, 0x834B6A06, 0x0EA56D00, // 1971
    0x1AD26E00, 0x87D25E04, 0x12E92E00, 0x1DEC960A, 0x0BDA9500, 0x155B5200, 0x8256D206, 0x0C2ADA00, 0x18A55D00, 0x85A4BD05, // 1981
    0x10D25D00, 0x1BD92D00, 0x89B52B03, 0x14BA9500, 0x81B59508, 0x0B56B200, 0x162ADA00, 0x8349B605, 0x0E64BB00, 0x19B25B00, // 1991
    0x876A5704, 0x12752B00, 0x1DB69500, 0x8AAD5502, 0x1555AA00, 0x82556C07, 0x0DC97600, 0x1764B700, 0x86E4AE05, 0x11EA5600, // 2001
    0x1B6D2A00, 0x885AAA04, 0x14AB5500, 0x81AAD509, 0x0B52EA00, 0x16A96D00, 0x84A95D06, 0x0FD4AE00, 0x1AEA4D00, 0x87BA5504, // 2011
    0x125AAA00, 0x1DAB5500, 0x8AA6D502, 0x1452DA00, 0x8252BA06, 0x0DA93B00, 0x18B49B00, 0x85749B05, 0x11B54D00, 0x1CD6A900, // 2021
    0x8835AA03, 0x13A5B500, 0x81A5750B, 0x0B52B600, 0x16693700, 0x84E92F06, 0x10F49700, 0x1A754B00, 0x876D5205, 0x112D6900, // 2031
    0x1D95B500, 0x8AA56D02, 0x15D26E00, 0x82D25E07, 0x0EE92E00, 0x19EA9600, 0x86DA9505, 0x105B4A00, 0x1CAB6900, 0x882AD803, // 2041
};

const char *const kTermNames[24] = {"小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨",
                                    "立夏", "小满", "芒种", "夏至", "小暑", "大暑", "立秋", "处暑",
                                    "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"};

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "make_lunar_tables: %s\n", what.c_str());
    std::exit(1);
}

// ---- Days: chronological Julian day numbers (the day number of a civil date)

long jdnOf(int y, int m, int d)
{
    const int a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365L * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

void civilOf(long jdn, int &y, int &m, int &d)
{
    const long a = jdn + 32044, b = (4 * a + 3) / 146097, c = a - 146097 * b / 4;
    const long dd = (4 * c + 3) / 1461, e = c - 1461 * dd / 4, mm = (5 * e + 2) / 153;
    d = int(e - (153 * mm + 2) / 5 + 1);
    m = int(mm + 3 - 12 * (mm / 10));
    y = int(100 * b + dd - 4800 + mm / 10);
}

std::string dayText(long jdn)
{
    int y, m, d;
    civilOf(jdn, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

// ---- Instants (Julian dates in UT) and the civil time they are read in

constexpr double kBeijing = 8.0 / 24;                          // UTC+8
constexpr double kBeijingMean = (7 * 3600 + 45 * 60 + 40) / 86400.0; // UTC+7:45:40
const double kMeanTimeUntil = jdnOf(1929, 1, 1) - 0.5 - kBeijing; // first instant read in UTC+8

// The zone the calendar reads an instant in.
double zoneOf(double jdUt) { return jdUt < kMeanTimeUntil ? kBeijingMean : kBeijing; }

long dayIn(double jdUt, double zone) { return long(std::floor(jdUt + 0.5 + zone)); }

// Seconds from the civil midnight nearest to the instant (negative: before it).
double secondsFromMidnight(double jdUt, double zone)
{
    const double local = jdUt + 0.5 + zone;
    return (local - std::floor(local + 0.5)) * 86400;
}

std::string instantText(double jdUt, double zone)
{
    const double local = jdUt + 0.5 + zone;
    const long day = long(std::floor(local));
    long secs = std::lround((local - day) * 86400);
    long d = day;
    if (secs >= 86400) {
        secs -= 86400;
        ++d;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %02ld:%02ld:%02ld", dayText(d).c_str(), secs / 3600, secs / 60 % 60, secs % 60);
    return buf + std::string(zone == kBeijing ? " UTC+8" : " UTC+7:45:40");
}

// ---- Ephemeris

// Apparent geocentric ecliptic longitude (of date) and its speed, degrees and degrees/day.
void longitude(int body, double jdUt, double &lon, double &speed)
{
    double xx[6];
    char err[AS_MAXCH] = {0};
    const int flags = SEFLG_SWIEPH | SEFLG_SPEED;
    const int got = swe_calc_ut(jdUt, body, flags, xx, err);
    if (got < 0)
        fail(std::string("swe_calc_ut: ") + err);
    if (!(got & SEFLG_SWIEPH))
        fail("the Swiss Ephemeris files are missing (Debian package swe-basic-data)");
    lon = xx[0];
    speed = xx[3];
}

double wrap180(double a)
{
    a = std::fmod(a, 360.0);
    if (a > 180)
        a -= 360;
    if (a <= -180)
        a += 360;
    return a;
}

// The instant near guess where the Sun's longitude is target.
double sunAt(double target, double guess)
{
    double t = guess;
    for (int i = 0; i < 50; ++i) {
        double lon, speed;
        longitude(SE_SUN, t, lon, speed);
        const double step = wrap180(target - lon) / speed;
        t += step;
        if (std::fabs(step) < 1e-9)
            return t;
    }
    fail("the Sun's longitude did not converge");
}

// The new moon nearest to guess.
double newMoonNear(double guess)
{
    double t = guess;
    for (int i = 0; i < 50; ++i) {
        double ls, vs, lm, vm;
        longitude(SE_SUN, t, ls, vs);
        longitude(SE_MOON, t, lm, vm);
        const double step = -wrap180(lm - ls) / (vm - vs);
        t += step;
        if (std::fabs(step) < 1e-9)
            return t;
    }
    fail("a new moon did not converge");
}

// ---- The calendar

struct Month {
    double newMoon; // UT
    long first;     // day 1
    int number = 0;
    bool leap = false;
    int lunarYear = 0;
    int length() const;
};
std::vector<Month> months;
int Month::length() const { return int((this + 1)->first - first); }

struct Term {
    double at; // UT
    long day;  // in the calendar's zone
    int index; // 0 小寒 .. 23 冬至; odd ones are principal terms
    int year;  // solar year
};
std::vector<Term> terms;

void computeMoonsAndTerms(int fromYear, int toYear)
{
    // Mean lunations from a known new moon (2000-01-06 18:14 UT).
    constexpr double synodic = 29.530588853, epoch = 2451550.26;
    // New moons reach two months past the last year, so its last month has an end.
    const double lo = jdnOf(fromYear, 1, 1) - 0.5, hi = jdnOf(toYear + 1, 3, 1) - 0.5;
    for (long k = long(std::floor((lo - epoch) / synodic)) - 1;; ++k) {
        const double t = newMoonNear(epoch + k * synodic);
        if (t > hi)
            break;
        if (t < lo)
            continue;
        if (!months.empty() && t - months.back().newMoon < 20)
            fail("the same new moon twice");
        months.push_back({t, dayIn(t, zoneOf(t))});
    }
    for (int y = fromYear; y <= toYear; ++y)
        for (int i = 0; i < 24; ++i) {
            const double target = std::fmod(285.0 + 15 * i, 360.0);
            const double guess = jdnOf(y, 1, 6) - 0.5 + i * 365.2422 / 24;
            const double t = sunAt(target, guess);
            terms.push_back({t, dayIn(t, zoneOf(t)), i, y});
        }
}

// The month holding day d.
std::size_t monthOf(long d)
{
    auto it = std::upper_bound(months.begin(), months.end(), d, [](long v, const Month &m) { return v < m.first; });
    if (it == months.begin() || it == months.end())
        fail("a day outside the computed months: " + dayText(d));
    return std::size_t(it - months.begin()) - 1;
}

void numberMonths(int fromYear, int toYear)
{
    // Month 11 of each year: the month holding the winter solstice.
    std::vector<std::size_t> elevens;
    for (const Term &t : terms)
        if (t.index == 23 && t.year >= fromYear && t.year <= toYear)
            elevens.push_back(monthOf(t.day));
    std::vector<bool> hasPrincipal(months.size(), false);
    for (const Term &t : terms)
        if (t.index % 2 == 1 && t.day >= months.front().first && t.day < months.back().first)
            hasPrincipal[monthOf(t.day)] = true;
    for (std::size_t s = 0; s + 1 < elevens.size(); ++s) {
        const std::size_t a = elevens[s], b = elevens[s + 1];
        if (b - a != 12 && b - a != 13)
            fail("a year of " + std::to_string(b - a) + " months");
        std::size_t leap = 0;
        if (b - a == 13) {
            for (std::size_t i = a + 1; i < b && !leap; ++i)
                if (!hasPrincipal[i])
                    leap = i;
            if (!leap)
                fail("13 months and every one holds a principal term");
        }
        int number = 11;
        months[a].number = 11;
        for (std::size_t i = a + 1; i < b; ++i) {
            if (i == leap) {
                months[i].leap = true;
                months[i].number = number;
            } else {
                number = number % 12 + 1;
                months[i].number = number;
            }
        }
        if (number != 10)
            fail("the months between two winter solstices do not end with month 10");
    }
    int year = 0;
    for (Month &m : months) {
        if (m.number == 0)
            continue;
        int y, mo, d;
        civilOf(m.first, y, mo, d);
        if (m.number == 1 && !m.leap)
            year = y;
        else if (year == 0)
            year = m.number >= 11 ? (mo >= 10 ? y : y - 1) : y;
        m.lunarYear = year;
    }
}

// ---- Records (see LunarTables.h)

std::uint32_t recordOf(int y)
{
    const long jan1 = jdnOf(y, 1, 1), nextJan1 = jdnOf(y + 1, 1, 1);
    const std::size_t i0 = monthOf(jan1);
    const Month &m0 = months[i0];
    if (m0.number != 11 && m0.number != 12)
        fail(std::to_string(y) + " begins in month " + std::to_string(m0.number));
    if (m0.leap && m0.first == jan1)
        fail(std::to_string(y) + ": a leap month begins on 1 January, which the record cannot say");
    std::uint32_t mask = 0;
    int leap = 0;
    for (int k = 0; k < 16; ++k) {
        const Month &m = months[i0 + k];
        if (m.length() == 30)
            mask |= 1u << (15 - k);
        if (k > 0 && m.leap && m.first < nextJan1)
            leap = m.number;
    }
    if (leap == m0.number && !m0.leap)
        fail(std::to_string(y) + ": the leap month repeats the month in progress on 1 January");
    const std::uint32_t first = (m0.number == 12 ? 0x80u : 0u) | std::uint32_t(jan1 - m0.first + 1);
    return first << 24 | mask << 8 | std::uint32_t(leap);
}

// The lunar value (month*100 + day, negative in a leap month) of day n (0 = 1 January)
// of year y as the program reads a record; records[] holds the years from kFirstYear.
int decode(const std::vector<std::uint32_t> &records, int y, int n)
{
    auto isLeapYear = [](int v) { return (v % 4 == 0 && v % 100 != 0) || v % 400 == 0; };
    const std::uint32_t rec = records[std::size_t(y - kFirstYear)];
    const int first = int(rec >> 24), m0 = (first & 0x80) ? 12 : 11, b = first & 0x7F;
    const unsigned mask = (rec >> 8) & 0xFFFF;
    const int leap = int(rec & 0xFF);
    auto length = [mask](int k) { return (mask >> (15 - k)) & 1 ? 30 : 29; };
    int acc = length(0) - b;
    if (n <= acc) {
        int month = m0;
        if (y > kFirstYear && decode(records, y - 1, isLeapYear(y - 1) ? 365 : 364) < 0)
            month = -m0;
        const int day = b + n;
        return month > 0 ? month * 100 + day : month * 100 - day;
    }
    int month = m0;
    for (int k = 1;; ++k) {
        if (month == leap)
            month = -leap;
        else
            month = std::abs(month) % 12 + 1;
        if (acc + length(k) >= n || k == 15) {
            const int day = n - acc;
            return month > 0 ? month * 100 + day : month * 100 - day;
        }
        acc += length(k);
    }
}

int computedValue(long d)
{
    const Month &m = months[monthOf(d)];
    const int v = m.number * 100 + int(d - m.first) + 1;
    return m.leap ? -v : v;
}

// ---- Output

std::string hex8(std::uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        fail("usage: make_lunar_tables OUTPUT.cpp [--report] [--explain FROM TO]");
    bool report = false;
    long explainFrom = 0, explainTo = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        int y, m, d;
        if (a == "--report") {
            report = true;
        } else if (a == "--explain" && i + 2 < argc && std::sscanf(argv[i + 1], "%d-%d-%d", &y, &m, &d) == 3) {
            explainFrom = jdnOf(y, m, d);
            if (std::sscanf(argv[i + 2], "%d-%d-%d", &y, &m, &d) != 3)
                fail("--explain FROM TO");
            explainTo = jdnOf(y, m, d);
            i += 2;
        } else {
            fail("unknown argument " + a);
        }
    }
    char version[AS_MAXCH];
    swe_version(version);

    // Two years of margin on each side: month 11 before the first year, and the months
    // a record of the last year describes.
    computeMoonsAndTerms(kFirstYear - 2, kLastYear + 2);
    numberMonths(kFirstYear - 2, kLastYear + 2);

    std::vector<std::uint32_t> computed, records;
    for (int y = kFirstYear; y <= kLastYear; ++y) {
        computed.push_back(recordOf(y));
        records.push_back(y <= kKeptLastYear ? kKept[y - kFirstYear] : computed.back());
    }

    // Every day: the written records against the computed months, and the kept years
    // against the computation where the rules reproduce them.
    std::string older;
    long firstDiff = 0;
    int lastPrinted = 0;
    for (long d = jdnOf(kFirstYear, 1, 1); d <= jdnOf(kLastYear, 12, 31); ++d) {
        int y, m, dd;
        civilOf(d, y, m, dd);
        const int n = int(d - jdnOf(y, 1, 1));
        const int kept = decode(records, y, n), own = computedValue(d);
        if (y > kKeptLastYear && kept != own)
            fail("the written record of " + std::to_string(y) + " reads " + std::to_string(kept) + " on "
                 + dayText(d) + ", the computation " + std::to_string(own));
        if (kept != own && !firstDiff)
            firstDiff = d;
        if (kept == own && firstDiff) {
            int fy, fm, fd;
            civilOf(firstDiff, fy, fm, fd);
            if (fy >= 1912)
                fail("the kept table and the rules differ from " + dayText(firstDiff) + " to " + dayText(d - 1));
            if (fy != lastPrinted)
                older += "\n//  ";
            else
                older += ", ";
            lastPrinted = fy;
            older += dayText(firstDiff) + ".." + dayText(d - 1);
            firstDiff = 0;
        }
    }

    FILE *out = std::fopen(argv[1], "w");
    if (!out)
        fail(std::string("cannot write ") + argv[1]);
    std::fprintf(out, "// Written by tools/make_lunar_tables (Swiss Ephemeris %s); do not edit.\n", version);
    std::fprintf(out, "// Records of %d..%d as kept; %d..%d computed by the rules in that tool.\n", kFirstYear,
                 kKeptLastYear, kKeptLastYear + 1, kLastYear);
    std::fprintf(out, "// The rules reproduce the kept records on every day from 1912 on; before, the older\n"
                      "// calendar set these days otherwise:%s\n",
                 older.c_str());
    std::fprintf(out, "#include \"calendar/LunarTables.h\"\n\nnamespace DateCn::Tables {\n\n");
    std::fprintf(out, "const std::uint32_t kLunarYears[kLastYear - kFirstYear + 1] = {\n");
    for (int y = kFirstYear; y <= kLastYear; y += 10) {
        std::fprintf(out, "    ");
        for (int i = 0; i < 10; ++i)
            std::fprintf(out, "%s,%s", hex8(records[std::size_t(y + i - kFirstYear)]).c_str(), i < 9 ? " " : "");
        std::fprintf(out, " // %d\n", y);
    }
    std::fprintf(out, "};\n\n");
    std::fprintf(out, "// Day of the month of each term, Beijing time (UTC+8); term i falls in month i / 2 + 1.\n");
    std::fprintf(out, "const std::uint8_t kSolarTermDays[kLastYear - kFirstYear + 1][24] = {\n");
    for (int y = kFirstYear; y <= kLastYear; ++y) {
        std::fprintf(out, "    {");
        for (int i = 0; i < 24; ++i) {
            const Term &t = terms[std::size_t((y - (kFirstYear - 2)) * 24 + i)];
            if (t.year != y || t.index != i)
                fail("terms out of order");
            int ty, tm, td;
            civilOf(dayIn(t.at, kBeijing), ty, tm, td);
            if (ty != y || tm != i / 2 + 1)
                fail(std::string(kTermNames[i]) + " of " + std::to_string(y) + " outside its month");
            std::fprintf(out, "%d%s", td, i < 23 ? ", " : "");
        }
        std::fprintf(out, "}, // %d\n", y);
    }
    std::fprintf(out, "};\n\n} // namespace DateCn::Tables\n");
    if (std::fclose(out) != 0)
        fail(std::string("cannot write ") + argv[1]);

    int written = 0;
    for (int y = kKeptLastYear + 1; y <= kLastYear; ++y)
        written += computed[std::size_t(y - kFirstYear)] == records[std::size_t(y - kFirstYear)];
    std::printf("Swiss Ephemeris %s; %zu new moons, %zu terms; %d computed records written\n", version,
                months.size(), terms.size(), written);
    std::printf("kept 1901..1911 days the rules set otherwise:%s\n", older.empty() ? " none" : older.c_str());

    if (report) {
        // The instants that decide a day by less than a quarter of an hour.
        constexpr double near = 15 * 60;
        std::printf("\nnew moons within 15 minutes of midnight (delta T in seconds):\n");
        for (const Month &m : months) {
            const double z = zoneOf(m.newMoon), s = secondsFromMidnight(m.newMoon, z);
            if (std::fabs(s) < near && m.first >= jdnOf(kFirstYear, 1, 1) && m.first <= jdnOf(kLastYear, 12, 31))
                std::printf("  %s  %+6.0f s  day 1 = %s  %s%d  dT %.1f\n", instantText(m.newMoon, z).c_str(), s,
                            dayText(m.first).c_str(), m.leap ? "leap " : "", m.number,
                            swe_deltat(m.newMoon) * 86400);
        }
        std::printf("\nterms within 15 minutes of midnight, Beijing time (principal terms marked *):\n");
        for (const Term &t : terms) {
            const double s = secondsFromMidnight(t.at, kBeijing);
            if (std::fabs(s) < near && t.year >= kFirstYear && t.year <= kLastYear)
                std::printf("  %s  %+6.0f s  %s%s%s\n", instantText(t.at, kBeijing).c_str(), s, kTermNames[t.index],
                            t.index % 2 ? " *" : "",
                            zoneOf(t.at) != kBeijing ? ("  (calendar: " + instantText(t.at, zoneOf(t.at)) + ")").c_str() : "");
        }
    }
    if (report) {
        // What a day off would change, for the instants nearest midnight.
        constexpr double close = 120;
        std::printf("\nwithin two minutes of midnight, the days a day off would change:\n");
        const std::vector<Month> keptMonths = months;
        const std::vector<Term> keptTerms = terms;
        const long firstDay = jdnOf(kFirstYear, 1, 1), lastDay = jdnOf(kLastYear, 12, 31);
        std::vector<int> values;
        for (long d = firstDay; d <= lastDay; ++d)
            values.push_back(computedValue(d));
        auto flipped = [&](const std::string &what, auto change) {
            change();
            for (Month &m : months)
                m = {m.newMoon, m.first};
            numberMonths(kFirstYear - 2, kLastYear + 2);
            long from = 0, to = 0;
            for (long d = firstDay; d <= lastDay; ++d)
                if (computedValue(d) != values[std::size_t(d - firstDay)]) {
                    from = from ? from : d;
                    to = d;
                }
            std::printf("  %s: %s\n", what.c_str(),
                        from ? (dayText(from) + ".." + dayText(to)).c_str() : "no lunar date changes");
            months = keptMonths;
            terms = keptTerms;
        };
        for (std::size_t i = 0; i < months.size(); ++i) {
            const double z = zoneOf(months[i].newMoon), s = secondsFromMidnight(months[i].newMoon, z);
            if (std::fabs(s) < close && months[i].first >= jdnOf(kFirstYear, 1, 1)
                && months[i].first <= jdnOf(kLastYear, 12, 31))
                flipped("new moon " + instantText(months[i].newMoon, z), [&, i, s] { months[i].first += s > 0 ? -1 : 1; });
        }
        for (std::size_t i = 0; i < terms.size(); ++i) {
            const double z = zoneOf(terms[i].at), s = secondsFromMidnight(terms[i].at, z);
            if (std::fabs(s) < close && terms[i].index % 2 == 1 && terms[i].year >= kFirstYear && terms[i].year <= kLastYear)
                flipped(std::string(kTermNames[terms[i].index]) + " " + instantText(terms[i].at, z),
                        [&, i, s] { terms[i].day += s > 0 ? -1 : 1; });
        }
    }
    if (explainFrom) {
        std::printf("\nmonths from %s to %s:\n", dayText(explainFrom).c_str(), dayText(explainTo).c_str());
        for (std::size_t i = 0; i + 1 < months.size(); ++i) {
            const Month &m = months[i];
            if (months[i + 1].first <= explainFrom || m.first > explainTo)
                continue;
            std::printf("  %s %s%d (%d days)  new moon %s", dayText(m.first).c_str(), m.leap ? "leap " : "", m.number,
                        m.length(), instantText(m.newMoon, zoneOf(m.newMoon)).c_str());
            if (zoneOf(m.newMoon) != kBeijing)
                std::printf(" = %s", instantText(m.newMoon, kBeijing).c_str());
            std::printf("\n");
            for (const Term &t : terms)
                if (t.index % 2 == 1 && t.day >= m.first && t.day < months[i + 1].first)
                    std::printf("      %s %s\n", kTermNames[t.index], instantText(t.at, zoneOf(t.at)).c_str());
        }
    }
    swe_close();
    return 0;
}
