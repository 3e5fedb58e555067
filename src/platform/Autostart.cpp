/*
 * Registers the program to start at login and writes a launcher for it. On Windows, the login
 * entry is a value under the Run key holding the program's path. Elsewhere it is a desktop entry
 * file in the XDG autostart folder, built by DesktopEntryText and written through AtomicFile, so a
 * failed write leaves the previous entry in place. HasEntry, SetEntry and RemoveEntry test, write
 * and delete that entry. FollowProgram rewrites an existing entry only when its text no longer
 * matches the given folder. programDir is joined to file names without a separator, so it must end
 * with one.
 */
#include "platform/Autostart.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace Autostart {

#ifdef Q_OS_WIN
static const wchar_t RunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
#endif

QString ProgramFile(const QString &programDir)
{
#ifdef Q_OS_WIN
    // The path is given native backslashes, as stored in the registry value.
    return QDir::toNativeSeparators(programDir + QStringLiteral("CorvinaDesktop.exe"));
#else
    return programDir + QStringLiteral("CorvinaDesktop");
#endif
}

QString EntryFile()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // XDG base directories: a relative value is invalid and is ignored.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/") + EntryName + QStringLiteral(".desktop");
}

// Quotes the path only when it holds a reserved character, then applies the field-code and string
// escapes. Example: /opt/$x/p becomes "/opt/\$x/p" inside quotes, and then "/opt/\\$x/p" once
// backslashes are doubled.
QString ExecValue(const QString &path)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = false;
    for (QChar c : path)
        if (reserved.contains(c))
            needsQuotes = true;
    QString v = path;
    if (needsQuotes) {
        QString q;
        for (QChar c : path) {
            // Inside double quotes, only these four characters keep a special meaning, so each
            // takes a backslash.
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                q += QLatin1Char('\\');
            q += c;
        }
        v = QLatin1Char('"') + q + QLatin1Char('"');
    }
    // "%" introduces field codes; a literal one is doubled. Then the string-value escape
    // of backslashes applies to the whole value.
    v.replace(QLatin1Char('%'), QStringLiteral("%%"));
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return v;
}

QString DesktopEntryText(const QString &programDir, bool autostart)
{
    const QString program = ProgramFile(programDir);
    QString t = QStringLiteral("[Desktop Entry]\n"
                               "Type=Application\n"
                               "Version=1.0\n"
                               "Name=") + EntryName + QStringLiteral("\n"
                               "Comment=个人日程与提醒\n"
                               "Exec=") + ExecValue(program) + QStringLiteral("\n"
                               // an entry left behind by a removed program starts nothing
                               "TryExec=") + QString(program).replace(QLatin1Char('\\'), QStringLiteral("\\\\")) + QStringLiteral("\n"
                               "Path=") + programDir + QStringLiteral("\n"
                               "Icon=") + programDir + QStringLiteral("icons/corvina.png\n"
                               "Terminal=false\n"
                               "StartupNotify=false\n");
    // The autostart entry carries the enable key; the launcher gets menu categories instead.
    if (autostart)
        t += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    else
        t += QStringLiteral("Categories=Office;Calendar;Utility;\n");
    return t;
}

QString LauncherFile(const QString &programDir)
{
    return programDir + QStringLiteral("CorvinaDesktop.desktop");
}

bool WriteLauncher(const QString &programDir)
{
#ifdef Q_OS_WIN
    Q_UNUSED(programDir);
    return true; // the Windows shell has no desktop entries
#else
    if (!QFileInfo(programDir).isDir())
        return false; // never makes a program folder of its own
    const QString file = LauncherFile(programDir);
    const QByteArray text = DesktopEntryText(programDir, false).toUtf8();
    QFile current(file);
    // An unchanged launcher is not rewritten, so its file and permissions stay as they are.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == text)
        return true;
    current.close();
    if (!AtomicFile::Write(file, text))
        return false;
    // a launcher a file manager may start directly
    QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
#endif
}

bool SetEntry(const QString &programDir)
{
#ifdef Q_OS_WIN
    HKEY key = nullptr;
    // The Run key is opened, or created when missing, under HKEY_LOCAL_MACHINE, so the entry
    // applies to every user of the machine.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, RunKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return false;
    const QString data = ProgramFile(programDir);
    // The byte count includes the terminating null: a path of 8 characters gives (8+1)*2 = 18
    // bytes.
    const LONG rc = RegSetValueExW(key, reinterpret_cast<LPCWSTR>(EntryName.utf16()), 0, REG_SZ,
                                   reinterpret_cast<const BYTE *>(data.utf16()),
                                   DWORD((data.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
#else
    return AtomicFile::Write(EntryFile(), DesktopEntryText(programDir, true).toUtf8()).ok;
#endif
}

bool RemoveEntry()
{
#ifdef Q_OS_WIN
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, RunKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return false;
    const LONG rc = RegDeleteValueW(key, reinterpret_cast<LPCWSTR>(EntryName.utf16()));
    RegCloseKey(key);
    // A value that is already absent counts as removed.
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
#else
    const QString file = EntryFile();
    // A missing file counts as removed.
    return !QFileInfo::exists(file) || QFile::remove(file);
#endif
}

bool FollowProgram(const QString &programDir)
{
#ifdef Q_OS_WIN
    Q_UNUSED(programDir);
    return false;
#else
    // Returns true only when it rewrote an entry. With no entry, or one that already matches, the
    // result is false, so an entry is never created here.
    QFile current(EntryFile());
    if (!current.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = DesktopEntryText(programDir, true).toUtf8();
    if (current.readAll() == text)
        return false;
    current.close();
    return AtomicFile::Write(EntryFile(), text).ok;
#endif
}

bool HasEntry()
{
#ifdef Q_OS_WIN
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, RunKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    const LONG rc = RegQueryValueExW(key, reinterpret_cast<LPCWSTR>(EntryName.utf16()), nullptr, nullptr,
                                     nullptr, nullptr);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
#else
    // Only the file's presence is checked, not whether it points at this program folder.
    return QFileInfo::exists(EntryFile());
#endif
}

} // namespace Autostart
