#include "LogMask.h"

// One pass over the JSON members, one over the query items; no regular expression: this runs
// for every small reply a link logs.

namespace {

const QString kMasked = QStringLiteral("\"***\"");

// The secret keys in lower case; a key matches whatever its letter case.
const char *const kSecrets[] = {"password", "sessionid", "uuid", "token", "code", "sign"};

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// White space that ends a query value or may stand before a query key.
bool isQuerySpace(ushort c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int skipSpaces(const QChar *text, int size, int at)
{
    while (at < size && isSpace(text[at]))
        ++at;
    return at;
}

// True when the n characters at s are one of the secret keys, in any letter case.
bool isSecretAt(const QChar *s, int n)
{
    for (const char *secret : kSecrets) {
        int i = 0;
        while (i < n && secret[i] != '\0') {
            const ushort c = s[i].unicode();
            // ASCII letters folded by hand; beyond ASCII only the folding of Unicode (the long s,
            // the Kelvin sign) can meet a Latin letter.
            const ushort lower = (c >= 'A' && c <= 'Z') ? ushort(c + 32)
                                 : c < 128               ? c
                                                         : s[i].toCaseFolded().unicode();
            if (lower != ushort(secret[i]))
                break;
            ++i;
        }
        if (i == n && secret[i] == '\0')
            return true;
    }
    return false;
}

// From an opening quote: the index after the closing one (or the end of a cut text).
int stringEnd(const QChar *text, int size, int at)
{
    for (int i = at + 1; i < size; ++i) {
        const ushort c = text[i].unicode();
        if (c == '\\')
            ++i;
        else if (c == '"')
            return i + 1;
    }
    return size;
}

// The index after the JSON value that starts at `at`: a string, an object or array with all it
// holds, or a bare word (number, true, false, null).
int valueEnd(const QChar *text, int size, int at)
{
    const ushort first = text[at].unicode();
    if (first == '"')
        return stringEnd(text, size, at);
    if (first == '{' || first == '[') {
        int depth = 0;
        for (int i = at; i < size; ++i) {
            const ushort c = text[i].unicode();
            if (c == '"') {
                i = stringEnd(text, size, i) - 1;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0)
                    return i + 1;
            }
        }
        return size;
    }
    int i = at;
    while (i < size) {
        const QChar c = text[i];
        if (isSpace(c) || c == QLatin1Char(',') || c == QLatin1Char('}') || c == QLatin1Char(']'))
            break;
        ++i;
    }
    return i;
}

// "key": value members of the secret keys get "***" as their value.
QString maskJsonMembers(const QString &text)
{
    const QChar *s = text.constData();
    const int size = text.size();
    QString out;
    int copied = 0;
    int i = text.indexOf(QLatin1Char('"'));
    if (i < 0)
        return text;
    while (i < size) {
        if (s[i] != QLatin1Char('"')) {
            ++i;
            continue;
        }
        const int end = stringEnd(s, size, i);
        const int keyLength = end - i - 2;
        if (keyLength >= 4 && keyLength <= 9 && isSecretAt(s + i + 1, keyLength)) {
            const int colon = skipSpaces(s, size, end);
            if (colon < size && s[colon] == QLatin1Char(':')) {
                const int value = skipSpaces(s, size, colon + 1);
                if (value < size) {
                    if (out.isNull())
                        out.reserve(size);
                    out.append(s + copied, value - copied);
                    out += kMasked;
                    copied = valueEnd(s, size, value);
                    i = copied;
                    continue;
                }
            }
        }
        i = end;
    }
    if (out.isNull())
        return text;
    out.append(s + copied, size - copied);
    return out;
}

// key=value query items of the secret keys, the key at the start or after ?, & or white space:
// the value, up to the next & or white space, becomes ***.
QString maskQueryItems(const QString &text)
{
    const QChar *s = text.constData();
    const int size = text.size();
    QString out;
    int copied = 0;
    int eq = text.indexOf(QLatin1Char('='));
    while (eq >= 0) {
        if (eq < 4) {
            eq = text.indexOf(QLatin1Char('='), eq + 1);
            continue;
        }
        // The key is the run before '=' back to the text's start or a ?, & or white space.
        int k = eq;
        while (k > 0 && eq - k < 10) {
            const ushort c = s[k - 1].unicode();
            if (c == '?' || c == '&' || isQuerySpace(c))
                break;
            --k;
        }
        const bool atItemStart = k == 0 || s[k - 1] == QLatin1Char('?') || s[k - 1] == QLatin1Char('&')
                                 || isQuerySpace(s[k - 1].unicode());
        int next = eq + 1;
        // A key must start after what an earlier masked value took.
        if (atItemStart && k >= copied && isSecretAt(s + k, eq - k)) {
            int end = eq + 1;
            while (end < size && s[end] != QLatin1Char('&') && !isQuerySpace(s[end].unicode()))
                ++end;
            if (out.isNull())
                out.reserve(size + 8);
            out.append(s + copied, eq + 1 - copied);
            out += QLatin1String("***");
            copied = end;
            next = end;
        }
        if (next >= size)
            break;
        eq = text.indexOf(QLatin1Char('='), next);
    }
    if (out.isNull())
        return text;
    out.append(s + copied, size - copied);
    return out;
}

} // namespace

bool isSecretKey(const QString &key)
{
    return key.size() >= 4 && key.size() <= 9 && isSecretAt(key.constData(), key.size());
}

QString maskSecrets(const QString &text)
{
    return maskQueryItems(maskJsonMembers(text));
}

QString bodyForLog(const QByteArray &body, int module, int cmd)
{
    if (body.size() > kLoggedBodyBytes)
        return QStringLiteral("module=%1 cmd=%2 body of %3 bytes").arg(module).arg(cmd).arg(body.size());
    const int zero = body.indexOf('\0');
    return maskSecrets(QString::fromUtf8(zero < 0 ? body : body.left(zero)));
}
