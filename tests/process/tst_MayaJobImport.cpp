// The Maya job import on the committed workbooks of tests/workbooks: the frame containment rule
// as one table, then the sheets, each ending in its rows or in its message.

#include "HandZip.h"
#include "LogCapture.h"
#include "MayaJobImport.h"
#include "SendRecords.h"
#include "Workbook.h"

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The macro has to expand to a plain string literal, because the slash is joined to it at compile
// time.
QString fixture(const QString &name)
{
    return QStringLiteral(KORVANE_WORKBOOKS "/") + name;
}

using Rows = QList<QStringList>;

// Flattens each job to its four texts in the order of the sheet's columns A to D, so that a
// failing comparison shows cell texts. The order must stay the same as in the tables built by
// rowsOf.
Rows textsOf(const QList<CreateMayaJobParams_c> &rows)
{
    Rows out;
    for (const CreateMayaJobParams_c &row : rows)
        out << QStringList{row.fileName, row.layerName, row.frames, row.firstFrames};
    return out;
}

// Give each row four cells, with "" for a blank one: textsOf yields four texts for every job, and
// a shorter row would never compare equal. The cells are decoded as UTF-8, so Chinese names can be
// written directly.
Rows rowsOf(std::initializer_list<std::initializer_list<const char *>> cells)
{
    Rows out;
    for (const auto &row : cells) {
        QStringList texts;
        for (const char *cell : row)
            texts << QString::fromUtf8(cell);
        out << texts;
    }
    return out;
}

// The priority frames agree with their ranges: 1-100:10 runs 1, 11, 21, and 10-1:3 gives 10, 7, 4,
// 1, which has both 7 and 10. The third row shows that a blank layer and blank priority frames are
// accepted.
const Rows kValidRows = rowsOf({
    {"scene_01.mb", "masterLayer", "1-100:10", "21"},
    {"scene_02.mb", "beauty,shadow", "10-1:3", "7,10"},
    {"scene_03.mb", "", "-10--5", ""},
});

// This text and the next are compared in full, so a workbook refused for the wrong one of the two
// reasons fails the test.
const QString kSizesLie = QStringLiteral("所选的Excel文件已损坏：其中的内容比文件自身记录的大小更多，无法导入！");
const QString kBeyondSheet =
    QStringLiteral("所选的Excel文件中的内容超出了表格所能容纳的范围（单元格的数量或长度、嵌套的层数或解压后的大小），无法导入！");

// Leaves sheetData open: the body, its repeats and the extra tail go in after the header row, and
// kSheetTail then closes the document.
const QByteArray kSheetHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                              "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                              "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>文件名</t></is></c></row>";
const QByteArray kSheetTail = "</sheetData></worksheet>";
// A job that passes the import's checks, as frame 3 lies in 1-100. The test for a lying size
// therefore cannot end early on a bad cell. It always calls itself row 2, even when repeated.
const QByteArray kJobRow = "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>shots/scene_2.mb</t></is></c>"
                           "<c r=\"C2\" t=\"inlineStr\"><is><t>1-100</t></is></c><c r=\"D2\"><v>3</v></c></row>";

// One empty line for each debug line of the workbook reader.
std::optional<QString> cellLine(QtMsgType type, const QMessageLogContext &context, const QString &)
{
    // The category must be the one that aFullWidthSheetIsNotWalked switches on; otherwise nothing
    // is counted. Other messages yield no line at all, which differs from the empty line returned
    // here.
    if (type == QtDebugMsg && qstrcmp(context.category, "korvane.mayaimport") == 0)
        return QString();
    return std::nullopt;
}

} // namespace

// Qt Test calls a slot once for each row that its _data partner adds; the slots without a partner
// run once.
class tst_MayaJobImport : public QObject
{
    Q_OBJECT

private slots:
    void containment_data();
    void containment();
    void sheets_data();
    void sheets();
    void xlsAndXlsxGiveTheSameRows();
    void aFullWidthSheetIsNotWalked();
    void rowsBeyondOneCommitAreRefused();
    void rowsBeyondTheRowLimitAreRefused();
    void commitBytesAreTheRequestsRows();
    void hostileWorkbooksAreRefusedWithTheirReason_data();
    void hostileWorkbooksAreRefusedWithTheirReason();
};

void tst_MayaJobImport::containment_data()
{
    QTest::addColumn<QString>("frames");
    QTest::addColumn<QString>("priority");
    QTest::addColumn<bool>("holds");
    QTest::newRow("1-100:10 holds 21") << "1-100:10" << "21" << true;
    QTest::newRow("1-100:10 not 20") << "1-100:10" << "20" << false;
    QTest::newRow("10-1:3 holds 7") << "10-1:3" << "7" << true;
    QTest::newRow("10-1:3 not 9") << "10-1:3" << "9" << false;
    // Counted from either end, a step of 3 over 1 to 10 gives 1, 4, 7 and 10, so this row shows
    // only that a negative step is accepted. The rows with -4 settle the starting end.
    QTest::newRow("1-10:-3 holds 4") << "1-10:-3" << "4" << true;
    QTest::newRow("1-10:-3 not 3") << "1-10:-3" << "3" << false;
    QTest::newRow("3-7 holds 7") << "3-7" << "7" << true;
    QTest::newRow("3-7 not 8") << "3-7" << "8" << false;
    QTest::newRow("-10--5 holds -7") << "-10--5" << "-7" << true;
    QTest::newRow("-10--5 not -4") << "-10--5" << "-4" << false;
    QTest::newRow("5 holds 5") << "5" << "5" << true;
    // A lone frame is matched as text, so a leading zero matters here, while a range compares by
    // value and accepts 05 further down.
    QTest::newRow("5 not 05") << "5" << "05" << false;
    QTest::newRow("-5 holds -5") << "-5" << "-5" << true;
    QTest::newRow("-5 not 0") << "-5" << "0" << false;
    // Frame 1 lies within the bounds and is still not held, because a zero step yields no frames.
    QTest::newRow("step 0 holds nothing") << "1-10:0" << "1" << false;
    // Every item in the list has to be tried: 20-30:5 gives 20, 25 and 30, so 25 is found in the
    // last item and 26 falls between two steps.
    QTest::newRow("later item holds") << "1,3-7,20-30:5" << "25" << true;
    QTest::newRow("no item holds") << "1,3-7,20-30:5" << "26" << false;
    QTest::newRow("range bounds with steps") << "1-10:3" << "10" << true;
    // Counting down from 10 gives 10, 6, 2, while counting up from 1 would give 1, 5, 9. Holding 2
    // and not 1 proves that a negative step starts at the upper end of this range.
    QTest::newRow("1-10:-4 holds 2") << "1-10:-4" << "2" << true;
    QTest::newRow("1-10:-4 not 1") << "1-10:-4" << "1" << false;
    // The first minus separates the bounds and the second is a sign, so this is 5 down to -3. In
    // -5-3 it is the other way round: the leading minus is the sign.
    QTest::newRow("5--3 runs from -3") << "5--3" << "-3" << true;
    QTest::newRow("5--3 holds 0") << "5--3" << "0" << true;
    QTest::newRow("-5-3 holds 3") << "-5-3" << "3" << true;
    QTest::newRow("range by value: 1-10 holds 05") << "1-10" << "05" << true;
    // The steps land on -999999, 0 and 999999, so the upper bound is reached exactly and still
    // counts.
    QTest::newRow("six-digit bounds") << "-999999-999999:999999" << "999999" << true;
}

void tst_MayaJobImport::containment()
{
    QFETCH(QString, frames);
    QFETCH(QString, priority);
    QFETCH(bool, holds);
    QCOMPARE(MayaJobImport::framesHold(frames, priority), holds);
}

// Row and column numbers in the messages start at 1 and count the header, so the first job is row
// 2. A refused sheet expects no rows at all, even where earlier rows were good.
void tst_MayaJobImport::sheets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Rows>("rows");
    const QString unreadable = QStringLiteral("无法读取所选的Excel文件！");
    const QString nothing = QStringLiteral("当前没有可供导入的参数！");
    QTest::newRow("valid .xlsx") << "valid.xlsx" << "导入参数成功" << kValidRows;
    QTest::newRow("valid .xls") << "valid.xls" << "导入参数成功" << kValidRows;
    QTest::newRow("header only") << "header_only.xlsx" << nothing << Rows();
    QTest::newRow("empty sheet") << "empty.xlsx" << nothing << Rows();
    QTest::newRow("frames with a leading blank") << "frames_padded.xlsx" << "2行，3列帧数格式错误！" << Rows();
    QTest::newRow("priority 21 held, 20 not") << "priority_20.xlsx" << "3行，4列优先帧不包含在帧数中，请修改！" << Rows();
    QTest::newRow("eleven priority frames") << "priority_eleven.xlsx" << "2行，4列输入格式不正确或已超过10帧！" << Rows();
    QTest::newRow("ten priority frames")
        << "priority_ten.xlsx" << "导入参数成功" << rowsOf({{"a.mb", "", "1-20", "1,2,3,4,5,6,7,8,9,10"}});
    QTest::newRow("seven-digit priority frame") << "priority_seven_digits.xlsx" << "2行，4列输入格式不正确或已超过10帧！" << Rows();
    QTest::newRow("blank file name in a later row") << "file_empty.xlsx" << "3行，1列文件名不能为空！" << Rows();
    // A sheet that has nothing in column A must report a missing file name. Were columns counted
    // from the first used one, the layer would be taken for the name.
    QTest::newRow("used range from column B") << "from_column_b.xlsx" << "2行，1列文件名不能为空！" << Rows();
    QTest::newRow("no frames column") << "no_frames_column.xlsx" << "2行，3列帧数不能为空！" << Rows();
    QTest::newRow("empty frames") << "frames_empty.xlsx" << "2行，3列帧数不能为空！" << Rows();
    QTest::newRow("sheet row numbers") << "from_row_3.xlsx" << "5行，3列帧数格式错误！" << Rows();
    // Numeric cells must come back as plain digits, with no decimal part or exponent, since the
    // frame rules work on text.
    QTest::newRow("number cells") << "numbers.xlsx" << "导入参数成功"
                                  << rowsOf({{"a.mb", "", "5", "5"}, {"b.mb", "", "123456", ""}});
    QTest::newRow("columns past D read, not kept")
        << "extra_columns.xlsx" << "导入参数成功" << rowsOf({{"a.mb", "l", "1-10", "2"}});
    QTest::newRow(".et") << "valid.et" << unreadable << Rows();
    QTest::newRow("truncated .xlsx") << "truncated.xlsx" << unreadable << Rows();
    QTest::newRow("not a workbook") << "not_a_workbook.xlsx" << unreadable << Rows();
    QTest::newRow("ZIP bomb") << "bomb.xlsx" << kBeyondSheet << Rows();
    QTest::newRow("missing file") << "none.xlsx" << unreadable << Rows();
}

void tst_MayaJobImport::sheets()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(Rows, rows);
    const MayaJobImportResult result = MayaJobImport::importFile(fixture(name));
    QCOMPARE(result.message, message);
    // Only the success text goes with ok, so the flag is derived from the message and needs no
    // column of its own.
    QCOMPARE(result.ok, message == QStringLiteral("导入参数成功"));
    QCOMPARE(textsOf(result.rows), rows);
}

void tst_MayaJobImport::xlsAndXlsxGiveTheSameRows()
{
    const MayaJobImportResult xlsx = MayaJobImport::importFile(fixture(QStringLiteral("same_rows.xlsx")));
    const MayaJobImportResult xls = MayaJobImport::importFile(fixture(QStringLiteral("same_rows.xls")));
    QVERIFY2(xlsx.ok, qPrintable(xlsx.message));
    QVERIFY2(xls.ok, qPrintable(xls.message));
    // The third row keeps its zero step: such a range holds no frame, but with no priority frame
    // to look up there is nothing to refuse.
    const Rows expected = rowsOf({
        {"scene_01.mb", "masterLayer", "1-100:10", "21"},
        {"场景二.mb", "beauty", "12", "12"},
        {"scene_03.mb", "", "1-10:0", ""},
    });
    QCOMPARE(textsOf(xlsx.rows), expected);
    QCOMPARE(textsOf(xls.rows), expected);
}

void tst_MayaJobImport::aFullWidthSheetIsNotWalked()
{
    // A1:XFD5001. Each visited cell is one debug line: four a row, not 16384.
    QLoggingCategory::setFilterRules(QStringLiteral("korvane.mayaimport.debug=true"));
    // Counts the cells visited during the import; the capture has to exist before importFile runs.
    const LogCapture cells(LogCapture::PassOn::None, cellLine);
    const MayaJobImportResult result = MayaJobImport::importFile(fixture(QStringLiteral("wide.xlsx")));
    // Done before the first check, because a failing QVERIFY2 returns from the slot and would
    // leave the debug rule on for the slots after it.
    QLoggingCategory::setFilterRules(QString());
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(result.rows.size(), 5000);
    QCOMPARE(textsOf({result.rows.last()}), rowsOf({{"s5001.mb", "", "5001", ""}}));
    // Walking the full width would give 5000 * 16384 lines, nearly 82 million, instead of 20000.
    QCOMPARE(cells.lines().size(), 5000 * 4);
}

// What one batch commit can carry bounds the sheet: the rows that would not fit are refused whole.
void tst_MayaJobImport::rowsBeyondOneCommitAreRefused()
{
    platform::Workbook book;
    QVERIFY(book.open(fixture(QStringLiteral("wide.xlsx"))));
    const MayaJobImportResult all = MayaJobImport::importSheet(book);
    QVERIFY2(all.ok, qPrintable(all.message));
    // Adds up the exact size of the 5000 jobs, which then serves as the limit: at that size the
    // sheet still fits, and one byte less pushes out the last job, in sheet row 5001.
    qint64 bytes = 0;
    for (const CreateMayaJobParams_c &row : all.rows)
        bytes += MayaJobImport::commitBytes(row);
    QCOMPARE(MayaJobImport::importSheet(book, bytes).rows.size(), 5000);   // exactly full
    const MayaJobImportResult over = MayaJobImport::importSheet(book, bytes - 1);
    QVERIFY(!over.ok);
    QVERIFY(over.rows.isEmpty());
    QCOMPARE(over.message, QStringLiteral("表格中的5000行任务超过一次提交所能携带的数据量（第5001行起放不下），请分成几个表格提交！"));
    // The default is what a request carries behind its header.
    QCOMPARE(MayaJobImport::kMaxCommitBytes, Q_INT64_C(512) * 1024 * 1024);
}

// One commit carries at most kMaxRows job rows: a sheet at the limit is read, one row more is
// refused, by the reader as soon as its cells reach past the limit and by the sheet's own check.
void tst_MayaJobImport::rowsBeyondTheRowLimitAreRefused()
{
    // Pinned as a number because the message below and the two workbooks are built around 10000;
    // changing the limit means changing them too.
    QCOMPARE(MayaJobImport::kMaxRows, 10000);
    const QString message = QStringLiteral("表格中的任务超过10000行，超过一次提交所能携带的行数，请分成几个表格提交！");
    QCOMPARE(MayaJobImport::tooManyRowsText(), message);
    const MayaJobImportResult at = MayaJobImport::importFile(fixture(QStringLiteral("rows_at_limit.xlsx")));
    QVERIFY2(at.ok, qPrintable(at.message));
    QCOMPARE(at.rows.size(), 10000);
    // The header takes row 1, so the 10000th job is in row 10001.
    QCOMPARE(textsOf({at.rows.last()}), rowsOf({{"s10001.mb", "", "10001", ""}}));

    const MayaJobImportResult over = MayaJobImport::importFile(fixture(QStringLiteral("rows_over_limit.xlsx")));
    QVERIFY(!over.ok);
    QVERIFY(over.rows.isEmpty());
    QCOMPARE(over.message, message);

    // A workbook read without the reader's bound meets the sheet's own check.
    platform::Workbook book;
    QVERIFY2(book.open(fixture(QStringLiteral("rows_over_limit.xlsx"))), qPrintable(book.errorText()));
    const MayaJobImportResult checked = MayaJobImport::importSheet(book);
    QVERIFY(!checked.ok);
    QVERIFY(checked.rows.isEmpty());
    QCOMPARE(checked.message, message);
    // With the limit raised by one, the same open workbook gives all 10001 jobs. The refusal above
    // thus came from the row limit and not from the workbook's contents.
    const MayaJobImportResult widened = MayaJobImport::importSheet(book, MayaJobImport::kMaxCommitBytes, nullptr, 10001);
    QVERIFY2(widened.ok, qPrintable(widened.message));
    QCOMPARE(widened.rows.size(), 10001);
}

void tst_MayaJobImport::commitBytesAreTheRequestsRows()
{
    // Ties commitBytes to the JSON really sent, so that the size limit cannot drift from the
    // request. The quote, backslash and tab grow when escaped, the Chinese characters take several
    // bytes each, and the second job leaves two fields unset.
    SendCommitMayaJobBatch_c record;
    CreateMayaJobParams_c a;
    a.fileName = QStringLiteral("场景 \"一\".mb");
    a.layerName = QStringLiteral("beauty\\x");
    a.frames = QStringLiteral("1-10");
    a.firstFrames = QStringLiteral("2\t");
    CreateMayaJobParams_c b;
    b.fileName = QStringLiteral("b.mb");
    b.frames = QStringLiteral("5");
    record.rows = {a, b};
    // Converted to UTF-8 first, so that the positions below count bytes and not characters.
    const QByteArray body = record.toJson().toUtf8();
    // The 8 is the length of the searched text. If it is missing, indexOf gives -1 and from
    // becomes 7, which the check below rejects.
    const int from = body.indexOf("\"rows\":[") + 8;
    // Takes the first closing bracket as the end of the array, so none of the field values above
    // may contain one. For jobs of x and y bytes the span is x + 1 + y; commitBytes counts a comma
    // for both, hence the added 1.
    const int to = body.indexOf("]", from);
    QVERIFY(from > 8 && to > from);
    // The rows' bytes, each with its comma: the array less its brackets, and the last comma.
    QCOMPARE(MayaJobImport::commitBytes(a) + MayaJobImport::commitBytes(b), qint64(to - from + 1));
}

void tst_MayaJobImport::hostileWorkbooksAreRefusedWithTheirReason_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("repeats");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<qint64>("declared");   // the sheet's size its headers claim; -1: the truth
    QTest::addColumn<QString>("message");
    // The size of a sheet with a single job. The first case declares this much but holds 4000 *
    // 1080 jobs, about 640 MB.
    const qint64 oneRow = kSheetHead.size() + kJobRow.size() + kSheetTail.size();
    // About 2.6 MB of file that inflates to some 240 times that: job rows, not blanks.
    QTest::newRow("sizes that lie") << kJobRow.repeated(4000) << qint64(1080) << QByteArray() << oneRow << kSizesLie;
    // The control: the same parts with a true size must import, so the refusals are not caused by
    // how the archive is built by hand.
    QTest::newRow("one row, told truly") << kJobRow << qint64(1) << QByteArray() << qint64(-1) << QStringLiteral("导入参数成功");
    QTest::newRow("nested a million deep")
        << QByteArray("<x>") << qint64(1000000) << QByteArray("</x>").repeated(1000000) << qint64(-1) << kBeyondSheet;
    // The whole sheet is smaller than one 64 KiB chunk, so it is the length of the single cell
    // that gets it refused, not the amount of data.
    QTest::newRow("a cell longer than a cell holds")
        << QByteArray("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>" + QByteArray(40000, 'a') + "</t></is></c></row>")
        << qint64(1) << QByteArray() << qint64(-1) << kBeyondSheet;
}

// Each is refused at the point it breaks what a sheet holds, with the reason; a stream read to
// its end took seconds for every megabyte of such a file. Refused there, the archive inflates the
// small parts and the sheet's first chunk (64 KiB) at most: the hostile sheets hold megabytes
// (the lying one hundreds), the honest ones less than that chunk. Counted, not timed.
void tst_MayaJobImport::hostileWorkbooksAreRefusedWithTheirReason()
{
    QFETCH(QByteArray, body);
    QFETCH(qint64, repeats);
    QFETCH(QByteArray, tail);
    QFETCH(qint64, declared);
    QFETCH(QString, message);
    QTemporaryDir dir;
    handzip::Entry sheet = handzip::entry("sheet", kSheetHead, body, repeats, tail + kSheetTail);
    // Has to be set before the archive is written, since the claim goes into its headers.
    sheet.declaredSize = declared;
    const QString path = dir.filePath(QStringLiteral("hostile.xlsx"));
    QVERIFY(handzip::write(path, handzip::workbookAround(sheet)));
    platform::WorkbookWork work;
    const MayaJobImportResult result = MayaJobImport::importFile(path, nullptr, &work);
    // The lower bound proves that the counter was filled in; a count left at zero would otherwise
    // pass. The upper one leaves 64 KiB for the small parts on top of the sheet's first chunk.
    QVERIFY2(work.inflatedBytes > 0 && work.inflatedBytes <= 128 * 1024, qPrintable(QString::number(work.inflatedBytes)));
    QCOMPARE(result.message, message);
    QCOMPARE(result.ok, message == QStringLiteral("导入参数成功"));
}

// Runs on QCoreApplication alone, so the test needs no display.
QTEST_GUILESS_MAIN(tst_MayaJobImport)
#include "tst_MayaJobImport.moc"
