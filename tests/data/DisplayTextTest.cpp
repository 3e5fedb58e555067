/*
 * Tests that DisplaySafeText removes bidi embedding, override, isolate and mark characters while
 * keeping right-to-left letters, joiners and zero-width spaces.
 */
#include "data/DisplayText.h"

#include <gtest/gtest.h>

TEST(DisplayText, BidiControlsAreTakenOutAndEverythingElseKept)
{
    struct Case {
        // Each stored text with the text expected to be shown; an input made only of controls
        // becomes empty.
        const char16_t *stored, *shown;
    } cases[] = {
        {u"\u202Eevil", u"evil"},
        {u"交水费\u202E.exe\u202C", u"交水费.exe"},
        {u"\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069\u200E\u200F\u061C", u""},
        {u"普通标题 plain", u"普通标题 plain"},
        {u"עברית and العربية", u"עברית and العربية"}, // right-to-left letters themselves stay
        {u"\u200D\u200B😀", u"\u200D\u200B😀"},         // joiners and spaces are not direction controls
        {u"", u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DisplaySafeText(QString::fromUtf16(c.stored)), QString::fromUtf16(c.shown))
            << QString::fromUtf16(c.stored).toStdString();
}
