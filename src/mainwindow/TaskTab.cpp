#include "mainwindow/TaskTab.h"

#include "data/DataUnit.h"
#include "data/TaskVocabulary.h"
#include "editors/TaskEditorForm.h"
#include "editors/TaskGridModel.h"
#include "platform/Clock.h"
#include "scheduler/ActiveTaskList.h"
#include "scheduler/Overdue.h"

#include <QColor>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <exception>

namespace {

// The kind table: the names each tab's widgets carry, by kind index.
struct TabNames {
    const char *prefix;     // of the buttons, grid and model: "Clock" → ClockaddButton, …
    const char *filterName; // the filter box
    bool scrollBars;
};
const TabNames &namesOf(int kind)
{
    static const TabNames names[] = {
        {"Today", "sComboBox2", true},  // 日程
        {"Clock", "sComboBox1", false}, // 闹钟
        {"Exe", "sComboBox3", true},    // 程序
        {"Off", "sComboBox4", true},    // 关机
        {"Time", "sComboBox5", false},  // 计时
    };
    return names[kind];
}

template <class W>
W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

QString errorText(const std::exception &e)
{
    return QString::fromStdString(e.what());
}

// Enter or Return on a grid: the view's own "activated" is not used, as desktops set to
// single-click activation send it on a single click.
class EnterKeyFilter final : public QObject {
public:
    EnterKeyFilter(QAbstractItemView *view, std::function<void(const QModelIndex &)> onEnter)
        : QObject(view), m_view(view), m_onEnter(std::move(onEnter))
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_view && e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onEnter(m_view->currentIndex());
                return true;
            }
        }
        return false;
    }

private:
    QAbstractItemView *m_view;
    std::function<void(const QModelIndex &)> m_onEnter;
};

// The due-time column of an overdue row: when the text is wider than the column, the
// time is shortened and the mark stays whole.
class TOverdueDueDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!index.data(Overdue::Role).toBool() || !option->text.endsWith(Overdue::Mark))
            return;
        const QString due = option->text.chopped(Overdue::Mark.size());
        const int room = option->rect.width() - option->fontMetrics.horizontalAdvance(Overdue::Mark) - 8;
        option->text = option->fontMetrics.elidedText(due, Qt::ElideRight, qMax(0, room)) + Overdue::Mark;
    }
};

// Shows row (or no row, for -1) as the grid's one selected row.
void selectGridRow(QTableView *grid, int row)
{
    QItemSelectionModel *sel = grid->selectionModel();
    if (row < 0 || row >= grid->model()->rowCount()) {
        sel->clear();
        return;
    }
    const QModelIndex index = grid->model()->index(row, 0);
    if (sel->currentIndex().row() == row && sel->isRowSelected(row))
        return;
    sel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace

void ShowOverdue(QTableView *grid, TOverdueProxy *look, const QDateTime &now)
{
    look->setOverdueForeground(QColor(0xC0, 0x50, 0x4D)); // a muted red, readable on light and dark skins
    if (now.isValid())
        look->setNow(now);
    grid->setModel(look);
    if (look->dueColumn() >= 0)
        grid->setItemDelegateForColumn(look->dueColumn(), new TOverdueDueDelegate(grid));
}

int ColumnWidthFor(const QTableView *grid, const QString &text)
{
    // the delegate's text margins on both sides, the grid line, and a little air
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return grid->fontMetrics().horizontalAdvance(text) + 2 * margin + 6;
}

int FitDueColumn(QTableView *grid, int dueColumn, const QVector<TColumnNeed> &give)
{
    // The widest due text there is: a one-shot date and time with the overdue mark
    // (recurring texts are shorter and never marked); digits at their widest.
    QChar widest = u'0';
    for (char16_t d = u'0'; d <= u'9'; ++d)
        if (grid->fontMetrics().horizontalAdvance(QChar(d)) > grid->fontMetrics().horizontalAdvance(widest))
            widest = QChar(d);
    QString sample = QStringLiteral("0000-00-00 00:00:00");
    sample.replace(u'0', widest);
    const int need = ColumnWidthFor(grid, sample + Overdue::Mark);
    int lack = need - grid->columnWidth(dueColumn);
    for (const TColumnNeed &g : give) {
        if (lack <= 0)
            break;
        const int w = grid->columnWidth(g.column);
        const int take = qBound(0, w - qMax(40, g.need), lack);
        grid->setColumnWidth(g.column, w - take);
        lack -= take;
    }
    grid->setColumnWidth(dueColumn, grid->columnWidth(dueColumn) + qMax(0, need - grid->columnWidth(dueColumn)));
    return grid->columnWidth(dueColumn);
}

void OnGridEnter(QTableView *grid, std::function<void(const QModelIndex &)> onEnter)
{
    new EnterKeyFilter(grid, std::move(onEnter));
}

TTaskTab::TTaskTab(int kindIndex, QWidget *sheet, TAppContext &ctx, const TTaskTabPrompts &prompts,
                   QWidget *editorParent)
    : QObject(sheet), m_kind(kindIndex), m_sheet(sheet), m_ctx(ctx), m_prompts(prompts),
      m_rows(ctx.data->rowSetForKind(kindIndex))
{
    m_editor = CreateTaskEditor(kindIndex, ctx, editorParent);
    build();
}

void TTaskTab::build()
{
    const TabNames &names = namesOf(m_kind);
    const QString prefix = QString::fromLatin1(names.prefix);
    // Everything lies left of x 433 and above y 233 of the tab: the rest belongs to the web panels.
    m_filter = named(new QComboBox(m_sheet), QString::fromLatin1(names.filterName));
    m_filter->setEditable(false); // a plain drop-down: typing only picks one of the two items
    m_filter->addItems({QStringLiteral("有效任务"), QStringLiteral("过期任务")});
    m_filter->setCurrentIndex(0);
    m_filter->setGeometry(8, 6, 96, 24);

    m_add = named(new QPushButton(QStringLiteral("新建"), m_sheet), prefix + QStringLiteral("addButton"));
    m_edit = named(new QPushButton(QStringLiteral("修改"), m_sheet), prefix + QStringLiteral("editButton"));
    m_del = named(new QPushButton(QStringLiteral("删除"), m_sheet), prefix + QStringLiteral("delButton"));
    m_add->setGeometry(112, 6, 60, 24);
    m_edit->setGeometry(176, 6, 60, 24);
    m_del->setGeometry(240, 6, 60, 24);

    m_grid = named(new QTableView(m_sheet), prefix + QStringLiteral("StringGrid"));
    m_grid->setGeometry(8, 36, 414, 192);
    m_model = new TTaskGridModel(*m_rows,
                                 m_kind == Vocab::TabCountdown ? TTaskGridModel::CountdownColumns()
                                                               : TTaskGridModel::TaskColumns(),
                                 m_grid);
    m_model->setObjectName(prefix + QStringLiteral("GridModel"));
    m_model->setMutedForeground(QColor(0x8C, 0x8C, 0x8C)); // a grey readable on light and dark skins
    int dueColumn = -1;
    for (int c = 0; c < m_model->columns().size(); ++c)
        if (m_model->columns()[c].field == QLatin1String("tasktime"))
            dueColumn = c;
    TRowSet *rowSet = m_rows;
    m_look = new TOverdueProxy(m_model, dueColumn, [rowSet](int r) -> std::optional<Overdue::TOnceFields> {
        if (r < 0 || r >= rowSet->RecordCount())
            return std::nullopt;
        auto f = [&](const char *name) { return rowSet->FieldAsString(r, QString::fromLatin1(name)); };
        return Overdue::TOnceFields{f("stype"), f("xhtype"), f("tasktimetype"), f("taskdate"), f("tasktemptime")};
    }, m_grid);
    ShowOverdue(m_grid, m_look, m_ctx.clock ? m_ctx.clock->now() : QDateTime());
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->horizontalHeader()->setHighlightSections(false);
    const Qt::ScrollBarPolicy bars = names.scrollBars ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    m_grid->setHorizontalScrollBarPolicy(bars);
    m_grid->setVerticalScrollBarPolicy(bars);
    for (int c = 0; c < m_model->columns().size(); ++c) {
        m_grid->setColumnWidth(c, m_model->columns()[c].width);
        m_grid->setColumnHidden(c, !m_model->columns()[c].visible);
    }
    // The due time is read whole: its column takes what it needs from the title (and the
    // countdown's time left, which needs less than it has).
    if (dueColumn >= 0) {
        QVector<TColumnNeed> give{{0, 0}};
        if (m_model->textColumn() >= 0)
            give.prepend({m_model->textColumn(), qMax(ColumnWidthFor(m_grid, QStringLiteral("999天23:59:59")),
                                                      ColumnWidthFor(m_grid, m_model->columns()[m_model->textColumn()].header))});
        // the calendar word last, down to what its header needs
        for (int c = 0; c < m_model->columns().size(); ++c)
            if (m_model->columns()[c].field == QLatin1String("tasktimetype"))
                give.append({c, ColumnWidthFor(m_grid, m_model->columns()[c].header)});
        FitDueColumn(m_grid, dueColumn, give);
    }

    TRowSet *rs = m_rows;
    QTableView *grid = m_grid;
    // The selected row is the row set's current row, and the row set's current row is
    // always shown selected: after every reload, the row 删除 would delete is highlighted.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [rs](const QModelIndex &current) {
                if (current.isValid())
                    rs->SetCurrentRow(current.row());
            });
    connect(rs, &TRowSet::currentRowChanged, grid, [grid](int row) { selectGridRow(grid, row); });
    // 修改 and 删除 are enabled exactly while a row is selected.
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TTaskTab::updateButtons);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TTaskTab::updateButtons);
    // Double-click, or Enter on a row: change that task.
    auto change = [this](const QModelIndex &index) {
        if (!index.isValid())
            return;
        m_rows->SetCurrentRow(index.row());
        ChangeTask();
    };
    connect(m_grid, &QAbstractItemView::doubleClicked, this, change);
    OnGridEnter(m_grid, change);
    connect(m_filter, &QComboBox::currentIndexChanged, this, &TTaskTab::filterChanged);
    connect(m_add, &QPushButton::clicked, this, &TTaskTab::NewTask);
    connect(m_edit, &QPushButton::clicked, this, &TTaskTab::ChangeTask);
    connect(m_del, &QPushButton::clicked, this, &TTaskTab::DeleteTask);
    // A save lists the active tasks: the filter and 新建 follow what is shown.
    connect(m_editor, &TTaskEditorForm::activeTasksListed, this, [this] {
        const QSignalBlocker quiet(m_filter);
        m_filter->setCurrentIndex(0);
        m_add->setEnabled(true);
        updateButtons();
    });
    if (m_ctx.activeList)
        connect(m_ctx.activeList, &TActiveTaskList::taskFinished, this, [this](int kind) {
            if (kind == m_kind)
                Reload();
        });
}

void TTaskTab::ListState(int stype)
{
    m_rows->Close();
    m_rows->SetSQL(Statements::TabList(stype, m_kind));
    m_rows->Open();
    updateButtons();
}

void TTaskTab::Reload()
{
    if (m_rows->SQL().isEmpty())
        ListState(0);
    else
        m_rows->Reopen();
}

void TTaskTab::updateButtons()
{
    const bool selected = selectedRow() >= 0;
    m_edit->setEnabled(selected);
    m_del->setEnabled(selected);
}

std::pair<int, int> TTaskTab::rowsInView() const
{
    const int n = m_grid->model()->rowCount();
    if (n == 0)
        return {0, -1};
    const int first = qMax(0, m_grid->rowAt(0));
    const int last = m_grid->rowAt(m_grid->viewport()->height() - 1);
    return {first, last < 0 ? n - 1 : last};
}

int TTaskTab::selectedRow() const
{
    if (m_rows->IsEmpty() || !m_grid->selectionModel())
        return -1;
    const int row = m_rows->CurrentRow();
    return row >= 0 && m_grid->selectionModel()->isRowSelected(row) ? row : -1;
}

bool TTaskTab::raiseOpenEditor()
{
    // Open already (under a reminder): a second modal showing is impossible and refilling
    // would throw away what the user has typed, so it only comes to the front.
    if (!m_editor->isVisible())
        return false;
    m_editor->raise();
    m_editor->activateWindow();
    return true;
}

void TTaskTab::NewTask()
{
    if (raiseOpenEditor())
        return;
    m_editor->PrepareNew();
    m_prompts.showEditor(m_editor); // the editor's save does the reloading
}

void TTaskTab::ChangeTask()
{
    if (selectedRow() < 0 || raiseOpenEditor())
        return;
    EditRecord(TaskEditor::RecordFromRowSet(*m_rows));
}

bool TTaskTab::EditRecord(const TaskEditor::TaskRecord &record)
{
    if (raiseOpenEditor())
        return false;
    QString error;
    if (!m_editor->PrepareChange(record, &error)) {
        m_prompts.tabMessage(error);
        return false;
    }
    m_prompts.showEditor(m_editor);
    return true;
}

void TTaskTab::DeleteTask()
{
    if (selectedRow() < 0)
        return;
    // Only the row the user sees selected, and only after asking.
    if (m_prompts.askDelete && !m_prompts.askDelete(m_rows->FieldAsString(QStringLiteral("taskname"))))
        return;
    try {
        m_rows->DeleteCurrent(); // the grid's buttons follow the rows left
        emit tasksChanged();
    } catch (const std::exception &e) {
        m_prompts.tabMessage(errorText(e));
    }
}

void TTaskTab::filterChanged()
{
    const int item = m_filter->currentIndex();
    if (item < 0 || m_filter->currentText() != m_filter->itemText(item))
        return; // typed text selects nothing
    try {
        ListState(item);
    } catch (const std::exception &e) {
        m_prompts.tabMessage(errorText(e));
    }
    m_add->setEnabled(item == 0);
}
