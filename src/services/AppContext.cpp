/*
 * Checks which services of the program context were left unset, and hands out the two answering
 * interfaces. Reaching either interface while it is unset ends the program through qFatal, naming
 * the wire.
 */
#include "services/AppContext.h"

#include <QtGlobal>

QStringList TAppContext::MissingServices() const
{
    QStringList missing;
    // Only nullness is checked, so each pointer is taken as const void*. vars, AdConfig, the
    // switches and requests are not in the list.
    const std::pair<const void *, const char *> services[] = {
        {clock, "clock"},           {data, "data"},
        {activeList, "activeList"}, {MediaPlayer1, "MediaPlayer1"},
        {MediaPlayer2, "MediaPlayer2"}, {shell, "shell"},
        {taskEditing, "taskEditing"}, {noteKeeping, "noteKeeping"},
    };
    for (const auto &[service, name] : services)
        if (!service)
            missing << QString::fromLatin1(name);
    return missing;
}

ITaskEditing &TAppContext::editing() const
{
    if (!taskEditing)
        qFatal("no window answers \"edit this task\" (taskEditing is not wired)");
    return *taskEditing;
}

INoteKeeping &TAppContext::note() const
{
    if (!noteKeeping)
        qFatal("no window answers the note's requests (noteKeeping is not wired)");
    return *noteKeeping;
}
