/*
 * Reads and writes single keys of Config/FontConfig.ini under the data folder, and converts a set
 * of font styles to and from comma-joined text of the names fsBold, fsItalic, fsUnderline and
 * fsStrikeOut.
 */
#include "config/FontConfig.h"

#include "platform/IniFile.h"

#include <QStringList>

QString FontConfigPath(const QString &dataDir)
{
    return dataDir + QStringLiteral("Config/FontConfig.ini");
}

QString ReadFontConfig(const QString &dataDir, const QString &section, const QString &key)
{
    return IniFile::Read(FontConfigPath(dataDir), section, key, QString());
}

TWriteResult WriteFontConfig(const QString &dataDir, const QString &section, const QString &key, const QString &value)
{
    return IniFile::Write(FontConfigPath(dataDir), section, key, value);
}

FontStyles ParseFontStyle(const QString &value)
{
    FontStyles s;
    // These are plain substring tests, so order, separators and unknown names do not matter:
    // "fsBold,fsItalic" and "fsItalic fsBold" give the same styles.
    s.bold = value.contains(QLatin1String("fsBold"));
    s.italic = value.contains(QLatin1String("fsItalic"));
    s.underline = value.contains(QLatin1String("fsUnderline"));
    s.strikeOut = value.contains(QLatin1String("fsStrikeOut"));
    return s;
}

QString FontStyleText(const FontStyles &s)
{
    QStringList names;
    if (s.bold)
        names << QStringLiteral("fsBold");
    if (s.italic)
        names << QStringLiteral("fsItalic");
    if (s.underline)
        names << QStringLiteral("fsUnderline");
    if (s.strikeOut)
        names << QStringLiteral("fsStrikeOut");
    // Bold plus underline gives "fsBold,fsUnderline", which ParseFontStyle reads back unchanged.
    return names.join(QLatin1Char(','));
}
