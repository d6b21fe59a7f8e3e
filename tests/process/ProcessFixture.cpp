#include "ProcessFixture.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>

namespace {

QMutex g_mutex;
QStringList g_lines;
QtMessageHandler g_previous = nullptr;
const QString kMarker = QStringLiteral("##outputLog_Info##");

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The marker may come quoted ("##outputLog_Info##text") or bare.
    const int at = message.indexOf(kMarker);
    if (at == 0 || (at == 1 && message.startsWith(QLatin1Char('"')))) {
        QString text = message.mid(at + kMarker.size());
        if (at == 1 && text.endsWith(QLatin1Char('"')))
            text.chop(1);
        QMutexLocker lock(&g_mutex);
        g_lines.append(text);
        return;
    }
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

LogCapture::LogCapture()
{
    clear();
    g_previous = qInstallMessageHandler(capture);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(g_previous);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&g_mutex);
    return g_lines;
}

void LogCapture::clear()
{
    QMutexLocker lock(&g_mutex);
    g_lines.clear();
}

bool LogCapture::anyContains(const QString &text) const
{
    const QStringList all = lines();
    for (const QString &line : all) {
        if (line.contains(text))
            return true;
    }
    return false;
}

WireCheck::WireCheck()
{
    if (!server.listen(0))
        return;
    socket.connectToHost(QHostAddress::LocalHost, server.serverPort());
    socket.waitForConnected(5000);
}

bool WireCheck::isReady() const
{
    return server.isListening() && socket.state() == QAbstractSocket::ConnectedState;
}

bool WireCheck::deliver(const QByteArray &packet, ReceivedFrame *frame)
{
    const int before = server.frameCount();
    socket.write(packet);
    socket.flush();
    QDeadlineTimer deadline(20000);
    while (server.frameCount() == before && !deadline.hasExpired())
        QTest::qWait(5);
    if (server.frameCount() == before)
        return false;
    *frame = server.frames().last();
    return true;
}
