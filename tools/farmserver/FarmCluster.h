#pragma once
// A whole local farm: the business server, the three file servers of one farm and the web side,
// sharing one FarmWorld. Tests embed it; the farmserver program runs one.
//
//   FarmCluster farm;
//   farm.start();                      // every server on a free port of 127.0.0.1
//   farm.business().serverPort();
//   world "ports": {"business": p, "upload": p, "download": p, "webdisk": p, "http": p}
//
// start() does not install the handler sets; call installAllHandlers(farm, folder) (Handlers.h)
// after it, since the handler sets read the ports the farm listens on.

#include "FarmHttpServer.h"
#include "FarmServer.h"

#include <QObject>

#include <memory>

struct FarmPorts
{
    quint16 business = 0;
    quint16 upload = 0;
    quint16 download = 0;
    quint16 webDisk = 0;
    quint16 http = 0;
};

class FarmCluster : public QObject
{
    Q_OBJECT

public:
    explicit FarmCluster(QObject *parent = nullptr);

    // Listens on the given ports (0 = any free one). False with errorString() when one fails.
    bool start(const FarmPorts &ports = FarmPorts());
    QString errorString() const { return m_error; }
    FarmPorts ports() const;

    FarmServer &business() { return m_business; }
    FarmServer &upload() { return m_upload; }
    FarmServer &download() { return m_download; }
    FarmServer &webDisk() { return m_webDisk; }
    FarmHttpServer &http() { return m_http; }
    FarmWorld &world() { return *m_world; }
    std::shared_ptr<FarmWorld> worldPtr() const { return m_world; }

private:
    std::shared_ptr<FarmWorld> m_world;
    FarmServer m_business;
    FarmServer m_upload;
    FarmServer m_download;
    FarmServer m_webDisk;
    FarmHttpServer m_http;
    QString m_error;
};
