/*
 * Turns a reply's bytes into an image no larger than the preview dialog can show. decode reads the
 * size from the picture's header, asks shownSize for the target, which takes its bounds from
 * dialogSize, and lets the reader scale while it decodes. The screen area is kept apart in two
 * atomics, so reading it needs no lock.
 */
#include "PreviewPicture.h"

#include <QAtomicInt>
#include <QBuffer>
#include <QImageReader>

namespace previewpicture {

namespace {
QAtomicInt g_areaWidth{0};
QAtomicInt g_areaHeight{0};
} // namespace

QImage decode(const QByteArray &bytes, const QSize &area, QSize *original)
{
    if (original)
        *original = QSize();
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // The header says how large the picture is: a huge one would take the memory of the client.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide)
        return QImage();
    const QSize shown = area.isValid() ? shownSize(size, area) : size;
    if (shown != size)
        reader.setScaledSize(shown);
    QImage image;
    // An image of another size than asked for counts as a failure, and original then stays empty.
    if (!reader.read(&image) || image.size() != shown)
        return QImage();
    if (original)
        *original = size;
    return image;
}

QSize shownSize(const QSize &picture, const QSize &area)
{
    // For a 4000 x 3000 picture on a 1920 x 1040 area the dialog is 1920 x 1040, the room 1820 x
    // 860 and the result 1146 x 860.
    const QSize dialog = dialogSize(picture, area);
    const QSize room(qMax(dialog.width() - kMarginWidth, 1), qMax(dialog.height() - kMarginHeight, 1));
    if (picture.width() <= room.width() && picture.height() <= room.height())
        return picture;
    QSize fitted = picture.scaled(room, Qt::KeepAspectRatio);
    // A very thin picture can round down to a side of 0.
    return fitted.expandedTo(QSize(1, 1));
}

QSize dialogSize(const QSize &picture, const QSize &area)
{
    int width = picture.width() + kMarginWidth;
    int height = picture.height() + kMarginHeight;
    if (area.width() > 0)
        width = qMin(width, area.width());
    if (area.height() > 0)
        height = qMin(height, area.height());
    return QSize(width, height);
}

void setScreenArea(const QSize &area)
{
    g_areaWidth.storeRelease(qMax(area.width(), 0));
    g_areaHeight.storeRelease(qMax(area.height(), 0));
}

QSize screenArea()
{
    return QSize(g_areaWidth.loadAcquire(), g_areaHeight.loadAcquire());
}

} // namespace previewpicture
