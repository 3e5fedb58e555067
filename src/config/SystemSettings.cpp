/*
 * Converts between the dialog's five choices, the matching keys in MainConfig.ini and the
 * in-memory flags. Store reads every old value, then writes the five keys in order. On the first
 * failed write it restores the keys already written. Only after every write succeeds does it touch
 * the login entry and the flags.
 */
#include "config/SystemSettings.h"

#include "platform/Autostart.h"
#include "platform/IniFile.h"

#include <QStringList>
#include <iterator>

namespace SystemSettings {

namespace {
const QString System = QStringLiteral("System");
// The first choice (true) is stored as "0" and false as "1", matching how LoadMainVars reads the
// flags back.
QString code(bool firstChoice) { return firstChoice ? QStringLiteral("0") : QStringLiteral("1"); }
} // namespace

TSystemChoices FromVars(const TMainVars &vars)
{
    return {vars.AutorunOn, vars.ChimeOn, vars.CloseExits, vars.RepeatSound, vars.ShowWebPanels};
}

TSystemChoices Defaults()
{
    return {true, true, false, true, true};
}

TWriteResult Store(TMainVars &vars, const TSystemChoices &c)
{
    const QString &dir = vars.DataDir;
    struct Key {
        QString section, key, value;
    };
    const QString music = QStringLiteral("Music");
    const Key keys[] = {
        {System, QStringLiteral("Autorun"), code(c.autorun)},
        {System, QStringLiteral("Clocktype"), code(c.chime)},
        {System, QStringLiteral("Closetype"), code(c.closeExits)},
        {music, QStringLiteral("Repeat"), code(c.repeatSound)},
        {System, QStringLiteral("WebPanels"), code(c.webPanels)},
    };
    const QString missing = QStringLiteral("\n"); // no value read from a file holds a line break
    QStringList before;
    for (const Key &k : keys)
        before << IniFile::Read(MainConfigPath(dir), k.section, k.key, missing);
    for (int i = 0; i < int(std::size(keys)); ++i) {
        const TWriteResult r = WriteMainConfig(dir, keys[i].section, keys[i].key, keys[i].value);
        if (!r) {
            // Half of a choice stored would come back at the next start as a choice nobody made.
            for (int j = 0; j < i; ++j)
                if (before[j] != missing)
                    WriteMainConfig(dir, keys[j].section, keys[j].key, before[j]);
            return r;
        }
    }
    if (c.autorun)
        Autostart::SetEntry(vars.ProgramDir);
    else
        Autostart::RemoveEntry();
    vars.ChimeOn = c.chime;
    vars.CloseExits = c.closeExits;
    vars.RepeatSound = c.repeatSound;
    vars.ShowWebPanels = c.webPanels;
    TWriteResult ok;
    ok.ok = true;
    return ok;
}

} // namespace SystemSettings
