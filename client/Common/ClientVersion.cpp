#include "ClientVersion.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex g_versionMutex;
QString g_version;
}

QString ClientVersion::current()
{
    QMutexLocker lock(&g_versionMutex);
    return g_version;
}

void ClientVersion::setCurrent(const QString &version)
{
    QMutexLocker lock(&g_versionMutex);
    g_version = version;
}
