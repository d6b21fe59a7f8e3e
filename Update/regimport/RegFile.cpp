/*
 * Turns the bytes of a registry export into an ordered list of changes, or into an error with an
 * empty list. The bytes are decoded to text and the text is cut into logical lines, whose first
 * must be a known header. parseRegFile then walks the rest with a current key as its state: a
 * bracketed line sets it, and a value line is split into name and data and applied to it. The
 * helpers report failure by returning false, and the walk stops at the first one. Nothing here
 * touches the registry; the caller applies the list.
 */
#include "RegFile.h"

#include <QStringList>
#include <QTextCodec>

namespace {

using platform::RegBatchOp;
using platform::RegHive;
using platform::RegValue;

// Compared whole and case-sensitively with the trimmed first line, so extra text after the header
// makes the file invalid.
const QString kHeader4 = QStringLiteral("REGEDIT4");
const QString kHeader5 = QStringLiteral("Windows Registry Editor Version 5.00");

// Fails only for UTF-16 text with an odd byte count. Without a UTF-16 mark some text always
// results, and it is left to the header check to refuse a file of another kind.
bool decodeText(const QByteArray &bytes, QString *text, bool *utf16)
{
    *utf16 = false;
    if (bytes.startsWith("\xFF\xFE")) {
        if (bytes.size() % 2)
            return false;
        *utf16 = true;
        *text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
        return true;
    }
    // The mark is cut off here so that the Latin-1 fallback cannot leave it in front of the
    // header, which would then not match.
    QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    QTextCodec::ConverterState state;
    // The choice is made for the whole body: one invalid UTF-8 sequence makes all of it Latin-1,
    // including parts that were valid UTF-8.
    const QString utf8 = QTextCodec::codecForName("UTF-8")->toUnicode(body.constData(), body.size(), &state);
    *text = state.invalidChars == 0 ? utf8 : QString::fromLatin1(body);
    return true;
}

// Splits at the first backslash: "HKCU\Software\Key\" gives CurrentUser and "Software\Key". A root
// alone gives an empty path, which the caller must judge. On an unknown root *hive keeps its old
// value, but *path is already overwritten.
bool parseKeyPath(const QString &text, RegHive *hive, QString *path)
{
    const int slash = text.indexOf(QLatin1Char('\\'));
    const QString root = (slash < 0 ? text : text.left(slash)).toUpper();
    *path = slash < 0 ? QString() : text.mid(slash + 1);
    if (root == QLatin1String("HKEY_CURRENT_USER") || root == QLatin1String("HKCU"))
        *hive = RegHive::CurrentUser;
    else if (root == QLatin1String("HKEY_LOCAL_MACHINE") || root == QLatin1String("HKLM"))
        *hive = RegHive::LocalMachine;
    else
        return false;
    while (path->endsWith(QLatin1Char('\\')))
        path->chop(1);
    return true;
}

// A quoted string starting at text[*pos] == '"'; *pos ends after the closing quote.
bool readQuoted(const QString &text, int *pos, QString *out)
{
    out->clear();
    if (*pos >= text.size() || text[*pos] != QLatin1Char('"'))
        return false;
    for (int i = *pos + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= text.size())
                return false;
            // Stepping over the escaped character here keeps an escaped quote from ending the
            // string: "a\"b" reads as a"b. Any other escape, such as \n, fails the whole string,
            // and *pos then stays where it was.
            const QChar next = text[++i];
            if (next != QLatin1Char('\\') && next != QLatin1Char('"'))
                return false;
            *out += next;
        } else if (c == QLatin1Char('"')) {
            *pos = i + 1;
            return true;
        } else {
            *out += c;
        }
    }
    return false;
}

// Empty text is valid and gives zero bytes. One trailing comma is dropped, so "01,02," gives two
// bytes, but "01,,02" fails because the empty middle part is not a number.
bool parseHexBytes(const QString &text, QByteArray *out)
{
    out->clear();
    const QString compact = QString(text).remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
    if (compact.isEmpty())
        return true;
    QStringList parts = compact.split(QLatin1Char(','));
    if (parts.last().isEmpty())
        parts.removeLast(); // a trailing comma
    for (const QString &part : qAsConst(parts)) {
        bool ok = false;
        const uint b = part.toUInt(&ok, 16);
        if (!ok || part.size() > 2 || b > 0xFF)
            return false;
        out->append(char(b));
    }
    return true;
}

RegValue utf16Value(const QString &text, quint32 type)
{
    return RegValue::fromUtf16(text.toStdU16String(), type);
}

// 8-bit text of a REGEDIT4 hex(2)/hex(7) as UTF-16LE bytes.
QByteArray widen(const QByteArray &narrow)
{
    // The explicit size keeps zero bytes inside the data, which separate and end the strings of a
    // list. Each byte becomes one 16-bit unit of the same value, so 41 00 becomes 41 00 00 00.
    const QString text = QString::fromLatin1(narrow.constData(), narrow.size());
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// Expects data already trimmed and picks the form by its prefix. With *remove set, *value is left
// as it was; on failure *error holds a reason without the line number, which parseRegFile adds.
bool parseValueData(const QString &data, bool unicodeFile, RegValue *value, bool *remove, QString *error)
{
    *remove = false;
    // Only a bare minus deletes; a quoted "-" starts with a quote and is stored as text.
    if (data == QLatin1String("-")) {
        *remove = true;
        return true;
    }
    if (data.startsWith(QLatin1Char('"'))) {
        int pos = 0;
        QString text;
        // The closing quote must be the last character, so a remark after the string is an error.
        if (!readQuoted(data, &pos, &text) || pos != data.size()) {
            *error = QStringLiteral("bad string");
            return false;
        }
        *value = utf16Value(text, platform::REG_SZ);
        return true;
    }
    if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        const QString digits = data.mid(6);
        bool ok = false;
        const uint n = digits.toUInt(&ok, 16);
        // The length is checked as well as the value: nine digits are refused even if leading
        // zeros would let the number fit.
        if (!ok || digits.isEmpty() || digits.size() > 8) {
            *error = QStringLiteral("bad dword");
            return false;
        }
        *value = RegValue::fromDword(n);
        return true;
    }
    quint32 type = platform::REG_BINARY;
    QString bytesText;
    if (data.startsWith(QLatin1String("hex:"), Qt::CaseInsensitive)) {
        bytesText = data.mid(4);
    } else if (data.startsWith(QLatin1String("hex("), Qt::CaseInsensitive)) {
        const int close = data.indexOf(QLatin1String("):"));
        bool ok = false;
        // The type is hexadecimal too. In "hex(2):25,00" the "):" is at 5, so the type is the one
        // character from 4 and the bytes begin at 7; "hex(b):" gives type 11.
        type = data.mid(4, close - 4).toUInt(&ok, 16);
        if (close < 0 || !ok) {
            *error = QStringLiteral("bad hex type");
            return false;
        }
        bytesText = data.mid(close + 2);
    } else {
        *error = QStringLiteral("unknown value form");
        return false;
    }
    QByteArray bytes;
    if (!parseHexBytes(bytesText, &bytes)) {
        *error = QStringLiteral("bad hex bytes");
        return false;
    }
    // Plain hex and the other types keep their bytes as written, and so does every type in a
    // Version 5.00 file, where the text is already 16-bit.
    if (!unicodeFile && (type == platform::REG_EXPAND_SZ || type == platform::REG_MULTI_SZ))
        bytes = widen(bytes);
    *value = RegValue::fromBinary(bytes.constData(), std::size_t(bytes.size()), type);
    return true;
}

// Physical lines joined where a hex line ends with "\"; each logical line keeps its first number.
struct Line
{
    int number;
    QString text;
};

QList<Line> logicalLines(const QString &text)
{
    QList<Line> out;
    const QStringList physical = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    bool continuing = false;
    for (int i = 0; i < physical.size(); ++i) {
        // Trimming comes before the backslash test, so blanks after the backslash do not break a
        // continuation and the indent of the next line is dropped.
        QString line = physical[i].trimmed();
        if (continuing)
            out.last().text += line;
        else
            out << Line{i + 1, line};
        continuing = out.last().text.endsWith(QLatin1Char('\\')) && out.last().text.contains(QLatin1String("=hex"),
                                                                                               Qt::CaseInsensitive);
        if (continuing)
            out.last().text.chop(1);
    }
    return out;
}

} // namespace

RegFileResult parseRegFile(const QByteArray &bytes)
{
    RegFileResult result;
    QString text;
    bool utf16 = false;
    if (!decodeText(bytes, &text, &utf16)) {
        result.error = QStringLiteral("not a registry file: odd UTF-16 length");
        return result;
    }
    const QList<Line> lines = logicalLines(text);
    // Splitting empty text still gives one empty line, so an empty file ends in the header error
    // below, with errorLine left at 0.
    const QString header = lines.isEmpty() ? QString() : lines.first().text;
    bool unicodeFile = false;
    if (header == kHeader5)
        unicodeFile = true;
    else if (header != kHeader4) {
        result.error = QStringLiteral("not a registry file: the first line is neither REGEDIT4 nor Version 5.00");
        return result;
    }

    bool inKey = false;
    bool keyDeleted = false;
    RegHive hive = RegHive::CurrentUser;
    QString key;
    for (int i = 1; i < lines.size(); ++i) {
        const Line &line = lines[i];
        // Clearing the list keeps changes gathered before the fault from reaching the caller.
        auto bad = [&](const QString &why) {
            result.ops.clear();
            result.errorLine = line.number;
            result.error = QStringLiteral("line %1: %2").arg(line.number).arg(why);
            return result;
        };
        if (line.text.isEmpty() || line.text.startsWith(QLatin1Char(';')))
            continue;
        if (line.text.startsWith(QLatin1Char('['))) {
            if (!line.text.endsWith(QLatin1Char(']')))
                return bad(QStringLiteral("key line without its closing bracket"));
            QString name = line.text.mid(1, line.text.size() - 2).trimmed();
            keyDeleted = name.startsWith(QLatin1Char('-'));
            // The minus is removed before the path is parsed, otherwise the root name would not be
            // recognised.
            if (keyDeleted)
                name = name.mid(1);
            if (!parseKeyPath(name, &hive, &key))
                return bad(QStringLiteral("unknown or missing root key: ") + name);
            // An empty path is refused only for deletion; a root named alone is accepted as the
            // current key.
            if (keyDeleted && key.isEmpty())
                return bad(QStringLiteral("a whole root key cannot be deleted"));
            // Changes are kept in file order and duplicates are not merged, so deleting a key and
            // then creating it again stays two steps.
            result.ops.push_back(keyDeleted ? RegBatchOp::deleteTree(hive, key.toStdString())
                                            : RegBatchOp::createKey(hive, key.toStdString()));
            inKey = true;
            continue;
        }
        if (!inKey)
            return bad(QStringLiteral("value before any key"));
        QString name;
        int pos = 0;
        // The default value is passed on with an empty name, which is why an empty quoted name is
        // refused below.
        if (line.text.startsWith(QLatin1Char('@'))) {
            pos = 1;
        } else if (!readQuoted(line.text, &pos, &name) || name.isEmpty()) {
            return bad(QStringLiteral("value line without a quoted name"));
        }
        while (pos < line.text.size() && line.text[pos].isSpace())
            ++pos;
        if (pos >= line.text.size() || line.text[pos] != QLatin1Char('='))
            return bad(QStringLiteral("value line without \"=\""));
        const QString data = line.text.mid(pos + 1).trimmed();
        RegValue value;
        bool remove = false;
        QString why;
        // Data under a deleted key is parsed as well, so a malformed value there still fails the
        // file.
        if (!parseValueData(data, unicodeFile, &value, &remove, &why))
            return bad(why);
        if (keyDeleted)
            continue; // values under a deleted key are ignored, as the registry editor does
        result.ops.push_back(remove ? RegBatchOp::deleteValue(hive, key.toStdString(), name.toStdString())
                                    : RegBatchOp::setValue(hive, key.toStdString(), name.toStdString(), value));
    }
    result.ok = true;
    return result;
}
