#pragma once
// What the program asks of the operating system's shell. The plain calls report
// nothing; the Try calls say whether (and why not) the shell took the request.
#include <QString>

// What a program task says when its file cannot be started.
inline QString CannotStartProgramText(const QString &file, const QString &reason)
{
    return QStringLiteral("无法启动程序：") + file + QStringLiteral("（") + reason + QStringLiteral("）");
}

// What a link says when no web browser takes its address.
inline QString NoBrowserText(const QString &address)
{
    return QStringLiteral("未找到可用的浏览器，请手动访问：") + address;
}

class IShell {
public:
    virtual ~IShell() = default;
    virtual void OpenWebAddress(const QString &address) = 0;
    // The same, telling whether a web browser was found to take the address; false lets
    // the caller tell the user (NoBrowserText). Shells that cannot know say true.
    virtual bool TryOpenWebAddress(const QString &address)
    {
        OpenWebAddress(address);
        return true;
    }
    virtual void OpenMailAddress(const QString &address) = 0; // "mailto:" + address
    // Starts the program file with empty parameters; showMode "1" normal, "2" minimised,
    // "3" maximised, anything else normal.
    virtual void StartProgram(const QString &file, const QString &showMode) = 0;
    // The same, telling why the file could not be started (in Chinese; empty: it started,
    // or the shell cannot know).
    virtual QString TryStartProgram(const QString &file, const QString &showMode)
    {
        StartProgram(file, showMode);
        return {};
    }
    // Runs the shutdown script of the program folder (Config/down.sh, or down.bat on Windows).
    virtual void RunShutdownScript(const QString &programDir) = 0;
};
