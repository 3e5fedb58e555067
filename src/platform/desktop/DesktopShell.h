#pragma once
#include "platform/Shell.h"

// The real shell: the desktop's URL handler, a detached process, the shutdown script.
// An address or document counts as opened when the opener did not fail within a few seconds.
class DesktopShell final : public IShell {
public:
    void OpenWebAddress(const QString &address) override;
    bool TryOpenWebAddress(const QString &address) override;
    void OpenMailAddress(const QString &address) override;
    void StartProgram(const QString &file, const QString &showMode) override;
    QString TryStartProgram(const QString &file, const QString &showMode) override;
    void RunShutdownScript(const QString &programDir) override;
};

// The command that runs the shutdown script of a program folder: program and arguments.
QStringList ShutdownScriptCommand(const QString &programDir);

// Whether this desktop has a web browser for http and https addresses (Linux: an
// xdg-open with a scheme handler, $BROWSER, or one of the usual browser commands).
bool WebBrowserAvailable();

class QWidget;
// Opens a web address through the shell; when no browser takes it, tells the user
// where to go in a message box over parent.
void OpenWebAddressOrTell(IShell *shell, const QString &address, QWidget *parent);
