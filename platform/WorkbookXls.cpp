// The .xls reader over libfreexl: the first sheet (tab order) with what the library offers.
// Strings, numbers, dates and date-times; booleans and error cells come back empty from it.
#include "Workbook.h"

#include <QFile>

#include <freexl.h>

namespace platform {

namespace {

// Closes the handle on every way out; libfreexl wants a close even after a failed open.
class XlsHandle
{
public:
    ~XlsHandle()
    {
        if (handle)
            freexl_close(handle);
    }
    // Null until freexl_open() fills it in, so the destructor has nothing to close before that.
    const void *handle = nullptr;
};

// Brings the library's cell types to the text forms Workbook.h promises. Text is copied into a
// QString here, because the library owns text_value.
QString cellTextOf(const FreeXL_CellValue &value)
{
    switch (value.type) {
    case FREEXL_CELL_INT:
        return Workbook::numberText(double(value.value.int_value));
    case FREEXL_CELL_DOUBLE:
        return Workbook::numberText(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(value.value.text_value);
    case FREEXL_CELL_DATE:
        // The library writes a date as "2024-01-31"; midnight is added so that dates and
        // date-times share one form.
        return QString::fromUtf8(value.value.text_value) + QStringLiteral("T00:00:00");
    case FREEXL_CELL_DATETIME:
        return QString::fromUtf8(value.value.text_value).replace(QLatin1Char(' '), QLatin1Char('T'));
    case FREEXL_CELL_TIME:
        // A time alone has no day, so it gets 1899-12-30, the usual day zero of date serials.
        return QStringLiteral("1899-12-30T") + QString::fromUtf8(value.value.text_value);
    default:
        // An empty string tells the caller to store nothing for this cell.
        return QString();
    }
}

} // namespace

bool readXlsSheet(const QString &path, const WorkbookLimits &limits, Workbook::Sheet *sheet, QString *error)
{
    XlsHandle xls;
    const QByteArray local = QFile::encodeName(path);
    int rc = freexl_open(local.constData(), &xls.handle);
    if (rc != FREEXL_OK) {
        *error = QStringLiteral("libfreexl cannot read it (code %1)").arg(rc);
        return false;
    }
    unsigned int info = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        *error = QStringLiteral("the workbook is protected by a password");
        return false;
    }
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0) {
        *error = QStringLiteral("the workbook has no sheet");
        return false;
    }
    const char *name = nullptr;
    if (freexl_get_worksheet_name(xls.handle, 0, &name) == FREEXL_OK && name)
        sheet->name = QString::fromUtf8(name);
    unsigned int rows = 0;
    unsigned short columns = 0;
    // The sheet has to be selected first: the dimensions and the cell values are those of the
    // active worksheet.
    if (freexl_select_active_worksheet(xls.handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(xls.handle, &rows, &columns) != FREEXL_OK) {
        *error = QStringLiteral("the first sheet cannot be read");
        return false;
    }
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            // A cell the library cannot give is passed over like an empty one; the rest of the
            // sheet is still read.
            if (freexl_get_cell_value(xls.handle, r, c, &value) != FREEXL_OK)
                continue;
            const QString text = cellTextOf(value);
            if (text.isEmpty())
                continue;
            // Tested before the insert, so exactly limits.cells texts fit and the next one fails
            // the read. Empty cells do not count here.
            if (sheet->cells.size() >= limits.cells) {
                *error = QStringLiteral("more than %1 cells").arg(limits.cells);
                return false;
            }
            // The library counts from 0 and the keys from 1: r = 0, c = 1 is stored as row 1,
            // column 2.
            sheet->cells.insert(workbookCellKey(int(r) + 1, int(c) + 1), text);
        }
    }
    return true;
}

} // namespace platform
