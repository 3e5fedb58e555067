#pragma once
// The fake shell and the fake media player every suite uses. Both record each call as
// one line of text, "<op>" or "<op> <argument>", in calls; CallLog reads them back.
#include "platform/MediaPlayer.h"
#include "platform/Shell.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct CallLog {
    QStringList calls;
    // How many calls of this op.
    int count(const QString &op) const;
    // The argument of each call of this op, in order.
    QStringList of(const QString &op) const;
    // The ops alone, arguments dropped, in order.
    QStringList ops() const;

protected:
    void record(const QString &op, const QString &argument = {});
};

// Starts nothing. The lines:
//   "web <address>"            OpenWebAddress, or TryOpenWebAddress when a browser takes it
//   "mail <address>"           OpenMailAddress
//   "start <file> <showMode>"  StartProgram or TryStartProgram
//   "shutdown <programDir>"    RunShutdownScript
struct FakeShell : IShell, CallLog {
    // false: no web browser takes an address (TryOpenWebAddress records nothing, says false).
    bool browser = true;
    // Not empty: no program starts, TryStartProgram says this reason (and records the line).
    QString programFailure;
    // Runs inside RunShutdownScript, after the line is recorded (to look at what was saved
    // before the script ran).
    std::function<void(const QString &programDir)> onShutdown;

    void OpenWebAddress(const QString &address) override;
    bool TryOpenWebAddress(const QString &address) override;
    void OpenMailAddress(const QString &address) override;
    void StartProgram(const QString &file, const QString &showMode) override;
    QString TryStartProgram(const QString &file, const QString &showMode) override;
    void RunShutdownScript(const QString &programDir) override;
};

// Plays nothing. The lines:
//   "Close"  "File <file>" (setFileName)  "Open"  "Play <file>" (the file set at that moment)
// Mode() follows the calls as the real player's does: NotReady at first and after Close,
// Open after Open, Playing after Play, Stopped once end() says the pass is over.
struct FakePlayer : IMediaPlayer, CallLog {
    enum class Fault {
        None,
        OnPlay,      // the file cannot play: NotReady as soon as it is asked to play
        AfterLoading // it loads and never plays (stays Open); end() gives up to NotReady
    };
    Fault fault = Fault::None;
    // Mode() answers this whatever the calls (a pass that never ends, a player that is
    // broken from the start); nullopt follows the calls again.
    std::optional<TMPModes> held;

    // The pass ends (or, for a file that cannot be decoded, loading gives up).
    void end();
    // The files played, in order.
    QStringList played() const { return of(QStringLiteral("Play")); }

    void Close() override;
    void setFileName(const QString &file) override;
    QString FileName() const override { return m_file; }
    void Open() override;
    void Play() override;
    TMPModes Mode() const override { return held ? *held : m_mode; }

private:
    QString m_file;
    TMPModes m_mode = TMPModes::NotReady;
};
