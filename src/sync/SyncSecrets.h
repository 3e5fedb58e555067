#pragma once
// The sync password: in the desktop's secret store (QtKeychain), never in MainConfig.ini.
// Without a store (none installed, locked, refused) the password lives in this object's
// memory for the program's run only, and available() says the user must be asked at start.
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

class TSyncSecrets : public QObject {
    Q_OBJECT
public:
    explicit TSyncSecrets(QObject *parent = nullptr);
    // account: "user@server" as the settings name it. The answer comes later; password
    // empty with fromStore false when the store has none or cannot be used.
    void Read(const QString &account, std::function<void(const QString &password, bool fromStore)> done);
    // Stores the password (and keeps it in memory either way); stored false: memory only.
    void Write(const QString &account, const QString &password, std::function<void(bool stored)> done = {});
    // false after the store failed once: ask the user for the password at start.
    bool available() const { return m_available; }
    // Tests and machines without a store: memory only from the start.
    void setUseStore(bool use) { m_useStore = use; }

private:
    QHash<QString, QString> m_memory;
    bool m_available = true;
    bool m_useStore = true;
};
