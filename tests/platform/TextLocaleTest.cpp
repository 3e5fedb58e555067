#include "platform/TextLocale.h"

#include <clocale>
#include <langinfo.h>
#include <string>

#include <gtest/gtest.h>

// LANG naming a language the machine lacks leaves the C library in plain ASCII.
TEST(TextLocale, AnAsciiCharacterSetBecomesUtf8AndAUtf8OneIsKept)
{
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C");
    ASSERT_STRNE(nl_langinfo(CODESET), "UTF-8");
    EXPECT_TRUE(UseUtf8CharacterSet());
    EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
    const std::string chosen = std::setlocale(LC_CTYPE, nullptr);
    EXPECT_TRUE(UseUtf8CharacterSet());
    EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), chosen); // already UTF-8: untouched
    std::setlocale(LC_CTYPE, saved.c_str());
}
