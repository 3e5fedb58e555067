/*
 * Builds the sync settings dialog in code and keeps a working copy of the values in m_values.
 * values() reads the fields back and fills in a missing scheme. 测试连接 and 新建日历 both pass through
 * prepareClient(), which gives the current fields to the CalDavClient and refuses plain http to
 * another host unless ConfirmInsecure agrees. A discovery fills CalendarBox with name and URL
 * pairs and remembers the home set that 新建日历 needs. accept() stores the password under the
 * user@host key, and leaves writing files to the caller.
 */
#include "settings/SyncSettings.h"

#include "sync/SyncSecrets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TSyncSettings::TSyncSettings(TSyncSecrets &secrets, const TSyncSettingsValues &values, QWidget *parent)
    : QDialog(parent), m_secrets(secrets), m_values(values)
{
    setWindowTitle(QStringLiteral("同步设置"));
    setObjectName(QStringLiteral("TSyncSettings"));
    // Sets an object name and returns the same widget, so each member is created and named in one
    // expression.
    const auto named = [](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    ServerEdit = named(new QLineEdit(values.server.toString(), this), "ServerEdit");
    ServerEdit->setPlaceholderText(QStringLiteral("https://"));
    UserEdit = named(new QLineEdit(values.user, this), "UserEdit");
    PasswordEdit = named(new QLineEdit(this), "PasswordEdit");
    PasswordEdit->setEchoMode(QLineEdit::Password);
    TestButton = named(new QPushButton(QStringLiteral("测试连接"), this), "TestButton");
    CalendarBox = named(new QComboBox(this), "CalendarBox");
    // Before any test the box holds only the stored calendar, shown by its name or else its URL
    // path. The URL is kept as item data, so values() returns it unchanged.
    if (!values.calendar.isEmpty())
        CalendarBox->addItem(values.calendarName.isEmpty() ? values.calendar.path() : values.calendarName, values.calendar);
    NewCalendarButton = named(new QPushButton(QStringLiteral("新建日历"), this), "NewCalendarButton");
    // This button is enabled only after a discovery has found a calendar home set.
    NewCalendarButton->setEnabled(false);
    IntervalBox = named(new QSpinBox(this), "IntervalBox");
    IntervalBox->setRange(1, 24 * 60);
    IntervalBox->setSuffix(QStringLiteral(" 分钟"));
    // The box accepts 1 to 1440, so a stored 0 or a negative interval is shown as 5.
    IntervalBox->setValue(values.intervalMinutes > 0 ? values.intervalMinutes : 5);
    SyncNowButton = named(new QPushButton(QStringLiteral("立即同步"), this), "SyncNowButton");
    StatusLabel = named(new QLabel(this), "StatusLabel");
    StatusLabel->setWordWrap(true);
    OkButton = named(new QPushButton(QStringLiteral("确定"), this), "OkButton");
    CancelButton = named(new QPushButton(QStringLiteral("取消"), this), "CancelButton");
    // Enter is 确定 wherever the focus is, also after 测试连接 was clicked.
    for (QPushButton *b : {TestButton, NewCalendarButton, SyncNowButton, CancelButton})
        b->setAutoDefault(false);
    OkButton->setDefault(true);
    CalendarBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    CalendarBox->setMinimumContentsLength(8);
    setMinimumWidth(380);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("服务器地址："), ServerEdit);
    form->addRow(QStringLiteral("用户名："), UserEdit);
    form->addRow(QStringLiteral("密码："), PasswordEdit);
    auto *calendarRow = new QHBoxLayout;
    calendarRow->addWidget(CalendarBox, 1);
    calendarRow->addWidget(NewCalendarButton);
    form->addRow(QString(), TestButton);
    form->addRow(QStringLiteral("日历："), calendarRow);
    form->addRow(QStringLiteral("同步间隔："), IntervalBox);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SyncNowButton);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto *root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addWidget(StatusLabel);
    root->addLayout(buttons);

    // The default is a blocking question box; only Yes allows plain http.
    ConfirmInsecure = [this](const QString &host) {
        return QMessageBox::question(this, QStringLiteral("不安全的连接"),
                                     QStringLiteral("与 %1 的连接没有加密（http），密码和任务会以明文传送。仍然使用吗？").arg(host))
            == QMessageBox::Yes;
    };
    connect(TestButton, &QPushButton::clicked, this, &TSyncSettings::TestConnection);
    connect(NewCalendarButton, &QPushButton::clicked, this, &TSyncSettings::NewCalendar);
    connect(OkButton, &QPushButton::clicked, this, &TSyncSettings::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // accept() runs first, so the values and password are already taken over when syncNowRequested
    // is heard.
    connect(SyncNowButton, &QPushButton::clicked, this, [this] {
        accept();
        emit syncNowRequested();
    });
    // The store may answer after the user has started typing. A non-empty field is therefore never
    // overwritten, and a destroyed dialog is skipped.
    if (!values.user.isEmpty())
        m_secrets.Read(values.secretKey(), [self = QPointer<TSyncSettings>(this)](const QString &p, bool) {
            if (self && self->PasswordEdit->text().isEmpty())
                self->PasswordEdit->setText(p);
        });
}

QString TSyncSettings::password() const
{
    return PasswordEdit->text();
}

TSyncSettingsValues TSyncSettings::values() const
{
    // Starting from m_values carries insecureAllowed over from the stored or confirmed state.
    TSyncSettingsValues v = m_values;
    v.server = QUrl::fromUserInput(ServerEdit->text().trimmed());
    if (v.server.scheme().isEmpty())
        v.server.setScheme(QStringLiteral("https"));
    v.user = UserEdit->text().trimmed();
    // This is empty when the box has no items, for example after a discovery found none.
    v.calendar = CalendarBox->currentData().toUrl();
    v.calendarName = CalendarBox->currentText();
    v.intervalMinutes = IntervalBox->value();
    return v;
}

void TSyncSettings::showStatus(const QString &text)
{
    StatusLabel->setText(text);
}

bool TSyncSettings::prepareClient()
{
    TSyncSettingsValues v = values();
    // What the user typed without a scheme is https.
    if (!ServerEdit->text().trimmed().contains(QLatin1String("://")))
        v.server.setScheme(QStringLiteral("https"));
    // The password comes from the field, not from the store.
    DavAccount a{v.server, v.user, password(), m_values.insecureAllowed};
    m_client.setAccount(a);
    DavError e = m_client.checkAddress(v.server);
    // Only the Insecure refusal can be overridden. The consent is kept in m_values, so later tests
    // and 确定 do not ask again, and values() returns it for storing.
    if (e.kind == DavFailure::Insecure && ConfirmInsecure && ConfirmInsecure(v.server.host())) {
        m_values.insecureAllowed = true;
        a.insecureAllowed = true;
        m_client.setAccount(a);
        e = DavError();
    }
    // Other refusals, such as a missing host or a scheme other than http(s), end here with their
    // reason shown in the status label.
    if (e) {
        showStatus(QStringLiteral("连接失败：") + e.reason());
        return false;
    }
    return true;
}

void TSyncSettings::TestConnection()
{
    if (!prepareClient())
        return;
    // The button stays disabled while the discovery runs and is enabled again in the callback,
    // whatever the outcome.
    TestButton->setEnabled(false);
    showStatus(QStringLiteral("正在连接…"));
    m_client.discover([this](const DavDiscovery &d) {
        TestButton->setEnabled(true);
        if (d.error) {
            // The technical detail is cut to 200 characters so the label stays readable.
            showStatus(QStringLiteral("连接失败：") + d.error.reason() + QStringLiteral("\n") + d.error.detail.left(200));
            return;
        }
        m_home = d.home;
        NewCalendarButton->setEnabled(!m_home.isEmpty());
        // The earlier choice is selected again by URL if the server still lists it. Otherwise the
        // first calendar added becomes current. If no calendar is found, the box is left empty.
        const QUrl chosen = CalendarBox->currentData().toUrl();
        CalendarBox->clear();
        for (const DavCalendar &c : d.calendars)
            CalendarBox->addItem(c.name, c.url);
        if (const int i = CalendarBox->findData(chosen); i >= 0)
            CalendarBox->setCurrentIndex(i);
        showStatus(d.calendars.isEmpty() ? QStringLiteral("连接成功，但没有日历，可以新建一个。")
                                         : QStringLiteral("连接成功，找到 %1 个日历。").arg(d.calendars.size()));
    });
}

void TSyncSettings::NewCalendar()
{
    // This needs a home set from an earlier successful 测试连接. prepareClient applies the current
    // fields again, so an edited address or password is used.
    if (m_home.isEmpty() || !prepareClient())
        return;
    NewCalendarButton->setEnabled(false);
    m_client.makeCalendar(m_home, QStringLiteral("青雀日程"), [this](const DavError &e, const DavCalendar &c) {
        NewCalendarButton->setEnabled(true);
        if (e) {
            showStatus(QStringLiteral("新建日历失败：") + e.reason());
            return;
        }
        // The new calendar is added and selected directly, without listing the server again.
        CalendarBox->addItem(c.name, c.url);
        CalendarBox->setCurrentIndex(CalendarBox->count() - 1);
        showStatus(QStringLiteral("已新建日历“%1”。").arg(c.name));
    });
}

void TSyncSettings::accept()
{
    const TSyncSettingsValues v = values();
    // The password is stored only when a user name is set, under user@host taken from the edited
    // values; an empty password field is written as well.
    if (!v.user.isEmpty())
        m_secrets.Write(v.secretKey(), password());
    m_values = v;
    QDialog::accept();
}
