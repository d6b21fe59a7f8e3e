/*
 * Case-folds and compares strings one UTF-16 unit at a time through lower, so folding never
 * changes a string's length.
 */
#include "AsciiCase.h"

namespace AsciiCase {

QString toLower(const QString &text)
{
    QString out = text;
    // The non-const data() detaches out from text, so the caller's string stays unchanged.
    char16_t *data = reinterpret_cast<char16_t *>(out.data());
    for (int i = 0; i < out.size(); ++i)
        data[i] = lower(data[i]);
    return out;
}

int compare(const QString &a, const QString &b)
{
    const int n = qMin(a.size(), b.size());
    const char16_t *pa = reinterpret_cast<const char16_t *>(a.utf16());
    const char16_t *pb = reinterpret_cast<const char16_t *>(b.utf16());
    for (int i = 0; i < n; ++i) {
        const char16_t ca = lower(pa[i]);
        const char16_t cb = lower(pb[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // With an equal common part the shorter sorts first: "ab" against "ABC" gives -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool equal(const QString &a, const QString &b)
{
    return a.size() == b.size() && compare(a, b) == 0;
}

bool endsWith(const QString &text, const QString &suffix)
{
    if (suffix.size() > text.size())
        return false;
    // An empty suffix matches every text.
    return equal(text.right(suffix.size()), suffix);
}

} // namespace AsciiCase
