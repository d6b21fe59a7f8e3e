/*
 * Turns one upload, download or finished record into the texts, percentage and strip key of its
 * row, which TransferRowsModel stores and compares with the old ones on a refresh to find the
 * changed cells.
 */
#include "TransferListModels.h"

#include "CommonFunc.h"

using namespace TransferListCells;

TransferCells_c UploadRowTraits::cells(const Msg &m, const QList<IdAndSpeed_c> &speeds)
{
    TransferCells_c c;
    c.texts = QStringList{m.filename, uploadSizeText(m), QString(), uploadSpeedText(m, speeds),
                          uploadStateText(m.status, m.error), QString()};
    c.percent = uploadPercent(m);
    c.strip = stripKey(m.status, !m.ordernum.isEmpty());
    return c;
}

TransferCells_c DownloadRowTraits::cells(const Msg &m, const QList<IdAndSpeed_c> &speeds)
{
    TransferCells_c c;
    c.texts = QStringList{m.filename, downloadSizeText(m), QString(), downloadSpeedText(m, speeds),
                          downloadStateText(m.status, m.error), QString()};
    c.percent = downloadPercent(m);
    c.strip = (m.status == DOWNLOAD_WAITING || m.status == DOWNLOAD_RECEIVING) ? 1 : 0;
    return c;
}

TransferCells_c CompleteRowTraits::cells(const Msg &m, const QList<IdAndSpeed_c> &)
{
    TransferCells_c c;
    // percent and strip keep their default 0, so finished rows share one strip picture per size
    // and a refresh leaves the buttons alone.
    c.texts = QStringList{m.filename, CommonFunc::sizeToString(m.filesize), completeStateText(m.status), m.completetime, QString()};
    return c;
}
