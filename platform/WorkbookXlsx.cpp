// The .xlsx reader: the first sheet found through the package and workbook relationships, its
// shared strings and the number formats that mark date cells; every part is streamed from the
// archive into QXmlStreamReader in chunks, within the workbook's limits.
#include "Workbook.h"
#include "ZipArchive.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>

#include <functional>

namespace platform {

namespace {

constexpr int kMaxRow = 1048576;
// Column 16384 is "XFD", the last one parseCellRef() accepts.
constexpr int kMaxColumn = 16384;
// What a sheet made by a spreadsheet holds at most: a cell's text, and elements nested far less
// deep than this (a sheet's deepest are rich text runs, under ten levels). A part past either is
// refused at that point rather than streamed to its end.
constexpr int kMaxCellChars = 32767;
constexpr int kMaxDepth = 64;

using TokenHandler = std::function<bool(QXmlStreamReader &)>;

// Feeds one part to the handler token by token. False on a missing part (unless optional), a
// damaged archive, malformed or truncated XML, a DTD, or a handler that refuses.
bool streamPart(ZipArchive &zip, const QString &name, const WorkbookLimits &limits, const TokenHandler &handler,
                Workbook::Sheet *sheet, QString *error)
{
    QXmlStreamReader xml;
    qint64 tokens = 0;
    int depth = 0;
    bool rootClosed = false;
    // Set when drain() or the handler has already written *error, so that the checks after the
    // read leave that message alone.
    bool refused = false;
    // Takes every token the bytes so far can give. Running out of data is the normal end of a
    // chunk: the reader reports a premature end and goes on after the next addData(). Any other
    // XML error stops the read, and its text is picked up further down.
    auto drain = [&]() {
        while (!rootClosed) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (xml.hasError())
                return xml.error() == QXmlStreamReader::PrematureEndOfDocumentError;
            ++tokens;
            if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
                refused = true;
                *error = QStringLiteral("%1 declares a DTD or entities").arg(name);
                return false;
            }
            // The depth goes up before the handler sees a start tag and down after it has seen the
            // end tag. With a limit of 64, the 65th open element is refused.
            if (token == QXmlStreamReader::StartElement && ++depth > kMaxDepth) {
                refused = true;
                sheet->beyondSheet = true;
                *error = QStringLiteral("%1 nests elements more than %2 deep").arg(name).arg(kMaxDepth);
                return false;
            }
            if (!handler(xml)) {
                refused = true;
                return false;
            }
            // The end tag that brings the depth back to 0 closes the root. Nothing after it is
            // parsed, and only a part that got this far counts as complete.
            if (token == QXmlStreamReader::EndElement && --depth == 0)
                rootClosed = true;
        }
        return true;
    };
    // The part's own bound, and what is left of the whole archive's.
    const qint64 budget = qMax(limits.inflateFloor, limits.inflateRatio * zip.fileBytes()) - zip.inflatedBytes();
    // The budget is shared by all parts. A 1 MiB file may inflate to 100 MiB by default, so after
    // 90 MiB the next part gets 10 MiB; a 100 KiB file comes to under 10 MiB by ratio, so the 16
    // MiB floor holds instead. A spent budget gives 0, not a negative bound.
    const qint64 maxBytes = qMax<qint64>(0, qMin(limits.partBytes, budget));
    qint64 pending = 0;   // bytes taken in since the last token
    bool tooLong = false;
    bool stopped = false;
    const qint64 inflatedBefore = zip.inflatedBytes();
    const bool read = zip.read(name, maxBytes, [&](const char *data, qint64 n) {
        // Looked at once per chunk, so a stop takes effect between chunks. Relaxed order is
        // enough, as the flag guards no other data.
        if (limits.abort && limits.abort->load(std::memory_order_relaxed)) {
            stopped = true;
            return false;
        }
        xml.addData(QByteArray(data, int(n)));
        pending += n;
        const qint64 tokensBefore = tokens;
        const bool ok = drain();
        // One token out of this chunk is enough to start the count again, even if the chunk's tail
        // already belongs to the next token. The bound is thus exact only to about one chunk.
        if (tokens != tokensBefore)
            pending = 0;
        if (ok && pending > limits.tokenBytes) {
            tooLong = true;
            return false;
        }
        return ok;
    });
    // Added before the exits below, so a read that was refused or stopped still reports the work
    // it did.
    if (limits.work) {
        limits.work->inflatedBytes += zip.inflatedBytes() - inflatedBefore;
        limits.work->xmlTokens += tokens;
    }
    // The sink's own reasons are tested before the result of read(), because a sink that returns
    // false ends the read and the archive could not say why.
    if (stopped) {
        *error = QStringLiteral("%1: reading stopped").arg(name);
        return false;
    }
    if (tooLong) {
        sheet->beyondSheet = true;
        *error = QStringLiteral("%1 holds more than %2 bytes without a token").arg(name).arg(limits.tokenBytes);
        return false;
    }
    if (refused)
        return false;
    if (!read) {
        sheet->sizesLie = zip.sizeLied();
        // Both flags come from the archive: an entry larger than it claimed, or one that went past
        // maxBytes. The message is the XML error when there is a real one, otherwise the
        // archive's.
        sheet->beyondSheet = zip.overLimit();
        *error = xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError
                     ? QStringLiteral("%1: %2").arg(name, xml.errorString())
                     : zip.errorText();
        return false;
    }
    // The archive gave all its bytes, yet the root element never closed.
    if (!rootClosed) {
        *error = QStringLiteral("%1 is cut short or malformed: %2").arg(name, xml.errorString());
        return false;
    }
    return true;
}

// The part a relationship target names, seen from the part that holds the relationship.
QString resolveTarget(const QString &fromFolder, const QString &target)
{
    // A target with a leading "/" counts from the package root, others from fromFolder. From
    // "xl/", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml" and "../a.xml" gives
    // "a.xml".
    QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : fromFolder + target;
    path = QDir::cleanPath(path);
    // cleanPath() leaves a leading ".." only when the target climbs out of the package; such a
    // target becomes empty and readRelationships() leaves it out.
    return path.startsWith(QLatin1String("..")) ? QString() : path;
}

struct Relationship
{
    QString type;
    QString target;
};

// id -> relationship of a .rels part; links to outside the package are left out.
bool readRelationships(ZipArchive &zip, const QString &relsPart, const QString &fromFolder, const WorkbookLimits &limits,
                       QHash<QString, Relationship> *out, Workbook::Sheet *sheet, QString *error)
{
    return streamPart(zip, relsPart, limits, [&](QXmlStreamReader &xml) {
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
            const QXmlStreamAttributes a = xml.attributes();
            if (a.value(QLatin1String("TargetMode")) == QLatin1String("External"))
                return true;
            const QString target = resolveTarget(fromFolder, a.value(QLatin1String("Target")).toString());
            // If an Id is repeated, the later relationship replaces the earlier one.
            if (!target.isEmpty())
                out->insert(a.value(QLatin1String("Id")).toString(), {a.value(QLatin1String("Type")).toString(), target});
        }
        return true;
    }, sheet, error);
}

// Compares only the end of the type, because the transitional and strict forms of the format use
// different URI prefixes before the same last word. Empty when no relationship has the type.
QString targetOfType(const QHash<QString, Relationship> &rels, const QString &typeEnd)
{
    for (const Relationship &r : rels) {
        if (r.type.endsWith(typeEnd))
            return r.target;
    }
    return QString();
}

// Built-in number formats that show dates or times.
bool builtInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// A custom format shows a date or time when, outside quotes, escapes and [..] sections other than
// elapsed time, it holds one of d, m, y, h, s.
bool customDateFormat(const QString &code)
{
    if (code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"')) {
            const int close = code.indexOf(QLatin1Char('"'), i + 1);
            // With no closing quote the rest of the code is literal text, so no date letter can
            // follow. In 0" days" the quoted letters are skipped and the format stays a number.
            if (close < 0)
                return false;
            i = close;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // Each of these marks applies to the character after it, which is therefore not a
            // format letter.
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int close = code.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                return false;
            const QString inner = code.mid(i + 1, close - i - 1).toLower();
            // Elapsed time is one letter repeated, as in "[h]" or "[mm]". "[Red]" is not, and is
            // skipped whole; otherwise its "d" would make "[Red]0.00" a date.
            if (!inner.isEmpty() && (inner.count(inner.at(0)) == inner.size()) && QStringLiteral("hms").contains(inner.at(0)))
                return true;
            i = close;
        } else if (QStringLiteral("dmyhsDMYHS").contains(c)) {
            return true;
        }
    }
    return false;
}

// Which cell styles (xf index) show dates.
bool readDateStyles(ZipArchive &zip, const QString &part, const WorkbookLimits &limits, QVector<bool> *dateStyle,
                    Workbook::Sheet *sheet, QString *error)
{
    // Formats and styles are gathered first and matched after the stream, so the order of the two
    // lists in the part does not matter.
    QHash<int, QString> custom;
    QVector<int> xfFormats;
    bool inCellXfs = false;
    const bool ok = streamPart(zip, part, limits, [&](QXmlStreamReader &xml) {
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("numFmt")) {
                custom.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                              xml.attributes().value(QLatin1String("formatCode")).toString());
            } else if (xml.name() == QLatin1String("cellXfs")) {
                // Other lists in the styles part hold <xf> elements too. Only those in <cellXfs>
                // are counted, because a cell's "s" attribute is a position in that list.
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                if (xfFormats.size() >= limits.cells) {
                    sheet->beyondSheet = true;
                    *error = QStringLiteral("more than %1 cell styles").arg(limits.cells);
                    return false;
                }
                xfFormats << xml.attributes().value(QLatin1String("numFmtId")).toInt();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
        return true;
    }, sheet, error);
    if (!ok)
        return false;
    dateStyle->resize(xfFormats.size());
    for (int i = 0; i < xfFormats.size(); ++i) {
        // A format the file defines wins over the built-in meaning of the same id. Ids in neither
        // set are plain numbers.
        const int id = xfFormats.at(i);
        (*dateStyle)[i] = custom.contains(id) ? customDateFormat(custom.value(id)) : builtInDateFormat(id);
    }
    return true;
}

// Joins the text of a string item (<si> or <is>): its plain <t> or its rich runs' <t>, leaving
// out phonetic runs (<rPh>).
class StringItemText
{
public:
    // Call for every token inside the item; true while it is in a <t> to keep.
    void take(QXmlStreamReader &xml)
    {
        // Phonetic runs are counted in and out, so a <t> inside one is never taken for the cell's
        // own text.
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++m_phonetic;
            else if (xml.name() == QLatin1String("t") && m_phonetic == 0)
                m_inText = true;
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --m_phonetic;
            else if (xml.name() == QLatin1String("t"))
                m_inText = false;
        } else if (xml.isCharacters() && m_inText) {
            // Appended, not assigned: an item may have several runs, and the text of one <t> may
            // arrive as several tokens.
            m_text += xml.text();
        }
    }
    int length() const { return m_text.size(); }
    QString takeText()
    {
        // Also resets the state, so that the same object can serve the next item; callers use it
        // for that alone and ignore the result.
        m_phonetic = 0;
        m_inText = false;
        QString out;
        out.swap(m_text);
        return out;
    }

private:
    QString m_text;
    int m_phonetic = 0;
    bool m_inText = false;
};

bool readSharedStrings(ZipArchive &zip, const QString &part, const WorkbookLimits &limits, QVector<QString> *strings,
                       Workbook::Sheet *sheet, QString *error)
{
    StringItemText item;
    bool inItem = false;
    return streamPart(zip, part, limits, [&](QXmlStreamReader &xml) {
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            inItem = true;
            item.takeText();
            return true;
        }
        if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
            inItem = false;
            if (strings->size() >= limits.sharedStrings) {
                sheet->beyondSheet = true;
                *error = QStringLiteral("more than %1 shared strings").arg(limits.sharedStrings);
                return false;
            }
            // Empty items are appended as well: cells refer to a string by its position, and
            // leaving one out would shift all later ones.
            strings->append(item.takeText());
            return true;
        }
        if (inItem) {
            item.take(xml);
            // Tested after each token, so an overlong string is refused while it grows and not
            // only at its end tag.
            if (item.length() > kMaxCellChars) {
                sheet->beyondSheet = true;
                *error = QStringLiteral("shared string %1 is longer than %2 characters").arg(strings->size()).arg(kMaxCellChars);
                return false;
            }
        }
        return true;
    }, sheet, error);
}

// "B12" -> row 12, column 2; false for anything else or beyond the sheet's bounds.
bool parseCellRef(QStringView ref, int *row, int *column)
{
    int i = 0;
    int c = 0;
    // Letters are digits in base 26 with A as 1: "AB" is 1 * 26 + 2 = 28. The loop ends once c is
    // past the last column, so a long run of letters cannot overflow it.
    while (i < ref.size() && ref.at(i) >= QLatin1Char('A') && ref.at(i) <= QLatin1Char('Z') && c <= kMaxColumn) {
        c = c * 26 + (ref.at(i).unicode() - 'A' + 1);
        ++i;
    }
    if (i == 0 || c > kMaxColumn || i == ref.size())
        return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    // toInt() would accept a sign, as in "B+12", so the first character after the letters must be
    // a digit.
    if (!ok || r < 1 || r > kMaxRow || !ref.at(i).isDigit())
        return false;
    *row = r;
    *column = c;
    return true;
}

// The sheet's cells, token by token.
class SheetCells
{
public:
    SheetCells(const QVector<QString> &strings, const QVector<bool> &dateStyle, bool from1904, const WorkbookLimits &limits,
               Workbook::Sheet *sheet, QString *error)
        : m_strings(strings), m_dateStyle(dateStyle), m_from1904(from1904), m_limits(limits), m_sheet(sheet), m_error(error)
    {
    }

    // Called for each token of the sheet part; false ends the read, with *m_error set by then.
    bool take(QXmlStreamReader &xml)
    {
        if (xml.isStartElement())
            return start(xml);
        if (xml.isEndElement())
            return end(xml);
        if (xml.isCharacters()) {
            // Only text inside <v> or <is> is kept. Other text in a cell, such as a formula, falls
            // through and is ignored.
            if (m_inValue)
                m_value += xml.text();
            else if (m_inInline)
                m_inlineText.take(xml);
            if (m_value.size() > kMaxCellChars || m_inlineText.length() > kMaxCellChars)
                return beyond(QStringLiteral("a cell holds more than %1 characters").arg(kMaxCellChars));
        }
        return true;
    }

private:
    bool start(QXmlStreamReader &xml)
    {
        // These references hold only until the reader moves on, so whatever must outlive the token
        // is copied with toString().
        const QStringRef name = xml.name();
        const QXmlStreamAttributes a = xml.attributes();
        if (name == QLatin1String("row")) {
            const QStringRef r = a.value(QLatin1String("r"));
            bool ok = true;
            // A row without a number comes after the current one. The column restarts at 0, so
            // that the row's first cell without a reference lands in column 1.
            m_row = r.isEmpty() ? m_row + 1 : r.toInt(&ok);
            m_column = 0;
            if (!ok || m_row < 1 || m_row > kMaxRow)
                return fail(QStringLiteral("bad row number \"%1\"").arg(r.toString()));
            // Rows come top to bottom and cells left to right, each once: a sheet that repeats
            // them holds no more than its last copy, whatever it inflates to.
            if (m_row <= m_lastRow)
                return fail(QStringLiteral("row %1 after row %2").arg(m_row).arg(m_lastRow));
            m_lastRow = m_row;
        } else if (name == QLatin1String("c")) {
            // Every cell element counts, with a value or without: a sheet of empty ones costs as
            // much to read as a full one.
            if (++m_cellElements > m_limits.cells)
                return beyond(QStringLiteral("more than %1 cells").arg(m_limits.cells));
            const QStringRef ref = a.value(QLatin1String("r"));
            if (ref.isEmpty()) {
                // A cell without a reference sits to the right of the one before it: after "C4"
                // comes D4. One that appears before any row has no place and fails.
                ++m_column;
                if (m_row < 1 || m_column > kMaxColumn)
                    return fail(QStringLiteral("a cell without a place"));
            } else if (!parseCellRef(ref, &m_row, &m_column)) {
                return fail(QStringLiteral("bad cell reference \"%1\"").arg(ref.toString()));
            }
            // The row is in the key's upper half, so comparing keys compares places row by row:
            // row 2, column 1 comes after row 1, column 3. An equal key is a repeated cell and is
            // refused too.
            const quint64 place = workbookCellKey(m_row, m_column);
            if (place <= m_lastCell)
                return fail(QStringLiteral("a cell out of order at row %1, column %2").arg(m_row).arg(m_column));
            m_lastCell = place;
            m_inCell = true;
            m_type = a.value(QLatin1String("t")).toString();
            // A cell that names no style uses the first one, index 0.
            m_style = a.hasAttribute(QLatin1String("s")) ? a.value(QLatin1String("s")).toInt() : 0;
            // Clears what the previous cell left behind; without this an empty cell would be
            // stored with its neighbour's value.
            m_hasValue = false;
            m_value.clear();
        } else if (m_inCell && name == QLatin1String("v")) {
            m_inValue = true;
            m_hasValue = true;
        } else if (m_inCell && name == QLatin1String("is")) {
            m_inInline = true;
            m_hasValue = true;
            m_inlineText.takeText();
        } else if (m_inInline) {
            m_inlineText.take(xml);
        }
        return true;
    }

    bool end(QXmlStreamReader &xml)
    {
        const QStringRef name = xml.name();
        if (name == QLatin1String("v") && m_inValue) {
            m_inValue = false;
        } else if (name == QLatin1String("is") && m_inInline) {
            m_inInline = false;
            // Inline text moves into m_value, so store() finds the value of each cell type in the
            // same place.
            m_value = m_inlineText.takeText();
        } else if (m_inInline) {
            m_inlineText.take(xml);
        } else if (name == QLatin1String("c") && m_inCell) {
            // Stored only at </c>, when the value is complete. A cell with neither <v> nor <is>
            // stores nothing.
            m_inCell = false;
            return m_hasValue ? store() : true;
        }
        return true;
    }

    bool store()
    {
        QString text;
        if (m_type == QLatin1String("s")) {
            bool ok = false;
            const int index = m_value.trimmed().toInt(&ok);
            // A bad index fails the whole sheet; the import does not go on with a missing text.
            if (!ok || index < 0 || index >= m_strings.size())
                return fail(QStringLiteral("shared string %1 does not exist").arg(m_value));
            text = m_strings.at(index);
        } else if (m_type == QLatin1String("inlineStr") || m_type == QLatin1String("str") || m_type == QLatin1String("e")) {
            text = m_value;
        } else if (m_type == QLatin1String("b")) {
            text = m_value.trimmed() == QLatin1String("1") ? QStringLiteral("true") : QStringLiteral("false");
        } else if (m_type == QLatin1String("d")) {
            const QDateTime when = QDateTime::fromString(m_value.trimmed(), Qt::ISODate);
            // A date that does not parse is kept as the text the file holds.
            text = when.isValid() ? when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : m_value;
        } else {
            // No type, or any type not named above, means a number. One that does not parse stays
            // as text. A style index outside m_dateStyle, which is empty when the workbook has no
            // styles part, gives a plain number.
            bool ok = false;
            const double number = m_value.trimmed().toDouble(&ok);
            if (!ok)
                text = m_value;
            else if (m_style >= 0 && m_style < m_dateStyle.size() && m_dateStyle.at(m_style))
                text = Workbook::dateText(number, m_from1904);
            else
                text = Workbook::numberText(number);
        }
        // An empty text is no value: it is not stored and does not stretch the rows in use.
        if (text.isEmpty())
            return true;
        // Must come before the insert, so that a cell reaching past the row limit ends the read
        // without being kept.
        if (!m_sheet->takeRow(m_row, m_limits, m_error))
            return false;
        m_sheet->cells.insert(workbookCellKey(m_row, m_column), text);
        return true;
    }

    bool fail(const QString &why)
    {
        *m_error = QStringLiteral("sheet: %1").arg(why);
        return false;
    }
    // Like fail(), but also marks the sheet as holding more than one may, so the caller can tell
    // this from a damaged file.
    bool beyond(const QString &why)
    {
        m_sheet->beyondSheet = true;
        return fail(why);
    }

    // The references and pointers are borrowed: what they point to must outlive this object.
    const QVector<QString> &m_strings;
    const QVector<bool> &m_dateStyle;
    const bool m_from1904;
    const WorkbookLimits &m_limits;
    Workbook::Sheet *m_sheet;
    QString *m_error;
    int m_row = 0;
    int m_column = 0;
    int m_lastRow = 0;
    // 0 is below any valid place, as rows start at 1.
    quint64 m_lastCell = 0;
    qint64 m_cellElements = 0;
    bool m_inCell = false;
    bool m_inValue = false;
    bool m_inInline = false;
    bool m_hasValue = false;
    QString m_type;
    int m_style = 0;
    QString m_value;
    StringItemText m_inlineText;
};

// Keeps the trailing slash, since resolveTarget() puts the target straight after it; empty for a
// part at the package root.
QString folderOf(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels".
QString relsOf(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return folderOf(part) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

struct FirstSheet
{
    QString name;
    // Stays empty until a sheet with a relationship id is found, which is how readWorkbookPart()
    // knows to look no further.
    QString relId;
    bool from1904 = false;
};

bool readWorkbookPart(ZipArchive &zip, const QString &part, const WorkbookLimits &limits, FirstSheet *first,
                      Workbook::Sheet *sheet, QString *error)
{
    return streamPart(zip, part, limits, [&](QXmlStreamReader &xml) {
        if (!xml.isStartElement())
            return true;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("workbookPr")) {
            const QStringRef v = a.value(QLatin1String("date1904"));
            first->from1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (xml.name() == QLatin1String("sheet") && first->relId.isEmpty()) {
            first->name = a.value(QLatin1String("name")).toString();
            for (const QXmlStreamAttribute &attr : a) {
                // A sheet also has attributes of its own without a namespace. Asking for a
                // namespace picks out the relationship id whatever prefix the file gives it.
                if (attr.name() == QLatin1String("id") && !attr.namespaceUri().isEmpty())
                    first->relId = attr.value().toString();
            }
        }
        return true;
    }, sheet, error);
}

} // namespace

// Follows the chain from the package relationships to the workbook, then through the workbook's
// own relationships to its sheet. Each step needs the part name found by the one before, and the
// first failure ends the read with *error set.
bool readXlsxSheet(const QString &path, const WorkbookLimits &limits, Workbook::Sheet *sheet, QString *error)
{
    ZipArchive zip(path);
    if (!zip.isOpen()) {
        *error = QStringLiteral("not a readable archive (%1)").arg(zip.errorText());
        return false;
    }
    if (zip.entryCount() > limits.archiveEntries) {
        *error = QStringLiteral("%1 archive entries, more than %2").arg(zip.entryCount()).arg(limits.archiveEntries);
        return false;
    }
    QHash<QString, Relationship> packageRels;
    if (!readRelationships(zip, QStringLiteral("_rels/.rels"), QString(), limits, &packageRels, sheet, error))
        return false;
    const QString workbookPart = targetOfType(packageRels, QStringLiteral("/officeDocument"));
    if (workbookPart.isEmpty()) {
        *error = QStringLiteral("no workbook in the package");
        return false;
    }
    FirstSheet first;
    if (!readWorkbookPart(zip, workbookPart, limits, &first, sheet, error))
        return false;
    QHash<QString, Relationship> workbookRels;
    if (!readRelationships(zip, relsOf(workbookPart), folderOf(workbookPart), limits, &workbookRels, sheet, error))
        return false;
    // An unknown id gives a default Relationship with an empty target, which the next test
    // catches.
    const QString sheetPart = workbookRels.value(first.relId).target;
    if (first.relId.isEmpty() || sheetPart.isEmpty()) {
        *error = QStringLiteral("the workbook has no first sheet");
        return false;
    }
    QVector<QString> strings;
    const QString stringsPart = targetOfType(workbookRels, QStringLiteral("/sharedStrings"));
    // Strings and styles are optional only when no relationship names them; once named, a part
    // that cannot be read fails the import. Both have to be loaded before the sheet, whose cells
    // refer to them by index.
    if (!stringsPart.isEmpty() && !readSharedStrings(zip, stringsPart, limits, &strings, sheet, error))
        return false;
    QVector<bool> dateStyle;
    const QString stylesPart = targetOfType(workbookRels, QStringLiteral("/styles"));
    if (!stylesPart.isEmpty() && !readDateStyles(zip, stylesPart, limits, &dateStyle, sheet, error))
        return false;
    sheet->name = first.name;
    // Holds references to the local strings and dateStyle, so it must not outlive this call.
    SheetCells cells(strings, dateStyle, first.from1904, limits, sheet, error);
    return streamPart(zip, sheetPart, limits, [&cells](QXmlStreamReader &xml) { return cells.take(xml); }, sheet, error);
}

} // namespace platform
