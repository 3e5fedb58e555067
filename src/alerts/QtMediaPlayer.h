#pragma once
// The media player over Qt Multimedia. A file that is missing or cannot be
// played, or a machine without an audio device, leaves it silent: Mode then
// reports NotReady, so nothing replays it and a reminder can say it is silent.
// The audio stack (player, output, decoding pipeline) is made at the first sound and
// let go once nothing has sounded for a while, so a chime does not cost memory for good.
#include "platform/MediaPlayer.h"

#include <QObject>

class QAudioOutput;
class QMediaPlayer;
class QTimer;

class TMediaPlayer final : public QObject, public IMediaPlayer {
    Q_OBJECT
public:
    explicit TMediaPlayer(QObject *parent = nullptr);
    ~TMediaPlayer() override;

    void Close() override;
    void setFileName(const QString &file) override { m_file = file; }
    QString FileName() const override { return m_file; }
    void Open() override;
    void Play() override;
    TMPModes Mode() const override;

    static constexpr int ReleaseAfterMs = 60 * 1000;
    // How long the stack is kept after the last sound ended (tests shorten it).
    void setReleaseAfter(int ms);
    // Whether the audio stack is held now.
    bool holdsAudio() const { return m_player != nullptr; }

private:
    void ensurePlayer();
    void release();
    void idleChanged();
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    QTimer *m_release = nullptr;
    QString m_file;
    bool m_open = false;
    bool m_played = false;
    bool m_failed = false;
};
