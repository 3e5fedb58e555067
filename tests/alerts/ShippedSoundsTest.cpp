// The sounds that ship (made by tools/make_sounds.sh) are long and loud enough.
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Wave {
    int rate = 0;
    int channels = 0;
    std::vector<double> samples; // first channel, -1..1
    double seconds() const { return rate ? double(samples.size()) / rate : 0; }
    // Highest level in dBFS over [from, to) seconds.
    double peakDb(double from = 0, double to = 1e9) const
    {
        const size_t a = size_t(std::max(0.0, from) * rate);
        const size_t b = std::min(samples.size(), size_t(std::max(0.0, to) * rate));
        double peak = 0;
        for (size_t i = a; i < b; ++i)
            peak = std::max(peak, std::abs(samples[i]));
        return peak > 0 ? 20 * std::log10(peak) : -200;
    }
};

// Reads a 16-bit PCM wave file; an empty Wave on anything else.
Wave readWave(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray d = f.readAll();
    if (d.size() < 12 || !d.startsWith("RIFF") || d.mid(8, 4) != "WAVE")
        return {};
    Wave w;
    int bits = 0;
    for (qsizetype pos = 12; pos + 8 <= d.size();) {
        const QByteArray id = d.mid(pos, 4);
        const qsizetype len = qFromLittleEndian<quint32>(d.constData() + pos + 4);
        const char *body = d.constData() + pos + 8;
        if (pos + 8 + len > d.size())
            return {};
        if (id == "fmt " && len >= 16) {
            if (qFromLittleEndian<quint16>(body) != 1)
                return {};
            w.channels = qFromLittleEndian<quint16>(body + 2);
            w.rate = int(qFromLittleEndian<quint32>(body + 4));
            bits = qFromLittleEndian<quint16>(body + 14);
        } else if (id == "data") {
            if (bits != 16 || w.channels < 1)
                return {};
            for (qsizetype i = 0; i + 2 * w.channels <= len; i += 2 * w.channels)
                w.samples.push_back(qFromLittleEndian<qint16>(body + i) / 32768.0);
            return w;
        }
        pos += 8 + len + (len & 1);
    }
    return {};
}

QString music(const char *rel) { return QStringLiteral(CORVINA_ASSETS_DIR "/Music/") + QLatin1String(rel); }

} // namespace

TEST(ShippedSounds, WavesAreLongAndLoudEnoughAndStartAtOnce)
{
    struct Case {
        const char *file;
        double minSeconds, maxSeconds;
        double minPeakDb, maxPeakDb;
    } cases[] = {
        // The reminder: long enough to be noticed, normalised to about -3 dBFS.
        {"defult.wav", 6.0, 12.0, -3.5, -2.5},
        {"Off.wav", 1.0, 5.0, -4.0, -1.0},
    };
    for (const Case &c : cases) {
        const Wave w = readWave(music(c.file));
        ASSERT_GT(w.rate, 0) << c.file;
        EXPECT_GE(w.seconds(), c.minSeconds) << c.file;
        EXPECT_LE(w.seconds(), c.maxSeconds) << c.file;
        const double peak = w.peakDb();
        EXPECT_GE(peak, c.minPeakDb) << c.file;
        EXPECT_LE(peak, c.maxPeakDb) << c.file;
        // A clear attack: within 60 ms of its start it is within 6 dB of its peak.
        EXPECT_GE(w.peakDb(0, 0.06), peak - 6) << c.file;
    }
}

TEST(ShippedSounds, EveryHourHasItsChime)
{
    for (int h = 0; h < 24; ++h) {
        const QFileInfo f(music("Time/") + QString::number(h) + QStringLiteral(".mp3"));
        EXPECT_TRUE(f.isFile()) << h;
        EXPECT_GT(f.size(), 4096) << h;
    }
}
