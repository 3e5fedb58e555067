#pragma once
// An active one-shot task whose moment has passed stays listed until the user
// finishes or postpones it; the lists mark it so it cannot pass unnoticed.
#include "scheduler/ActiveTaskList.h"

#include <QDateTime>
#include <QHash>
#include <QIdentityProxyModel>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

namespace Overdue {

inline const QString Mark = QStringLiteral("（已过期）");
// Data role of the proxy below: true on every cell of an overdue row.
constexpr int Role = Qt::UserRole + 0x0D;

// The fields of a task that decide it.
struct TOnceFields {
    QString stype;    // state code; only active rows are overdue
    QString xhtype;
    QString calendar; // tasktimetype
    QString date;     // taskdate
    QString time;     // tasktemptime
};

// The first second at which the due check raises this one-shot task; nullopt for a
// recurring, finished or unreadable task, or one it never raises. A lunar date (its
// leap mark included) names its solar day; the due check's own rule confirms it.
std::optional<QDateTime> OnceMoment(const TOnceFields &f);
// Whether that moment lies before now.
bool IsOverdue(const TOnceFields &f, const QDateTime &now);
// Plain wall-clock seconds (no time-zone lookup), for comparing moments cheaply.
qint64 wallKeyOf(const QDateTime &t);

} // namespace Overdue

// Passes a task list through and marks its overdue rows: the due-time column's text
// gets Overdue::Mark, every cell answers Overdue::Role and, when set, the foreground.
// The moments are worked out once per reload of the source; setNow compares them.
class TOverdueProxy : public QIdentityProxyModel {
    Q_OBJECT
public:
    using FieldsOf = std::function<std::optional<Overdue::TOnceFields>(int sourceRow)>;
    TOverdueProxy(QAbstractItemModel *source, int dueColumn, FieldsOf fieldsOf, QObject *parent = nullptr);
    // A row's moment as Overdue::wallKeyOf gives it, 0 when none.
    using MomentOf = std::function<qint64(int sourceRow)>;
    TOverdueProxy(QAbstractItemModel *source, int dueColumn, MomentOf momentOf, QObject *parent = nullptr);

    // The home list: its rows are active by definition.
    static TOverdueProxy *ForActiveList(TActiveTaskList *list, QObject *parent = nullptr);

    // Compares the rows with now and repaints the rows that changed; a second that
    // passes no row's moment costs nothing.
    void setNow(const QDateTime &now);
    // What ForegroundRole answers for an overdue row (a colour, from the window side).
    void setOverdueForeground(const QVariant &v) { m_foreground = v; }
    bool isOverdueRow(int row) const;
    int dueColumn() const { return m_dueColumn; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void rebuild() const;

    int m_dueColumn;
    MomentOf m_momentOf;
    QVariant m_foreground;
    qint64 m_now = 0; // wall-clock key of now; 0: never set
    mutable bool m_dirty = true;
    mutable QVector<qint64> m_moments; // wall-clock key per row, 0 when none
    mutable QVector<bool> m_overdue;
    mutable qint64 m_nextFlip = 0; // the nearest moment not yet passed
};
