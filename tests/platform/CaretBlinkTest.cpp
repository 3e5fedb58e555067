/*
 * Checks CaretBlinkLimit, which takes a limit in milliseconds. After that long it sets the
 * application's cursor flash time to 0, and it restores the desktop's value on the next key or
 * mouse click and when destroyed. A flash time the desktop set to 0 stays 0.
 */
#include "platform/desktop/CaretBlink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {
bool waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}
} // namespace

TEST(CaretBlinkLimit, TheCaretRestsAfterAWhileAndBlinksAgainAtTheNextKeyOrClick)
{
    QApplication::setCursorFlashTime(1000);
    QLineEdit edit;
    edit.show();
    {
        // 50 ms keeps the waits short. waitUntil gives up after five seconds and returns the final
        // state.
        CaretBlinkLimit limit(50);
        EXPECT_TRUE(limit.blinking());
        ASSERT_TRUE(waitUntil([&] { return !limit.blinking(); }));
        EXPECT_EQ(QApplication::cursorFlashTime(), 0);

        QTest::keyClick(&edit, Qt::Key_A);
        EXPECT_TRUE(limit.blinking());
        EXPECT_EQ(QApplication::cursorFlashTime(), 1000);
        ASSERT_TRUE(waitUntil([&] { return !limit.blinking(); }));
        QTest::mouseClick(&edit, Qt::LeftButton);
        EXPECT_EQ(QApplication::cursorFlashTime(), 1000);
        ASSERT_TRUE(waitUntil([&] { return !limit.blinking(); }));
    }
    EXPECT_EQ(QApplication::cursorFlashTime(), 1000); // given back when the program ends

    // A desktop that wants no blinking keeps it so.
    QApplication::setCursorFlashTime(0);
    CaretBlinkLimit limit(10);
    QTest::qWait(50);
    QTest::keyClick(&edit, Qt::Key_B);
    EXPECT_EQ(QApplication::cursorFlashTime(), 0);
}

int main(int argc, char **argv)
{
    // The QApplication must exist before any test, since the tests make widgets and send them key
    // and mouse events.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
