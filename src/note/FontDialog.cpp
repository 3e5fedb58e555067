/*
 * Embeds a QFontDialog as a plain child widget above a row of bold and italic boxes and a colour
 * list, so one dialog chooses both a font and a text colour. The chooser's captions are replaced
 * with Chinese ones, and its Esc and Enter keys are passed through eventFilter to this dialog's
 * own buttons. currentFont merges the chooser's font with the two boxes. The colour list holds the
 * fixed colours, any unlisted colours that were set, and a final custom entry that opens
 * pickColor. m_lastColor holds the colour to return to when that picker is cancelled.
 */
#include "note/FontDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A caption paired with an RGB value. A QColor built from it is fully opaque, since the alpha byte
// is ignored.
struct Named {
    const char16_t *name;
    QRgb rgb;
};
const Named kColours[] = {
    {u"黑色", 0x000000}, {u"褐红色", 0x800000}, {u"绿色", 0x008000}, {u"橄榄色", 0x808000},
    {u"深蓝色", 0x000080}, {u"紫色", 0x800080}, {u"深青色", 0x008080}, {u"灰色", 0x808080},
    {u"银色", 0xC0C0C0}, {u"红色", 0xFF0000}, {u"酸橙色", 0x00FF00}, {u"黄色", 0xFFFF00},
    {u"蓝色", 0x0000FF}, {u"紫红色", 0xFF00FF}, {u"浅绿色", 0x00FFFF}, {u"白色", 0xFFFFFF},
};
// The chooser's own captions, which no translation turns into Chinese here.
void ChineseCaptions(QWidget *chooser)
{
    static const struct {
        const char *english; // without the mnemonic
        const char16_t *chinese;
    } kCaptions[] = {
        {"Font", u"字体(&F)"},      {"Font style", u"字形(&Y)"},     {"Size", u"大小(&S)"},
        {"Effects", u"效果"},       {"Strikeout", u"删除线(&K)"},    {"Underline", u"下划线(&U)"},
        {"Writing System", u"书写系统(&I)"}, {"Sample", u"示例"},     {"Any", u"全部"},
    };
    // '&' is stripped first, so "&Font" matches "Font". An unknown caption gives an empty string,
    // and callers then keep the original text.
    auto chinese = [](QString text) -> QString {
        text.remove(QLatin1Char('&'));
        for (const auto &c : kCaptions)
            if (text == QLatin1String(c.english))
                return QString::fromUtf16(c.chinese);
        return {};
    };
    for (QLabel *l : chooser->findChildren<QLabel *>())
        if (const QString t = chinese(l->text()); !t.isEmpty())
            l->setText(t);
    for (QAbstractButton *b : chooser->findChildren<QAbstractButton *>())
        if (const QString t = chinese(b->text()); !t.isEmpty())
            b->setText(t);
    // The sample check runs after retitling, so it matches whether or not the title was just
    // replaced.
    for (QGroupBox *g : chooser->findChildren<QGroupBox *>()) {
        if (const QString t = chinese(g->title()); !t.isEmpty())
            g->setTitle(t);
        // the sample shows how the face draws Chinese, too (its title translated or not)
        if (g->title() == QString::fromUtf16(u"示例"))
            if (auto *sample = g->findChild<QLineEdit *>())
                sample->setText(QStringLiteral("AaBbYyZz 青雀日程"));
    }
    // Only the first item of each list is looked at for a caption to replace.
    for (QComboBox *c : chooser->findChildren<QComboBox *>())
        if (c->count() > 0)
            if (const QString t = chinese(c->itemText(0)); !t.isEmpty())
                c->setItemText(0, t);
}

QIcon swatch(const QColor &c)
{
    QPixmap pm(16, 12);
    pm.fill(c);
    return QIcon(pm);
}
} // namespace

TFontDialog::TFontDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FontDialog1"));
    setWindowTitle(QStringLiteral("字体"));
    m_font = new QFontDialog(this);
    // As a plain widget, the chooser is laid out inside this dialog instead of opening its own
    // window.
    m_font->setWindowFlags(Qt::Widget);
    // The buttons are left out because this dialog supplies 确定 and 取消.
    m_font->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    m_font->setSizeGripEnabled(false); // a grip in the middle of this dialog
    ChineseCaptions(m_font);
    m_font->installEventFilter(this);
    // Enter in its lists closes the chooser alone: that is this dialog's 确定.
    connect(m_font, &QDialog::finished, this, [this](int r) {
        // Finishing hides the chooser, so it is shown again to keep the embedded area filled. This
        // dialog then ends with the same result.
        m_font->show();
        done(r);
    });
    m_color = new QComboBox(this);
    m_color->setObjectName(QStringLiteral("FontColor"));
    for (const Named &n : kColours)
        m_color->addItem(swatch(QColor(n.rgb)), QString::fromUtf16(n.name), QColor(n.rgb));
    // This is always the last item, and it carries no data.
    m_color->addItem(QStringLiteral("自定义..."));
    // The colour before "自定义..." was picked: cancelling the chooser goes back to it.
    connect(m_color, &QComboBox::activated, this, [this](int i) {
        // Any listed colour becomes the fallback for a later cancelled pick.
        if (i != m_color->count() - 1) {
            m_lastColor = m_color->itemData(i).value<QColor>();
            return;
        }
        // A missing picker or a cancel gives an invalid colour. setColor(m_lastColor) then moves
        // the selection off the custom entry and back to the earlier colour.
        const QColor c = pickColor ? pickColor(m_lastColor) : QColor();
        setColor(c.isValid() ? c : m_lastColor);
    });
    pickColor = [this](const QColor &initial) {
        return QColorDialog::getColor(initial, this, QStringLiteral("颜色"));
    };
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_bold = new QCheckBox(QStringLiteral("粗体"), this);
    m_bold->setObjectName(QStringLiteral("FontBold"));
    m_italic = new QCheckBox(QStringLiteral("斜体"), this);
    m_italic->setObjectName(QStringLiteral("FontItalic"));
    // Picking a style in the chooser resets both boxes; the user may still change them
    // independently afterwards.
    connect(m_font, &QFontDialog::currentFontChanged, this, [this](const QFont &f) {
        m_bold->setChecked(f.bold());
        m_italic->setChecked(f.italic());
    });

    auto *row = new QHBoxLayout;
    row->addWidget(m_bold);
    row->addWidget(m_italic);
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("颜色："), this));
    row->addWidget(m_color, 1);
    row->addStretch(1);
    auto *v = new QVBoxLayout(this);
    v->addWidget(m_font);
    v->addLayout(row);
    v->addWidget(buttons);
}

bool TFontDialog::eventFilter(QObject *o, QEvent *e)
{
    // The embedded chooser is a dialog itself: left alone, Esc would hide just it and
    // Enter would find no button. Both belong to this dialog's 确定 and 取消.
    if (o == m_font && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->matches(QKeySequence::Cancel) || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // The key goes to this dialog's own handling and is consumed, so the chooser never
            // acts on it.
            keyPressEvent(k);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFontDialog::setCurrentFont(const QFont &f)
{
    // The boxes are set directly as well, because an unchanged font may emit no change signal.
    m_font->setCurrentFont(f);
    m_bold->setChecked(f.bold());
    m_italic->setChecked(f.italic());
}

QFont TFontDialog::currentFont() const
{
    // The boxes override the chooser's style. For example, a regular face with 粗体 ticked comes
    // back bold.
    QFont f = m_font->currentFont();
    f.setBold(m_bold->isChecked());
    f.setItalic(m_italic->isChecked());
    return f;
}

void TFontDialog::setColor(const QColor &c)
{
    // This is recorded before the search, so cancelling a later custom pick returns to this
    // colour.
    m_lastColor = c;
    // The search stops before the custom entry, and the first equal colour wins.
    for (int i = 0; i < m_color->count() - 1; ++i)
        if (m_color->itemData(i).value<QColor>() == c) {
            m_color->setCurrentIndex(i);
            return;
        }
    // A colour outside the list gets its own entry before "自定义...".
    const int at = m_color->count() - 1;
    // Inserting at count-1 keeps the custom entry last. Setting the same colour again matches this
    // new entry, so it is not added twice.
    m_color->insertItem(at, swatch(c), c.name(), c);
    m_color->setCurrentIndex(at);
}

QColor TFontDialog::color() const
{
    const QVariant v = m_color->currentData();
    // Black is returned when the current item has no colour data, which is the custom entry or an
    // empty list.
    return v.isValid() ? v.value<QColor>() : QColor(Qt::black);
}
