#pragma once
// A workbook's first sheet (tab order) read into memory for an import: .xlsx through the ZIP reader
// and QXmlStreamReader, .xls (BIFF) through libfreexl. Read only: no macros, no links, nothing
// written, and the file is closed again before open() returns. Sizes and counts are bounded, so a
// hostile file fails instead of filling memory. Other formats (.et included) do not open.
//
// Cell texts: strings exactly as stored; numbers as Qt writes a double ("5", "1.5", "123456");
// booleans "true"/"false"; dates "yyyy-MM-ddTHH:mm:ss"; error cells as their text ("#N/A").
// libfreexl gives strings, numbers and dates; its booleans and error cells read as empty.

#include <QHash>
#include <QString>

#include <atomic>

namespace platform {

// What a read did, added up across reads: the bytes the .xlsx archive inflated and the XML tokens
// its parts gave (an .xls adds nothing). Lets a caller or a test bound the work a file costs,
// whatever the machine's load.
struct WorkbookWork
{
    qint64 inflatedBytes = 0;
    qint64 xmlTokens = 0;
};

// What a workbook may hold before it is refused.
struct WorkbookLimits
{
    qint64 fileBytes = 64LL << 20;        // the file on disk
    qint64 partBytes = 256LL << 20;       // one unpacked part of an .xlsx
    qint64 archiveEntries = 4096;         // entries of an .xlsx archive
    qint64 cells = 2000000;               // cells (an .xlsx: cell elements, empty or not; an .xls grid: twice that)
    // Rows the used range may span (an .xlsx sheet's own height by default): a sheet taller
    // than its reader wants is refused as soon as its cells reach that far.
    int rows = 1048576;
    qint64 sharedStrings = 2000000;
    // All parts of an .xlsx together inflate to at most this many times the file's size (or to
    // inflateFloor when that is more), counted by the bytes the archive really gives: a small
    // file that unpacks to hundreds of megabytes is refused early, whatever its directory says.
    qint64 inflateRatio = 100;
    qint64 inflateFloor = 16LL << 20;
    // Bytes the XML reader may take in without a token coming out (a cell's text, a tag, white
    // space between tags): it holds them all until one does. A cell holds at most 32767 characters.
    qint64 tokenBytes = 4LL << 20;
    // Set from another thread to stop a read at its next chunk.
    const std::atomic_bool *abort = nullptr;
    // When set, the read adds what it did here.
    WorkbookWork *work = nullptr;
};

// The bounding box of the cells holding a value, in 1-based sheet numbers; A1 for an empty sheet.
struct SheetRange
{
    int firstRow = 1;
    int firstColumn = 1;
    int rowCount = 1;
    int columnCount = 1;
};

class Workbook
{
public:
    Workbook() = default;

    // Reads the first sheet. False (with errorText for the log) when the file cannot be read,
    // is of another format, has no sheet, or breaks a limit.
    bool open(const QString &path, const WorkbookLimits &limits = WorkbookLimits());
    void close();

    bool isOpen() const { return m_open; }
    QString errorText() const { return m_error; }
    // Why the last open() failed, in the terms a user is told.
    enum class Refusal {
        None,
        Unreadable,    // not a workbook, damaged, or of another format
        TooManyRows,   // the sheet's cells span more rows than the limits allow
        SizesLie,      // an entry of the archive inflates to more than its directory says
        BeyondSheet,   // more than a sheet holds: nesting, a cell's length, the number of cells
    };
    Refusal refusal() const { return m_refusal; }
    // The last open() failed because the sheet's cells span more rows than its limits allow.
    bool tooManyRows() const { return m_refusal == Refusal::TooManyRows; }
    QString sheetName() const { return m_sheetName; }

    SheetRange usedRange() const;
    // The text of the cell at 1-based sheet row and column; empty for a cell without a value.
    QString cellText(int row, int column) const;

    // The cell text of a number, as Qt writes a double.
    static QString numberText(double value);
    // The cell text of a date serial (days since the workbook's epoch, the fraction the time).
    static QString dateText(double serial, bool from1904);

    // Filled by the two readers.
    struct Sheet
    {
        QString name;
        QHash<quint64, QString> cells;   // key: row << 32 | column, 1-based
        int top = 0, bottom = 0;         // the rows holding values so far (0: none yet)
        bool tooManyRows = false;
        bool sizesLie = false;
        bool beyondSheet = false;
        // Notes a cell with a value in row; false (error set) once the rows holding values span
        // more than limits.rows.
        bool takeRow(int row, const WorkbookLimits &limits, QString *error);
    };

private:
    bool m_open = false;
    Refusal m_refusal = Refusal::None;
    QString m_error;
    QString m_sheetName;
    QHash<quint64, QString> m_cells;
    SheetRange m_range;
};

// The two readers behind open(); each fills sheet or sets error.
bool readXlsxSheet(const QString &path, const WorkbookLimits &limits, Workbook::Sheet *sheet, QString *error);
bool readXlsSheet(const QString &path, const WorkbookLimits &limits, Workbook::Sheet *sheet, QString *error);

inline quint64 workbookCellKey(int row, int column)
{
    return (quint64(quint32(row)) << 32) | quint32(column);
}

} // namespace platform
