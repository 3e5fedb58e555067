#pragma once
// The system settings dialog "系统设置": start with login, hourly announcement, what
// the close button does, whether a reminder's sound repeats until answered, whether web
// panels show pages. Its choices are set from the flags once, at creation.
#include "config/SystemSettings.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
struct TAppContext;

class TSystemsetForm : public QDialog {
    Q_OBJECT
public:
    explicit TSystemsetForm(TAppContext &ctx, QWidget *parent = nullptr);

    // The choices the radio buttons show now.
    TSystemChoices choices() const;
    // Seam: tells the user that the choices could not be stored (a warning box).
    std::function<void(const QString &text)> Warn;
    std::function<void(const QString &text)> Inform; // a change that takes effect at the next start

    QLabel *sLabel1 = nullptr; // 启动设置
    QLabel *sLabel2 = nullptr; // 报时功能
    QLabel *sLabel3 = nullptr; // 关闭按钮
    QRadioButton *sRadioButton1 = nullptr;
    QRadioButton *sRadioButton2 = nullptr;
    QRadioButton *sRadioButton3 = nullptr;
    QRadioButton *sRadioButton4 = nullptr;
    QRadioButton *sRadioButton5 = nullptr;
    QRadioButton *sRadioButton6 = nullptr;
    QCheckBox *RepeatCheckBox = nullptr; // 提醒声音重复直到处理
    QCheckBox *sCheckBox1 = nullptr;     // 显示网页面板
    QPushButton *Button3 = nullptr; // 恢复默认
    QPushButton *Button1 = nullptr; // 确定
    QPushButton *Button2 = nullptr; // 取消

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();

private:
    void FormCreate();
    void showChoices(const TSystemChoices &c);

    TAppContext &m_ctx;
};
