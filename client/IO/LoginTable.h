#pragma once
// Registry of the client's links: the business link's state and one FarmLink_c per farm of the
// last login, with the assignment of uploads to upload-link slots. Called directly from many
// threads: every operation holds the one mutex for its whole length and returns copies.

#include "FarmLink_c.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

class IOByTcp;
class IOByTcp_Upload;

// A snapshot of the business link's state.
struct BusinessInfo_c
{
    IOByTcp *ioByTcp = nullptr;
    QString loginCode;
    bool connected = false;
    bool loggedIn = false;
};

class LoginTable : public QObject
{
    Q_OBJECT

public:
    explicit LoginTable(QObject *parent = nullptr);
    ~LoginTable() override;

    // The table of this run: the first one constructed that is still alive (the table registry's),
    // else one the process keeps.
    static LoginTable *instance();

    // Business link.
    void setIOByTcp_Business(IOByTcp *link);
    IOByTcp *getIOByTcp_Business();
    void setBusinessConnected(bool connected);
    bool isBusinessConnected();
    void setBusinessLoggedIn(bool loggedIn);
    bool isBusinessLoggedIn();
    BusinessInfo_c getBusinessInfo();

    // Farm list.
    void setFarms(const RecvLogin_c &login);
    void clear();
    void addFarm(const FarmLogin_c &farm);
    void removeFarm(int farmId);
    QList<int> getFarmIds();
    QList<FarmLink_c> getFarmLinks();
    FarmLink_c getFarmLink(int farmId);
    FarmLink_c getOfflineFarmLink();
    FarmLogin_c getFarmLogin(int farmId);
    bool isFarmUsable(int farmId);
    void setFarmUsable(int farmId, bool usable);

    // Download and web-disk links (flag setters: flag first, farm second).
    void setIOByTcp_FileDownload(int farmId, IOByTcp *link);
    void setIOByTcp_WebDisk(int farmId, IOByTcp *link);
    IOByTcp *getIOByTcp_FileDownload(int farmId);
    IOByTcp *getIOByTcp_WebDisk(int farmId);
    void setConnected_FileDownload(bool connected, int farmId);
    void setConnected_WebDisk(bool connected, int farmId);
    bool isConnected_FileDownload(int farmId);
    bool isConnected_WebDisk(int farmId);
    void setLoggedIn_FileDownload(bool loggedIn, int farmId);
    void setLoggedIn_WebDisk(bool loggedIn, int farmId);
    bool isLoggedIn_FileDownload(int farmId);
    bool isLoggedIn_WebDisk(int farmId);

    // Upload-link slots.
    int addUploadLink(int farmId);
    QList<int> getUploadLinkIndexes(int farmId);
    void clearUploadLinks(int farmId);
    bool setIOByTcp_FileUpload(int farmId, int index, IOByTcp_Upload *link);
    IOByTcp_Upload *getIOByTcp_FileUpload(int farmId, int index);
    void setConnected_FileUpload(bool connected, int farmId, int index);
    bool isConnected_FileUpload(int farmId, int index);
    void setLoggedIn_FileUpload(bool loggedIn, int farmId, int index);
    bool isLoggedIn_FileUpload(int farmId, int index);
    bool hasLoggedInUploadLink(int farmId);

    // Upload scheduling. A free slot is idle, connected and logged in.
    int getFreeUploadLink(int farmId);
    int occupyUploadLink(int farmId, const FileUploadMsg_c &upload);
    int getUploadLinkOfMsg(int farmId, const FileUploadMsg_c &upload, QDateTime &occupyTime);
    void setUploadLinkTime(int farmId, const FileUploadMsg_c &upload);
    void setUploadLinkIdle(int farmId, int index, bool idle);
    QList<FarmUploadLink_c> getBusyUploadLinks(int farmId);
    // The same list under the name the upload scheduler uses.
    QList<FarmUploadLink_c> getBusyUploadLinksWithoutMsg(int farmId);
    // The slot carrying the same upload now carries this record, with its time refreshed.
    void setUploadLinkMsg(int farmId, const FileUploadMsg_c &upload);

private:
    int position(int farmId) const; // caller holds m_mutex

    QList<FarmLink_c> farmLinks;
    IOByTcp *ioByTcp_Business = nullptr;
    QString loginCode;
    bool businessConnected = false;
    bool businessLoggedIn = false;
    QMutex mutex;
};
