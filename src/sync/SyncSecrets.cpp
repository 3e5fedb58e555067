/*
 * Keeps the sync password of each account in the desktop's secret store through QtKeychain jobs
 * under one service name, with an in-memory hash in front of it. Read answers from that hash when
 * it already holds the account or when the store is off, and otherwise starts a read job and
 * caches what it finds. Write always updates the hash first and then, if the store is on, starts a
 * write job. Any store error other than a missing entry makes available() false.
 */
#include "sync/SyncSecrets.h"

#include <QHash>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {
const QString Service = QStringLiteral("青雀日程助手 同步");
}

TSyncSecrets::TSyncSecrets(QObject *parent) : QObject(parent) {}

void TSyncSecrets::Read(const QString &account, std::function<void(const QString &, bool)> done)
{
    // A cached password is answered without the store even when the store is on; with the store
    // off, an account never written answers an empty password; fromStore is false in both cases.
    if (m_memory.contains(account) || !m_useStore) {
        const QString p = m_memory.value(account);
        // Queued through the event loop, so done runs only after Read has returned, the same as on
        // the keychain path.
        QTimer::singleShot(0, this, [done, p] { done(p, false); });
        return;
    }
    auto *job = new QKeychain::ReadPasswordJob(Service, this);
    job->setKey(account);
    connect(job, &QKeychain::Job::finished, this, [this, job, account, done] {
        if (job->error() == QKeychain::NoError) {
            m_memory.insert(account, job->textData());
            done(job->textData(), true);
        } else {
            // A missing entry is no store failure; other errors clear available(), yet later reads
            // still try the store.
            if (job->error() != QKeychain::EntryNotFound)
                m_available = false;
            done(QString(), false);
        }
    });
    job->start();
}

void TSyncSecrets::Write(const QString &account, const QString &password, std::function<void(bool)> done)
{
    // Memory is updated before the job, so a Read right after gets the new password even if the
    // store write then fails.
    m_memory.insert(account, password);
    if (!m_useStore) {
        if (done)
            QTimer::singleShot(0, this, [done] { done(false); });
        return;
    }
    auto *job = new QKeychain::WritePasswordJob(Service, this);
    job->setKey(account);
    job->setTextData(password);
    connect(job, &QKeychain::Job::finished, this, [this, job, done] {
        const bool ok = job->error() == QKeychain::NoError;
        if (!ok)
            m_available = false;
        if (done)
            done(ok);
    });
    job->start();
}
