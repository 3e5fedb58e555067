#pragma once
// Replaces a file in one step: the new bytes go to a temporary file beside it
// ("<name>.XXXXXX"), every write, the flush and the sync are checked, and only
// then is it renamed over the old one and the folder synced. On any failure
// the temporary file is removed and the old file stays exactly as it was.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct TWriteResult {
    bool ok = false;
    bool diskFull = false; // the failure was a full disk (or quota)
    QString error;         // the system's reason, for the message
    operator bool() const { return ok; }
};

namespace AtomicFile {

// Creates the folder when it is missing; keeps the permissions of the file it replaces.
// A new file is readable by its owner only (0600): what the program writes is the user's own.
TWriteResult Write(const QString &path, const QByteArray &bytes);

// Removes the temporary files interrupted saves left in folder: "<name>.XXXXXX"
// beside an existing or vanished file whose name appears in names (each name
// followed by a dot and six letters or digits). Returns the files removed.
QStringList RemoveLeftovers(const QString &folder, const QStringList &names);

} // namespace AtomicFile
