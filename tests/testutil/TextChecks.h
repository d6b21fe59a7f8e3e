#pragma once
// Header only: checks on the texts a screen shows.

#include <QString>

// True when text holds a CJK ideograph: Chinese of the client's own on an English screen.
inline bool hasChinese(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff)
            return true;
    }
    return false;
}
