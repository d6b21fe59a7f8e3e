// The workbook reader on the committed fixtures of tests/workbooks (made by make_workbooks.py):
// cell texts of every kind, the first tab through the relationships, the used range, the .xls
// reader beside the .xlsx one, and files that must not open.

#include "HandZip.h"
#include "Workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using platform::SheetRange;
using platform::Workbook;
using platform::WorkbookLimits;
using platform::WorkbookWork;

namespace {

// KORVANE_WORKBOOKS has to be defined by the build as a plain string literal, because it is joined
// to the slash at compile time, before QStringLiteral sees the result.
QString fixture(const QString &name)
{
    return QStringLiteral(KORVANE_WORKBOOKS "/") + name;
}

// Whether this process holds a descriptor on the file.
bool openHere(const QString &path)
{
    // The links under /proc/self/fd name the resolved file, so a path with a symbolic link or a
    // relative part in it would not match as given. The canonical path is empty for a file that
    // does not exist, so the probe is meant for files that do.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // Each descriptor shows up as a link in this folder. QDir::System keeps those that lead to
    // sockets, pipes or devices in the list too; they simply do not match the path.
    for (const QFileInfo &fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        if (fd.symLinkTarget() == canonical)
            return true;
    }
    return false;
}

// Worksheet and sheetData are left open here and closed by kSheetTail, so whatever is put between
// the two lands among the rows. Row 1 with its one cell is already taken, which is why the bodies
// below start at row 2 and why every cell count includes one more cell.
const QByteArray kSheetHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                              "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                              "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>文件名</t></is></c></row>";
const QByteArray kSheetTail = "</sheetData></worksheet>";

// The four cells stand in column order, A to D, and carry their own references, as the reader
// refuses cells out of order. The number in D runs from 1 to 100: row 2 gives 3, row 2001 gives 2.
QByteArray jobRow(int r)
{
    const QByteArray n = QByteArray::number(r);
    return "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>shots/scene_" + n + ".mb</t></is></c>"
           "<c r=\"B" + n + "\" t=\"inlineStr\"><is><t>masterLayer</t></is></c><c r=\"C" + n + "\" t=\"inlineStr\">"
           "<is><t>1-100</t></is></c><c r=\"D" + n + "\"><v>" + QByteArray::number(r % 100 + 1) + "</v></c></row>";
}

// Two thousand rows of job cells, as a Maya job sheet holds them.
// What a refused .xlsx may have inflated: its small parts and its sheet's first chunk.
constexpr qint64 kOneChunkAndTheSmallParts = 128 * 1024;

// Rows 2 to 2001 are 2000 rows; with the row in kSheetHead the finished sheet spans 2001, the
// number the honest workbook is checked against.
QByteArray jobRows()
{
    QByteArray rows;
    for (int r = 2; r <= 2001; ++r)
        rows += jobRow(r);
    return rows;
}

// A workbook of about fileBytes whose headers claim the size of a sheet of one job row, while its
// data repeats that row, a hundred times its file and more: it lies, and what it holds past its
// claim is cells, not blank space.
QString lyingWorkbook(const QTemporaryDir &dir, qint64 fileBytes)
{
    const QByteArray rows = jobRow(2).repeated(4000);
    // A throwaway entry without head or tail, made only to learn how many bytes one piece of 4000
    // rows takes once deflated. The number of repeats follows from it: a piece of 10000 bytes
    // would need 150 repeats for a file of 1500000. The max keeps at least one piece when the
    // wanted file is smaller than that.
    const qint64 pieceBytes = handzip::entry("x", QByteArray(), rows, 1, QByteArray()).deflated.size();
    handzip::Entry sheet = handzip::entry("sheet", kSheetHead, rows, std::max<qint64>(1, fileBytes / pieceBytes), kSheetTail);
    // The lie is set after the entry was built, over the size it got there. The claim covers the
    // head, one row and the tail, so the second copy of the row already goes past it.
    sheet.declaredSize = kSheetHead.size() + jobRow(2).size() + kSheetTail.size();
    const QString path = dir.filePath(QStringLiteral("lying-%1.xlsx").arg(fileBytes));
    return handzip::write(path, handzip::workbookAround(sheet)) ? path : QString();
}

// A workbook whose sheet is head, body repeated, tail, its sizes told truly.
QString honestWorkbook(const QTemporaryDir &dir, const QString &name, const QByteArray &body, qint64 repeats,
                       const QByteArray &tail = QByteArray())
{
    const QString path = dir.filePath(name);
    // The caller's tail goes in front of kSheetTail, so a body may open elements and leave their
    // closing to the tail, as the deeply nested sheets do. As in lyingWorkbook, an empty path
    // means the file could not be written, and callers check for that first.
    const handzip::Entry sheet = handzip::entry("sheet", kSheetHead, body, repeats, tail + kSheetTail);
    return handzip::write(path, handzip::workbookAround(sheet)) ? path : QString();
}

} // namespace

// The refusal is a column type in one of the data tables, and QtTest stores such values in a
// QVariant, which needs the type declared. The macro specialises a Qt template, so it has to stand
// outside any namespace and before the first use.
Q_DECLARE_METATYPE(Workbook::Refusal)

class tst_Workbook : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs the private slots as tests. One that ends in _data is no test itself: it fills
    // the table over which the slot of the same name is run, once for each row, with QFETCH
    // reading the columns by name.
    void cellTexts_data();
    void cellTexts();
    void firstTabThroughRelationships();
    void epoch1904AndFolders();
    void emptySheetIsA1();
    void xlsMatchesXlsx();
    void unreadableFilesFail_data();
    void unreadableFilesFail();
    void limitsRefuse_data();
    void limitsRefuse();
    void rowSpanIsBounded_data();
    void rowSpanIsBounded();
    void zipBombFailsFast();
    void xlsGridIsMeasuredFirst();
    void lyingZipBombStopsAtTheLimit();
    void inflationIsBoundByTheFile_data();
    void inflationIsBoundByTheFile();
    void blankSpaceWithoutATokenIsRefused();
    void lyingWorkbookIsRefusedAtItsDeclaredSize_data();
    void lyingWorkbookIsRefusedAtItsDeclaredSize();
    void whatNoSheetHoldsIsRefusedAsItStreams_data();
    void whatNoSheetHoldsIsRefusedAsItStreams();
    void readStopsWhenAborted();
    void closeForgetsAndReleasesTheFile();
    void numberAndDateTexts_data();
    void numberAndDateTexts();
};

// Rows and columns count from 1, so B2 is row 2, column 2. The cell column is there for whoever
// reads the table; the test fetches only the row, the column and the text.
void tst_Workbook::cellTexts_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("shared string") << "B2" << 2 << 2 << "plain";
    // The two blanks at the end belong to the expected text: joining the runs must not trim them.
    QTest::newRow("rich runs joined, phonetic left out") << "C2" << 2 << 3 << "rich runs  ";
    QTest::newRow("blanks kept") << "D2" << 2 << 4 << "  spaced  ";
    QTest::newRow("Chinese shared string") << "E2" << 2 << 5 << "场景.mb";
    QTest::newRow("inline string") << "B3" << 3 << 2 << "inline";
    QTest::newRow("inline rich runs") << "C3" << 3 << 3 << "inline rich";
    // No formula is worked out by the reader; what counts is the result stored beside the formula
    // when the workbook was saved.
    QTest::newRow("cached formula number") << "D3" << 3 << 4 << "3";
    QTest::newRow("cached formula string") << "E3" << 3 << 5 << "ab";
    QTest::newRow("boolean true") << "F3" << 3 << 6 << "true";
    QTest::newRow("boolean false") << "G3" << 3 << 7 << "false";
    QTest::newRow("error cell") << "H3" << 3 << 8 << "#N/A";
    QTest::newRow("integer") << "B4" << 4 << 2 << "5";
    QTest::newRow("fraction") << "C4" << 4 << 3 << "1.5";
    QTest::newRow("six digits") << "D4" << 4 << 4 << "123456";
    // Formatting with the usual six significant digits would turn this into 1.23457e+06, so a
    // frame count or an id of seven digits would come out unreadable. Only much larger values,
    // such as 1e+20 below, are written with an exponent.
    QTest::newRow("seven digits") << "E4" << 4 << 5 << "1234567";
    QTest::newRow("negative") << "F4" << 4 << 6 << "-0.25";
    QTest::newRow("large") << "G4" << 4 << 7 << "1e+20";
    QTest::newRow("built-in date format") << "B5" << 5 << 2 << "2026-03-04T00:00:00";
    QTest::newRow("custom date-time format") << "C5" << 5 << 3 << "2026-03-04T18:00:00";
    // Date formats are told by letters such as d, m and y, but a letter inside quotes in a number
    // format is literal text. Taking it for a day would turn 2.5 into a date.
    QTest::newRow("quoted d is no date") << "D5" << 5 << 4 << "2.5";
    QTest::newRow("ISO date cell") << "E5" << 5 << 5 << "2026-03-04T05:06:07";
    // A time without a date is a fraction of a day: 0.5 is noon, and it falls on day 0, which is
    // 1899-12-30.
    QTest::newRow("time only") << "F5" << 5 << 6 << "1899-12-30T12:00:00";
    QTest::newRow("cell without a value") << "B6" << 6 << 2 << "";
    QTest::newRow("styled cell without a value") << "C6" << 6 << 3 << "";
    // References are optional in the file, so the position is counted on: the row after row 6 is
    // row 7, its first cell is column 1 and the next is column 2.
    QTest::newRow("row and cells without references") << "A7" << 7 << 1 << "7";
    QTest::newRow("next cell without a reference") << "B7" << 7 << 2 << "8";
    QTest::newRow("outside the sheet") << "Z99" << 99 << 26 << "";
}

void tst_Workbook::cellTexts()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    Workbook book;
    QVERIFY2(book.open(fixture(QStringLiteral("reader_parts.xlsx"))), qPrintable(book.errorText()));
    QCOMPARE(book.cellText(row, column), text);
}

void tst_Workbook::firstTabThroughRelationships()
{
    // The first tab is stored in sheet2.xml under the highest relationship id.
    Workbook book;
    QVERIFY2(book.open(fixture(QStringLiteral("reader_parts.xlsx"))), qPrintable(book.errorText()));
    QCOMPARE(book.sheetName(), QStringLiteral("First"));
    QCOMPARE(book.cellText(1, 1), QString());
    // The range is that of the cells, not of the sheet from A1. Nothing stands in row 1, so it
    // starts at row 2; rows 2 to 7 make 6, and columns A (from A7) to H (from H3) make 8.
    const SheetRange range = book.usedRange();
    QCOMPARE(range.firstRow, 2);
    QCOMPARE(range.firstColumn, 1);
    QCOMPARE(range.rowCount, 6);
    QCOMPARE(range.columnCount, 8);
}

void tst_Workbook::epoch1904AndFolders()
{
    // The workbook in "book/", its styles named by an absolute target.
    Workbook book;
    QVERIFY2(book.open(fixture(QStringLiteral("reader_1904.xlsx"))), qPrintable(book.errorText()));
    // In the 1904 system day 0 is 1904-01-01. Read with the 1900 system the same number would give
    // a date about four years earlier.
    QCOMPARE(book.cellText(1, 1), QStringLiteral("1904-01-01T00:00:00"));
}

void tst_Workbook::emptySheetIsA1()
{
    for (const QString &name : {QStringLiteral("reader_empty.xlsx"), QStringLiteral("empty.xlsx")}) {
        Workbook book;
        QVERIFY2(book.open(fixture(name)), qPrintable(book.errorText()));
        // A sheet without cells still reports one row and one column at A1, not zero, so code that
        // loops over the range meets a single empty cell.
        const SheetRange range = book.usedRange();
        QCOMPARE(range.firstRow, 1);
        QCOMPARE(range.firstColumn, 1);
        QCOMPARE(range.rowCount, 1);
        QCOMPARE(range.columnCount, 1);
        QCOMPARE(book.cellText(1, 1), QString());
    }
}

void tst_Workbook::xlsMatchesXlsx()
{
    Workbook xlsx;
    Workbook xls;
    QVERIFY2(xlsx.open(fixture(QStringLiteral("same_rows.xlsx"))), qPrintable(xlsx.errorText()));
    QVERIFY2(xls.open(fixture(QStringLiteral("same_rows.xls"))), qPrintable(xls.errorText()));
    const SheetRange a = xlsx.usedRange();
    const SheetRange b = xls.usedRange();
    QCOMPARE(a.firstRow, b.firstRow);
    QCOMPARE(a.firstColumn, b.firstColumn);
    // The sizes are compared with numbers rather than with each other, as two readers that both
    // found nothing would agree as well. The literal texts after the loop serve the same end.
    QCOMPARE(a.rowCount, 4);
    QCOMPARE(b.rowCount, 4);
    QCOMPARE(a.columnCount, 5);
    QCOMPARE(b.columnCount, 5);
    for (int r = 1; r <= 4; ++r) {
        for (int c = 1; c <= 5; ++c)
            QCOMPARE(xls.cellText(r, c), xlsx.cellText(r, c));
    }
    QCOMPARE(xls.cellText(2, 5), QStringLiteral("2026-03-04T00:00:00"));
    QCOMPARE(xls.cellText(3, 5), QStringLiteral("2026-12-31T23:59:58"));
    QCOMPARE(xls.cellText(3, 3), QStringLiteral("12"));
    // Column 5 holds dates in rows 2 and 3 and a plain number in row 4, so whether a number is a
    // date has to be decided for each cell by its own format, not once for the column.
    QCOMPARE(xls.cellText(4, 5), QStringLiteral("1.5"));
    QCOMPARE(xls.cellText(3, 1), QStringLiteral("场景二.mb"));
}

void tst_Workbook::unreadableFilesFail_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("cut short") << "truncated.xlsx";
    QTest::newRow("text with an .xlsx name") << "not_a_workbook.xlsx";
    QTest::newRow(".et (an .xls inside)") << "valid.et";
    // A cell that points past the end of the shared strings fails the whole file; it is not read
    // as an empty cell, which would hide that data is lost.
    QTest::newRow("shared string that does not exist") << "reader_bad_shared.xlsx";
    QTest::newRow("no sheet") << "reader_no_sheet.xlsx";
    // Entities can make a few bytes of XML expand to a great many, and no worksheet needs to
    // declare them, so the declaration is enough for a refusal.
    QTest::newRow("sheet declaring entities") << "reader_entities.xlsx";
    QTest::newRow("missing file") << "none.xlsx";
}

void tst_Workbook::unreadableFilesFail()
{
    QFETCH(QString, name);
    Workbook book;
    QVERIFY(!book.open(fixture(name)));
    QVERIFY(!book.isOpen());
    QVERIFY(!book.errorText().isEmpty());
    // After a failed open the object answers like a closed one: an empty text for any cell, with
    // the reason kept in errorText().
    QCOMPARE(book.cellText(1, 1), QString());
}

void tst_Workbook::limitsRefuse_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("limit");
    QTest::newRow("file size, .xlsx") << "valid.xlsx" << "fileBytes";
    QTest::newRow("file size, .xls") << "valid.xls" << "fileBytes";
    QTest::newRow("part size") << "valid.xlsx" << "partBytes";
    QTest::newRow("archive entries") << "valid.xlsx" << "archiveEntries";
    QTest::newRow("cells, .xlsx") << "valid.xlsx" << "cells";
    QTest::newRow("cells, .xls") << "valid.xls" << "cells";
    QTest::newRow("shared strings") << "reader_parts.xlsx" << "sharedStrings";
}

void tst_Workbook::limitsRefuse()
{
    QFETCH(QString, name);
    QFETCH(QString, limit);
    Workbook book;
    QVERIFY2(book.open(fixture(name)), qPrintable(book.errorText()));   // within the defaults
    // The limits start at their defaults and one of them is lowered, so the refusal can come from
    // that one only. The last branch takes every name not listed before it, so a new limit in the
    // table needs a branch of its own.
    WorkbookLimits limits;
    if (limit == QLatin1String("fileBytes"))
        limits.fileBytes = 1000;
    else if (limit == QLatin1String("partBytes"))
        limits.partBytes = 500;
    else if (limit == QLatin1String("archiveEntries"))
        limits.archiveEntries = 3;
    else if (limit == QLatin1String("cells"))
        limits.cells = 5;
    else
        limits.sharedStrings = 3;
    // The same object was opened successfully a moment ago. The refused open must drop that sheet
    // as well, or the caller would go on reading the earlier content.
    QVERIFY(!book.open(fixture(name), limits));
    QVERIFY(!book.isOpen());
}

void tst_Workbook::rowSpanIsBounded_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rows");   // the rows its cells span
    QTest::newRow(".xlsx") << "rows_at_limit.xlsx" << 10001;
    QTest::newRow(".xls") << "valid.xls" << 4;
    // The span is counted from the first row that has cells. Counted from row 1, three rows from
    // row 3 on would be 5 and this sheet would not open under a limit of 3.
    QTest::newRow(".xlsx from row 3") << "from_row_3.xlsx" << 3;
}

void tst_Workbook::rowSpanIsBounded()
{
    QFETCH(QString, name);
    QFETCH(int, rows);
    Workbook book;
    WorkbookLimits limits;
    // The limit is inclusive: 10001 rows open under a limit of 10001, and under 10000 they are
    // refused with "span more than 10000 rows".
    limits.rows = rows;
    QVERIFY2(book.open(fixture(name), limits), qPrintable(book.errorText()));
    QCOMPARE(book.usedRange().rowCount, rows);
    QVERIFY(!book.tooManyRows());
    limits.rows = rows - 1;
    QVERIFY(!book.open(fixture(name), limits));
    QVERIFY(book.tooManyRows());
    QVERIFY2(book.errorText().contains(QStringLiteral("span more than %1 rows").arg(rows - 1)), qPrintable(book.errorText()));
    // Another limit is not the rows'.
    limits = WorkbookLimits();
    // The previous open failed on its rows, so this also shows that tooManyRows() is set anew by
    // each open and does not linger from the one before.
    limits.cells = 1;
    QVERIFY(!book.open(fixture(name), limits));
    QVERIFY(!book.tooManyRows());
    book.close();
    QVERIFY(!book.tooManyRows());
}

void tst_Workbook::zipBombFailsFast()
{
    Workbook book;
    QVERIFY(!book.open(fixture(QStringLiteral("bomb.xlsx"))));
    QVERIFY2(book.errorText().contains(QLatin1String("sheet1.xml")), qPrintable(book.errorText()));
    // The bomb is refused by the size its entry declares, not inflated up to the limit.
    QVERIFY2(book.errorText().contains(QLatin1String(" holds ")), qPrintable(book.errorText()));
}

void tst_Workbook::xlsGridIsMeasuredFirst()
{
    // Three cells at the corners of 65536 x 256: libfreexl would build the whole grid.
    Workbook book;
    // The corners span 65536 times 256, or 16777216 cells, far above the default of 4000000,
    // though only three are filled. The span has to be measured before the grid is built, since
    // the memory goes into the empty cells.
    QVERIFY(!book.open(fixture(QStringLiteral("xls_spread.xls"))));
    QVERIFY2(book.errorText().contains(QLatin1String("span more than 4000000 cells")), qPrintable(book.errorText()));
    WorkbookLimits roomy;
    roomy.cells = 10000000;
    QVERIFY2(book.open(fixture(QStringLiteral("xls_spread.xls")), roomy), qPrintable(book.errorText()));
    // Row 65536 and column 256 are the last ones an .xls sheet can have, so the far edge of the
    // grid is read here too.
    QCOMPARE(book.cellText(65536, 1), QStringLiteral("c"));
    QCOMPARE(book.usedRange().columnCount, 256);
}

void tst_Workbook::lyingZipBombStopsAtTheLimit()
{
    // Its headers claim 1000 bytes; the inflated stream is cut off there, well before the part limit.
    WorkbookLimits limits;
    // One MiB is far above the 1000 bytes claimed, so a refusal that came from the part limit
    // instead would show in the message.
    limits.partBytes = 1 << 20;
    Workbook book;
    QVERIFY(!book.open(fixture(QStringLiteral("bomb_lying.xlsx")), limits));
    QVERIFY2(book.errorText().contains(QLatin1String("more than the 1000 bytes it declares")), qPrintable(book.errorText()));
    QCOMPARE(book.refusal(), Workbook::Refusal::SizesLie);
}

void tst_Workbook::inflationIsBoundByTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("ratio");
    // A floor of 0 leaves the bound to the ratio alone. The lying bomb gets 16 MiB, more than its
    // 8 MB of blanks, so the file's size cannot be what stops it and the declared size has to.
    QTest::addColumn<qint64>("floor");
    QTest::addColumn<QString>("error");   // empty: opens
    QTest::newRow("a sheet within a hundred times its file") << "valid.xlsx" << qint64(100) << qint64(0) << QString();
    // Its parts together inflate to more than the file itself: counted across parts.
    QTest::newRow("the same sheet allowed only its file's size") << "valid.xlsx" << qint64(1) << qint64(0) << "more than";
    // 300 kB claiming 300 MB: refused at a hundred times 300 kB, not at the part limit.
    QTest::newRow("a bomb") << "bomb.xlsx" << qint64(100) << qint64(0)
                            << QStringLiteral("more than ") + QString::number(100 * QFileInfo(fixture(QStringLiteral("bomb.xlsx"))).size()).left(4);
    // Headers that claim 1000 bytes, then 8 MB of white space: refused past the 1000 bytes.
    QTest::newRow("a lying bomb") << "bomb_lying.xlsx" << qint64(100) << qint64(16 << 20) << "it declares";
}

void tst_Workbook::inflationIsBoundByTheFile()
{
    QFETCH(QString, name);
    QFETCH(qint64, ratio);
    QFETCH(qint64, floor);
    QFETCH(QString, error);
    WorkbookLimits limits;
    limits.inflateRatio = ratio;
    limits.inflateFloor = floor;
    Workbook book;
    QCOMPARE(book.open(fixture(name), limits), error.isEmpty());
    // Every text contains the empty one, so this line passes by itself for the rows that are
    // expected to open.
    QVERIFY2(book.errorText().contains(error), qPrintable(book.errorText()));
}

// The bomb's 300 MB of blanks, its size told and allowed: no token for 4 MB is refused there.
void tst_Workbook::blankSpaceWithoutATokenIsRefused()
{
    WorkbookLimits limits;
    // Both the part limit and the floor are lifted to 1 GiB, well above the 300 MB of blanks, so
    // that neither refuses the file before the check for tokens does.
    limits.partBytes = 1LL << 30;
    limits.inflateFloor = 1LL << 30;
    Workbook book;
    QVERIFY(!book.open(fixture(QStringLiteral("bomb.xlsx")), limits));
    QVERIFY2(book.errorText().contains(QLatin1String("without a token")), qPrintable(book.errorText()));
    QCOMPARE(book.refusal(), Workbook::Refusal::BeyondSheet);
}

void tst_Workbook::lyingWorkbookIsRefusedAtItsDeclaredSize_data()
{
    QTest::addColumn<qint64>("fileBytes");
    // The two sizes share one bound on the inflated bytes. If the work grew with the file, the
    // second, nearly seven times the first, would be the one to break it.
    QTest::newRow("1.5 MB") << qint64(1500000);
    QTest::newRow("10 MB") << qint64(10000000);
}

// Streamed to the end of what it inflates to (a hundred times its file, the cells the limits
// allow), such a file took seconds for every megabyte. Cut at its declared size, the archive
// inflates the small parts and the sheet's first chunk (64 KiB) and no more, whatever the file's
// size: counted in bytes, not timed, so the load of the machine does not matter.
void tst_Workbook::lyingWorkbookIsRefusedAtItsDeclaredSize()
{
    QFETCH(qint64, fileBytes);
    QTemporaryDir dir;
    const QString path = lyingWorkbook(dir, fileBytes);
    QVERIFY(!path.isEmpty());
    // Makes sure the fixture came out as large as intended, here above 1350000 bytes for 1500000.
    // A file that was small by accident would stay under the bound on inflated bytes without
    // proving anything.
    QVERIFY(QFileInfo(path).size() > fileBytes * 9 / 10);
    Workbook book;
    WorkbookWork work;
    WorkbookLimits limits;
    // The reader counts into this object through the pointer, so it has to live as long as the
    // limits that name it are used, and it can be read after a refusal too.
    limits.work = &work;
    QVERIFY(!book.open(path, limits));
    QVERIFY2(work.inflatedBytes <= kOneChunkAndTheSmallParts, qPrintable(QString::number(work.inflatedBytes)));
    QCOMPARE(book.refusal(), Workbook::Refusal::SizesLie);
    QVERIFY2(book.errorText().contains(QLatin1String("sheet1.xml gives more than the")), qPrintable(book.errorText()));
    // One pass of the rows, told truly, is a sheet like any other, inflated whole.
    const QString honest = honestWorkbook(dir, QStringLiteral("honest.xlsx"), jobRows(), 1);
    // The counters are cleared in place, as the limits still point at this object; what the
    // refused file cost must not be mixed into the honest one's figures.
    work = WorkbookWork();
    QVERIFY2(book.open(honest, limits), qPrintable(book.errorText()));
    QCOMPARE(book.usedRange().rowCount, 2001);
    QCOMPARE(book.refusal(), Workbook::Refusal::None);
    // The body alone is a lower bound, since the head, the tail and the small parts are inflated
    // as well. It shows that the counter really counts, without which the small figure above would
    // mean little.
    QVERIFY2(work.inflatedBytes > jobRows().size(), qPrintable(QString::number(work.inflatedBytes)));
    QVERIFY(work.xmlTokens > 2000);
}

void tst_Workbook::whatNoSheetHoldsIsRefusedAsItStreams_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("repeats");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<qint64>("cells");   // the cells limit; 0: the default
    QTest::addColumn<QString>("error");  // empty: opens
    QTest::addColumn<Workbook::Refusal>("refusal");
    using R = Workbook::Refusal;
    const QByteArray longText(32767, 'x');
    // The return type is written out so that the joined pieces come back as a finished QByteArray,
    // whatever type the plus operators yield.
    const auto cell = [](const QByteArray &text) -> QByteArray {
        return "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>";
    };
    QTest::newRow("a cell at the longest") << cell(longText) << qint64(1) << QByteArray() << qint64(0) << QString() << R::None;
    // One character more, 32768 in all. The row above it holds exactly 32767 and opens, so the two
    // together fix the limit at the last length allowed.
    QTest::newRow("a cell longer than a cell holds")
        << cell(longText + "y") << qint64(1) << QByteArray() << qint64(0) << "more than 32767 characters" << R::BeyondSheet;
    // The same limit holds for text in a v element and not only for inline strings: 32767
    // characters and the two digits make 32769.
    QTest::newRow("a value longer than a cell holds")
        << QByteArray("<row r=\"2\"><c r=\"A2\" t=\"str\"><v>" + longText + "12</v></c></row>") << qint64(1) << QByteArray()
        << qint64(0) << "more than 32767 characters" << R::BeyondSheet;
    // A million elements each inside the last: seconds of the XML reader's time, and no sheet.
    QTest::newRow("nested a million deep") << QByteArray("<x>") << qint64(1000000) << QByteArray("</x>").repeated(1000000)
                                           << qint64(0) << "more than 64 deep" << R::BeyondSheet;
    // Worksheet and sheetData are open around the body, so 61 elements make 63 levels, within the
    // 64 that the message of the row above names.
    QTest::newRow("nested as deep as allowed")
        << QByteArray("<x>") << qint64(61) << QByteArray("</x>").repeated(61) << qint64(0) << QString() << R::None;
    // Cells without a value still cost their reading.
    QTest::newRow("empty cells within the limit")
        << QByteArray("<row><c/><c/></row>") << qint64(500) << QByteArray() << qint64(1001) << QString() << R::None;
    // Each row has two cells and kSheetHead adds one. 500 rows make 1001 cells, just the limit,
    // while 501 rows make 1003. The rows carry no number, so they count on and do not trip the
    // check for a repeated row.
    QTest::newRow("empty cells past the limit")
        << QByteArray("<row><c/><c/></row>") << qint64(501) << QByteArray() << qint64(1001) << "more than 1001 cells" << R::BeyondSheet;
    // A row or cell given again: however often, it holds no more than its last copy.
    QTest::newRow("a row again") << QByteArray("<row r=\"2\"/>") << qint64(2) << QByteArray() << qint64(0)
                                 << "row 2 after row 2" << R::Unreadable;
    // B2 comes before A2, so column 1 follows column 2. The reader takes cells as a stream in
    // rising order and refuses a step back, which also catches a cell given twice.
    QTest::newRow("a cell again") << QByteArray("<row r=\"2\"><c r=\"B2\"><v>1</v></c><c r=\"A2\"><v>1</v></c></row>")
                                  << qint64(1) << QByteArray() << qint64(0) << "out of order at row 2, column 1" << R::Unreadable;
}

void tst_Workbook::whatNoSheetHoldsIsRefusedAsItStreams()
{
    QFETCH(QByteArray, body);
    QFETCH(qint64, repeats);
    QFETCH(QByteArray, tail);
    QFETCH(qint64, cells);
    QFETCH(QString, error);
    QFETCH(Workbook::Refusal, refusal);
    QTemporaryDir dir;
    const QString path = honestWorkbook(dir, QStringLiteral("sheet.xlsx"), body, repeats, tail);
    QVERIFY(!path.isEmpty());
    WorkbookLimits limits;
    if (cells > 0)
        limits.cells = cells;
    Workbook book;
    QCOMPARE(book.open(path, limits), error.isEmpty());
    QVERIFY2(book.errorText().contains(error), qPrintable(book.errorText()));
    QCOMPARE(book.refusal(), refusal);
}

void tst_Workbook::readStopsWhenAborted()
{
    // The flag is set before the read begins, so the very first look at it has to stop the open.
    // It is atomic because another thread may set it while a read is under way; the limits hold
    // only its address, so it must outlive the call.
    std::atomic_bool abort{true};
    WorkbookLimits limits;
    limits.abort = &abort;
    Workbook book;
    QVERIFY(!book.open(fixture(QStringLiteral("valid.xlsx")), limits));
    QVERIFY2(book.errorText().contains(QLatin1String("stopped")), qPrintable(book.errorText()));
    abort = false;
    // The same object and limits work again once the flag is cleared: an aborted read leaves
    // nothing behind that blocks the next.
    QVERIFY2(book.open(fixture(QStringLiteral("valid.xlsx")), limits), qPrintable(book.errorText()));
}

void tst_Workbook::closeForgetsAndReleasesTheFile()
{
    QTemporaryDir dir;
    // The two formats go through different readers, and each has to let go of its file.
    for (const QString &name : {QStringLiteral("valid.xlsx"), QStringLiteral("valid.xls")}) {
        const QString copy = dir.filePath(name);
        QVERIFY(QFile::copy(fixture(name), copy));
        {
            // Without this step a probe that never finds anything would let the real check pass.
            // The block closes the file again before the workbook opens it, otherwise the test's
            // own descriptor would be found there.
            QFile held(copy);
            QVERIFY(held.open(QIODevice::ReadOnly));
            QVERIFY(openHere(copy));   // the probe sees an open file
        }
        Workbook book;
        QVERIFY(book.open(copy));
        // The texts are still served after the file is released, as the next line shows, so the
        // sheet is held in memory and the user can move or overwrite the workbook meanwhile.
        QVERIFY2(!openHere(copy), "the file stays open after the sheet was read");
        QCOMPARE(book.cellText(2, 1), QStringLiteral("scene_01.mb"));
        book.close();
        QVERIFY(!book.isOpen());
        QCOMPARE(book.cellText(2, 1), QString());
        QCOMPARE(book.usedRange().rowCount, 1);
    }
}

void tst_Workbook::numberAndDateTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("asDate");
    QTest::addColumn<bool>("from1904");
    QTest::addColumn<QString>("text");
    QTest::newRow("5") << 5.0 << false << false << "5";
    QTest::newRow("1.5") << 1.5 << false << false << "1.5";
    QTest::newRow("999999") << 999999.0 << false << false << "999999";
    QTest::newRow("0.1") << 0.1 << false << false << "0.1";
    // The 1900 system counts a 29 February 1900 that never was, as day 60. Days from 61 on fit a
    // count from 1899-12-30, while day 1 needs one day more to come out as 1 January; the next row
    // checks the far side of that gap.
    QTest::newRow("date 1900-01-01") << 1.0 << true << false << "1900-01-01T00:00:00";
    QTest::newRow("date 1900-03-01") << 61.0 << true << false << "1900-03-01T00:00:00";
    // 59.9999 seconds round to 60, which has to carry into the minute: 00:01:00 and not 00:00:60.
    // Day 46085 is 2026-03-04.
    QTest::newRow("seconds rounded") << 46085.0 + 59.9999 / 86400.0 << true << false << "2026-03-04T00:01:00";
    // 0.9999999 of a day is 86399.99 seconds and rounds to 86400, a full day, so the carry must
    // reach the date as well.
    QTest::newRow("end of the day rounds to the next") << 46085.9999999 << true << false << "2026-03-05T00:00:00";
    QTest::newRow("1904 epoch") << 1.5 << true << true << "1904-01-02T12:00:00";
    // There is no date before day 0 in this system, so the value falls back to the text
    // numberText() would give.
    QTest::newRow("negative date stays a number") << -1.0 << true << false << "-1";
}

void tst_Workbook::numberAndDateTexts()
{
    QFETCH(double, value);
    QFETCH(bool, asDate);
    QFETCH(bool, from1904);
    QFETCH(QString, text);
    // Both functions are static and need no open workbook, which lets the rounding and the epochs
    // be checked without a fixture for each value.
    QCOMPARE(asDate ? Workbook::dateText(value, from1904) : Workbook::numberText(value), text);
}

QTEST_GUILESS_MAIN(tst_Workbook)
#include "tst_Workbook.moc"
