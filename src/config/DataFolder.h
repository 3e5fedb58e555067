#pragma once
// Where the user's data lives: the database, the settings files, the note's text.
// The portable program folder keeps it beside the executable, as always. A program
// folder the user cannot write (installed from a package) keeps it in a per-user data
// folder instead, seeded once from the program folder. Read-only assets (sounds,
// skins, pictures, fallback pages, the shutdown script) stay in the program folder.
// Decided once at start-up; every path to user data is built from the answer.
#include <QString>
#include <QStringList>

struct TDataFolder {
    QString dir;          // with a trailing "/"
    bool portable = true; // dir is the program folder
    QStringList seeded;   // relative paths copied from the program folder at this start
};

namespace DataFolder {

// The per-user folder: $XDG_DATA_HOME/qingque/, or ~/.local/share/qingque/ when the
// variable is unset or not an absolute path (on Windows under %LOCALAPPDATA%).
QString UserDataDir();

// A file in the program folder that marks a package install: the data then always
// lives per user, even for a user (root) who could write the program folder, so that
// the package manager's files are never the user's data.
inline const QString PackageMarker = QStringLiteral(".installed-from-package");

// Whether files can be created in dir (tried, not guessed from permission bits).
bool IsWritable(const QString &dir);

// The files that are user data and are seeded, relative to either folder.
QStringList SeedFiles(const QString &programDir);

// Copies the seed files that dataDir lacks from programDir; existing files are
// never replaced. Returns the copied relative paths.
QStringList Seed(const QString &programDir, const QString &dataDir);

// Keeps the user's data from other users: takes the group's and others' rights from
// what the user owns of it. A per-user folder: the folder itself and everything in it
// (folders 0700, files 0600). A portable program folder: its LData and Config folders
// and the user files in them, and AD/Config.ini; the program folder itself and its
// assets are left as they are. Links are not followed. Returns the changed paths,
// relative to dataDir.
QStringList Tighten(const QString &dataDir, bool portable);

// The decision with the program folder's writability given.
TDataFolder Choose(const QString &programDir, bool programDirWritable, const QString &userDataDir);

// The decision for this start: probes the program folder, creates and seeds the
// per-user folder when it is the one, and tightens the data folder's modes (files an
// earlier version made readable by all).
TDataFolder Decide(const QString &programDir);

} // namespace DataFolder
