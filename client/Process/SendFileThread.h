#pragma once
// The thread of one upload: hosts its SendOneFile worker and runs the deletion handshake with the
// upload request builder (the thread object lives on the builder's thread, its run on its own).

#include "TransferRecords.h"

#include <QMutex>
#include <QPointer>
#include "WorkerThread.h"

#include <atomic>

class IOByTcp_Upload;
#include "SendOneFile.h"

class SendFileThread : public WorkerThreadBase
{
    Q_OBJECT

public:
    SendFileThread(FileUploadMsg_c msg, int linkIndex, qlonglong startPos, IOByTcp_Upload *link, QObject *builder);

    int localId() const { return m_localId; }
    int linkIndex() const { return m_linkIndex; }

signals:
    void signalSendIsReady(int id);
    void signalWantToDeleteThread();
    void signalReadyToBeDeleted(int id, SendFileThread *thread);

public slots:
    void slotDeleteThread(int id);
    void slotReadyToBeDeleted();

protected:
    QObject *createWorker() override;
    void announce(QObject *worker) override;
    void retire(QObject *worker) override;

private:
    FileUploadMsg_c m_msg;
    int m_localId;
    int m_linkIndex;
    qlonglong m_startPos;
    IOByTcp_Upload *m_link;
    QObject *m_builder;
    QPointer<SendOneFile> m_worker;
    QMutex m_handshakeMutex;                     // run() wires on its thread, slotDeleteThread cuts on the builder's
    QList<QMetaObject::Connection> m_handshake;   // the connections slotDeleteThread removes
    QMetaObject::Connection m_deleteConnection;   // made at construction: a stop before run() is not lost
    std::atomic_bool m_stopRequested{false};
};
