#pragma once
// What a task tab's grid shows of its row set: the chosen fields under their headers,
// plus, for the countdown grid, a column of its own that the countdown ticker writes
// row by row and that every reload of the row set empties. Rows come as the row set reads
// them, page by page while the grid scrolls down. A 程序 or 关机 task that came through the
// calendar sync from another machine runs only there: it is shown muted, marked 其他设备.
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVector>

class TRowSet;

struct TaskGridColumn {
    QString field; // empty: no field, the per-row text column
    QString header;
    int width = 64;
    bool visible = true;
};

class TTaskGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TTaskGridModel(TRowSet &rowSet, QVector<TaskGridColumn> columns, QObject *parent = nullptr);

    // 任务名称 188, 到期时间 154, 时间类型 68.
    static QVector<TaskGridColumn> TaskColumns();
    // 任务名称 116, 到期时间 115, 时间类型 62, 剩余时间 119, then id, xhtype, tasktemptime,
    // taskdate (64 each, not shown).
    static QVector<TaskGridColumn> CountdownColumns();

    const QVector<TaskGridColumn> &columns() const { return m_columns; }
    TRowSet &rowSet() const { return m_rs; }
    // The column without a field (剩余时间), or -1.
    int textColumn() const { return m_textColumn; }
    void setRemainingText(int row, const QString &text);
    QString remainingText(int row) const;
    // Made on another machine: listed here, run only there.
    bool isElsewhere(int row) const { return row >= 0 && row < m_elsewhere.size() && m_elsewhere[row]; }
    // What ForegroundRole answers for such a row (a colour, from the window side).
    void setMutedForeground(const QVariant &v) { m_mutedForeground = v; }
    static inline const QString ElsewhereMark = QStringLiteral("（其他设备）");

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    void rowSetReset();
    // Which of the rows first..last (already read) are another machine's 程序 or 关机 tasks.
    QVector<bool> elsewhereOf(int first, int last) const;

    TRowSet &m_rs;
    QVector<TaskGridColumn> m_columns;
    QVector<int> m_fieldIndex; // per column, in the row set; -1 for the text column
    QStringList m_texts;
    QVector<bool> m_elsewhere; // per row read
    QVariant m_mutedForeground;
    int m_textColumn = -1;
};
