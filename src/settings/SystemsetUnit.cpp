/*
 * Lays out the system settings dialog with fixed geometry. It holds three labelled pairs of radio
 * buttons, each pair in its own QButtonGroup, plus two check boxes and three buttons. At
 * construction the widgets are set from SystemSettings::FromVars on m_ctx.vars, and choices()
 * reads them back as a TSystemChoices. 确定 stores them through SystemSettings::Store, switches the
 * running web panels and speaks through the Warn and Inform hooks. 恢复默认 changes only what the
 * widgets show.
 */
#include "settings/SystemsetUnit.h"

#include "services/AppContext.h"
#include "webpanels/WebPanelWidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

namespace {
// Sets the object name from a Latin-1 literal and returns the widget, so a widget is created and
// named in one expression.
template <class W>
W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
} // namespace

TSystemsetForm::TSystemsetForm(TAppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("SystemsetForm"));
    setWindowTitle(QStringLiteral("系统设置"));
    setFixedSize(346, 258);
    setModal(true);

    // Each row holds pointers to the member pointers, so one loop can create all three label and
    // radio-pair rows and fill in the members.
    struct Row {
        QLabel **label;
        const char *labelName;
        const char16_t *caption;
        QRadioButton **first;
        const char *firstName;
        const char16_t *firstText;
        QRadioButton **second;
        const char *secondName;
        const char16_t *secondText;
    };
    const Row rows[] = {
        {&sLabel1, "sLabel1", u"启动设置", &sRadioButton1, "sRadioButton1", u"开机自动启动", &sRadioButton2,
         "sRadioButton2", u"开机不自动启动"},
        {&sLabel2, "sLabel2", u"报时功能", &sRadioButton3, "sRadioButton3", u"整点报时", &sRadioButton4,
         "sRadioButton4", u"整点不报时"},
        {&sLabel3, "sLabel3", u"关闭按钮", &sRadioButton5, "sRadioButton5", u"关闭程序", &sRadioButton6,
         "sRadioButton6", u"最小化程序"},
    };
    // Rows sit at y 22, 64 and 106. The loop leaves y at 148 for the repeat box, which puts the
    // web panel box at 176, above the buttons at 214.
    int y = 22;
    for (const Row &r : rows) {
        *r.label = named(new QLabel(QString::fromUtf16(r.caption), this), r.labelName);
        (*r.label)->setGeometry(24, y, 70, 22);
        *r.first = named(new QRadioButton(QString::fromUtf16(r.firstText), this), r.firstName);
        (*r.first)->setGeometry(100, y, 110, 22);
        *r.second = named(new QRadioButton(QString::fromUtf16(r.secondText), this), r.secondName);
        (*r.second)->setGeometry(216, y, 120, 22);
        // each pair is a group of its own: exactly one of the two is selected
        auto *group = new QButtonGroup(this);
        group->addButton(*r.first);
        group->addButton(*r.second);
        y += 42;
    }
    RepeatCheckBox = named(new QCheckBox(QStringLiteral("提醒声音重复直到处理"), this), "RepeatCheckBox");
    RepeatCheckBox->setGeometry(100, y, 230, 22);

    // Off, no page is loaded anywhere: every panel keeps its cover.
    sCheckBox1 = named(new QCheckBox(QStringLiteral("显示网页面板"), this), "sCheckBox1");
    sCheckBox1->setGeometry(100, y + 28, 200, 22);

    Button3 = named(new QPushButton(QStringLiteral("恢复默认"), this), "Button3");
    Button1 = named(new QPushButton(QStringLiteral("确定"), this), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("取消"), this), "Button2");
    Button3->setGeometry(40, 214, 80, 27);
    Button1->setGeometry(140, 214, 75, 27);
    Button2->setGeometry(232, 214, 75, 27);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TSystemsetForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TSystemsetForm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TSystemsetForm::Button3Click);

    Warn = [this](const QString &text) { QMessageBox::warning(this, QStringLiteral("青雀日程助手"), text); };
    Inform = [this](const QString &text) { QMessageBox::information(this, QStringLiteral("青雀日程助手"), text); };
    // This must come after every widget is created, because showChoices sets all of them.
    FormCreate();
}

void TSystemsetForm::FormCreate()
{
    showChoices(SystemSettings::FromVars(m_ctx.vars));
}

void TSystemsetForm::showChoices(const TSystemChoices &c)
{
    (c.autorun ? sRadioButton1 : sRadioButton2)->setChecked(true);
    (c.chime ? sRadioButton3 : sRadioButton4)->setChecked(true);
    (c.closeExits ? sRadioButton5 : sRadioButton6)->setChecked(true);
    RepeatCheckBox->setChecked(c.repeatSound);
    sCheckBox1->setChecked(c.webPanels);
}

TSystemChoices TSystemsetForm::choices() const
{
    // Only the first button of each pair is read, so a checked partner reads as false.
    return {sRadioButton1->isChecked(), sRadioButton3->isChecked(), sRadioButton5->isChecked(),
            RepeatCheckBox->isChecked(), sCheckBox1->isChecked()};
}

void TSystemsetForm::Button1Click()
{
    // This is read before Store, because afterwards m_ctx.vars.ShowWebPanels is compared with it
    // to detect a switch from off to on.
    const bool wasOn = m_ctx.vars.ShowWebPanels;
    if (const TWriteResult r = SystemSettings::Store(m_ctx.vars, choices()); !r) {
        // Nothing changed: the dialog shows what is in force and stays open.
        showChoices(SystemSettings::FromVars(m_ctx.vars));
        if (Warn)
            Warn(SettingsNotSavedText(r));
        return;
    }
    if (m_ctx.WebPanelsOn) // every window's panels follow at once
        BrowserViews::SetSwitchOn(m_ctx.vars.ShowWebPanels);
    // started with the panels off, the program has no web engine until it starts again
    if (m_ctx.vars.ShowWebPanels && !wasOn && !BrowserViews::EngineAvailable() && Inform)
        Inform(QStringLiteral("网页面板将在重新启动后显示（重新启动后生效）。"));
    // The dialog closes only after a successful store.
    accept();
}

void TSystemsetForm::Button2Click()
{
    // Nothing is stored, and the buttons keep what the user chose.
    reject();
}

void TSystemsetForm::Button3Click()
{
    // The defaults are only shown; they are stored by 确定, and 取消 after this discards them.
    showChoices(SystemSettings::Defaults());
}
