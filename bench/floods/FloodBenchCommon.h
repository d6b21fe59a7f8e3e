#pragma once
// What the flood benchmarks share: the monotonic clock they stamp with, the marked balance reply,
// and the daily log's size (lines, bytes, and the lines holding one text) before and after.

#include "DailyLog.h"
#include "PackageHead.h"
#include "Protocol.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>

namespace floodbench {

inline qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline QByteArray balanceReply(int balance)
{
    return buildReplyPacket(0, 0, proto::user::kBalance.module, proto::user::kBalance.cmd, 0, 0,
                            "{\"balance\":" + QByteArray::number(balance) + ",\"fee_dj\":0}");
}

struct LogSize
{
    qint64 lines = 0;
    qint64 bytes = 0;
    qint64 counted = 0;   // lines holding the text asked for
};

inline LogSize logSize(const QString &counted = QString())
{
    QFile f(DailyLog::currentFileName());
    LogSize size;
    if (!f.open(QIODevice::ReadOnly))
        return size;
    const QByteArray all = f.readAll();
    size.bytes = all.size();
    size.lines = all.count('\n');
    if (!counted.isEmpty())
        size.counted = QString::fromLocal8Bit(all).count(counted);
    return size;
}

} // namespace floodbench
