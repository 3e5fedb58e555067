#pragma once
// Stored texts as the windows show them.
#include <QString>

// The text with its bidirectional controls (the embeddings, overrides and isolates
// U+202A..U+202E, U+2066..U+2069, and the marks U+200E, U+200F, U+061C) taken out,
// so a title such as "\u202Eevil" shows as typed letters in their stored order and
// cannot pass for "live". What is stored is never changed; only what is shown.
QString DisplaySafeText(const QString &text);
