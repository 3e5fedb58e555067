#pragma once
// The text caret blinks for a while after the last key press or click, then stays
// lit, as desktops commonly do. A caret blinking for ever in a window nobody is
// typing into (the desktop note keeps the focus once the main window hides to the
// tray) keeps the program drawing twice a second, the web engine's windows with it.
#include <QObject>
#include <QTimer>

class CaretBlinkLimit : public QObject {
    Q_OBJECT
public:
    explicit CaretBlinkLimit(int blinkForMs = 10000, QObject *parent = nullptr);
    ~CaretBlinkLimit() override;

    bool blinking() const { return m_resting == 0; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void rest();
    QTimer m_timer;
    int m_resting = 0; // the flash time put aside while the caret rests; 0 while it blinks
};
