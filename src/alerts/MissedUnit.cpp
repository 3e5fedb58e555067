/*
 * Keeps the non-modal list of missed occurrences: AddMissed merges fresh ones into m_items, fill
 * rebuilds the grid from m_items, and the buttons answer the selected rows through the missed
 * actions. Rows are matched by task id, stored in each cell's user role, so a refill or an
 * active-list reload cannot shift an answer onto another task. A row leaves when its answer
 * succeeds, when the active list no longer holds its id, or when 关闭 clears the list; the window
 * hides once m_items is empty.
 */
#include "alerts/MissedUnit.h"

#include "alerts/HintUnit.h"
#include "alerts/MissedActions.h"
#include "data/TaskVocabulary.h"
#include "services/AppContext.h"
#include "scheduler/ActiveTaskList.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

TMissedForm::TMissedForm(TAppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("MissedForm"));
    setWindowTitle(Caption);
    setFixedSize(484, 300);
    setModal(false);

    MissedGrid = new QTableWidget(0, 3, this);
    MissedGrid->setObjectName(QStringLiteral("MissedGrid"));
    MissedGrid->setGeometry(8, 8, 468, 246);
    MissedGrid->setHorizontalHeaderLabels({QStringLiteral("任务名称"), QStringLiteral("时间类型"), QStringLiteral("到期时间")});
    MissedGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    MissedGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    MissedGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MissedGrid->verticalHeader()->hide();
    MissedGrid->verticalHeader()->setDefaultSectionSize(22);
    MissedGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    MissedGrid->horizontalHeader()->setStretchLastSection(true);
    MissedGrid->setColumnWidth(0, 220);
    MissedGrid->setColumnWidth(1, 64);

    Button1 = AlertLayout::button(this, "Button1", u"完成", 8, 264);
    Button3 = AlertLayout::button(this, "Button3", u"延时", 91, 264);
    sComboBox1 = AlertLayout::delayBox(this, 174, 264);
    Button4 = AlertLayout::button(this, "Button4", u"关闭", 401, 264);

    connect(Button1, &QPushButton::clicked, this, &TMissedForm::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TMissedForm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TMissedForm::Button4Click);
    // A listed one-shot task finished or deleted elsewhere leaves the list with it.
    if (m_ctx.activeList)
        connect(m_ctx.activeList, &TActiveTaskList::reloaded, this, &TMissedForm::pruneFinished);
}

void TMissedForm::AddMissed(const QVector<Missed::TMissed> &fresh)
{
    if (fresh.isEmpty())
        return;
    // A hidden window's old selection is dropped, while the fresh rows are always added, so after
    // the refill they come up selected.
    QStringList select = isVisible() ? selectedIds() : QStringList();
    for (const Missed::TMissed &m : fresh)
        select << m.id;
    Missed::Merge(m_items, fresh);
    fill(select);
    show();
    // Never over, nor taking the keys from, a reminder or warning waiting for its answer.
    if (QApplication::activeModalWidget())
        return;
    raise();
    activateWindow();
}

void TMissedForm::fill(const QStringList &selectIds)
{
    // Every cell's item is made anew; setItem gives the item to the grid, which deletes any item
    // already in that cell.
    MissedGrid->setRowCount(int(m_items.size()));
    for (int r = 0; r < m_items.size(); ++r) {
        const Missed::TMissed &m = m_items[r];
        const QString at = Vocab::DateText(m.at.date()) + QLatin1Char(' ') + Vocab::TimeText(m.at.time());
        const QString texts[] = {m.heading, m.calendar, m.dueText};
        for (int c = 0; c < 3; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            // All three cells carry the id, though selectedIds reads it from column 0 only.
            item->setData(Qt::UserRole, m.id);
            item->setToolTip(QStringLiteral("错过于 ") + at); // when this occurrence fell due
            MissedGrid->setItem(r, c, item);
        }
    }
    // The selection is rebuilt from ids alone, because a row index from before the refill may now
    // name another task.
    MissedGrid->clearSelection();
    for (int r = 0; r < m_items.size(); ++r)
        if (selectIds.contains(m_items[r].id))
            MissedGrid->selectionModel()->select(MissedGrid->model()->index(r, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QStringList TMissedForm::selectedIds() const
{
    QStringList ids;
    for (const QModelIndex &i : MissedGrid->selectionModel()->selectedRows())
        ids << MissedGrid->item(i.row(), 0)->data(Qt::UserRole).toString();
    return ids;
}

template <class Answer>
void TMissedForm::answerSelected(Answer answer)
{
    // By id: an answer reloads the active list, which may prune rows under us.
    const QStringList ids = selectedIds();
    QStringList failed;
    for (const QString &id : ids) {
        const auto it = std::find_if(m_items.cbegin(), m_items.cend(),
                                     [&](const Missed::TMissed &m) { return m.id == id; });
        // Already gone, for instance pruned by a reload that an earlier answer in this same loop
        // asked for.
        if (it == m_items.cend())
            continue;
        // Copied out, since m_items may change while the answer runs and the iterator would then
        // be stale.
        const Missed::TMissed item = *it;
        const Alerts::TAnswer a = answer(item);
        if (!a) {
            failed << id; // the row stays, selected, to be tried again
            continue;
        }
        Alerts::AskReload(m_ctx, a);
        m_items.removeIf([&](const Missed::TMissed &m) { return m.id == id; });
    }
    // Only failed rows come out selected: with ids a and b selected where b fails, the grid
    // refills without a and with b selected.
    fill(failed);
    if (m_items.isEmpty())
        hide();
}

void TMissedForm::Button1Click()
{
    answerSelected([this](const Missed::TMissed &m) { return Alerts::FinishMissed(m_ctx, m); });
}

void TMissedForm::Button3Click()
{
    // The delay is read once before any row is answered, so every selected row gets the same
    // delay.
    const int delay = sComboBox1->currentIndex();
    answerSelected([this, delay](const Missed::TMissed &m) { return Alerts::PostponeMissed(m_ctx, m, delay); });
}

void TMissedForm::Button4Click()
{
    // What is left stays as it is: the one-shot tasks show as overdue in the lists.
    m_items.clear();
    fill({});
    hide();
}

void TMissedForm::reject()
{
    Button4Click();
}

void TMissedForm::pruneFinished()
{
    // Runs on each reload of the active list; when nothing was pruned the grid is not refilled, so
    // the user's selection is left untouched.
    if (m_items.isEmpty() || !m_ctx.activeList)
        return;
    const qsizetype before = m_items.size();
    m_items.removeIf([this](const Missed::TMissed &m) { return !m_ctx.activeList->containsId(m.id); });
    if (m_items.size() == before)
        return;
    // Rows still selected stay selected after the refill; the pruned ones simply drop out.
    fill(selectedIds());
    if (m_items.isEmpty())
        hide();
}
