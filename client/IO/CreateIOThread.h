#pragma once
// Thread of one link: creates the link object inside itself, announces it, runs its event loop.

#include "PackageHead.h"

#include <QThread>

class IOByTcp;
class IOByTcp_Upload;

class CreateIOThread : public QThread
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
    void run() override;

private:
    IOByTcp *m_pIOByTcp = nullptr;
    int m_nFarmId;
    farmLinkType_e m_type;
    int m_nIndex;
};
