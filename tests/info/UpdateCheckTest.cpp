// The update check end to end: the real network client against a server on 127.0.0.1,
// a temporary program folder, a key pair made for the test, and recorded message boxes.
#include "app/ProgramWiring.h"
#include "TestHttpServer.h"

#include "data/DataUnit.h"
#include "config/DataFolder.h"
#include "info/FileReplace.h"
#include "info/InfoUnit.h"
#include "info/UpdateDescription.h"
#include "info/UpgradeDialogs.h"
#include "services/AppContext.h"
#include "mainwindow/MainUnit.h"
#include "platform/Clock.h"
#include "platform/Shell.h"
#include "scheduler/ActiveTaskList.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <atomic>
#include <future>
#include <gtest/gtest.h>

namespace {
// Path of the signed description on the server; the program file is fetched from the same folder
// under its own file name.
const QString kInfoPath = QStringLiteral("/corvinaupdate/AutoUpdater.inf");
const QString kProgramPath = QStringLiteral("/corvinaupdate/") + ProgramFileName();
const QString kTitle = QStringLiteral("青雀日程助手");
// Contents of the installed program before a check; comparing against it shows whether anything
// was replaced.
const QByteArray kOldProgram = "old program 3.25";

// Fixture for each test: a context whose clock reads 2026-12-11 08:00, a loopback server, a key
// pair made for this Rig alone, message boxes recorded instead of shown, and the program file in
// the temporary folder with owner-only permissions including execute.
struct Rig : TestContext {
    TestHttpServer server;
    QByteArray pk, sk;
    QStringList informed; // every plain message, as "title|text"
    QStringList asked;    // every question
    // By default every question is answered yes; tests swap this to decline, or to act while a
    // question is open.
    std::function<bool(const QString &)> answer = [](const QString &) { return true; };
    // Counts calls to OnRestart; the program itself is never restarted.
    int restarts = 0;
    std::unique_ptr<TInfoUnit> info;

    explicit Rig(const QString &versionText = QStringLiteral("3.25"))
        : TestContext({.now = QDateTime(QDate(2026, 12, 11), QTime(8, 0))})
    {
        ctx.vars.VersionText = versionText;
        ctx.vars.StartupShown = true; // the main window is up: a check is the user's 检查更新
        std::tie(pk, sk) = KeyPairFromSeed(RandomSeed());
        TMessageSeam seam;
        seam.Inform = [this](QWidget *, const QString &title, const QString &text) {
            informed << title + QLatin1Char('|') + text;
        };
        seam.Ask = [this](QWidget *, const QString &, const QString &text) {
            asked << text;
            return answer(text);
        };
        // The info unit checks signatures against pk only, so only descriptions signed with sk, or
        // with a key given explicitly, can pass.
        info = std::make_unique<TInfoUnit>(ctx, nullptr, seam, nullptr, pk);
        upgrader().InfoFileURL = server.url(kInfoPath);
        upgrader().OnRestart = [this] { ++restarts; };
        dir.writeFile(ProgramFileName(), kOldProgram);
        // The execute bit is set here so that tests can check that it survives the replacement.
        QFile::setPermissions(dir.file(ProgramFileName()), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    TAutoUpgrader &upgrader() { return info->AutoUpgraderPro1(); }

    // Publishes a description of version for program, signed with key (the test's by default),
    // dated ten days before the test's today and good for a month.
    void publish(const QString &version, const QByteArray &program, QByteArray key = {},
                 const QString &date = QStringLiteral("2026-12-01 00:00:00"),
                 const QString &expires = QStringLiteral("2026-12-31 00:00:00"))
    {
        TUpdateDescription d;
        d.Application = kTitle;
        d.Version = version;
        d.Date = date;
        d.Expires = expires;
        // Name, size and SHA-256 of the program, against which the client checks the bytes it
        // downloads.
        d.Files.append({ProgramFileName(), program.size(), Sha256Of(program)});
        server.serve(kInfoPath, SignDescription(DescriptionBody(d), key.isEmpty() ? sk : key));
    }
    QByteArray programFile() const { return dir.readFile(ProgramFileName()); }
    QStringList folderFiles() const
    {
        // Lists every file that starts with the program's name, so any temporary or backup copy
        // left beside it would show up.
        return QDir(dir.path()).entryList({QStringLiteral("CorvinaDesktop*")}, QDir::Files);
    }
    // Lets the event loop run until the check has ended.
    bool check()
    {
        info->N4Click();
        return waitIdle();
    }
    bool waitIdle()
    {
        QElapsedTimer t;
        t.start();
        // Pumps events for up to 30 seconds while the upgrader reports busy; a false result means
        // the check never ended, and the callers assert on it.
        while (upgrader().Busy() && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        return !upgrader().Busy();
    }
};
} // namespace

TEST(UpdateCheck, IsSetUpAsTheProgramsUpdateComponent)
{
    Rig rig(QStringLiteral("0.0.0.0"));
    // The unit is built without a public key and without the Rig's later changes, so it shows the
    // defaults the program starts with.
    TInfoUnit fresh(rig.ctx, nullptr, {}, nullptr);
    TAutoUpgrader &u = fresh.AutoUpgraderPro1();
    EXPECT_EQ(u.ApplicationTitle, kTitle);
    EXPECT_EQ(u.InfoFileURL.toString(), Vendor::Site + QStringLiteral("/corvinaupdate/AutoUpdater.inf"));
    EXPECT_EQ(u.InfoFile.Files, QStringList{ProgramFileName()});
    EXPECT_EQ(u.InfoFile.UpgradeMsg, QStringLiteral("程序更新"));
    EXPECT_EQ(u.VersionControl, TAutoUpgrader::byNumber);
    EXPECT_EQ(u.VersionNumber, QStringLiteral("0.0.0.0")); // the version text as found, even without version information
    EXPECT_EQ(u.VersionDate, QStringLiteral("2011-11-13 00:00:00"));
}

TEST(UpdateCheck, NoNewerVersionShowsBothNumbersOnTwoLines)
{
    for (const char *remote : {"3.25", "3.24.9", "3.25.0.0"}) {
        Rig rig;
        rig.publish(QString::fromLatin1(remote), "whatever");
        ASSERT_TRUE(rig.check());
        // The message names the local version and then the server's, with CRLF between them.
        EXPECT_EQ(rig.informed,
                  QStringList{kTitle + QStringLiteral("|您使用的是最新版本，本机版本号：3.25\r\n服务器上程序版本号：")
                              + QString::fromLatin1(remote)})
            << remote;
        EXPECT_TRUE(rig.asked.isEmpty());
        EXPECT_EQ(rig.server.requests(kProgramPath), 0);
        EXPECT_EQ(rig.upgrader().RemoteVersionNumber(), QString::fromLatin1(remote));
    }
}

TEST(UpdateCheck, MissingFilesOnTheServerAreReportedAndNothingChanges)
{
    {
        // With no route, the description request gets a 404, reported before any question is
        // asked.
        Rig rig; // nothing published at all
        ASSERT_TRUE(rig.check());
        EXPECT_EQ(rig.informed, QStringList{kTitle + QStringLiteral("|对不起，在服务器上找不到配置文件！")});
        EXPECT_EQ(rig.programFile(), kOldProgram);
    }
    {
        // The user is asked and says yes, but the program's path gets a 404; the folder must still
        // hold only the old file.
        Rig rig; // a description of 3.26, but no program file beside it
        rig.publish(QStringLiteral("3.26"), "new program");
        ASSERT_TRUE(rig.check());
        EXPECT_EQ(rig.asked.size(), 1);
        EXPECT_EQ(rig.server.requests(kProgramPath), 1);
        EXPECT_EQ(rig.informed, QStringList{kTitle + QStringLiteral("|对不起，服务器上没有新版本的主程序！")});
        EXPECT_EQ(rig.programFile(), kOldProgram);
        EXPECT_EQ(rig.folderFiles(), QStringList{ProgramFileName()});
    }
}

TEST(UpdateCheck, NewerSignedVersionReplacesTheProgramAndOffersARestart)
{
    Rig rig;
    // 17 bytes times 5000 is 85000 bytes, enough to arrive over several reads.
    const QByteArray newProgram = QByteArray("new program 3.26 ").repeated(5000); // several network reads
    rig.publish(QStringLiteral("3.26"), newProgram);
    rig.server.serve(kProgramPath, newProgram);
    ASSERT_TRUE(rig.check());
    // Two questions are expected: the upgrade, then the restart.
    ASSERT_EQ(rig.asked.size(), 2) << rig.informed.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rig.asked[0], UpgradeText::AskUpgrade(QStringLiteral("3.26"), QStringLiteral("3.25")));
    EXPECT_EQ(rig.asked[1], UpgradeText::AskRestart(QStringLiteral("3.26")));
    EXPECT_TRUE(rig.informed.isEmpty()) << rig.informed.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rig.programFile(), newProgram);
    EXPECT_TRUE(QFile::permissions(rig.dir.file(ProgramFileName())) & QFile::ExeOwner);
    EXPECT_EQ(rig.folderFiles(), QStringList{ProgramFileName()});
    EXPECT_EQ(rig.restarts, 1);
    EXPECT_EQ(rig.upgrader().LastOutcome(), TAutoUpgrader::TOutcome::Installed);

    // Installed once, the same version is no longer news.
    rig.informed.clear();
    ASSERT_TRUE(rig.check());
    // The program is downloaded only once over both checks: after installing, 3.26 is the local
    // version and the second check only reports that it is up to date.
    EXPECT_EQ(rig.server.requests(kProgramPath), 1);
    EXPECT_EQ(rig.informed.size(), 1);
}

TEST(UpdateCheck, DecliningDownloadsNothingAndNotRestartingKeepsRunning)
{
    Rig rig;
    rig.publish(QStringLiteral("3.26"), "new program");
    rig.server.serve(kProgramPath, "new program");
    // Declining the first question stops the check before the program is fetched.
    rig.answer = [](const QString &) { return false; };
    ASSERT_TRUE(rig.check());
    EXPECT_EQ(rig.server.requests(kProgramPath), 0);
    EXPECT_EQ(rig.programFile(), kOldProgram);

    // Yes to the update, no to the restart.
    rig.answer = [](const QString &q) { return q.startsWith(QStringLiteral("发现新版本")); };
    ASSERT_TRUE(rig.check());
    EXPECT_EQ(rig.programFile(), QByteArray("new program"));
    EXPECT_EQ(rig.restarts, 0);
}

TEST(UpdateCheck, UntrustedUpdatesAreRefusedAndTheProgramIsUntouched)
{
    const QByteArray genuine = "new program 3.26";
    const QByteArray foreignKey = KeyPairFromSeed(RandomSeed()).second;
    struct Case {
        const char *what;
        std::function<void(Rig &)> setUp;
        QString message;
        int programRequests;
    };
    // Each case lists the expected message and how often the program was fetched: content
    // mismatches are found after downloading (1), while signature and application mismatches stop
    // at the description (0).
    const Case cases[] = {
        {"the file was changed on the way",
         [&](Rig &r) {
             r.publish(QStringLiteral("3.26"), genuine);
             r.server.serve(kProgramPath, QByteArray("evil program 3.26"));
         },
         UpgradeText::Tampered(ProgramFileName()), 1},
        {"a longer file than signed",
         [&](Rig &r) {
             r.publish(QStringLiteral("3.26"), genuine);
             // 100000 extra bytes past the signed size.
             r.server.serve(kProgramPath, genuine + QByteArray(100000, 'x'));
         },
         UpgradeText::Tampered(ProgramFileName()), 1},
        {"a description signed by someone else",
         [&](Rig &r) {
             r.publish(QStringLiteral("3.26"), genuine, foreignKey);
             r.server.serve(kProgramPath, genuine);
         },
         UpgradeText::BadSignature(), 0},
        {"an unsigned description",
         [&](Rig &r) {
             TUpdateDescription d;
             d.Application = kTitle;
             d.Version = QStringLiteral("3.26");
             d.Files.append({ProgramFileName(), genuine.size(), Sha256Of(genuine)});
             // The body is served without any signature.
             r.server.serve(kInfoPath, DescriptionBody(d));
             r.server.serve(kProgramPath, genuine);
         },
         UpgradeText::BadSignature(), 0},
        {"a signed description of another program",
         [&](Rig &r) {
             TUpdateDescription d;
             d.Application = QStringLiteral("别的程序");
             d.Version = QStringLiteral("3.26");
             d.Date = QStringLiteral("2026-12-01 00:00:00");
             d.Expires = QStringLiteral("2026-12-31 00:00:00");
             d.Files.append({ProgramFileName(), genuine.size(), Sha256Of(genuine)});
             r.server.serve(kInfoPath, SignDescription(DescriptionBody(d), r.sk));
             r.server.serve(kProgramPath, genuine);
         },
         UpgradeText::WrongApplication(), 0},
    };
    for (const Case &c : cases) {
        Rig rig;
        c.setUp(rig);
        ASSERT_TRUE(rig.check()) << c.what;
        // Refusals are titled with InfoFile.UpgradeMsg, not with the application title used for
        // the up-to-date message.
        EXPECT_EQ(rig.informed, QStringList{QStringLiteral("程序更新|") + c.message}) << c.what;
        EXPECT_EQ(rig.server.requests(kProgramPath), c.programRequests) << c.what;
        EXPECT_EQ(rig.programFile(), kOldProgram) << c.what;
        EXPECT_EQ(rig.folderFiles(), QStringList{ProgramFileName()}) << c.what;
        EXPECT_EQ(rig.restarts, 0) << c.what;
    }
}

TEST(UpdateCheck, NetworkFailuresGetTheirOwnMessages)
{
    {
        Rig rig;
        // The port is free, so the connection is refused, which is reported as an unreachable
        // host.
        rig.upgrader().InfoFileURL = QUrl(QStringLiteral("http://127.0.0.1:%1/corvinaupdate/AutoUpdater.inf").arg(ClosedPort()));
        ASSERT_TRUE(rig.check());
        EXPECT_EQ(rig.informed, QStringList{QStringLiteral("程序更新|") + UpgradeText::HostUnreachable()});
    }
    {
        Rig rig;
        // 12 bytes times 20000 is 240000 bytes; the broken route sends 120000 of them and then
        // aborts.
        const QByteArray program = QByteArray("new program ").repeated(20000);
        rig.publish(QStringLiteral("3.26"), program);
        rig.server.serveBroken(kProgramPath, program);
        ASSERT_TRUE(rig.check());
        EXPECT_EQ(rig.informed, QStringList{QStringLiteral("程序更新|") + UpgradeText::ConnectionLost()});
        EXPECT_EQ(rig.programFile(), kOldProgram);
        EXPECT_EQ(rig.folderFiles(), QStringList{ProgramFileName()});
    }
}

TEST(UpdateCheck, CancellingTheDownloadLeavesTheProgramAsItWas)
{
    Rig rig;
    const QByteArray program = QByteArray("new program ").repeated(20000);
    rig.publish(QStringLiteral("3.26"), program);
    // The stalled route sends half and then holds the connection, so the download stays busy until
    // it is cancelled.
    rig.server.serveStalled(kProgramPath, program);
    rig.info->N4Click();
    QElapsedTimer t;
    t.start();
    bool cancelled = false;
    while (rig.upgrader().Busy() && t.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        QProgressDialog *p = rig.info->Dialogs().progressDialog();
        // A value above zero means bytes have arrived; the cancel button is clicked only once.
        if (p && !cancelled && p->isVisible() && p->value() > 0) { // half the file has arrived
            EXPECT_EQ(p->windowTitle(), QStringLiteral("程序更新"));
            EXPECT_EQ(p->labelText(), UpgradeText::Downloading(ProgramFileName()));
            QPushButton *cancelButton = p->findChild<QPushButton *>();
            ASSERT_TRUE(cancelButton);
            EXPECT_EQ(cancelButton->text(), QStringLiteral("取消"));
            cancelButton->click();
            cancelled = true;
        }
    }
    ASSERT_TRUE(cancelled);
    ASSERT_FALSE(rig.upgrader().Busy());
    EXPECT_EQ(rig.upgrader().LastOutcome(), TAutoUpgrader::TOutcome::Cancelled);
    EXPECT_TRUE(rig.informed.isEmpty());
    EXPECT_EQ(rig.programFile(), kOldProgram);
    EXPECT_EQ(rig.folderFiles(), QStringList{ProgramFileName()});
    // The progress dialog must be gone once the cancelled check has ended.
    EXPECT_EQ(rig.info->Dialogs().progressDialog(), nullptr);
}

TEST(UpdateCheck, AnOversizedDescriptionIsNotReadToTheEnd)
{
    Rig rig;
    // 4 MiB announced, 2 MiB sent and no end: the check still ends, refused as invalid, so it
    // cannot have waited for the whole body.
    rig.server.serveStalled(kInfoPath, QByteArray(4 * 1024 * 1024, ';'));
    ASSERT_TRUE(rig.check());
    EXPECT_EQ(rig.informed, QStringList{QStringLiteral("程序更新|") + UpgradeText::InvalidFile()});
    EXPECT_EQ(rig.upgrader().LastOutcome(), TAutoUpgrader::TOutcome::Refused);
}

TEST(UpdateCheck, ASecondCheckWhileBusyIsIgnored)
{
    Rig rig;
    rig.publish(QStringLiteral("3.26"), "new program");
    rig.server.serve(kProgramPath, "new program");
    // Chosen again while the question is open, and twice in a row before the server answered.
    rig.answer = [&rig](const QString &) {
        rig.info->N4Click();
        return false;
    };
    rig.info->N4Click();
    // The upgrader is busy as soon as the click returns, before the server has answered.
    EXPECT_TRUE(rig.upgrader().Busy());
    rig.info->N4Click();
    ASSERT_TRUE(rig.waitIdle());
    // One description fetch and one question: both repeated clicks were ignored.
    EXPECT_EQ(rig.server.requests(kInfoPath), 1);
    EXPECT_EQ(rig.asked.size(), 1);
    // Once it has ended, the next choice checks again.
    ASSERT_TRUE(rig.check());
    EXPECT_EQ(rig.server.requests(kInfoPath), 2);
}

TEST(UpdateCheck, RunsAtTheFirstShowOnlyOnTheFirstOfAMonth)
{
    const struct {
        QDate today;
        int checks;
    } cases[] = {{QDate(2026, 12, 1), 1}, {QDate(2026, 12, 2), 0}, {QDate(2027, 1, 31), 0}, {QDate(2027, 2, 1), 1}};
    for (const auto &c : cases) {
        Rig rig;
        // The same version, valid until the end of 2027, so each case can pass at most a silent
        // check with no question.
        rig.publish(QStringLiteral("3.25"), "same", {}, QStringLiteral("2026-11-30 00:00:00"),
                    QStringLiteral("2027-12-31 00:00:00"));
        rig.clock.set(QDateTime(c.today, QTime(9, 30)));
        // StartupShown false marks a fresh start, whose first show may start the automatic check.
        rig.ctx.vars.StartupShown = false; // a fresh start
        TDataModule1 dm;
        TActiveTaskList list;
        rig.ctx.data = &dm;
        rig.ctx.activeList = &list;
        TMainForm form(rig.ctx);
        // Connects the info unit to the context's requests, through which the form's first show
        // starts the check.
        WireInfo(rig.ctx, *rig.info);
        form.show();
        ASSERT_TRUE(rig.waitIdle());
        // Later shows (back from the tray) never check.
        form.hide();
        form.show();
        ASSERT_TRUE(rig.waitIdle());
        EXPECT_EQ(rig.server.requests(kInfoPath), c.checks) << c.today.toString(Qt::ISODate).toStdString();
        EXPECT_TRUE(rig.informed.isEmpty()); // the automatic check keeps "no newer version" to itself
    }
}

namespace {
// One start of the program: a fresh main window whose first show may check.
void StartProgram(Rig &rig)
{
    // The data module and list live only during this start, and the context pointers to them are
    // cleared before they go away.
    TDataModule1 dm;
    TActiveTaskList list;
    rig.ctx.data = &dm;
    rig.ctx.activeList = &list;
    rig.ctx.vars.StartupShown = false;
    {
        TMainForm form(rig.ctx);
        WireInfo(rig.ctx, *rig.info);
        form.show();
        // The result is not asserted, so a start whose check never ends still returns after the
        // 30-second wait.
        rig.waitIdle();
        QObject::disconnect(&rig.ctx.requests, nullptr, rig.info.get(), nullptr); // the next start wires anew
    }
    rig.ctx.data = nullptr;
    rig.ctx.activeList = nullptr;
}
} // namespace

TEST(UpdateCheck, TheAutomaticCheckSpeaksOnlyOfANewerVersionAndRetriesAFewTimesThatDay)
{
    const QDateTime first(QDate(2026, 12, 1), QTime(9, 0));
    {
        // Four starts on the first of the month with a 404 for the description give three
        // requests: the fourth start does not check again.
        Rig rig; // nothing on the server, and the server unreachable: silent, tried again, 3 times a day
        rig.clock.set(first);
        for (int start = 0; start < 4; ++start)
            StartProgram(rig);
        EXPECT_EQ(rig.server.requests(kInfoPath), 3);
        EXPECT_TRUE(rig.informed.isEmpty()) << rig.informed.join('\n').toStdString();
        EXPECT_EQ(rig.info->Dialogs().progressDialog(), nullptr);
        // A month later, on a first with the server unreachable, the automatic check still shows
        // nothing.
        rig.upgrader().InfoFileURL = QUrl(QStringLiteral("http://127.0.0.1:%1/x.inf").arg(ClosedPort()));
        rig.clock.set(first.addMonths(1));
        StartProgram(rig);
        EXPECT_TRUE(rig.informed.isEmpty());
    }
    {
        Rig rig; // no newer version: silent, and not asked again that day
        rig.clock.set(first);
        rig.publish(QStringLiteral("3.25"), "same", {}, QStringLiteral("2026-11-30 00:00:00"));
        StartProgram(rig);
        StartProgram(rig);
        // Two starts fetch the description once: after a successful check with nothing newer, the
        // same day does not check again.
        EXPECT_EQ(rig.server.requests(kInfoPath), 1);
        EXPECT_TRUE(rig.informed.isEmpty());
        // The menu's check says everything.
        rig.ctx.vars.StartupShown = true;
        // The menu check still runs that day and reports that the program is up to date.
        ASSERT_TRUE(rig.check());
        EXPECT_EQ(rig.informed.size(), 1);
    }
    {
        Rig rig; // a newer version: asked
        rig.clock.set(first);
        rig.publish(QStringLiteral("3.26"), "new", {}, QStringLiteral("2026-11-30 00:00:00"));
        rig.answer = [](const QString &) { return false; };
        StartProgram(rig);
        // A newer version is the one thing the automatic check asks about; declining leaves no
        // message.
        EXPECT_EQ(rig.asked.size(), 1);
        EXPECT_TRUE(rig.informed.isEmpty());
    }
}

TEST(UpdateCheck, ExpiredOrReplayedDescriptionsAreRefused)
{
    const QByteArray program = "new program 3.26";
    {
        Rig rig; // a genuine description whose time is over (today is 2026-12-11)
        // Dated and expired in 2001, long before the test's 2026-12-11, so the check stops before
        // the program is fetched.
        rig.publish(QStringLiteral("3.26"), program, {}, QStringLiteral("2001-03-01 00:00:00"),
                    QStringLiteral("2001-04-01 00:00:00"));
        rig.server.serve(kProgramPath, program);
        ASSERT_TRUE(rig.check());
        EXPECT_EQ(rig.informed, QStringList{QStringLiteral("程序更新|") + UpgradeText::Expired()});
        EXPECT_EQ(rig.server.requests(kProgramPath), 0);
        EXPECT_EQ(rig.programFile(), kOldProgram);
    }
    {
        Rig rig; // one signed without date and expiry, as descriptions once were
        TUpdateDescription d;
        d.Application = kTitle;
        d.Version = QStringLiteral("3.26");
        // Date and Expires are left empty, which is refused as malformed even with a valid
        // signature.
        d.Files.append({ProgramFileName(), program.size(), Sha256Of(program)});
        rig.server.serve(kInfoPath, SignDescription(DescriptionBody(d), rig.sk));
        rig.server.serve(kProgramPath, program);
        ASSERT_TRUE(rig.check());
        EXPECT_EQ(rig.informed, QStringList{QStringLiteral("程序更新|") + UpgradeText::Malformed()});
        EXPECT_EQ(rig.programFile(), kOldProgram);
    }
    {
        Rig rig; // seen a newer one: an older one, still unexpired, is a replay
        rig.publish(QStringLiteral("3.25"), "same", {}, QStringLiteral("2026-12-05 00:00:00"));
        ASSERT_TRUE(rig.check());
        // The accepted description's date is stored as NewestSeenDate in the main configuration.
        EXPECT_EQ(ReadMainConfig(rig.dir.path(), QStringLiteral("Update"), QStringLiteral("NewestSeenDate"), {}),
                  QStringLiteral("2026-12-05 00:00:00"));
        rig.informed.clear();
        // Dated 2026-12-01, before the stored 2026-12-05 and not expired, so it is refused as
        // replayed.
        rig.publish(QStringLiteral("3.26"), program, {}, QStringLiteral("2026-12-01 00:00:00"));
        rig.server.serve(kProgramPath, program);
        ASSERT_TRUE(rig.check());
        EXPECT_EQ(rig.informed, QStringList{QStringLiteral("程序更新|") + UpgradeText::Replayed()});
        EXPECT_EQ(rig.programFile(), kOldProgram);
        // The same date again is no replay.
        rig.informed.clear();
        // A date equal to the stored one passes, and the install goes ahead.
        rig.publish(QStringLiteral("3.26"), program, {}, QStringLiteral("2026-12-05 00:00:00"));
        ASSERT_TRUE(rig.check());
        EXPECT_EQ(rig.programFile(), program);
    }
}

TEST(UpdateCheck, PlainHttpIsRefusedExceptOnThisMachine)
{
    Rig rig;
    TestContext other;
    other.ctx.vars = rig.ctx.vars;
    // Built on a separate context, the default address uses https.
    EXPECT_EQ(TInfoUnit(other.ctx, nullptr, {}, nullptr).AutoUpgraderPro1().InfoFileURL.scheme(), QStringLiteral("https"));
    // This host can never resolve, yet the message is about the address being insecure: plain http
    // to a host other than this machine is refused before any connection.
    rig.upgrader().InfoFileURL = QUrl(QStringLiteral("http://update.corvinasoft.invalid/corvinaupdate/AutoUpdater.inf"));
    ASSERT_TRUE(rig.check());
    EXPECT_EQ(rig.informed, QStringList{QStringLiteral("程序更新|") + UpgradeText::InsecureAddress()});
    EXPECT_EQ(rig.upgrader().LastOutcome(), TAutoUpgrader::TOutcome::Refused);
}

TEST(UpdateCheck, ASlowServerMeetsTheDeadlineAndTheProgressShowsFromTheStart)
{
    Rig rig;
    // This description is replaced at once by the dripping route on the same path; only the
    // program entry matters here.
    rig.publish(QStringLiteral("3.26"), "x");
    const QByteArray described = "[Update]\nApplication=" + kTitle.toUtf8() + "\n";
    // The body is about 40 bytes at one per 150 ms, which takes about 6 seconds, well past the
    // 1200 ms deadline set next.
    rig.server.serveDripping(kInfoPath, described, 150);
    rig.upgrader().DescriptionDeadlineMs = 1200;
    rig.info->N4Click();
    // The progress dialog exists and is visible right after the click, with a cancel button,
    // before any byte has arrived.
    QProgressDialog *p = rig.info->Dialogs().progressDialog();
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->labelText(), UpgradeText::Connecting());
    ASSERT_TRUE(p->findChild<QPushButton *>());
    EXPECT_EQ(p->findChild<QPushButton *>()->text(), QStringLiteral("取消"));
    // Choosing 检查更新 again meanwhile starts nothing new.
    rig.info->N4Click();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.server.requests(kInfoPath), 1);
    EXPECT_EQ(rig.informed, QStringList{QStringLiteral("程序更新|") + UpgradeText::TimedOut()});
    EXPECT_EQ(rig.info->Dialogs().progressDialog(), nullptr);

    // The automatic check shows nothing; asked for meanwhile, it shows itself and tells its end.
    rig.informed.clear();
    rig.ctx.vars.StartupShown = false;
    // With StartupShown false the check runs as the automatic one, so no dialog appears.
    rig.info->AutoCheck();
    EXPECT_TRUE(rig.upgrader().Busy());
    EXPECT_EQ(rig.info->Dialogs().progressDialog(), nullptr);
    rig.ctx.vars.StartupShown = true;
    // A click during the automatic check shows its dialog instead of starting a second check, and
    // the timeout is then reported.
    rig.info->N4Click();
    ASSERT_TRUE(rig.info->Dialogs().progressDialog());
    EXPECT_TRUE(rig.info->Dialogs().progressDialog()->isVisible());
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.informed, QStringList{QStringLiteral("程序更新|") + UpgradeText::TimedOut()});

    // 取消 while connecting ends the check without a word.
    rig.informed.clear();
    // A long deadline means that the cancel click, not the timeout, ends this check.
    rig.upgrader().DescriptionDeadlineMs = 60000;
    rig.info->N4Click();
    ASSERT_TRUE(rig.info->Dialogs().progressDialog());
    QTest::qWait(300);
    rig.info->Dialogs().progressDialog()->findChild<QPushButton *>()->click();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.upgrader().LastOutcome(), TAutoUpgrader::TOutcome::Cancelled);
    EXPECT_TRUE(rig.informed.isEmpty());
}

TEST(UpdateCheck, ACompressionBombIsAnInvalidFile)
{
    Rig rig;
    // "deflate" is a zlib stream: what qCompress makes, without its four-byte length.
    const QByteArray bomb = qCompress(QByteArray(64 * 1024 * 1024, ';'), 9).mid(4);
    rig.server.serveWithHeader(kInfoPath, bomb, "Content-Encoding: deflate");
    // Refused as an invalid file, so inflating stops short of the full 64 MiB.
    ASSERT_TRUE(rig.check());
    EXPECT_EQ(rig.informed, QStringList{QStringLiteral("程序更新|") + UpgradeText::InvalidFile()});
    EXPECT_EQ(rig.upgrader().LastOutcome(), TAutoUpgrader::TOutcome::Refused);
}

TEST(UpdateCheck, AFullDiskInstallsNothingAndSaysSo)
{
    // The test is skipped where SmallDisk cannot mount.
    SmallDisk disk(256);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    Rig rig;
    rig.upgrader().ProgramDir = disk.path();
    {
        QFile f(disk.path() + ProgramFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kOldProgram);
    }
    disk.fill();
    // 12 bytes times 10000 is 120000 bytes.
    const QByteArray program = QByteArray("new program ").repeated(10000);
    rig.publish(QStringLiteral("3.26"), program);
    rig.server.serve(kProgramPath, program);
    ASSERT_TRUE(rig.check());
    EXPECT_EQ(rig.informed, QStringList{QStringLiteral("程序更新|") + UpgradeText::DiskFull()});
    EXPECT_EQ(rig.upgrader().LastOutcome(), TAutoUpgrader::TOutcome::InstallFailed);
    QFile f(disk.path() + ProgramFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), kOldProgram);
    // Only the old program and the filler are left on the disk: no partial new file remains.
    EXPECT_EQ(disk.files(), (QStringList{ProgramFileName(), QStringLiteral("filler")}));
}

TEST(UpdateCheck, TwoFilesGoInTogetherOrNotAtAll)
{
    Rig rig;
    const QByteArray program = "new program 3.26";
    const QByteArray helper = "new helper 3.26";
    // Two files to replace; the description lists both with their sizes and hashes.
    rig.upgrader().InfoFile.Files = {ProgramFileName(), QStringLiteral("helper.dat")};
    TUpdateDescription d;
    d.Application = kTitle;
    d.Version = QStringLiteral("3.26");
    d.Date = QStringLiteral("2026-12-01 00:00:00");
    d.Expires = QStringLiteral("2026-12-31 00:00:00");
    d.Files.append({ProgramFileName(), program.size(), Sha256Of(program)});
    d.Files.append({QStringLiteral("helper.dat"), helper.size(), Sha256Of(helper)});
    rig.server.serve(kInfoPath, SignDescription(DescriptionBody(d), rig.sk));
    rig.server.serve(kProgramPath, program);
    rig.server.serve(QStringLiteral("/corvinaupdate/helper.dat"), helper);
    rig.answer = [](const QString &q) { return q.startsWith(QStringLiteral("发现新版本")); };

    // The second file's place is taken by a folder: the first, already in, goes back out.
    ASSERT_TRUE(QDir(rig.dir.path()).mkpath(QStringLiteral("helper.dat/busy")));
    ASSERT_TRUE(rig.check());
    ASSERT_EQ(rig.informed.size(), 1);
    EXPECT_TRUE(rig.informed[0].startsWith(QStringLiteral("程序更新|无法替换文件“helper.dat”")))
        << rig.informed[0].toStdString();
    EXPECT_TRUE(rig.informed[0].endsWith(QStringLiteral("程序未作改动。")));
    // the system's reason in Chinese as well
    EXPECT_FALSE(QString(rig.informed[0]).remove(QStringLiteral("helper.dat")).contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
        << rig.informed[0].toStdString();
    EXPECT_EQ(rig.programFile(), kOldProgram);
    EXPECT_TRUE(QFile::permissions(rig.dir.file(ProgramFileName())) & QFile::ExeOwner);
    EXPECT_EQ(rig.folderFiles(), QStringList{ProgramFileName()});
    // No helper.dat.new is left behind after the rollback.
    EXPECT_FALSE(QFile::exists(rig.dir.file(QStringLiteral("helper.dat.new"))));

    // With the way clear both go in.
    ASSERT_TRUE(QDir(rig.dir.file(QStringLiteral("helper.dat"))).removeRecursively());
    rig.informed.clear();
    ASSERT_TRUE(rig.check());
    EXPECT_TRUE(rig.informed.isEmpty()) << rig.informed.join('\n').toStdString();
    EXPECT_EQ(rig.programFile(), program);
    EXPECT_EQ(rig.dir.readFile(QStringLiteral("helper.dat")), helper);
}

// A package install (its marker in the program folder), whoever runs it, and a program
// folder nobody may write are updated by the system: a newer version is only announced.
TEST(UpdateCheck, APackageInstallOrAReadOnlyFolderOnlyAnnouncesANewerVersion)
{
    const QString announced = QStringLiteral("程序更新|") + UpgradeText::UseSystemUpdates(QStringLiteral("3.26"), QStringLiteral("3.25"));
    EXPECT_TRUE(announced.endsWith(QStringLiteral("请通过系统的软件更新安装新版本。")));
    {
        Rig rig;
        // An empty marker file in the program folder is enough to count as a package install.
        rig.dir.writeFile(DataFolder::PackageMarker, "");
        rig.publish(QStringLiteral("3.26"), "new program");
        rig.server.serve(kProgramPath, "new program");
        ASSERT_TRUE(rig.check());
        EXPECT_EQ(rig.informed, QStringList{announced});
        EXPECT_TRUE(rig.asked.isEmpty());
        // The program is never fetched, and no question is asked.
        EXPECT_EQ(rig.server.requests(kProgramPath), 0);
        EXPECT_EQ(rig.programFile(), kOldProgram);
        EXPECT_EQ(rig.upgrader().LastOutcome(), TAutoUpgrader::TOutcome::Announced);

        // The automatic check tells it too, once that day; no newer version stays as it was.
        rig.informed.clear();
        rig.ctx.vars.StartupShown = false;
        // The automatic check also announces the newer version.
        rig.info->AutoCheck();
        ASSERT_TRUE(rig.waitIdle());
        EXPECT_EQ(rig.informed, QStringList{announced});
        EXPECT_EQ(rig.server.requests(kProgramPath), 0);
        rig.ctx.vars.StartupShown = true;
        rig.informed.clear();
        // With the same version published, the menu check gives the usual up-to-date message.
        rig.publish(QStringLiteral("3.25"), "same");
        ASSERT_TRUE(rig.check());
        ASSERT_EQ(rig.informed.size(), 1);
        EXPECT_TRUE(rig.informed[0].contains(QStringLiteral("您使用的是最新版本")));
    }
    SmallDisk disk(256);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    Rig rig;
    rig.upgrader().ProgramDir = disk.path();
    {
        QFile f(disk.path() + ProgramFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kOldProgram);
    }
    // The program folder is made read-only, with no package marker, and gets the same announcement
    // as a package install.
    ASSERT_TRUE(disk.makeReadOnly());
    rig.publish(QStringLiteral("3.26"), "new program");
    rig.server.serve(kProgramPath, "new program");
    ASSERT_TRUE(rig.check());
    EXPECT_EQ(rig.informed, QStringList{announced});
    EXPECT_EQ(rig.server.requests(kProgramPath), 0);
}

// A description dated more than a day ahead of the clock would pin the newest seen date
// there and make every genuine later one look replayed: it is refused, and such a date
// pinned by an earlier version is forgotten.
TEST(UpdateCheck, ADescriptionDatedMoreThanADayAheadIsRefused)
{
    const QByteArray program = "new program 3.26";
    // The test's clock time in UTC; the dates ahead are measured from it.
    const QDateTime now = QDateTime(QDate(2026, 12, 11), QTime(8, 0)).toUTC();
    const QString seen = QStringLiteral("NewestSeenDate");
    // 25 hours ahead and a fixed 2030 date are both past the one-day bound.
    for (const QDateTime &ahead : {now.addSecs(25 * 3600), QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC)}) {
        Rig rig;
        rig.publish(QStringLiteral("3.26"), program, {}, DescriptionTimeText(ahead),
                    DescriptionTimeText(ahead.addDays(30)));
        rig.server.serve(kProgramPath, program);
        ASSERT_TRUE(rig.check());
        EXPECT_EQ(rig.informed, QStringList{QStringLiteral("程序更新|") + UpgradeText::FutureDate()});
        EXPECT_TRUE(rig.informed[0].contains(QStringLiteral("更新信息的日期不正确")));
        // NewestSeenDate stays unset, so a refused date leaves nothing stored.
        EXPECT_EQ(ReadMainConfig(rig.dir.path(), QStringLiteral("Update"), seen, {}), QString());
        EXPECT_EQ(rig.server.requests(kProgramPath), 0);
        EXPECT_EQ(rig.programFile(), kOldProgram);
    }
    {
        // 23 hours ahead is within the bound, so the install goes ahead.
        Rig rig; // within a day ahead: a clock a little behind
        rig.publish(QStringLiteral("3.26"), program, {}, DescriptionTimeText(now.addSecs(23 * 3600)),
                    DescriptionTimeText(now.addDays(30)));
        rig.server.serve(kProgramPath, program);
        ASSERT_TRUE(rig.check());
        EXPECT_EQ(rig.programFile(), program);
    }
    {
        Rig rig; // pinned in 2030 by an earlier version
        // The stored 2030 date would make the 2026-12-01 description look like a replay; it is
        // dropped and replaced by that description's date.
        WriteMainConfig(rig.dir.path(), QStringLiteral("Update"), seen, QStringLiteral("2030-01-01 00:00:00"));
        rig.publish(QStringLiteral("3.26"), program);
        rig.server.serve(kProgramPath, program);
        ASSERT_TRUE(rig.check());
        EXPECT_TRUE(rig.informed.isEmpty()) << rig.informed.join('\n').toStdString();
        EXPECT_EQ(rig.programFile(), program);
        EXPECT_EQ(ReadMainConfig(rig.dir.path(), QStringLiteral("Update"), seen, {}),
                  QStringLiteral("2026-12-01 00:00:00"));
    }
}

// Writing, syncing and checking a large program file takes seconds: the window stays
// alive meanwhile and the progress shows until the files are in.
TEST(UpdateCheck, TheFilesGoInOffTheUiThreadWithTheProgressShownUntilTheyAreIn)
{
    Rig rig;
    const QByteArray program = "new program 3.26";
    rig.publish(QStringLiteral("3.26"), program);
    rig.server.serve(kProgramPath, program);
    std::atomic<bool> entered{false};
    std::atomic<QThread *> on{nullptr};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The replace hook records the thread it runs on and blocks until released, so the test can
    // look at the state in the middle of the install.
    rig.upgrader().Replace = [&, released](const QList<TReplacement> &files, TReplaceError *e) {
        on = QThread::currentThread();
        entered = true;
        released.wait();
        return ReplaceFilesAtomically(files, e);
    };
    rig.info->N4Click();
    QElapsedTimer t;
    t.start();
    while (!entered && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(entered);
    // The replacement runs on another thread, not on the thread running the event loop.
    EXPECT_NE(on.load(), QThread::currentThread());
    EXPECT_TRUE(rig.upgrader().Busy());
    QProgressDialog *p = rig.info->Dialogs().progressDialog();
    ASSERT_TRUE(p);
    QTest::qWait(100); // the event loop goes on while the files go in
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->labelText(), UpgradeText::Installing());
    // While installing, the dialog has no cancel button.
    EXPECT_EQ(p->findChild<QPushButton *>(), nullptr); // not to be broken off
    EXPECT_EQ(rig.asked.size(), 1);
    EXPECT_EQ(rig.programFile(), kOldProgram);

    // Releasing the hook lets the replacement finish, after which the restart question follows.
    release.set_value();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.info->Dialogs().progressDialog(), nullptr);
    EXPECT_EQ(rig.programFile(), program);
    ASSERT_EQ(rig.asked.size(), 2);
    EXPECT_EQ(rig.asked[1], UpgradeText::AskRestart(QStringLiteral("3.26")));
    EXPECT_EQ(rig.upgrader().LastOutcome(), TAutoUpgrader::TOutcome::Installed);
}

int main(int argc, char **argv)
{
    // A QApplication must exist before any test creates widgets such as the progress dialog or the
    // main form.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
