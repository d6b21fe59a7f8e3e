/*
 * Turns a workbook's first sheet into job rows, or into one translated message saying why not.
 * importFile opens the book under limits and passes it to importSheet, which checks the cells row
 * by row and adds up the bytes the commit will take. The first failure ends the import and drops
 * the rows gathered so far, so a caller gets the whole sheet or nothing. No state is kept between
 * calls.
 */
#include "MayaJobImport.h"

#include "CompactJson.h"
#include "FrameCutter.h"
#include "FrameList.h"
#include "Workbook.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcMayaImport, "korvane.mayaimport", QtInfoMsg)

namespace {

// Sheet columns count from 1. Frames must stay before priority: the columns are read in rising
// order, and the priority check needs the frames of its row.
constexpr int kColumnFile = 1;
constexpr int kColumnLayer = 2;
constexpr int kColumnFrames = 3;
constexpr int kColumnPriority = 4;
// A priority frame has the digits a frame may have.
constexpr int kMaxFrameDigits = 6;

// The context must equal the one in the QT_TRANSLATE_NOOP around each literal, or the lookup finds
// no translation and shows the source text.
QString text(const char *source)
{
    return QCoreApplication::translate("FormCreateMayaProjectJob", source);
}

MayaJobImportResult failed(const QString &message)
{
    MayaJobImportResult result;
    result.message = message;
    return result;
}

MayaJobImportResult failedAt(const char *source, int row, int column)
{
    return failed(text(source).arg(row).arg(column));
}

// Takes items such as "7", "-5", "1-10", "5--3" and "1-10:2", joined by commas. A step needs a
// range before it, and a range may run downwards. Six digits at most keep each number well inside
// an int when framesHold converts it.
const QRegularExpression &framesPattern()
{
    static const QRegularExpression re(QStringLiteral(
        "^-?\\d{1,6}(--?\\d{1,6}(:-?\\d{1,6})?)?(,-?\\d{1,6}(--?\\d{1,6}(:-?\\d{1,6})?)?)*$"));
    return re;
}

// One number and up to nine more gives the limit of ten frames. The length of a number is left to
// priorityDigitsFit.
const QRegularExpression &priorityPattern()
{
    static const QRegularExpression re(QStringLiteral("^-?\\d+(,-?\\d+){0,9}$"));
    return re;
}

bool priorityDigitsFit(const QStringList &frames)
{
    for (const QString &frame : frames) {
        // The minus sign is not a digit: "-123456" has six and passes, "1234567" has seven and
        // fails.
        const int digits = frame.size() - (frame.startsWith(QLatin1Char('-')) ? 1 : 0);
        if (digits > kMaxFrameDigits)
            return false;
    }
    return true;
}

// A text's bytes inside a JSON string as the request writer writes it: UTF-8, quotes and
// backslashes escaped; a text with control characters is measured by the writer itself.
qint64 jsonTextBytes(const QString &text)
{
    qint64 extra = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            extra += 1;
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return CompactJson::quoted(text).size() - 2;
    }
    // Bytes count here, not characters: a common Chinese character takes three in UTF-8. Each
    // quote or backslash adds one for its escape, so a"b takes 4.
    return text.toUtf8().size() + extra;
}

} // namespace

// The header is part of the request's permitted length, so the body gets what is left.
const qint64 MayaJobImport::kMaxCommitBytes = FrameCutter::kMaxRequestLength - FrameCutter::kRequestHeaderSize;

qint64 MayaJobImport::commitBytes(const CreateMayaJobParams_c &row)
{
    // {"fileName":"","layerName":"","frames":"","firstFrames":""} and the comma after it.
    static const qint64 kFrame = qint64(sizeof(R"({"fileName":"","layerName":"","frames":"","firstFrames":""},)") - 1);
    // sizeof also counts the literal's closing zero, hence the -1 above, which leaves 60. A row
    // with file name "a.ma", frames "1-5" and nothing else takes 60 + 4 + 3 = 67 bytes.
    return kFrame + jsonTextBytes(row.fileName) + jsonTextBytes(row.layerName) + jsonTextBytes(row.frames)
           + jsonTextBytes(row.firstFrames);
}

bool MayaJobImport::framesHold(const QString &frames, const QString &priorityFrame)
{
    bool ok = false;
    const QString f = priorityFrame.trimmed();
    const int n = f.toInt(&ok);
    if (!ok)
        return false;
    for (const QString &g : frames.split(QLatin1Char(','))) {
        // The search starts at the second character so that a leading minus is not taken for the
        // range dash: "-5" is a single frame, while "-5-3" splits at position 2 into -5 and 3.
        const int separator = g.indexOf(QLatin1Char('-'), 1);
        if (separator < 0) {   // a single frame, perhaps negative: texts compared
            if (g.trimmed() == f)
                return true;
            continue;
        }
        // The bounds are the numbers around the first dash after the first character, so
        // "5--3" runs from -3 to 5; written out low to high, the run's frames are the frame
        // list's own (step 0 reads as no frames).
        const int colon = g.indexOf(QLatin1Char(':'));
        const int a = g.left(separator).trimmed().toInt();
        // For "5--3:2" the dash is at 1 and the colon at 4, so two characters from position 2 give
        // -3 and the run becomes "-3-5:2". Without a colon, the length -1 takes the rest of the
        // item.
        const int b = g.mid(separator + 1, colon < 0 ? -1 : colon - separator - 1).trimmed().toInt();
        QString run = QStringLiteral("%1-%2").arg(qMin(a, b)).arg(qMax(a, b));
        if (colon >= 0)
            run += QLatin1Char(':') + QString::number(g.mid(colon + 1).trimmed().toInt());
        bool valid = true;
        if (FrameList::readItem(run, &valid).contains(n))
            return true;
    }
    return false;
}

// Used both when the reader stops at its row limit and when importSheet counts too many, so the
// user sees the same message either way.
QString MayaJobImport::tooManyRowsText(int maxRows)
{
    return text(QT_TRANSLATE_NOOP("FormCreateMayaProjectJob", "表格中的任务超过%1行，超过一次提交所能携带的行数，请分成几个表格提交！"))
        .arg(maxRows);
}

MayaJobImportResult MayaJobImport::importFile(const QString &path, const std::atomic_bool *abort,
                                              platform::WorkbookWork *work)
{
    platform::Workbook book;
    platform::WorkbookLimits limits;
    limits.abort = abort;
    limits.work = work;
    // The header and the rows one commit carries: a taller sheet stops the read there.
    limits.rows = kMaxRows + 1;
    if (!book.open(path, limits)) {
        // The log gets the reader's own error text; the user gets one of the translated reasons
        // below.
        qCWarning(lcMayaImport) << "workbook not read:" << book.errorText();
        switch (book.refusal()) {
        case platform::Workbook::Refusal::TooManyRows:
            return failed(tooManyRowsText());
        case platform::Workbook::Refusal::SizesLie:
            return failed(text(QT_TRANSLATE_NOOP("FormCreateMayaProjectJob",
                                                 "所选的Excel文件已损坏：其中的内容比文件自身记录的大小更多，无法导入！")));
        case platform::Workbook::Refusal::BeyondSheet:
            return failed(text(QT_TRANSLATE_NOOP(
                "FormCreateMayaProjectJob",
                "所选的Excel文件中的内容超出了表格所能容纳的范围（单元格的数量或长度、嵌套的层数或解压后的大小），无法导入！")));
        default:
            return failed(text(QT_TRANSLATE_NOOP("FormCreateMayaProjectJob", "无法读取所选的Excel文件！")));
        }
    }
    // The cells are read from the open book, so it is closed only after the rows have been taken
    // out.
    const MayaJobImportResult result = importSheet(book, kMaxCommitBytes, abort);
    book.close();
    return result;
}

MayaJobImportResult MayaJobImport::importSheet(const platform::Workbook &book, qint64 maxCommitBytes,
                                               const std::atomic_bool *abort, int maxRows)
{
    if (!book.isOpen())
        return failed(text(QT_TRANSLATE_NOOP("FormCreateMayaProjectJob", "无法读取所选的Excel文件！")));
    const platform::SheetRange range = book.usedRange();
    // One row is the header alone, so a sheet needs two to hold a job.
    if (range.rowCount < 2)
        return failed(text(QT_TRANSLATE_NOOP("FormCreateMayaProjectJob", "当前没有可供导入的参数！")));
    // Every row below the header is a job, empty ones included (they fail on their file name).
    if (range.rowCount - 1 > maxRows)
        return failed(tooManyRowsText(maxRows));
    // Inclusive: a range starting at column 2 with three columns ends at 4. A sheet with only
    // column A ends at 1, yet the walk goes on to 3, so the missing frames are reported.
    const int lastColumn = range.firstColumn + range.columnCount - 1;
    // File name and frames are required: outside the used range they read as empty and fail.
    // Columns past D hold nothing the rows keep; a sheet as wide as Excel allows is not walked.
    const int endColumn = qMax(qMin(lastColumn, kColumnPriority), kColumnFrames);
    MayaJobImportResult result;
    const int rowCount = range.rowCount - 1;
    qint64 bytes = 0;
    // r is the sheet's own row number, so messages point at the row the user sees even when the
    // used range starts lower: first row 3 with four rows gives jobs in 4 to 6.
    for (int r = range.firstRow + 1; r < range.firstRow + range.rowCount; ++r) {
        // Relaxed order is enough because the flag carries no other data with it. It is looked at
        // once a row, before any cell is read.
        if (abort && abort->load(std::memory_order_relaxed))
            return failed(text(QT_TRANSLATE_NOOP("FormCreateMayaProjectJob", "无法读取所选的Excel文件！")));
        CreateMayaJobParams_c row;
        for (int c = 1; c <= endColumn; ++c) {
            const bool inRange = c >= range.firstColumn && c <= lastColumn;
            // An optional column outside the used range is skipped and its field keeps its
            // default; a required one goes on as empty and fails below.
            if (!inRange && c != kColumnFile && c != kColumnFrames)
                continue;
            const QString value = inRange ? book.cellText(r, c) : QString();
            qCDebug(lcMayaImport) << r << c << value;
            // Blanks alone count as empty, but the rows keep the cell text untrimmed.
            const bool empty = value.trimmed().isEmpty();
            switch (c) {
            case kColumnFile:
                if (empty)
                    return failedAt(QT_TRANSLATE_NOOP("FormCreateMayaProjectJob", "%1行，%2列文件名不能为空！"), r, c);
                row.fileName = value;
                break;
            case kColumnLayer:
                row.layerName = value;
                break;
            case kColumnFrames:
                if (empty)
                    return failedAt(QT_TRANSLATE_NOOP("FormCreateMayaProjectJob", "%1行，%2列帧数不能为空！"), r, c);
                if (!framesPattern().match(value).hasMatch())
                    return failedAt(QT_TRANSLATE_NOOP("FormCreateMayaProjectJob", "%1行，%2列帧数格式错误！"), r, c);
                row.frames = value;
                break;
            case kColumnPriority:
                row.firstFrames = value;
                if (empty)
                    break;
                // The pattern comes first, so the split sees only a list of numbers. Their digits
                // are checked before framesHold converts them, as a number too long for an int
                // would be reported as not among the frames.
                if (!priorityPattern().match(value).hasMatch() || !priorityDigitsFit(value.split(QLatin1Char(','))))
                    return failedAt(QT_TRANSLATE_NOOP("FormCreateMayaProjectJob", "%1行，%2列输入格式不正确或已超过10帧！"), r, c);
                // One frame not held refuses the whole sheet: with frames "1-10:3", priority "4,7"
                // passes and "4,5" fails on 5.
                for (const QString &frame : value.split(QLatin1Char(','))) {
                    if (!framesHold(row.frames, frame))
                        return failedAt(QT_TRANSLATE_NOOP("FormCreateMayaProjectJob", "%1行，%2列优先帧不包含在帧数中，请修改！"), r, c);
                }
                break;
            default:
                break;
            }
        }
        // Added once the row's cells have passed, so a cell error is reported before a size error
        // in the same row. A total equal to the limit still fits.
        bytes += commitBytes(row);
        if (bytes > maxCommitBytes)
            return failed(text(QT_TRANSLATE_NOOP("FormCreateMayaProjectJob",
                                                  "表格中的%1行任务超过一次提交所能携带的数据量（第%2行起放不下），请分成几个表格提交！"))
                              .arg(rowCount)
                              .arg(r));
        result.rows.append(row);
    }
    result.ok = true;
    result.message = text(QT_TRANSLATE_NOOP("FormCreateMayaProjectJob", "导入参数成功"));
    return result;
}
