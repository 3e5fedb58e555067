#include "platform/Log.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {
QStringList g_seen;
void record(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_seen << text;
}
} // namespace

// A normal start prints nothing: the graphics set-up reports are kept back unless the
// user's logging rules ask for output; everything else goes on.
TEST(Log, GraphicsReportsAreKeptBackUnlessLoggingRulesAreSet)
{
    const QtMessageHandler before = qInstallMessageHandler(record);
    const QByteArray savedRules = qgetenv("QT_LOGGING_RULES");
    qunsetenv("QT_LOGGING_RULES");
    QuietGraphicsReports();
    QuietGraphicsReports(); // once is enough; twice changes nothing
    const char *const reports[] = {"QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor EGL are enabled",
                                   "No suitable graphics backend found"};
    for (const char *r : reports)
        qWarning("%s", r);
    qWarning("数据库连接失败");
    EXPECT_EQ(g_seen, QStringList{QStringLiteral("数据库连接失败")});

    g_seen.clear();
    qputenv("QT_LOGGING_RULES", "qt.*=true");
    qWarning("%s", reports[1]);
    EXPECT_EQ(g_seen, QStringList{QString::fromLatin1(reports[1])});

    if (savedRules.isNull())
        qunsetenv("QT_LOGGING_RULES");
    else
        qputenv("QT_LOGGING_RULES", savedRules);
    qInstallMessageHandler(before);
}
