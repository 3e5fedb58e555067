#pragma once
// The main window: top strip, the eight tabs, the status bar and the three
// one-second timers. Rules live in core; this class wires widgets to them.
#include "services/AppContext.h"
#include "mainwindow/StatusText.h"
#include "mainwindow/TaskTab.h"

#include <QVector>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QStatusBar;
class TSyncControl;
class QTabWidget;
class QTableView;
class QTimer;
class QDateTime;
class QGroupBox;
class QAction;
class QMenu;
class QSystemTrayIcon;
class TSystemsetForm;
class TAlertDispatch;
class TDueCheck;
class TOffHintForm;
class TMainWebPanelSet;
class TMissedForm;
class TOverdueProxy;
class TTaskEditorForm;
namespace Missed {
struct TMissed;
class TWatchMark;
} // namespace Missed

class TMainForm : public QWidget, public ITaskEditing {
    Q_OBJECT
public:
    explicit TMainForm(TAppContext &ctx, QWidget *parent = nullptr);
    ~TMainForm() override;

    TAppContext &context() { return m_ctx; }

    // Reloads the active task list (the home tab's grid). Throws EDatabaseError.
    void AddMaingrid();

    // Brings the window to the front (the tray icon asks for this).
    void ShowFromTray();
    // A second start of the program handed over: the window comes forward, with the
    // activation token that start was given (Wayland allows the focus only with it). Where
    // the desktop keeps the window back, a desktop notification says the program runs and
    // shows the window when clicked.
    void AnswerSecondStart(const QByteArray &token);
    // A reminder was answered here: the calendar sync tells the other machines.
    void ReminderAnswered(const QString &taskId, const QDateTime &occurrence);
    TSyncControl *syncControl() const { return Sync; }
    static constexpr int RunningNoticeAfterMs = 1500;

    // ---- the clock: one wake-up a second, just after each wall-clock second, from
    // creation on. CheckTimer (objectName) carries it for the three handlers that were once
    // a timer each: Timer1Timer (status bar, chime), TimeroutTimerTimer (countdown column)
    // and CheckTimerTimer (due check). What nobody can see waits: the status bar while the
    // window is hidden, the countdown column while its tab is not shown; both catch up at
    // once when they are shown again. Hidden, the clock wakes only in the seconds in which
    // a task may fall due or the hour chimes (at least every 30 s); the due check covers
    // the seconds between as usual.
    void SecondTick();
    void CheckTimerTimer();
    void Timer1Timer();
    void TimeroutTimerTimer();
    // The status bar's three panels at now (Timer1Timer without the chime).
    void ShowStatusTexts(const QDateTime &now);
    bool countdownShown() const;
    bool needsEverySecond() const;
    void TickSoon();

    // ---- task tabs (MainUnitTabs.cpp, TaskTab.cpp)
    // The tab of a kind index (0 日程, 1 闹钟, 2 程序, 3 关机, 4 计时); nullptr outside 0..4.
    TTaskTab *tab(int kindIndex) const;
    TTaskEditorForm *editorForKind(int kindIndex) const;
    // What the tabs ask of the user (the editor's modal showing, the error box, the
    // question before 删除); replaceable in tests.
    TTaskTabPrompts prompts;
    static QString DeleteQuestion(const QString &title); // 确定要删除任务“<title>”吗？
    // A reminder's "修改", a home row's double-click: loads the task and opens its kind's
    // editor (an editor already showing is only brought to the front). True when it came up.
    bool EditTask(const QString &kind, const QString &id) override;
    // Reloads a kind's tab with its current filter (kind index 0..4).
    void ReloadTab(int kindIndex);
    // Writes the "剩余时间" text of one row of the countdown tab.
    void SetRemainingText(int row, const QString &text);

    // ---- scheduler and alerts (MainUnitScheduler.cpp)
    // Raises a due task: a reminder (off false) or the shutdown warning; returns when answered.
    void showhint(const QString &ttop, const QString &ttype, const QString &ttime, const QString &tmemo,
                  const QString &tid, const QString &txh, bool off);
    TAlertDispatch *alertDispatch() const { return AlertDispatch; }
    TOffHintForm *offHintForm() const { return OffHintForm; }
    TDueCheck *dueCheck() const { return DueCheck.get(); }
    void ShowMissed(const QVector<Missed::TMissed> &missed);

    // ---- window shell, tray, menus, status bar (MainUnitShell.cpp)
    // Whether the desktop has a notification area, and how the message loop is left;
    // both replaceable for tests.
    std::function<bool()> TrayAvailable;
    std::function<void()> EndMessageLoop;
    // True when the tray icon is really in a notification area: it has its picture and
    // the desktop has a tray. Shows the icon when a tray has come up meanwhile.
    bool TrayIconShown();
    // Looks for a tray that came up after start-up; true once the icon shows.
    bool LookForTray();
    // Carries out a minimise or close command; false when it is left to the window system.
    bool WMSysCommand(quint32 code);
    void HideToTray();
    // Opens centred and wholly on its screen; on a desktop smaller than the window the
    // contents scroll inside a window that fits.
    void FitToScreen();
    // The one way the program ends: asks whether it may (an unsaved note), saves the
    // note, then leaves the message loop.
    void QuitProgram();
    // The session is ending: the quit routine without a question, nobody is there to answer.
    void EndSession();
    // Opens a web address; with no browser to take it, tells the user where to go.
    void OpenLink(const QString &address);
    std::function<void(const QString &)> linkMessage; // seam: the no-browser message
    // Seam: a task database that cannot be opened at start, told at the first showing
    // (a box that does not wait).
    std::function<void(const QString &)> databaseMessage;
    // The system's own words on why the task database did not open (the message's detail).
    QString databaseProblemDetail() const { return m_databaseDetail; }
    TSystemsetForm *systemsetForm() const { return SystemsetForm; }
    // The banner and the tabs' panels; their browsers are made once the window has been
    // painted, each when its tab is first shown, and rest while out of sight.
    TMainWebPanelSet *webPanels() const { return WebPanels; }

protected:
    void changeEvent(QEvent *e) override;
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
#endif
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    // Each part of the window builds its own widgets, in its own file.
    void buildFrame();
    void buildHomeTab();
    void buildTaskTabs();   // MainUnitTabs.cpp
    void setupScheduler();  // MainUnitScheduler.cpp
    void buildShell();      // MainUnitShell.cpp
    void setupWebPanels();  // MainUnitWebPanels.cpp
    void setupSync();       // MainUnitSync.cpp
    void FormCreate();
    void FormShow();
    void FormClose();
    void shellCloseEvent(QCloseEvent *e);
    void WrapInScrollArea(const QSize &view);
    // The home list and the kind tabs pass through the overdue marking; each tick tells
    // them the time.
    void showOverdue(QTableView *grid, TOverdueProxy *look);

    // menu and link handlers
    void MainButtonClick();
    void dddd1Click();
    void rrrrrr1Click();
    void MenuItem4Click();
    void N3Click();
    void N4Click();
    void MenuItem5Click();
    void N1Click();
    void loginLabelClick();
    void sWebLabel1Click();
    void sTabSheet7Show();
    void sTabSheet8Show();
    void Timer2Timer();
    void OpenButtonClick();

    // ---- widgets of the frame (each with its member name as objectName)
    QWidget *BannerArea = nullptr; // 468 x 21 at 8, 8: the banner's place in the top strip
    QLabel *loginLabel = nullptr;
    QLabel *sWebLabel1 = nullptr;
    QPushButton *MainButton = nullptr;
    QTabWidget *sPageControl1 = nullptr;
    QWidget *sTabSheet1 = nullptr; // 首页
    QWidget *sTabSheet2 = nullptr; // 今日日程
    QWidget *sTabSheet3 = nullptr; // 闹钟任务
    QWidget *sTabSheet4 = nullptr; // 倒计时器
    QWidget *sTabSheet5 = nullptr; // 执行程序
    QWidget *sTabSheet6 = nullptr; // 定时关机
    QWidget *sTabSheet7 = nullptr; // 名站导航
    QWidget *sTabSheet8 = nullptr; // 精品展厅
    QLabel *MainGridCaption = nullptr; // "近期任务"
    QTableView *MainStringGrid = nullptr;
    QGroupBox *sGroupBox1 = nullptr; // 快速新建
    QStatusBar *StatusBar1 = nullptr;
    TStatusText *StatusPanel0 = nullptr;
    TStatusText *StatusPanel1 = nullptr;
    QLabel *StatusPanel2 = nullptr;
    QTimer *CheckTimer = nullptr;
    QTimer *Timer2 = nullptr; // brings the home tab back after a link tab
    QPushButton *OpenButton = nullptr; // 桌面悬浮
    // 快速新建: ClockButton, ExeButton, OffButton, TimeButton, TodayButton
    QVector<QPushButton *> QuickButtons;
    TTaskTab *m_tabs[5] = {};

    QSystemTrayIcon *CnTrayIcon1 = nullptr;
    QMenu *AdvPopupMenu1 = nullptr; // main menu, opened by MainButton
    QMenu *AdvPopupMenu2 = nullptr; // tray menu
    // main menu items
    QAction *dddd1 = nullptr;   // 个性皮肤
    QAction *sssss1 = nullptr;  // 个人设置 (hidden)
    QAction *rrrrrr1 = nullptr; // 系统设置
    QAction *N6 = nullptr;      // 意见反馈
    QAction *N2 = nullptr;      // 使用帮助
    QAction *N4 = nullptr;      // 检查更新
    QAction *N7 = nullptr;      // 关于我们
    // tray menu items
    QAction *MenuItem1 = nullptr; // 个性皮肤
    QAction *MenuItem2 = nullptr; // 个人设置 (hidden)
    QAction *MenuItem3 = nullptr; // 系统设置
    QAction *MenuItem4 = nullptr; // 意见反馈
    QAction *N3 = nullptr;        // 使用帮助
    QAction *N5 = nullptr;        // 检查更新
    QAction *MenuItem5 = nullptr; // 关于我们
    QAction *N1 = nullptr;        // 退出
    TSystemsetForm *SystemsetForm = nullptr;

    TAlertDispatch *AlertDispatch = nullptr;
    TOffHintForm *OffHintForm = nullptr; // the one shutdown warning
    std::shared_ptr<TDueCheck> DueCheck;
    // The last watched second, kept across runs; what lies between it and a tick that
    // cannot catch up is listed in the one "错过的提醒" window (made when first needed).
    std::shared_ptr<Missed::TWatchMark> WatchMark;
    TMissedForm *MissedForm = nullptr;
    QVector<TOverdueProxy *> OverdueLooks;
    TMainWebPanelSet *WebPanels = nullptr;

    bool m_linkTabClicked = false; // the next page change comes from a click on a link tab
    int m_lastPage = 0;            // the last page that is not a link tab
    bool m_quitting = false;
    TSyncControl *Sync = nullptr;  // the calendar sync (none without a task database)
    QLabel *SyncStatus = nullptr;  // its state at the right of the status bar
    QList<QAction *> m_syncNowItems; // 立即同步 in both menus
    bool m_syncApplying = false;   // the lists reload with what the sync brought
    bool m_runningNoticeWired = false; // the "already running" notice's click shows the window
    QString m_databaseProblem; // why the task database did not open at start, until told
    QString m_databaseDetail;  // the system's words on it: only the message's detail
    bool m_sessionEnding = false;
    bool m_lookForTray = false; // no tray icon yet: the clock looks for a tray now and then
    static constexpr int TrayLookSecs = 5;
    qint64 m_lastTrayLook = 0; // seconds since the epoch of the last look for a tray

    TAppContext &m_ctx;
};
