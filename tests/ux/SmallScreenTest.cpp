// A 1280 x 800 screen at scale factor 2: a desktop of 640 x 400. Every window opens
// wholly on it.
#include "editors/UiFixture.h"

#include "mainwindow/MainUnit.h"
#include "note/TodayUnit.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SmallScreen, MainWindowAndNoteOpenWhollyOnTheDesktop)
{
    UiApp app;
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->devicePixelRatio(), 2.0);
    const QRect avail = screen->availableGeometry();
    ASSERT_LT(avail.width(), 644 + 8); // too narrow for the designed window

    qApp->setStyleSheet(QStringLiteral("TMainForm { background: #102030; }")); // a skin's window
    TMainForm form(app.ctx);
    form.show();
    EXPECT_TRUE(avail.contains(form.frameGeometry()));
    // the whole design is still there, scrolled
    auto *area = form.findChild<QScrollArea *>(QStringLiteral("MainScrollArea"));
    ASSERT_TRUE(area);
    EXPECT_EQ(area->widget()->size(), QSize(644, 388));
    EXPECT_TRUE(area->widget()->isAncestorOf(Child<QTabWidget>(form, "sPageControl1")));
    EXPECT_TRUE(Child<QTabWidget>(form, "sPageControl1")->isVisible());
    // the main menu and the status bar are not scrolled away: wholly in the window
    for (const char *name : {"MainButton", "StatusBar1", "loginLabel", "sWebLabel1"}) {
        auto *w = Child<QWidget>(form, name);
        EXPECT_FALSE(area->isAncestorOf(w)) << name;
        EXPECT_TRUE(w->isVisible()) << name;
        EXPECT_TRUE(form.rect().contains(QRect(w->mapTo(&form, QPoint()), w->size()))) << name;
    }
    // the links beside the menu stay readable: nothing covers them
    const auto at = [&](const char *name) {
        auto *w = Child<QWidget>(form, name);
        return QRect(w->mapTo(&form, QPoint()), w->size());
    };
    EXPECT_FALSE(at("sWebLabel1").intersects(at("MainButton")));
    EXPECT_FALSE(at("loginLabel").intersects(at("sWebLabel1")));
    auto *status = Child<QWidget>(form, "StatusBar1");
    EXPECT_LE(area->geometry().bottom(), status->geometry().top()); // nothing of the bar lies under the scrolled part
    auto *bar = area->verticalScrollBar();
    auto *menu = Child<QWidget>(form, "MainButton");
    EXPECT_FALSE(bar->isVisible() && QRect(bar->mapTo(&form, QPoint()), bar->size())
                                         .intersects(QRect(menu->mapTo(&form, QPoint()), menu->size())));

    // the skin's window shows behind the scrolled part too (beside the menu button)
    const QImage shot = form.grab().toImage();
    const QPoint beside(at("MainButton").left() - 4, at("MainButton").center().y());
    EXPECT_EQ(shot.pixelColor(beside * shot.devicePixelRatio()), QColor(0x10, 0x20, 0x30));
    qApp->setStyleSheet(QString());

    TTodayForm note(app.ctx); // placed at (760, 0) for a wide screen
    note.show();
    EXPECT_TRUE(avail.contains(note.frameGeometry()))
        << note.frameGeometry().x() << "," << note.frameGeometry().y() << " " << note.width() << "x" << note.height();
}

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        return 2;
    f.write(R"({"screens":[{"name":"small","x":0,"y":0,"width":1280,"height":800,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication a(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
