#pragma once
// Tasks out to an iCalendar file and in from one. An import is one transaction: it
// lands whole or leaves the task list exactly as it was. Matching is by UID, kept per
// task in table TaskUid beside Task (made when missing), so the same file read twice
// changes nothing.
#include "interchange/TaskEvent.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVector>
#include <functional>

class EDatabaseError;
class TConnection;

namespace CalendarFile {

// Larger files are refused before they are read.
inline constexpr qint64 MaxFileBytes = 32 * 1024 * 1024;
// Above this many events the windows show a progress bar with 取消.
inline constexpr int ProgressThreshold = 1000;

// done of total steps; returning false cancels (nothing is written then). It is called
// while the file is read and the events are mapped, never inside the database
// transaction: whatever it lets run (a timer, a reminder) cannot land inside an import.
using Progress = std::function<bool(int done, int total)>;

struct Summary {
    bool exporting = false;
    QString file;
    bool ok = false;        // false: error says why, nothing was changed or written
    bool cancelled = false; // stopped by the progress callback; nothing changed
    QString error;
    // The system's own words behind error or a note (SQLite's or the file system's,
    // often English): for the details, never in the sentences.
    QString detail;
    int total = 0;          // events in the file, or tasks in the table
    int imported = 0;       // new tasks (export: events written)
    int updated = 0;
    int unchanged = 0;
    QStringList skipped;    // "未导入：<标题> — <原因>" / "未导出：..."
    QStringList notes;      // what was done differently than the file says, and why
    // The whole summary as the windows and the command line show it.
    QString text() const;
};

struct ExportOptions {
    bool includeProgramAndShutdown = false; // "包括程序和关机任务"
    QTimeZone zone = QTimeZone::systemTimeZone();
    Progress progress;
};
// Writes every task (程序 and 关机 only when asked) to path, replacing it in one step.
Summary Export(TConnection &db, const QString &path, const ExportOptions &options = {});

struct ImportOptions {
    QTimeZone zone = QTimeZone::systemTimeZone();
    QDateTime now = QDateTime::currentDateTime(); // one-shot events before it arrive finished
    Progress progress;
    // Asked once when events of the file differ from the tasks they match (their titles);
    // true updates them. Unset: they are left alone and listed.
    std::function<bool(const QStringList &changedTitles)> confirmUpdate;
};
Summary Import(TConnection &db, const QString &path, const ImportOptions &options = {});

// Why the task database failed, said to the user (the system's words stay in what()).
QString DatabaseReason(const EDatabaseError &e);
// Why a file could not be written or read, said to the user; path is the file.
QString WriteReason(const QString &path, bool diskFull);
QString ReadReason(const QString &path);

// Creates table TaskUid when it is missing. Throws EDatabaseError.
void EnsureUidTable(TConnection &db);
// Every row of table Task as texts, in id order. Throws EDatabaseError.
QVector<Ical::TaskRow> ReadTaskRows(TConnection &db);
// The UID kept for a task; empty when it has none.
QString UidOfTask(TConnection &db, const QString &taskId);

} // namespace CalendarFile
