#pragma once
// A status bar text that changes every second (the time, the uptime). Each character
// is drawn once into a small picture and kept, and what lies behind the text is kept
// as a picture too: a new text costs no shaping, layout or background painting, and
// only the characters that changed are painted again. A label to style sheets, so a
// skin's rules for the status bar's labels colour it too; text() is this one's.
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPixmap>

class TStatusText : public QLabel {
public:
    explicit TStatusText(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void changeEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    struct TGlyph {
        QImage image; // the character in the text colour, one pixel of room at the left
        qreal advance = 0;
    };
    const TGlyph &glyph(uint ch);
    void forget(bool glyphs);

    QString m_text;
    QList<uint> m_chars;
    QList<qreal> m_advances; // of each character
    qreal m_width = 0;
    QHash<uint, TGlyph> m_glyphs;
    QPixmap m_background; // the parent's painting under this widget
};
