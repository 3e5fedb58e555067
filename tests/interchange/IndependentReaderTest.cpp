// Another program's reading of an exported file: python3-icalendar with python3-dateutil
// must find a lunar yearly task on the right solar days for the next ten years.
#include "calendar/DateCn.h"
#include "data/DataUnit.h"
#include "interchange/CalendarFile.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

TEST(IndependentReader, FindsALunarBirthdayOnTheRightDaysForTenYears)
{
    // Debian's interpreter first: the reader is Debian's python3-icalendar.
    QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty())
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";

    TestProgramDir dir;
    TDataModule1 dm;
    OpenTestDatabase(dm, dir);
    TestTask t;
    t.kind = QStringLiteral("闹钟");
    t.title = QStringLiteral("外婆生日");
    t.calendar = QStringLiteral("农历");
    t.date = QStringLiteral("2020-04L-30"); // a leap month, and a day some months lack
    t.xhtype = QStringLiteral("6");
    t.time = QStringLiteral("07:30:00");
    InsertTestTask(dm, t);
    CalendarFile::ExportOptions o;
    o.zone = QTimeZone("Asia/Shanghai");
    const QString file = dir.file(QStringLiteral("birthday.ics"));
    const CalendarFile::Summary s = CalendarFile::Export(dm.ADOConnection1, file, o);
    ASSERT_TRUE(s.ok) << s.text().toStdString();

    const int thisYear = QDate::currentDate().year();
    const int lastYear = std::min(thisYear + 9, DateCn::LastTableDay().year() - 1);
    QProcess p;
    p.start(python, {QStringLiteral(CORVINA_ICAL_TESTS "/read_occurrences.py"), file, QStringLiteral("外婆生日"),
                     QStringLiteral("%1-01-01").arg(thisYear), QStringLiteral("%1-12-31").arg(lastYear)});
    ASSERT_TRUE(p.waitForFinished(60000));
    if (p.exitCode() == 77)
        GTEST_SKIP() << "python3-icalendar or python3-dateutil missing: " << p.readAllStandardError().toStdString();
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList got = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    // Expected from the program's own calendar: day 30 of the fourth month (its leap
    // month where the year has one), the 29th where that month is short.
    QStringList expected;
    for (int y = thisYear - 1; y <= lastYear; ++y) {
        const bool leap = DateCn::LeapMonth(y) == 4;
        const int days = DateCn::LunarMonthDays(y, 4, leap);
        const auto d = DateCn::LunarToSolar(y, 4, days, leap);
        if (d && d->year() >= thisYear && d->year() <= lastYear)
            expected << d->toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 07:30");
    }
    EXPECT_GE(expected.size(), std::min(10, lastYear - thisYear + 1));
    EXPECT_EQ(got, expected);
}
