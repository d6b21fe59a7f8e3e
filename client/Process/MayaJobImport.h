#pragma once
// The Maya job rows of a workbook: the first sheet's used range, a header row, then one row per
// scene with the file name (A), render layers (B), frames (C) and up to ten priority frames (D),
// checked cell by cell in reading order. The Maya job window shows the message and keeps the rows.

#include "SendRecords.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <atomic>

namespace platform {
class Workbook;
struct WorkbookWork;
}

struct MayaJobImportResult
{
    bool ok = false;
    QList<CreateMayaJobParams_c> rows;   // one per sheet row below the header; empty unless ok
    QString message;                     // "导入参数成功" or why the import failed, translated
};

Q_DECLARE_METATYPE(MayaJobImportResult)

class MayaJobImport
{
public:
    // The rows go to the farm in one batch commit (247/801), and one request carries at most
    // this many bytes behind its header: a sheet whose rows would not fit is refused.
    static const qint64 kMaxCommitBytes;
    // The farm makes one job of each row while it handles that one request, so a commit carries
    // at most this many rows; a taller sheet is refused before its rows are read.
    static constexpr int kMaxRows = 10000;

    // Reads the workbook at path; a file that cannot be read gives "无法读取所选的Excel文件！", one
    // that lies about its sizes or holds more than a sheet can is refused with that reason.
    // abort, when given, stops the read from another thread (the result is then a failure);
    // work, when given, has what the read did added to it.
    static MayaJobImportResult importFile(const QString &path, const std::atomic_bool *abort = nullptr,
                                          platform::WorkbookWork *work = nullptr);
    // The rows of an open workbook's first sheet.
    static MayaJobImportResult importSheet(const platform::Workbook &book, qint64 maxCommitBytes = kMaxCommitBytes,
                                           const std::atomic_bool *abort = nullptr, int maxRows = kMaxRows);
    // The message of a sheet with more than maxRows job rows.
    static QString tooManyRowsText(int maxRows = kMaxRows);
    // The bytes the rows take in the batch commit's body (its "rows" array, as JSON).
    static qint64 commitBytes(const CreateMayaJobParams_c &row);
    // Whether the frames text (column C, already checked) holds one priority frame: a single
    // item by equal text ("5" does not hold "05"), a range by value and step; step 0 holds nothing.
    static bool framesHold(const QString &frames, const QString &priorityFrame);
};
