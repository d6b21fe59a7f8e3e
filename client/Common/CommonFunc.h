#pragma once
// Small services every component of the client uses. No state: all static, callable from any thread.

#include <QByteArray>
#include <QDebug>
#include <QString>
#include <QtEndian>

class CommonFunc
{
public:
    // One line to the daily log: the message handler recognises the quoted marker.
    static void outputLog_Info(const QString &text)
    {
        qDebug() << (QStringLiteral("##outputLog_Info##") + text);
    }

    // Host order <-> the protocol's big-endian order.
    static qint32 reverseBytes(qint32 v) { return qToBigEndian<qint32>(v); }
    static qint64 reverseBytes64(qint64 v) { return qToBigEndian<qint64>(v); }

    static QByteArray intToByteArray(qint32 v)
    {
        QByteArray out(4, Qt::Uninitialized);
        qToBigEndian<qint32>(v, out.data());
        return out;
    }

    static QByteArray int64ToByteArray(qint64 v)
    {
        QByteArray out(8, Qt::Uninitialized);
        qToBigEndian<qint64>(v, out.data());
        return out;
    }
};
