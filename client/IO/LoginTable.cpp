#include "LoginTable.h"

#include "CommonFunc.h"

#include <QAtomicPointer>
#include <QMutexLocker>

namespace {
QAtomicPointer<LoginTable> s_current(nullptr);
}

LoginTable::LoginTable(QObject *parent)
    : QObject(parent)
{
    s_current.testAndSetOrdered(nullptr, this);
}

LoginTable::~LoginTable()
{
    s_current.testAndSetOrdered(this, nullptr);
}

LoginTable *LoginTable::instance()
{
    if (LoginTable *table = s_current.loadAcquire())
        return table;
    static LoginTable fallback;
    return s_current.loadAcquire() ? s_current.loadAcquire() : &fallback;
}

int LoginTable::position(int farmId) const
{
    for (int i = 0; i < farmLinks.size(); ++i) {
        if (farmLinks.at(i).farmLogin.farmID == farmId)
            return i;
    }
    return -1;
}

// ---- business link

void LoginTable::setIOByTcp_Business(IOByTcp *link)
{
    QMutexLocker lock(&mutex);
    ioByTcp_Business = link;
}

IOByTcp *LoginTable::getIOByTcp_Business()
{
    QMutexLocker lock(&mutex);
    return ioByTcp_Business;
}

void LoginTable::setBusinessConnected(bool connected)
{
    QMutexLocker lock(&mutex);
    businessConnected = connected;
    if (!connected)
        businessLoggedIn = false;
}

bool LoginTable::isBusinessConnected()
{
    QMutexLocker lock(&mutex);
    return businessConnected;
}

void LoginTable::setBusinessLoggedIn(bool loggedIn)
{
    QMutexLocker lock(&mutex);
    businessLoggedIn = loggedIn;
}

bool LoginTable::isBusinessLoggedIn()
{
    QMutexLocker lock(&mutex);
    return businessLoggedIn;
}

BusinessInfo_c LoginTable::getBusinessInfo()
{
    QMutexLocker lock(&mutex);
    BusinessInfo_c info;
    info.ioByTcp = ioByTcp_Business;
    info.loginCode = loginCode;
    info.connected = businessConnected;
    info.loggedIn = businessLoggedIn;
    return info;
}

// ---- farm list

void LoginTable::setFarms(const RecvLogin_c &login)
{
    QMutexLocker lock(&mutex);
    farmLinks.clear();
    for (const FarmLogin_c &row : login.rows) {
        FarmLink_c link;
        link.farmLogin = row;
        farmLinks.append(link);
    }
    loginCode = login.uuid;
}

void LoginTable::clear()
{
    QMutexLocker lock(&mutex);
    farmLinks.clear();
    ioByTcp_Business = nullptr;
    loginCode.clear();
}

void LoginTable::addFarm(const FarmLogin_c &farm)
{
    QMutexLocker lock(&mutex);
    FarmLink_c link;
    link.farmLogin = farm;
    const int pos = position(farm.farmID);
    if (pos >= 0)
        farmLinks[pos] = link;
    else
        farmLinks.append(link);
}

void LoginTable::removeFarm(int farmId)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    if (pos >= 0)
        farmLinks.removeAt(pos);
}

QList<int> LoginTable::getFarmIds()
{
    QMutexLocker lock(&mutex);
    QList<int> ids;
    for (const FarmLink_c &link : farmLinks)
        ids.append(link.farmLogin.farmID);
    return ids;
}

QList<FarmLink_c> LoginTable::getFarmLinks()
{
    QMutexLocker lock(&mutex);
    return farmLinks;
}

FarmLink_c LoginTable::getFarmLink(int farmId)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    return pos >= 0 ? farmLinks.at(pos) : FarmLink_c();
}

FarmLink_c LoginTable::getOfflineFarmLink()
{
    QMutexLocker lock(&mutex);
    for (const FarmLink_c &link : farmLinks) {
        if (link.farmLogin.isOfflineAble)
            return link;
    }
    return FarmLink_c();
}

FarmLogin_c LoginTable::getFarmLogin(int farmId)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    return pos >= 0 ? farmLinks.at(pos).farmLogin : FarmLogin_c();
}

bool LoginTable::isFarmUsable(int farmId)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    return pos >= 0 && farmLinks.at(pos).farmLogin.isUsable;
}

void LoginTable::setFarmUsable(int farmId, bool usable)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    if (pos >= 0)
        farmLinks[pos].farmLogin.isUsable = usable;
}

// ---- download and web-disk links

void LoginTable::setIOByTcp_FileDownload(int farmId, IOByTcp *link)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    if (pos >= 0)
        farmLinks[pos].ioByTcp_FileDownload = link;
}

void LoginTable::setIOByTcp_WebDisk(int farmId, IOByTcp *link)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    if (pos >= 0)
        farmLinks[pos].ioByTcp_WebDisk = link;
}

IOByTcp *LoginTable::getIOByTcp_FileDownload(int farmId)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    return pos >= 0 ? farmLinks.at(pos).ioByTcp_FileDownload : nullptr;
}

IOByTcp *LoginTable::getIOByTcp_WebDisk(int farmId)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    return pos >= 0 ? farmLinks.at(pos).ioByTcp_WebDisk : nullptr;
}

void LoginTable::setConnected_FileDownload(bool connected, int farmId)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    if (pos >= 0)
        farmLinks[pos].connected_FileDownload = connected;
}

void LoginTable::setConnected_WebDisk(bool connected, int farmId)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    if (pos >= 0)
        farmLinks[pos].connected_WebDisk = connected;
}

bool LoginTable::isConnected_FileDownload(int farmId)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    return pos >= 0 && farmLinks.at(pos).connected_FileDownload;
}

bool LoginTable::isConnected_WebDisk(int farmId)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    return pos >= 0 && farmLinks.at(pos).connected_WebDisk;
}

void LoginTable::setLoggedIn_FileDownload(bool loggedIn, int farmId)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    if (pos >= 0)
        farmLinks[pos].loggedIn_FileDownload = loggedIn;
}

void LoginTable::setLoggedIn_WebDisk(bool loggedIn, int farmId)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    if (pos >= 0)
        farmLinks[pos].loggedIn_WebDisk = loggedIn;
}

bool LoginTable::isLoggedIn_FileDownload(int farmId)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    return pos >= 0 && farmLinks.at(pos).loggedIn_FileDownload;
}

bool LoginTable::isLoggedIn_WebDisk(int farmId)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    return pos >= 0 && farmLinks.at(pos).loggedIn_WebDisk;
}

// ---- upload-link slots

int LoginTable::addUploadLink(int farmId)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    return pos >= 0 ? farmLinks[pos].addUploadLink(nullptr) : -1;
}

QList<int> LoginTable::getUploadLinkIndexes(int farmId)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    return pos >= 0 ? farmLinks.at(pos).getUploadLinkIndexes() : QList<int>();
}

void LoginTable::clearUploadLinks(int farmId)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    if (pos >= 0)
        farmLinks[pos].clearUploadLinks();
}

bool LoginTable::setIOByTcp_FileUpload(int farmId, int index, IOByTcp_Upload *link)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    return pos >= 0 && farmLinks[pos].setIOByTcp_FileUpload(index, link);
}

IOByTcp_Upload *LoginTable::getIOByTcp_FileUpload(int farmId, int index)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    return pos >= 0 ? farmLinks.at(pos).getIOByTcp_FileUpload(index) : nullptr;
}

void LoginTable::setConnected_FileUpload(bool connected, int farmId, int index)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    if (pos < 0)
        return;
    farmLinks[pos].setConnected_FileUpload(index, connected);
    if (!connected)
        farmLinks[pos].setLoggedIn_FileUpload(index, false);
}

bool LoginTable::isConnected_FileUpload(int farmId, int index)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    return pos >= 0 && farmLinks.at(pos).isConnected_FileUpload(index);
}

void LoginTable::setLoggedIn_FileUpload(bool loggedIn, int farmId, int index)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    if (pos >= 0)
        farmLinks[pos].setLoggedIn_FileUpload(index, loggedIn);
}

bool LoginTable::isLoggedIn_FileUpload(int farmId, int index)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    return pos >= 0 && farmLinks.at(pos).isLoggedIn_FileUpload(index);
}

bool LoginTable::hasLoggedInUploadLink(int farmId)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    return pos >= 0 && farmLinks.at(pos).hasLoggedInUploadLink();
}

// ---- upload scheduling

int LoginTable::getFreeUploadLink(int farmId)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    return pos >= 0 ? farmLinks.at(pos).getFreeUploadLink() : -1;
}

int LoginTable::occupyUploadLink(int farmId, const FileUploadMsg_c &upload)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    return pos >= 0 ? farmLinks[pos].occupyUploadLink(upload) : -1;
}

int LoginTable::getUploadLinkOfMsg(int farmId, const FileUploadMsg_c &upload, QDateTime &occupyTime)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    return pos >= 0 ? farmLinks.at(pos).getUploadLinkOfMsg(upload, occupyTime) : -1;
}

void LoginTable::setUploadLinkTime(int farmId, const FileUploadMsg_c &upload)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    if (pos >= 0)
        farmLinks[pos].setUploadLinkTime(upload);
}

void LoginTable::setUploadLinkIdle(int farmId, int index, bool idle)
{
    QMutexLocker lock(&mutex);
    CommonFunc::outputLog_Info(QStringLiteral("设置农场") + QString::number(farmId)
                               + QStringLiteral("的上传连接") + QString::number(index)
                               + QStringLiteral("的空闲状态为") + QString::number(idle ? 1 : 0));
    const int pos = position(farmId);
    if (pos >= 0)
        farmLinks[pos].setUploadLinkIdle(index, idle);
}

QList<FarmUploadLink_c> LoginTable::getBusyUploadLinks(int farmId)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    return pos >= 0 ? farmLinks.at(pos).getBusyUploadLinks() : QList<FarmUploadLink_c>();
}

QList<FarmUploadLink_c> LoginTable::getBusyUploadLinksWithoutMsg(int farmId)
{
    return getBusyUploadLinks(farmId);
}

void LoginTable::setUploadLinkMsg(int farmId, const FileUploadMsg_c &upload)
{
    QMutexLocker lock(&mutex);
    const int pos = position(farmId);
    if (pos >= 0)
        farmLinks[pos].setUploadLinkMsg(upload);
}
