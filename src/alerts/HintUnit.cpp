#include "alerts/HintUnit.h"

#include "alerts/AlertActions.h"
#include "data/DisplayText.h"
#include "platform/MediaPlayer.h"
#include "alerts/ReminderSound.h"
#include "services/AppContext.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace AlertLayout {

QLabel *line(QWidget *parent, const char *name, int y, int height)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(12, y, 444, height);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: black;"));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setTextFormat(Qt::PlainText); // a title or content is shown as typed, never as markup
    return l;
}

QFrame *rule(QWidget *parent, const char *name, int y)
{
    auto *b = new QFrame(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFrameShape(QFrame::HLine);
    b->setFrameShadow(QFrame::Sunken);
    b->setGeometry(12, y, 444, 2);
    return b;
}

QComboBox *delayBox(QWidget *parent, int x, int y)
{
    // Only the twelve entries: a typed text could give a copy that never comes due.
    auto *c = new QComboBox(parent);
    c->setObjectName(QStringLiteral("sComboBox1"));
    c->setEditable(false);
    c->addItems(Alerts::DelayEntries());
    c->setCurrentIndex(0);
    c->setGeometry(x, y, 90, 25);
    return c;
}

QLineEdit *hiddenEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->hide();
    return e;
}

QPushButton *button(QWidget *parent, const char *name, const char16_t *text, int x, int y)
{
    auto *b = new QPushButton(QString::fromUtf16(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, y, 75, 25);
    b->setAutoDefault(false); // Enter must never answer an alert by accident
    return b;
}

QWidget *webStrip(QWidget *dialog, int y, QWidget **web1Panel)
{
    auto *panel = new QWidget(dialog);
    panel->setObjectName(QStringLiteral("sPanel1"));
    panel->setGeometry(8, y, 468, 60);
    *web1Panel = new QWidget(panel);
    (*web1Panel)->setObjectName(QStringLiteral("web1Panel"));
    (*web1Panel)->setGeometry(0, 0, 468, 60);
    return panel;
}

} // namespace AlertLayout

namespace {
// The window's own "always on top", switched on its native window only: changing the
// widget's flags would hide it and end its modal display.
void setStaysOnTop(QWidget *w, bool on)
{
    if (QWindow *h = w->windowHandle())
        h->setFlag(Qt::WindowStaysOnTopHint, on);
}

// Every reminder window on screen (several may wait, one above the other).
QList<QPointer<THintForm>> openReminders()
{
    QList<QPointer<THintForm>> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *h = qobject_cast<THintForm *>(w); h && h->isVisible())
            out << h;
    return out;
}
} // namespace

TAlertKeys::TAlertKeys(QDialog *dialog, QWidget *strip) : QObject(dialog), m_dialog(dialog), m_strip(strip)
{
    dialog->installEventFilter(this);
}

bool TAlertKeys::inStrip(QObject *o) const
{
    for (auto *w = qobject_cast<QWidget *>(o); w; w = w->parentWidget())
        if (w == m_strip)
            return true;
    return false;
}

bool TAlertKeys::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_dialog) {
        // every key of the application passes here only while the window is up
        if (type == QEvent::Show && !m_watching) {
            qApp->installEventFilter(this);
            m_watching = true;
        } else if (type == QEvent::Hide && m_watching) {
            qApp->removeEventFilter(this);
            m_watching = false;
        }
    }
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != m_dialog)
        return false;
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // before any child may take it
            if (type == QEvent::KeyPress)
                m_dialog->reject();
            event->accept();
            return true;
        }
        return false;
    }
    if (type == QEvent::FocusIn) {
        if (!inStrip(watched)) {
            if (widget != m_dialog)
                m_lastFocus = widget;
            return false;
        }
        // the strip is for the pointer: the keyboard goes back to the window's own controls
        QTimer::singleShot(0, this, [this] {
            if (!inStrip(QApplication::focusWidget()))
                return;
            if (m_lastFocus && m_lastFocus->window() == m_dialog && m_lastFocus->isVisible())
                m_lastFocus->setFocus(Qt::OtherFocusReason);
            else
                m_dialog->setFocus(Qt::OtherFocusReason);
            if (inStrip(QApplication::focusWidget())) // nothing else takes it
                QApplication::focusWidget()->clearFocus();
        });
    }
    return false;
}

void Alerts::AskReload(TAppContext &ctx, const TAnswer &answer)
{
    if (answer.changedTab >= 0)
        emit ctx.requests.reloadTabRequested(answer.changedTab);
}

THintForm::THintForm(TAppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx)
{
    using namespace AlertLayout;
    setObjectName(QStringLiteral("HintForm"));
    setWindowTitle(Alerts::HintCaption);
    setFixedSize(484, 338);
    setAttribute(Qt::WA_ShowWithoutActivating);

    sGroupBox1 = new QGroupBox(this);
    sGroupBox1->setObjectName(QStringLiteral("sGroupBox1"));
    sGroupBox1->setGeometry(8, 4, 468, 258);
    sLabel1 = line(sGroupBox1, "sLabel1", 16, 18);
    Bevel1 = rule(sGroupBox1, "Bevel1", 38);
    sLabel2 = line(sGroupBox1, "sLabel2", 46, 18);
    Bevel2 = rule(sGroupBox1, "Bevel2", 68);
    sLabel3 = line(sGroupBox1, "sLabel3", 76, 132);
    sLabel3->setWordWrap(true);
    sLabel4 = line(sGroupBox1, "sLabel4", 192, 18);
    sLabel4->setText(QStringLiteral("（无法播放提醒声音）"));
    sLabel4->setStyleSheet(QStringLiteral("color: #a00000;"));
    sLabel4->hide();
    Bevel3 = rule(sGroupBox1, "Bevel3", 214);
    Button1 = button(sGroupBox1, "Button1", u"完成", 12, 222);
    Button2 = button(sGroupBox1, "Button2", u"修改", 95, 222);
    Button3 = button(sGroupBox1, "Button3", u"延时", 178, 222);
    sComboBox1 = delayBox(sGroupBox1, 261, 222);
    Edit1 = hiddenEdit(this, "Edit1");
    Edit2 = hiddenEdit(this, "Edit2");
    sPanel1 = webStrip(this, 270, &web1Panel); // the shared strip browser is put here by the dispatch
    new TAlertKeys(this, sPanel1);

    Sound = new TReminderSound(m_ctx.MediaPlayer1, m_ctx.clock, this);
    connect(Sound, &TReminderSound::cannotPlay, this, &THintForm::showCannotPlay);

    connect(Button1, &QPushButton::clicked, this, &THintForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &THintForm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &THintForm::Button3Click);
}

void THintForm::StartSound(const QString &file)
{
    Sound->Start(file, m_ctx.vars.RepeatSound);
}

void THintForm::showCannotPlay()
{
    sLabel3->resize(sLabel3->width(), 114); // the notice takes the content's last line
    sLabel4->show();
}

void THintForm::AnsweredElsewhere()
{
    Sound->Stop();
    sLabel2->setText(QStringLiteral("已在其他设备处理"));
    for (QPushButton *b : {Button1, Button2, Button3})
        b->setEnabled(false);
    sComboBox1->setEnabled(false);
    QTimer::singleShot(ElsewhereCloseMs, this, [this] { reject(); });
}

void THintForm::done(int r)
{
    Sound->Stop();
    QDialog::done(r);
}

void THintForm::ShowTask(const QString &heading, const QString &content)
{
    m_heading = heading;
    m_content = content;
    sLabel1->setText(DisplaySafeText(heading));
    sLabel3->setText(DisplaySafeText(content));
}

void THintForm::Button1Click()
{
    Sound->Stop();
    if (const Alerts::TAnswer a = Alerts::FinishReminder(m_ctx, m_heading, Edit1->text(), Edit2->text())) {
        emit m_ctx.requests.reminderAnswered(Edit1->text(), Occurrence);
        Alerts::AskReload(m_ctx, a);
        accept();
    }
}

void THintForm::Button2Click()
{
    Sound->Stop();
    const QString kind = Alerts::KindOfHeading(m_heading);
    if (kind.isEmpty() || !Alerts::TaskExists(m_ctx, Edit1->text()))
        return;
    // The editor is modal and runs on top of this window, which waits behind it: the
    // reminder steps down from "always on top" meanwhile, and the editor, once it is
    // up, is raised and given the focus (also when the main window is in the tray).
    // The reminder closes only when the editor really came up, not when an open one was raised.
    const QList<QPointer<THintForm>> reminders = openReminders();
    for (THintForm *h : reminders) {
        setStaysOnTop(h, false);
        h->lower();
    }
    QPointer<THintForm> self(this);
    QTimer::singleShot(0, this, [self] {
        QWidget *editor = QApplication::activeModalWidget();
        if (self && editor && editor != self.data()) {
            editor->raise();
            editor->activateWindow();
        }
    });
    const bool shown = m_ctx.editing().EditTask(kind, Edit1->text());
    for (THintForm *h : reminders) {
        if (h && h != self.data()) {
            setStaysOnTop(h, true);
            h->raise();
        }
    }
    if (!self)
        return;
    if (shown) {
        accept();
        return;
    }
    setStaysOnTop(this, true);
    raise();
}

void THintForm::Button3Click()
{
    Sound->Stop();
    if (const Alerts::TAnswer a = Alerts::PostponeReminder(m_ctx, m_heading, m_content, Edit1->text(),
                                                           Edit2->text(), sComboBox1->currentIndex())) {
        emit m_ctx.requests.reminderAnswered(Edit1->text(), Occurrence);
        Alerts::AskReload(m_ctx, a);
        accept();
    }
}
