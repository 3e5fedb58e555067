#pragma once
// A program folder, clock, data module, active list and the fakes for window tests.
#include "support/TestContext.h"

#include <QStringList>
#include <QVariant>

// The services of a test program (support/TestContext.h) and a few ways to look at its rows.
struct UiApp : TestContext {
    explicit UiApp(bool connect = true) : TestContext({.openDatabase = connect}) {}
    qint64 insert(const QString &kind, const QString &title, const QString &stype = QStringLiteral("0"))
    {
        TestTask t;
        t.kind = kind;
        t.title = title;
        t.stype = stype;
        return InsertTestTask(dm, t);
    }
    QVariant field(qint64 id, const char *column)
    {
        return value(QStringLiteral("select %1 from Task where id=%2").arg(QString::fromLatin1(column)).arg(id));
    }
    int count() { return value(QStringLiteral("select count(*) from Task")).toInt(); }
};
