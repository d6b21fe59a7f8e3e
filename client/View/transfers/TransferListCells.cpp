/*
 * Turns transfer records into what the list cells show: row colours, icon, sizes, percentage,
 * speed and state text. The functions keep no state; they work from their arguments, with the
 * speed list given by the caller. Upload sizes need care, because the bytes sent count against
 * zipSize when there is one, while the shown text is on the scale of filesize. A speed is looked
 * up only while the transfer is sending or receiving, and is 0B/s otherwise.
 */
#include "TransferListCells.h"

#include "CommonFunc.h"
#include "IdAndSpeed_c.h"
#include "Protocol.h"

#include <QCoreApplication>

namespace TransferListCells {

QColor normalRowColor(int row, bool evenRowsWhite)
{
    // Row 0 with evenRowsWhite true is white and row 1 tinted; false swaps them.
    const bool white = (row % 2 == 0) == evenRowsWhite;
    return QColor(white ? QStringLiteral("#ffffff") : QStringLiteral("#f2f7fd"));
}

QColor hoverRowColor()
{
    return QColor(QStringLiteral("#d3e2f4"));
}

QString speedText(qint64 s)
{
    struct Step
    {
        qint64 from;
        int shift;
        const char *unit;
    };
    static const Step steps[] = {
        {Q_INT64_C(1) << 43, 30, "T"},
        {Q_INT64_C(1) << 30, 20, "G"},
        {Q_INT64_C(1) << 20, 10, "M"},
    };
    // The steps run from large to small and the first that fits wins. For 1572864 the M step fits:
    // shifted by 10 it is 1536, divided by 1024 it is 1.5, giving 1.5M/s.
    for (const Step &step : steps) {
        if (s >= step.from)
            return QString::number(double(s >> step.shift) / 1024, 'f', 1) + QLatin1String(step.unit) + QLatin1String("/s");
    }
    if (s <= 1023)
        return QString::number(s) + QLatin1String("B/s");
    return QString::number(double(s) / 1024, 'f', 1) + QLatin1String("K/s");
}

QString fileTypeIcon(const QString &fileName)
{
    static const struct
    {
        const char *suffix;
        const char *icon;
    } kIcons[] = {
        {".jpg", "客户端新版界面-2-图片格式.png"}, {".png", "客户端新版界面-2-图片格式.png"},
        {".rar", "客户端新版界面-2-压缩包.png"},   {".zip", "客户端新版界面-2-压缩包.png"},
        {".max", "客户端新版界面-2-max文件.png"},  {".ma", "客户端新版界面-2-maya文件.png"},
        {".mb", "客户端新版界面-2-maya文件.png"},
    };
    const QString base = QStringLiteral(":/resources/4.5.3/");
    if (fileName.isEmpty())
        return base + QStringLiteral("客户端新版界面-2-文件夹.png");
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // The suffix keeps its dot: a.b.zip gives .zip. A name without a dot is compared whole, which
    // cannot match since the entries begin with one, so it gets the last icon below.
    const QString suffix = dot < 0 ? fileName : fileName.mid(dot);
    for (const auto &entry : kIcons) {
        if (suffix == QLatin1String(entry.suffix))
            return base + QString::fromUtf8(entry.icon);
    }
    return base + QStringLiteral("客户端新版界面-2-无法识别格式.png");
}

int uploadPercent(const FileUploadMsg_c &msg)
{
    switch (msg.status) {
    case UPLOAD_WAITING:
    case UPLOAD_SENDING:
    case UPLOAD_PAUSED: {
        // zipSize 400 with completeSize 100 gives 25, whatever filesize is; with zipSize 0,
        // filesize is the measure. If both are 0, the check below returns before the scaling.
        const qint64 whole = msg.zipSize != 0 ? msg.zipSize : msg.filesize;
        if (whole == 0)
            return 0;
        return int(qBound<qint64>(0, transferScaled(msg.completeSize, 100, whole), 100));
    }
    case UPLOAD_AWAITING_CHECK:
    case UPLOAD_COMPLETE:
        return 100;
    default:
        return 0;
    }
}

qint64 uploadShownSize(const FileUploadMsg_c &msg)
{
    if (msg.zipSize == 0)
        return msg.completeSize;
    // Scales packed bytes to the original size: 100 of 400 packed for a file of 1000 shows 250.
    // long double keeps the product from overflowing 64 bits.
    return static_cast<qint64>(static_cast<long double>(msg.completeSize) * msg.filesize / msg.zipSize);
}

QString uploadSizeText(const FileUploadMsg_c &msg)
{
    return CommonFunc::sizeToString(uploadShownSize(msg)) + QLatin1Char('/') + CommonFunc::sizeToString(msg.filesize);
}

// The last entry of the list for (file id, kind, farm) wins.
static QString lookedUpSpeed(const QList<IdAndSpeed_c> &speeds, qint64 fileId, int kind, int farmId)
{
    // Stays when no entry matches, as after the list is cleared.
    QString text = QStringLiteral("0B/s");
    for (const IdAndSpeed_c &entry : speeds) {
        if (entry.fileId == fileId && entry.type == kind && entry.farmId == farmId)
            text = speedText(entry.speed);
    }
    return text;
}

QString uploadSpeedText(const FileUploadMsg_c &msg, const QList<IdAndSpeed_c> &speeds)
{
    if (msg.status != UPLOAD_SENDING)
        return QStringLiteral("0B/s");
    // Looks up uploadFileId and not the local id, and needs farmId because such ids repeat across
    // farms.
    return lookedUpSpeed(speeds, msg.uploadFileId, msg.numtype, msg.farmId);
}

QString uploadStateText(int state, int error)
{
    // A state added outside this range shows as unknown until the bounds are moved.
    if (state < UPLOAD_WAITING || state > UPLOAD_FAILED)
        return QCoreApplication::translate("TransferStatus", "未知");
    return uploadStatusText(state, error);
}

int downloadPercent(const FileDownloadMsg_c &msg)
{
    if (msg.filesize == 0)
        return 0;
    return int(qBound<qint64>(0, transferScaled(msg.completeSize, 100, msg.filesize), 100));
}

QString downloadSizeText(const FileDownloadMsg_c &msg)
{
    return CommonFunc::sizeToString(msg.completeSize) + QLatin1Char('/') + CommonFunc::sizeToString(msg.filesize);
}

QString downloadSpeedText(const FileDownloadMsg_c &msg, const QList<IdAndSpeed_c> &speeds)
{
    if (msg.status != DOWNLOAD_RECEIVING)
        return QStringLiteral("0B/s");
    return lookedUpSpeed(speeds, msg.id, 2, msg.farmId);
}

QString downloadStateText(int state, int error)
{
    switch (state) {
    case DOWNLOAD_WAITING:
    case DOWNLOAD_RECEIVING:
    case DOWNLOAD_FAILED: {
        // What the farm refused to offer is said in words; other errors keep their number.
        const char *reason = nullptr;
        switch (error) {
        case proto::state::kFolderAskUnknown:
        case proto::state::kFolderAskUnknownOffline:
            reason = QT_TRANSLATE_NOOP("TransferStatus", "下载异常：服务器没有提供这个文件夹（%1）");
            break;
        case proto::state::kFileAskUnknown:
        case proto::state::kFileAskUnknownOffline:
            reason = QT_TRANSLATE_NOOP("TransferStatus", "下载异常：服务器没有提供这个文件（%1）");
            break;
        default:
            break;
        }
        // reason is the source text marked for the translation files; the lookup happens here, and
        // %1 becomes the error code.
        if (reason)
            return QCoreApplication::translate("TransferStatus", reason).arg(error);
        return downloadStatusText(state, error);
    }
    // These states skip the wording for refusals above, so their error goes straight to
    // downloadStatusText.
    case DOWNLOAD_PAUSED:
    case DOWNLOAD_AWAITING_HASH:
        return downloadStatusText(state, error);
    default:
        return QString();
    }
}

QString completeStateText(const QString &stored)
{
    static const char *const kTexts[] = {QT_TRANSLATE_NOOP("TransferStatus", "上传完成"),
                                         QT_TRANSLATE_NOOP("TransferStatus", "下载完成")};
    // A stored text equal to one of the source texts is shown in the current language; another is
    // returned as stored.
    for (const char *text : kTexts) {
        if (stored == QString::fromUtf8(text))
            return QCoreApplication::translate("TransferStatus", text);
    }
    return stored;
}

} // namespace TransferListCells
