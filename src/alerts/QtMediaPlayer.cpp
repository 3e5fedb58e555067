#include "alerts/QtMediaPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

TMediaPlayer::TMediaPlayer(QObject *parent) : QObject(parent), m_release(new QTimer(this))
{
    m_release->setSingleShot(true);
    m_release->setInterval(ReleaseAfterMs);
    connect(m_release, &QTimer::timeout, this, &TMediaPlayer::release);
}

void TMediaPlayer::setReleaseAfter(int ms)
{
    m_release->setInterval(ms);
    idleChanged();
}

void TMediaPlayer::idleChanged()
{
    // counted from the end of the last sound; a replay or a new sound keeps the stack
    if (m_player && m_player->playbackState() != QMediaPlayer::PlayingState)
        m_release->start();
    else
        m_release->stop();
}

void TMediaPlayer::release()
{
    if (!m_player || m_player->playbackState() == QMediaPlayer::PlayingState)
        return;
    // Whoever holds the player now finds it not ready (a reminder then starts its sound again).
    m_player->disconnect(this);
    delete m_player;
    delete m_output;
    m_player = nullptr;
    m_output = nullptr;
    m_open = m_played = m_failed = false;
}

void TMediaPlayer::ensurePlayer()
{
    // The media backend (and its plugins) loads with the first player: made at the
    // first sound, not while the program starts.
    if (m_player)
        return;
    m_player = new QMediaPlayer(this);
    m_output = new QAudioOutput(this);
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this] { m_failed = true; });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &TMediaPlayer::idleChanged);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::InvalidMedia)
            m_failed = true;
    });
}

TMediaPlayer::~TMediaPlayer() = default;

void TMediaPlayer::Close()
{
    if (m_player) {
        m_player->stop();
        m_player->setSource(QUrl());
    }
    m_open = m_played = m_failed = false;
    idleChanged();
}

void TMediaPlayer::Open()
{
    m_played = false;
    ensurePlayer();
    // Without an audio device the backend "plays" into nothing and reports no error.
    // A device that came up after start-up (a sound server started late) is taken.
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    if (!outputs.isEmpty() && !outputs.contains(m_output->device()))
        m_output->setDevice(QMediaDevices::defaultAudioOutput());
    m_failed = outputs.isEmpty() || !QFileInfo(m_file).isFile();
    m_open = !m_failed;
    if (m_open)
        m_player->setSource(QUrl::fromLocalFile(QFileInfo(m_file).absoluteFilePath()));
}

void TMediaPlayer::Play()
{
    if (!m_open || m_failed)
        return;
    if (m_played) {
        // A replay loads the file again: rewound with setPosition(0), the backend reports
        // each play while after the second nothing more reaches the sound server.
        const QUrl source = m_player->source();
        m_player->setSource(QUrl());
        m_player->setSource(source);
    }
    m_played = true;
    m_player->play();
    idleChanged();
}

IMediaPlayer::TMPModes TMediaPlayer::Mode() const
{
    if (!m_open || m_failed || !m_player || m_player->error() != QMediaPlayer::NoError)
        return TMPModes::NotReady;
    if (m_player->playbackState() == QMediaPlayer::PlayingState)
        // While loading it is not yet known whether the file can be played at all.
        return m_player->mediaStatus() == QMediaPlayer::LoadingMedia ? TMPModes::Open : TMPModes::Playing;
    return m_played ? TMPModes::Stopped : TMPModes::Open;
}
