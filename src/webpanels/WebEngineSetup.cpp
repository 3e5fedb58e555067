/*
 * Prepares the process environment for the web engine before it starts. PrepareWebEngine merges
 * the program's Chromium switches into any the user already set and writes them back once.
 * PrepareWithoutWebEngine turns the XCB GL integration off unless the user picked one.
 */
#include "webpanels/WebEngineSetup.h"

#include <QCoreApplication>
#include <QList>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

QByteArray WebEngineChromiumFlags(const QByteArray &existing, bool runningAsRoot)
{
    QList<QByteArray> flags = existing.simplified().split(' ');
    flags.removeAll(QByteArray());
    auto add = [&flags](const QByteArray &flag) {
        // The name is the part before '=', so a user's --renderer-process-limit=4 keeps its own
        // value and the program's =1 is not added.
        const QByteArray name = flag.left(flag.indexOf('=') < 0 ? flag.size() : flag.indexOf('='));
        for (const QByteArray &f : flags)
            if (f == name || f.startsWith(name + '='))
                return; // the user's own choice wins
        flags.append(flag);
    };
    // Twenty-seven small pages of one vendor: one renderer holds them all.
    add("--renderer-process-limit=1");
    add("--process-per-site");
    if (runningAsRoot)
        add("--no-sandbox");
    return flags.join(' ');
}

void PrepareWithoutWebEngine()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

void PrepareWebEngine()
{
    static bool flagsSet = false;
    // Qt reads this attribute only before the application object exists, so later calls skip it.
    if (!QCoreApplication::instance())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (flagsSet)
        return;
    flagsSet = true;
    bool root = false;
#ifdef Q_OS_UNIX
    root = ::geteuid() == 0;
#endif
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", WebEngineChromiumFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), root));
    if (root)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}
