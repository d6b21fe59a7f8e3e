#pragma once
// The controllers' thread in a test: the builders and dispatchers it is handed, made on the test's
// thread, and its start, waited for until every controller has reported. Header only: the tests
// that use it link the controllers' library.

#include "ControllerWiring.h"
#include "RecvProcess.h"
#include "RecvProcess_FileDownload.h"
#include "RecvProcess_FileUpload.h"
#include "RecvProcess_WebDisk.h"
#include "SendProcess.h"
#include "SendProcess_FileDownload.h"
#include "SendProcess_FileUpload.h"
#include "SendProcess_WebDisk.h"
#include "TablesProcess.h"
#include "ThreadForCreateCtrl.h"

#include <QSignalSpy>
#include <QTest>

namespace ctrlthread {

// The builders and dispatchers, made here on the test's thread.
struct Transport
{
    explicit Transport(TablesProcess *tables)
        : send(tables), sendUpload(tables), sendDownload(tables), sendWebDisk(tables), recv(tables),
          recvUpload(tables), recvDownload(tables), recvWebDisk(tables)
    {
    }
    void handSendersTo(ThreadForCreateCtrl &hub)
    {
        hub.setSendProcess(&send);
        hub.setSendProcess_FileUpload(&sendUpload);
        hub.setSendProcess_FileDownload(&sendDownload);
        hub.setSendProcess_WebDisk(&sendWebDisk);
    }
    void handReceiversTo(ThreadForCreateCtrl &hub)
    {
        hub.setRecvProcess(&recv);
        hub.setRecvProcess_FileUpload(&recvUpload);
        hub.setRecvProcess_FileDownload(&recvDownload);
        hub.setRecvProcess_WebDisk(&recvWebDisk);
    }
    void handTo(ThreadForCreateCtrl &hub)
    {
        handSendersTo(hub);
        handReceiversTo(hub);
    }
    SendProcess send;
    SendProcess_FileUpload sendUpload;
    SendProcess_FileDownload sendDownload;
    SendProcess_WebDisk sendWebDisk;
    RecvProcess recv;
    RecvProcess_FileUpload recvUpload;
    RecvProcess_FileDownload recvDownload;
    RecvProcess_WebDisk recvWebDisk;
};

// Starts the thread; true once every controller is there. Generous limits: a loaded machine (a CI
// runner with two cores) can take seconds to start a thread.
inline bool startControllers(ThreadForCreateCtrl &hub)
{
    QSignalSpy ready(&hub, &ThreadForCreateCtrl::signalCtrlCreatorIsReady);
    hub.start();
    // The ready signal comes from the controllers' thread and may come before a wait() would start.
    if (!QTest::qWaitFor([&] { return ready.count() > 0; }, 30000))
        return false;
    // The ready reports cross to this thread after the announcement, one per controller in the
    // order they are made; the set is whole when the last one made has reported, whichever it is.
    const ctrlwiring::Role last = ctrlwiring::Role(ctrlwiring::kFirstController + ctrlwiring::kControllerCount - 1);
    if (!QTest::qWaitFor([&] { return hub.participant(last) != nullptr; }, 30000))
        return false;
    for (int role = ctrlwiring::kFirstController; role <= int(last); ++role) {
        if (!hub.participant(ctrlwiring::Role(role)))
            return false;
    }
    return true;
}

} // namespace ctrlthread
