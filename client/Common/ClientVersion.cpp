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
    // Until start-up stores one, the built-in version (never an empty "V").
    return g_version.isEmpty() ? builtIn() : g_version;
}

void ClientVersion::setCurrent(const QString &version)
{
    QMutexLocker lock(&g_versionMutex);
    g_version = version;
}
