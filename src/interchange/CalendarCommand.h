#pragma once
// The command line's calendar work: "--export <file.ics>" and "--import <file.ics>"
// print the summary and start no window.
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

namespace CalendarCommand {

struct Request {
    enum Kind { None, Export, Import } kind = None;
    QString file;
    QString error; // a calendar option without its file
};
Request Parse(const QStringList &args);
// The same test on the raw arguments, before any application object exists.
bool IsCalendarCommand(int argc, char **argv);

// The system's own words under a summary, on a line of their own.
QString DetailLine(const QString &detail);

// Opens the task database, runs the request, prints the summary to out (a failure to
// err). Exit code 0 on success, 1 on failure or cancel, 2 for a bad command line.
// ask is put the one question before changed events update their tasks.
int Run(const Request &request, const QString &databaseFile, QTextStream &out, QTextStream &err,
        const std::function<bool(const QStringList &changedTitles)> &ask);

// The whole command: parse, run on stdout and stderr; the question is put on the
// terminal when there is one (without one, changed events are left alone and listed).
int Main(const QStringList &args, const QString &databaseFile);

} // namespace CalendarCommand
