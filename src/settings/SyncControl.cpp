/*
 * Connects the sync engine, the password store and the settings dialog for the rest of the
 * program. The [Sync] values are read through ReadMainConfig at construction and written back
 * through WriteMainConfig after the settings dialog is accepted. The password arrives
 * asynchronously from m_secrets, and only then does run() restart the engine with the account and
 * interval. The engine's signals are passed on unchanged, except stateChanged, which becomes
 * statusChanged carrying StatusText(). SyncNow and NoteLocalChange do nothing until run() has set
 * m_started.
 */
#include "settings/SyncControl.h"

#include "config/MainConfig.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {
const QString kSync = QStringLiteral("Sync");
} // namespace

// m_values is loaded in the initializer list, so Configured() already gives its answer before
// Start is called.
TSyncControl::TSyncControl(TConnection &db, const QString &dataDir, QObject *parent)
    : QObject(parent), m_dataDir(dataDir), m_engine(db), m_values(LoadValues(dataDir))
{
    // The default question is a non-modal box opened with open(), so the answer comes later
    // through the callback, and the box deletes itself on close. Cancelling emits no
    // textValueSelected, so answer is never called and the sync stays stopped.
    AskPassword = [](QWidget *parent, std::function<void(const QString &)> answer) {
        auto *box = new QInputDialog(parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowTitle(QStringLiteral("同步"));
        box->setLabelText(QStringLiteral("本机没有可用的密码保管处。请输入同步服务器的密码（只在本次运行中保留）："));
        box->setTextEchoMode(QLineEdit::Password);
        QObject::connect(box, &QInputDialog::textValueSelected, box, [answer](const QString &p) { answer(p); });
        box->open();
    };
    // No is the default button. Closing the box any way other than clicking Yes answers false,
    // because clickedButton() is then not the Yes button.
    AskEmpty = [](QWidget *parent, int localTasks, std::function<void(bool)> answer) {
        auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("同步"),
                                    QStringLiteral("服务器上的日历为空，是否删除本机的 %1 个任务？").arg(localTasks),
                                    QMessageBox::Yes | QMessageBox::No, parent);
        box->setDefaultButton(QMessageBox::No);
        box->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(box, &QMessageBox::finished, box,
                         [box, answer](int) { answer(box->clickedButton() == box->button(QMessageBox::Yes)); });
        box->open();
    };
    // The engine asks through this hook. Without an AskEmpty seam the answer is false at once.
    // m_parent is a QPointer, so it is null before Start or after that window is gone.
    m_engine.setConfirmEmpty([this](int n, std::function<void(bool)> answer) {
        if (AskEmpty)
            AskEmpty(m_parent, n, std::move(answer));
        else
            answer(false);
    });
    // stateChanged carries no text, so the status is computed here. Before run() it is an empty
    // string.
    connect(&m_engine, &TSyncEngine::stateChanged, this, [this] { emit statusChanged(StatusText()); });
    connect(&m_engine, &TSyncEngine::notice, this, &TSyncControl::notice);
    connect(&m_engine, &TSyncEngine::tasksChanged, this, &TSyncControl::tasksChanged);
    connect(&m_engine, &TSyncEngine::acknowledgedElsewhere, this, &TSyncControl::acknowledgedElsewhere);
}

// A missing key reads as empty, except Interval, which falls back to "5". For example, "abc" and
// "-3" both give 5, while "0" is kept as 0. The password is never read here.
TSyncSettingsValues TSyncControl::LoadValues(const QString &dataDir)
{
    auto read = [&](const char *key, const QString &def = {}) {
        return ReadMainConfig(dataDir, kSync, QString::fromLatin1(key), def);
    };
    TSyncSettingsValues v;
    v.server = QUrl(read("Server"));
    v.user = read("User");
    v.calendar = QUrl(read("Calendar"));
    v.calendarName = read("CalendarName");
    bool ok = false;
    const int minutes = read("Interval", QStringLiteral("5")).toInt(&ok);
    v.intervalMinutes = ok && minutes >= 0 ? minutes : 5;
    // Only the exact text "1" allows plain http; anything else, such as "true", reads as false.
    v.insecureAllowed = read("Insecure") == QLatin1String("1");
    return v;
}

// Keys are written one at a time in the listed order, and writing stops at the first failure. If
// Calendar fails, Server and User are already written and the later keys keep their old values.
// why is set only on failure, and only when it is non-null.
bool TSyncControl::StoreValues(const QString &dataDir, const TSyncSettingsValues &v, QString *why)
{
    const std::pair<const char *, QString> pairs[] = {
        {"Server", v.server.toString()},
        {"User", v.user},
        {"Calendar", v.calendar.toString()},
        {"CalendarName", v.calendarName},
        {"Interval", QString::number(v.intervalMinutes)},
        {"Insecure", v.insecureAllowed ? QStringLiteral("1") : QStringLiteral("0")},
    };
    for (const auto &[key, value] : pairs) {
        const TWriteResult r = WriteMainConfig(dataDir, kSync, QString::fromLatin1(key), value);
        if (!r.ok) {
            if (why)
                *why = SettingsNotSavedText(r);
            return false;
        }
    }
    return true;
}

void TSyncControl::Start(QWidget *parent)
{
    // This is kept even when nothing is configured, so a later AskEmpty question has a window to
    // belong to.
    m_parent = parent;
    if (!Configured())
        return;
    // The secret store answers asynchronously. The QPointer turns the callback into a no-op if
    // this object is destroyed first.
    QPointer<TSyncControl> self(this);
    m_secrets.Read(m_values.secretKey(), [self](const QString &password, bool fromStore) {
        if (!self)
            return;
        // The sync starts at once with a non-empty password, or whenever fromStore is true. Only
        // otherwise is the user asked.
        if (!password.isEmpty() || fromStore) {
            self->run(password);
            return;
        }
        // no store here: asked once, kept for this run only
        if (self->AskPassword)
            self->AskPassword(self->m_parent, [self](const QString &given) {
                // An empty answer leaves the sync stopped. A given password is written to
                // m_secrets before the run starts.
                if (self && !given.isEmpty()) {
                    self->m_secrets.Write(self->m_values.secretKey(), given);
                    self->run(given);
                }
            });
    });
}

void TSyncControl::run(const QString &password)
{
    // Stopping first lets a restart from OpenSettings replace the account and interval with the
    // new values.
    m_engine.Stop();
    m_engine.setAccount(m_values.account(password));
    m_engine.Start(m_values.intervalMinutes);
    m_started = true;
    emit statusChanged(StatusText());
}

void TSyncControl::OpenSettings(QWidget *parent)
{
    TSyncSettings dialog(m_secrets, m_values, parent);
    bool syncNow = false;
    connect(&dialog, &TSyncSettings::syncNowRequested, &dialog, [&syncNow] { syncNow = true; });
    // Cancel leaves both the stored values and the running engine as they were. 立即同步 calls
    // accept() before emitting, so both checks normally agree.
    if (dialog.exec() != QDialog::Accepted && !syncNow)
        return;
    const TSyncSettingsValues v = dialog.values();
    QString why;
    // On a store failure m_values keeps the old settings, even though some keys may already be
    // written.
    if (!StoreValues(m_dataDir, v, &why)) {
        QMessageBox::warning(parent, QStringLiteral("同步设置"), why);
        return;
    }
    m_values = v;
    // Clearing the calendar or the user in the dialog stops the engine and clears the status text.
    if (!Configured()) {
        m_engine.Stop();
        m_started = false;
        emit statusChanged(QString());
        return;
    }
    // The password typed in the dialog is used directly; it is not read back from the store.
    run(dialog.password());
}

void TSyncControl::SyncNow()
{
    if (m_started)
        m_engine.SyncNow();
}

void TSyncControl::NoteLocalChange()
{
    if (m_started)
        m_engine.NoteLocalChange();
}

void TSyncControl::Acknowledge(const QString &taskId, const QDateTime &occurrence)
{
    // Acknowledge and IsAcknowledged need only Configured(), not a started engine.
    if (Configured())
        m_engine.Acknowledge(taskId, occurrence);
}

bool TSyncControl::IsAcknowledged(const QString &taskId, const QDateTime &occurrence) const
{
    return Configured() && m_engine.IsAcknowledged(taskId, occurrence);
}

QString TSyncControl::StatusText() const
{
    // This is empty until run() has happened, and empty again after the settings clear the
    // calendar.
    return m_started ? m_engine.statusText() : QString();
}
