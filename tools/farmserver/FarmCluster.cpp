/*
 * Brings up five listeners that share one FarmWorld. start() opens the four frame servers first,
 * then the HTTP server, and last publishes the bound ports in the world, so code that reads
 * "ports" has to run after it.
 */
#include "FarmCluster.h"

#include <QVariantMap>

// The class declares m_world before the servers, so it is constructed first and each server
// receives the same live world.
FarmCluster::FarmCluster(QObject *parent)
    : QObject(parent)
    , m_world(std::make_shared<FarmWorld>())
    , m_business(FarmRole::Business, this, m_world)
    , m_upload(FarmRole::Upload, this, m_world)
    , m_download(FarmRole::Download, this, m_world)
    , m_webDisk(FarmRole::WebDisk, this, m_world)
    , m_http(this, m_world)
{
}

bool FarmCluster::start(const FarmPorts &ports)
{
    struct Item { FarmServer *server; quint16 port; };
    const Item items[] = {{&m_business, ports.business}, {&m_upload, ports.upload},
                          {&m_download, ports.download}, {&m_webDisk, ports.webDisk}};
    for (const Item &it : items) {
        // The first failure ends the start: m_error names the role and the requested port, and the
        // world's "ports" is not written.
        if (!it.server->listen(it.port)) {
            m_error = QStringLiteral("%1 server on port %2: %3").arg(it.server->roleName()).arg(it.port).arg(it.server->errorString());
            return false;
        }
    }
    if (!m_http.listen(ports.http)) {
        m_error = QStringLiteral("http server on port %1: %2").arg(ports.http).arg(m_http.errorString());
        return false;
    }
    // Read back from the sockets instead of the argument, because a requested port of 0 has become
    // the number the system picked.
    const FarmPorts p = this->ports();
    QVariantMap map;
    map.insert(QStringLiteral("business"), p.business);
    map.insert(QStringLiteral("upload"), p.upload);
    map.insert(QStringLiteral("download"), p.download);
    map.insert(QStringLiteral("webdisk"), p.webDisk);
    map.insert(QStringLiteral("http"), p.http);
    m_world->data.insert(QStringLiteral("ports"), map);
    return true;
}

FarmPorts FarmCluster::ports() const
{
    FarmPorts p;
    p.business = m_business.serverPort();
    p.upload = m_upload.serverPort();
    p.download = m_download.serverPort();
    p.webDisk = m_webDisk.serverPort();
    p.http = m_http.serverPort();
    return p;
}
