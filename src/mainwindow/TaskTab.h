#pragma once
// One kind's tab of the main window: the filter (有效任务 / 过期任务), 新建, 修改 and 删除,
// the grid over the kind's row set with its overdue look, and the kind's editor. The main
// window makes one for each of the five kinds from the kind table; every widget carries
// the name the rest of the program knows it by ("ClockStringGrid", "sComboBox1", …).
#include "editors/TaskEditorLogic.h"
#include "services/AppContext.h"

#include <QDateTime>
#include <QModelIndex>
#include <QObject>
#include <QVector>
#include <functional>
#include <utility>

class QComboBox;
class QPushButton;
class QTableView;
class QWidget;
class TOverdueProxy;
class TRowSet;
class TTaskEditorForm;
class TTaskGridModel;

// What the tabs ask of the user, one set for all five; replaceable in tests.
struct TTaskTabPrompts {
    std::function<int(TTaskEditorForm *)> showEditor;      // the modal showing of an editor
    std::function<void(const QString &)> tabMessage;       // the error box
    std::function<bool(const QString &title)> askDelete;   // true to delete
};

class TTaskTab : public QObject {
    Q_OBJECT
public:
    // Builds the tab's widgets on sheet; the editor is parented to editorParent so it opens
    // centred on the main window.
    TTaskTab(int kindIndex, QWidget *sheet, TAppContext &ctx, const TTaskTabPrompts &prompts,
             QWidget *editorParent);

    int kindIndex() const { return m_kind; }
    QWidget *sheet() const { return m_sheet; }
    QTableView *grid() const { return m_grid; }
    TTaskGridModel *model() const { return m_model; }
    TOverdueProxy *overdueLook() const { return m_look; }
    TTaskEditorForm *editor() const { return m_editor; }

    // 新建, 修改 (the selected row), 删除 (the selected row, after asking).
    void NewTask();
    void ChangeTask();
    void DeleteTask();
    // Opens the editor on a stored task; false when it was open already or cannot show it.
    bool EditRecord(const TaskEditor::TaskRecord &record);
    // Lists the kind's tasks of state 0 (active) or 1 (finished), with the filter and the
    // buttons following.
    void ListState(int stype);
    // Reloads under the current filter.
    void Reload();
    // The kind's selected row (its row set's current row), or -1 when none is selected.
    int selectedRow() const;
    // The first and last row the grid shows (first > last when none).
    std::pair<int, int> rowsInView() const;

signals:
    // A task was deleted here: the home list follows.
    void tasksChanged();

private:
    void build();
    void filterChanged();
    void updateButtons();
    bool raiseOpenEditor();

    const int m_kind;
    QWidget *const m_sheet;
    TAppContext &m_ctx;
    const TTaskTabPrompts &m_prompts;
    TRowSet *m_rows = nullptr;
    QComboBox *m_filter = nullptr;
    QPushButton *m_add = nullptr, *m_edit = nullptr, *m_del = nullptr;
    QTableView *m_grid = nullptr;
    TTaskGridModel *m_model = nullptr;
    TOverdueProxy *m_look = nullptr;
    TTaskEditorForm *m_editor = nullptr;
};

// Shows a grid's rows through an overdue look (muted red for overdue rows, the due time
// shortened before its mark); the look is told the time by the main window's tick.
void ShowOverdue(QTableView *grid, TOverdueProxy *look, const QDateTime &now);
// Widens a grid's due-time column to its widest text (a one-shot time with the overdue mark),
// taking the room from the columns in give, each down to its own need (0: as narrow as
// 40 pixels); returns the column's width.
struct TColumnNeed {
    int column;
    int need;
};
int FitDueColumn(QTableView *grid, int dueColumn, const QVector<TColumnNeed> &give);
// The width a column needs for text in grid's font, with the cell's margins.
int ColumnWidthFor(const QTableView *grid, const QString &text);
// Enter or Return on a grid does what a double-click on its current row does.
void OnGridEnter(QTableView *grid, std::function<void(const QModelIndex &)> onEnter);
