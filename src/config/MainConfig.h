#pragma once
// Config/MainConfig.ini and the start-up variables of the main unit filled from it.
#include "platform/AtomicFile.h"

#include <QString>
#include <QStringList>

// dataDir: the folder of the user's data (TMainVars::DataDir).
QString MainConfigPath(const QString &dataDir);
QString ReadMainConfig(const QString &dataDir, const QString &section, const QString &key,
                       const QString &defaultValue);
TWriteResult WriteMainConfig(const QString &dataDir, const QString &section, const QString &key,
                             const QString &value);
// What the user is told, once, when a setting could not be stored (the old value stays).
QString SettingsNotSavedText(const TWriteResult &failed);

// Vendor addresses; the hosts are ours to choose, the paths are fixed.
namespace Vendor {
inline const QString Site = QStringLiteral("https://www.corvinasoft.cn");
inline const QString SecondSite = QStringLiteral("https://hao.corvinasoft.cn");
inline const QString SupportMail = QStringLiteral("support@corvinasoft.cn");
inline const QString SignUpPath = QStringLiteral("/do/reg.php");
inline const QString ShowcasePath = QStringLiteral("/jpzt");
inline const QString HelpPath = QStringLiteral("/html/5special1/show1.htm");
} // namespace Vendor

struct TMainVars {
    QString ProgramDir; // with a trailing "/": the program and its read-only assets
    QString DataDir;    // with a trailing "/": database, settings files, note (see DataFolder)
    QString ClockMusicFile;
    QString OffMusicFile;
    bool RepeatSound = true; // [Music] Repeat: a reminder's sound plays until it is answered
    QString SkinDir;
    bool AutorunOn = false;
    bool ChimeOn = true;
    bool CloseExits = true;
    bool ShowWebPanels = true; // [System] WebPanels: "0" the web panels show pages, else only covers
    QString StyleName; // [System] Style, for the skin manager
    QString HomePageUrl;
    QString SecondSiteUrl;
    QString SupportMail;
    QString FeedbackPageUrl;
    QString SecondMail;
    QString LoginPageUrl;
    QString SignUpPageUrl;
    QString ShowcasePageUrl;
    QString HelpPageUrl;
    QString VersionText;
    bool StartupShown = false;
};

// Removes what interrupted saves and updates left behind: temporary files of the
// settings and the note ("<name>.XXXXXX") in the data folder, and a stale "<program>.new"
// in the program folder (left alone when programDir is empty: a package's folder). Returns the
// names removed. Call it only as the one running instance.
QStringList RemoveSaveLeftovers(const QString &programDir, const QString &dataDir, const QString &programFileName);

// Fills the variables from MainConfig.ini with every default (start-up steps 5 to 8).
// An empty dataDir is the program folder (the portable case).
TMainVars LoadMainVars(const QString &programDir, const QString &dataDir = {});
