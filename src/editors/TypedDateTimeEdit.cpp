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


// What differs between a date and a time: how the text is read, and its name.
bool takeValue(QDateEdit *e, const QString &text)
{
    const QDate d = QDate::fromString(text, e->displayFormat());
    if (!d.isValid() || d < e->minimumDate() || d > e->maximumDate())
        return false;
    if (d != e->date())
        e->setDate(d);
    return true;
}
bool takeValue(QTimeEdit *e, const QString &text)
{
    const QTime t = QTime::fromString(text, e->displayFormat());
    if (!t.isValid())
        return false;
    if (t != e->time())
        e->setTime(t);
    return true;
}
QString shownValue(const QDateEdit *e) { return e->date().toString(e->displayFormat()); }
QString shownValue(const QTimeEdit *e) { return e->time().toString(e->displayFormat()); }
QString valueWord(const QDateEdit *) { return QStringLiteral("日期"); }
QString valueWord(const QTimeEdit *) { return QStringLiteral("时间"); }
} // namespace

template <class Base>
TTypedEdit<Base>::TTypedEdit(QWidget *parent) : Base(parent)
{
    this->setKeyboardTracking(false); // the field's own reading would "correct" a half-typed value
}

template <class Base>
bool TTypedEdit<Base>::take()
{
    QLineEdit *edit = this->lineEdit();
    QString text = edit->text();
    if (m_typedInPart > 0) { // leaving in the middle of a part
        rightAlignPart(text, edit->cursorPosition(), m_typedInPart);
        m_typedInPart = 0;
        setRawText(edit, text);
    }
    if (takeValue(static_cast<Base *>(this), text)) {
        m_refusal.clear();
        return true;
    }
    const QString kept = shownValue(static_cast<const Base *>(this));
    if (text != kept) {
        m_refusal = QStringLiteral("“%1”不是有效的%2，已恢复为 %3").arg(text, valueWord(static_cast<const Base *>(this)), kept);
        showRefusal(this, m_refusal);
        edit->setText(kept);
    }
    return false;
}

template <class Base>
void TTypedEdit<Base>::keyPressEvent(QKeyEvent *e)
{
    QChar c;
    if (isTypedChar(e, &c)) {
        if (overwrite(this->lineEdit(), c, &m_typedInPart))
            return; // read when the field is left or Enter is pressed
    }
    if (isEnter(e))
        take();
    Base::keyPressEvent(e);
}

template <class Base>
void TTypedEdit<Base>::focusOutEvent(QFocusEvent *e)
{
    take();
    Base::focusOutEvent(e);
}

template class TTypedEdit<QDateEdit>;
template class TTypedEdit<QTimeEdit>;
