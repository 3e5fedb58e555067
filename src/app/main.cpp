#include "alerts/QtMediaPlayer.h"
#include "app/ProgramWiring.h"
#include "data/DataUnit.h"
#include "info/InfoUnit.h"
#include "info/VersionInfo.h"
#include "services/AppContext.h"
#include "config/DataFolder.h"
#include "interchange/CalendarCommand.h"
#include "mainwindow/MainUnit.h"
#include "app/QtChinese.h"
#include "note/TodayUnit.h"
#include "platform/Autostart.h"
#include "platform/Log.h"
#include "platform/Clock.h"
#include "platform/desktop/CaretBlink.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/EndSignals.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/TextLocale.h"
#include "scheduler/ActiveTaskList.h"
#include "settings/SkinManager.h"
#include "settings/StylesetUnit.h"
#include "webpanels/host/WebEngineSetup.h"
#include "webpanels/host/WebHost.h"
#include "webpanels/WebPanelWidgets.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

namespace {
// [System] WebPanels, read before the application object exists (the engine's
// graphics are chosen then), from the data folder the start-up will choose.
bool webPanelsSwitchedOn(const char *argv0)
{
    QFileInfo exe(QStringLiteral("/proc/self/exe"));
    if (!exe.exists())
        exe = QFileInfo(QString::fromLocal8Bit(argv0));
    const QString path = exe.canonicalFilePath();
    if (path.isEmpty())
        return true;
    const QString programDir = QFileInfo(path).absolutePath() + QLatin1Char('/');
    const bool packaged = QFileInfo::exists(programDir + DataFolder::PackageMarker);
    const TDataFolder data = DataFolder::Choose(programDir, !packaged && DataFolder::IsWritable(programDir),
                                                DataFolder::UserDataDir());
    return LoadMainVars(programDir, data.dir).ShowWebPanels;
}
} // namespace

int main(int argc, char *argv[])
{
    QuietGraphicsReports(); // a normal start prints nothing, in either process
    // the same program file, started by the program to hold its web panels
    if (IsWebHostStart(argc, argv))
        return RunWebHost(argc, argv);
    // --export / --import <file.ics>: the summary on the terminal, no window
    if (CalendarCommand::IsCalendarCommand(argc, argv)) {
        QCoreApplication app(argc, argv);
        const QString programDir = QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/');
        return CalendarCommand::Main(app.arguments(), TDataModule1::DatabasePath(DataFolder::Decide(programDir).dir));
    }

    // web panels: engine flags (one renderer, software drawing, no sandbox as root) before
    // the application exists; either way no OpenGL is loaded
    const bool webEngine = webPanelsSwitchedOn(argv[0]);
    if (webEngine)
        PrepareWebEngine();
    else
        PrepareWithoutWebEngine();

    // The status bar's repaint each second goes to the X server over its socket: through
    // shared memory every repaint comes back as a completion event that wakes the program
    // a second time. A user's own choice is kept.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");

    // A panel drawn by the web host lies in a window of its own inside ours; the
    // widgets beside it stay drawn as one.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    UseUtf8CharacterSet(); // Chinese window titles readable by every taskbar
    QApplication::setApplicationName(QStringLiteral("CorvinaDesktop"));
    // No display name: Qt would append it to every caption, and each window shows its own.
    QApplication::setApplicationVersion(FullVersionText());

    // The program and its assets lie beside the executable; the user's data lies there
    // too unless the folder is not the user's to write (an installed package).
    const QString programDir = QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/');
    InstallQtChinese(programDir); // before the first window: every 确定 and 取消 of Qt's own

    TRestartAfterExit restartAfterExit; // destroyed after the single-instance name is released
    SingleInstance instance(programDir);
    const SingleInstance::TAnswer running = instance.claim();
    if (running == SingleInstance::TAnswer::Answered)
        return 0;
    if (running == SingleInstance::TAnswer::NoAnswer) {
        // A second full copy would show every reminder twice and run a shutdown task twice.
        QMessageBox::warning(nullptr, QStringLiteral("青雀日程助手"),
                             QStringLiteral("另一个青雀日程助手正在运行，但没有响应。\n本次不再启动；"
                                            "请稍候再试，或先结束那一个。"));
        return 1;
    }
    const TDataFolder dataFolder = DataFolder::Decide(programDir);
    if (dataFolder.portable)
        Autostart::WriteLauncher(programDir);
    // Only now, as the one instance: what interrupted saves and updates left behind.
    // (in the program folder only when it is the user's: a package's is never written)
    RemoveSaveLeftovers(dataFolder.portable ? programDir : QString(), dataFolder.dir, ProgramFileName());

    CaretBlinkLimit caretBlink; // a caret left alone stops blinking: the program rests
    SystemClock clock;
    DesktopShell shell;
    TDataModule1 DataModule1;
    TActiveTaskList activeList;
    TAppContext ctx;
    ctx.vars = LoadMainVars(programDir, dataFolder.dir);
    ctx.vars.VersionText = VersionText();
    if (ctx.vars.AutorunOn)
        Autostart::FollowProgram(programDir);
    ctx.clock = &clock;
    ctx.data = &DataModule1;
    ctx.activeList = &activeList;
    ctx.shell = &shell; // the shutdown warning saves the note itself before the script runs
    ctx.WebPanelsOn = true;
    ctx.DesktopNotificationsOn = true;
    BrowserViews::SetEngineAvailable(webEngine);
    // the sound players: alerts and previews, and the hourly chime
    TMediaPlayer MediaPlayer1;
    TMediaPlayer MediaPlayer2;
    ctx.MediaPlayer1 = &MediaPlayer1;
    ctx.MediaPlayer2 = &MediaPlayer2;

    // The stored skin is on before the first window is built.
    TSkinManager sSkinManager1;
    sSkinManager1.SkinDirectory = ctx.vars.SkinDir;
    sSkinManager1.setSkinName(ctx.vars.StyleName);
    sSkinManager1.setActive(true);

    TMainForm MainForm(ctx);
    TTodayForm TodayForm(ctx); // hidden until the main window's first show
    // Endings that cannot ask keep unsaved text in a fallback file in the user's home.
    TodayForm.FallbackFolder = QDir::homePath();
    TStylesetForm StylesetForm(ctx, sSkinManager1, &MainForm);
    TInfoUnit info(ctx, &MainForm); // update check, feedback and about
    // Every request between windows, and who answers it.
    WireProgram(ctx, MainForm, TodayForm, StylesetForm, info);
    if (const QStringList missing = ctx.MissingServices(); !missing.isEmpty())
        qFatal("start-up left services unset: %s", qPrintable(missing.join(QLatin1String(", "))));

    // Outside requests: an update asks for a restart, a second start for the window,
    // the session's end (by signal) for the quit routine.
    info.AutoUpgraderPro1().OnRestart = [&] {
        ctx.note().SaveNoteForEnd();
        restartAfterExit.Request(programDir + ProgramFileName());
        QCoreApplication::quit();
    };
    QObject::connect(&instance, &SingleInstance::activationRequested, &MainForm, &TMainForm::AnswerSecondStart);
    // A dialog opened before the message loop, or after the end was asked for, runs a loop of
    // its own that one exit does not reach: the end is asked again until the program is gone.
    EndSignals endSignals;
    bool endRequested = false;
    QTimer endAgain;
    endAgain.setInterval(500);
    QObject::connect(&endAgain, &QTimer::timeout, [] { QCoreApplication::exit(0); });
    QObject::connect(&endSignals, &EndSignals::endRequested, &MainForm, [&] {
        endRequested = true;
        MainForm.EndSession(); // saves first
        endAgain.start();
    });
    MainForm.show();
    if (endRequested)
        return 0; // ended while a box of the start-up was open: the loop would never be left
    return app.exec();
}
