// The reminder sound as the user hears it: the real player against a PulseAudio daemon
// of the test's own (a null sink in a temporary runtime folder), recorded from the sink's
// monitor. Skipped, with the reason, where no daemon can start.
#include "alerts/QtMediaPlayer.h"
#include "alerts/ReminderSound.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr int Rate = 8000; // what the recorder asks for: mono, 16 bit

// A PulseAudio daemon with one null sink, and a recorder on its monitor.
class SoundServer {
public:
    SoundServer()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        const QString parec = QStandardPaths::findExecutable(QStringLiteral("parec"));
        if (daemon.isEmpty() || parec.isEmpty()) {
            m_why = "pulseaudio or parec is not installed (pulseaudio, pulseaudio-utils)";
            return;
        }
        m_socket = m_runtime.filePath(QStringLiteral("native"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("HOME"), m_runtime.path());
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_runtime.filePath(QStringLiteral("pulse")));
        env.insert(QStringLiteral("PULSE_STATE_PATH"), m_runtime.filePath(QStringLiteral("state")));
        m_daemon.setProcessEnvironment(env);
        m_daemon.setProcessChannelMode(QProcess::MergedChannels);
        m_daemon.start(daemon, {QStringLiteral("--daemonize=no"), QStringLiteral("-n"),
                                QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                                QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + m_socket,
                                QStringLiteral("--load=module-null-sink sink_name=reminders")});
        if (!m_daemon.waitForStarted(5000)) {
            m_why = "pulseaudio did not start: " + m_daemon.errorString().toStdString();
            return;
        }
        if (!WaitFor([&] { return QFile::exists(m_socket) || m_daemon.state() == QProcess::NotRunning; }, 10000)
            || m_daemon.state() == QProcess::NotRunning) {
            m_why = "pulseaudio ended at once: " + m_daemon.readAll().left(400).toStdString();
            return;
        }
        // this process plays into it, its recorder listens to it
        qputenv("PULSE_SERVER", ("unix:" + m_socket).toUtf8());
        env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + m_socket);
        m_recorder.setProcessEnvironment(env);
        m_recorder.setStandardOutputFile(m_runtime.filePath(QStringLiteral("rec.raw")));
        m_recorder.start(parec, {QStringLiteral("-d"), QStringLiteral("reminders.monitor"), QStringLiteral("--raw"),
                                 QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                                 QStringLiteral("--rate=%1").arg(Rate), QStringLiteral("--latency-msec=50")});
        if (!m_recorder.waitForStarted(5000)) {
            m_why = "parec did not start";
            return;
        }
        m_clock.start();
    }
    ~SoundServer()
    {
        for (QProcess *p : {&m_recorder, &m_daemon}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000)) {
                    p->kill();
                    p->waitForFinished(2000);
                }
            }
        }
    }
    bool up() const { return m_why.empty(); }
    const std::string &why() const { return m_why; }
    // Seconds since the recording began.
    double now() const { return m_clock.elapsed() / 1000.0; }
    // The recorded level (RMS, 0..1) of each quarter second so far.
    std::vector<double> levels() const
    {
        QFile f(m_runtime.filePath(QStringLiteral("rec.raw")));
        f.open(QIODevice::ReadOnly);
        const QByteArray d = f.readAll();
        const auto *s = reinterpret_cast<const qint16 *>(d.constData());
        const qsizetype n = d.size() / 2, step = Rate / 4;
        std::vector<double> out;
        for (qsizetype i = 0; i + step <= n; i += step) {
            double sum = 0;
            for (qsizetype k = i; k < i + step; ++k)
                sum += double(s[k]) * s[k];
            out.push_back(std::sqrt(sum / step) / 32768.0);
        }
        return out;
    }

private:
    QTemporaryDir m_runtime;
    QString m_socket;
    QProcess m_daemon, m_recorder;
    QElapsedTimer m_clock;
    std::string m_why;
};

void runFor(double seconds)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The loudest quarter second heard between from and to (seconds).
double loudest(const std::vector<double> &levels, double from, double to)
{
    double out = 0;
    for (size_t i = size_t(std::max(0.0, from) * 4); i < size_t(to * 4) && i < levels.size(); ++i)
        out = std::max(out, levels[i]);
    return out;
}

constexpr double Whisper = 0.01;

// The windows of that length between from and to in which nothing above a whisper was heard.
QStringList silentStretches(const std::vector<double> &levels, double from, double to, double window)
{
    QStringList out;
    for (double a = from; a + window <= to; a += window)
        if (loudest(levels, a, a + window) < Whisper)
            out << QStringLiteral("%1-%2 s").arg(a, 0, 'f', 1).arg(a + window, 0, 'f', 1);
    return out;
}

} // namespace

TEST(ReminderSoundHeard, RepeatsUntilAnsweredForTwoMinutesThenTheStackIsLetGo)
{
    SoundServer server;
    if (!server.up())
        GTEST_SKIP() << server.why();
    const QString file = QStringLiteral(CORVINA_ASSETS_DIR "/Music/defult.wav"); // 7.4 s, sound nearly throughout
    TMediaPlayer player;
    TReminderSound sound(&player, nullptr);
    const double begun = server.now();
    sound.Start(file, true);
    runFor(120);
    ASSERT_TRUE(sound.Active());
    EXPECT_FALSE(sound.CannotPlay());
    // every four seconds hold sound: each repeat reached the server (a repeat's gap is under 1 s)
    const std::vector<double> levels = server.levels();
    ASSERT_GE(levels.size(), size_t((begun + 118) * 4)) << "the recording stopped";
    const QStringList silent = silentStretches(levels, begun + 1, begun + 118, 4);
    EXPECT_TRUE(silent.isEmpty()) << "silent: " << silent.join(QStringLiteral(", ")).toStdString();

    // answered: silent at once, and the audio stack goes a while after
    player.setReleaseAfter(2000);
    sound.Stop();
    const double stopped = server.now();
    EXPECT_TRUE(player.holdsAudio());
    EXPECT_TRUE(WaitFor([&] { return !player.holdsAudio(); }, 6000));
    runFor(1);
    EXPECT_LT(loudest(server.levels(), stopped + 0.75, server.now() - 0.5), Whisper);

    // the next reminder brings it back
    const double again = server.now();
    sound.Start(file, true);
    runFor(5);
    EXPECT_TRUE(player.holdsAudio());
    EXPECT_TRUE(silentStretches(server.levels(), again + 1, again + 4.5, 3.5).isEmpty());
    sound.Stop();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
