#include "TcpClientSocket.h"

#include "CommonFunc.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QtEndian>

/*
 * [waiting for length] --4 bytes--> [waiting for body] --length bytes--> [done: close]
 *        \--length < 0 or beyond the cap--> [rejected: close]
 *                       body no JSON object --> [rejected: close]
 */

TcpClientSocket::TcpClientSocket(QObject *parent)
    : QTcpSocket(parent)
{
    connect(this, &QTcpSocket::readyRead, this, &TcpClientSocket::slotDataReceived);
    connect(this, &QTcpSocket::disconnected, this, &TcpClientSocket::slotDisconnected);
}

void TcpClientSocket::reject(const QString &reason)
{
    m_bDone = true;
    CommonFunc::outputLog_Info(QStringLiteral("插件任务被丢弃：") + reason);
    emit signalRejected(reason);
    disconnectFromHost();
}

void TcpClientSocket::slotDataReceived()
{
    if (m_bDone) {
        readAll();   // nothing after the one job counts
        return;
    }
    if (!m_bLengthRead) {
        if (bytesAvailable() < 4)
            return;
        char word[4];
        read(word, 4);
        m_nLength = qFromLittleEndian<qint32>(word);
        m_bLengthRead = true;
        if (m_nLength < 0 || m_nLength > kMaxJobLength) {
            reject(QStringLiteral("长度不正确 length=%1").arg(m_nLength));
            return;
        }
    }
    // At least the announced bytes: deliver exactly those; whatever follows is not part of the job.
    if (bytesAvailable() < m_nLength)
        return;
    const QByteArray body = read(m_nLength);
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        reject(QStringLiteral("不是JSON对象 length=%1").arg(body.size()));
        return;
    }
    m_bDone = true;
    emit signalRecvData(body);
    disconnectFromHost();
}

void TcpClientSocket::slotDisconnected()
{
    emit signalDisconnected(static_cast<int>(socketDescriptor()));
}
