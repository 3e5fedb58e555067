#include "mainwindow/StatusText.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {
const QString Red = QStringLiteral("QWidget#bar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                   "stop:0 #a51d15, stop:1 #7d0f0a); } QLabel { color: #ffe3a0; }");
const QString Blue = QStringLiteral("QWidget#bar { background: #204080; } QLabel { color: #ffffff; }");

// A status bar with one such text, as the main window has it.
struct Bar {
    QWidget bar;
    TStatusText *text = new TStatusText(&bar);
    Bar(const QString &sheet, const QString &t = {})
    {
        bar.setObjectName(QStringLiteral("bar"));
        bar.setStyleSheet(sheet);
        bar.resize(300, 24);
        text->setGeometry(6, 4, 260, 16);
        text->setText(t);
    }
    // What is on screen now: the window's backing store, painted piece by piece.
    QImage onScreen()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return QGuiApplication::primaryScreen()->grabWindow(bar.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage painted() { return bar.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};
} // namespace

// Each second only the changed tail is painted again, over a kept picture of the bar:
// after any run of texts, and a new skin, the screen must equal a bar made afresh.
TEST(StatusText, PaintsOnlyWhatChangedYetShowsWhatABarMadeAfreshShows)
{
    Bar shown(Red);
    shown.bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.bar));
    // the bar behind is never painted for it, though a style sheet styles it as a label
    EXPECT_TRUE(shown.text->testAttribute(Qt::WA_OpaquePaintEvent));

    const QString texts[] = {
        QStringLiteral("现在时间:2026-12-11 09:00:59"), QStringLiteral("现在时间:2026-12-11 09:01:00"),
        QStringLiteral("系统已运行：0天0小时1分1秒"),     QStringLiteral("系统已运行：0天0小时1分10秒"),
        QStringLiteral("短"),                            QString(),
        QStringLiteral("现在时间:2026-12-11 10:00:00"),
    };
    for (const QString &t : texts) {
        shown.text->setText(t);
        EXPECT_EQ(shown.text->text(), t);
        ASSERT_EQ(shown.onScreen(), Bar(Red, t).painted()) << t.toStdString();
    }
    // the skin's colour for labels reaches the text
    const QImage red = shown.onScreen();
    int inColour = 0;
    for (int y = 0; y < red.height(); ++y)
        for (int x = 0; x < red.width(); ++x)
            inColour += red.pixel(x, y) == qRgb(0xff, 0xe3, 0xa0);
    EXPECT_GT(inColour, 10);

    shown.bar.setStyleSheet(Blue); // another skin chosen
    EXPECT_EQ(shown.onScreen(), Bar(Blue, texts[6]).painted());
    EXPECT_TRUE(shown.text->testAttribute(Qt::WA_OpaquePaintEvent));
    shown.bar.resize(320, 30); // the bar laid out anew
    shown.text->setGeometry(8, 6, 260, 18);
    Bar moved(Blue, texts[6]);
    moved.bar.resize(320, 30);
    moved.text->setGeometry(8, 6, 260, 18);
    EXPECT_EQ(shown.onScreen(), moved.painted());
}
