#pragma once
// One logging category per subsystem, for the failures the program keeps from the
// user on purpose. Silent by default; a developer turns them on with, for example,
// QT_LOGGING_RULES="corvina.*=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcScheduler)
Q_DECLARE_LOGGING_CATEGORY(lcAlerts)
Q_DECLARE_LOGGING_CATEGORY(lcEditors)
Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)
Q_DECLARE_LOGGING_CATEGORY(lcInfo)

// The graphics set-up Qt and the web engine report at every start on a desktop without
// OpenGL ("Cannot create platform OpenGL context…", "No suitable graphics backend
// found"): nothing the user can act on, so kept back unless QT_LOGGING_RULES is set.
// Every other message goes on to the handler installed before. Call it first in main().
void QuietGraphicsReports();
