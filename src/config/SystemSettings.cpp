#include "config/SystemSettings.h"

#include "platform/Autostart.h"

namespace SystemSettings {

namespace {
const QString System = QStringLiteral("System");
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

void Store(TMainVars &vars, const TSystemChoices &c)
{
    const QString &dir = vars.DataDir;
    WriteMainConfig(dir, System, QStringLiteral("Autorun"), code(c.autorun));
    if (c.autorun)
        Autostart::SetEntry(vars.ProgramDir);
    else
        Autostart::RemoveEntry();
    WriteMainConfig(dir, System, QStringLiteral("Clocktype"), code(c.chime));
    vars.ChimeOn = c.chime;
    WriteMainConfig(dir, System, QStringLiteral("Closetype"), code(c.closeExits));
    vars.CloseExits = c.closeExits;
    WriteMainConfig(dir, QStringLiteral("Music"), QStringLiteral("Repeat"), code(c.repeatSound));
    vars.RepeatSound = c.repeatSound;
    WriteMainConfig(dir, System, QStringLiteral("WebPanels"), code(c.webPanels));
    vars.ShowWebPanels = c.webPanels;
}

} // namespace SystemSettings
