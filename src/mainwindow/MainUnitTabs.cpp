// The five task tabs of the main window and the home tab's quick-create buttons.
#include "mainwindow/MainUnit.h"
#include "platform/Log.h"

#include "data/DataUnit.h"
#include "data/DisplayText.h"
#include "data/TaskVocabulary.h"
#include "editors/TaskEditorForm.h"
#include "editors/TaskGridModel.h"
#include "scheduler/ActiveTaskList.h"

#include <QApplication>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <exception>

void TMainForm::buildTaskTabs()
{
    prompts.showEditor = [](TTaskEditorForm *editor) { return editor->exec(); };
    prompts.tabMessage = [this](const QString &text) {
        // The program's own words are Chinese; a text with none is the system's (SQLite's)
        // and goes under a Chinese sentence, as the detail.
        const bool own = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x2E80; });
        QMessageBox box(QMessageBox::Critical, QStringLiteral("青雀日程助手"),
                        own ? text : QStringLiteral("任务数据库出错，操作没有完成。"), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("TabMessage"));
        if (!own)
            box.setDetailedText(text);
        box.exec();
    };
    prompts.askDelete = [this](const QString &title) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("青雀日程助手"), DeleteQuestion(title),
                        QMessageBox::NoButton, this);
        QPushButton *yes = box.addButton(QStringLiteral("删除"), QMessageBox::DestructiveRole);
        QPushButton *no = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setDefaultButton(no);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes;
    };

    // The tabs, by kind index, on their sheets; the editors parented to this window so
    // they open centred on it.
    QWidget *const sheets[5] = {sTabSheet2, sTabSheet3, sTabSheet5, sTabSheet6, sTabSheet4};
    for (int kind = 0; kind < 5; ++kind) {
        m_tabs[kind] = new TTaskTab(kind, sheets[kind], m_ctx, prompts, this);
        OverdueLooks << m_tabs[kind]->overdueLook();
        connect(m_tabs[kind], &TTaskTab::tasksChanged, this, [this] {
            try {
                AddMaingrid();
            } catch (const std::exception &e) {
                prompts.tabMessage(QString::fromStdString(e.what()));
            }
        });
    }
    // Rows scrolled into the countdown grid's view get their time left at once, not at the next tick.
    connect(m_tabs[Vocab::TabCountdown]->grid()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (countdownShown())
            TimeroutTimerTimer();
    });
    OpenButton = new QPushButton(QStringLiteral("桌面悬浮"), sTabSheet2);
    OpenButton->setObjectName(QStringLiteral("OpenButton"));
    OpenButton->setGeometry(304, 6, 80, 24);
    connect(OpenButton, &QPushButton::clicked, this, &TMainForm::OpenButtonClick);

    // 近期任务 on the home tab: a double-click (or Enter) opens the row's task in its kind's editor.
    auto openHomeRow = [this](const QModelIndex &index) {
        if (!index.isValid() || !m_ctx.activeList || index.row() >= m_ctx.activeList->ActiveTaskCount())
            return; // the blank row of an empty list
        const TActiveTaskList::Row row = m_ctx.activeList->row(index.row());
        EditTask(row[TActiveTaskList::ColKind], row[TActiveTaskList::ColId]);
    };
    connect(MainStringGrid, &QAbstractItemView::doubleClicked, this, openHomeRow);
    OnGridEnter(MainStringGrid, openHomeRow);

    // 快速新建 on the home tab: the kinds' 新建.
    struct Quick {
        const char *name;
        const char16_t *caption;
        int kind;
    };
    const Quick quick[] = {
        {"ClockButton", u"闹钟任务", Vocab::TabAlarm},   {"ExeButton", u"执行程序", Vocab::TabProgram},
        {"OffButton", u"定时关机", Vocab::TabShutdown},  {"TimeButton", u"倒计时", Vocab::TabCountdown},
        {"TodayButton", u"日程提醒", Vocab::TabSchedule},
    };
    int x = 12;
    for (const Quick &q : quick) {
        auto *button = new QPushButton(QString::fromUtf16(q.caption), sGroupBox1);
        button->setObjectName(QString::fromLatin1(q.name));
        button->setGeometry(x, 20, 74, 26);
        x += 80;
        TTaskTab *tab = m_tabs[q.kind];
        connect(button, &QPushButton::clicked, tab, &TTaskTab::NewTask);
        QuickButtons << button;
    }
}

TTaskTab *TMainForm::tab(int kindIndex) const
{
    return kindIndex >= 0 && kindIndex < 5 ? m_tabs[kindIndex] : nullptr;
}

TTaskEditorForm *TMainForm::editorForKind(int kindIndex) const
{
    const TTaskTab *t = tab(kindIndex);
    return t ? t->editor() : nullptr;
}

void TMainForm::ReloadTab(int kindIndex)
{
    if (TTaskTab *t = tab(kindIndex))
        t->Reload();
}

void TMainForm::SetRemainingText(int row, const QString &text)
{
    m_tabs[Vocab::TabCountdown]->model()->setRemainingText(row, text);
}

QString TMainForm::DeleteQuestion(const QString &title)
{
    return QStringLiteral("确定要删除任务“%1”吗？").arg(DisplaySafeText(title));
}

bool TMainForm::EditTask(const QString &kind, const QString &id)
{
    TTaskTab *t = tab(Vocab::indexForKindWord(kind));
    if (!t)
        return false;
    if (t->editor()->isVisible()) {
        // Open already: only brought to the front, keeping what the user has typed.
        t->editor()->raise();
        t->editor()->activateWindow();
        return false;
    }
    TaskEditor::TaskRecord record;
    try {
        TQuery &q = m_ctx.data->ADO2;
        q.Close();
        q.SetSQL(Statements::SelectTask(id));
        q.Open();
        if (q.IsEmpty())
            return false; // deleted meanwhile
        record = TaskEditor::RecordFromQuery(q);
    } catch (const EDatabaseError &e) {
        qCWarning(lcMainWindow) << "reading task" << id << "for its editor failed:" << e.what();
        return false;
    }
    return t->EditRecord(record);
}

void TMainForm::OpenButtonClick()
{
    emit m_ctx.requests.showNoteRequested();
}
