/*
 * Implements the recording behind the fakes: each call appends one text line to calls, and
 * CallLog's readers split each line at its first space into op and argument. FakeShell's Try calls
 * answer from its browser and programFailure fields. FakePlayer moves m_mode between NotReady,
 * Open, Playing and Stopped as it is called, and its fault field changes what Play and end do.
 */
#include "support/Fakes.h"

namespace {
// The text before the first space, or the whole line when it has no space.
QString opOf(const QString &line) { return line.section(QLatin1Char(' '), 0, 0); }
} // namespace

int CallLog::count(const QString &op) const
{
    int n = 0;
    for (const QString &c : calls)
        n += opOf(c) == op;
    return n;
}

QStringList CallLog::of(const QString &op) const
{
    QStringList out;
    for (const QString &c : calls)
        if (opOf(c) == op)
            out << c.section(QLatin1Char(' '), 1);
    return out;
}

QStringList CallLog::ops() const
{
    QStringList out;
    for (const QString &c : calls)
        out << opOf(c);
    return out;
}

void CallLog::record(const QString &op, const QString &argument)
{
    // A null argument records the bare op. An empty but non-null one records the op followed by a
    // space.
    calls << (argument.isNull() ? op : op + QLatin1Char(' ') + argument);
}

void FakeShell::OpenWebAddress(const QString &address) { record(QStringLiteral("web"), address); }

bool FakeShell::TryOpenWebAddress(const QString &address)
{
    // With no browser nothing is recorded and the call answers false.
    if (browser)
        record(QStringLiteral("web"), address);
    return browser;
}

void FakeShell::OpenMailAddress(const QString &address) { record(QStringLiteral("mail"), address); }

void FakeShell::StartProgram(const QString &file, const QString &showMode)
{
    record(QStringLiteral("start"), file + QLatin1Char(' ') + showMode);
}

QString FakeShell::TryStartProgram(const QString &file, const QString &showMode)
{
    // Recording through StartProgram gives both start calls the same line. An empty programFailure
    // means the program started.
    StartProgram(file, showMode);
    return programFailure;
}

void FakeShell::RunShutdownScript(const QString &programDir)
{
    record(QStringLiteral("shutdown"), programDir);
    // The hook runs after the line is recorded, so it sees the call already logged.
    if (onShutdown)
        onShutdown(programDir);
}

void FakePlayer::end()
{
    // Playing ends as Stopped. With AfterLoading, a player stuck in Open gives up to NotReady. Any
    // other mode is left as it is.
    if (m_mode == TMPModes::Playing)
        m_mode = TMPModes::Stopped;
    else if (fault == Fault::AfterLoading && m_mode == TMPModes::Open)
        m_mode = TMPModes::NotReady;
}

void FakePlayer::Close()
{
    record(QStringLiteral("Close"));
    m_mode = TMPModes::NotReady;
}

void FakePlayer::setFileName(const QString &file)
{
    m_file = file;
    record(QStringLiteral("File"), file);
}

void FakePlayer::Open()
{
    record(QStringLiteral("Open"));
    m_mode = TMPModes::Open;
}

void FakePlayer::Play()
{
    record(QStringLiteral("Play"), m_file);
    // The played file is logged as m_file holds it at this moment. OnPlay fails at once,
    // AfterLoading never leaves Open, and otherwise the player plays.
    m_mode = fault == Fault::OnPlay         ? TMPModes::NotReady
           : fault == Fault::AfterLoading ? TMPModes::Open
                                          : TMPModes::Playing;
}
