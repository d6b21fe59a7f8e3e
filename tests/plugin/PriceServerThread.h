/*
 * Runs a PriceServer in its own event loop, started and listening on a system-chosen port before
 * the constructor returns. Every access goes through a blocking queued call, so the server is
 * touched on its own thread and the caller gets a finished result.
 */
#pragma once
// The price server on a thread of its own: the plug-in's queries block the test's thread.

#include "PriceServer.h"

#include <QThread>

class PriceServerThread
{
public:
    PriceServerThread()
    {
        m_thread.setObjectName(QStringLiteral("priceserver"));
        m_server = new PriceServer;
        m_server->moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(m_server, [this] { m_server->listenLocal(0); }, Qt::BlockingQueuedConnection);
    }
    ~PriceServerThread()
    {
        // Deleted on its own thread while the event loop still runs; after quit() this blocking
        // call would wait forever.
        QMetaObject::invokeMethod(m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    template<typename F> void configure(F f)
    {
        // Blocking lets f write to the caller's locals by reference; called from the server's own
        // thread it would deadlock.
        QMetaObject::invokeMethod(m_server, [this, f] { f(m_server); }, Qt::BlockingQueuedConnection);
    }
    quint16 port()
    {
        quint16 p = 0;
        configure([&p](PriceServer *s) { p = s->serverPort(); });
        return p;
    }
    int requestCount()
    {
        int n = 0;
        configure([&n](PriceServer *s) { n = s->requestCount(); });
        return n;
    }
    QByteArray lastRequest()
    {
        QByteArray r;
        configure([&r](PriceServer *s) { r = s->lastRequest(); });
        return r;
    }

private:
    QThread m_thread;
    PriceServer *m_server;
};

