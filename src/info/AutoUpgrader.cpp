/*
 * Drives a self-update as one asynchronous chain. CheckUpdate fetches the description under a
 * deadline, and InfoFetched checks its signature, application, freshness and version. FetchNext
 * and FileFetched then download the listed files one at a time, checking each one's size and
 * SHA-256 against its signed entry. InstallAll hands all the checked files to Replace on a worker
 * thread, whose result comes back through a queued call on m_context to InstallEnded. Every path
 * ends in Finish, which stops the deadline, closes any progress, records the outcome and clears
 * m_busy; m_automatic decides whether failures are told.
 */
#include "info/AutoUpgrader.h"

#include "info/FileReplace.h"
#include "info/UpdateDescription.h"
#include "config/DataFolder.h"
#include "config/MainConfig.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QFileInfo>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <memory>

namespace UpgradeText {
QString AskUpgrade(const QString &remote, const QString &local)
{
    return QStringLiteral("发现新版本：%1（本机版本：%2）。\n是否现在下载并更新？").arg(remote, local);
}
QString ConnectionLost()
{
    return QStringLiteral("与更新服务器的连接中断，更新未完成，程序未作改动。");
}
QString HostUnreachable()
{
    return QStringLiteral("无法连接到更新服务器，请检查网络连接后重试。");
}
QString ServerError(int httpStatus)
{
    return QStringLiteral("更新服务器返回错误（%1），请稍后重试。").arg(httpStatus);
}
QString BadSignature()
{
    return QStringLiteral("更新信息的数字签名无效，已拒绝本次更新，程序未作改动。");
}
QString Malformed()
{
    return QStringLiteral("更新信息的格式无法识别，已拒绝本次更新，程序未作改动。");
}
QString WrongApplication()
{
    return QStringLiteral("更新信息不属于本程序，已拒绝本次更新，程序未作改动。");
}
QString Tampered(const QString &file)
{
    return QStringLiteral("下载的文件“%1”未通过校验，可能已被篡改，已拒绝本次更新，程序未作改动。").arg(file);
}
QString InstallFailed(const QString &file, const QString &reason)
{
    return QStringLiteral("无法替换文件“%1”（%2），程序未作改动。").arg(file, reason);
}
QString InstallHalfDone(const QString &file, const QString &reason)
{
    return QStringLiteral("无法替换文件“%1”（%2），已替换的文件也未能全部恢复，请重新安装本程序。").arg(file, reason);
}
QString DiskFull()
{
    return QStringLiteral("磁盘空间不足，更新未安装");
}
QString TimedOut()
{
    return QStringLiteral("连接更新服务器超时");
}
QString InvalidFile()
{
    return QStringLiteral("更新文件无效，已拒绝本次更新，程序未作改动。");
}
QString InsecureAddress()
{
    return QStringLiteral("更新地址不是安全的 https 地址，已拒绝检查更新。");
}
QString Expired()
{
    return QStringLiteral("服务器上的更新信息已过期，已拒绝本次更新，程序未作改动。");
}
QString Replayed()
{
    return QStringLiteral("服务器上的更新信息比本机已见过的更旧，可能是被重放的旧信息，已拒绝本次更新，程序未作改动。");
}
QString Connecting()
{
    return QStringLiteral("正在连接更新服务器…");
}
QString Downloading(const QString &file)
{
    return QStringLiteral("正在下载 %1 …").arg(file);
}
QString AskRestart(const QString &version)
{
    return QStringLiteral("程序已更新到 %1 版，重新启动后生效。\n是否立即重新启动？").arg(version);
}
QString FutureDate()
{
    return QStringLiteral("更新信息的日期不正确，已拒绝本次更新，程序未作改动。");
}
QString Installing()
{
    return QStringLiteral("正在安装新版本…");
}
QString UseSystemUpdates(const QString &remote, const QString &local)
{
    return QStringLiteral("发现新版本：%1（本机版本：%2）。\n请通过系统的软件更新安装新版本。").arg(remote, local);
}
} // namespace UpgradeText

// Replace defaults to ReplaceFilesAtomically and can be swapped. m_context is created on the
// constructing thread, so calls queued to it run on that thread's event loop.
TAutoUpgrader::TAutoUpgrader(IUpdateTransport &transport, IUpgradeUi &ui, QByteArray publicKey)
    : Replace(ReplaceFilesAtomically), m_transport(transport), m_ui(ui), m_publicKey(std::move(publicKey)),
      m_context(new QObject)
{
}

// The worker is joined before m_context is deleted, so its queued call is already posted and is
// then discarded with m_context; InstallEnded never runs on a destroyed upgrader.
TAutoUpgrader::~TAutoUpgrader()
{
    // A replacement once begun is finished: never a half-swapped program folder.
    if (m_installer.joinable())
        m_installer.join();
    delete m_context; // drops the end's call still queued
    delete m_deadline;
}

// The marker wins over write access: a writable folder holding the package marker still returns
// false.
bool TAutoUpgrader::UpdatesItself() const
{
    if (QFileInfo::exists(ProgramDir + DataFolder::PackageMarker))
        return false; // the package manager's files, even for root
    return DataFolder::IsWritable(ProgramDir);
}

namespace {
// Only an address no network in between can reach may do without TLS.
bool IsSecureAddress(const QUrl &url)
{
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return true;
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return false;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("::1"))
        return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    bool numeric = parts.size() == 4;
    for (const QString &p : parts) {
        bool ok = false;
        numeric = numeric && p.toUInt(&ok) <= 255 && ok;
    }
    return numeric && parts[0] == QLatin1String("127");
}
// This section and key in the main config hold the newest description date this installation has
// accepted.
const QString kUpdateSection = QStringLiteral("Update");
const QString kSeenKey = QStringLiteral("NewestSeenDate");
} // namespace

// The injected clock makes expiry testable; the result is converted to UTC to compare with the
// description's times.
QDateTime TAutoUpgrader::NowUtc() const
{
    return (Clock ? Clock->now() : QDateTime::currentDateTime()).toUTC();
}

// The timer and its connection are made once. Each start clears m_timedOut, and a timeout sets the
// flag before aborting, so the Aborted result can be told apart from a user's cancel.
void TAutoUpgrader::StartDeadline(int ms)
{
    if (!m_deadline) {
        m_deadline = new QTimer;
        m_deadline->setSingleShot(true);
        QObject::connect(m_deadline, &QTimer::timeout, [this] {
            m_timedOut = true;
            m_transport.Abort();
        });
    }
    m_timedOut = false;
    m_deadline->start(ms);
}

// Aborted without the flag is a cancel and is left to the caller; only a deadline abort is
// finished here as NetworkFailed.
bool TAutoUpgrader::TimedOutNow(const TFetchResult &r)
{
    if (r.status != TFetchResult::Aborted || !m_timedOut)
        return false;
    EndProgressIfShown();
    if (!m_automatic)
        Message(UpgradeText::TimedOut());
    Finish(TOutcome::NetworkFailed);
    return true;
}

// Keeps every BeginProgress matched by exactly one EndProgress.
void TAutoUpgrader::EndProgressIfShown()
{
    if (m_progressShown) {
        m_ui.EndProgress();
        m_progressShown = false;
    }
}

// An empty m_expected means the description is still being fetched. Once files are expected,
// InfoFetched has already cleared m_automatic, so nothing more happens here.
void TAutoUpgrader::MakeInteractive()
{
    if (!m_busy || !m_automatic)
        return;
    m_automatic = false;
    if (!m_progressShown && m_expected.isEmpty()) { // still fetching the description
        m_progressShown = true;
        m_ui.BeginProgress(InfoFile.UpgradeMsg, UpgradeText::Connecting(), [this] { m_transport.Abort(); });
    }
}

void TAutoUpgrader::CheckUpdate(bool automatic)
{
    if (m_busy)
        return;
    // m_busy is set before the address check, so the refusal path's Finish clears it like any
    // other.
    m_busy = true;
    m_automatic = automatic;
    m_outcome = TOutcome::None;
    m_remoteVersion.clear();
    m_remoteDate.clear();
    m_downloaded.clear();
    m_expected.clear();
    m_next = 0;
    if (!IsSecureAddress(InfoFileURL)) {
        if (!m_automatic)
            Message(UpgradeText::InsecureAddress());
        return Finish(TOutcome::Refused);
    }
    // Seen from the first moment, and cancellable: a slow server never looks like nothing.
    if (!m_automatic) {
        m_progressShown = true;
        m_ui.BeginProgress(InfoFile.UpgradeMsg, UpgradeText::Connecting(), [this] { m_transport.Abort(); });
    }
    // This deadline covers the description only; FetchNext starts a separate one for the
    // downloads.
    StartDeadline(DescriptionDeadlineMs);
    // A description file is a few hundred bytes; an endless one is not read to the end.
    constexpr qint64 kMaxDescription = 64 * 1024;
    // The flag is shared by both callbacks, so Abort is called only once, and done reports a
    // refusal rather than a cancel.
    auto oversize = std::make_shared<bool>(false);
    m_transport.Get(
        InfoFileURL,
        [this, oversize](qint64 received, qint64 total) {
            // Example: an announced total of 100000 exceeds 65536 and stops the fetch before any
            // body is read.
            if ((received > kMaxDescription || total > kMaxDescription) && !*oversize) {
                *oversize = true;
                m_transport.Abort();
            }
        },
        [this, oversize](const TFetchResult &r) {
            // The deadline is stopped first, so it cannot abort a request that starts later;
            // TimedOutNow still sees m_timedOut if it already fired.
            if (m_deadline)
                m_deadline->stop();
            EndProgressIfShown();
            if (TimedOutNow(r))
                return;
            if (*oversize) {
                if (!m_automatic)
                    Message(UpgradeText::InvalidFile());
                return Finish(TOutcome::Refused);
            }
            InfoFetched(r);
        });
}

void TAutoUpgrader::Message(const QString &text)
{
    // The title falls back to ApplicationTitle when UpgradeMsg is empty.
    m_ui.ShowMessage(InfoFile.UpgradeMsg.isEmpty() ? ApplicationTitle : InfoFile.UpgradeMsg, text);
}

// The bodies are dropped and m_busy is cleared before OnFinished, so the handler may start a new
// check.
void TAutoUpgrader::Finish(TOutcome outcome)
{
    if (m_deadline)
        m_deadline->stop();
    EndProgressIfShown();
    m_outcome = outcome;
    m_downloaded.clear();
    m_busy = false;
    if (OnFinished)
        OnFinished();
}

// Returns whether r is a network failure. An automatic check shows nothing. An interactive one
// shows its message, except that HostUnreachable and ConnectionLost depend on the ShowMessages
// bits, yet still return true. Ok, NotFound and Aborted return false.
bool TAutoUpgrader::ReportNetworkFailure(const TFetchResult &r)
{
    if (m_automatic) // tried again at the next start
        return r.status == TFetchResult::HostUnreachable || r.status == TFetchResult::ConnectionLost
            || r.status == TFetchResult::ServerError || r.status == TFetchResult::Invalid;
    switch (r.status) {
    case TFetchResult::Invalid:
        Message(UpgradeText::InvalidFile());
        return true;
    case TFetchResult::HostUnreachable:
        if (ShowMessages & mHostUnreachable)
            Message(UpgradeText::HostUnreachable());
        return true;
    case TFetchResult::ConnectionLost:
        if (ShowMessages & mConnLost)
            Message(UpgradeText::ConnectionLost());
        return true;
    case TFetchResult::ServerError:
        Message(UpgradeText::ServerError(r.httpStatus));
        return true;
    default:
        return false;
    }
}

QUrl TAutoUpgrader::FileUrl(const QString &name) const
{
    // The whole name is percent-encoded, "/" included, so it stays one relative segment: "a b.bin"
    // becomes "a%20b.bin" and replaces the last segment of InfoFileURL.
    return InfoFileURL.resolved(QUrl(QString::fromLatin1(QUrl::toPercentEncoding(name))));
}

bool TAutoUpgrader::IsNewer() const
{
    // An unparsable remote date is never newer; an unparsable local date counts as older than any
    // valid remote one.
    if (VersionControl == byDate) {
        const auto fmt = QStringLiteral("yyyy-MM-dd HH:mm:ss");
        const QDateTime remote = QDateTime::fromString(m_remoteDate, fmt);
        const QDateTime local = QDateTime::fromString(VersionDate, fmt);
        return remote.isValid() && (!local.isValid() || remote > local);
    }
    return CompareVersionNumbers(m_remoteVersion, VersionNumber) > 0;
}

void TAutoUpgrader::InfoFetched(const TFetchResult &r)
{
    if (r.status == TFetchResult::NotFound) {
        if (OnNoInfoFile && !m_automatic)
            OnNoInfoFile();
        return Finish(TOutcome::NoInfoFile);
    }
    if (r.status == TFetchResult::Aborted)
        return Finish(TOutcome::Cancelled);
    // Invalid is taken before ReportNetworkFailure, so it ends as Refused rather than
    // NetworkFailed.
    if (r.status == TFetchResult::Invalid) {
        if (!m_automatic)
            Message(UpgradeText::InvalidFile());
        return Finish(TOutcome::Refused);
    }
    if (ReportNetworkFailure(r))
        return Finish(TOutcome::NetworkFailed);

    // Nothing in the file is believed before its signature is; an automatic check keeps
    // its refusals to itself as well: the user asked for nothing.
    const auto refuse = [this](const QString &text) {
        if (!m_automatic)
            Message(text);
        Finish(TOutcome::Refused);
    };
    const TDescriptionResult checked = ReadSignedDescription(r.body, m_publicKey);
    // An unsigned description and a bad signature get the same message.
    if (checked.check == EDescriptionCheck::Unsigned || checked.check == EDescriptionCheck::BadSignature)
        return refuse(UpgradeText::BadSignature());
    if (checked.check != EDescriptionCheck::Ok)
        return refuse(UpgradeText::Malformed());
    const TUpdateDescription &d = checked.description;
    if (d.Application != ApplicationTitle)
        return refuse(UpgradeText::WrongApplication());
    // CheckFreshness has already told the user and called Finish when it refuses.
    if (!CheckFreshness(d))
        return;
    m_remoteVersion = d.Version;
    m_remoteDate = d.Date;
    if (!IsNewer()) {
        if (OnNoUpdateAvailable && !m_automatic)
            OnNoUpdateAvailable();
        return Finish(TOutcome::NoUpdate);
    }
    // Only files named in InfoFile.Files are fetched, in that order, and each needs a signed size
    // and hash.
    for (const QString &name : InfoFile.Files) {
        const TUpdateFileEntry *e = d.file(name);
        if (!e) // a listed file the vendor did not sign for cannot be checked, so it is not taken
            return refuse(UpgradeText::Malformed());
        m_expected.append({name, {e->Size, e->Sha256}});
    }
    if (m_expected.isEmpty())
        return refuse(UpgradeText::Malformed());
    if (!UpdatesItself()) {
        // Told even by the automatic check, and nothing is fetched: the system's own
        // updates bring it.
        Message(UpgradeText::UseSystemUpdates(m_remoteVersion, VersionNumber));
        return Finish(TOutcome::Announced);
    }
    // Without the mAskUpgrade bit, the download goes ahead unasked, even for an automatic check.
    if ((ShowMessages & mAskUpgrade)
        && !m_ui.AskYesNo(InfoFile.UpgradeMsg, UpgradeText::AskUpgrade(m_remoteVersion, VersionNumber)))
        return Finish(TOutcome::Declined);
    m_automatic = false; // from here on the user asked for it, and hears how it goes
    FetchNext();
}

// Returns false only after it has itself finished the check as Refused.
bool TAutoUpgrader::CheckFreshness(const TUpdateDescription &d)
{
    // A genuine description replayed later (an old version, a withdrawn one) carries its
    // own date: too old, or older than one this installation has seen, it is not believed.
    const QDateTime date = DescriptionTime(d.Date);
    const QDateTime expires = DescriptionTime(d.Expires);
    const QDateTime now = NowUtc();
    // Allowing a day for a wrong clock on either side. A date beyond it would pin the
    // newest seen date in the future and refuse every genuine later description.
    const QDateTime latest = now.addDays(1);
    QDateTime seen = DescriptionTime(ReadMainConfig(settingsDir(), kUpdateSection, kSeenKey, {}));
    if (seen.isValid() && seen > latest)
        seen = QDateTime(); // pinned there by an earlier version that believed such a date
    QString why;
    // The checks run in order. For example, a date 30 hours ahead of now exceeds latest and gives
    // FutureDate, while an expiry equal to now counts as expired.
    if (!date.isValid() || !expires.isValid())
        why = UpgradeText::Malformed();
    else if (date > latest)
        why = UpgradeText::FutureDate();
    else if (expires <= now)
        why = UpgradeText::Expired();
    else if (seen.isValid() && date < seen)
        why = UpgradeText::Replayed();
    if (!why.isEmpty()) {
        if (!m_automatic)
            Message(why);
        Finish(TOutcome::Refused);
        return false;
    }
    // The stored date only moves forward. It is written before the version comparison, so a
    // description with no newer version also advances it.
    if (!seen.isValid() || date > seen)
        WriteMainConfig(settingsDir(), kUpdateSection, kSeenKey, DescriptionTimeText(date));
    return true;
}

// Each completed file calls back into this method; m_next indexes m_expected until every file is
// in.
void TAutoUpgrader::FetchNext()
{
    if (m_next >= m_expected.size())
        return InstallAll();
    const QString name = m_expected[m_next].first;
    const qint64 size = m_expected[m_next].second.first;
    if (!m_progressShown) {
        m_progressShown = true;
        m_ui.BeginProgress(InfoFile.UpgradeMsg, UpgradeText::Downloading(name), [this] { m_transport.Abort(); });
    }
    // Started only for the first file, so one deadline spans all the downloads.
    if (m_next == 0)
        StartDeadline(DownloadDeadlineMs);
    auto oversize = std::make_shared<bool>(false);
    m_transport.Get(
        FileUrl(name),
        [this, size, oversize](qint64 received, qint64 total) {
            // More than the signed size can only be a wrong file: stop fetching it.
            if (received > size || total > size) {
                if (!*oversize) {
                    *oversize = true;
                    m_transport.Abort();
                }
                return;
            }
            // Progress is reported against the signed size, not the server's total.
            m_ui.SetProgress(received, size);
        },
        [this, oversize](const TFetchResult &r) {
            if (TimedOutNow(r))
                return;
            if (*oversize) {
                Message(UpgradeText::Tampered(m_expected[m_next].first));
                return Finish(TOutcome::Refused);
            }
            FileFetched(r);
        });
}

void TAutoUpgrader::FileFetched(const TFetchResult &r)
{
    const QString name = m_expected[m_next].first;
    if (r.status == TFetchResult::NotFound) {
        EndProgressIfShown();
        if (OnLostFile)
            OnLostFile();
        return Finish(TOutcome::LostFile);
    }
    // Finish closes the progress for a cancel.
    if (r.status == TFetchResult::Aborted)
        return Finish(TOutcome::Cancelled);
    if (r.status != TFetchResult::Ok) {
        EndProgressIfShown();
        ReportNetworkFailure(r);
        return Finish(TOutcome::NetworkFailed);
    }
    const auto &[size, sha] = m_expected[m_next].second;
    // Both the length and the SHA-256 must match the signed entry before the body is kept.
    if (r.body.size() != size || Sha256Of(r.body) != sha) {
        EndProgressIfShown();
        Message(UpgradeText::Tampered(name));
        return Finish(TOutcome::Refused);
    }
    m_downloaded.append({name, r.body});
    ++m_next;
    FetchNext();
}

// The progress begins with no cancel function, so the install cannot be cancelled.
void TAutoUpgrader::InstallAll()
{
    if (m_deadline)
        m_deadline->stop();
    // Writing, syncing and reading back a large file takes seconds: off this thread, with
    // the progress shown (and no cancelling) until the last rename.
    if (!m_progressShown) {
        m_progressShown = true;
        m_ui.BeginProgress(InfoFile.UpgradeMsg, UpgradeText::Installing(), {});
    }
    m_ui.SetProgressBusy(UpgradeText::Installing());
    QList<TReplacement> files;
    // m_downloaded and m_expected were filled in the same order, so index i pairs each body with
    // its signed hash.
    for (qsizetype i = 0; i < m_downloaded.size(); ++i)
        files.append({ProgramDir + m_downloaded[i].first, m_downloaded[i].second, m_expected[i].second.second});
    m_downloaded.clear();
    // Assigning over a joinable std::thread would call std::terminate, so any earlier worker is
    // joined first.
    if (m_installer.joinable())
        m_installer.join();
    // The worker has its own copies of the files and of Replace, so it does not touch those
    // members.
    m_installer = std::thread([this, files = std::move(files), replace = Replace] {
        TReplaceError e;
        const bool ok = replace(files, &e);
        // Queued to m_context, so InstallEnded runs on m_context's thread rather than the
        // worker's.
        QMetaObject::invokeMethod(m_context, [this, ok, e] { InstallEnded(ok, e); }, Qt::QueuedConnection);
    });
}

void TAutoUpgrader::InstallEnded(bool ok, const TReplaceError &e)
{
    if (m_installer.joinable())
        m_installer.join();
    EndProgressIfShown();
    // Every file was checked before the first one was replaced, and all went in or none.
    if (!ok) {
        // Strips the ProgramDir prefix: ProgramDir + "app.bin" is reported as "app.bin".
        const QString name = e.file.mid(ProgramDir.size());
        // A failed rollback is reported first; diskFull is considered only once the folder is
        // restored.
        if (!e.rolledBack)
            Message(UpgradeText::InstallHalfDone(name, e.reason));
        else if (e.diskFull)
            Message(UpgradeText::DiskFull());
        else
            Message(UpgradeText::InstallFailed(name, e.reason));
        return Finish(TOutcome::InstallFailed);
    }
    // VersionNumber now holds the installed version, so a later check compares against it.
    VersionNumber = m_remoteVersion;
    // The restart question comes before Finish, and OnRestart after it, so the outcome is recorded
    // and m_busy is cleared before the restart runs.
    const bool restart = (ShowMessages & mRestart)
        && m_ui.AskYesNo(InfoFile.UpgradeMsg, UpgradeText::AskRestart(m_remoteVersion));
    Finish(TOutcome::Installed);
    if (restart && OnRestart)
        OnRestart();
}
