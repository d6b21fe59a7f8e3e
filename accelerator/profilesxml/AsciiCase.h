#pragma once
// Case handling that folds only the letters A to Z, as the profiles' names, targets and map
// kinds are compared. QString's own case-insensitive compare folds far more (Latin-1, Greek...),
// which would make names equal here that the accelerator program tells apart.

#include <QString>

namespace AsciiCase {

inline char16_t lower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

// The text with A to Z lower-cased and every other code unit kept.
QString toLower(const QString &text);

bool equal(const QString &a, const QString &b);

// <0, 0, >0 as a code-unit comparison after folding A to Z.
int compare(const QString &a, const QString &b);

// Ends with suffix, A to Z folded ("Editor.EXE" ends with ".exe").
bool endsWith(const QString &text, const QString &suffix);

} // namespace AsciiCase
