/*
 * Handles Config/MainConfig.ini under the data folder. It builds the file's path, wraps single-key
 * reads and writes, turns a failed write into the message shown to the user, clears leftovers of
 * interrupted saves, and fills TMainVars at start-up. LoadMainVars reads every key through
 * ReadMainConfig with a default for each key, so a missing file gives the defaults, and loading
 * never writes the file.
 */
#include "config/MainConfig.h"

#include "platform/IniFile.h"
#include "platform/AtomicFile.h"

#include <QFile>

QString MainConfigPath(const QString &dataDir)
{
    return dataDir + QStringLiteral("Config/MainConfig.ini");
}

QString ReadMainConfig(const QString &dataDir, const QString &section, const QString &key,
                       const QString &defaultValue)
{
    return IniFile::Read(MainConfigPath(dataDir), section, key, defaultValue);
}

TWriteResult WriteMainConfig(const QString &dataDir, const QString &section, const QString &key, const QString &value)
{
    return IniFile::Write(MainConfigPath(dataDir), section, key, value);
}

QString SettingsNotSavedText(const TWriteResult &failed)
{
    // An empty error text falls back to a generic reason. With diskFull the reason is wrapped:
    // error text "x" gives "设置未能保存：磁盘已满（x）".
    QString why = failed.error.isEmpty() ? QStringLiteral("无法写入设置文件") : failed.error;
    if (failed.diskFull)
        why = QStringLiteral("磁盘已满（%1）").arg(why);
    return QStringLiteral("设置未能保存：") + why;
}

QStringList RemoveSaveLeftovers(const QString &programDir, const QString &dataDir, const QString &programFileName)
{
    QStringList removed = AtomicFile::RemoveLeftovers(
        dataDir + QStringLiteral("Config"),
        {QStringLiteral("MainConfig.ini"), QStringLiteral("FontConfig.ini"), QStringLiteral("Today.txt")});
    for (QString &name : removed)
        name.prepend(QStringLiteral("Config/"));
    // With an empty programDir, both the program folder's temporary files and any stale ".new"
    // stay in place.
    if (programDir.isEmpty())
        return removed;
    removed += AtomicFile::RemoveLeftovers(programDir, {programFileName});
    const QString stale = programFileName + QStringLiteral(".new");
    if (QFile::remove(programDir + stale))
        removed << stale;
    return removed;
}

TMainVars LoadMainVars(const QString &programDir, const QString &dataDir)
{
    TMainVars v;
    v.ProgramDir = programDir;
    v.DataDir = dataDir.isEmpty() ? programDir : dataDir;
    auto read = [&](const char *section, const char *key, const QString &def) {
        return ReadMainConfig(v.DataDir, QString::fromLatin1(section), QString::fromLatin1(key), def);
    };
    const QString zero = QStringLiteral("0");

    v.ClockMusicFile = read("Music", "ClockMusic", {});
    // A key that is present but empty also falls back to the sound in the program folder.
    if (v.ClockMusicFile.isEmpty())
        v.ClockMusicFile = programDir + QStringLiteral("Music/defult.wav");
    v.OffMusicFile = read("Music", "OffMusic", {});
    if (v.OffMusicFile.isEmpty())
        v.OffMusicFile = programDir + QStringLiteral("Music/Off.wav");

    // The flags compare with "0" exactly.
    v.AutorunOn = read("System", "Autorun", QStringLiteral("1")) == zero;
    // With no key, these four flags default to "0" and so to true, while Autorun's default of "1"
    // gives false; text such as " 0" counts as not zero.
    v.ChimeOn = read("System", "Clocktype", zero) == zero;
    v.CloseExits = read("System", "Closetype", zero) == zero;
    v.RepeatSound = read("Music", "Repeat", zero) == zero;
    v.ShowWebPanels = read("System", "WebPanels", zero) == zero;

    v.HomePageUrl = read("Url", "mianweb", Vendor::Site);
    v.SecondSiteUrl = read("Url", "cweb", Vendor::SecondSite);
    v.SupportMail = read("Url", "servermail", Vendor::SupportMail);
    v.FeedbackPageUrl = read("Url", "serverweb", Vendor::Site);
    v.SecondMail = read("Url", "smail", Vendor::SupportMail);
    v.LoginPageUrl = read("Url", "loginweb", Vendor::Site);
    // These three addresses are never read from the file; each always joins the site with a fixed
    // path.
    v.SignUpPageUrl = Vendor::Site + Vendor::SignUpPath;
    v.ShowcasePageUrl = Vendor::Site + Vendor::ShowcasePath;
    v.HelpPageUrl = Vendor::Site + Vendor::HelpPath;

    v.SkinDir = programDir + QStringLiteral("Skin/");
    v.StyleName = read("System", "Style", QStringLiteral("beijing"));
    return v;
}
