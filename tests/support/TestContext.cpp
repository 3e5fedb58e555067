/*
 * Implements the helpers for looking inside the test database and the wiring of TestContext. Every
 * query goes through the Qt SQL connection named after dm's ADOConnection1, looked up without
 * opening it. The constructor loads settings from the fresh folder, points each ctx service at a
 * member and, unless told not to, opens the database.
 */
#include "support/TestContext.h"

#include <QSqlQuery>

namespace {
// When the select fails or returns no row, next() is false and a null QVariant comes back.
QVariant firstValue(const QSqlDatabase &db, const QString &select)
{
    QSqlQuery q(db);
    q.exec(select);
    return q.next() ? q.value(0) : QVariant();
}
} // namespace

QSqlDatabase TestDatabase::sql() const
{
    // The false argument returns the connection as it stands, without opening it.
    return QSqlDatabase::database(dm.ADOConnection1.connectionName(), false);
}

bool TestDatabase::exec(const QString &statement) const { return QSqlQuery(sql()).exec(statement); }

QVariant TestDatabase::value(const QString &select) const { return firstValue(sql(), select); }

int TestDatabase::count(const QString &where) const
{
    // The condition is pasted into the SQL text as written.
    return value(QStringLiteral("select count(*) from Task where ") + where).toInt();
}

QVariant TestDatabase::field(qint64 id, const char *column) const
{
    return value(QStringLiteral("select %1 from Task where id=%2").arg(QString::fromLatin1(column)).arg(id));
}

// On an empty table max(id) is NULL, which converts to 0.
qint64 TestDatabase::lastId() const { return value(QStringLiteral("select max(id) from Task")).toLongLong(); }

TestContext::TestContext(const TestContextOptions &options) : clock(options.now)
{
    // Read before any test writes settings; reloadVars reads them again.
    ctx.vars = LoadMainVars(dir.path());
    ctx.clock = &clock;
    ctx.data = &dm;
    ctx.activeList = &list;
    ctx.MediaPlayer1 = &player;
    ctx.MediaPlayer2 = &chime;
    ctx.shell = &shell;
    ctx.taskEditing = &editing;
    ctx.noteKeeping = &note;
    dm.ADOConnection1.setDatabaseFile(dir.databaseFile());
    // With openDatabase false, dm knows the file but stays closed.
    if (options.openDatabase)
        dm.ADOConnection1.Open();
}

QVariant TestContext::value(const QString &select) const
{
    return firstValue(QSqlDatabase::database(dm.ADOConnection1.connectionName(), false), select);
}
