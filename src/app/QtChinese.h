#pragma once
// Qt's own texts (standard buttons, the file, colour and font dialogs) in Chinese.
#include <QString>
#include <QStringList>

// The catalogues wanted, by file name.
QStringList QtChineseCatalogues();
// Where they are looked for: the program folder's translations/ first (the portable
// program carries its own), then the Qt installation's.
QStringList QtChineseFolders(const QString &programDir);
// Installs every catalogue found into the running application and makes Chinese the
// default locale (calendar pop-ups, month names). Returns the files installed.
QStringList InstallQtChinese(const QString &programDir);
// What the program itself supplies for a Qt text the catalogues lack; empty otherwise.
QString QtChineseFallback(const char *context, const char *sourceText);
