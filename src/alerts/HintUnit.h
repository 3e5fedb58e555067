#pragma once
// The reminder window: one per alarm, schedule entry or countdown that falls due;
// the same task falling due again while it is open refills it (see TAlertDispatch).
#include <QDateTime>
#include <QDialog>
#include <QPointer>

struct TAppContext;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TReminderSound;

class THintForm : public QDialog {
    Q_OBJECT
public:
    explicit THintForm(TAppContext &ctx, QWidget *parent = nullptr);

    // Shows a task's heading and content; direction controls are left out of what is
    // shown, while the answers work on the texts as stored.
    void ShowTask(const QString &heading, const QString &content);
    QString heading() const { return m_heading; }
    QString content() const { return m_content; }

    QGroupBox *sGroupBox1 = nullptr;
    QLabel *sLabel1 = nullptr; // heading
    QLabel *sLabel2 = nullptr; // calendar word + " " + due-time text
    QLabel *sLabel3 = nullptr; // content
    QLabel *sLabel4 = nullptr; // "（无法播放提醒声音）", shown only when the sound cannot play
    QFrame *Bevel1 = nullptr;
    QFrame *Bevel2 = nullptr;
    QFrame *Bevel3 = nullptr;
    QPushButton *Button1 = nullptr; // 完成
    QPushButton *Button2 = nullptr; // 修改
    QPushButton *Button3 = nullptr; // 延时
    QComboBox *sComboBox1 = nullptr;
    QLineEdit *Edit1 = nullptr; // id, never shown
    QLineEdit *Edit2 = nullptr; // recurrence code, never shown
    QWidget *sPanel1 = nullptr;
    QWidget *web1Panel = nullptr; // the web strip's place
    TReminderSound *Sound = nullptr;

    // Starts the reminder sound; it plays until the reminder is answered ([Music] Repeat).
    void StartSound(const QString &file);
    // The moment the task fell due for this window (the answer covers that occurrence).
    QDateTime Occurrence;
    // Answered on another of the user's machines: silent at once, says so, and closes.
    void AnsweredElsewhere();
    static inline int ElsewhereCloseMs = 4000;

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void done(int r) override; // every way the window closes silences it

private:
    void showCannotPlay();

    QString m_heading, m_content;
    TAppContext &m_ctx;
};

namespace Alerts {
struct TAnswer;
// After an answer landed: asks for the reload of the kind tab whose rows it changed.
void AskReload(TAppContext &ctx, const TAnswer &answer);
} // namespace Alerts

// Keeps the keyboard with an alert window while it is on screen: Esc answers it as its
// close box does whatever inside it holds the focus (a web page swallows every key it
// is given), and a click into its web strip leaves the focus where it was.
class TAlertKeys : public QObject {
public:
    TAlertKeys(QDialog *dialog, QWidget *strip);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inStrip(QObject *o) const;
    QDialog *m_dialog;
    QWidget *m_strip;
    QPointer<QWidget> m_lastFocus; // the last of the window's own controls that held it
    bool m_watching = false;
};

// Builds the fixed parts both alert windows share (caption, size, the three lines and rules).
namespace AlertLayout {
QLabel *line(QWidget *parent, const char *name, int y, int height);
QFrame *rule(QWidget *parent, const char *name, int y);
QComboBox *delayBox(QWidget *parent, int x, int y);
QLineEdit *hiddenEdit(QWidget *parent, const char *name);
QPushButton *button(QWidget *parent, const char *name, const char16_t *text, int x, int y);
QWidget *webStrip(QWidget *dialog, int y, QWidget **web1Panel);
} // namespace AlertLayout
