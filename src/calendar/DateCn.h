#pragma once
#include <QDate>
#include <QString>
#include <optional>
#include <stdexcept>

// Date conversion error; what() is e.g. "''2014-2-30'' is not a valid date"
class EConvertError : public std::runtime_error { public: using std::runtime_error::runtime_error; };

// Chinese lunar calendar and the 24 solar terms for the solar years 1901..2100, from
// tables written by tools/make_lunar_tables. Pure functions, no state.
namespace DateCn {

// Gregorian day of the year, 1 on 1 January.
int GetDayOfYear(const QDate &date);

// Lunar month*100 + day; negative inside a leap month (month = the number it
// repeats); 0 when the solar year lies outside 1901..2100.
int SolarToLunar(const QDate &date);

// Lunar month number as unpadded text (leap mark dropped); "" outside 1901..2100.
QString LunarMonthText(const QDate &date);

// Lunar day number as unpadded text; "" outside 1901..2100.
QString LunarDayText(const QDate &date);

// "yyyy-MM-dd": solar year, lunar month, lunar day. Throws EConvertError when
// that triple is not a valid Gregorian date (lunar 2-30, or 2-29 in a
// non-leap solar year) and outside 1901..2100.
QString LunarDateText(const QDate &date);

// As LunarDateText, but an empty optional instead of the exception.
std::optional<QString> TryLunarDateText(const QDate &date) noexcept;

// ---- Lunar dates with their lunar year.
// The table reaches from solar 1901-01-01 (lunar 1900, 11th month) to solar
// 2100-12-31 (lunar 2100, 12th month); nothing outside that span is converted.

struct LunarDate {
    int year = 0;  // lunar year: it turns at the first day of the first month
    int month = 0; // 1..12; a leap month carries the number it repeats
    int day = 0;   // 1..30
    bool leap = false;
    friend bool operator==(const LunarDate &, const LunarDate &) = default;
};

// The lunar date of a solar day; empty outside the table.
std::optional<LunarDate> LunarDateOf(const QDate &date);

// The leap month of a lunar year (the number it repeats), 0 when it has none
// or the table does not know the year (1900..2100).
int LeapMonth(int lunarYear);

// 29 or 30; 0 when the table holds no such month.
int LunarMonthDays(int lunarYear, int month, bool leap = false);

// The solar day of a lunar date; empty when the month has no such day, the year
// no such (leap) month, or the day lies outside the table.
std::optional<QDate> LunarToSolar(int lunarYear, int month, int day, bool leap = false);
inline std::optional<QDate> LunarToSolar(const LunarDate &d) { return LunarToSolar(d.year, d.month, d.day, d.leap); }

// Chinese words of a lunar date: "二〇二六年冬月初四", "二〇二〇年闰四月十五".
QString LunarYearWords(int lunarYear);     // "二〇二六年"
QString LunarMonthWords(int month, bool leap); // "正月".."十月", "冬月", "腊月"; "闰四月"
QString LunarDayWords(int day);            // "初一".."初十", "十一".."二十", "廿一".."廿九", "三十"
QString LunarWords(const LunarDate &d);

// The first and last solar days the table converts.
QDate FirstTableDay();
QDate LastTableDay();

// ---- The stored text of a lunar date: "yyyy-MM-dd" (lunar year, month, day); a leap
// month carries an "L" after its number, "2020-04L-15", which no older text contains.
QString StoredLunarText(const LunarDate &d);
// Strict reading of that text: month 1..12 and day 1..30 (the day need not exist in
// that month); empty for anything else.
std::optional<LunarDate> ParseStoredLunarText(QStringView text);

// ---- The 24 solar terms (节气), each to its day in Beijing time, 1901..2100.

// The term on that day: 0 小寒, 1 大寒, 2 立春 .. 22 大雪, 23 冬至; -1 for none, or outside.
int SolarTermOf(const QDate &date);
// Its name, "大雪"; empty for -1.
QString SolarTermWord(int index);
// The name of the term on that day; empty when none.
QString SolarTermName(const QDate &date);
// The day of a term in a solar year; invalid outside 1901..2100.
QDate SolarTermDay(int year, int index);

} // namespace DateCn
