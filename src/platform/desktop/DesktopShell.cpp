#include "platform/desktop/DesktopShell.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QDesktopServices>
#include <QMessageBox>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <QLoggingCategory>

#ifdef Q_OS_WIN
#include <windows.h>
#include <shellapi.h>
#endif

Q_LOGGING_CATEGORY(lcShell, "corvina.shell", QtCriticalMsg)

bool WebBrowserAvailable()
{
#ifdef Q_OS_WIN
    return true; // Explorer hands the address to the default browser, or asks for one
#else
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return false; // how Qt opens addresses here
    if (!qEnvironmentVariableIsEmpty("BROWSER"))
        return true;
    for (const char *name : {"x-www-browser", "www-browser", "firefox", "firefox-esr",
                             "chromium", "chromium-browser", "google-chrome", "microsoft-edge", "epiphany",
                             "konqueror", "falkon", "qutebrowser"})
        if (!QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty())
            return true;
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (mime.isEmpty())
        return false;
    QProcess q;
    q.start(mime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/https")});
    if (!q.waitForFinished(2000)) {
        q.kill();
        q.waitForFinished(500);
        return false;
    }
    return !q.readAllStandardOutput().trimmed().isEmpty();
#endif
}

#ifndef Q_OS_WIN
namespace {
// How long an opener has to say it failed. One still running then has handed the address
// on (xdg-open runs a browser it had to start in the foreground): that counts as taken.
constexpr int OpenerVerdictMs = 2500;

enum class Attempt { Missing, Failed, Taken };

// Runs an opener on the argument and judges it by its result, the window kept painted
// meanwhile (no input reaches it). A process still running is left to go on by itself.
Attempt runOpener(const QString &command, const QString &argument)
{
    const QString exe = QStandardPaths::findExecutable(command);
    if (exe.isEmpty())
        return Attempt::Missing;
    auto *p = new QProcess;
    p->setStandardInputFile(QProcess::nullDevice());
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    p->start(exe, {argument});
    if (!p->waitForStarted(OpenerVerdictMs)) {
        qCWarning(lcShell) << command << "did not start:" << p->errorString();
        delete p;
        return Attempt::Failed;
    }
    limit.start(OpenerVerdictMs);
    if (p->state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (p->state() != QProcess::NotRunning) {
        // handed on: the process lives on unwatched and is reaped when it ends; never
        // killed with the program (it may be running the user's browser)
        QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
        return Attempt::Taken;
    }
    const bool ok = p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
    if (!ok)
        qCWarning(lcShell) << command << "failed on" << argument << "exit code" << p->exitCode();
    delete p;
    return ok ? Attempt::Taken : Attempt::Failed;
}
} // namespace
#endif

bool DesktopShell::TryOpenWebAddress(const QString &address)
{
    if (address.isEmpty())
        return true; // nothing to open, nothing to say
#ifdef Q_OS_WIN
    OpenWebAddress(address);
    return true;
#else
    // Judged by what the attempt did, not by what is installed: xdg-open may be there
    // and fail (no handler, a broken desktop entry) while sensible-browser works, or both fail.
    const QString url = QUrl::fromUserInput(address).toString(QUrl::FullyEncoded);
    for (const char *opener : {"xdg-open", "sensible-browser"})
        if (runOpener(QString::fromLatin1(opener), url) == Attempt::Taken)
            return true;
    return false;
#endif
}

void OpenWebAddressOrTell(IShell *shell, const QString &address, QWidget *parent)
{
    if (!shell || shell->TryOpenWebAddress(address))
        return;
    QMessageBox box(QMessageBox::Information, QStringLiteral("青雀日程助手"), NoBrowserText(address),
                    QMessageBox::Ok, parent);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse); // the address can be copied
    box.exec();
}

void DesktopShell::OpenWebAddress(const QString &address)
{
#ifdef Q_OS_WIN
    ShellExecuteW(nullptr, L"open", L"Explorer.exe", reinterpret_cast<LPCWSTR>(address.utf16()), nullptr,
                  SW_SHOWNORMAL);
#else
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl::fromUserInput(address));
#endif
}

void DesktopShell::OpenMailAddress(const QString &address)
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + address));
}

void DesktopShell::StartProgram(const QString &file, const QString &showMode)
{
    TryStartProgram(file, showMode);
}

QString DesktopShell::TryStartProgram(const QString &file, const QString &showMode)
{
#ifdef Q_OS_WIN
    const int mode = showMode == QLatin1String("2") ? SW_SHOWMINIMIZED
        : showMode == QLatin1String("3")            ? SW_SHOWMAXIMIZED
                                                    : SW_SHOWNORMAL;
    const auto r = reinterpret_cast<qintptr>(
        ShellExecuteW(nullptr, L"open", reinterpret_cast<LPCWSTR>(file.utf16()), L"", nullptr, mode));
    if (r > 32)
        return {};
    return r == ERROR_FILE_NOT_FOUND || r == ERROR_PATH_NOT_FOUND ? QStringLiteral("文件不存在")
                                                                  : QStringLiteral("系统无法打开它");
#else
    Q_UNUSED(showMode); // window managers decide the state of a new window; best effort only
    const QFileInfo fi(file);
    if (file.isEmpty() || !fi.exists())
        return QStringLiteral("文件不存在");
    if (fi.isFile() && fi.isExecutable()) {
        QProcess p;
        p.setProgram(fi.absoluteFilePath());
        p.setWorkingDirectory(fi.absolutePath());
        if (p.startDetached())
            return {};
        qCWarning(lcShell) << "cannot start" << file << ":" << p.errorString();
        return QStringLiteral("文件无法执行");
    }
    if (!fi.isReadable())
        return QStringLiteral("没有读取它的权限");
    // a document (or a folder): its default application
    if (runOpener(QStringLiteral("xdg-open"), QUrl::fromLocalFile(fi.absoluteFilePath()).toString()) != Attempt::Taken)
        return QStringLiteral("没有能打开它的程序");
    return {};
#endif
}

QStringList ShutdownScriptCommand(const QString &programDir)
{
#ifdef Q_OS_WIN
    return {programDir + QStringLiteral("Config/down.bat")};
#else
    return {QStringLiteral("/bin/sh"), programDir + QStringLiteral("Config/down.sh")};
#endif
}

void DesktopShell::RunShutdownScript(const QString &programDir)
{
    const QStringList cmd = ShutdownScriptCommand(programDir);
#ifdef Q_OS_WIN
    ShellExecuteW(nullptr, L"open", reinterpret_cast<LPCWSTR>(cmd.front().utf16()), nullptr, nullptr, SW_SHOWNORMAL);
#else
    QProcess::startDetached(cmd.front(), cmd.mid(1), programDir);
#endif
}
