#pragma once
// "错过的提醒": the one window that lists what fell due while nobody watched. New
// occurrences join the open list instead of opening another window. Not modal: the
// due check and the reminders go on while it is open.
#include "scheduler/MissedReminders.h"

#include <QDialog>

struct TAppContext;
class QComboBox;
class QPushButton;
class QTableWidget;

class TMissedForm : public QDialog {
    Q_OBJECT
public:
    explicit TMissedForm(TAppContext &ctx, QWidget *parent = nullptr);

    inline static const QString Caption = QStringLiteral("错过的提醒");

    // Adds occurrences to the list (a task keeps one row, its latest) and shows the
    // window in front. Nothing happens for an empty set.
    void AddMissed(const QVector<Missed::TMissed> &fresh);
    const QVector<Missed::TMissed> &items() const { return m_items; }

    // 任务名称, 时间类型, 到期时间; rows that join the list come selected, the user's
    // choice among the others is kept.
    QTableWidget *MissedGrid = nullptr;
    QPushButton *Button1 = nullptr;     // 完成
    QPushButton *Button3 = nullptr;     // 延时
    QComboBox *sComboBox1 = nullptr;    // the twelve delays
    QPushButton *Button4 = nullptr;     // 关闭

public slots:
    void Button1Click();
    void Button3Click();
    void Button4Click();

    // The close box and Esc act as 关闭.
    void reject() override;

private:
    template <class Answer>
    void answerSelected(Answer answer);
    QStringList selectedIds() const;
    // Refills the grid from the items; the rows of these ids come out selected.
    void fill(const QStringList &selectIds);
    void pruneFinished();

    TAppContext &m_ctx;
    QVector<Missed::TMissed> m_items;
};
