#pragma once
// The editors' date and time fields, taking what is typed as typed: digits overwrite
// the field from the caret (from its start when it is all selected), a separator jumps
// to the next part, and the text is read as a whole when the field is left or Enter is
// pressed. An impossible text (2027-02-30, 25:00:00) is then refused visibly: a tip
// says so and the value from before the typing comes back.
#include <QDateEdit>
#include <QTimeEdit>

class QLineEdit;

// The shared typing; Base is QDateEdit or QTimeEdit.
template <class Base>
class TTypedEdit : public Base {
public:
    explicit TTypedEdit(QWidget *parent = nullptr);
    // The tip of the last refusal; empty when the last text was taken.
    QString refusal() const { return m_refusal; }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    bool take();
    QString m_refusal;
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
