#pragma once
// The update server over Qt Network: plain GETs, redirects followed only when no less safe, a
// 3xx/1xx answer never taken for content, and a time limit on silence.

#include "UpdatePorts.h"

class QNetworkAccessManager;

class QtUpdateNetwork : public UpdateNetwork
{
public:
    explicit QtUpdateNetwork(int transferTimeoutMs);
    ~QtUpdateNetwork() override;

    UpdateFetch *get(const QString &address, QObject *parent) override;

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
    int m_timeoutMs;
};
