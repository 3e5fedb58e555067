/*
 * Pairs one program's test database with a TSyncEngine on its connection, set up for a calendar
 * account, the Asia/Shanghai zone and a clock the test controls. The engine reads time only
 * through the lambda over clockMs, so tests move time with advance() or by assigning clockMs.
 * sync() starts one SyncNow() and waits on the event loop for finished; it reports a Timeout error
 * when that signal does not come in time. The other helpers read and write the Task table
 * directly.
 */
#pragma once
// What the sync tests share: one program's database with its sync engine, and a
// blocking "sync once" for tests (the program itself never waits).
#include "support/TestContext.h"
#include "sync/SyncEngine.h"

#include <QSignalSpy>

struct SyncSide {
    TestDatabase db;
    // The engine is built from db's connection, so db must stay declared before it.
    TSyncEngine engine{db.dm.ADOConnection1};
    qint64 clockMs = QDateTime(QDate(2026, 12, 11), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();
    QStringList notices;

    explicit SyncSide(const QUrl &calendar, const QString &user = QStringLiteral("alice"),
                      const QString &password = QStringLiteral("geheim-42"))
    {
        engine.setAccount({calendar, user, password});
        engine.setClock([this] { return QDateTime::fromMSecsSinceEpoch(clockMs, Qt::UTC); });
        engine.setZone(QTimeZone("Asia/Shanghai"));
        engine.client().setTimeoutMs(5000);
        // The lambda has no context object; it captures this, and SyncSide owns the engine, so the
        // lambda never outlives the side.
        QObject::connect(&engine, &TSyncEngine::notice, [this](const QString &t) { notices << t; });
    }
    // One whole sync; its error (empty on success).
    DavError sync(int boundMs = 60000)
    {
        bool done = false;
        DavError result;
        // The connection captures locals by reference and is removed before returning, so a
        // finished signal that comes after a timeout no longer writes to them.
        auto c = QObject::connect(&engine, &TSyncEngine::finished, [&](const DavError &e) {
            done = true;
            result = e;
        });
        engine.SyncNow();
        WaitFor([&] { return done; }, boundMs);
        QObject::disconnect(c);
        // On a timeout the result keeps its default state except for kind.
        if (!done)
            result.kind = DavFailure::Timeout;
        return result;
    }
    void advance(int secs) { clockMs += qint64(secs) * 1000; }
    qint64 add(const QString &title, const QString &kind = QStringLiteral("闹钟"), const QString &xh = QStringLiteral("3"))
    {
        TestTask t;
        t.title = title;
        t.kind = kind;
        t.xhtype = xh;
        if (kind == QStringLiteral("程序"))
            t.memo = QStringLiteral("/bin/true");
        // Returns -1 without inserting when the database is not connected.
        return db.dm.ADOConnection1.Connected() ? InsertTestTask(db.dm, t) : -1;
    }
    int count(const QString &where = QStringLiteral("1=1")) const { return db.count(where); }
    QString titleOf(qint64 id) const { return db.field(id, "taskname").toString(); }
    qint64 idOf(const QString &title) const
    {
        return db.value(QStringLiteral("select id from Task where taskname='%1'").arg(title)).toLongLong();
    }
};
