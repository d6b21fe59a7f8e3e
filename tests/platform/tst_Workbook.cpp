// The workbook reader on the committed fixtures of tests/workbooks (made by make_workbooks.py):
// cell texts of every kind, the first tab through the relationships, the used range, the .xls
// reader beside the .xlsx one, and files that must not open.

#include "Workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using platform::SheetRange;
using platform::Workbook;
using platform::WorkbookLimits;

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(KORVANE_WORKBOOKS "/") + name;
}

// Whether this process holds a descriptor on the file.
bool openHere(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        if (fd.symLinkTarget() == canonical)
            return true;
    }
    return false;
}

} // namespace

class tst_Workbook : public QObject
{
    Q_OBJECT

private slots:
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
    void readStopsWhenAborted();
    void closeForgetsAndReleasesTheFile();
    void numberAndDateTexts_data();
    void numberAndDateTexts();
};

void tst_Workbook::cellTexts_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("shared string") << "B2" << 2 << 2 << "plain";
    QTest::newRow("rich runs joined, phonetic left out") << "C2" << 2 << 3 << "rich runs  ";
    QTest::newRow("blanks kept") << "D2" << 2 << 4 << "  spaced  ";
    QTest::newRow("Chinese shared string") << "E2" << 2 << 5 << "场景.mb";
    QTest::newRow("inline string") << "B3" << 3 << 2 << "inline";
    QTest::newRow("inline rich runs") << "C3" << 3 << 3 << "inline rich";
    QTest::newRow("cached formula number") << "D3" << 3 << 4 << "3";
    QTest::newRow("cached formula string") << "E3" << 3 << 5 << "ab";
    QTest::newRow("boolean true") << "F3" << 3 << 6 << "true";
    QTest::newRow("boolean false") << "G3" << 3 << 7 << "false";
    QTest::newRow("error cell") << "H3" << 3 << 8 << "#N/A";
    QTest::newRow("integer") << "B4" << 4 << 2 << "5";
    QTest::newRow("fraction") << "C4" << 4 << 3 << "1.5";
    QTest::newRow("six digits") << "D4" << 4 << 4 << "123456";
    QTest::newRow("seven digits") << "E4" << 4 << 5 << "1234567";
    QTest::newRow("negative") << "F4" << 4 << 6 << "-0.25";
    QTest::newRow("large") << "G4" << 4 << 7 << "1e+20";
    QTest::newRow("built-in date format") << "B5" << 5 << 2 << "2026-03-04T00:00:00";
    QTest::newRow("custom date-time format") << "C5" << 5 << 3 << "2026-03-04T18:00:00";
    QTest::newRow("quoted d is no date") << "D5" << 5 << 4 << "2.5";
    QTest::newRow("ISO date cell") << "E5" << 5 << 5 << "2026-03-04T05:06:07";
    QTest::newRow("time only") << "F5" << 5 << 6 << "1899-12-30T12:00:00";
    QTest::newRow("cell without a value") << "B6" << 6 << 2 << "";
    QTest::newRow("styled cell without a value") << "C6" << 6 << 3 << "";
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
    QCOMPARE(book.cellText(1, 1), QStringLiteral("1904-01-01T00:00:00"));
}

void tst_Workbook::emptySheetIsA1()
{
    for (const QString &name : {QStringLiteral("reader_empty.xlsx"), QStringLiteral("empty.xlsx")}) {
        Workbook book;
        QVERIFY2(book.open(fixture(name)), qPrintable(book.errorText()));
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
    QCOMPARE(xls.cellText(4, 5), QStringLiteral("1.5"));
    QCOMPARE(xls.cellText(3, 1), QStringLiteral("场景二.mb"));
}

void tst_Workbook::unreadableFilesFail_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("cut short") << "truncated.xlsx";
    QTest::newRow("text with an .xlsx name") << "not_a_workbook.xlsx";
    QTest::newRow(".et (an .xls inside)") << "valid.et";
    QTest::newRow("shared string that does not exist") << "reader_bad_shared.xlsx";
    QTest::newRow("no sheet") << "reader_no_sheet.xlsx";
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
    QVERIFY(!book.open(fixture(name), limits));
    QVERIFY(!book.isOpen());
}

void tst_Workbook::rowSpanIsBounded_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rows");   // the rows its cells span
    QTest::newRow(".xlsx") << "rows_at_limit.xlsx" << 10001;
    QTest::newRow(".xls") << "valid.xls" << 4;
    QTest::newRow(".xlsx from row 3") << "from_row_3.xlsx" << 3;
}

void tst_Workbook::rowSpanIsBounded()
{
    QFETCH(QString, name);
    QFETCH(int, rows);
    Workbook book;
    WorkbookLimits limits;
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
    QVERIFY(!book.open(fixture(QStringLiteral("xls_spread.xls"))));
    QVERIFY2(book.errorText().contains(QLatin1String("span more than 4000000 cells")), qPrintable(book.errorText()));
    WorkbookLimits roomy;
    roomy.cells = 10000000;
    QVERIFY2(book.open(fixture(QStringLiteral("xls_spread.xls")), roomy), qPrintable(book.errorText()));
    QCOMPARE(book.cellText(65536, 1), QStringLiteral("c"));
    QCOMPARE(book.usedRange().columnCount, 256);
}

void tst_Workbook::lyingZipBombStopsAtTheLimit()
{
    // Its headers claim 1000 bytes; the inflated stream is cut off at the part limit.
    WorkbookLimits limits;
    limits.partBytes = 1 << 20;
    Workbook book;
    QVERIFY(!book.open(fixture(QStringLiteral("bomb_lying.xlsx")), limits));
    QVERIFY2(book.errorText().contains(QLatin1String("more than 1048576")), qPrintable(book.errorText()));
}

void tst_Workbook::inflationIsBoundByTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("ratio");
    QTest::addColumn<qint64>("floor");
    QTest::addColumn<QString>("error");   // empty: opens
    QTest::newRow("a sheet within a hundred times its file") << "valid.xlsx" << qint64(100) << qint64(0) << QString();
    // Its parts together inflate to more than the file itself: counted across parts.
    QTest::newRow("the same sheet allowed only its file's size") << "valid.xlsx" << qint64(1) << qint64(0) << "more than";
    // 300 kB claiming 300 MB: refused at a hundred times 300 kB, not at the part limit.
    QTest::newRow("a bomb") << "bomb.xlsx" << qint64(100) << qint64(0)
                            << QStringLiteral("more than ") + QString::number(100 * QFileInfo(fixture(QStringLiteral("bomb.xlsx"))).size()).left(4);
    // Headers that claim 1000 bytes, then 8 MB of white space: no token for 4 MB is refused.
    QTest::newRow("a lying bomb") << "bomb_lying.xlsx" << qint64(100) << qint64(16 << 20) << "without a token";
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
    QVERIFY2(book.errorText().contains(error), qPrintable(book.errorText()));
}

void tst_Workbook::readStopsWhenAborted()
{
    std::atomic_bool abort{true};
    WorkbookLimits limits;
    limits.abort = &abort;
    Workbook book;
    QVERIFY(!book.open(fixture(QStringLiteral("valid.xlsx")), limits));
    QVERIFY2(book.errorText().contains(QLatin1String("stopped")), qPrintable(book.errorText()));
    abort = false;
    QVERIFY2(book.open(fixture(QStringLiteral("valid.xlsx")), limits), qPrintable(book.errorText()));
}

void tst_Workbook::closeForgetsAndReleasesTheFile()
{
    QTemporaryDir dir;
    for (const QString &name : {QStringLiteral("valid.xlsx"), QStringLiteral("valid.xls")}) {
        const QString copy = dir.filePath(name);
        QVERIFY(QFile::copy(fixture(name), copy));
        {
            QFile held(copy);
            QVERIFY(held.open(QIODevice::ReadOnly));
            QVERIFY(openHere(copy));   // the probe sees an open file
        }
        Workbook book;
        QVERIFY(book.open(copy));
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
    QTest::newRow("date 1900-01-01") << 1.0 << true << false << "1900-01-01T00:00:00";
    QTest::newRow("date 1900-03-01") << 61.0 << true << false << "1900-03-01T00:00:00";
    QTest::newRow("seconds rounded") << 46085.0 + 59.9999 / 86400.0 << true << false << "2026-03-04T00:01:00";
    QTest::newRow("end of the day rounds to the next") << 46085.9999999 << true << false << "2026-03-05T00:00:00";
    QTest::newRow("1904 epoch") << 1.5 << true << true << "1904-01-02T12:00:00";
    QTest::newRow("negative date stays a number") << -1.0 << true << false << "-1";
}

void tst_Workbook::numberAndDateTexts()
{
    QFETCH(double, value);
    QFETCH(bool, asDate);
    QFETCH(bool, from1904);
    QFETCH(QString, text);
    QCOMPARE(asDate ? Workbook::dateText(value, from1904) : Workbook::numberText(value), text);
}

QTEST_GUILESS_MAIN(tst_Workbook)
#include "tst_Workbook.moc"
