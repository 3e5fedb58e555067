/*
 * Builds the texts the lists show for stored tasks: due-time texts from a recurrence code 1..6
 * with a solar or lunar date, and titles with their bidirectional controls filtered out.
 */
#include "data/DisplayText.h"
#include "data/TaskVocabulary.h"

namespace {
bool isBidiControl(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F
        || c == 0x061C;
}
} // namespace

QString DisplaySafeText(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && !isBidiControl(text.at(i).unicode()))
        ++i;
    if (i == text.size())
        return text; // the usual case: no copy
    QString out = text.left(i);
    out.reserve(text.size());
    for (; i < text.size(); ++i)
        if (!isBidiControl(text.at(i).unicode()))
            out += text.at(i);
    return out;
}

QString DueDisplayText(int repeat, const QDate &date, const QTime &time)
{
    const QString t = Vocab::TimeText(time);
    switch (repeat) {
    case 1: return Vocab::DateText(date) + QLatin1Char(' ') + t;
    // Only minutes and seconds matter for an hourly task, so 08:05:00 shows as "每小时 05:00".
    case 2: return QStringLiteral("每小时 ") + time.toString(QStringLiteral("mm:ss"));
    case 3: return QStringLiteral("每天 ") + t;
    case 4: return Vocab::WeekdayText(date) + QLatin1Char(' ') + t;
    case 5: return QStringLiteral("每月") + QString::number(date.day()) + QStringLiteral("日 ") + t;
    case 6:
        return QStringLiteral("每年") + date.toString(QStringLiteral("MM")) + QStringLiteral("月")
            + date.toString(QStringLiteral("dd")) + QStringLiteral("日 ") + t;
    default: return {};
    }
}

QString LunarDueDisplayText(int repeat, const DateCn::LunarDate &d, const QTime &time)
{
    const QString t = Vocab::TimeText(time);
    switch (repeat) {
    case 1: return DateCn::StoredLunarText(d) + QLatin1Char(' ') + t;
    case 4:
        // A weekly lunar task shows the weekday of its solar day. A lunar date with no solar match
        // shows empty text.
        if (const auto solar = DateCn::LunarToSolar(d))
            return DueDisplayText(4, *solar, time);
        return {};
    case 5: return QStringLiteral("每月") + QString::number(d.day) + QStringLiteral("日 ") + t;
    case 6:
        return QStringLiteral("每年%1%2月%3日 ")
                   .arg(d.leap ? QStringLiteral("闰") : QString())
                   .arg(d.month, 2, 10, QLatin1Char('0'))
                   .arg(d.day, 2, 10, QLatin1Char('0'))
            + t;
    // Codes 2 and 3 never read the date, so an invalid QDate is enough for them; any other code
    // still gives empty text.
    default: return DueDisplayText(repeat, QDate(), time);
    }
}
