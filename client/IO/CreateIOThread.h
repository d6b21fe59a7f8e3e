#pragma once
// Thread of one link: a thin user of the thread owner. The link object is made inside the thread
// and announced; it outlives the loop (see retire) and goes with this thread object.

#include "PackageHead.h"

#include "WorkerThread.h"

class IOByTcp;
class IOByTcp_Upload;

class CreateIOThread : public WorkerThreadBase
{
    Q_OBJECT

public:
    CreateIOThread(int farmid, farmLinkType_e type, int index, QObject *parent = nullptr);
    ~CreateIOThread() override;

    IOByTcp *link() const { return m_pIOByTcp; }
    int farmId() const { return m_nFarmId; }
    farmLinkType_e linkType() const { return m_type; }
    int index() const { return m_nIndex; }

signals:
    void signalGetIOByTcp(IOByTcp *pIOByTcp, int farmid);
    void signalGetIOByTcp_upload(IOByTcp_Upload *pIOByTcp, int farmid, int index);

protected:
    QObject *createWorker() override;
    void announce(QObject *worker) override;
    void retire(QObject *worker) override;

private:
    IOByTcp *m_pIOByTcp = nullptr;
    int m_nFarmId;
    farmLinkType_e m_type;
    int m_nIndex;
};
