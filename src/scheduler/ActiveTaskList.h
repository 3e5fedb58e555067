#pragma once
// The list of every active task, newest first: rebuilt whole from the table at start-up,
// and patched one task at a time after a save or a finishing. Per task it keeps only the
// id and what the due check compares; a row's texts are read by id when they are shown
// or raised, a page at a time, the last few pages kept. The due check scans it; the home
// tab's grid shows its first two columns.
#include <QAbstractTableModel>
#include <QString>
#include <QVector>
#include <array>
#include <utility>
#include <vector>

class TDataModule1;

// What the due check needs of one row, read once per reload so that a tick
// compares numbers only. A field that cannot be read keeps its "never" value.
struct TDueKey {
    int code = 0;        // recurrence 1..6; 0: never due
    bool lunar = false;  // calendar word is not 阳历
    int second = -1;     // the second it matches: second of the day, or of the hour for code 2
    // The date D as stored: a solar date, or a lunar year, month and day
    // (month 1..12, day 1..30; the day need not exist in that month), and whether
    // that lunar month is the leap month of its number.
    int year = 0, month = 0, day = 0;
    bool leap = false;
    int weekday = 0;     // weekday of the solar day D names (lunar: the day it falls on); 0 none
    qint64 solarDay = 0; // Julian day of that solar day; 0 none
    int kind = -1;       // kind index 0..4 (set by the list), -1 unknown

    static TDueKey of(const QString &code, const QString &calendar, const QString &date, const QString &time);
};

class TActiveTaskList : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ColLabel = 0,     // "[" + tasktype + "]" + taskname
        ColTaskTime = 1,  // display text
        ColRepeat = 2,    // xhtype
        ColMemo = 3,      // taskmemo
        ColTimeText = 4,  // tasktemptime
        ColId = 5,
        ColKind = 6,      // tasktype
        ColCalendar = 7,  // tasktimetype
        ColDate = 8,      // taskdate
        ColShowMode = 9,  // Exetype
        ColumnCount = 10
    };
    using Row = std::array<QString, ColumnCount>;

    explicit TActiveTaskList(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    // Reloads the ids and due keys of the active tasks; the texts are read later, from the
    // same connection (dm must outlive the list or the next reload). Throws EDatabaseError;
    // the rows read before a failure stay in the list.
    void AddMaingrid(TDataModule1 &dm);
    // Marks the task finished and reloads; taskFinished tells the kind's tab.
    // Every failure is swallowed.
    void FinishTask(TDataModule1 &dm, const QString &id);
    // Reads one task again after it was written: its row is replaced, added (in its place
    // by id) or dropped when no longer active; the other rows are left as they are.
    // Throws EDatabaseError, leaving the list as it was.
    void RefreshTask(TDataModule1 &dm, const QString &id);
    // The row of a task id, or -1 (a search by key: the rows stay in id order).
    int indexOfId(const QString &id) const;

    int ActiveTaskCount() const { return int(m_ids.size()); }
    // The texts of row i as the table holds them now; all empty when the task can no
    // longer be read (deleted meanwhile, the database gone).
    Row row(int i) const;
    // Every row read: for tests and small lists only.
    QVector<Row> rows() const;
    // The id of row i.
    qint64 idAt(int i) const { return m_ids[i]; }
    // The wall-clock second (Overdue::wallKeyOf) at which the due check raises a one-shot
    // row, 0 for any other.
    qint64 onceMoment(int i) const;
    // One per row, in the same order.
    const QVector<TDueKey> &dueKeys() const { return m_keys; }
    // The rows whose key names this second (of the day; of the hour for hourly
    // rows), in list order: the due check looks at these alone.
    QVector<int> RowsAtSecond(int secondOfDay, int secondOfHour) const;
    // Seconds from this second to the next one that some row names (1 at least),
    // or limit when none comes sooner.
    int SecondsToNextNamed(int secondOfDay, int secondOfHour, int limit) const;
    bool containsId(const QString &id) const;

    // The grid: a header row and at least one (blank) row.
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void reloaded(int activeTaskCount);
    // A task of this kind (index 0..4, -1 unknown) was finished from the list.
    void taskFinished(int kindIndex);

private:
    TDataModule1 *m_dm = nullptr;
    QVector<TDueKey> m_keys;
    QVector<qint64> m_ids; // per row, descending
    void indexSeconds();
    // (slot, row) sorted; slot is the second of the day, or HourSlot + the second of
    // the hour for hourly rows.
    static constexpr int HourSlot = 1 << 20;
    QVector<std::pair<int, int>> m_bySecond;

    // Pages of texts by first row, newest used last; dropped whenever rows move.
    static constexpr int PageRows = 256, KeptPages = 3;
    struct Page {
        int first = 0;
        QVector<Row> rows;
    };
    mutable std::vector<Page> m_pages;
    const Page &pageOf(int i) const;
    void dropPages() { m_pages.clear(); }
};
