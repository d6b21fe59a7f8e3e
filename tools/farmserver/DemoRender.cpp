#include "DemoRender.h"

#include "FarmServer.h"
#include "FileHandlers.h"
#include "OrderRoadHandlers.h"
#include "Protocol.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTimer>

DemoRender::DemoRender(FarmServer &business, FarmFileStore &store, const QString &folder, int renderMs, QObject *parent)
    : QObject(parent), m_business(business), m_store(store), m_folder(folder), m_renderMs(renderMs > 0 ? renderMs : 0)
{
    connect(&m_store, &FarmFileStore::uploadChecked, this, &DemoRender::onChecked);
}

QByteArray DemoRender::framePicture(const QString &orderId)
{
    // Painted pixel by pixel: the farm program has no GUI application, so no fonts or painter.
    // A sky from dusk blue to amber and a box in the middle, its shade taken from the order.
    const int w = 320, h = 180;
    const uint shade = qHash(orderId) % 96;
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const bool box = x >= 120 && x < 200 && y >= 60 && y < 140;
            line[x] = box ? qRgb(int(160 + shade), 120, 90)
                          : qRgb(0x35 + (0xd8 - 0x35) * y / h, 0x4a + (0xa4 - 0x4a) * y / h, 0x6b + (0x6a - 0x6b) * y / h);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void DemoRender::onChecked(qint64 fileId, int kind, int state)
{
    if (kind != 0 || state != proto::state::kCheckPassed)
        return;   // project uploads have no order here; a failed check leaves the order waiting
    m_passed.insert(QString::number(fileId));
    const QString orderId = farmorder::orderOfUploadRow(m_business, fileId);
    if (orderId.isEmpty() || m_started.contains(orderId))
        return;
    // An order with a file reported missing stays abnormal, as the farm left it.
    for (const QString &row : farmorder::uploadRowsOf(m_business, orderId)) {
        if (!m_passed.contains(row))
            return;
    }
    m_started.insert(orderId);
    farmorder::setOrderStatus(m_business, orderId, proto::orderStatus::kRendering);
    QTimer::singleShot(m_renderMs, this, [this, orderId] { render(orderId); });
}

void DemoRender::render(const QString &orderId)
{
    const qint64 id = farmorder::nextId(m_business);
    const QString path = m_folder + QStringLiteral("/rendered/") + QString::number(id) + QStringLiteral(".png");
    QDir().mkpath(m_folder + QStringLiteral("/rendered"));
    QFile file(path);
    const QByteArray picture = framePicture(orderId);
    if (!file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size()) {
        qWarning("farmserver: cannot write the rendered frame %s", qPrintable(path));
        return;
    }
    file.close();
    m_store.addDownloadFile(id, path);
    // Its one frame is done.
    farmorder::updateOrder(m_business, orderId, [](QVariantMap &row) {
        row.insert(QStringLiteral("SUCCESS_FRAME"), 1);
        row.insert(QStringLiteral("UNTREATED_FRAME"), 0);
        row.insert(QStringLiteral("RENDER_STATUS_TEXT"), QStringLiteral("渲染完成"));
    });
    farmorder::pushResults(m_business, 1, {{id, orderId + QStringLiteral("/0001.png")}});
}
