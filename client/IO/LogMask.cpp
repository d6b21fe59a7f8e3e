#include "LogMask.h"

#include <QRegularExpression>

QString maskSecrets(const QString &text)
{
    // JSON: "key" : "value" or "key" : 123 (strings with escaped quotes included).
    static const QRegularExpression json(
        QStringLiteral(R"re(("(?:password|sessionid|uuid|token|code|sign)"\s*:\s*)("(?:[^"\\]|\\.)*"|[^,}\]\s]+))re"),
        QRegularExpression::CaseInsensitiveOption);
    // Query items: key=value up to the next & or whitespace.
    static const QRegularExpression query(
        QStringLiteral(R"re((^|[?&\s])((?:password|sessionid|uuid|token|code|sign)=)([^&\s]*))re"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(json, QStringLiteral("\\1\"***\""));
    out.replace(query, QStringLiteral("\\1\\2***"));
    return out;
}
