#pragma once
// What the cells of the transfer lists show, computed from a record alone: the speed text, the
// file-type icon, the progress percentage, the size text and the row colours.

#include "TransferRecords.h"

#include <QColor>
#include <QList>
#include <QString>

struct IdAndSpeed_c;

namespace TransferListCells {

// Row height and the colours of the list rows.
constexpr int kRowHeight = 40;
QColor normalRowColor(int row, bool evenRowsWhite = true);
QColor hoverRowColor();

// "512B/s", "1.5K/s", "1.0M/s", "1.0G/s", "1.0T/s": one decimal for every unit but bytes.
QString speedText(qint64 bytesPerSecond);

// The picture of a file name's type: by the exact, case-sensitive suffix (from the last "." on,
// or the whole name without one); an empty name is a folder.
QString fileTypeIcon(const QString &fileName);

// Uploads: the percentage of the progress cell, the transferred size scaled to the unpacked file,
// and column 1's "sent/total" text.
int uploadPercent(const FileUploadMsg_c &msg);
qint64 uploadShownSize(const FileUploadMsg_c &msg);
QString uploadSizeText(const FileUploadMsg_c &msg);
// The speed of a sending upload from the last report, "0B/s" for every other state.
QString uploadSpeedText(const FileUploadMsg_c &msg, const QList<IdAndSpeed_c> &speeds);
// "等待上传" ... "异常" followed by the error; "未知" for a state outside 1 to 7.
QString uploadStateText(int state, int error);

// Downloads: percentage in every state, "done/total", the speed of a receiving download (kind 2
// entries only) and the state text (empty for the states the list shows no text for).
int downloadPercent(const FileDownloadMsg_c &msg);
QString downloadSizeText(const FileDownloadMsg_c &msg);
QString downloadSpeedText(const FileDownloadMsg_c &msg, const QList<IdAndSpeed_c> &speeds);
QString downloadStateText(int state, int error);
// A completed record keeps the state text of the run that finished it: the Chinese "上传完成" and
// "下载完成" are shown in the language of this run, any other text as stored.
QString completeStateText(const QString &stored);

} // namespace TransferListCells
