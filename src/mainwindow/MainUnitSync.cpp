// The calendar sync as the main window shows it: 同步设置… and 立即同步 in both menus, the
// sync state at the right of the status bar, a notice for a task changed on both sides,
// and the lists reloaded when tasks came from elsewhere.
#include "mainwindow/MainUnit.h"

#include "alerts/AlertDispatch.h"
#include "data/DataUnit.h"
#include "scheduler/ActiveTaskList.h"
#include "settings/SyncControl.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>

void TMainForm::setupSync()
{
    if (!m_ctx.data || Sync)
        return;
    Sync = new TSyncControl(m_ctx.data->ADOConnection1, m_ctx.vars.DataDir, this);
    for (QMenu *menu : {AdvPopupMenu1, AdvPopupMenu2}) {
        QAction *before = menu == AdvPopupMenu2 ? N1 : nullptr; // 退出 stays last
        auto *settings = new QAction(QStringLiteral("同步设置…"), menu);
        settings->setObjectName(menu == AdvPopupMenu1 ? QStringLiteral("SyncSettingsItem")
                                                      : QStringLiteral("SyncSettingsTrayItem"));
        connect(settings, &QAction::triggered, this, [this] { Sync->OpenSettings(this); });
        auto *now = new QAction(QStringLiteral("立即同步"), menu);
        now->setObjectName(menu == AdvPopupMenu1 ? QStringLiteral("SyncNowItem") : QStringLiteral("SyncNowTrayItem"));
        connect(now, &QAction::triggered, Sync, &TSyncControl::SyncNow);
        now->setEnabled(Sync->Configured()); // nothing to sync with before a calendar is chosen
        m_syncNowItems << now;
        menu->insertAction(before, settings);
        menu->insertAction(before, now);
    }
    SyncStatus = new QLabel(StatusBar1);
    SyncStatus->setObjectName(QStringLiteral("SyncStatus"));
    SyncStatus->hide();
    StatusBar1->addPermanentWidget(SyncStatus);
    connect(Sync, &TSyncControl::statusChanged, this, [this](const QString &text) {
        SyncStatus->setText(text);
        SyncStatus->setToolTip(Sync->engine().lastError() ? Sync->engine().lastError().detail : QString());
        SyncStatus->setVisible(!text.isEmpty());
        for (QAction *a : std::as_const(m_syncNowItems))
            a->setEnabled(Sync->Configured());
    });
    connect(Sync, &TSyncControl::notice, this, [this](const QString &text) { StatusBar1->showMessage(text, 15000); });
    connect(Sync, &TSyncControl::tasksChanged, this, [this] {
        m_syncApplying = true; // what came from the server is not a local change to send back
        AddMaingrid();
        for (int k = 0; k <= 4; ++k)
            ReloadTab(k);
        m_syncApplying = false;
    });
    if (m_ctx.activeList)
        connect(m_ctx.activeList, &TActiveTaskList::reloaded, Sync, [this] {
            if (!m_syncApplying)
                Sync->NoteLocalChange();
        });
    connect(Sync, &TSyncControl::acknowledgedElsewhere, this, [this](const QString &taskId, const QDateTime &at) {
        if (AlertDispatch)
            AlertDispatch->AnsweredElsewhere(taskId, at);
    });
    // After the window's first paint: a question for the password belongs to a shown window.
    QTimer::singleShot(0, this, [this] { Sync->Start(this); });
}

void TMainForm::ReminderAnswered(const QString &taskId, const QDateTime &occurrence)
{
    if (Sync)
        Sync->Acknowledge(taskId, occurrence);
}
