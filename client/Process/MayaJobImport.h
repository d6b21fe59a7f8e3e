#pragma once
// The Maya job rows of a workbook: the first sheet's used range, a header row, then one row per
// scene with the file name (A), render layers (B), frames (C) and up to ten priority frames (D),
// checked cell by cell in reading order. The Maya job window shows the message and keeps the rows.

#include "SendRecords.h"

#include <QList>
#include <QString>

namespace platform {
class Workbook;
}

struct MayaJobImportResult
{
    bool ok = false;
    QList<CreateMayaJobParams_c> rows;   // one per sheet row below the header; empty unless ok
    QString message;                     // "导入参数成功" or why the import failed, translated
};

class MayaJobImport
{
public:
    // Reads the workbook at path; a file that cannot be read gives "无法读取所选的Excel文件！".
    static MayaJobImportResult importFile(const QString &path);
    // The rows of an open workbook's first sheet.
    static MayaJobImportResult importSheet(const platform::Workbook &book);
    // Whether the frames text (column C, already checked) holds one priority frame: a single
    // item by equal text ("5" does not hold "05"), a range by value and step; step 0 holds nothing.
    static bool framesHold(const QString &frames, const QString &priorityFrame);
};
