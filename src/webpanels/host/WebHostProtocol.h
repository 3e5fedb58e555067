#pragma once
// Messages between the program and its web host: a second process of the same
// program file that holds the web engine, so the engine's memory goes with it
// when no page is on screen. Each message is framed by its length; a stream that
// breaks the framing is dropped whole.
#include <QByteArray>
#include <QVariantList>

namespace WebHost {

// The command-line switch that starts the program as the host, followed by the
// name of the program's local server.
inline constexpr const char *Switch = "--web-host";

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
    // to the program
    NavigateComplete = 32,
    DocumentComplete, // args: bool topDocument
    NavigateError,
    MarginDone,       // args: request number, bool hadBody
    Still,            // args: request number, PNG bytes (empty when none)
    OpenAddress,      // args: address the user clicked (id 0)
};

struct TMessage {
    TMsg type = TMsg::Create;
    qint32 id = 0;
    QVariantList args;
};

// Big enough for a panel's picture, small enough that a broken peer cannot make
// the other side hold much.
inline constexpr quint32 MaxFrameBytes = 8 * 1024 * 1024;

QByteArray Encode(const TMessage &m);

class TReader {
public:
    void Feed(const QByteArray &bytes);
    // The next whole message, in order; false when none is complete yet (or broken).
    bool Next(TMessage *out);
    // A frame too large or unreadable: nothing more is read from this stream.
    bool Broken() const { return m_broken; }

private:
    QByteArray m_buf;
    bool m_broken = false;
};

} // namespace WebHost
