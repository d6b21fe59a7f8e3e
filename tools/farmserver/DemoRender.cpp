#include "DemoRender.h"

#include "FarmServer.h"
#include "FileHandlers.h"
#include "OrderRoadHandlers.h"
#include "Protocol.h"
#include "RerenderHandlers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QSet>
#include <QTimer>

DemoRender::DemoRender(FarmServer &business, FarmFileStore &store, const QString &folder, int renderMs, QObject *parent)
    : QObject(parent), m_business(business), m_store(store), m_folder(folder), m_renderMs(renderMs > 0 ? renderMs : 0)
{
    connect(&m_store, &FarmFileStore::uploadChecked, this, &DemoRender::onChecked);
    connect(&m_store, &FarmFileStore::downloadReported, this, &DemoRender::onDownloaded);
    connect(&m_business, &FarmServer::frameReceived, this, &DemoRender::onFrame);
    // Files the farm held whole before a restart count as passed: the order's last file still
    // starts it.
    for (const auto &upload : m_store.completeUploads()) {
        if (upload.second == 0)
            m_passed.insert(QString::number(upload.first));
    }
    // An order that was rendering when the farm last stopped renders again, rather than forever.
    for (const QVariant &entry : m_business.world().data.value(QStringLiteral("business.orders")).toList()) {
        const QVariantMap row = entry.toMap();
        const QString orderId = row.value(QStringLiteral("TRANS_ID")).toString();
        if (row.value(QStringLiteral("YW_STATUS")).toInt() == proto::orderStatus::kRendering
            && !farmorder::uploadRowsOf(m_business, orderId).isEmpty() && !m_started.contains(orderId)) {
            m_started.insert(orderId);
            QTimer::singleShot(m_renderMs, this, [this, orderId] { render(orderId); });
        }
    }
}

QByteArray DemoRender::framePicture(const QString &orderId, int width, int height)
{
    // Painted pixel by pixel: the farm program has no GUI application, so no fonts or painter.
    // A sky from dusk blue to amber and a box in the middle, its shade taken from the order.
    const int w = qMax(width, 1), h = qMax(height, 1);
    const uint shade = qHash(orderId) % 96;
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const bool box = x >= w * 3 / 8 && x < w * 5 / 8 && y >= h / 3 && y < h * 7 / 9;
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
    farmorder::updateOrder(m_business, orderId, [](QVariantMap &row) {
        setOrderState(row, proto::orderStatus::kRendering);
        row.insert(QStringLiteral("RENDERING_FRAME"), row.value(QStringLiteral("UNTREATED_FRAME")));
        row.insert(QStringLiteral("UNTREATED_FRAME"), 0);
        row.insert(QStringLiteral("RENDER_STATUS_TEXT"), QStringLiteral("渲染中"));
    });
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
    // Every frame is done, and charged.
    farmorder::updateOrder(m_business, orderId, [](QVariantMap &row) {
        const int frames = row.value(QStringLiteral("TOTAL_FRAME")).toInt();
        setOrderState(row, proto::orderStatus::kRendered);
        row.insert(QStringLiteral("SUCCESS_FRAME"), frames);
        row.insert(QStringLiteral("FAILURE_FRAME"), 0);
        row.insert(QStringLiteral("RENDERING_FRAME"), 0);
        row.insert(QStringLiteral("UNTREATED_FRAME"), 0);
        row.insert(QStringLiteral("CANCEL_FRAME"), 0);
        row.insert(QStringLiteral("DOWNLOADED_TASK_SIZE"), 0);
        row.insert(QStringLiteral("NATURE_MONEY"), frames * kFramePrice);
        row.insert(QStringLiteral("RENDER_STATUS_TEXT"), QStringLiteral("渲染完成"));
    });
    farmorder::addResultFile(m_business, orderId, id);
    farmorder::pushResults(m_business, 1, {{id, orderId + QStringLiteral("/0001.png")}});
}

void DemoRender::onDownloaded(qint64 fileId)
{
    const QString orderId = farmorder::orderOfResultFile(m_business, fileId);
    if (orderId.isEmpty())
        return;
    // The order counts each of its result files once, however often the client reports it.
    QVariantMap reported = m_business.world().data.value(QStringLiteral("orders.downloadedResults")).toMap();
    QStringList ids = reported.value(orderId).toStringList();
    if (ids.contains(QString::number(fileId)))
        return;
    ids.append(QString::number(fileId));
    reported.insert(orderId, ids);
    m_business.world().data.insert(QStringLiteral("orders.downloadedResults"), reported);
    const int downloaded = ids.size();
    farmorder::updateOrder(m_business, orderId, [downloaded](QVariantMap &row) {
        row.insert(QStringLiteral("DOWNLOADED_TASK_SIZE"), downloaded);
    });
}

// Seen before the commit is handled: the job it makes is the one of its project not there yet.
void DemoRender::onFrame(const ReceivedFrame &frame)
{
    if (frame.module != proto::project::kMaxCommit.module || frame.cmd != proto::project::kMaxCommit.cmd
        || frame.json().value(QStringLiteral("firstFrames")).toString().isEmpty())
        return;
    // The single 3ds Max commit names its project "orderId".
    const QString project = frame.json().value(QStringLiteral("orderId")).toString();
    const auto jobsOf = [this, project] {
        QSet<QString> jobs;
        for (const QVariant &entry : m_business.world().data.value(QStringLiteral("business.projectOrders")).toList()) {
            const QVariantMap job = entry.toMap();
            if (job.value(QStringLiteral("PROJECT_SEQ_ID")).toString() == project)
                jobs.insert(job.value(QStringLiteral("TRANS_ID")).toString());
        }
        return jobs;
    };
    const QSet<QString> before = jobsOf();
    QTimer::singleShot(m_renderMs, this, [this, project, before, jobsOf] {
        QString operatorId;
        for (const QVariant &entry : m_business.world().data.value(QStringLiteral("business.projects")).toList()) {
            const QVariantMap row = entry.toMap();
            if (row.value(QStringLiteral("PROJECT_SEQ_ID")).toString() == project)
                operatorId = row.value(QStringLiteral("OPERATOR_ID")).toString();
        }
        for (const QString &job : jobsOf() - before)
            farmrerender::pushPriorityFramesDone(m_business, operatorId, job, 1);
    });
}
