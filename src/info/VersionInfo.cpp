/*
 * Builds the program's version texts from the build's version macros: either major.minor packed
 * into one 32-bit word, or all four numbers.
 */
#include "info/VersionInfo.h"

QString VersionTextOf(std::optional<quint32> fileVersionMS)
{
    if (!fileVersionMS)
        return QStringLiteral("0.0.0.0");
    // Example: 0x0003001A gives "3.26", with the major number in the upper 16 bits and the minor
    // number in the lower 16.
    return QStringLiteral("%1.%2").arg(*fileVersionMS >> 16).arg(*fileVersionMS & 0xFFFFu);
}

QString VersionText()
{
#if defined(CORVINA_VERSION_MAJOR) && defined(CORVINA_VERSION_MINOR)
    return VersionTextOf((quint32(CORVINA_VERSION_MAJOR & 0xFFFF) << 16) | quint32(CORVINA_VERSION_MINOR & 0xFFFF));
#else
    return VersionTextOf(std::nullopt);
#endif
}

QString FullVersionText()
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(CORVINA_VERSION_MAJOR)
        .arg(CORVINA_VERSION_MINOR)
        .arg(CORVINA_VERSION_PATCH)
        .arg(CORVINA_VERSION_TWEAK);
}
