#include "NetworkAccess.h"

#include <QNetworkAccessManager>

#include <mutex>

QNetworkAccessManager *newNetworkAccessManager(QObject *parent)
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Read by Qt when the first manager starts the poll; a value given from outside stays.
        if (!qEnvironmentVariableIsSet("QT_BEARER_POLL_TIMEOUT"))
            qputenv("QT_BEARER_POLL_TIMEOUT", "2147483647");
    });
    return new QNetworkAccessManager(parent);
}
