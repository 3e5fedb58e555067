// Build-time tool: creates the empty task database from the committed schema.
// Usage: make_taskdb <schema.sql> <database file> [tasks]
// With tasks (for measuring), that many active tasks of the five kinds, the recurrences
// and both calendars, at seven hours of the day away from the hour it is run in (none
// falls due while a measurement runs), newest first as a user adds them over the years.
#include <QCoreApplication>
#include <QTime>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <cstdio>

// Seven hours two or more away from now's, in the day's order.
static QList<int> quietHours()
{
    const int now = QTime::currentTime().hour();
    QList<int> hours;
    for (int h = (now + 3) % 24; hours.size() < 7; h = (h + 3) % 24)
        if (qAbs(h - now) > 1 && qAbs(h - now) < 23 && !hours.contains(h))
            hours << h;
    return hours;
}

static bool seedTasks(QSqlDatabase &db, int n)
{
    const QList<int> hours = quietHours();
    QString hourCase = QStringLiteral("CASE i % 7");
    for (int k = 0; k < 7; ++k)
        hourCase += QStringLiteral(" WHEN %1 THEN %2").arg(k).arg(hours[k]);
    hourCase += QStringLiteral(" END");
    // kinds in turn; 计时 only once or daily; dates in the coming year, every seventh lunar
    const QString sql = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ") + QString::number(n - 1)
        + QStringLiteral(") INSERT INTO Task (tasktype, taskname, taskmemo, taskdate, tasktime, tasktimetype, xhtype, "
                         "tasktemptime, stype, Exetype) "
                         "SELECT k, '任务' || i, '内容 ' || i, d, CASE xh WHEN '1' THEN d || ' ' || t WHEN '2' THEN '每小时 ' || substr(t, 4) "
                         "WHEN '3' THEN '每天 ' || t WHEN '4' THEN '每周五 ' || t WHEN '5' THEN '每月' || (1 + i % 28) || '日 ' || t "
                         "ELSE '每年' || substr(d, 6, 2) || '月' || substr(d, 9, 2) || '日 ' || t END, "
                         "CASE WHEN i % 7 = 3 THEN '农历' ELSE '阳历' END, xh, t, '0', CASE WHEN k = '程序' THEN '1' END "
                         "FROM (SELECT i, k, CASE WHEN k = '计时' THEN (CASE WHEN i % 2 = 0 THEN '1' ELSE '3' END) "
                         "WHEN (i / 5) % 6 = 1 THEN '3' ELSE CAST(1 + (i / 5) % 6 AS TEXT) END AS xh, "
                         "printf('%02d:%02d:%02d', ")
        + hourCase
        + QStringLiteral(", (i / 7) % 60, i % 60) AS t, printf('%04d-%02d-%02d', ") + QString::number(QDate::currentDate().year() + 1)
        + QStringLiteral(", 1 + i % 12, 1 + i % 28) AS d "
                         "FROM (SELECT i, CASE i % 5 WHEN 0 THEN '闹钟' WHEN 1 THEN '日程' WHEN 2 THEN '计时' WHEN 3 THEN '程序' "
                         "ELSE '关机' END AS k FROM n))");
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: make_taskdb <schema.sql> <database> [tasks]\n");
        return 2;
    }
    bool countOk = true;
    const int tasks = argc == 4 ? QString::fromLocal8Bit(argv[3]).toInt(&countOk) : 0;
    if (!countOk || tasks < 0) {
        std::fprintf(stderr, "tasks must be a count\n");
        return 2;
    }
    QFile schema(QString::fromLocal8Bit(argv[1]));
    if (!schema.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString target = QString::fromLocal8Bit(argv[2]);
    const QString temp = target + QStringLiteral(".new");
    QFile::remove(temp);
    int rc = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(temp);
        if (!db.open()) {
            std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
            return 1;
        }
        QString text = QString::fromUtf8(schema.readAll());
        QStringList lines;
        for (const QString &l : text.split(QLatin1Char('\n')))
            if (!l.trimmed().startsWith(QLatin1String("--")))
                lines << l;
        for (const QString &stmt : lines.join(QLatin1Char('\n')).split(QLatin1Char(';'))) {
            if (stmt.trimmed().isEmpty())
                continue;
            QSqlQuery q(db);
            if (!q.exec(stmt)) {
                std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
                rc = 1;
                break;
            }
        }
        if (rc == 0 && tasks > 0 && !seedTasks(db, tasks))
            rc = 1;
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    if (rc == 0) {
        QFile::remove(target);
        if (!QFile::rename(temp, target))
            rc = 1;
    }
    return rc;
}
