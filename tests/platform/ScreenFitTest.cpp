#include "platform/ScreenFit.h"

#include <gtest/gtest.h>

TEST(ScreenFit, WindowsAreMovedWhollyOntoTheVisibleDesktop)
{
    const QRect desk(0, 0, 640, 376); // 1280 x 800 at scale 2, less a panel of 24
    struct Case {
        QRect frame, want;
    } cases[] = {
        {{10, 10, 300, 200}, {10, 10, 300, 200}},    // already inside: untouched
        {{760, 0, 500, 300}, {140, 0, 500, 300}},    // the note's place on a small screen
        {{-50, -20, 300, 200}, {0, 0, 300, 200}},    // off the top left
        {{500, 300, 300, 200}, {340, 176, 300, 200}}, // off the bottom right
        {{100, 100, 652, 420}, {0, 0, 652, 420}},    // larger than the desktop: title bar reachable
    };
    for (const Case &c : cases)
        EXPECT_EQ(FitOnScreen(c.frame, desk), c.want) << c.frame.x() << "," << c.frame.y();
    // a desktop not at the origin (a second screen, a panel on the left)
    EXPECT_EQ(FitOnScreen({0, 0, 100, 100}, {1280, 30, 1024, 738}), QRect(1280, 30, 100, 100));
    EXPECT_EQ(FitOnScreen({5, 5, 100, 100}, QRect()), QRect(5, 5, 100, 100));
}
