#pragma once
// One logging category per subsystem, for the failures the program keeps from the
// user on purpose. Silent by default; a developer turns them on with, for example,
// QT_LOGGING_RULES="corvina.*=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcScheduler)
Q_DECLARE_LOGGING_CATEGORY(lcAlerts)
Q_DECLARE_LOGGING_CATEGORY(lcEditors)
Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)
Q_DECLARE_LOGGING_CATEGORY(lcInfo)
