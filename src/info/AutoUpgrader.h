#pragma once
// The update component: fetches the signed description file, compares versions, asks,
// downloads with progress, checks every byte against the signed hashes and only then
// replaces the program file. The network and the dialogs are reached through two small
// interfaces, so the whole decision path runs and is tested without either.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <thread>

struct TFetchResult {
    // Invalid: the server answered but its content could not be taken (a body that does
    // not decompress or decompresses past every bound).
    enum Status { Ok, NotFound, HostUnreachable, ConnectionLost, ServerError, Aborted, Invalid };
    Status status = Ok;
    QByteArray body;
    int httpStatus = 0;
};

class IUpdateTransport {
public:
    virtual ~IUpdateTransport() = default;
    using Progress = std::function<void(qint64 received, qint64 total)>;
    using Done = std::function<void(const TFetchResult &)>;
    // One request at a time; done is called exactly once, never from inside Get.
    virtual void Get(const QUrl &url, Progress progress, Done done) = 0;
    // Ends the running request; its done reports Aborted.
    virtual void Abort() = 0;
};

class IUpgradeUi {
public:
    virtual ~IUpgradeUi() = default;
    virtual bool AskYesNo(const QString &title, const QString &text) = 0;
    virtual void ShowMessage(const QString &title, const QString &text) = 0;
    virtual void BeginProgress(const QString &title, const QString &label, std::function<void()> onCancel) = 0;
    virtual void SetProgress(qint64 received, qint64 total) = 0;
    // The progress shown so far now tells of a step that cannot be cancelled and has no
    // measure (the files going in).
    virtual void SetProgressBusy(const QString &label) = 0;
    virtual void EndProgress() = 0;
};

// The texts of the component's own messages.
namespace UpgradeText {
QString AskUpgrade(const QString &remote, const QString &local);
QString ConnectionLost();
QString HostUnreachable();
QString ServerError(int httpStatus);
QString BadSignature();
QString Malformed();
QString WrongApplication();
QString Tampered(const QString &file);
QString InstallFailed(const QString &file, const QString &reason);
QString InstallHalfDone(const QString &file, const QString &reason);
QString DiskFull();
QString TimedOut();
QString InvalidFile();
QString InsecureAddress();
QString Expired();
QString Replayed();
QString Connecting();
QString Downloading(const QString &file);
QString AskRestart(const QString &version);
QString FutureDate();
QString Installing();
// A newer version in a program folder this program does not update itself.
QString UseSystemUpdates(const QString &remote, const QString &local);
} // namespace UpgradeText

class IClock;
struct TUpdateDescription;
struct TReplacement;
struct TReplaceError;
class QObject;
class QTimer;

class TAutoUpgrader {
public:
    enum TVersionControl { byNumber, byDate };
    enum TShowMessage {
        mAskUpgrade = 1,
        mConnLost = 2,
        mHostUnreachable = 4,
        mLostFile = 8,
        mNoInfoFile = 16,
        mPasswordRequest = 32,
        mRestart = 64,
    };
    struct TInfoFile {
        QStringList Files;
        QString UpgradeMsg;
    };

    TAutoUpgrader(IUpdateTransport &transport, IUpgradeUi &ui, QByteArray publicKey);

    // ---- settings
    QString ApplicationTitle;
    QUrl InfoFileURL;
    TInfoFile InfoFile;
    TVersionControl VersionControl = byNumber;
    QString VersionNumber;
    QString VersionDate;
    bool VersionDateAutoSet = true;
    int ShowMessages = mAskUpgrade | mConnLost | mHostUnreachable | mLostFile | mNoInfoFile | mPasswordRequest | mRestart;
    QString ProgramDir; // where the listed files live, with a trailing "/"
    QString DataDir;    // where the settings file lives; the program folder when empty
    QString settingsDir() const { return DataDir.isEmpty() ? ProgramDir : DataDir; }
    const IClock *Clock = nullptr; // "now" for the expiry; the system clock when null
    // Puts the checked files in place; runs on a thread of its own (a seam for tests).
    std::function<bool(const QList<TReplacement> &, TReplaceError *)> Replace;
    // Whether this program replaces its own files: not in a package install (the
    // package's marker in the program folder) nor in a program folder the user cannot
    // write; there a newer version is only announced.
    bool UpdatesItself() const;
    // Deadlines: fetching the description, and all downloads together.
    int DescriptionDeadlineMs = 60000;
    int DownloadDeadlineMs = 30 * 60000;

    // ---- events
    std::function<void()> OnNoUpdateAvailable;
    std::function<void()> OnNoInfoFile;
    std::function<void()> OnLostFile;
    // The files are in place and the user chose to restart.
    std::function<void()> OnRestart;
    // The check has ended, whatever its outcome (after every message was answered).
    std::function<void()> OnFinished;

    bool Busy() const { return m_busy; }
    // Starts a check; does nothing while one runs. An automatic check speaks only when
    // there is a newer version: failures, a missing description and "no newer version"
    // stay silent (and no progress shows until the user chose to download).
    void CheckUpdate(bool automatic = false);
    bool Automatic() const { return m_automatic; }
    // The user asked for a check while the automatic one runs: from now on it is theirs,
    // with its progress shown and every outcome told.
    void MakeInteractive();
    QString RemoteVersionNumber() const { return m_remoteVersion; }
    QString RemoteVersionDate() const { return m_remoteDate; }

    enum class TOutcome { None, NoUpdate, NoInfoFile, LostFile, Declined, Refused, NetworkFailed, Cancelled, Installed, InstallFailed,
                          Announced };
    ~TAutoUpgrader();
    TOutcome LastOutcome() const { return m_outcome; }

private:
    void InfoFetched(const TFetchResult &r);
    void FetchNext();
    void FileFetched(const TFetchResult &r);
    void InstallAll();
    void InstallEnded(bool ok, const TReplaceError &e);
    bool ReportNetworkFailure(const TFetchResult &r);
    void Message(const QString &text);
    void Finish(TOutcome outcome);
    QUrl FileUrl(const QString &name) const;
    bool IsNewer() const;
    bool CheckFreshness(const TUpdateDescription &d);
    void StartDeadline(int ms);
    bool TimedOutNow(const TFetchResult &r);
    void EndProgressIfShown();
    QDateTime NowUtc() const;

    IUpdateTransport &m_transport;
    IUpgradeUi &m_ui;
    QByteArray m_publicKey;
    bool m_busy = false;
    bool m_progressShown = false;
    QString m_remoteVersion;
    QString m_remoteDate;
    QList<std::pair<QString, QByteArray>> m_downloaded;
    qsizetype m_next = 0;
    QList<std::pair<QString, std::pair<qint64, QByteArray>>> m_expected; // name, size, sha256
    TOutcome m_outcome = TOutcome::None;
    bool m_automatic = false;
    bool m_timedOut = false;
    QTimer *m_deadline = nullptr;
    QObject *m_context = nullptr; // the install's end is handed back to this thread through it
    std::thread m_installer;
};
