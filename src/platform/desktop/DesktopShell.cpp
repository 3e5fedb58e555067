#include "platform/desktop/DesktopShell.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#ifdef Q_OS_WIN
#include <windows.h>
#include <shellapi.h>
#endif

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

bool DesktopShell::TryOpenWebAddress(const QString &address)
{
    if (address.isEmpty())
        return true; // nothing to open, nothing to say
    if (!WebBrowserAvailable())
        return false;
#ifdef Q_OS_WIN
    OpenWebAddress(address);
    return true;
#else
    return QDesktopServices::openUrl(QUrl::fromUserInput(address));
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
#ifdef Q_OS_WIN
    const int mode = showMode == QLatin1String("2") ? SW_SHOWMINIMIZED
        : showMode == QLatin1String("3")            ? SW_SHOWMAXIMIZED
                                                    : SW_SHOWNORMAL;
    ShellExecuteW(nullptr, L"open", reinterpret_cast<LPCWSTR>(file.utf16()), L"", nullptr, mode);
#else
    Q_UNUSED(showMode); // window managers decide the state of a new window; best effort only
    const QFileInfo fi(file);
    if (!fi.exists())
        return; // a missing program fails quietly, as the shell's own call would
    if (fi.isExecutable() && fi.isFile())
        QProcess::startDetached(file, {}, fi.absolutePath());
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(file)); // a document: its default application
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
