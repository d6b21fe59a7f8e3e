/*
 * Keeps one farm's link flags and hands its upload slots to uploads. A slot starts idle in
 * addUploadLink, becomes free once its connected and logged-in flags are set, is filled by
 * occupyUploadLink and is released through setUploadLinkIdle. Callers hold a slot's index, not its
 * place in the list, and slotPosition translates between the two. Nothing here takes a lock, and a
 * change made on a copy stays in that copy.
 */
#include "FarmLink_c.h"

#include "CommonFunc.h"

#include <QAtomicInt>

namespace {
// Slot indexes come from one counter for the whole run: never reset, never reused.
QAtomicInt s_nextSlotIndex(0);
}

void registerFarmLinkMetaType()
{
    qRegisterMetaType<FarmLink_c>("FarmLink_c");
}

FarmLink_c::FarmLink_c(QObject *parent)
    : QObject(parent)
{
}

// QObject can't be copied, so the base starts afresh: the copy has no parent and none of the
// signal connections. The link pointers are copied as they are, so both objects point at the same
// links. A new field must be added here and in operator=, or copies lose it.
FarmLink_c::FarmLink_c(const FarmLink_c &other)
    : QObject(nullptr)
    , uploadLinks(other.uploadLinks)
    , ioByTcp_FileDownload(other.ioByTcp_FileDownload)
    , ioByTcp_WebDisk(other.ioByTcp_WebDisk)
    , connected_FileDownload(other.connected_FileDownload)
    , connected_WebDisk(other.connected_WebDisk)
    , loggedIn_FileDownload(other.loggedIn_FileDownload)
    , loggedIn_WebDisk(other.loggedIn_WebDisk)
    , farmLogin(other.farmLogin)
{
}

// The target keeps its own parent and connections; only the farm's fields are replaced.
FarmLink_c &FarmLink_c::operator=(const FarmLink_c &other)
{
    if (this == &other)
        return *this;
    uploadLinks = other.uploadLinks;
    ioByTcp_FileDownload = other.ioByTcp_FileDownload;
    ioByTcp_WebDisk = other.ioByTcp_WebDisk;
    farmLogin = other.farmLogin;
    connected_FileDownload = other.connected_FileDownload;
    connected_WebDisk = other.connected_WebDisk;
    loggedIn_FileDownload = other.loggedIn_FileDownload;
    loggedIn_WebDisk = other.loggedIn_WebDisk;
    return *this;
}

FarmLink_c::~FarmLink_c() = default;

int FarmLink_c::getFarmId() const
{
    return farmLogin.farmID;
}

bool FarmLink_c::isOfflineAble() const
{
    return farmLogin.isOfflineAble;
}

// With slots 4, 7 and 9 in the list, index 7 gives position 1 and index 5 gives -1. Callers must
// test for -1 before they touch the list.
int FarmLink_c::slotPosition(int index) const
{
    for (int i = 0; i < uploadLinks.size(); ++i) {
        if (uploadLinks.at(i).index == index)
            return i;
    }
    return -1;
}

IOByTcp_Upload *FarmLink_c::getIOByTcp_FileUpload(int index) const
{
    const int pos = slotPosition(index);
    return pos < 0 ? nullptr : uploadLinks.at(pos).ioByTcp;
}

bool FarmLink_c::isConnected_FileUpload(int index) const
{
    const int pos = slotPosition(index);
    return pos >= 0 && uploadLinks.at(pos).connected;
}

bool FarmLink_c::isLoggedIn_FileUpload(int index) const
{
    const int pos = slotPosition(index);
    return pos >= 0 && uploadLinks.at(pos).loggedIn;
}

bool FarmLink_c::isIdle_FileUpload(int index) const
{
    const int pos = slotPosition(index);
    return pos >= 0 && uploadLinks.at(pos).idle;
}

bool FarmLink_c::setIOByTcp_FileUpload(int index, IOByTcp_Upload *link)
{
    const int pos = slotPosition(index);
    if (pos < 0)
        return false;
    uploadLinks[pos].ioByTcp = link;
    return true;
}

bool FarmLink_c::setConnected_FileUpload(int index, bool connected)
{
    const int pos = slotPosition(index);
    if (pos < 0)
        return false;
    uploadLinks[pos].connected = connected;
    return true;
}

bool FarmLink_c::setLoggedIn_FileUpload(int index, bool loggedIn)
{
    const int pos = slotPosition(index);
    if (pos < 0)
        return false;
    uploadLinks[pos].loggedIn = loggedIn;
    return true;
}

// Changes the flag alone: a released slot still holds the record and time of its last upload.
bool FarmLink_c::setUploadLinkIdle(int index, bool idle)
{
    const int pos = slotPosition(index);
    if (pos < 0)
        return false;
    uploadLinks[pos].idle = idle;
    return true;
}

int FarmLink_c::addUploadLink(IOByTcp_Upload *link)
{
    FarmUploadLink_c slot;
    // The value before the addition is returned, so the run's first slot gets 0 and the next 1,
    // whichever farm each is in.
    slot.index = s_nextSlotIndex.fetchAndAddOrdered(1);
    slot.ioByTcp = link;
    slot.connected = false;
    slot.loggedIn = false;
    slot.idle = true;
    uploadLinks.append(slot);
    return slot.index;
}

// The link objects are left alone. An index handed out earlier finds no slot afterwards, even once
// the list is filled again.
void FarmLink_c::clearUploadLinks()
{
    uploadLinks.clear();
}

QList<int> FarmLink_c::getUploadLinkIndexes() const
{
    QList<int> out;
    for (const FarmUploadLink_c &slot : uploadLinks)
        out.append(slot.index);
    return out;
}

QList<FarmUploadLink_c> FarmLink_c::getBusyUploadLinks() const
{
    QList<FarmUploadLink_c> out;
    for (const FarmUploadLink_c &slot : uploadLinks) {
        if (!slot.idle)
            out.append(slot);
    }
    return out;
}

bool FarmLink_c::hasLoggedInUploadLink() const
{
    for (const FarmUploadLink_c &slot : uploadLinks) {
        if (slot.loggedIn)
            return true;
    }
    return false;
}

// Only looks: the slot stays free until occupyUploadLink, which searches again by the same
// first-free rule.
int FarmLink_c::getFreeUploadLink() const
{
    for (const FarmUploadLink_c &slot : uploadLinks) {
        if (slot.isFree())
            return slot.index;
    }
    return -1;
}

int FarmLink_c::occupyUploadLink(const FileUploadMsg_c &upload)
{
    for (FarmUploadLink_c &slot : uploadLinks) {
        if (!slot.isFree())
            continue;
        // Choosing and marking happen in one pass; with idle now false, the next call skips this
        // slot.
        slot.uploadMsg = upload;
        slot.idle = false;
        slot.occupyTime = QDateTime::currentDateTime();
        CommonFunc::outputLog_Info(QStringLiteral("设置农场") + QString::number(farmLogin.farmID)
                                   + QStringLiteral("的上传连接") + QString::number(slot.index)
                                   + QStringLiteral("的空闲状态为0上传文件id为")
                                   + QString::number(upload.uploadFileId));
        return slot.index;
    }
    return -1;
}

bool FarmLink_c::isSameUpload(const FileUploadMsg_c &a, const FileUploadMsg_c &b)
{
    return a.uploadFileId == b.uploadFileId && a.farmId == b.farmId && a.numtype == b.numtype;
}

int FarmLink_c::getUploadLinkOfMsg(const FileUploadMsg_c &upload, QDateTime &time) const
{
    for (const FarmUploadLink_c &slot : uploadLinks) {
        // Released slots keep their old record, so without the idle test a finished upload would
        // still be found. The caller's time is written only on a match.
        if (!slot.idle && isSameUpload(slot.uploadMsg, upload)) {
            time = slot.occupyTime;
            return slot.index;
        }
    }
    return -1;
}

void FarmLink_c::setUploadLinkTime(const FileUploadMsg_c &upload)
{
    for (FarmUploadLink_c &slot : uploadLinks) {
        if (isSameUpload(slot.uploadMsg, upload)) {
            slot.occupyTime = QDateTime::currentDateTime();
            return;
        }
    }
}

void FarmLink_c::setUploadLinkMsg(const FileUploadMsg_c &upload)
{
    for (FarmUploadLink_c &slot : uploadLinks) {
        if (isSameUpload(slot.uploadMsg, upload)) {
            // The fields isSameUpload compares are equal already, so this refreshes the rest of
            // the record; index and flags stay.
            slot.uploadMsg = upload;
            slot.occupyTime = QDateTime::currentDateTime();
            return;
        }
    }
}
