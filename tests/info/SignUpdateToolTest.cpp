// The release tool's output is exactly what the program accepts.
#include "info/UpdateDescription.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Outcome of one run of the signing tool: the exit code, or -1 when the process did not end in a
// normal exit, and its standard output with surrounding whitespace trimmed so the printed hex key
// compares cleanly.
struct ToolRun {
    int code;
    QByteArray out;
};
// Starts the executable whose path the build passes in SIGN_UPDATE_TOOL, waits up to 60 seconds
// and reads all of its output at once; the arguments go through unchanged, so each call spells out
// the subcommand first.
ToolRun Tool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(SIGN_UPDATE_TOOL), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().trimmed()};
}
} // namespace

TEST(SignUpdateTool, SignsADescriptionTheProgramAccepts)
{
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("release.key"));
    const QString program = dir.filePath(QStringLiteral("CorvinaDesktop"));
    const QString inf = dir.filePath(QStringLiteral("AutoUpdater.inf"));
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("program bytes");
    }
    // keygen writes the secret key to the given path and prints the public key as hex on standard
    // output.
    const ToolRun keygen = Tool({QStringLiteral("keygen"), key});
    ASSERT_EQ(keygen.code, 0);
    // The secret key file must not be readable by group or others.
    EXPECT_EQ(QFile::permissions(key) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions{});
    EXPECT_NE(Tool({QStringLiteral("keygen"), key}).code, 0); // never overwrites a key
    const QByteArray publicKey = QByteArray::fromHex(keygen.out);
    // The decoded hex must give 32 bytes, the public key that ReadSignedDescription is handed
    // below; pubkey must print the same hex again from the key file alone.
    ASSERT_EQ(publicKey.size(), 32);
    EXPECT_EQ(Tool({QStringLiteral("pubkey"), key}).out, keygen.out);

    // The fixed --date makes the default expiry predictable: 2026-12-01 plus 30 days is
    // 2026-12-31.
    ASSERT_EQ(Tool({QStringLiteral("sign"), key, QStringLiteral("3.26"), inf, program, QStringLiteral("--date"),
                    QStringLiteral("2026-12-01 00:00:00")})
                  .code,
              0);
    QFile f(inf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Reading the output through the program's own parser with the keygen output ties the tool's
    // format and signature to what the program accepts.
    const TDescriptionResult r = ReadSignedDescription(f.readAll(), publicKey);
    ASSERT_EQ(r.check, EDescriptionCheck::Ok);
    EXPECT_EQ(r.description.Application, QStringLiteral("青雀日程助手"));
    EXPECT_EQ(r.description.Version, QStringLiteral("3.26"));
    EXPECT_EQ(r.description.Date, QStringLiteral("2026-12-01 00:00:00"));
    EXPECT_EQ(r.description.Expires, QStringLiteral("2026-12-31 00:00:00")); // 30 days unless told
    ASSERT_EQ(r.description.Files.size(), 1);
    EXPECT_EQ(r.description.Files[0].Name, QStringLiteral("CorvinaDesktop"));
    EXPECT_EQ(r.description.Files[0].Sha256, Sha256Of("program bytes"));

    // The arguments are those of the good run with only the version changed, so the refusal comes
    // from the version text alone.
    EXPECT_NE(Tool({QStringLiteral("sign"), key, QStringLiteral("3.x"), inf, program}).code, 0);

    // The expiry as a date or as days after the date; nonsense is refused.
    const struct {
        QStringList options;
        const char *expires; // null: refused
    } expiries[] = {
        {{QStringLiteral("--expires"), QStringLiteral("2027-01-15 12:00:00")}, "2027-01-15 12:00:00"},
        {{QStringLiteral("--valid-days"), QStringLiteral("7")}, "2026-12-08 00:00:00"},
        {{QStringLiteral("--expires"), QStringLiteral("2026-11-30 00:00:00")}, nullptr}, // before the date
        {{QStringLiteral("--valid-days"), QStringLiteral("0")}, nullptr},
        {{QStringLiteral("--expires"), QStringLiteral("soon")}, nullptr},
    };
    // Each case removes the output first, so a refused run is judged by the file's absence rather
    // than by a leftover; for example, --valid-days 7 from 2026-12-01 gives 2026-12-08.
    for (const auto &c : expiries) {
        QFile::remove(inf);
        const ToolRun run = Tool(QStringList{QStringLiteral("sign"), key, QStringLiteral("3.26"), inf, program,
                                             QStringLiteral("--date"), QStringLiteral("2026-12-01 00:00:00")}
                                 + c.options);
        if (!c.expires) {
            EXPECT_NE(run.code, 0) << c.options.join(' ').toStdString();
            EXPECT_FALSE(QFile::exists(inf));
            continue;
        }
        ASSERT_EQ(run.code, 0) << c.options.join(' ').toStdString();
        QFile g(inf);
        ASSERT_TRUE(g.open(QIODevice::ReadOnly));
        // The expected expiry is compared as text, in the description's own date format.
        EXPECT_EQ(ReadSignedDescription(g.readAll(), publicKey).description.Expires, QString::fromLatin1(c.expires));
    }
}

// Programs refuse a description dated more than a day ahead; the tool never makes one.
TEST(SignUpdateTool, RefusesADateMoreThanADayAhead)
{
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("release.key"));
    const QString program = dir.filePath(QStringLiteral("CorvinaDesktop"));
    const QString inf = dir.filePath(QStringLiteral("AutoUpdater.inf"));
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("program bytes");
    }
    ASSERT_EQ(Tool({QStringLiteral("keygen"), key}).code, 0);
    // The cases sit around the one-day bound: an hour behind and 23 hours ahead are signed, while
    // 25 hours ahead and a fixed 2030 date are refused.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const struct {
        QDateTime date;
        bool signs;
    } cases[] = {
        {now.addSecs(-3600), true},
        {now.addSecs(23 * 3600), true},
        {now.addSecs(25 * 3600), false},
        {QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC), false},
    };
    for (const auto &c : cases) {
        QFile::remove(inf);
        // DescriptionTimeText gives the date in the text form that --date is passed.
        const QString date = DescriptionTimeText(c.date);
        const ToolRun run = Tool({QStringLiteral("sign"), key, QStringLiteral("3.26"), inf, program,
                                  QStringLiteral("--date"), date});
        // The exit code and the output file must both agree with signs, so a refusal also writes
        // nothing.
        EXPECT_EQ(run.code == 0, c.signs) << date.toStdString();
        EXPECT_EQ(QFile::exists(inf), c.signs) << date.toStdString();
    }
}
