#include "info/InfoUnit.h"

#include "info/AboutUnit.h"
#include "info/NetworkTransport.h"
#include "info/ServerUnit.h"
#include "info/UpdateDescription.h"
#include "info/UpgradeDialogs.h"
#include "services/AppContext.h"
#include "platform/Clock.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>

TInfoUnit::TInfoUnit(TAppContext &ctx, QWidget *mainWindow, TMessageSeam seam,
                     std::unique_ptr<IUpdateTransport> transport, QByteArray publicKey)
    : m_ctx(ctx), m_mainWindow(mainWindow), m_seam(std::move(seam)),
      m_transport(transport ? std::move(transport) : std::make_unique<TNetworkTransport>())
{
    m_dialogs = std::make_unique<TUpgradeDialogs>(mainWindow, m_seam);
    m_upgrader = std::make_unique<TAutoUpgrader>(*m_transport, *m_dialogs,
                                                 publicKey.isEmpty() ? BuiltInUpdatePublicKey() : publicKey);
    TAutoUpgrader &u = *m_upgrader;
    u.ApplicationTitle = QStringLiteral("青雀日程助手");
    u.InfoFileURL = QUrl(Vendor::Site + QStringLiteral("/corvinaupdate/AutoUpdater.inf"));
    u.InfoFile.Files = {ProgramFileName()};
    u.InfoFile.UpgradeMsg = QStringLiteral("程序更新");
    u.VersionControl = TAutoUpgrader::byNumber;
    u.VersionNumber = ctx.vars.VersionText;
    u.VersionDate = QStringLiteral("2011-11-13 00:00:00");
    u.VersionDateAutoSet = true;
    u.ProgramDir = ctx.vars.ProgramDir;
    u.DataDir = ctx.vars.DataDir;
    u.Clock = ctx.clock;
    u.OnNoUpdateAvailable = [this] { AutoUpgraderPro1NoUpdateAvailable(); };
    u.OnNoInfoFile = [this] { AutoUpgraderPro1NoInfoFile(); };
    u.OnLostFile = [this] { AutoUpgraderPro1LostFile(); };
    u.OnFinished = [this] { CheckFinished(); };

    m_serverForm = new TServerForm(ctx, mainWindow);
    m_aboutForm = new TAboutForm(ctx, mainWindow);
}

TInfoUnit::~TInfoUnit()
{
    delete m_serverForm; // unless the main window took them along already
    delete m_aboutForm;
}

TServerForm *TInfoUnit::ServerForm() const
{
    return m_serverForm;
}

TAboutForm *TInfoUnit::AboutForm() const
{
    return m_aboutForm;
}

namespace {
const QString kUpdate = QStringLiteral("Update");
const QString kAutoDay = QStringLiteral("AutoCheckDay");
const QString kAutoTries = QStringLiteral("AutoCheckTries");
constexpr int kAutoTriesPerDay = 3;
} // namespace

void TInfoUnit::N4Click()
{
    // The main window asks for a check before its first show has ended only for the
    // monthly automatic one; every later call is the user's 检查更新.
    if (!m_ctx.vars.StartupShown)
        return AutoCheck();
    if (m_upgrader->Busy()) {
        m_upgrader->MakeInteractive(); // the quiet automatic check now answers to the user
        // Already running: bring its progress to the front instead of seeming to do nothing.
        if (QProgressDialog *p = m_dialogs->progressDialog()) {
            p->show();
            p->raise();
            p->activateWindow();
        }
        return;
    }
    m_upgrader->CheckUpdate();
}

void TInfoUnit::AutoCheck()
{
    if (m_upgrader->Busy())
        return;
    // Done for today, or tried often enough: a check that failed quietly is tried again
    // at the next start of the same day, a few times at most.
    const QString &dir = m_ctx.vars.DataDir;
    const QString today = m_ctx.clock ? m_ctx.clock->now().date().toString(Qt::ISODate) : QString();
    int tries = 0;
    if (ReadMainConfig(dir, kUpdate, kAutoDay, {}) == today)
        tries = ReadMainConfig(dir, kUpdate, kAutoTries, QStringLiteral("0")).toInt();
    if (tries >= kAutoTriesPerDay)
        return;
    WriteMainConfig(dir, kUpdate, kAutoDay, today);
    WriteMainConfig(dir, kUpdate, kAutoTries, QString::number(tries + 1));
    m_autoCheck = true;
    m_upgrader->CheckUpdate(true);
}

void TInfoUnit::CheckFinished()
{
    if (!m_autoCheck)
        return;
    m_autoCheck = false;
    using O = TAutoUpgrader::TOutcome;
    const O o = m_upgrader->LastOutcome();
    // the automatic check tells the user only of a newer version; the rest is logged
    qCWarning(lcInfo) << "automatic update check ended with outcome" << int(o);
    if (o != O::NetworkFailed && o != O::NoInfoFile && o != O::Cancelled) // answered: done for today
        WriteMainConfig(m_ctx.vars.DataDir, kUpdate, kAutoTries, QString::number(kAutoTriesPerDay));
}

void TInfoUnit::MenuItem4Click()
{
    if (m_serverForm)
        m_serverForm->exec();
}

void TInfoUnit::MenuItem5Click()
{
    if (m_aboutForm)
        m_aboutForm->exec();
}

void TInfoUnit::AutoUpgraderPro1NoUpdateAvailable()
{
    if (m_seam.Inform)
        m_seam.Inform(m_mainWindow, m_upgrader->ApplicationTitle,
                      QStringLiteral("您使用的是最新版本，本机版本号：") + m_ctx.vars.VersionText
                          + QStringLiteral("\r\n") + QStringLiteral("服务器上程序版本号：")
                          + m_upgrader->RemoteVersionNumber());
}

void TInfoUnit::AutoUpgraderPro1NoInfoFile()
{
    if (m_seam.Inform)
        m_seam.Inform(m_mainWindow, m_upgrader->ApplicationTitle, QStringLiteral("对不起，在服务器上找不到配置文件！"));
}

void TInfoUnit::AutoUpgraderPro1LostFile()
{
    if (m_seam.Inform)
        m_seam.Inform(m_mainWindow, m_upgrader->ApplicationTitle,
                      QStringLiteral("对不起，服务器上没有新版本的主程序！"));
}

QString ProgramFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("CorvinaDesktop.exe");
#else
    return QStringLiteral("CorvinaDesktop");
#endif
}

TRestartAfterExit::~TRestartAfterExit()
{
    if (!m_program.isEmpty())
        QProcess::startDetached(m_program, {}, QFileInfo(m_program).absolutePath());
}
