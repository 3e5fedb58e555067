#pragma once
// The editors' date and time fields, taking what is typed as typed: digits overwrite
// the field from the caret (from its start when it is all selected), a separator jumps
// to the next part, and the text is read as a whole when the field is left, Enter is
// pressed or an arrow key steps it (the step acts on what is shown). An impossible text
// (2027-02-30, 25:00:00) stays shown and refused: a tip says so, the value keeps what it
// was, and the dialog asks refusal() before it saves anything.
#include <QDateEdit>
#include <QTimeEdit>

class QLineEdit;

// The shared typing; Base is QDateEdit or QTimeEdit.
template <class Base>
class TTypedEdit : public Base {
public:
    explicit TTypedEdit(QWidget *parent = nullptr);
    // "“2027-02-30”不是有效的日期" while the shown text is not a possible value; empty
    // when it is (typed or set).
    QString refusal() const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    bool take();
    void showRefused();
    QString m_refused; // an impossible text, kept shown until it is mended or a value is set
    int m_typedInPart = 0; // digits typed into the part at the caret
};

class TTypedDateEdit : public TTypedEdit<QDateEdit> {
public:
    using TTypedEdit::TTypedEdit;
};

class TTypedTimeEdit : public TTypedEdit<QTimeEdit> {
public:
    using TTypedEdit::TTypedEdit;
};
