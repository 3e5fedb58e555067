#pragma once
// The file dialogs of the editors and the calendar menu: they open in the folder the user
// last picked from (kept in the user's settings), else in the home folder, never in the
// folder the program happened to be started from; the list is wide enough to read.
#include <QString>

class QWidget;

namespace FileChooser {

// Where the next dialog opens: the last folder used while it still exists, else home.
QString StartFolder();
// Keeps the folder of a chosen file for the next dialog; an empty file changes nothing.
void Remember(const QString &file);

// Empty: cancelled.
QString OpenFile(QWidget *parent, const QString &caption, const QString &filter);
// suggestedName is put in the start folder.
QString SaveFile(QWidget *parent, const QString &caption, const QString &suggestedName, const QString &filter);

} // namespace FileChooser
