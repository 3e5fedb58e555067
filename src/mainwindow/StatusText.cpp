/*
 * Caches the status text's drawing. setText measures each code point, drawing unseen ones into
 * glyph pictures, and repaints only from the first changed character to the wider end. paintEvent
 * copies the kept parent background under the dirty rectangle, then the glyph pictures that reach
 * it. forget drops the background on moves, reparenting and parent resize, style or palette
 * changes, and the glyphs as well on font, style, palette or own size changes.
 */
#include "mainwindow/StatusText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

TStatusText::TStatusText(QWidget *parent) : QLabel(parent)
{
    // everything under the text comes from the kept background
    setAttribute(Qt::WA_OpaquePaintEvent);
}

const TStatusText::TGlyph &TStatusText::glyph(uint ch)
{
    auto it = m_glyphs.constFind(ch);
    if (it != m_glyphs.constEnd())
        return *it;
    const char32_t code = ch;
    const QString s = QString::fromUcs4(&code, 1);
    const QFontMetricsF fm(font());
    TGlyph g;
    g.advance = fm.horizontalAdvance(s);
    const qreal dpr = devicePixelRatioF();
    // The picture is ceil(advance) + 3 wide, one pixel of room left and two right: an advance of
    // 7.4 gives 11, or 22 device pixels at a ratio of 2.
    g.image = QImage((QSizeF(std::ceil(g.advance) + 3, height()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    g.image.setDevicePixelRatio(dpr);
    g.image.fill(Qt::transparent);
    QPainter p(&g.image);
    p.setFont(font());
    p.setPen(palette().color(foregroundRole()));
    p.drawText(QPointF(1, (height() - fm.height()) / 2 + fm.ascent()), s);
    return *m_glyphs.insert(ch, g);
}

void TStatusText::setText(const QString &text)
{
    if (text == m_text)
        return;
    QList<uint> chars = text.toUcs4();
    QList<qreal> advances(chars.size());
    qreal width = 0, from = -1;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        // from is the x of the first differing character: "12:05" after "12:04" gives the advances
        // of "12:0".
        if (from < 0 && (i >= m_chars.size() || chars.at(i) != m_chars.at(i)))
            from = width;
        advances[i] = glyph(chars.at(i)).advance;
        width += advances.at(i);
    }
    // Equal texts returned early, so the new text is a prefix of the old one.
    if (from < 0)
        from = width; // the old text went on further
    // The wider end, so characters of a longer old text are painted over with the background.
    const qreal to = std::max(width, m_width);
    m_text = text;
    m_chars = std::move(chars);
    m_advances = std::move(advances);
    m_width = width;
    // from the first changed character on, with the pixel of room either side
    const int left = std::max(0, int(std::floor(from)) - 1);
    // from 20.5 and to 40.2 give left 19 and width 41 + 2 − 19 = 24.
    update(QRect(left, 0, int(std::ceil(to)) + 2 - left, height()));
}

QSize TStatusText::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(m_text), fm.height()};
}

void TStatusText::paintEvent(QPaintEvent *e)
{
    if (m_background.isNull() && parentWidget()) {
        // the parent as it paints itself here (its background, its own drawing)
        const qreal dpr = devicePixelRatioF();
        m_background = QPixmap(size() * dpr);
        m_background.setDevicePixelRatio(dpr);
        parentWidget()->render(&m_background, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
        // Removed first so repeated captures do not install the filter twice.
        parentWidget()->removeEventFilter(this);
        parentWidget()->installEventFilter(this);
    }
    QPainter p(this);
    const QRect r = e->rect();
    if (!m_background.isNull())
        p.drawPixmap(r, m_background, QRectF(r.topLeft() * m_background.devicePixelRatio(), r.size() * m_background.devicePixelRatio()));
    qreal x = 0;
    for (qsizetype i = 0; i < m_chars.size() && x <= r.right() + 1; ++i) {
        // A glyph picture spans x − 1 to past x + advance + 2, so this keeps those that can reach
        // the dirty rectangle.
        if (x + m_advances.at(i) + 2 >= r.left())
            p.drawImage(QPointF(x - 1, 0), glyph(m_chars.at(i)).image);
        x += m_advances.at(i);
    }
}

void TStatusText::forget(bool glyphs)
{
    m_background = QPixmap();
    if (glyphs) {
        m_glyphs.clear();
        // a new font may give other advances
        const QString text = m_text;
        // Emptied so setText neither returns early nor finds a common prefix, and repaints all of
        // the text.
        m_text.clear();
        m_chars.clear();
        m_width = 0;
        setText(text);
    }
    update();
}

bool TStatusText::event(QEvent *e)
{
    const bool done = QLabel::event(e);
    // a style sheet's polish takes it back for labels
    if ((e->type() == QEvent::Polish || e->type() == QEvent::StyleChange) && !testAttribute(Qt::WA_OpaquePaintEvent))
        setAttribute(Qt::WA_OpaquePaintEvent);
    return done;
}

void TStatusText::changeEvent(QEvent *e)
{
    QLabel::changeEvent(e);
    switch (e->type()) {
    case QEvent::FontChange:
        updateGeometry();
        forget(true);
        break;
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
        forget(true);
        break;
    case QEvent::ParentChange:
        forget(false);
        break;
    default:
        break;
    }
}

void TStatusText::resizeEvent(QResizeEvent *e)
{
    QLabel::resizeEvent(e);
    forget(true); // the glyph pictures are as high as the widget
}

void TStatusText::moveEvent(QMoveEvent *e)
{
    QLabel::moveEvent(e);
    forget(false);
}

bool TStatusText::eventFilter(QObject *watched, QEvent *e)
{
    // Only the parent's events matter here, and none is swallowed.
    if (watched == parentWidget()) {
        switch (e->type()) {
        case QEvent::Resize:
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
            forget(false);
            break;
        default:
            break;
        }
    }
    return QLabel::eventFilter(watched, e);
}
