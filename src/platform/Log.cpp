#include "platform/Log.h"

// Below the threshold of warnings, so nothing is printed unless a rule asks for it.
Q_LOGGING_CATEGORY(lcScheduler, "corvina.scheduler", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcAlerts, "corvina.alerts", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcEditors, "corvina.editors", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcMainWindow, "corvina.mainwindow", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcInfo, "corvina.info", QtCriticalMsg)
