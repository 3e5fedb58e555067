/*
 * Makes the C library's character set UTF-8 where it can, trying known UTF-8 locales in turn off
 * Windows.
 */
#include "platform/TextLocale.h"

#ifdef _WIN32
bool UseUtf8CharacterSet() { return true; }
#else
#include <clocale>
#include <cstring>
#include <initializer_list>
#include <langinfo.h>

namespace {
bool characterSetIsUtf8()
{
    const char *set = nl_langinfo(CODESET);
    return set && (std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0);
}
} // namespace

bool UseUtf8CharacterSet()
{
    if (characterSetIsUtf8())
        return true;
    for (const char *name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
        // setlocale returns null for a locale the system lacks, and the next name is tried.
        if (std::setlocale(LC_CTYPE, name) && characterSetIsUtf8())
            return true;
    }
    return false;
}
#endif
