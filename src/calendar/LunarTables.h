#pragma once
// The tables of the lunar calendar and the solar terms. LunarTables.cpp is written by
// tools/make_lunar_tables; never edit it by hand.
#include <cstdint>

namespace DateCn::Tables {

constexpr int kFirstYear = 1901;
constexpr int kLastYear = 2100;

// One record per solar year, read as a 32-bit word with byte 0 on top:
//   byte 0  bit 7: lunar month in progress on 1 January is 12 (set) or 11;
//           bits 0-6: its day on 1 January (1..30)
//   byte 1..2  month-length mask, bit 15-k for month k of the sequence
//              (k = 0: the month in progress on 1 January); set = 30 days
//   byte 3  leap month number (0 = none): the month after month L repeats L
// A leap month in progress on 1 January is told by the year before's last day.
// 1989 and 2013 hold corrected month lengths (6th/7th and 4th/5th months).
extern const std::uint32_t kLunarYears[kLastYear - kFirstYear + 1];

// The day of the month, Beijing time, of each solar term: index 0 小寒 .. 23 冬至, term i
// in month i / 2 + 1.
extern const std::uint8_t kSolarTermDays[kLastYear - kFirstYear + 1][24];

} // namespace DateCn::Tables
