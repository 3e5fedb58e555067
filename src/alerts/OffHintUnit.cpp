#include "alerts/OffHintUnit.h"

#include "alerts/AlertActions.h"
#include "data/DisplayText.h"
#include "alerts/HintUnit.h"
#include "platform/MediaPlayer.h"
#include "data/TaskVocabulary.h"
#include "services/AppContext.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHideEvent>
#include <QShowEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TOffHintForm::TOffHintForm(TAppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx)
{
    using namespace AlertLayout;
    setObjectName(QStringLiteral("OffHintForm"));
    setWindowTitle(Alerts::HintCaption);
    setFixedSize(484, 263);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Modal for good, never switched per showing: a showing that starts while an earlier
    // modal loop is still unwinding stays modal all the same.
    setWindowModality(Qt::ApplicationModal);

    sGroupBox1 = new QGroupBox(this);
    sGroupBox1->setObjectName(QStringLiteral("sGroupBox1"));
    sGroupBox1->setGeometry(8, 4, 468, 183);
    sLabel1 = line(sGroupBox1, "sLabel1", 16, 18);
    Bevel1 = rule(sGroupBox1, "Bevel1", 38);
    sLabel2 = line(sGroupBox1, "sLabel2", 46, 18);
    Bevel2 = rule(sGroupBox1, "Bevel2", 68);
    sLabel3 = line(sGroupBox1, "sLabel3", 76, 54);
    sLabel3->setWordWrap(true);
    Bevel3 = rule(sGroupBox1, "Bevel3", 138);
    Button2 = button(sGroupBox1, "Button2", u"马上关机", 12, 148);
    Button1 = button(sGroupBox1, "Button1", u"取消关机", 95, 148);
    Button3 = button(sGroupBox1, "Button3", u"延时", 178, 148);
    sComboBox1 = delayBox(sGroupBox1, 261, 148);
    setTabOrder(Button2, Button1);
    setTabOrder(Button1, Button3);
    setTabOrder(Button3, sComboBox1);
    Edit1 = hiddenEdit(this, "Edit1");
    Edit2 = hiddenEdit(this, "Edit2");
    sPanel1 = webStrip(this, 195, &web1Panel); // the shared strip browser is put here by the dispatch
    new TAlertKeys(this, sPanel1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TOffHintForm::Timer1Timer);
    connect(Button1, &QPushButton::clicked, this, &TOffHintForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TOffHintForm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TOffHintForm::Button3Click);
}

bool TOffHintForm::counting() const { return Timer1->isActive(); }

void TOffHintForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return; // the window system mapping it again: the same warning, the same count
    // Made long before its first show, the window is not placed by its owner on X11:
    // centre it on the main window each time it comes up.
    if (QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr; owner && owner->isVisible()) {
        QRect r = frameGeometry();
        r.moveCenter(owner->frameGeometry().center());
        move(r.topLeft());
    }
    FormShow();
}

void TOffHintForm::FormShow()
{
    Timer1->start();
    m_counter = 61;
}

void TOffHintForm::hideEvent(QHideEvent *e)
{
    QDialog::hideEvent(e);
    if (!e->spontaneous())
        emit hidden();
}

void TOffHintForm::closeEvent(QCloseEvent *e)
{
    FormClose();
    QDialog::closeEvent(e); // asks reject(): cancels a running count
}

void TOffHintForm::reject()
{
    // A shutdown nobody can see coming is never run: closing the counting warning
    // cancels this occurrence. Should the cancel fail, the count is stopped all the
    // same and the window stays, so the user sees that nothing was written.
    if (counting()) {
        Button1Click();
        return;
    }
    FormClose();
    QDialog::reject();
}

void TOffHintForm::closeAnswered()
{
    // Not close(): an answer given from the close box itself would be swallowed by it.
    FormClose();
    QDialog::reject();
}

void TOffHintForm::FormClose()
{
    if (m_ctx.MediaPlayer1)
        m_ctx.MediaPlayer1->Close();
}

void TOffHintForm::Timer1Timer()
{
    if (!isVisible()) {
        // Only a count the user watched may end in a shutdown.
        Timer1->stop();
        emit countdownEnded();
        return;
    }
    --m_counter;
    if (m_counter < 0) {
        Button2Click(); // stops the count and tells the end
        Timer1->stop();
        return;
    }
    sLabel3->setText(Alerts::ShutdownCountText(m_counter));
    if (m_ctx.MediaPlayer1 && m_ctx.MediaPlayer1->Mode() == IMediaPlayer::TMPModes::Stopped)
        m_ctx.MediaPlayer1->Play();
}

void TOffHintForm::ShowTask(const QString &heading)
{
    m_heading = heading;
    sLabel1->setText(DisplaySafeText(heading));
}

void TOffHintForm::Button1Click()
{
    if (m_ctx.MediaPlayer1)
        m_ctx.MediaPlayer1->Close();
    Timer1->stop();
    if (const Alerts::TAnswer a = Alerts::FinishShutdown(m_ctx, Edit1->text(), Edit2->text())) {
        Alerts::AskReload(m_ctx, a);
        closeAnswered();
    }
    emit countdownEnded();
}

void TOffHintForm::Button2Click()
{
    Timer1->stop();
    if (m_ctx.MediaPlayer1)
        m_ctx.MediaPlayer1->Close();
    // A recurring task stays active and this window stays open while the script runs.
    if (Edit2->text() == Vocab::RepeatOnce) {
        if (const Alerts::TAnswer a = Alerts::FinishShutdown(m_ctx, Edit1->text(), Edit2->text())) {
            Alerts::AskReload(m_ctx, a);
            closeAnswered();
        }
    }
    // the note's words are on disk before the script may end the session
    m_ctx.note().SaveNoteForEnd();
    Alerts::RunShutdown(m_ctx);
    emit countdownEnded();
}

void TOffHintForm::Button3Click()
{
    Timer1->stop();
    if (const Alerts::TAnswer a = Alerts::PostponeShutdown(m_ctx, m_heading, Edit1->text(), Edit2->text(),
                                                           sComboBox1->currentIndex())) {
        Alerts::AskReload(m_ctx, a);
        closeAnswered();
    }
    emit countdownEnded();
}
