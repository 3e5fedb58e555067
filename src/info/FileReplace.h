#pragma once
// Putting new program files in place of the old ones without ever leaving neither.
#include <QByteArray>
#include <QList>
#include <QString>

struct TReplacement {
    QString target;
    QByteArray bytes;
    QByteArray expectedSha256;
};

struct TReplaceError {
    QString file;            // the file that failed (its full path)
    QString reason;          // in Chinese, for the message
    bool diskFull = false;   // no room for the new bytes
    bool rolledBack = true;  // false only if a replaced file could not be put back
};

// All or nothing: every file is first written beside its target ("<target>.new"),
// checked on disk against its hash and given the old file's permissions (the executable
// bit); only when all are ready are they swapped in, each with one rename, the old ones
// kept aside until the last rename has succeeded. On any failure the files already
// swapped are put back, nothing is left behind, and error says what and why.
bool ReplaceFilesAtomically(const QList<TReplacement> &files, TReplaceError *error = nullptr);

// One file, as above.
bool ReplaceFileAtomically(const QString &target, const QByteArray &bytes, const QByteArray &expectedSha256,
                           QString *error = nullptr);

// The system's reason for a failed file operation, in Chinese: the common ones by name,
// any other as "系统错误" with the system's own text as a detail.
QString SystemReasonText(int errorNumber);
