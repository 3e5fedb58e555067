#include "calendar/DateCn.h"
#include "calendar/LunarTables.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace DateCn {
namespace {

using Tables::kFirstYear;
using Tables::kLastYear;
using Tables::kLunarYears;

// Days before each month in a common year; index 12 = year length.
constexpr int kDaysBefore[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

constexpr bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

constexpr int dayOfYear(int y, int m, int d)
{
    return kDaysBefore[m - 1] + d + (m > 2 && isLeapYear(y) ? 1 : 0);
}

// Lunar value for day index n (0 = 1 January) of solar year y, y in range.
int lunarValue(int y, int n)
{
    const std::uint32_t rec = kLunarYears[y - kFirstYear];
    const int first = static_cast<int>(rec >> 24);
    const int m0 = (first & 0x80) ? 12 : 11;
    const int b = first & 0x7F;
    const unsigned mask = (rec >> 8) & 0xFFFF;
    const int leap = static_cast<int>(rec & 0xFF);
    auto length = [mask](int k) { return (mask >> (15 - k)) & 1 ? 30 : 29; };

    int acc = length(0) - b;
    if (n <= acc) {
        int month = m0;
        // A leap month may run over the solar new year: ask the last day of
        // the year before (always resolved past its first month, so this
        // recursion is one level deep).
        if (y > kFirstYear && lunarValue(y - 1, isLeapYear(y - 1) ? 365 : 364) < 0)
            month = -m0;
        const int day = b + n;
        return month > 0 ? month * 100 + day : month * 100 - day;
    }

    int month = m0;
    int k = 1;
    for (;;) {
        // Number of month k from the number of month k-1.
        if (month == leap)
            month = -leap;
        else
            month = (month < 0 ? -month : month) % 12 + 1;
        if (acc + length(k) >= n || k == 15)
            break;
        acc += length(k);
        ++k;
    }
    const int day = n - acc;
    return month > 0 ? month * 100 + day : month * 100 - day;
}

struct LunarParts
{
    int year = 0;  // solar year
    int month = 0; // lunar month, leap mark dropped; 0 outside the table
    int day = 0;
};

LunarParts lunarParts(const QDate &date)
{
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    LunarParts p;
    p.year = y;
    if (y < kFirstYear || y > kLastYear)
        return p;
    const int v = std::abs(lunarValue(y, dayOfYear(y, m, d) - 1));
    p.month = v / 100;
    p.day = v % 100;
    return p;
}

// The unpadded "y-m-d" join; empty month/day outside the table, so such a
// text never reads as a date.
QString joinedText(const LunarParts &p)
{
    QString s = QString::number(p.year) + u'-';
    if (p.month)
        s += QString::number(p.month) + u'-' + QString::number(p.day);
    else
        s += u'-';
    return s;
}

void putDigits(QChar *out, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
}

// "yyyy-MM-dd", or empty when the triple is no Gregorian date.
QString formattedText(const LunarParts &p)
{
    if (p.month == 0 || !QDate::isValid(p.year, p.month, p.day))
        return {};
    QString s(10, u'-');
    QChar *c = s.data();
    putDigits(c, p.year, 4);
    putDigits(c + 5, p.month, 2);
    putDigits(c + 8, p.day, 2);
    return s;
}

} // namespace

int GetDayOfYear(const QDate &date)
{
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    if (m < 1 || m > 12)
        return 0;
    return dayOfYear(y, m, d);
}

int SolarToLunar(const QDate &date)
{
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    if (y < kFirstYear || y > kLastYear)
        return 0;
    return lunarValue(y, dayOfYear(y, m, d) - 1);
}

QString LunarMonthText(const QDate &date)
{
    const LunarParts p = lunarParts(date);
    return p.month ? QString::number(p.month) : QString();
}

QString LunarDayText(const QDate &date)
{
    const LunarParts p = lunarParts(date);
    return p.month ? QString::number(p.day) : QString();
}

QString LunarDateText(const QDate &date)
{
    const LunarParts p = lunarParts(date);
    QString s = formattedText(p);
    if (s.isEmpty())
        throw EConvertError("''" + joinedText(p).toStdString() + "'' is not a valid date");
    return s;
}

std::optional<QString> TryLunarDateText(const QDate &date) noexcept
{
    QString s = formattedText(lunarParts(date));
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

// ---- Lunar dates with their lunar year

namespace {

struct MonthEntry
{
    qint64 start; // Julian day of the 1st
    int year;     // lunar year
    int month;
    bool leap;
    int days;
};

struct MonthIndex
{
    std::vector<MonthEntry> months; // in order of their first days
    qint64 firstDay = 0, lastDay = 0; // Julian days of the table's span
    // The leap month of each lunar year from kFirstYear - 1 on (0: none): asked once a
    // day by the due check.
    std::vector<int> leapOf;

    MonthIndex()
    {
        firstDay = QDate(kFirstYear, 1, 1).toJulianDay();
        lastDay = QDate(kLastYear, 12, 31).toJulianDay();
        // Each year's record gives the first days of the months that begin in
        // that solar year; lengths are the gaps between first days, so they
        // agree with SolarToLunar day for day.
        qint64 lastLength = 0;
        for (int y = kFirstYear; y <= kLastYear; ++y) {
            const std::uint32_t rec = kLunarYears[y - kFirstYear];
            const int first = static_cast<int>(rec >> 24);
            const unsigned mask = (rec >> 8) & 0xFFFF;
            const int leap = static_cast<int>(rec & 0xFF);
            const qint64 jan1 = QDate(y, 1, 1).toJulianDay();
            const qint64 nextJan1 = QDate(y + 1, 1, 1).toJulianDay();
            qint64 start = jan1 - ((first & 0x7F) - 1);
            int month = (first & 0x80) ? 12 : 11; // signed: negative for a leap month
            for (int k = 0; k < 16 && start < nextJan1; ++k) {
                const int length = (mask >> (15 - k)) & 1 ? 30 : 29;
                if (k > 0) {
                    if (month == leap)
                        month = -leap;
                    else
                        month = (month < 0 ? -month : month) % 12 + 1;
                }
                // Month 0 began in the year before, unless it begins on 1 January.
                if (k > 0 || y == kFirstYear || start == jan1) {
                    const bool isLeap = month < 0;
                    const int number = isLeap ? -month : month;
                    int lunarYear = y - 1; // the 1901 record opens in lunar 1900
                    if (!months.empty())
                        lunarYear = months.back().year + (number == 1 && !isLeap ? 1 : 0);
                    months.push_back({start, lunarYear, number, isLeap, 0});
                    lastLength = length;
                }
                start += length;
            }
        }
        for (std::size_t i = 0; i + 1 < months.size(); ++i)
            months[i].days = int(months[i + 1].start - months[i].start);
        months.back().days = int(lastLength);
        leapOf.assign(std::size_t(kLastYear - kFirstYear + 2), 0);
        for (const MonthEntry &m : months)
            if (m.leap)
                leapOf[std::size_t(m.year - (kFirstYear - 1))] = m.month;
    }

    // The month holding Julian day jd, which must lie in the table's span.
    const MonthEntry &monthOf(qint64 jd) const
    {
        auto it = std::upper_bound(months.begin(), months.end(), jd,
                                   [](qint64 v, const MonthEntry &m) { return v < m.start; });
        return *(it - 1);
    }

    const MonthEntry *find(int year, int month, bool leap) const
    {
        if (year < kFirstYear - 1 || year > kLastYear || month < 1 || month > 12)
            return nullptr;
        // Months of a lunar year lie about a year after the year before's;
        // a rough start keeps the scan short.
        const int years = year - (kFirstYear - 1);
        std::size_t i = std::size_t(std::max(0, years * 12 + month - 15 + years * 7 / 19 - 3));
        for (; i < months.size(); ++i) {
            const MonthEntry &m = months[i];
            if (m.year > year)
                break;
            if (m.year == year && m.month == month && m.leap == leap)
                return &m;
        }
        return nullptr;
    }
};

const MonthIndex &monthIndex()
{
    static const MonthIndex index;
    return index;
}

} // namespace

std::optional<LunarDate> LunarDateOf(const QDate &date)
{
    const MonthIndex &ix = monthIndex();
    const qint64 jd = date.toJulianDay();
    if (!date.isValid() || jd < ix.firstDay || jd > ix.lastDay)
        return std::nullopt;
    const MonthEntry &m = ix.monthOf(jd);
    return LunarDate{m.year, m.month, int(jd - m.start) + 1, m.leap};
}

int LeapMonth(int lunarYear)
{
    const std::vector<int> &leaps = monthIndex().leapOf;
    const int i = lunarYear - (kFirstYear - 1);
    return i >= 0 && i < int(leaps.size()) ? leaps[std::size_t(i)] : 0;
}

int LunarMonthDays(int lunarYear, int month, bool leap)
{
    const MonthEntry *m = monthIndex().find(lunarYear, month, leap);
    return m ? m->days : 0;
}

std::optional<QDate> LunarToSolar(int lunarYear, int month, int day, bool leap)
{
    const MonthIndex &ix = monthIndex();
    const MonthEntry *m = ix.find(lunarYear, month, leap);
    if (!m || day < 1 || day > m->days)
        return std::nullopt;
    const qint64 jd = m->start + day - 1;
    if (jd < ix.firstDay || jd > ix.lastDay)
        return std::nullopt;
    return QDate::fromJulianDay(jd);
}

QString LunarYearWords(int lunarYear)
{
    static const char16_t digits[] = u"〇一二三四五六七八九";
    QString s;
    for (const QChar c : QString::number(lunarYear))
        s += c.isDigit() ? QChar(digits[c.digitValue()]) : c;
    return s + u'年';
}

QString LunarMonthWords(int month, bool leap)
{
    static const char16_t *names[] = {u"正月", u"二月", u"三月", u"四月", u"五月", u"六月",
                                      u"七月", u"八月", u"九月", u"十月", u"冬月", u"腊月"};
    if (month < 1 || month > 12)
        return {};
    const QString name = QString::fromUtf16(names[month - 1]);
    return leap ? u'闰' + name : name;
}

QString LunarDayWords(int day)
{
    static const char16_t tens[] = u"初十廿三";
    static const char16_t units[] = u"十一二三四五六七八九";
    if (day < 1 || day > 30)
        return {};
    if (day == 10)
        return QStringLiteral("初十");
    if (day == 20)
        return QStringLiteral("二十");
    if (day == 30)
        return QStringLiteral("三十");
    return QString(QChar(tens[day / 10])) + QChar(units[day % 10]);
}

QString LunarWords(const LunarDate &d)
{
    return LunarYearWords(d.year) + LunarMonthWords(d.month, d.leap) + LunarDayWords(d.day);
}

QDate FirstTableDay() { return QDate(kFirstYear, 1, 1); }
QDate LastTableDay() { return QDate(kLastYear, 12, 31); }

// ---- The solar terms

int SolarTermOf(const QDate &date)
{
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    if (y < kFirstYear || y > kLastYear)
        return -1;
    const std::uint8_t *days = Tables::kSolarTermDays[y - kFirstYear];
    for (int i = 2 * (m - 1); i < 2 * m; ++i)
        if (days[i] == d)
            return i;
    return -1;
}

QString SolarTermWord(int index)
{
    static const char16_t *names[24] = {u"小寒", u"大寒", u"立春", u"雨水", u"惊蛰", u"春分",
                                        u"清明", u"谷雨", u"立夏", u"小满", u"芒种", u"夏至",
                                        u"小暑", u"大暑", u"立秋", u"处暑", u"白露", u"秋分",
                                        u"寒露", u"霜降", u"立冬", u"小雪", u"大雪", u"冬至"};
    return index >= 0 && index < 24 ? QString::fromUtf16(names[index]) : QString();
}

QString SolarTermName(const QDate &date)
{
    return SolarTermWord(SolarTermOf(date));
}

QDate SolarTermDay(int year, int index)
{
    if (year < kFirstYear || year > kLastYear || index < 0 || index > 23)
        return {};
    return QDate(year, index / 2 + 1, Tables::kSolarTermDays[year - kFirstYear][index]);
}

QString StoredLunarText(const LunarDate &d)
{
    return QStringLiteral("%1-%2%3-%4")
        .arg(d.year, 4, 10, QLatin1Char('0'))
        .arg(d.month, 2, 10, QLatin1Char('0'))
        .arg(d.leap ? QStringLiteral("L") : QString())
        .arg(d.day, 2, 10, QLatin1Char('0'));
}

std::optional<LunarDate> ParseStoredLunarText(QStringView text)
{
    const bool leap = text.size() == 11 && text[7] == u'L';
    if (text.size() != (leap ? 11 : 10) || text[4] != u'-' || text[leap ? 8 : 7] != u'-')
        return std::nullopt;
    int v[3] = {0, 0, 0};
    const int from[3] = {0, 5, leap ? 9 : 8}, len[3] = {4, 2, 2};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < len[i]; ++k) {
            const QChar c = text[from[i] + k];
            if (c < u'0' || c > u'9')
                return std::nullopt;
            v[i] = v[i] * 10 + (c.unicode() - u'0');
        }
    if (v[0] < 1 || v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 30)
        return std::nullopt;
    return LunarDate{v[0], v[1], v[2], leap};
}

} // namespace DateCn
