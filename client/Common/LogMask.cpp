#include "LogMask.h"

#include <QRegularExpression>

namespace {

const QString kMasked = QStringLiteral("\"***\"");

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

int skipSpaces(const QString &text, int at)
{
    while (at < text.size() && isSpace(text.at(at)))
        ++at;
    return at;
}

// From an opening quote: the index after the closing one (or the end of a cut text).
int stringEnd(const QString &text, int at)
{
    for (int i = at + 1; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\'))
            ++i;
        else if (text.at(i) == QLatin1Char('"'))
            return i + 1;
    }
    return text.size();
}

// The index after the JSON value that starts at `at`: a string, an object or array with all it
// holds, or a bare word (number, true, false, null).
int valueEnd(const QString &text, int at)
{
    const QChar first = text.at(at);
    if (first == QLatin1Char('"'))
        return stringEnd(text, at);
    if (first == QLatin1Char('{') || first == QLatin1Char('[')) {
        int depth = 0;
        for (int i = at; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('"')) {
                i = stringEnd(text, i) - 1;
            } else if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
                ++depth;
            } else if (c == QLatin1Char('}') || c == QLatin1Char(']')) {
                if (--depth == 0)
                    return i + 1;
            }
        }
        return text.size();
    }
    int i = at;
    while (i < text.size() && !isSpace(text.at(i)) && text.at(i) != QLatin1Char(',') && text.at(i) != QLatin1Char('}')
           && text.at(i) != QLatin1Char(']'))
        ++i;
    return i;
}

QString maskJsonMembers(const QString &text)
{
    QString out;
    out.reserve(text.size());
    int copied = 0;
    int i = 0;
    while (i < text.size()) {
        if (text.at(i) != QLatin1Char('"')) {
            ++i;
            continue;
        }
        const int end = stringEnd(text, i);
        const QString key = text.mid(i + 1, end - i - 2);
        const int colon = skipSpaces(text, end);
        if (colon < text.size() && text.at(colon) == QLatin1Char(':') && isSecretKey(key)) {
            const int value = skipSpaces(text, colon + 1);
            if (value < text.size()) {
                out += text.midRef(copied, value - copied);
                out += kMasked;
                copied = valueEnd(text, value);
                i = copied;
                continue;
            }
        }
        i = end;
    }
    out += text.midRef(copied);
    return out;
}

} // namespace

bool isSecretKey(const QString &key)
{
    static const char *const kSecrets[] = {"password", "sessionId", "uuid", "token", "code", "sign"};
    for (const char *secret : kSecrets) {
        if (key.compare(QLatin1String(secret), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString maskSecrets(const QString &text)
{
    // Query items: key=value up to the next & or whitespace.
    static const QRegularExpression query(
        QStringLiteral(R"re((^|[?&\s])((?:password|sessionid|uuid|token|code|sign)=)([^&\s]*))re"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = maskJsonMembers(text);
    out.replace(query, QStringLiteral("\\1\\2***"));
    return out;
}
