#pragma once
// The shutdown warning: one window for the whole run, counting down a minute
// before it starts the shutdown script. It is application-modal whenever shown and
// counts only while it is on screen: the close box and Esc cancel this shutdown.
#include <QDialog>

struct TAppContext;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class TOffHintForm : public QDialog {
    Q_OBJECT
public:
    explicit TOffHintForm(TAppContext &ctx, QWidget *parent = nullptr);
    // Shows the task's heading without direction controls; 延时 copies it as stored.
    void ShowTask(const QString &heading);

    // Counting down (shown, the count running).
    bool counting() const;
    int counter() const { return m_counter; }

    QGroupBox *sGroupBox1 = nullptr;
    QLabel *sLabel1 = nullptr;
    QLabel *sLabel2 = nullptr;
    QLabel *sLabel3 = nullptr; // the countdown line
    QFrame *Bevel1 = nullptr;
    QFrame *Bevel2 = nullptr;
    QFrame *Bevel3 = nullptr;
    QPushButton *Button2 = nullptr; // 马上关机
    QPushButton *Button1 = nullptr; // 取消关机
    QPushButton *Button3 = nullptr; // 延时
    QComboBox *sComboBox1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QTimer *Timer1 = nullptr;
    QWidget *sPanel1 = nullptr;
    QWidget *web1Panel = nullptr;

signals:
    // The count has stopped, by a button or by running out.
    void countdownEnded();
    // The window left the screen (answered, or closed after the count stopped).
    void hidden();

public slots:
    void Timer1Timer();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    // The close box and Esc: "取消关机" while counting, else a plain close.
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void FormShow();
    void FormClose();
    void closeAnswered();

    QString m_heading;
    TAppContext &m_ctx;
    int m_counter = 61;
};
