#pragma once
// Messages between the program and its web host: a second process of the same
// program file that holds the web engine, so the engine's memory goes with it
// when no page is on screen. Each message is framed by its length. Neither side
// trusts the other's bytes: a frame over one of the limits below, or one that does
// not read whole, breaks the stream, and whoever receives it drops the sender.
#include <QByteArray>
#include <QVariantList>

namespace WebHost {

// The command-line switch that starts the program as the host, followed by the
// name of the program's local server and the program's process id. The host's
// secret comes on its standard input, where no other process can read it.
inline constexpr const char *Switch = "--web-host";

// Said in the host's first frame; the program refuses a host of another version.
inline constexpr qint64 Version = 2;

enum class TMsg : quint8 {
    // to the host; id names the view
    Create = 1,  // args: parent window id, width, height
    Destroy,     // the view is gone
    Navigate,    // args: address
    Refresh,
    SetSilent,   // args: bool
    MarginZero,  // args: request number
    Visible,     // args: bool (the view's place is on screen)
    Resize,      // args: width, height
    Grab,        // args: request number; answered by Still
    End,         // id 0: the program ends, and the host with it
    // to the program
    Hello = 31,       // id 0, the host's first frame; args: Version, the secret it was given
    NavigateComplete = 32,
    DocumentComplete, // args: bool topDocument
    NavigateError,
    MarginDone,       // args: request number, bool hadBody
    Still,            // args: request number, PNG bytes (empty when none)
    OpenAddress,      // args: address the user clicked in view id
};

struct TMessage {
    TMsg type = TMsg::Create;
    qint32 id = 0;
    QVariantList args;
};

// Big enough for a panel's picture, small enough that a broken peer cannot make
// the other side hold much.
inline constexpr quint32 MaxFrameBytes = 8 * 1024 * 1024;
// Lists within lists: the messages use one level; a little room, no recursion to crash on.
inline constexpr int MaxDepth = 4;
inline constexpr quint32 MaxListItems = 64;
// Addresses and other texts, in UTF-8.
inline constexpr quint32 MaxStringBytes = 64 * 1024;

// The frame for m; empty when m breaks a limit (the peer would drop the sender) or
// holds a value the protocol has no form for.
QByteArray Encode(const TMessage &m);

class TReader {
public:
    void Feed(const QByteArray &bytes);
    // The next whole message, in order; false when none is complete yet (or broken).
    bool Next(TMessage *out);
    // A frame over a limit or unreadable: nothing more is read from this stream.
    bool Broken() const { return m_broken; }

private:
    void breakStream();
    QByteArray m_buf;
    bool m_broken = false;
};

} // namespace WebHost
