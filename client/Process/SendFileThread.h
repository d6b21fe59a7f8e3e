#pragma once
// One upload's worker and its deletion handshake with the upload request builder. No thread is
// started for a file: the SendOneFile worker is made on its upload link's thread (the link hands
// it each chunk there, without a queue between threads) and rides on the link, so it is deleted
// on that thread when the thread ends. This object, on the builder's thread, keeps the
// handshake, and answers it within kStopBoundMs whatever the link's thread is doing.

#include "TickService.h"
#include "TransferRecords.h"

#include <QList>
#include <QObject>
#include <QThread>

#include <atomic>
#include <climits>
#include <memory>

class IOByTcp_Upload;
#include "SendOneFile.h"

class SendFileThread : public QObject
{
    Q_OBJECT

public:
    // How long a stop waits for the worker's own answer; then the worker is answered for, and its
    // gate is already closed (it hands its link nothing more).
    static constexpr int kStopBoundMs = 1000;
    static constexpr int kStopCheckMs = 200;

    SendFileThread(FileUploadMsg_c msg, int linkIndex, qlonglong startPos, IOByTcp_Upload *link, QObject *builder);
    ~SendFileThread() override;

    int localId() const { return m_localId; }
    int linkIndex() const { return m_linkIndex; }
    // Where the farm's go-ahead told this upload to go on from.
    qlonglong startPos() const { return m_startPos; }
    // The link it sends on, for comparison only (never followed from the builder's thread).
    const IOByTcp_Upload *link() const { return m_link; }
    // Makes the worker on the link's thread (on this object's thread without a link). The
    // priority is the link's: the argument is taken as callers of a thread give it.
    void start(QThread::Priority priority = QThread::InheritPriority);
    // The builder's end of the handshake: finished() follows at once.
    void quit();
    bool isFinished() const { return m_finished.load(); }
    // True once quit() has been called; false after ms.
    bool wait(unsigned long ms = ULONG_MAX);

signals:
    void signalSendIsReady(int id);
    void signalWantToDeleteThread();
    void signalReadyToBeDeleted(int id, SendFileThread *thread);
    void finished();

public slots:
    void slotDeleteThread(int id);
    void slotReadyToBeDeleted();

private:
    struct Shared;
    void run();   // on the worker's thread
    void answerLater();
    void onStopCheck();
    void onWorkerGone();

    FileUploadMsg_c m_msg;
    int m_localId;
    int m_linkIndex;
    qlonglong m_startPos;
    IOByTcp_Upload *m_link;   // followed by start() and run() only: the handshake never needs it
    QObject *m_builder;
    std::shared_ptr<Shared> m_shared;
    QMetaObject::Connection m_deleteConnection;   // made at construction: a stop before start is not lost
    std::atomic_bool m_started{false};
    std::atomic_bool m_finished{false};
    // The builder's thread only.
    bool m_stopAsked = false;
    bool m_answered = false;
    qint64 m_stopAskedAt = 0;   // on m_stopCheck's clock
    TickClient m_stopCheck;
};
