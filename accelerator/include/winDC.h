#pragma once
// CMemoryDC: the off-screen paint surface of a skinned window, a pixmap rebuilt from scratch
// whenever the size it is asked for differs from the one it has.

#include <QPixmap>
#include <QSize>

class CMemoryDC
{
public:
    // Releases what it holds and makes a surface of the given size (transparent).
    void Update(const QSize &size, qreal devicePixelRatio = 1.0)
    {
        m_bitmap = QPixmap();
        m_bValid = false;
        m_size = QSize();
        QPixmap fresh(size * devicePixelRatio);
        if (fresh.isNull() && !size.isEmpty())
            return;
        fresh.setDevicePixelRatio(devicePixelRatio);
        fresh.fill(Qt::transparent);
        m_bitmap = fresh;
        m_bValid = !size.isEmpty();
        m_size = size;
    }
    bool IsValid() const { return m_bValid; }
    QSize Size() const { return m_size; }
    QPixmap &Bitmap() { return m_bitmap; }

private:
    bool m_bValid = false;
    QSize m_size; // 0 x 0 until the first update
    QPixmap m_bitmap;
};
