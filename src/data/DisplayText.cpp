#include "data/DisplayText.h"

namespace {
bool isBidiControl(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F
        || c == 0x061C;
}
} // namespace

QString DisplaySafeText(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && !isBidiControl(text.at(i).unicode()))
        ++i;
    if (i == text.size())
        return text; // the usual case: no copy
    QString out = text.left(i);
    out.reserve(text.size());
    for (; i < text.size(); ++i)
        if (!isBidiControl(text.at(i).unicode()))
            out += text.at(i);
    return out;
}
