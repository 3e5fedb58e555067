#include "mainwindow/MainUnit.h"
#include "mainwindow/TaskTab.h"
#include "platform/Log.h"

#include "data/DataUnit.h"
#include "platform/Clock.h"
#include "scheduler/ActiveTaskList.h"
#include "scheduler/DueCheck.h"
#include "scheduler/MissedReminders.h"
#include "scheduler/Overdue.h"
#include "scheduler/StatusTicker.h"
#include "webpanels/WebPanelWidgets.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <utility>
#include <cstdlib>

namespace {
template <class W>
W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
} // namespace

TMainForm::TMainForm(TAppContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("MainForm"));
    if (m_ctx.WebPanelsOn) {
        // The window shows before the engine starts: no browser anywhere (the alert
        // strip's included, made with the scheduler below) until its first paint.
        BrowserViews::HoldUntilFirstPaint(this);
        BrowserViews::SetSwitchOn(m_ctx.vars.ShowWebPanels);
    }
    buildFrame();
    FormCreate();
    FitToScreen();
}

TMainForm::~TMainForm() = default;

void TMainForm::buildFrame()
{
    setWindowTitle(QStringLiteral("青雀日程助手"));
    setFixedSize(644, 388);

    BannerArea = named(new QWidget(this), "BannerArea");
    BannerArea->setGeometry(8, 8, 468, 21);

    auto link = [this](const char *name, const QString &text, int x, int y) {
        auto *l = named(new QLabel(this), name);
        l->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(text)); // the skin's link colour
        l->setTextFormat(Qt::RichText);
        l->setCursor(Qt::PointingHandCursor);
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    loginLabel = link("loginLabel", QStringLiteral("登录"), 504, 11);
    sWebLabel1 = link("sWebLabel1", QStringLiteral("注册"), 547, 11);

    MainButton = named(new QPushButton(QStringLiteral("主菜单"), this), "MainButton");
    MainButton->setGeometry(592, 6, 42, 25);

    sPageControl1 = named(new QTabWidget(this), "sPageControl1");
    sPageControl1->setGeometry(8, 35, 626, 323);
    struct Sheet {
        QWidget **w;
        const char *name;
        const char16_t *caption;
    };
    const Sheet sheets[] = {
        {&sTabSheet1, "sTabSheet1", u"首页"},     {&sTabSheet2, "sTabSheet2", u"今日日程"},
        {&sTabSheet3, "sTabSheet3", u"闹钟任务"}, {&sTabSheet4, "sTabSheet4", u"倒计时器"},
        {&sTabSheet5, "sTabSheet5", u"执行程序"}, {&sTabSheet6, "sTabSheet6", u"定时关机"},
        {&sTabSheet7, "sTabSheet7", u"名站导航"}, {&sTabSheet8, "sTabSheet8", u"精品展厅"},
    };
    for (const Sheet &s : sheets) {
        *s.w = named(new QWidget, s.name);
        sPageControl1->addTab(*s.w, QString::fromUtf16(s.caption));
    }
    buildHomeTab();
    buildTaskTabs();

    StatusBar1 = named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setGeometry(0, 364, 644, 24);
    StatusPanel0 = named(new TStatusText, "StatusPanel0");
    StatusPanel1 = named(new TStatusText, "StatusPanel1");
    StatusPanel2 = named(new QLabel, "StatusPanel2");
    // Fixed in both directions: a new text each second then repaints the panel alone
    // instead of laying out the whole status bar again.
    for (TStatusText *l : {StatusPanel0, StatusPanel1})
        l->setFixedSize(250, l->sizeHint().height());
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1);
    StatusBar1->addWidget(StatusPanel2, 1); // the last panel takes the rest of the bar
    // the task count changes only with the active list
    if (m_ctx.activeList) {
        StatusPanel2->setText(StatusTicker::TaskCountText(m_ctx.activeList->ActiveTaskCount()));
        connect(m_ctx.activeList, &TActiveTaskList::reloaded, StatusPanel2,
                [label = StatusPanel2](int count) { label->setText(StatusTicker::TaskCountText(count)); });
    }

    CheckTimer = named(new QTimer(this), "CheckTimer");
    CheckTimer->setInterval(1000);
    connect(CheckTimer, &QTimer::timeout, this, &TMainForm::SecondTick);
    setupScheduler();
    buildShell();
    CheckTimer->start();
    // The countdown column shown again is filled at once, not at the next second.
    connect(sPageControl1, &QTabWidget::currentChanged, this, [this] {
        if (countdownShown())
            TimeroutTimerTimer();
    });
}

void TMainForm::SecondTick()
{
    const bool seen = isVisible() && !isMinimized();
    if (seen)
        Timer1Timer();
    else if (m_ctx.clock) // the chime is heard with the window hidden too
        StatusTicker::HourlyChime(m_ctx.MediaPlayer2, m_ctx.vars.ProgramDir, m_ctx.clock->now(), m_ctx.vars.ChimeOn);
    if (countdownShown())
        TimeroutTimerTimer();
    if (m_lookForTray && m_ctx.clock) { // seldom, and only while there is no tray
        const qint64 t = m_ctx.clock->now().toSecsSinceEpoch();
        if (std::abs(t - m_lastTrayLook) >= TrayLookSecs) {
            m_lastTrayLook = t;
            LookForTray();
        }
    }
    CheckTimerTimer(); // last: an alert it raises waits here while later ticks go on
}

bool TMainForm::LookForTray()
{
    m_lookForTray = !TrayIconShown();
    return !m_lookForTray;
}

bool TMainForm::countdownShown() const
{
    return isVisible() && !isMinimized() && sPageControl1->currentWidget() == sTabSheet4;
}

void TMainForm::buildHomeTab()
{
    MainGridCaption = named(new QLabel(QStringLiteral("近期任务"), sTabSheet1), "MainGridCaption");
    MainGridCaption->setGeometry(8, 4, 200, 18);

    MainStringGrid = named(new QTableView(sTabSheet1), "MainStringGrid");
    MainStringGrid->setGeometry(8, 22, 414, 150);
    if (m_ctx.activeList)
        showOverdue(MainStringGrid, TOverdueProxy::ForActiveList(m_ctx.activeList, MainStringGrid));
    MainStringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    MainStringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    MainStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MainStringGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MainStringGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MainStringGrid->verticalHeader()->hide();
    MainStringGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    MainStringGrid->verticalHeader()->setDefaultSectionSize(22);
    MainStringGrid->setColumnWidth(0, 240);
    MainStringGrid->setColumnWidth(1, 168);
    FitDueColumn(MainStringGrid, TActiveTaskList::ColTaskTime, {{TActiveTaskList::ColLabel, 0}});
    // Columns 2..9 carry what the due check reads; they are never shown.
    for (int c = 2; c < TActiveTaskList::ColumnCount; ++c)
        MainStringGrid->setColumnHidden(c, true);

    sGroupBox1 = named(new QGroupBox(QStringLiteral("快速新建"), sTabSheet1), "sGroupBox1");
    sGroupBox1->setGeometry(8, 176, 414, 54);
}

void TMainForm::FormCreate()
{
    sPageControl1->setCurrentIndex(0);                           // step 1
    MainStringGrid->clearSelection();                            // step 3: no row shows as selected
    setupWebPanels();                                            // step 4
    // steps 5 to 7 ran in LoadMainVars before the window was made.
    // step 9: the task database in the data folder
    m_ctx.data->ADOConnection1.setDatabaseFile(TDataModule1::DatabasePath(m_ctx.vars.DataDir));
    try {                                                        // step 10
        m_ctx.data->ADOConnection1.Open();
        AddMaingrid();
        for (TTaskTab *t : m_tabs)
            t->ListState(0);
        setupSync();
    } catch (const EDatabaseError &e) {
        // The lists stay empty; the user learns why now, not at the first new task.
        qCWarning(lcMainWindow) << "task database not opened:" << e.what();
        const QString file = QDir::toNativeSeparators(m_ctx.data->ADOConnection1.databaseFile());
        const bool there = QFileInfo::exists(m_ctx.data->ADOConnection1.databaseFile());
        const QString text = there
            ? QStringLiteral("任务数据库无法打开：%1\n任务列表是空的，新建的任务无法保存。").arg(file)
            : QStringLiteral("找不到任务数据库：%1\n任务列表是空的，新建的任务无法保存。").arg(file);
        m_databaseProblem = text; // told at the first showing, when the seams are set
        m_databaseDetail = there ? QString::fromUtf8(e.what()) : QString(); // SQLite's words
    }
}

void TMainForm::showOverdue(QTableView *grid, TOverdueProxy *look)
{
    ShowOverdue(grid, look, m_ctx.clock ? m_ctx.clock->now() : QDateTime());
    OverdueLooks << look;
}

void TMainForm::AddMaingrid()
{
    m_ctx.activeList->AddMaingrid(*m_ctx.data);
}

void TMainForm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    FormShow();
    if (!m_databaseProblem.isEmpty() && databaseMessage)
        databaseMessage(std::exchange(m_databaseProblem, QString()));
    // What waited while the window was hidden catches up now.
    if (m_ctx.clock)
        ShowStatusTexts(m_ctx.clock->now());
    if (countdownShown())
        TimeroutTimerTimer();
    TickSoon(); // the hidden program may have been resting between seconds
}

void TMainForm::FormShow()
{
    if (m_ctx.vars.StartupShown)
        return;
    emit m_ctx.requests.showNoteRequested();
    if (m_ctx.clock && m_ctx.clock->now().date().day() == 1)
        emit m_ctx.requests.checkUpdateRequested();
    m_ctx.vars.StartupShown = true;
}

void TMainForm::closeEvent(QCloseEvent *e)
{
    shellCloseEvent(e); // MainUnitShell.cpp: close or hide, and the quit routine runs FormClose
}

void TMainForm::FormClose()
{
    m_ctx.note().SaveNoteForEnd();
    if (WatchMark && DueCheck && DueCheck->lastCovered().isValid())
        WatchMark->Save(DueCheck->lastCovered());
}

// setupWebPanels: MainUnitWebPanels.cpp
