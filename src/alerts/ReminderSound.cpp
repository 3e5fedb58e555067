#include "alerts/ReminderSound.h"

#include "alerts/AlertActions.h"
#include "platform/MediaPlayer.h"
#include "platform/Clock.h"

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QTimer>

namespace {
// The reminders sounding on each player, oldest first; the last one has the player.
QHash<IMediaPlayer *, QList<TReminderSound *>> &waiting()
{
    static QHash<IMediaPlayer *, QList<TReminderSound *>> w;
    return w;
}
} // namespace

TReminderSound::TReminderSound(IMediaPlayer *player, const IClock *clock, QObject *parent)
    : QObject(parent), m_player(player), m_clock(clock), m_timer(new QTimer(this))
{
    m_timer->setInterval(TickMs);
    connect(m_timer, &QTimer::timeout, this, &TReminderSound::Tick);
}

TReminderSound::~TReminderSound()
{
    Stop();
}

void TReminderSound::Start(const QString &file, bool repeat)
{
    Stop();
    if (!m_player)
        return;
    m_file = file;
    m_repeat = repeat;
    m_started = m_clock ? m_clock->now() : QDateTime::currentDateTime();
    m_cannotPlay = false;
    m_active = true;
    waiting()[m_player].append(this); // an older reminder still sounding waits behind this one
    m_timer->start();
    begin();
}

void TReminderSound::Stop()
{
    if (m_active)
        finish(true);
}

bool TReminderSound::isCurrent() const
{
    const auto it = waiting().constFind(m_player);
    return it != waiting().constEnd() && !it->isEmpty() && it->last() == this;
}

void TReminderSound::begin()
{
    m_begun = true;
    m_heard = false;
    if (!QFileInfo(m_file).isFile()) {
        fail();
        return;
    }
    Alerts::StartAlertSound(m_player, m_file);
    if (m_player->Mode() == IMediaPlayer::TMPModes::NotReady)
        fail();
}

void TReminderSound::Tick()
{
    if (!m_active)
        return;
    const QDateTime now = m_clock ? m_clock->now() : QDateTime::currentDateTime();
    const qint64 elapsed = m_started.secsTo(now);
    // A clock set back while it sounds also ends it: better quiet than ringing on for hours.
    if (elapsed < 0 || elapsed >= RepeatLimitSecs) {
        finish(true);
        return;
    }
    if (!isCurrent()) {
        m_begun = false; // a newer reminder has the player; start again once it is answered
        return;
    }
    if (!m_begun) {
        begin();
        return;
    }
    const IMediaPlayer::TMPModes mode = m_player->Mode();
    if (m_player->FileName() != m_file) {
        // The shutdown warning or a preview took the player; take it back once it is closed.
        if (mode == IMediaPlayer::TMPModes::NotReady)
            begin();
        return;
    }
    switch (mode) {
    case IMediaPlayer::TMPModes::NotReady:
        // Never heard since it was started: the sound cannot play. Heard before:
        // someone closed the player under it, so it starts again.
        if (m_heard)
            begin();
        else
            fail();
        break;
    case IMediaPlayer::TMPModes::Playing:
        m_heard = true;
        break;
    case IMediaPlayer::TMPModes::Stopped:
        m_heard = true;
        if (m_repeat)
            m_player->Play();
        else
            finish(false);
        break;
    case IMediaPlayer::TMPModes::Open:
        break; // still loading
    }
}

void TReminderSound::finish(bool closePlayer)
{
    const bool current = isCurrent();
    auto it = waiting().find(m_player);
    if (it != waiting().end()) {
        it->removeAll(this);
        if (it->isEmpty())
            waiting().erase(it);
    }
    if (closePlayer && current && m_begun && m_player->FileName() == m_file)
        m_player->Close();
    m_active = false;
    m_begun = false;
    m_timer->stop();
}

void TReminderSound::fail()
{
    finish(false);
    m_cannotPlay = true;
    emit cannotPlay();
}
