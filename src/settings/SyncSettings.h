#pragma once
// "同步设置": the CalDAV server, the user, the password (kept by TSyncSecrets in the
// desktop's secret store, never in MainConfig.ini), 测试连接 (finds the user's calendars),
// the calendar to use or 新建日历, the interval, and 立即同步. The caller loads the values
// it keeps (values()/setValues()) and stores them after 确定; nothing here writes files.
#include "sync/CalDavClient.h"

#include <QDialog>
#include <QUrl>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TSyncSecrets;

struct TSyncSettingsValues {
    QUrl server;            // as typed: a server, a principal or a full calendar address
    QString user;
    QUrl calendar;          // the collection the sync uses; empty: not chosen yet
    QString calendarName;
    int intervalMinutes = 5;
    bool insecureAllowed = false; // the user confirmed plain http to another machine
    // What the engine needs (the password comes from the secret store).
    DavAccount account(const QString &password) const { return {calendar, user, password, insecureAllowed}; }
    // The secret store's key for the password.
    QString secretKey() const { return user + QLatin1Char('@') + server.host(); }
};

class TSyncSettings : public QDialog {
    Q_OBJECT
public:
    TSyncSettings(TSyncSecrets &secrets, const TSyncSettingsValues &values, QWidget *parent = nullptr);

    TSyncSettingsValues values() const;
    QString password() const;

    // Seam: "不安全的连接" — whether plain http to this host may be used (a question box).
    std::function<bool(const QString &host)> ConfirmInsecure;

    QLineEdit *ServerEdit = nullptr;
    QLineEdit *UserEdit = nullptr;
    QLineEdit *PasswordEdit = nullptr;
    QPushButton *TestButton = nullptr;     // 测试连接
    QComboBox *CalendarBox = nullptr;
    QPushButton *NewCalendarButton = nullptr; // 新建日历
    QSpinBox *IntervalBox = nullptr;       // minutes
    QPushButton *SyncNowButton = nullptr;  // 立即同步
    QLabel *StatusLabel = nullptr;         // what the last test or sync said
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

signals:
    // 立即同步 was pressed (after the values were taken over with 确定 semantics).
    void syncNowRequested();

public slots:
    void TestConnection();
    void NewCalendar();
    void showStatus(const QString &text);

private:
    bool prepareClient(); // false: the address was refused (status says why)
    void accept() override;

    TSyncSecrets &m_secrets;
    CalDavClient m_client;
    QUrl m_home;
    TSyncSettingsValues m_values;
};
