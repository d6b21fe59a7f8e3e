/*
 * Turns one rule into a row of cells and decides what committed text may become a cell's new
 * value. The grid opens an editor through BeginCellEdit and hands the result to SetCellValue,
 * which maps a choice's caption to its stored value and, where a cell has rules, refuses bad input
 * and keeps the old value. Refusal messages, the duplicate check, icons and the program browse go
 * through one shared owner pointer, so setCurrent must have been called for them to take effect.
 * What a cell shows is often not what it keeps: captions are looked up from a number, path or key
 * on request.
 */
#include "CProfileRecord.h"

#include "BvlStrings.h"
#include "CAppHelper.h"
#include "CConfig.h"

#include <QUrl>

namespace {

// Shared by the cells of all grids and not owned here. While it is null, refusals stay silent,
// nothing counts as a duplicate and program icons fall back to index 0.
IRuleGridOwner *g_owner = nullptr;

// The editor opens inside the cell, 10 pixels in at the top and the bottom.
QRect editorRect(const QRect &cell)
{
    // A cell 40 pixels high gets an editor 20 pixels high; the width is unchanged.
    return cell.adjusted(0, 10, 0, -10);
}

// Shows a refusal with the owner's flag set around it (the owner ignores its commands meanwhile).
void refuse(int stringId, bool flag = true)
{
    IRuleGridOwner *owner = IRuleGridOwner::current();
    if (!owner)
        return;
    // The flag must be up before the message appears, because a modal message still lets events
    // reach the owner. The pointer is read once, so the flag is cleared on the same object that
    // had it set.
    if (flag)
        owner->cellMessageShowing = true;
    owner->showCellMessage(stringId);
    if (flag)
        owner->cellMessageShowing = false;
}

bool duplicate(ReportGrid *grid, int row, const QString &value)
{
    IRuleGridOwner *owner = IRuleGridOwner::current();
    return owner && owner->isDuplicateTarget(grid, row, value);
}

} // namespace

IRuleGridOwner *IRuleGridOwner::current()
{
    return g_owner;
}

void IRuleGridOwner::setCurrent(IRuleGridOwner *owner)
{
    g_owner = owner;
}

// Never fails: " -12abc" gives -12 and "abc" gives 0. Callers that need a clean number turn the
// result back into text and compare, which exposes blanks, plus signs, leading zeros and trailing
// characters.
int readDecimal(const QString &text)
{
    int i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || (text.at(i) >= QLatin1Char('\t') && text.at(i) <= QLatin1Char('\r'))))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    qint64 n = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        // Once past the int range, n is pinned to 0x80000000 on each further digit, so even a very
        // long number cannot overflow the 64-bit total.
        n = n * 10 + (text.at(i).unicode() - '0');
        if (n > 0x7FFFFFFF)
            n = 0x80000000LL; // saturates as the C library does
    }
    n = negative ? -n : n;
    // The pinned value is one above the largest int, so "3000000000" is bounded to 2147483647,
    // while "-3000000000" becomes exactly -2147483648.
    return int(qBound<qint64>(-0x80000000LL, n, 0x7FFFFFFF));
}

// ---- check ---------------------------------------------------------------------------------------

CXTPReportRecordItemCheck::CXTPReportRecordItemCheck(bool ticked)
{
    setHasCheckBox(true);
    setChecked(ticked);
}

int CXTPReportRecordItemCheck::CompareCell(const ReportCell *other) const
{
    // Gives -1, 0 or 1, so unticked rows come before ticked ones in ascending order.
    return int(checked()) - int(other->checked());
}

// ---- numbers ---------------------------------------------------------------------------------------

ReportNumberCell::ReportNumberCell(double value)
    : m_value(value)
{
    setEditable(true);
}

QString ReportNumberCell::GetCellCaption() const
{
    // The cast cuts the fraction off rather than rounding: 2.9 is shown as 2.
    return QString::number(qint64(m_value));
}

void ReportNumberCell::SetCellValue(ReportGrid *, int, int, const QString &text)
{
    m_value = text.trimmed().toDouble();
}

QString ReportNumberCell::choiceCaption() const
{
    const ReportChoices *choices = effectiveChoices();
    const ReportChoices::Choice *c = choices ? choices->byValue(int(m_value)) : nullptr;
    // The qualified call matters: a plain GetCellCaption() would reach the derived override, which
    // calls choiceCaption() again and would recurse without end for a value that is not in the
    // list.
    return c ? c->caption : ReportNumberCell::GetCellCaption();
}

QString CProfilePriorityRecordItem::GetCellCaption() const
{
    return choiceCaption();
}

void CProfilePriorityRecordItem::BeginCellEdit(ReportGrid *grid, int row, int column, const QRect &rect)
{
    grid->openEditorIn(row, column, editorRect(rect));
}

void CProfilePriorityRecordItem::SetCellValue(ReportGrid *grid, int row, int column, const QString &text)
{
    const ReportChoices *choices = effectiveChoices();
    // Picked text is a caption, but the cell keeps the choice's number, so it is translated first.
    // Text that matches no caption goes on to the number cell as typed.
    const ReportChoices::Choice *c = choices ? choices->byCaption(text) : nullptr;
    ReportNumberCell::SetCellValue(grid, row, column, c ? QString::number(c->value.toInt()) : text);
}

QString CProfileDscpRecordItem::GetCellCaption() const
{
    return choiceCaption();
}

void CProfileDscpRecordItem::BeginCellEdit(ReportGrid *grid, int row, int column, const QRect &rect)
{
    grid->selectRow(row);
    grid->openEditorIn(row, column, editorRect(rect));
}

void CProfileDscpRecordItem::SetCellValue(ReportGrid *grid, int row, int column, const QString &text)
{
    const ReportChoices *choices = effectiveChoices();
    // Captions are tried before numbers, so a listed choice is accepted without the range test
    // below.
    if (const ReportChoices::Choice *c = choices ? choices->byCaption(text) : nullptr) {
        ReportNumberCell::SetCellValue(grid, row, column, QString::number(c->value.toInt()));
        return;
    }
    const int n = readDecimal(text);
    // The text must be the plain form of a number from 0 to 63: "46" passes, while "046", "+46",
    // "46x" and empty text fail the round trip. The unsigned cast folds the lower bound into the
    // upper one, as -1 becomes 4294967295.
    if (QString::number(n) != text || quint32(n) > 63u) {
        refuse(RuleGridStrings::BadDscp);
        return;
    }
    ReportNumberCell::SetCellValue(grid, row, column, text);
}

// ---- limits ---------------------------------------------------------------------------------------

CProfileBandWidthRecordItem::CProfileBandWidthRecordItem(quint32 value)
{
    // A value of 25 gives a ticked, editable "25%"; 0 gives an unticked "0" that cannot be edited.
    setText(value == 0 ? QStringLiteral("0") : QStringLiteral("%1%").arg(value));
    setHasCheckBox(true);
    setChecked(value != 0);
    setEditable(value != 0);
}

quint32 CProfileBandWidthRecordItem::percent() const
{
    // Reading stops at the percent sign, so "25%" yields 25. The tick is not consulted.
    const int n = readDecimal(text());
    return n > 0 ? quint32(n) : 0;
}

int CProfileBandWidthRecordItem::CompareCell(const ReportCell *other) const
{
    // Compared as numbers, because as text "10%" would sort before "9%".
    const int a = readDecimal(text());
    const int b = readDecimal(other->text());
    return a < b ? -1 : a > b ? 1 : 0;
}

void CProfileBandWidthRecordItem::BeginCellEdit(ReportGrid *grid, int row, int column, const QRect &rect)
{
    if (!checked())
        return;
    // The number is kept without its sign and the text cleared before the editor opens.
    // EndCellEdit and SetCellValue both fall back on m_saved when they find nothing typed.
    m_saved = text().endsWith(QLatin1Char('%')) ? text().chopped(1) : text();
    setText(QString());
    grid->selectRow(row);
    grid->openEditorIn(row, column, editorRect(rect));
}

void CProfileBandWidthRecordItem::EndCellEdit(ReportGrid *, int, int)
{
    if (!checked())
        return;
    // Runs before the grid compares the typed text with the caption, so the old value must be back
    // by then: "25" saved at the start becomes "25%" again.
    QString t = text().isEmpty() ? m_saved : text();
    if (t != QLatin1String("0") && !t.endsWith(QLatin1Char('%')))
        t += QLatin1Char('%');
    setText(t);
}

void CProfileBandWidthRecordItem::SetCellValue(ReportGrid *, int, int, const QString &value)
{
    // Empty input means keep the old limit, so it is replaced by the number saved when the edit
    // began.
    const QString t = value.isEmpty() ? m_saved : value;
    const int n = readDecimal(t);
    // Accepts plain whole numbers from 0 to 100. The sign is added on storing, so "30" becomes
    // "30%", whereas a typed "30%" fails the round trip and is refused.
    if (QString::number(n) != t || quint32(n) > 100u) {
        refuse(RuleGridStrings::BadLimit);
        return;
    }
    setText(t == QLatin1String("0") ? QStringLiteral("0") : QStringLiteral("%1%").arg(n));
}

// ---- program --------------------------------------------------------------------------------------

CProfileTargetAppRecordItem::CProfileTargetAppRecordItem(const QString &path, std::shared_ptr<ReportChoices> choices)
    : m_path(path)
{
    setChoices(std::move(choices));
    setEditable(true);
    setText(path);
}

QString CProfileTargetAppRecordItem::GetCellCaption() const
{
    // The description is only for display; the path remains the cell's value and is shown when no
    // description is found.
    const QString description = m_path.isEmpty() ? QString() : CAppHelper::Instance()->GetDescription(m_path);
    return description.isEmpty() ? m_path : description;
}

int CProfileTargetAppRecordItem::GetCellIcon() const
{
    IRuleGridOwner *owner = IRuleGridOwner::current();
    if (!owner || m_path.isEmpty())
        return 0;
    const QString icon = CAppHelper::Instance()->GetIcon(m_path);
    return icon.isEmpty() ? 0 : owner->getIconIndex(icon);
}

void CProfileTargetAppRecordItem::BeginCellEdit(ReportGrid *grid, int row, int column, const QRect &rect)
{
    grid->openEditorIn(row, column, editorRect(rect));
}

void CProfileTargetAppRecordItem::SetCellValue(ReportGrid *grid, int row, int column, const QString &text)
{
    Q_UNUSED(column)
    QString path = text;
    // A picked caption is exchanged for the path behind it; text matching no choice is taken as a
    // path itself.
    if (const ReportChoices::Choice *c = choices() ? choices()->byCaption(text) : nullptr) {
        // A choice without a value is the request to browse. The cell keeps its old path here, and
        // the request is posted so that no file dialog opens in the middle of the commit.
        if (!c->value.isValid()) {
            // The browse choice: the manager asks for a file once this commit has ended.
            if (IRuleGridOwner *owner = IRuleGridOwner::current())
                owner->postBrowseProgram(this);
            return;
        }
        path = c->value.toString();
    }
    // Tested with the path rather than the caption, and before anything is stored, so a refusal
    // leaves the cell as it was.
    if (duplicate(grid, row, path)) {
        refuse(RuleGridStrings::Duplicate, false);
        return;
    }
    m_path = path;
    setText(path);
}

// ---- address --------------------------------------------------------------------------------------

CProfileTargetUrlRecordItem::CProfileTargetUrlRecordItem(const QString &target)
{
    // The tags make setMarkupText mark the cell as a link; the text it keeps is the bare target.
    setMarkupText(QStringLiteral("[url]") + target + QStringLiteral("[/url]"));
    setEditable(true);
}

bool CProfileTargetUrlRecordItem::isValidUrl(const QString &text)
{
    // The cell holds addresses without a scheme, so one is put in front for the parser. The host
    // test is separate because a URL can be valid without naming a host.
    const QUrl url(QStringLiteral("http://") + text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty();
}

void CProfileTargetUrlRecordItem::BeginCellEdit(ReportGrid *grid, int row, int column, const QRect &rect)
{
    grid->selectRow(row);
    grid->openEditorIn(row, column, editorRect(rect));
}

void CProfileTargetUrlRecordItem::SetCellValue(ReportGrid *grid, int row, int, const QString &t)
{
    if (!t.isEmpty()) {
        const int dots = t.count(QLatin1Char('.'));
        if (dots < 1 || dots > 2 || !isValidUrl(t) || t.contains(QLatin1Char(' ')) || t.contains(QLatin1Char('/'))) {
            refuse(RuleGridStrings::BadUrl);
            return;
        }
    }
    if (duplicate(grid, row, t)) {
        refuse(RuleGridStrings::Duplicate);
        return;
    }
    // Wrapped in the tags again, because setMarkupText clears the link mark when they are absent.
    setMarkupText(QStringLiteral("[url]") + t + QStringLiteral("[/url]"));
}

// ---- content type ---------------------------------------------------------------------------------

CProfileTargetContentRecordItem::CProfileTargetContentRecordItem(const QString &key, std::shared_ptr<ReportChoices> choices)
    : m_key(key)
{
    setChoices(std::move(choices));
    setEditable(true);
    setText(key);
}

QString CProfileTargetContentRecordItem::GetCellCaption() const
{
    // A key with no matching entry is shown as it is, so a rule for an unlisted type stays
    // visible.
    if (!m_key.isEmpty())
        for (const CConfig::Entry &e : CConfig::instance()->entries())
            if (e.key == m_key)
                return e.displayName;
    return m_key;
}

void CProfileTargetContentRecordItem::BeginCellEdit(ReportGrid *grid, int row, int column, const QRect &rect)
{
    grid->openEditorIn(row, column, editorRect(rect));
}

void CProfileTargetContentRecordItem::SetCellValue(ReportGrid *grid, int row, int, const QString &text)
{
    QString key = text;
    // Translates the display name back to its key; the first match wins, and a text that matches
    // none is used as the key.
    for (const CConfig::Entry &e : CConfig::instance()->entries())
        if (e.displayName == text) {
            key = e.key;
            break;
        }
    if (duplicate(grid, row, key)) {
        refuse(RuleGridStrings::Duplicate);
        return;
    }
    m_key = key;
    setText(key);
}

// ---- the row --------------------------------------------------------------------------------------

QString CProfileRecord::programPath(const QString &refPath, const QString &target)
{
    QString folder = refPath;
    while (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    // "C:\Tools\" and "app.exe" give "C:\Tools\app.exe". A folder made only of separators is empty
    // by now and also yields the target alone.
    return folder.isEmpty() ? target : folder + QLatin1Char('\\') + target;
}

CProfileRecord::CProfileRecord(const QString &rowText, BvlRuleKind kind, const BvlProfileRule &rule,
                               std::shared_ptr<ReportChoices> choices)
{
    // The order of the addItem calls fixes the column numbers, so it must match the order in which
    // the grid's columns are added. The hidden first cell carries the kind, which kind() reads
    // back.
    auto *kindCell = new ReportCell;
    kindCell->setText(rowText);
    kindCell->setItemData(int(kind));
    addItem(kindCell);
    // The rule stores "disabled" but the column shows "enabled", hence the inversion.
    addItem(new CXTPReportRecordItemCheck(!rule.disabled));
    addItem(new CProfilePriorityRecordItem(rule.priority));
    auto removeCell = [] {
        auto *cell = new ReportCell;
        cell->setIcon(1); // the remove mark
        return cell;
    };
    if (kind == RULE_APP) {
        addItem(new CXTPReportRecordItemCheck(rule.procUse != 0));
        addItem(new CProfileDscpRecordItem(rule.dscp));
        addItem(new CProfileBandWidthRecordItem(rule.inBw));
        addItem(new CProfileBandWidthRecordItem(rule.outBw));
        addItem(new CProfileTargetAppRecordItem(programPath(rule.refPath, rule.target), std::move(choices)));
        addItem(removeCell());
    } else if (kind == RULE_URL) {
        addItem(new CXTPReportRecordItemCheck(rule.procUse != 0));
        addItem(new CProfileTargetUrlRecordItem(rule.target));
        addItem(removeCell());
    } else {
        // Any kind other than program or address lands here, and such a row gets no remove cell.
        addItem(new CProfileTargetContentRecordItem(rule.target, std::move(choices)));
    }
}

BvlRuleKind CProfileRecord::kind() const
{
    return BvlRuleKind(item(0)->itemData().toInt());
}
