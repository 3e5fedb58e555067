/*
 * Defines each subsystem's logging category at critical level and installs a message handler that
 * drops the two graphics reports unless QT_LOGGING_RULES is set; every other message goes on to
 * the handler that was installed before.
 */
#include "platform/Log.h"

#include <cstdio>

// Below the threshold of warnings, so nothing is printed unless a rule asks for it.
Q_LOGGING_CATEGORY(lcScheduler, "corvina.scheduler", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcAlerts, "corvina.alerts", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcEditors, "corvina.editors", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcMainWindow, "corvina.mainwindow", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcInfo, "corvina.info", QtCriticalMsg)

namespace {
QtMessageHandler g_next = nullptr;

bool isGraphicsReport(const QString &text)
{
    static const char *const reports[] = {"Cannot create platform OpenGL context",
                                          "No suitable graphics backend found"};
    for (const char *r : reports)
        if (text.contains(QLatin1String(r)))
            return true;
    return false;
}

void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Fatal messages are never dropped, even when they match a report.
    if (type != QtFatalMsg && isGraphicsReport(text) && qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        return;
    if (g_next)
        g_next(type, context, text);
}
} // namespace

void QuietGraphicsReports()
{
    // A second call returns at once, so the handler never ends up passing messages to itself.
    if (g_next)
        return;
    g_next = qInstallMessageHandler(quietHandler);
    // A null result means Qt's default printing was in use; the lambda stands in for it so
    // messages still print.
    if (!g_next) // Qt's own printing when no handler was installed
        g_next = [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            const QString line = qFormatLogMessage(type, context, text);
            fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
            fflush(stderr);
        };
}
