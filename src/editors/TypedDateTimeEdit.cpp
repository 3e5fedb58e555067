#include "editors/TypedDateTimeEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolTip>
#include <QValidator>

namespace {
bool isTypedChar(const QKeyEvent *e, QChar *c)
{
    const QString t = e->text();
    if (t.size() != 1 || (e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        return false;
    *c = t.front();
    return c->isPrint() && (c->isDigit() || c->isPunct() || c->isSpace());
}

// Puts c into the fixed-width text the way a masked field does. Returns false when
// the key is not one for the field (then nothing changes).
// A part typed short ("2027-3-5" left after the 5): what was typed of it, *typed
// digits before pos, is its last digits.
// Sets the raw text: the field's validator would "correct" a half-typed date
// (2028-02-29 on the way to 2038-02-... becomes 2038-02-28).
void setRawText(QLineEdit *edit, const QString &text)
{
    const QSignalBlocker quiet(edit);
    const QValidator *validator = edit->validator();
    edit->setValidator(nullptr);
    edit->setText(text);
    edit->setValidator(validator);
}

void rightAlignPart(QString &text, int pos, int typed)
{
    int end = pos;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    const int start = pos - typed;
    if (typed > 0 && start >= 0 && pos < end)
        text.replace(start, end - start, text.mid(start, typed).rightJustified(end - start, QLatin1Char('0')));
}

bool overwrite(QLineEdit *edit, QChar c, int *typedInPart)
{
    // Unheard by the field: it would read a half-typed text at each move of the caret
    // and put its old value back.
    const QSignalBlocker quiet(edit);
    QString text = edit->text();
    int pos = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    if (edit->selectedText() == text)
        pos = 0; // everything selected: typing starts the field over
    if (!c.isDigit()) {
        // A separator: on to the part after the next separator, unless the caret has
        // just hopped there by itself ("2027-" typed in full).
        if (pos > 0 && pos <= text.size() && !text.at(pos - 1).isDigit()) {
            edit->setCursorPosition(pos);
            return true;
        }
        rightAlignPart(text, pos, *typedInPart);
        *typedInPart = 0;
        while (pos < text.size() && text.at(pos).isDigit())
            ++pos;
        if (pos < text.size())
            ++pos;
        setRawText(edit, text);
        edit->setCursorPosition(pos);
        return true;
    }
    while (pos < text.size() && !text.at(pos).isDigit())
        ++pos;
    if (pos >= text.size())
        return true; // the field is full: nothing more to type
    if (pos == 0 || !text.at(pos - 1).isDigit())
        *typedInPart = 0; // the start of a part
    text[pos] = c;
    ++pos;
    ++*typedInPart;
    if (pos < text.size() && !text.at(pos).isDigit())
        *typedInPart = 0; // the part is full
    while (pos < text.size() && !text.at(pos).isDigit())
        ++pos; // hop over the separator to the next part
    setRawText(edit, text);
    edit->setCursorPosition(pos);
    return true;
}

bool isEnter(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

void showRefusal(QWidget *field, const QString &text)
{
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), text, field);
}
} // namespace

// ---- date

TTypedDateEdit::TTypedDateEdit(QWidget *parent) : QDateEdit(parent)
{
    setKeyboardTracking(false); // the field's own reading would "correct" a half-typed date
}

bool TTypedDateEdit::take()
{
    QString text = lineEdit()->text();
    if (m_typedInPart > 0) { // leaving in the middle of a part
        rightAlignPart(text, lineEdit()->cursorPosition(), m_typedInPart);
        m_typedInPart = 0;
        setRawText(lineEdit(), text);
    }
    const QDate d = QDate::fromString(text, displayFormat());
    if (d.isValid() && d >= minimumDate() && d <= maximumDate()) {
        m_refusal.clear();
        if (d != date())
            setDate(d);
        return true;
    }
    const QString kept = date().toString(displayFormat());
    if (text != kept) {
        m_refusal = QStringLiteral("“%1”不是有效的日期，已恢复为 %2").arg(text, kept);
        showRefusal(this, m_refusal);
        lineEdit()->setText(kept);
    }
    return false;
}

void TTypedDateEdit::keyPressEvent(QKeyEvent *e)
{
    QChar c;
    if (isTypedChar(e, &c)) {
        if (overwrite(lineEdit(), c, &m_typedInPart))
            return; // read when the field is left or Enter is pressed
    }
    if (isEnter(e))
        take();
    QDateEdit::keyPressEvent(e);
}

void TTypedDateEdit::focusOutEvent(QFocusEvent *e)
{
    take();
    QDateEdit::focusOutEvent(e);
}

// ---- time

TTypedTimeEdit::TTypedTimeEdit(QWidget *parent) : QTimeEdit(parent)
{
    setKeyboardTracking(false);
}

bool TTypedTimeEdit::take()
{
    QString text = lineEdit()->text();
    if (m_typedInPart > 0) { // leaving in the middle of a part
        rightAlignPart(text, lineEdit()->cursorPosition(), m_typedInPart);
        m_typedInPart = 0;
        setRawText(lineEdit(), text);
    }
    const QTime t = QTime::fromString(text, displayFormat());
    if (t.isValid()) {
        m_refusal.clear();
        if (t != time())
            setTime(t);
        return true;
    }
    const QString kept = time().toString(displayFormat());
    if (text != kept) {
        m_refusal = QStringLiteral("“%1”不是有效的时间，已恢复为 %2").arg(text, kept);
        showRefusal(this, m_refusal);
        lineEdit()->setText(kept);
    }
    return false;
}

void TTypedTimeEdit::keyPressEvent(QKeyEvent *e)
{
    QChar c;
    if (isTypedChar(e, &c)) {
        if (overwrite(lineEdit(), c, &m_typedInPart))
            return; // read when the field is left or Enter is pressed
    }
    if (isEnter(e))
        take();
    QTimeEdit::keyPressEvent(e);
}

void TTypedTimeEdit::focusOutEvent(QFocusEvent *e)
{
    take();
    QTimeEdit::focusOutEvent(e);
}
