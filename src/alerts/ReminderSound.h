#pragma once
// The sound of one reminder window: started when the window opens and, while
// nobody has answered, played again each time it has ended, for at most five
// minutes. Several open reminders share one player; the newest one sounds, and
// when it is answered the next one waiting takes the player over again.
#include <QObject>
#include <QDateTime>
#include <QString>

class IClock;
class IMediaPlayer;
class QTimer;

class TReminderSound : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 RepeatLimitSecs = 5 * 60;
    static constexpr int TickMs = 500;

    TReminderSound(IMediaPlayer *player, const IClock *clock, QObject *parent = nullptr);
    ~TReminderSound() override;

    // Starts the file now; repeat false plays it once. A missing file cannot play.
    void Start(const QString &file, bool repeat);
    // The reminder was answered (or its window closed): silent at once, for good.
    void Stop();
    // Looks at the player: plays the sound again once it has ended, gives up after
    // the limit, notices a sound that cannot play. Its own timer calls it.
    void Tick();

    // Still looking after its sound (neither stopped, nor run out, nor failed).
    bool Active() const { return m_active; }
    // The sound could not be played (no file, no audio device, undecodable file).
    bool CannotPlay() const { return m_cannotPlay; }

signals:
    void cannotPlay();

private:
    bool isCurrent() const;
    void begin();
    void finish(bool closePlayer);
    void fail();

    IMediaPlayer *m_player;
    const IClock *m_clock;
    QTimer *m_timer;
    QString m_file;
    QDateTime m_started;
    bool m_repeat = true;
    bool m_active = false;
    bool m_begun = false; // this one started the player and nobody has taken it since
    bool m_heard = false; // the player played or finished the sound since it was begun
    bool m_cannotPlay = false;
};
