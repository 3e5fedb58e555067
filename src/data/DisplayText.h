#pragma once
// Stored texts as the windows show them.
#include "calendar/DateCn.h"

#include <QDate>
#include <QString>
#include <QTime>

// The due-time text stored with a task (tasktime) for recurrence code 1..6, as the lists
// show it: "2026-12-13 08:00:00", "每小时 05:00", "每天 08:00:00", "每周日 08:00:00",
// "每月13日 08:00:00", "每年12月13日 08:00:00"; empty for another code.
QString DueDisplayText(int repeat, const QDate &date, const QTime &time);
// The same for a lunar date, by its own numbers ("2020-04L-15 08:00:00", "每年闰04月15日
// 08:00:00"); a weekly task names the weekday of the day it falls on.
QString LunarDueDisplayText(int repeat, const DateCn::LunarDate &date, const QTime &time);

// The text with its bidirectional controls (the embeddings, overrides and isolates
// U+202A..U+202E, U+2066..U+2069, and the marks U+200E, U+200F, U+061C) taken out,
// so a title such as "\u202Eevil" shows as typed letters in their stored order and
// cannot pass for "live". What is stored is never changed; only what is shown.
QString DisplaySafeText(const QString &text);
