#pragma once
// Plays the farm's render nodes for a person trying the client by hand: once every file of an
// order made from a plug-in job has passed the farm's check, the order renders for a while, then
// ends rendered (渲染完成, every frame done and charged) and its one frame is offered for download
// and pushed as a result (1/100); each result file the client reports downloaded (12/880) counts
// in the order's downloaded frames. Only the farm program starts it; tests drive the result push
// themselves. A 3ds Max project job committed with priority frames (247/820) has them rendered
// after the same while, and the farm asks every session whether the job goes on (247/872).
//
// World keys: "orders.results" (OrderRoadHandlers.h) and "orders.downloadedResults", a QVariantMap
// order number -> QStringList of the result file ids reported downloaded.

#include "FarmTypes.h"

#include <QObject>
#include <QSet>
#include <QString>

class FarmFileStore;
class FarmServer;

class DemoRender : public QObject
{
    Q_OBJECT

public:
    DemoRender(FarmServer &business, FarmFileStore &store, const QString &folder, int renderMs, QObject *parent = nullptr);

    // The frame a finished order gets: a small PNG picture.
    static QByteArray framePicture(const QString &orderId, int width = 320, int height = 180);
    // What a rendered frame costs.
    static constexpr double kFramePrice = 0.5;

private:
    void onChecked(qint64 fileId, int kind, int state);
    void render(const QString &orderId);
    void onDownloaded(qint64 fileId);
    void onFrame(const ReceivedFrame &frame);

    FarmServer &m_business;
    FarmFileStore &m_store;
    const QString m_folder;
    const int m_renderMs;
    QSet<QString> m_passed;     // upload rows (ids as text) whose check passed
    QSet<QString> m_started;    // orders rendering or rendered
};
