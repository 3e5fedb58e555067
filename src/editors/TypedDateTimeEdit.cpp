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
QDate dateOf(const QDateEdit *e, const QString &text)
{
    const QDate d = QDate::fromString(text, e->displayFormat());
    return d.isValid() && d >= e->minimumDate() && d <= e->maximumDate() ? d : QDate();
}
bool possible(const QDateEdit *e, const QString &text) { return dateOf(e, text).isValid(); }
bool possible(const QTimeEdit *e, const QString &text) { return QTime::fromString(text, e->displayFormat()).isValid(); }
bool takeValue(QDateEdit *e, const QString &text)
{
    const QDate d = dateOf(e, text);
    if (!d.isValid())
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
QString valueWord(const QDateEdit *) { return QStringLiteral("日期"); }
QString valueWord(const QTimeEdit *) { return QStringLiteral("时间"); }
} // namespace

template <class Base>
TTypedEdit<Base>::TTypedEdit(QWidget *parent) : Base(parent)
{
    this->setKeyboardTracking(false); // the field's own reading would "correct" a half-typed value
    // a value set from outside (a new task, the calendar pop-up) ends a refusal
    QObject::connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] { m_refused.clear(); });
}

template <class Base>
QString TTypedEdit<Base>::refusal() const
{
    const QString text = this->lineEdit()->text();
    if (possible(static_cast<const Base *>(this), text))
        return {};
    return QStringLiteral("“%1”不是有效的%2").arg(text, valueWord(static_cast<const Base *>(this)));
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
        m_refused.clear();
        return true;
    }
    m_refused = text;
    showRefusal(this, refusal());
    return false;
}

// The spin box's own reading puts the last good value back; an impossible text stays
// shown so the user sees what is refused and can mend it.
template <class Base>
void TTypedEdit<Base>::showRefused()
{
    if (!m_refused.isEmpty() && this->lineEdit()->text() != m_refused)
        setRawText(this->lineEdit(), m_refused);
}

template <class Base>
void TTypedEdit<Base>::keyPressEvent(QKeyEvent *e)
{
    QChar c;
    if (isTypedChar(e, &c)) {
        if (overwrite(this->lineEdit(), c, &m_typedInPart))
            return; // read when the field is left or Enter is pressed
    }
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // a step acts on what is shown: the typed digits first, nothing on a refused text
        if (!take())
            return;
        break;
    default:
        break;
    }
    if (isEnter(e) && !take()) {
        // on to the dialog, which refuses to save while this text is refused; the spin
        // box's own reading would put a nearby value in its place
        e->ignore();
        return;
    }
    Base::keyPressEvent(e);
}

template <class Base>
void TTypedEdit<Base>::focusOutEvent(QFocusEvent *e)
{
    take();
    Base::focusOutEvent(e);
    showRefused();
}

template <class Base>
void TTypedEdit<Base>::focusInEvent(QFocusEvent *e)
{
    Base::focusInEvent(e);
    showRefused();
}

template class TTypedEdit<QDateEdit>;
template class TTypedEdit<QTimeEdit>;
