// The window shell: system commands, tray, menus, links, and the status bar ticker.
#include "mainwindow/MainUnit.h"
#include "alerts/AlertDispatch.h"
#include "alerts/DesktopNotifier.h"

#include "data/DataUnit.h"
#include "editors/CalendarFileDialogs.h"
#include "editors/TaskGridModel.h"
#include "mainwindow/SysCommand.h"
#include "platform/BootTime.h"
#include "platform/ScreenFit.h"
#include "platform/Clock.h"
#include "platform/Shell.h"
#include "platform/Log.h"
#include "platform/desktop/WindowActivation.h"
#include "scheduler/ActiveTaskList.h"
#include "scheduler/Countdown.h"
#include "data/TaskVocabulary.h"
#include "mainwindow/TaskTab.h"
#include "scheduler/StatusTicker.h"
#include "settings/SystemsetUnit.h"

#include <utility>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
const QString BalloonTitle = QStringLiteral("提示信息");
const QString BalloonText = QStringLiteral("程序在继续运行，单击图标显示主界面");
// The balloon was asked for 20 ms, which the shell raised to its minimum of ten
// seconds; ask for what the user saw.
constexpr int BalloonMs = 10000;
} // namespace

void TMainForm::buildShell()
{
    const QString dir = m_ctx.vars.ProgramDir;
    const QString appIcon = dir + QStringLiteral("icons/corvina.png");
    if (QFileInfo(appIcon).isFile())
        setWindowIcon(QIcon(appIcon));

    // Centred on the screen at the first show: FitToScreen, once the window is complete.

    // ---- menus: the same entries in both, "退出" only in the tray's
    AdvPopupMenu1 = new QMenu(this);
    AdvPopupMenu1->setObjectName(QStringLiteral("AdvPopupMenu1"));
    AdvPopupMenu2 = new QMenu(this);
    AdvPopupMenu2->setObjectName(QStringLiteral("AdvPopupMenu2"));
    struct Entry {
        QAction **main;
        const char *mainName;
        QAction **tray;
        const char *trayName;
        const char16_t *caption;
        void (TMainForm::*handler)();
    };
    const Entry entries[] = {
        {&dddd1, "dddd1", &MenuItem1, "MenuItem1", u"个性皮肤", &TMainForm::dddd1Click},
        {&sssss1, "sssss1", &MenuItem2, "MenuItem2", u"个人设置", nullptr},
        {&rrrrrr1, "rrrrrr1", &MenuItem3, "MenuItem3", u"系统设置", &TMainForm::rrrrrr1Click},
        {&N6, "N6", &MenuItem4, "MenuItem4", u"意见反馈", &TMainForm::MenuItem4Click},
        {&N2, "N2", &N3, "N3", u"使用帮助", &TMainForm::N3Click},
        {&N4, "N4", &N5, "N5", u"检查更新", &TMainForm::N4Click},
        {&N7, "N7", &MenuItem5, "MenuItem5", u"关于我们", &TMainForm::MenuItem5Click},
    };
    for (const Entry &e : entries) {
        const QString caption = QString::fromUtf16(e.caption);
        *e.main = AdvPopupMenu1->addAction(caption);
        (*e.main)->setObjectName(QString::fromLatin1(e.mainName));
        *e.tray = AdvPopupMenu2->addAction(caption);
        (*e.tray)->setObjectName(QString::fromLatin1(e.trayName));
        if (e.handler) {
            connect(*e.main, &QAction::triggered, this, e.handler);
            connect(*e.tray, &QAction::triggered, this, e.handler);
        } else {
            (*e.main)->setVisible(false);
            (*e.tray)->setVisible(false);
        }
    }
    if (m_ctx.data) { // calendar files in and out; the lists reload after an import
        auto *calendarFiles = new TCalendarFileDialogs(m_ctx.data->ADOConnection1, this);
        calendarFiles->afterImport = [this] {
            AddMaingrid();
            for (int k = 0; k <= 4; ++k)
                ReloadTab(k);
        };
        AdvPopupMenu1->addAction(CalendarDialogText::ImportCaption, calendarFiles, &TCalendarFileDialogs::ImportCalendar)
            ->setObjectName(QStringLiteral("ImportCalendarItem"));
        AdvPopupMenu1->addAction(CalendarDialogText::ExportCaption, calendarFiles, &TCalendarFileDialogs::ExportCalendar)
            ->setObjectName(QStringLiteral("ExportCalendarItem"));
    }
    N1 = AdvPopupMenu2->addAction(QStringLiteral("退出"));
    N1->setObjectName(QStringLiteral("N1"));
    connect(N1, &QAction::triggered, this, &TMainForm::N1Click);
    connect(MainButton, &QPushButton::clicked, this, &TMainForm::MainButtonClick);

    // ---- tray icon, with a picture of its own
    CnTrayIcon1 = new QSystemTrayIcon(this);
    CnTrayIcon1->setObjectName(QStringLiteral("CnTrayIcon1"));
    QIcon trayIcon;
    for (const char *name : {"icons/tray22.png", "icons/tray.png"}) {
        const QString file = dir + QLatin1String(name);
        if (QFileInfo(file).isFile())
            trayIcon.addFile(file);
    }
    CnTrayIcon1->setIcon(trayIcon);
    CnTrayIcon1->setToolTip(QStringLiteral("青雀日程助手"));
    CnTrayIcon1->setContextMenu(AdvPopupMenu2);
    connect(CnTrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::DoubleClick)
            ShowFromTray();
        // Trays that speak StatusNotifierItem report every click as Trigger and never a
        // double-click; there a click must still bring a hidden window back, as the
        // balloon promises. A click on a shown window does nothing.
        else if (why == QSystemTrayIcon::Trigger && !isVisible())
            ShowFromTray();
    });
    TrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    // exit, not quit: no window may turn the end down once the note is saved
    EndMessageLoop = [] { QCoreApplication::exit(0); };
    // A tray that comes up after the program (a panel started later) still gets the icon:
    // the one clock looks again every few seconds while there is none (LookForTray).
    m_lookForTray = !TrayIconShown();

    // The window may be hidden while a dialog opened from the tray closes; only the
    // quit routine ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // Logging out of the desktop, and any other end of the message loop, save the note too.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { FormClose(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!m_quitting) {
            m_quitting = true;
            FormClose();
        }
    });

    // ---- links and link tabs
    connect(loginLabel, &QLabel::linkActivated, this, [this] { loginLabelClick(); });
    connect(sWebLabel1, &QLabel::linkActivated, this, [this] { sWebLabel1Click(); });
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1);
    connect(Timer2, &QTimer::timeout, this, &TMainForm::Timer2Timer);
    // A link tab opens its site on a click on its tab; cycling through the tabs with the
    // keyboard passes over it, on in the direction of travel.
    auto isLink = [this](int index) {
        QWidget *page = sPageControl1->widget(index);
        return page && (page == sTabSheet7 || page == sTabSheet8);
    };
    connect(sPageControl1, &QTabWidget::tabBarClicked, this,
            [this, isLink](int index) { m_linkTabClicked = isLink(index); });
    connect(sPageControl1, &QTabWidget::currentChanged, this, [this, isLink](int index) {
        if (!isLink(index)) {
            m_lastPage = index;
            return;
        }
        if (std::exchange(m_linkTabClicked, false)) {
            if (sPageControl1->widget(index) == sTabSheet7)
                sTabSheet7Show();
            else
                sTabSheet8Show();
            return;
        }
        const int n = sPageControl1->count();
        const int step = index == (m_lastPage + 1) % n ? 1 : -1;
        int next = index;
        do
            next = (next + step + n) % n;
        while (isLink(next) && next != index);
        sPageControl1->setCurrentIndex(next);
    });

    SystemsetForm = new TSystemsetForm(m_ctx, this);
    databaseMessage = [this](const QString &text) {
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("青雀日程助手"), text, QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setTextInteractionFlags(Qt::TextSelectableByMouse); // the path can be copied
        if (!m_databaseDetail.isEmpty())
            box->setDetailedText(m_databaseDetail);
        box->open();
    };
    linkMessage = [this](const QString &text) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("青雀日程助手"), text, QMessageBox::Ok, this);
        box.setTextInteractionFlags(Qt::TextSelectableByMouse); // the address can be copied
        box.exec();
    };
}

// ---- screen

void TMainForm::FitToScreen()
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    // The window manager's frame is not known before the first show; leave room for a usual one.
    const QSize frame(8, 32);
    const QSize room = avail.size() - frame;
    if (room.width() < width() || room.height() < height())
        WrapInScrollArea(room.boundedTo(size()));
    QRect r(QPoint(), size() + frame);
    r.moveCenter(avail.center());
    move(FitOnScreen(r, avail).topLeft());
}

void TMainForm::WrapInScrollArea(const QSize &view)
{
    // A desktop too small for the fixed design (a high scale factor on a small screen):
    // the same window, scrolled, rather than one that hangs off the screen.
    // The main menu's button and the status bar stay in view, outside the scrolled part.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("MainContent"));
    content->setFixedSize(size());
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow() || w == MainButton || w == StatusBar1 || w == loginLabel || w == sWebLabel1)
            continue; // menus and dialogs stay where they are
        const bool hidden = w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
        const QRect g = w->geometry();
        w->setParent(content);
        w->setGeometry(g);
        if (!hidden)
            w->show();
    }
    auto *area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("MainScrollArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    // the window's own (skinned) background shows through, as it does unscrolled
    content->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    area->viewport()->setObjectName(QStringLiteral("MainScrollView"));
    // (palettes, not a style sheet: one on the area would restyle every list inside it)
    for (QWidget *w : {static_cast<QWidget *>(area), area->viewport(), content}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, Qt::transparent);
        w->setPalette(p);
    }
    setFixedSize(view);
    const int bar = StatusBar1 ? StatusBar1->height() : 0;
    area->setGeometry(0, 0, view.width(), view.height() - bar);
    if (StatusBar1) {
        StatusBar1->setGeometry(0, view.height() - bar, view.width(), bar);
        StatusBar1->raise();
    }
    if (MainButton) {
        // at the top right, left of the scroll bar; 登录 and 注册 keep their place beside it
        const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
        const int dx = qMin(0, view.width() - scrollBar - MainButton->width() - 4 - MainButton->x());
        for (QWidget *w : {static_cast<QWidget *>(loginLabel), static_cast<QWidget *>(sWebLabel1),
                           static_cast<QWidget *>(MainButton)})
            if (w) {
                w->move(qMax(0, w->x() + dx), w->y());
                w->raise();
            }
    }
}

// ---- status bar and hourly chime

void TMainForm::Timer1Timer()
{
    if (!m_ctx.clock)
        return;
    const QDateTime now = m_ctx.clock->now();
    StatusTicker::HourlyChime(m_ctx.MediaPlayer2, m_ctx.vars.ProgramDir, now, m_ctx.vars.ChimeOn);
    ShowStatusTexts(now);
}

// The task count is not among them: it follows the active list's reloads.
void TMainForm::ShowStatusTexts(const QDateTime &now)
{
    StatusPanel0->setText(StatusTicker::NowText(now));
    StatusPanel1->setText(StatusTicker::UptimeText(MillisecondsSinceBoot()));
}

// ---- countdown column

void TMainForm::TimeroutTimerTimer()
{
    if (!m_ctx.clock || !m_ctx.data)
        return;
    // Only the rows in view: the column costs the same with 20 countdowns or 20,000;
    // rows scrolled into view are written at once (see buildTaskTabs).
    const auto [first, last] = tab(Vocab::TabCountdown)->rowsInView();
    const auto texts = Countdown::CountdownTexts(m_ctx.data->ADOTime, m_ctx.clock->now(), first, last);
    for (const Countdown::TRemainingText &t : texts)
        SetRemainingText(t.row, t.text);
}


// ---- system commands

bool TMainForm::TrayIconShown()
{
    if (!CnTrayIcon1 || CnTrayIcon1->icon().isNull() || !TrayAvailable || !TrayAvailable())
        return false; // no picture (a missing icon file), or no notification area yet
    if (!CnTrayIcon1->isVisible())
        CnTrayIcon1->show();
    return CnTrayIcon1->isVisible();
}

bool TMainForm::WMSysCommand(quint32 code)
{
    const bool tray = TrayIconShown();
    switch (SysCommand::WMSysCommand(code, m_ctx.vars.CloseExits, tray)) {
    case SysCommand::TAction::PassOn:
        return false;
    case SysCommand::TAction::HideToTray:
        HideToTray();
        return true;
    case SysCommand::TAction::Minimize:
        if (!isMinimized())
            showMinimized();
        return true;
    case SysCommand::TAction::Close:
        QuitProgram();
        return true;
    }
    return false;
}

void TMainForm::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && !isMinimized())
        TickSoon(); // restored: the status bar ticks again from the next second
    if (e->type() != QEvent::WindowStateChange || !isMinimized() || !isVisible())
        return;
    // A minimise reaches us after the window system has done it; hide once the state
    // change is through (a minimise without a tray simply stays one).
    const bool tray = TrayIconShown();
    if (SysCommand::WMSysCommand(SysCommand::ScMinimize, m_ctx.vars.CloseExits, tray)
        == SysCommand::TAction::HideToTray)
        QTimer::singleShot(0, this, [this] {
            if (isMinimized() && isVisible())
                HideToTray();
        });
}

#ifdef Q_OS_WIN
bool TMainForm::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    // Minimise is taken before the system animates it to the taskbar; close comes
    // back to us as a close event.
    auto *msg = static_cast<MSG *>(message);
    if (msg->message == WM_SYSCOMMAND && quint32(msg->wParam) == SysCommand::ScMinimize
        && WMSysCommand(SysCommand::ScMinimize)) {
        *result = 0;
        return true;
    }
    return QWidget::nativeEvent(eventType, message, result);
}
#endif

void TMainForm::shellCloseEvent(QCloseEvent *e)
{
    // A close asked for by the program itself (or by the application ending) is never
    // turned into a hide; only the user's close command follows CloseExits.
    if (m_quitting || !e->spontaneous()) {
        QuitProgram();
        e->accept();
        return;
    }
    const bool tray = TrayIconShown();
    const auto action = SysCommand::WMSysCommand(SysCommand::ScClose, m_ctx.vars.CloseExits, tray);
    if (action == SysCommand::TAction::Close) {
        QuitProgram();
        e->accept();
        return;
    }
    e->ignore();
    WMSysCommand(SysCommand::ScClose);
}

void TMainForm::HideToTray()
{
    // Without an icon to click, a hidden window could never come back: minimise instead.
    if (!TrayIconShown()) {
        if (!isMinimized())
            showMinimized();
        return;
    }
    hide(); // takes the taskbar button with it
    CnTrayIcon1->showMessage(BalloonTitle, BalloonText, QSystemTrayIcon::Information, BalloonMs);
}

void TMainForm::ShowFromTray()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TMainForm::AnswerSecondStart(const QByteArray &token)
{
    // Wayland gives a program no way to restore its minimised window, nor to raise one
    // without a token the compositor takes: a window mapped anew comes forward as a fresh one.
    bool asked = false;
    bool remap = false;
    if (WindowActivation::OnWayland() && isVisible()) {
        if (!isMinimized())
            asked = WindowActivation::ActivateWithToken(windowHandle(), token);
        remap = isMinimized() || (!asked && !isActiveWindow());
        if (remap)
            hide();
    }
    ShowFromTray();
    if (remap)
        asked = WindowActivation::ActivateWithToken(windowHandle(), token);
    qCDebug(lcMainWindow) << "second start: window shown; token" << token << "remapped" << remap
                          << "handed to the compositor" << asked;
    QTimer::singleShot(RunningNoticeAfterMs, this, [this] {
        if (m_quitting || isActiveWindow())
            return;
        TDesktopNotifier *notifier = AlertDispatch ? AlertDispatch->Notifier() : nullptr;
        qCDebug(lcMainWindow) << "second start: the desktop kept the window back; notice"
                              << (notifier != nullptr);
        if (!notifier)
            return;
        static const QString key = QStringLiteral("already-running");
        if (!m_runningNoticeWired) {
            m_runningNoticeWired = true;
            connect(notifier, &TDesktopNotifier::activated, this, [this](const QString &k) {
                if (k == key)
                    ShowFromTray();
            });
        }
        notifier->Notify(key, QStringLiteral("青雀日程助手已在运行"), QStringLiteral("点击此处显示主窗口。"));
    });
}

void TMainForm::QuitProgram()
{
    if (m_quitting)
        return;
    if (!m_sessionEnding) {
        const bool mayQuit = m_ctx.note().MayQuit();
        // the user stays with the note that could not be saved, or the session ended
        // (and quit) while the question was open
        if (!mayQuit || m_quitting)
            return;
    }
    m_quitting = true;
    FormClose(); // the note's text and heights
    if (AlertDispatch)
        AlertDispatch->EndAll(); // no reminder waiting behind the open one comes up on the way out
    if (CnTrayIcon1)
        CnTrayIcon1->hide();
    if (EndMessageLoop)
        EndMessageLoop();
}

void TMainForm::EndSession()
{
    m_sessionEnding = true;
    QuitProgram();
}

// ---- menus

void TMainForm::MainButtonClick()
{
    const QPoint p = QCursor::pos();
    AdvPopupMenu1->popup(QPoint(p.x() - 100, p.y() + 20));
}

void TMainForm::dddd1Click()
{
    emit m_ctx.requests.styleDialogRequested();
}

void TMainForm::rrrrrr1Click()
{
    if (SystemsetForm)
        SystemsetForm->exec();
}

void TMainForm::MenuItem4Click()
{
    emit m_ctx.requests.feedbackDialogRequested();
}

void TMainForm::N3Click()
{
    OpenLink(m_ctx.vars.HelpPageUrl);
}

void TMainForm::N4Click()
{
    emit m_ctx.requests.checkUpdateRequested();
}

void TMainForm::MenuItem5Click()
{
    emit m_ctx.requests.aboutDialogRequested();
}

void TMainForm::N1Click()
{
    QuitProgram();
}

// ---- links

void TMainForm::OpenLink(const QString &address)
{
    if (m_ctx.shell && !m_ctx.shell->TryOpenWebAddress(address) && linkMessage)
        linkMessage(NoBrowserText(address));
}

void TMainForm::loginLabelClick()
{
    OpenLink(m_ctx.vars.LoginPageUrl);
}

void TMainForm::sWebLabel1Click()
{
    OpenLink(m_ctx.vars.SignUpPageUrl);
}

void TMainForm::sTabSheet7Show()
{
    OpenLink(m_ctx.vars.SecondSiteUrl);
    Timer2->start();
}

void TMainForm::sTabSheet8Show()
{
    OpenLink(m_ctx.vars.ShowcasePageUrl);
    Timer2->start();
}

void TMainForm::Timer2Timer()
{
    Timer2->stop();
    sPageControl1->setCurrentIndex(0);
}
