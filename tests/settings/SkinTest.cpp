/*
 * Tests the skin manager and the skin picker form. SkinText turns a skin name into a style sheet
 * taken from the skin folder or the built-in set, and setSkinName puts that sheet on the whole
 * application. The form selects a radio button from the stored Style value and writes the choice
 * back on 确定. The Setting fixture gives each test a program folder with an empty Skin folder and
 * clears the application sheet afterwards, so no skin carries into the next test. The rendering
 * tests grab widgets as pixels to check check-box shape and link contrast under every built-in
 * skin.
 */
#include "config/MainConfig.h"
#include "settings/SkinManager.h"
#include "settings/StylesetUnit.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QStyleOptionButton>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

namespace {
struct Setting : TestContext {
    TSkinManager skins;
    // The Skin folder is made before the vars are reloaded, so SkinDir points at it, and the
    // manager is made active before any test sets a name.
    Setting()
    {
        QDir().mkpath(dir.file(QStringLiteral("Skin")));
        reloadVars();
        skins.SkinDirectory = ctx.vars.SkinDir;
        skins.setActive(true);
    }
    // The application sheet outlives the fixture, so it is cleared here.
    ~Setting() { qApp->setStyleSheet(QString()); }
    QString style() const
    {
        return ReadMainConfig(dir.path(), QStringLiteral("System"), QStringLiteral("Style"), QStringLiteral("<none>"));
    }
    void store(const QString &v) const
    {
        WriteMainConfig(dir.path(), QStringLiteral("System"), QStringLiteral("Style"), v);
    }
};

// Returns the index of the last checked radio among the six, or -1 when none is checked.
int checked(const TStylesetForm &f)
{
    int found = -1;
    for (int i = 0; i < 6; ++i)
        if (f.radio[i]->isChecked())
            found = i;
    return found;
}
} // namespace

TEST(SkinManager, FindsASkinInTheFolderElseBuiltIn)
{
    TestProgramDir dir;
    const QString skinDir = dir.file(QStringLiteral("Skin/"));
    bool found = false;
    // The folder has none: the built-in ones answer, by stored name or their own.
    const QString air = TSkinManager::SkinText(skinDir, QStringLiteral("air"), &found);
    EXPECT_TRUE(found);
    EXPECT_TRUE(air.contains(QStringLiteral("QPushButton")));
    EXPECT_EQ(TSkinManager::SkinText(skinDir, QStringLiteral("Air (internal)")), air);
    QStringList texts;
    // Every built-in skin must be found and differ from all the others.
    for (const QString &name : TSkinManager::InternalSkinNames()) {
        const QString t = TSkinManager::SkinText(skinDir, name, &found);
        EXPECT_TRUE(found) << name.toStdString();
        EXPECT_FALSE(texts.contains(t)) << "two skins alike: " << name.toStdString();
        texts << t;
    }
    EXPECT_EQ(TSkinManager::InternalSkinNames().first(), QStringLiteral("Air (internal)"));

    // A sheet of that name in the folder wins; a folder of that name holding one does too.
    dir.writeFile(QStringLiteral("Skin/air.qss"), "QPushButton { background: url(sky.png); }");
    // A relative url in a folder sheet becomes an absolute, quoted path under the skin folder:
    // url(sky.png) turns into url("<skinDir>sky.png").
    EXPECT_EQ(TSkinManager::SkinText(skinDir, QStringLiteral("air"), &found),
              QStringLiteral("QPushButton { background: url(\"%1sky.png\"); }").arg(skinDir));
    EXPECT_TRUE(found);
    dir.writeFile(QStringLiteral("Skin/Mine/look.qss"), "QLabel { color: red; }");
    EXPECT_EQ(TSkinManager::SkinText(skinDir, QStringLiteral("Mine"), &found), QStringLiteral("QLabel { color: red; }"));
    EXPECT_TRUE(found);

    // An empty name, an unknown one, and a folder name with the internal suffix all give empty
    // text and found false.
    for (const char *name : {"", "nothing", "Mine (internal)"}) {
        EXPECT_TRUE(TSkinManager::SkinText(skinDir, QString::fromLatin1(name), &found).isEmpty()) << name;
        EXPECT_FALSE(found) << name;
    }
}

TEST(SkinManager, SettingTheNameReskinsTheWholeProgram)
{
    Setting s;
    QDialog open; // an open dialog takes the new skin too: it is the application's sheet
    open.show();
    s.skins.setSkinName(QStringLiteral("WMP11"));
    EXPECT_EQ(qApp->styleSheet(), TSkinManager::SkinText(s.ctx.vars.SkinDir, QStringLiteral("WMP11")));
    EXPECT_TRUE(s.skins.skinFound());
    // An empty name clears the application sheet, and skinFound turns false.
    s.skins.setSkinName(QString());
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_FALSE(s.skins.skinFound());
}

TEST(SkinManager, ACheckBoxLooksLikeACheckBoxInEverySkin)
{
    // The lunar box of the editors is a check box: square and ticked, never a radio
    // button's round dot.
    TestProgramDir dir;
    const QString skinDir = dir.file(QStringLiteral("Skin/"));
    // Checks the button, sizes it and polishes it so the current sheet applies. Then it crops the
    // button's grab to the indicator rectangle the style reports.
    auto indicator = [](QAbstractButton *b, QStyle::SubElement element) {
        b->setChecked(true);
        b->resize(80, 20);
        b->ensurePolished();
        QStyleOptionButton opt;
        opt.initFrom(b);
        const QRect r = b->style()->subElementRect(element, &opt, b);
        return b->grab().toImage().copy(r);
    };
    for (const QString &name : TSkinManager::InternalSkinNames()) {
        SCOPED_TRACE(name.toStdString());
        qApp->setStyleSheet(TSkinManager::SkinText(skinDir, name));
        QCheckBox box(QStringLiteral("农历"));
        QRadioButton radio(QStringLiteral("单次"));
        const QImage b = indicator(&box, QStyle::SE_CheckBoxIndicator);
        const QImage r = indicator(&radio, QStyle::SE_RadioButtonIndicator);
        ASSERT_FALSE(b.isNull());
        // Both indicators must be the same size so that the pixel comparisons below compare like
        // with like.
        ASSERT_EQ(b.size(), r.size());
        // square: the corner carries the border like the middle of the top edge
        EXPECT_EQ(b.pixelColor(0, 0), b.pixelColor(b.width() / 2, 0));
        EXPECT_NE(r.pixelColor(0, 0), r.pixelColor(r.width() / 2, 0));
        // and ticked, not dotted: the two checked indicators differ inside
        EXPECT_NE(b.copy(1, 1, b.width() - 2, b.height() - 2), r.copy(1, 1, r.width() - 2, r.height() - 2));
    }
    // The loop left the last skin on the application, so the sheet is cleared.
    qApp->setStyleSheet(QString());
}

TEST(StylesetForm, ShapeAndDistinctPreviews)
{
    Setting s;
    TStylesetForm form(s.ctx, s.skins);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("个性皮肤"));
    EXPECT_EQ(form.size(), QSize(475, 320));
    EXPECT_EQ(form.Button1->text(), QStringLiteral("确定"));
    EXPECT_EQ(form.Button2->text(), QStringLiteral("关闭"));
    const char16_t *captions[] = {u"天空", u"北京", u"海水", u"Vista", u"丝带", u"黑亮"};
    // Previews stay blank until EnsurePreviews draws them.
    EXPECT_TRUE(form.preview[0]->pixmap().isNull()); // nothing drawn while the program starts
    form.EnsurePreviews();
    QList<QImage> pictures;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(form.radio[i]->objectName(), QStringLiteral("sRadioButton%1").arg(i + 1));
        EXPECT_EQ(form.radio[i]->text(), QString::fromUtf16(captions[i]));
        // Each radio sits to the left of its preview, in the same slot.
        EXPECT_LT(form.radio[i]->geometry().right(), form.preview[i]->geometry().left()); // left of its picture
        const QImage img = form.preview[i]->pixmap().toImage();
        EXPECT_EQ(img.size(), QSize(173, 81));
        EXPECT_FALSE(pictures.contains(img)) << "preview " << i << " repeats another";
        pictures << img;
    }
    EXPECT_LT(form.radio[0]->x(), form.radio[1]->x()); // two columns
    EXPECT_LT(form.radio[0]->y(), form.radio[2]->y()); // three rows
}

TEST(StylesetForm, ShowSelectsOnlyOnAnExactMatch)
{
    Setting s;
    {
        TStylesetForm form(s.ctx, s.skins);
        // With no Style stored, index 1 is selected.
        form.show(); // nothing stored: beijing
        EXPECT_EQ(checked(form), 1);
    }
    {
        // Matching is case-sensitive, so "Beijing" selects nothing.
        s.store(QStringLiteral("Beijing"));
        TStylesetForm form(s.ctx, s.skins);
        form.show();
        EXPECT_EQ(checked(form), -1);
        // 确定 with nothing selected applies and stores the empty name
        s.skins.setSkinName(QStringLiteral("air"));
        form.Button1Click();
        EXPECT_EQ(s.style(), QString());
        EXPECT_TRUE(qApp->styleSheet().isEmpty());
    }
    {
        s.store(QStringLiteral("UnderWater"));
        TStylesetForm form(s.ctx, s.skins);
        form.show();
        EXPECT_EQ(checked(form), 2);
        form.hide();
        // Showing again reads the stored name once more. "underwater" matches nothing, so the
        // radio checked before stays.
        s.store(QStringLiteral("underwater"));
        form.radio[4]->setChecked(true);
        form.show();
        EXPECT_EQ(checked(form), 4); // no match: the earlier selection stays
    }
}

TEST(StylesetForm, OkAppliesAndStoresAndStaysOpenCloseCloses)
{
    Setting s;
    TStylesetForm form(s.ctx, s.skins);
    bool stillOpenAfterOk = false;
    // A zero-delay shot runs once exec's event loop starts, so the clicks reach the dialog while
    // it is open and modal.
    QTimer::singleShot(0, &form, [&] {
        form.radio[0]->setChecked(true); // 天空
        form.Button1->click();
        stillOpenAfterOk = form.isVisible();
        EXPECT_EQ(s.style(), QStringLiteral("air"));
        EXPECT_EQ(qApp->styleSheet(), TSkinManager::SkinText(s.ctx.vars.SkinDir, QStringLiteral("air")));
        form.Button2->click();
    });
    form.exec();
    EXPECT_TRUE(stillOpenAfterOk);
    EXPECT_FALSE(form.isVisible());
    // Closing does not undo the skin that 确定 applied.
    EXPECT_EQ(s.skins.SkinName(), QStringLiteral("air")); // the skin applied last stays
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {
// sRGB relative luminance: each channel is linearised and then weighted, so white gives 1 and
// black gives 0.
double luminance(QColor c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double contrast(QColor a, QColor b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
} // namespace

// 登录 and 注册 are links on the main window's top strip: as drawn, every skin's link
// colour reads on its window (4.5:1), dark skins included.
TEST(SkinManager, LinksReadOnEverySkin)
{
    Setting s;
    for (const QString &name : TSkinManager::InternalSkinNames()) {
        SCOPED_TRACE(name.toStdString());
        s.skins.setSkinName(name);
        // The size and the link position match the main window's top strip.
        QDialog window; // the skins colour it like the main window
        window.setFixedSize(644, 388);
        auto *link = new QLabel(&window);
        link->setTextFormat(Qt::RichText);
        link->setText(QStringLiteral("<a href=\"#\">登录</a>"));
        link->move(504, 11);
        link->adjustSize();
        window.show();
        const QImage shot = window.grab().toImage().copy(link->geometry());
        // The top-left pixel of the link's rectangle is taken as the background colour.
        const QColor ground = shot.pixelColor(0, 0);
        // Starts at 1, the ratio of a colour with itself, and keeps the largest ratio over every
        // pixel. The link passes if any drawn pixel reaches 4.5 against the background.
        double best = 1;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                best = std::max(best, contrast(shot.pixelColor(x, y), ground));
        EXPECT_GE(best, 4.5) << "link " << link->palette().color(QPalette::Link).name().toStdString() << " on "
                             << ground.name().toStdString();
    }
}
