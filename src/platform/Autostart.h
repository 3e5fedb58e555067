#pragma once
// The start-with-login entry "青雀日程助手", which starts ProgramDir + "CorvinaDesktop".
// Linux: an XDG autostart desktop entry under $XDG_CONFIG_HOME/autostart (default
// ~/.config/autostart). Windows: the value under HKLM\...\CurrentVersion\Run.
// Callers ignore failures; the functions say whether the entry is as asked.
#include <QString>

namespace Autostart {

inline const QString EntryName = QStringLiteral("青雀日程助手");

// The program file the entry starts: ProgramDir + "CorvinaDesktop" ("CorvinaDesktop.exe"
// on Windows), whatever the running file is called; native separators.
QString ProgramFile(const QString &programDir);

// Linux: the desktop entry's file, and its text (also used for the menu launcher).
QString EntryFile();
QString DesktopEntryText(const QString &programDir, bool autostart);
// Exec= value: the path, quoted and escaped as desktop entries need when it holds
// blanks or other reserved characters.
QString ExecValue(const QString &path);

// The menu launcher of a portable program folder: programDir + "CorvinaDesktop.desktop".
// Written at start-up with the folder's real path, and again whenever the folder has
// moved, so a copied folder never starts the program it was copied from. True when
// the file holds the right text.
QString LauncherFile(const QString &programDir);
bool WriteLauncher(const QString &programDir);

bool SetEntry(const QString &programDir); // creates or replaces the entry
// An existing entry that starts another program file (the program moved: a package
// upgrade from another layout, a moved portable folder) is made to start this one;
// no entry stays none. True when it was rewritten.
bool FollowProgram(const QString &programDir);
bool RemoveEntry();                       // a missing entry is no error
bool HasEntry();

} // namespace Autostart
