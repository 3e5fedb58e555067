#pragma once
// Qt's model checker (QAbstractItemModelTester) over a model for the life of this
// object: every fault it finds in the model's answers or signals fails the running
// test with the checker's text. Header only: the suites that use it link Qt6::Test.
#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QtGlobal>
#include <cstring>
#include <gtest/gtest.h>

class ModelCheck {
public:
    explicit ModelCheck(QAbstractItemModel *model) : m_route(), m_tester(model, Mode::Warning) {}

private:
    using Mode = QAbstractItemModelTester::FailureReportingMode;
    // Turns the checker's warnings into test failures while it lives; others pass on.
    struct Route {
        Route()
        {
            if (depth()++ == 0)
                previous() = qInstallMessageHandler(&Route::handle);
        }
        ~Route()
        {
            if (--depth() == 0)
                qInstallMessageHandler(previous());
        }
        Route(const Route &) = delete;
        Route &operator=(const Route &) = delete;
        static int &depth()
        {
            static int n = 0;
            return n;
        }
        static QtMessageHandler &previous()
        {
            static QtMessageHandler h = nullptr;
            return h;
        }
        static void handle(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
        {
            if (type == QtWarningMsg && ctx.category && std::strcmp(ctx.category, "qt.modeltest") == 0)
                ADD_FAILURE() << "model check: " << msg.toStdString();
            else if (previous())
                previous()(type, ctx, msg);
        }
    };
    Route m_route;
    QAbstractItemModelTester m_tester;
};
