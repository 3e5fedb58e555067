#include "webpanels/host/WebEngineSetup.h"

#include <QCoreApplication>
#include <QList>
#include <QLoggingCategory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

QByteArray WebEngineChromiumFlags(const QByteArray &existing, bool runningAsRoot)
{
    QList<QByteArray> flags = existing.simplified().split(' ');
    flags.removeAll(QByteArray());
    auto add = [&flags](const QByteArray &flag) {
        const QByteArray name = flag.left(flag.indexOf('=') < 0 ? flag.size() : flag.indexOf('='));
        for (const QByteArray &f : flags)
            if (f == name || f.startsWith(name + '='))
                return; // the user's own choice wins
        flags.append(flag);
    };
    // Twenty-seven small pages of one vendor: one renderer holds them all.
    add("--renderer-process-limit=1");
    add("--process-per-site");
    // Small static pages gain nothing from GPU rasterising; with it, every frame the
    // engine draws goes through a GL driver (in software, without a GPU) in the
    // program's own process, and every repaint of a window holding a panel is then
    // composed by GL too. Software compositing costs a fraction of both.
    add("--disable-gpu");
    if (runningAsRoot)
        add("--no-sandbox");
    return flags.join(' ');
}

namespace {
void prepareSoftwareDrawing()
{
    // The engine's view is a Qt Quick item: drawn by Quick's software renderer it is
    // painted with the rest of its window, no GL context is made at start-up and no
    // GL driver is loaded. A user's own choice of either is kept.
    PrepareWithoutWebEngine();
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND") && !qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    // The engine reports its graphics set-up at every start; QT_LOGGING_RULES still
    // brings it back.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}
} // namespace

void PrepareWithoutWebEngine()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

void PrepareWebEngine()
{
    static bool flagsSet = false;
    if (!QCoreApplication::instance()) {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        prepareSoftwareDrawing();
    }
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
