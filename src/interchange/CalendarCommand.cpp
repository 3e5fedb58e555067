/*
 * Runs a calendar export or import from the command line without a window. Parse picks the request
 * out of the arguments, Run opens the task database, hands the work to CalendarFile, prints the
 * summary and returns the exit code, and Main connects stdout, stderr and, on a Unix terminal, a
 * yes/no prompt.
 */
#include "interchange/CalendarCommand.h"

#include "data/DataUnit.h"
#include "interchange/CalendarFile.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace CalendarCommand {

namespace {
const char *const ExportOption = "--export";
const char *const ImportOption = "--import";
} // namespace

Request Parse(const QStringList &args)
{
    Request r;
    // Index 0 is the program name. Only the first calendar option counts:
    // {"app","--import","a.ics","--export","b.ics"} gives an Import of a.ics.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool isExport = a == QLatin1String(ExportOption), isImport = a == QLatin1String(ImportOption);
        if (!isExport && !isImport)
            continue;
        r.kind = isExport ? Request::Export : Request::Import;
        // A missing or empty file name still sets kind but records an error, which Run reports
        // with exit code 2 before it touches the database.
        if (i + 1 >= args.size() || args[i + 1].isEmpty()) {
            r.error = QStringLiteral("%1 后面需要一个 .ics 文件名").arg(a);
            return r;
        }
        r.file = args[i + 1];
        return r;
    }
    return r;
}

bool IsCalendarCommand(int argc, char **argv)
{
    // Uses the same literal comparison as Parse, so both agree on what counts as a calendar
    // command.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], ExportOption) == 0 || std::strcmp(argv[i], ImportOption) == 0)
            return true;
    return false;
}

QString DetailLine(const QString &detail)
{
    return QStringLiteral("（系统信息：%1）").arg(detail.simplified());
}

int Run(const Request &request, const QString &databaseFile, QTextStream &out, QTextStream &err,
        const std::function<bool(const QStringList &)> &ask)
{
    if (request.kind == Request::None)
        return 0;
    if (!request.error.isEmpty()) {
        err << request.error << Qt::endl;
        return 2;
    }
    TConnection db;
    db.setDatabaseFile(databaseFile);
    try {
        db.Open();
    } catch (const EDatabaseError &e) {
        err << QStringLiteral("无法打开任务数据库 %1：%2。").arg(QDir::toNativeSeparators(databaseFile),
                                                             CalendarFile::DatabaseReason(e))
            << Qt::endl
            << DetailLine(QString::fromStdString(e.what())) << Qt::endl;
        return 1;
    }
    // A relative name is resolved against the current directory, so the summary shows a full path.
    const QString file = QFileInfo(request.file).absoluteFilePath();
    CalendarFile::Summary s;
    if (request.kind == Request::Export) {
        s = CalendarFile::Export(db, file);
    } else {
        CalendarFile::ImportOptions o;
        o.confirmUpdate = ask;
        s = CalendarFile::Import(db, file, o);
    }
    db.Close();
    (s.ok ? out : err) << s.text() << Qt::endl;
    if (!s.detail.isEmpty())
        err << DetailLine(s.detail) << Qt::endl;
    return s.ok ? 0 : 1;
}

int Main(const QStringList &args, const QString &databaseFile)
{
    QTextStream out(stdout), err(stderr);
    std::function<bool(const QStringList &)> ask;
#ifdef Q_OS_UNIX
    // Without a terminal, ask stays empty; Import then leaves changed tasks alone and lists them
    // as skipped.
    if (isatty(STDIN_FILENO)) {
        ask = [&out](const QStringList &titles) {
            out << QStringLiteral("文件中有 %1 个事件与已有任务不同（%2）。用文件中的内容更新这些任务吗？[y/N] ")
                       .arg(titles.size())
                       .arg(titles.mid(0, 5).join(QStringLiteral("、")) + (titles.size() > 5 ? QStringLiteral("……") : QString()))
                << Qt::flush;
            char answer[16] = {};
            // End of input or a read error counts as no, and only an answer that starts with y or
            // Y agrees.
            if (!std::fgets(answer, sizeof answer, stdin))
                return false;
            return answer[0] == 'y' || answer[0] == 'Y';
        };
    }
#endif
    return Run(Parse(args), databaseFile, out, err, ask);
}

} // namespace CalendarCommand
