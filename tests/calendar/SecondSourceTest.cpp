// Every day of 1901..2100 against two calendars made elsewhere: ICU's Chinese calendar
// (computed from its own astronomy, always at UTC+8) and Debian's python3-lunardate (a
// table of lunar years 1900..2099). Each disagreement is listed with the instant that
// decides it; any other fails.
#include "calendar/DateCn.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using DateCn::LunarDate;

std::string str(const QDate &d) { return d.toString(Qt::ISODate).toStdString(); }

std::string str(const LunarDate &d)
{
    return std::to_string(d.year) + "-" + (d.leap ? "闰" : "") + std::to_string(d.month) + "-" + std::to_string(d.day);
}

// A calendar as its months: first day, lunar year, number, leap, length.
struct Month {
    QDate first;
    int year, month;
    bool leap;
    int days;
};

// The lunar date of each day of [from, to] by a source's months; empty where they say nothing.
std::vector<std::optional<LunarDate>> daysOf(const std::vector<Month> &months, const QDate &from, const QDate &to)
{
    std::vector<std::optional<LunarDate>> out(std::size_t(from.daysTo(to) + 1));
    for (const Month &m : months)
        for (int i = 0; i < m.days; ++i) {
            const qint64 n = from.daysTo(m.first.addDays(i));
            if (n >= 0 && n < qint64(out.size()))
                out[std::size_t(n)] = LunarDate{m.year, m.month, i + 1, m.leap};
        }
    return out;
}

// ICU's months over [from, to], walked month by month (asking it every day takes seconds).
std::vector<Month> icuMonths(const QDate &from, const QDate &to)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> cal(
        icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), icu::Locale("zh@calendar=chinese"), status));
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    if (U_FAILURE(status))
        return {};
    std::vector<Month> months;
    const QDate epoch(1970, 1, 1);
    for (QDate d = from; d <= to;) {
        cal->setTime(UDate(epoch.daysTo(d)) * U_MILLIS_PER_DAY + U_MILLIS_PER_DAY / 2, status);
        // ICU counts its years from 2637 BC.
        const int year = cal->get(UCAL_EXTENDED_YEAR, status) - 2637;
        const int month = cal->get(UCAL_MONTH, status) + 1;
        const bool leap = cal->get(UCAL_IS_LEAP_MONTH, status) != 0;
        const int day = cal->get(UCAL_DATE, status);
        const int days = cal->getActualMaximum(UCAL_DATE, status);
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        if (U_FAILURE(status))
            return {};
        months.push_back({d.addDays(1 - day), year, month, leap, days});
        d = d.addDays(days - day + 1);
    }
    return months;
}

QString debianPython()
{
    // python3-lunardate lives in Debian's own Python, whatever else comes first on PATH.
    if (QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// python3-lunardate's months; empty with a reason when it cannot be run.
std::vector<Month> lunardateMonths(std::string *why)
{
    QProcess p;
    p.start(debianPython(), {QStringLiteral(CORVINA_LUNARDATE_SCRIPT)});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = "python3-lunardate did not run: " + p.readAllStandardError().toStdString();
        return {};
    }
    std::vector<Month> months;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() != 5)
            continue;
        months.push_back({QDate::fromString(QString::fromLatin1(f[0]), Qt::ISODate), f[1].toInt(), f[2].toInt(),
                          f[3] == "1", f[4].toInt()});
    }
    if (months.empty())
        *why = "python3-lunardate printed no month";
    return months;
}

struct Disagreement {
    QDate from, to; // the days on which the two calendars differ
    const char *instant; // what decides them
};

// The runs of days on which a source differs from the table, compared with the list.
void compare(const char *source, const std::vector<Month> &months, const QDate &from, const QDate &to,
             const std::vector<Disagreement> &known)
{
    const auto theirs = daysOf(months, from, to);
    std::vector<std::pair<QDate, QDate>> runs;
    std::string first; // what the first day of each run reads
    std::vector<std::string> firsts;
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        const auto &t = theirs[std::size_t(from.daysTo(d))];
        ASSERT_TRUE(t.has_value()) << source << " says nothing of " << str(d);
        const auto ours = DateCn::LunarDateOf(d);
        ASSERT_TRUE(ours.has_value()) << str(d);
        if (*ours == *t)
            continue;
        if (!runs.empty() && runs.back().second.addDays(1) == d) {
            runs.back().second = d;
        } else {
            runs.push_back({d, d});
            firsts.push_back("ours " + str(*ours) + ", " + source + " " + str(*t));
        }
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const bool listed = std::any_of(known.begin(), known.end(), [&](const Disagreement &k) {
            return k.from == runs[i].first && k.to == runs[i].second;
        });
        EXPECT_TRUE(listed) << source << " differs from " << str(runs[i].first) << " to " << str(runs[i].second)
                            << " (on the first day " << firsts[i] << ")";
    }
    for (const Disagreement &k : known) {
        const bool seen = std::any_of(runs.begin(), runs.end(), [&](const auto &r) {
            return k.from == r.first && k.to == r.second;
        });
        EXPECT_TRUE(seen) << source << ": the listed disagreement " << str(k.from) << ".." << str(k.to) << " ("
                          << k.instant << ") is gone";
    }
}

TEST(LunarSecondSource, IcuChineseCalendar)
{
    const QDate from = DateCn::FirstTableDay(), to = DateCn::LastTableDay();
    // ICU's new moons run a few minutes late or early. And a principal term early on the
    // first day of a month belongs to that month; ICU counts it in the month before, and
    // so finds its leap month a month late.
    const std::vector<Disagreement> known = {
        {{1917, 3, 23}, {1917, 5, 20}, "谷雨 1917-04-21 00:03 Beijing mean time (00:17 UTC+8), day 1 of a month"},
        {{1922, 6, 25}, {1922, 8, 22}, "大暑 1922-07-24 00:05 Beijing mean time (00:19 UTC+8), day 1 of a month"},
        {{1954, 2, 3}, {1954, 3, 4}, "new moon 1954-02-03 23:55:23 UTC+8"},
        {{1955, 2, 22}, {1955, 3, 23}, "new moon 1955-02-22 23:54:16 UTC+8"},
        {{1987, 7, 26}, {1987, 9, 22}, "处暑 1987-08-24 00:09:50 UTC+8, day 1 of a month"},
        {{1999, 1, 17}, {1999, 2, 15}, "new moon 1999-01-17 23:46:05 UTC+8"},
        {{2012, 8, 17}, {2012, 9, 15}, "new moon 2012-08-17 23:54:26 UTC+8"},
        {{2018, 11, 7}, {2018, 12, 6}, "new moon 2018-11-08 00:02:02 UTC+8"},
        {{2027, 2, 6}, {2027, 3, 7}, "new moon 2027-02-06 23:56:08 UTC+8"},
        {{2030, 2, 2}, {2030, 3, 3}, "new moon 2030-02-03 00:07:32 UTC+8"},
        {{2070, 3, 12}, {2070, 4, 10}, "new moon 2070-03-12 23:52:50 UTC+8"},
        {{2097, 8, 7}, {2097, 9, 5}, "new moon 2097-08-08 00:01:26 UTC+8 (provisional: delta T)"},
    };
    compare("ICU", icuMonths(from, to), from, to, known);
}

TEST(LunarSecondSource, PythonLunardate)
{
    std::string why;
    const std::vector<Month> months = lunardateMonths(&why);
    if (months.empty()) {
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << why;
        GTEST_SKIP() << why << " (scripts/deps.sh installs it)";
    }
    // Its table ends with lunar 2099.
    const QDate to = months.back().first.addDays(months.back().days - 1);
    // Its table puts a few new moons near midnight on the other day, and gives two
    // 10th months 30 days where the new moon that ends them lies hours from midnight.
    const std::vector<Disagreement> known = {
        {{1933, 7, 22}, {1933, 8, 20}, "new moon 1933-07-23 00:03:03 UTC+8"},
        {{1954, 11, 25}, {1954, 12, 24}, "new moon 1954-11-25 20:30:22 UTC+8"},
        {{1956, 12, 2}, {1956, 12, 31}, "new moon 1956-12-02 16:12:31 UTC+8"},
        {{1978, 9, 2}, {1978, 10, 1}, "new moon 1978-09-03 00:08:54 UTC+8"},
        {{2057, 9, 28}, {2057, 10, 27}, "new moon 2057-09-29 00:00:36 UTC+8 (provisional: delta T)"},
        {{2097, 8, 7}, {2097, 9, 5}, "new moon 2097-08-08 00:01:26 UTC+8 (provisional: delta T)"},
    };
    compare("lunardate", months, DateCn::FirstTableDay(), to, known);
}

} // namespace
