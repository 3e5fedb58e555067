#include "alerts/QtMediaPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

TMediaPlayer::TMediaPlayer(QObject *parent) : QObject(parent) {}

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
    m_played = true;
    m_player->setPosition(0);
    m_player->play();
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
