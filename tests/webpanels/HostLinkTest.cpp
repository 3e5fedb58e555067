// The program's link to its web host, with a stand-in for the host process and a host
// (or an impostor) played on the real socket; and the protocol's limits against hostile
// frames.
#include "platform/Shell.h"
#include "support/TestSupport.h"
#include "support/Fakes.h"
#include "platform/desktop/SingleInstance.h"
#include "webpanels/host/HostLink.h"
#include "webpanels/host/WebHostProtocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace WebHost;

namespace {


// Runs the event loop in slices of at most 5 ms for the given time, so socket reads and timers get
// handled during waits that have no condition to poll.
void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}


// Records every message the link delivers to one attached browser and counts how often it reports
// the host lost.
struct View : IHostView {
    std::vector<TMessage> received;
    int lost = 0;
    // The id is stored as 0, because the tests check only type and arguments.
    void Receive(TMsg type, const QVariantList &args) override { received.push_back({type, 0, args}); }
    void HostLost() override { ++lost; }
};

// What the link did to the processes it started.
struct Processes {
    int starts = 0, terminates = 0, kills = 0, abandons = 0;
    QString program;
    QStringList args;
    QByteArray secret;
    // live points at the fake process now alive. A destructor clears it only while it still points
    // at that same object, so an older process ending cannot wipe a newer one's pointer.
    IHostProcess *live = nullptr;
};

class FakeProcess : public IHostProcess {
public:
    explicit FakeProcess(Processes *p) : m_p(p) { m_p->live = this; }
    ~FakeProcess() override
    {
        if (m_p->live == this)
            m_p->live = nullptr;
    }
    // Nothing is started; the program, arguments and secret are only recorded for the test to
    // inspect.
    void Start(const QString &program, const QStringList &args, const QByteArray &secret) override
    {
        ++m_p->starts;
        m_p->program = program;
        m_p->args = args;
        m_p->secret = secret;
    }
    void Terminate() override { ++m_p->terminates; }
    void Kill() override { ++m_p->kills; }
    void Abandon() override { ++m_p->abandons; }
    qint64 Pid() const override { return 4242; }

private:
    Processes *m_p;
};

// Plays the host (or whoever else) on the link's socket.
class Peer {
public:
    // Connects with a limit of 2 seconds. Each readyRead feeds the bytes to a TReader and drains
    // every complete message, so frames split across reads still arrive whole.
    explicit Peer(const QString &server)
    {
        m_socket.connectToServer(server);
        EXPECT_TRUE(m_socket.waitForConnected(2000));
        QObject::connect(&m_socket, &QLocalSocket::readyRead, [this] {
            m_reader.Feed(m_socket.readAll());
            TMessage m;
            while (m_reader.Next(&m))
                received.push_back(m);
        });
    }
    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }
    void send(const TMessage &m) { send(Encode(m)); }
    void hello(const QByteArray &secret, qint64 version = Version) { send({TMsg::Hello, 0, {version, secret}}); }
    // True once the link has closed or dropped this socket.
    bool closed() const { return m_socket.state() == QLocalSocket::UnconnectedState; }

    std::vector<TMessage> received;

private:
    QLocalSocket m_socket;
    TReader m_reader;
};

class HostLinkTest : public ::testing::Test {
protected:
    // The link starts FakeProcesses, puts its socket in the test's temporary folder and reads time
    // from the clock field, so tests move time forward by changing clock.
    HostLink::TOptions options(int connectLimitMs = 5000)
    {
        HostLink::TOptions o;
        o.program = QStringLiteral("/opt/corvina/CorvinaDesktop");
        o.socketFolder = m_dir.path();
        o.connectLimitMs = connectLimitMs;
        o.makeProcess = [this] { return std::make_unique<FakeProcess>(&procs); };
        o.nowMs = [this] { return clock; };
        return o;
    }
    // The socket name is the second argument the link gave the process; it is empty before any
    // start.
    QString server() const { return procs.args.value(1); }

    // A link whose host has connected and proved itself.
    std::unique_ptr<Peer> connectHost(HostLink &link)
    {
        auto host = std::make_unique<Peer>(server());
        // Says hello with the secret the link handed to the process, then waits until the link
        // reports itself connected.
        host->hello(procs.secret);
        EXPECT_TRUE(WaitFor([&] { return link.Connected(); }));
        return host;
    }

    QTemporaryDir m_dir;
    Processes procs;
    FakeShell shell;
    qint64 clock = 100000;
};

TEST_F(HostLinkTest, StartsOnDemandWithAnUnguessableSocketAndASecretOffTheCommandLine)
{
    HostLink link(options());
    // Building a link starts nothing. The first Attach starts one host, and the second reuses it.
    EXPECT_EQ(procs.starts, 0);
    View a, b;
    link.Attach(&a, &shell);
    link.Attach(&b, &shell);
    ASSERT_EQ(procs.starts, 1);
    EXPECT_EQ(procs.program, QStringLiteral("/opt/corvina/CorvinaDesktop"));
    ASSERT_EQ(procs.args.size(), 3);
    EXPECT_EQ(procs.args[0], QLatin1String(Switch));
    EXPECT_EQ(QFileInfo(server()).absolutePath(), QFileInfo(m_dir.path()).absoluteFilePath());
    EXPECT_EQ(procs.args[2], QString::number(QCoreApplication::applicationPid()));
    // The secret has at least 32 bytes and appears in none of the arguments, so it is passed only
    // through Start's separate parameter.
    EXPECT_GE(procs.secret.size(), 32);
    for (const QString &arg : procs.args)
        EXPECT_FALSE(arg.contains(QString::fromLatin1(procs.secret)));

    // Without a folder of its own the link meets its host in the user's private runtime
    // folder, under a new random name each time.
    const QString folder = SingleInstance::RuntimeFolder();
    ASSERT_FALSE(folder.isEmpty());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    // The runtime folder grants no permission bits to group or others.
    EXPECT_EQ(st.st_mode & 077, 0u);
    const QString one = NewSocketName(), two = NewSocketName();
    EXPECT_EQ(QFileInfo(one).absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_NE(one, two);
    // Each call gives a different name of at least 40 characters inside that folder.
    EXPECT_GE(QFileInfo(one).fileName().size(), 40);
}

TEST_F(HostLinkTest, MessagesWaitForTheHostThatProvesItselfAndImpostorsAreDropped)
{
    HostLink link(options());
    View view;
    const qint32 id = link.Attach(&view, &shell);
    // Both messages are sent before any host has connected, and they must reach the real host
    // later, in order, once it has proved itself.
    link.Send({TMsg::Create, id, {quint64(77), 300, 200}});
    link.Send({TMsg::Navigate, id, {QStringLiteral("https://example.com/")}});

    // Whoever connects first without the secret is cut off and learns nothing.
    Peer noSecret(server()), wrongSecret(server()), garbage(server());
    noSecret.send({TMsg::OpenAddress, id, {QStringLiteral("file:///etc/passwd")}});
    // This secret differs from the real one in its first byte only.
    wrongSecret.hello(QByteArray(procs.secret).replace(0, 1, "x"));
    garbage.send(QByteArray("\x00\x00\x00\x05hello", 9));
    EXPECT_TRUE(WaitFor([&] { return noSecret.closed() && wrongSecret.closed() && garbage.closed(); }));
    EXPECT_TRUE(noSecret.received.empty() && wrongSecret.received.empty() && garbage.received.empty());
    EXPECT_FALSE(link.Connected());
    // Rejected peers count as no failure, so they cannot push the link toward giving up.
    EXPECT_EQ(link.Failures(), 0);

    // The real host, its hello and first message in one write.
    Peer host(server());
    // The hello and a further frame come in one write, so the link must read past the hello within
    // a single read.
    host.send(Encode({TMsg::Hello, 0, {Version, procs.secret}}) + Encode({TMsg::NavigateComplete, id, {}}));
    // The host receives the queued Create and then Navigate, and the view receives the host's
    // NavigateComplete.
    ASSERT_TRUE(WaitFor([&] { return host.received.size() == 2 && !view.received.empty(); }));
    EXPECT_EQ(host.received[0].type, TMsg::Create);
    EXPECT_EQ(host.received[0].args.value(0).toULongLong(), 77u);
    EXPECT_EQ(host.received[1].type, TMsg::Navigate);
    EXPECT_EQ(view.received[0].type, TMsg::NavigateComplete);
    EXPECT_TRUE(shell.of(QStringLiteral("web")).isEmpty());

    // Later connections are not taken at all.
    QLocalSocket late;
    late.connectToServer(server());
    // Once a host is accepted, a later socket either fails to connect or gets nothing to read
    // within 300 ms.
    EXPECT_FALSE(late.waitForConnected(300) && late.waitForReadyRead(300));
}

TEST_F(HostLinkTest, AHostOfAnotherVersionIsRefusedAsAFailure)
{
    HostLink link(options());
    View view;
    link.Attach(&view, &shell);
    Peer host(server());
    host.hello(procs.secret, Version + 1);
    ASSERT_TRUE(WaitFor([&] { return view.lost == 1; }));
    // The refusal kills the process, counts one failure and tells each attached view the host is
    // lost.
    EXPECT_EQ(procs.kills, 1);
    EXPECT_EQ(link.Failures(), 1);
    EXPECT_FALSE(link.Connected());
    EXPECT_TRUE(WaitFor([&] { return host.closed(); }));
}

TEST_F(HostLinkTest, AHostThatDoesNotConnectInTimeFailsAndThreeFailuresGiveUp)
{
    // With a 200 ms connect limit and no peer connecting, each round ends with a kill and one more
    // failure.
    HostLink link(options(200));
    for (int round = 1; round <= 3; ++round) {
        View view;
        link.Attach(&view, &shell);
        ASSERT_EQ(procs.starts, round);
        EXPECT_FALSE(link.GaveUp());
        ASSERT_TRUE(WaitFor([&] { return view.lost == 1; }));
        EXPECT_EQ(procs.kills, round);
        EXPECT_EQ(link.Failures(), round);
    }
    // After three failures the link gives up, and further Attach calls start nothing.
    EXPECT_TRUE(link.GaveUp());
    View after;
    link.Attach(&after, &shell);
    EXPECT_EQ(procs.starts, 3) << "no fourth start once given up";

    // A host that ends by itself counts the same way.
    HostLink other(options());
    View view;
    other.Attach(&view, &shell);
    auto host = connectHost(other);
    ASSERT_TRUE(procs.live);
    // The fake's OnEnded is called directly, as if the host process had exited by itself.
    procs.live->OnEnded();
    EXPECT_EQ(view.lost, 1);
    EXPECT_EQ(other.Failures(), 1);
}

TEST_F(HostLinkTest, TheHostEndsAsSoonAsTheLastBrowserIsGivenBack)
{
    HostLink link(options());
    View a, b;
    const qint32 ia = link.Attach(&a, &shell);
    const qint32 ib = link.Attach(&b, &shell);
    auto host = connectHost(link);
    // Detaching one of two browsers leaves the host running.
    link.Detach(ia);
    spin(50);
    EXPECT_EQ(procs.terminates, 0);
    // given back and made anew in one go: the host stays
    link.Detach(ib);
    View c;
    link.Attach(&c, &shell);
    spin(50);
    EXPECT_EQ(procs.terminates, 0);
    EXPECT_TRUE(link.Connected());

    // 3 is the id that c got from the third Attach on this link. With no browser left, the host is
    // terminated within a second.
    link.Detach(3);
    ASSERT_TRUE(WaitFor([&] { return procs.terminates == 1; }, 1000));
    EXPECT_FALSE(link.Running());
    EXPECT_EQ(link.Failures(), 0) << "an idle end is no failure";
    EXPECT_TRUE(WaitFor([&] { return host->closed(); }));

    // the next browser starts a new host on a new socket
    const QString before = server();
    View d;
    link.Attach(&d, &shell);
    EXPECT_EQ(procs.starts, 2);
    // Each start gets a fresh socket name.
    EXPECT_NE(server(), before);
}

TEST_F(HostLinkTest, AtQuitTheHostIsToldToEndAndLeftToIt)
{
    HostLink link(options());
    View view;
    link.Attach(&view, &shell);
    auto host = connectHost(link);
    QElapsedTimer t;
    t.start();
    // Quit must return within 100 ms. It abandons the process instead of terminating or killing
    // it, sends End to the host and reports no loss to the views.
    link.Quit();
    EXPECT_LT(t.elapsed(), 100);
    EXPECT_EQ(procs.abandons, 1);
    EXPECT_EQ(procs.terminates + procs.kills, 0);
    EXPECT_EQ(view.lost, 0);
    ASSERT_TRUE(WaitFor([&] { return !host->received.empty(); }));
    EXPECT_EQ(host->received.back().type, TMsg::End);
    View late;
    link.Attach(&late, &shell);
    EXPECT_EQ(procs.starts, 1) << "nothing starts while the program ends";
}

// Addresses the host asks to open pass the same gate as a click in a panel of our own.
TEST_F(HostLinkTest, AddressesFromTheHostOpenOnlyAsWebAddressesOncePerRealClick)
{
    HostLink link(options());
    View a, b;
    const qint32 ia = link.Attach(&a, &shell);
    const qint32 ib = link.Attach(&b, &shell);
    auto host = connectHost(link);
    // Sends an OpenAddress for the given view, then spins 30 ms so the link has handled it before
    // the next step.
    auto ask = [&](qint32 id, const QString &address) {
        host->send({TMsg::OpenAddress, id, {address}});
        spin(30);
    };

    const struct {
        const char *address;
        bool opens;
    } cases[] = {
        {"file:///etc/passwd", false},
        {"ssh://example.com/", false},
        {"apt://evil", false},
        {"javascript:alert(1)", false},
        {"file:///tmp/evil.desktop", false},
        {"http://", false},
        {"http://example.com/a", true},
        {"HTTPS://example.com/b?q=1", true},
    };
    // no click: nothing at all
    for (const auto &c : cases)
        ask(ia, QString::fromLatin1(c.address));
    EXPECT_TRUE(shell.of(QStringLiteral("web")).isEmpty()) << shell.of(QStringLiteral("web")).join(' ').toStdString();

    // Each case gets one click, then its address, then a second https address, and exactly one
    // open must follow. An allowed address takes the click, while a refused one leaves the click
    // for the second address, so one click never opens two.
    for (const auto &c : cases) {
        shell.calls.clear();
        link.UserClicked(ia);
        ask(ia, QString::fromLatin1(c.address));
        ask(ia, QStringLiteral("https://example.com/second"));
        EXPECT_EQ(shell.of(QStringLiteral("web")).size(), 1) << c.address;
        const QStringList opened = shell.of(QStringLiteral("web"));
        if (!opened.isEmpty()) {
            if (c.opens)
                EXPECT_EQ(QUrl(opened[0]), QUrl(QString::fromLatin1(c.address))) << c.address;
            else
                EXPECT_EQ(opened[0], QStringLiteral("https://example.com/second")) << c.address;
        }
        link.UserClicked(ia); // whatever is left of the click
        clock += 5000;
    }

    shell.calls.clear();
    // a click in another view, or one too long ago, lets nothing out here
    link.UserClicked(ib);
    ask(ia, QStringLiteral("https://example.com/"));
    link.UserClicked(ia);
    clock += TOutsideLinkGate::ClickValidMs + 1;
    ask(ia, QStringLiteral("https://example.com/"));
    EXPECT_TRUE(shell.of(QStringLiteral("web")).isEmpty());
    EXPECT_TRUE(link.Connected());
}

// A frame over a limit from the host ends the host; the program goes on and may start
// another.
TEST_F(HostLinkTest, AnOversizedOrDeepFrameEndsTheHostNeverTheProgram)
{
    // The frame is a 4-byte big-endian length counting everything after it, a type byte, 4 zero
    // bytes of id, then lists of one item each, with an empty list innermost. For 100,000 levels
    // the body is 500,005 bytes.
    auto deep = [](int levels) {
        // levels nested lists, as the frame's arguments
        QByteArray body;
        for (int i = 0; i < levels; ++i)
            body += QByteArray("l\x00\x00\x00\x01", 5);
        body += QByteArray("l\x00\x00\x00\x00", 5);
        QByteArray frame(4, '\0');
        frame += char(TMsg::NavigateComplete);
        frame += QByteArray(4, '\0');
        frame += body;
        qToBigEndian(quint32(frame.size() - 4), frame.data());
        return frame;
    };
    // Writes the given size as the prefix whatever actually follows, so the declared size can
    // differ from the real length.
    auto header = [](quint32 size, const QByteArray &rest) {
        QByteArray frame(4, '\0');
        qToBigEndian(size, frame.data());
        return frame + rest;
    };
    const struct {
        const char *what;
        QByteArray frame;
    } cases[] = {
        {"a 9-byte frame asking for 4 GB", header(0xfffffff0u, QByteArray(5, 'x'))},
        {"a frame just over the limit", header(MaxFrameBytes + 1, {})},
        {"100,000 nested lists", deep(100000)},
        {"a list claiming 2^32-1 items", header(10, QByteArray("\x20\0\0\0\0l\xff\xff\xff\xff", 10))},
        {"a string claiming more than the frame",
         header(14, QByteArray("\x20\0\0\0\0l\0\0\0\x01s\x00\xff\xff", 14))},
    };
    auto link = std::make_unique<HostLink>(options());
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ++round;
        // Three failures make a link give up, so a fresh link is needed for the later cases.
        if (link->GaveUp())
            link = std::make_unique<HostLink>(options()); // failures count; a fresh link to go on
        View view;
        link->Attach(&view, &shell);
        auto host = connectHost(*link);
        host->send(c.frame);
        ASSERT_TRUE(WaitFor([&] { return view.lost == 1; }));
        // procs is shared by every link, so kills keep counting up across the replaced link.
        EXPECT_EQ(procs.kills, round);
        EXPECT_FALSE(link->Running());
    }
}

TEST(WebHostProtocol, MessagesReadBackAsWrittenWhateverTheChunks)
{
    const std::vector<TMessage> messages = {
        {TMsg::Create, 3, {quint64(0x7fffffff12345678ull), 640, 480}},
        {TMsg::Navigate, 4, {QStringLiteral("https://例子.cn/路径?q=天气")}},
        {TMsg::SetSilent, 4, {true}},
        {TMsg::Still, 9, {12, QByteArray(100000, '\x89')}},
        {TMsg::Hello, 0, {Version, QByteArray("secret")}},
        {TMsg::Resize, -1, {QVariantList{1, QVariantList{QVariantList{false}}}, QString()}},
        {TMsg::End, 0, {}},
    };
    QByteArray stream;
    for (const TMessage &m : messages) {
        const QByteArray frame = Encode(m);
        ASSERT_FALSE(frame.isEmpty());
        stream += frame;
    }
    // Sizes of 1, 7 and the whole stream check that the reader rebuilds the same messages however
    // the bytes are split.
    for (int chunk : {1, 7, int(stream.size())}) {
        TReader r;
        std::vector<TMessage> got;
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            r.Feed(stream.mid(at, chunk));
            TMessage m;
            while (r.Next(&m))
                got.push_back(m);
        }
        EXPECT_FALSE(r.Broken());
        ASSERT_EQ(got.size(), messages.size()) << chunk;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, messages[i].type);
            EXPECT_EQ(got[i].id, messages[i].id);
            EXPECT_EQ(QVariant(got[i].args).toString(), QVariant(messages[i].args).toString());
        }
        // The 64-bit value and the 100,000-byte array are also checked directly, since both must
        // survive unchanged.
        EXPECT_EQ(got[0].args[0].toULongLong(), 0x7fffffff12345678ull);
        EXPECT_EQ(got[3].args[1].toByteArray(), QByteArray(100000, '\x89'));
    }
}

TEST(WebHostProtocol, NothingOverALimitIsWrittenOrRead)
{
    QVariant nested = QVariantList{};
    for (int i = 0; i < MaxDepth; ++i)
        nested = QVariantList{nested};
    const std::vector<std::pair<const char *, TMessage>> refused = {
        {"too deep", {TMsg::Resize, 1, {nested}}},
        {"too many items", {TMsg::Resize, 1, QVariantList(MaxListItems + 1, 1)}},
        {"too long a text", {TMsg::Navigate, 1, {QString(MaxStringBytes + 1, QLatin1Char('a'))}}},
        {"too big a frame", {TMsg::Still, 1, {1, QByteArray(MaxFrameBytes, 'p')}}},
        {"a value with no form", {TMsg::Navigate, 1, {QUrl(QStringLiteral("https://x/"))}}},
    };
    for (const auto &[what, m] : refused)
        EXPECT_TRUE(Encode(m).isEmpty()) << what;

    // Broken frames break the stream; an incomplete one just waits.
    auto frame = [](const QByteArray &payload) {
        QByteArray f(4, '\0');
        qToBigEndian(quint32(payload.size()), f.data());
        return f + payload;
    };
    const std::vector<std::pair<const char *, QByteArray>> broken = {
        {"type 0", frame(QByteArray("\x00\0\0\0\0l\0\0\0\0", 10))},
        {"bytes after the arguments", frame(QByteArray("\x20\0\0\0\0l\0\0\0\0t", 11))},
        {"an unknown tag", frame(QByteArray("\x20\0\0\0\0l\0\0\0\x01?", 11))},
        {"text that is not UTF-8", frame(QByteArray("\x20\0\0\0\0l\0\0\0\x01s\0\0\0\x02\xff\xfe", 17))},
        {"text over the limit", frame(QByteArray("\x20\0\0\0\0l\0\0\0\x01s\x00\x01\x00\x01", 15)
                                      + QByteArray(65537, 'a'))},
        {"arguments not a list", frame(QByteArray("\x20\0\0\0\0t", 6))},
    };
    for (const auto &[what, bytes] : broken) {
        TReader r;
        r.Feed(bytes);
        TMessage m;
        EXPECT_FALSE(r.Next(&m)) << what;
        EXPECT_TRUE(r.Broken()) << what;
        // Once broken, the reader yields nothing more, even for a well-formed frame fed
        // afterwards.
        r.Feed(Encode({TMsg::End, 0, {}}));
        EXPECT_FALSE(r.Next(&m)) << what << ": nothing after a break";
    }
    TReader waiting;
    // The first 12 bytes of a valid frame are incomplete, not broken: Next returns false while the
    // reader keeps waiting for more.
    waiting.Feed(Encode({TMsg::Navigate, 1, {QStringLiteral("https://x/")}}).left(12));
    TMessage m;
    EXPECT_FALSE(waiting.Next(&m));
    EXPECT_FALSE(waiting.Broken());
}

} // namespace

int main(int argc, char **argv)
{
    // The local sockets and timers need a running Qt application object for their events.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
