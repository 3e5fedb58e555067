// The notification beside a reminder, against a fake notification service on a
// private session bus: the test runs itself again under dbus-run-session, so the
// user's own session bus is never touched.
#include "alerts/AlertDispatch.h"
#include "alerts/DesktopNotifier.h"
#include "alerts/OffHintUnit.h"
#include "alerts/AlertActions.h"
#include "alerts/HintUnit.h"
#include "platform/MediaPlayer.h"
#include "data/DataUnit.h"
#include "services/AppContext.h"
#include "platform/Clock.h"
#include "scheduler/ActiveTaskList.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The standard freedesktop notification bus name and object path, which the notifier addresses.
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");

// The service's side of the protocol, recording what it was asked.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit FakeNotifications(const QDBusConnection &bus) : m_bus(bus) {}
    // One line per call received, in arrival order.
    QStringList calls;
    // Incremented before use, so the first new notification gets 41 and the next 42, the ids the
    // first test expects.
    uint nextId = 40;

    void click(uint id)
    {
        // Emits ActionInvoked with the id and the action key "default", as a server does when a
        // notification is clicked.
        QDBusMessage s = QDBusMessage::createSignal(Path, Service, QStringLiteral("ActionInvoked"));
        s << id << QStringLiteral("default");
        m_bus.send(s);
    }

public slots:
    uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        Q_UNUSED(icon);
        // Records app name, replaces id, summary, body, actions joined by commas in brackets, the
        // urgency hint and the timeout, e.g. "Notify 青雀日程助手 0 … [default,查看] urgency=1 -1".
        calls << QStringLiteral("Notify %1 %2 %3 %4 [%5] urgency=%6 %7")
                     .arg(app)
                     .arg(replaces)
                     .arg(summary, body, actions.join(QLatin1Char(',')))
                     .arg(hints.value(QStringLiteral("urgency")).toInt())
                     .arg(timeout);
        // A nonzero replaces id is handed back unchanged, so a replaced notification keeps its id.
        return replaces ? replaces : ++nextId;
    }
    void CloseNotification(uint id) { calls << QStringLiteral("Close %1").arg(id); }
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("actions")}; }

private:
    QDBusConnection m_bus;
};


struct App : TestContext {
    App() : TestContext({.now = QDateTime(QDate(2026, 12, 13), QTime(8, 30, 10))}) {}
    QString add(const char16_t *title)
    {
        TestTask t;
        t.kind = QStringLiteral("闹钟");
        t.title = QString::fromUtf16(title);
        t.xhtype = QStringLiteral("3");
        const qint64 id = InsertTestTask(dm, t);
        list.AddMaingrid(dm);
        return QString::number(id);
    }
};

} // namespace

TEST(DesktopNotification, SentWithTheReminderClickRaisesItAndAnAnswerWithdrawsIt)
{
    // A second, named connection to the same session bus, so the fake and the notifier are
    // separate peers; it lives on this thread and answers only while this thread processes events.
    QDBusConnection serviceBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake"));
    ASSERT_TRUE(serviceBus.isConnected());
    FakeNotifications fake(serviceBus);
    ASSERT_TRUE(serviceBus.registerObject(Path, &fake, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serviceBus.registerService(Service));
    // Releases the name and the connection on every way out of the test, including a failed
    // ASSERT.
    struct Unregister {
        QDBusConnection &bus;
        ~Unregister()
        {
            bus.unregisterService(Service);
            QDBusConnection::disconnectFromBus(bus.name());
        }
    } unregister{serviceBus};

    App app;
    const QString id = app.add(u"起床");
    const QString other = app.add(u"吃药");
    TAlertDispatch d(app.ctx, nullptr);
    TDesktopNotifier notifier(QDBusConnection::sessionBus());
    d.SetNotifier(&notifier);
    QObject::connect(&d, &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        // The second task's form is answered straight away; only the first one's form drives the
        // scenario.
        if (f->Edit1->text() == other) {
            QTimer::singleShot(0, [f] { f->Button1->click(); });
            return;
        }
        QTimer::singleShot(0, [&, f] {
            ASSERT_TRUE(WaitFor([&] { return !fake.calls.isEmpty(); }));
            // The first notification replaces nothing (0), asks normal urgency 1 and timeout -1,
            // and offers the actions default and 查看.
            EXPECT_EQ(fake.calls.first(), QStringLiteral("Notify 青雀日程助手 0 [闹钟]起床 该起床了 [default,查看] urgency=1 -1"));
            // falls due again while open: the same notification is replaced
            d.showhint(QStringLiteral("[闹钟]起床"), QStringLiteral("阳历"), QString(), QStringLiteral("快起床"), id,
                       QStringLiteral("3"), false);
            ASSERT_TRUE(WaitFor([&] { return fake.calls.size() == 2; }));
            EXPECT_EQ(fake.calls[1], QStringLiteral("Notify 青雀日程助手 41 [闹钟]起床 快起床 [default,查看] urgency=1 -1"));
            // out of sight; a click on its notification brings it back
            f->showMinimized();
            ASSERT_TRUE(WaitFor([&] { return f->isMinimized(); }));
            // idOf maps the task id to its notification id; the click signal must restore and
            // activate the minimized form.
            fake.click(notifier.idOf(id));
            EXPECT_TRUE(WaitFor([&] { return !f->isMinimized() && f->isActiveWindow(); }));
            fake.click(999); // not ours: nothing
            // The second reminder is raised from inside the first one's handler; its own handler
            // answers it with Button1, and then the first form is answered.
            d.showhint(QStringLiteral("[闹钟]吃药"), QStringLiteral("阳历"), QString(), QString(), other,
                       QStringLiteral("3"), false);
            f->Button1->click();
        });
    });
    d.showhint(QStringLiteral("[闹钟]起床"), QStringLiteral("阳历"), QString(), QStringLiteral("该起床了"), id,
               QStringLiteral("3"), false);
    // Five calls in all: two Notify for the first task, one for the second, and one Close for
    // each.
    ASSERT_TRUE(WaitFor([&] { return fake.calls.size() >= 5; })) << fake.calls.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(fake.calls.size(), 5) << fake.calls.join(QLatin1Char('\n')).toStdString();
    // The empty body leaves two spaces between the summary and the actions.
    EXPECT_EQ(fake.calls[2], QStringLiteral("Notify 青雀日程助手 0 [闹钟]吃药  [default,查看] urgency=1 -1"));
    // both answered: both notifications go (the second's as soon as its id came back)
    QStringList closes = fake.calls.mid(3);
    // Sorted because the order of the two closes is not fixed: the second may only be closed once
    // its Notify reply has returned.
    closes.sort();
    EXPECT_EQ(closes, (QStringList{"Close 41", "Close 42"}));
}

namespace {
// The service in a thread of its own, so that the program's blocking calls at its end
// are answered; records what it shows.
class ThreadedNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // A snapshot of everything the service has been asked, copied out under the mutex.
    struct Seen {
        QStringList summaries, bodies;
        QSet<uint> shown; // raised and not closed
        QList<int> urgencies;
        int notifies = 0;
    };
    // The slots run on the service thread, so the test thread reads only a locked copy.
    Seen seen() const
    {
        QMutexLocker lock(&m_mutex);
        return m_seen;
    }

public slots:
    uint Notify(const QString &, uint replaces, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &hints, int)
    {
        QMutexLocker lock(&m_mutex);
        m_seen.urgencies << hints.value(QStringLiteral("urgency")).toInt();
        // New ids start at 101; a replacing call keeps the id, so shown does not grow.
        const uint id = replaces ? replaces : ++m_next;
        m_seen.summaries << summary;
        m_seen.bodies << body;
        m_seen.shown.insert(id);
        ++m_seen.notifies;
        return id;
    }
    void CloseNotification(uint id)
    {
        QMutexLocker lock(&m_mutex);
        m_seen.shown.remove(id);
    }

private:
    mutable QMutex m_mutex;
    Seen m_seen;
    uint m_next = 100;
};

// The threaded service registered on the session bus for one test.
struct ThreadedService {
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("threaded"));
    QThread thread;
    ThreadedNotifications fake;
    bool up = false;
    ThreadedService()
    {
        // Moved before registering so that bus calls to the fake are delivered on its own thread
        // and are answered even while the main thread blocks.
        fake.moveToThread(&thread);
        thread.start();
        up = bus.isConnected() && bus.registerObject(Path, &fake, QDBusConnection::ExportAllSlots)
            && bus.registerService(Service);
    }
    // The object and name are dropped before the thread stops, so no call can reach a stopped
    // thread.
    ~ThreadedService()
    {
        bus.unregisterObject(Path);
        bus.unregisterService(Service);
        QDBusConnection::disconnectFromBus(bus.name());
        thread.quit();
        thread.wait();
    }
};
} // namespace

TEST(DesktopNotification, TextsGoOutEscapedAndCutAndTheEndWithdrawsEveryOne)
{
    ThreadedService service;
    ASSERT_TRUE(service.up);
    ThreadedNotifications &fake = service.fake;

    // A million copies of U+4E00, far longer than BodyLimit, to make the body be cut.
    const QString huge(1000 * 1000, QChar(0x4E00)); // a megabyte-sized memo
    {
        TDesktopNotifier notifier(QDBusConnection::sessionBus());
        // Twenty reminders at once, one of them raised twice: one notification each.
        for (int i = 0; i < 20; ++i)
            notifier.Notify(QString::number(i), QStringLiteral("[闹钟]<b>起床</b> & 走"),
                            i == 0 ? huge : QStringLiteral("<i>a</i> & <a href=\"x\">b</a>"));
        // Id "3" again replaces its notification, so twenty remain shown.
        notifier.Notify(QStringLiteral("3"), QStringLiteral("again"), QStringLiteral("again"));
        ASSERT_TRUE(WaitFor([&] { return fake.seen().notifies >= 20; }));
        EXPECT_EQ(fake.seen().shown.size(), 20);
        // One more whose call is still out when the program ends.
        notifier.Notify(QStringLiteral("late"), QStringLiteral("late"), QString());
        notifier.WithdrawAll();
        // Checked with no waiting, so WithdrawAll must have closed every notification, including
        // the late one, before it returns.
        EXPECT_EQ(fake.seen().shown.size(), 0) << "left on screen after the end";
        const int before = fake.seen().notifies;
        notifier.Notify(QStringLiteral("after"), QStringLiteral("after"), QString());
        // Runs the event loop for 200 ms so a Notify sent after WithdrawAll would have time to
        // arrive.
        for (QElapsedTimer t; !t.isValid() || t.elapsed() < 200;) {
            if (!t.isValid())
                t.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_EQ(fake.seen().notifies, before) << "raised after the end";
    }
    const ThreadedNotifications::Seen seen = fake.seen();
    ASSERT_FALSE(seen.bodies.isEmpty());
    EXPECT_EQ(seen.summaries[0], QStringLiteral("[闹钟]&lt;b&gt;起床&lt;/b&gt; &amp; 走"));
    // The cut body is exactly BodyLimit characters, the last of them the ellipsis U+2026.
    EXPECT_EQ(seen.bodies[0].size(), TDesktopNotifier::BodyLimit);
    EXPECT_TRUE(seen.bodies[0].endsWith(QChar(0x2026)));
    // Quotes are escaped along with angle brackets and ampersands.
    EXPECT_EQ(seen.bodies[1], QStringLiteral("&lt;i&gt;a&lt;/i&gt; &amp; &lt;a href=&quot;x&quot;&gt;b&lt;/a&gt;"));
}

TEST(DesktopNotification, WithoutAServiceTheReminderIsShownAsAlways)
{
    App app;
    const QString id = app.add(u"起床");
    // Precondition: the earlier tests' destructors have removed every notification service from
    // this private bus.
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(Service).value());
    TAlertDispatch d(app.ctx, nullptr);
    TDesktopNotifier notifier(QDBusConnection::sessionBus());
    d.SetNotifier(&notifier);
    bool shown = false;
    QObject::connect(&d, &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        QTimer::singleShot(0, [&, f] {
            shown = f->isVisible();
            // Events run for 300 ms so any reply or error from the bus has come back; idOf staying
            // 0 shows no notification was recorded.
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 300)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            EXPECT_EQ(notifier.idOf(id), 0u);
            f->Button1->click();
        });
    });
    d.showhint(QStringLiteral("[闹钟]起床"), QStringLiteral("阳历"), QString(), QString(), id, QStringLiteral("3"),
               false);
    EXPECT_TRUE(shown);
}

int main(int argc, char **argv)
{
    // Never the user's own bus: run again on a private one.
    if (qEnvironmentVariableIsEmpty("CORVINA_PRIVATE_BUS")) {
        const QString runner = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
        if (runner.isEmpty()) {
            fprintf(stderr, "dbus-run-session not found: the notification tests are skipped\n");
            return 0;
        }
        // Set before starting the child, which inherits the environment and so runs the tests
        // directly instead of starting again.
        qputenv("CORVINA_PRIVATE_BUS", "1");
        // Everything after "--" is the command dbus-run-session runs: this program with its own
        // arguments.
        QStringList args{QStringLiteral("--"), QString::fromLocal8Bit(argv[0])};
        for (int i = 1; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(runner, args);
        p.waitForFinished(-1);
        // The child's exit code is passed on; a crash counts as failure.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 1;
    }
    // The widgets in these tests need a QApplication before any test runs.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "DesktopNotifierTest.moc"

// With the last showhint argument true the shutdown warning form is shown, and its notification is
// kept under the key "shutdown-warning".
TEST(DesktopNotification, TheCountingShutdownWarningIsTheOneCriticalNotification)
{
    ThreadedService service;
    ASSERT_TRUE(service.up);
    App app;
    const QString id = app.add(u"下班");
    TAlertDispatch d(app.ctx, nullptr);
    TDesktopNotifier notifier(QDBusConnection::sessionBus());
    d.SetNotifier(&notifier);
    ThreadedNotifications::Seen whileCounting;
    QTimer::singleShot(0, [&] {
        // The count is cancelled only once the warning's notification has an id, so the snapshot
        // sees it.
        WaitFor([&] { return notifier.idOf(QStringLiteral("shutdown-warning")) != 0; });
        whileCounting = service.fake.seen();
        d.OffHintForm()->Button1->click(); // 取消关机
    });
    d.showhint(QStringLiteral("[关机]下班"), QStringLiteral("阳历"), QString(), QString(), id, QStringLiteral("3"), true);
    EXPECT_EQ(whileCounting.summaries, QStringList{QStringLiteral("[关机]下班")});
    EXPECT_EQ(whileCounting.bodies, QStringList{Alerts::ShutdownCountText(60).toHtmlEscaped()});
    // Urgency 2 is the freedesktop critical level; the task's own reminder sends no notification
    // of its own.
    EXPECT_EQ(whileCounting.urgencies, QList<int>{2});
    EXPECT_TRUE(WaitFor([&] { return service.fake.seen().shown.isEmpty(); })) << "withdrawn when the warning ends";
}

// A program that fails to start is reported through programFailed with its path and reason.
TEST(DesktopNotification, AProgramThatCannotStartIsNotifiedUntilAnswered)
{
    ThreadedService service;
    ASSERT_TRUE(service.up);
    App app;
    const QString id = app.add(u"备份");
    TAlertDispatch d(app.ctx, nullptr);
    TDesktopNotifier notifier(QDBusConnection::sessionBus());
    d.SetNotifier(&notifier);
    ThreadedNotifications::Seen whileOpen;
    QObject::connect(&d, &TAlertDispatch::reminderCreated, [&](THintForm *f) {
        QTimer::singleShot(0, [&, f] {
            WaitFor([&] { return notifier.idOf(id) != 0; });
            whileOpen = service.fake.seen();
            // Rejecting the form counts as the answer that must withdraw the notification.
            f->reject();
        });
    });
    d.programFailed(QStringLiteral("[程序]备份"), QStringLiteral("阳历"), QString(), QStringLiteral("/opt/b.sh"),
                    QStringLiteral("文件不存在"), id, QStringLiteral("1"));
    EXPECT_EQ(whileOpen.summaries, QStringList{QStringLiteral("[程序]备份")});
    // The body joins the path and the reason given to programFailed.
    EXPECT_EQ(whileOpen.bodies, QStringList{QStringLiteral("无法启动程序：/opt/b.sh（文件不存在）")});
    EXPECT_EQ(whileOpen.urgencies, QList<int>{1});
    EXPECT_TRUE(WaitFor([&] { return service.fake.seen().shown.isEmpty(); }));
}
