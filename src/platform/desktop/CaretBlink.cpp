/*
 * A single-shot timer and an application-wide event filter work together: when the timer runs out
 * the flash time is set aside and set to zero, and the next key, click, focus or input-method
 * event restores it and restarts the timer.
 */
#include "platform/desktop/CaretBlink.h"

#include <QApplication>
#include <QEvent>

CaretBlinkLimit::CaretBlinkLimit(int blinkForMs, QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(blinkForMs);
    connect(&m_timer, &QTimer::timeout, this, &CaretBlinkLimit::rest);
    qApp->installEventFilter(this);
    m_timer.start();
}

CaretBlinkLimit::~CaretBlinkLimit()
{
    // Puts the flash time back if the object is destroyed while the caret rests.
    if (m_resting > 0)
        QApplication::setCursorFlashTime(m_resting);
}

void CaretBlinkLimit::rest()
{
    const int flash = QApplication::cursorFlashTime();
    if (flash <= 0) // the desktop asks for no blinking at all
        return;
    m_resting = flash;
    QApplication::setCursorFlashTime(0);
}

bool CaretBlinkLimit::eventFilter(QObject *o, QEvent *e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::FocusIn:
    case QEvent::InputMethod:
        if (m_resting > 0) {
            QApplication::setCursorFlashTime(m_resting);
            m_resting = 0;
        }
        m_timer.start();
        break;
    default:
        break;
    }
    return QObject::eventFilter(o, e);
}
