#pragma once
// One farm's file-server links as the client keeps them: the farm's addresses, the download and
// web-disk links with their flags, and the upload-link slots that uploads are handed to.
// A value type (copied out of the registry, carried by queued signals); it owns no link object.

#include "LoginRecords.h"
#include "TransferRecords.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QObject>

class IOByTcp;
class IOByTcp_Upload;

// One upload-link slot. Made only by FarmLink_c::addUploadLink and by copying.
struct FarmUploadLink_c
{
    int index = -1;
    IOByTcp_Upload *ioByTcp = nullptr;
    bool connected = false;
    bool loggedIn = false;
    bool idle = true;
    FileUploadMsg_c uploadMsg;
    QDateTime occupyTime;

    // Free to take a new upload: idle, and its link can carry it right now.
    bool isFree() const { return idle && connected && loggedIn; }
};

class FarmLink_c : public QObject
{
    Q_OBJECT

public:
    explicit FarmLink_c(QObject *parent = nullptr);
    FarmLink_c(const FarmLink_c &other);
    FarmLink_c &operator=(const FarmLink_c &other);
    ~FarmLink_c() override;

    int getFarmId() const;
    bool isOfflineAble() const;

    // Per-slot access by slot index; an index no slot has gives null/false, setters return false.
    IOByTcp_Upload *getIOByTcp_FileUpload(int index) const;
    bool isConnected_FileUpload(int index) const;
    bool isLoggedIn_FileUpload(int index) const;
    bool isIdle_FileUpload(int index) const;
    bool setIOByTcp_FileUpload(int index, IOByTcp_Upload *link);
    bool setConnected_FileUpload(int index, bool connected);
    bool setLoggedIn_FileUpload(int index, bool loggedIn);
    bool setUploadLinkIdle(int index, bool idle);

    // Slot list and slot choice.
    int addUploadLink(IOByTcp_Upload *link);
    void clearUploadLinks();
    QList<int> getUploadLinkIndexes() const;
    QList<FarmUploadLink_c> getBusyUploadLinks() const;
    bool hasLoggedInUploadLink() const;
    int getFreeUploadLink() const;
    int occupyUploadLink(const FileUploadMsg_c &upload);
    int getUploadLinkOfMsg(const FileUploadMsg_c &upload, QDateTime &time) const;
    void setUploadLinkTime(const FileUploadMsg_c &upload);
    void setUploadLinkMsg(const FileUploadMsg_c &upload);

    // Two records denote the same upload when these three fields are equal.
    static bool isSameUpload(const FileUploadMsg_c &a, const FileUploadMsg_c &b);

    QList<FarmUploadLink_c> uploadLinks;
    IOByTcp *ioByTcp_FileDownload = nullptr;
    IOByTcp *ioByTcp_WebDisk = nullptr;
    bool connected_FileDownload = false;
    bool connected_WebDisk = false;
    bool loggedIn_FileDownload = false;
    bool loggedIn_WebDisk = false;
    FarmLogin_c farmLogin;

private:
    int slotPosition(int index) const;
};

Q_DECLARE_METATYPE(FarmLink_c)

// Registers "FarmLink_c" for queued connections (safe to call often).
void registerFarmLinkMetaType();
