// The web disks' mode: the routing of the web-disk and Maya-drive replies and the disks' commands.
#include "WebDiskMode.h"

#include "Protocol.h"

WebDiskMode::WebDiskMode(MainWindow &window)
    : m_window(window)
{
}

void WebDiskMode::slotRecvSkyDriveData(const QByteArray &data, int farmid)
{
    struct Route_c
    {
        proto::Command_c command;
        void (WebDiskMode::*handler)(const Reply_c &, int);
    };
    // Only the command is compared: the two modules share no command number. The listings,
    // capacity and deletions of the disks reach here too; their controllers answer them.
    static const Route_c routes[] = {
        {proto::webDisk::kParent, &WebDiskMode::onParentPath},
        {proto::webDisk::kRecycleList, &WebDiskMode::onRecycleList},
        {proto::webDisk::kRestore, &WebDiskMode::onRestore},
        {proto::webDisk::kRecycleDelete, &WebDiskMode::onRecycleDelete},
        {proto::mayaDrive::kQuery, &WebDiskMode::onMayaDrives},
        {proto::mayaDrive::kCreate, &WebDiskMode::onMayaDriveCreated},
        {proto::mayaDrive::kDelete, &WebDiskMode::onMayaDriveDeleted},
    };
    const Reply_c reply = readReply(data);
    if (!reply.ok)
        return;
    for (const Route_c &route : routes) {
        if (route.command.cmd == reply.cmd()) {
            (this->*route.handler)(reply, farmid);
            return;
        }
    }
}

// ---- replies, filled with their screens -----------------------------------------------------

void WebDiskMode::onParentPath(const Reply_c & /*reply*/, int /*farmid*/) {}
void WebDiskMode::onRecycleList(const Reply_c & /*reply*/, int /*farmid*/) {}
void WebDiskMode::onRestore(const Reply_c & /*reply*/, int /*farmid*/) {}
void WebDiskMode::onRecycleDelete(const Reply_c & /*reply*/, int /*farmid*/) {}
void WebDiskMode::onMayaDrives(const Reply_c & /*reply*/, int /*farmid*/) {}
void WebDiskMode::onMayaDriveCreated(const Reply_c & /*reply*/, int /*farmid*/) {}
void WebDiskMode::onMayaDriveDeleted(const Reply_c & /*reply*/, int /*farmid*/) {}

// ---- commands, filled with their screens ----------------------------------------------------

void WebDiskMode::slotRestore_Recycle(qint64 /*fileid*/, int /*fileordir*/) {}
void WebDiskMode::slotDelete_Recycle(qint64 /*fileid*/) {}
void WebDiskMode::slotSendSkyDriveRequest_Recycle(const QString & /*column*/, const QString & /*desc*/) {}
void WebDiskMode::slotJumpToParent_OfflineSkyDrive(qint64 /*fileid*/, int /*fileordir*/) {}
void WebDiskMode::slotSelectFile_OfflineSkyDrive(qint64 /*fileid*/, int /*farmid*/, const QString & /*path*/) {}
void WebDiskMode::slotSelectFolder_OfflineSkyDrive(const QString & /*path*/, int /*farmid*/) {}
void WebDiskMode::slotCancelSelectFile() {}
void WebDiskMode::slotGetSelectFileDialog(const QString & /*projectnum*/) {}
void WebDiskMode::slotGetSelectFolderDialog(const QString & /*projectnum*/) {}
void WebDiskMode::slotSelectUploadPath(const QString & /*strProjectNum*/) {}
void WebDiskMode::slotProjectFileUpload_RecvSelectPath(qint64 /*id*/, int /*fileordir*/, const QString & /*strPath*/) {}
void WebDiskMode::slotCancelSelectUploadPath() {}
void WebDiskMode::slotUpdate_OfflineSkyDrive() {}
void WebDiskMode::slotUpload_offlineSkyDrive(const QString & /*uploadPath*/, const RecvProjectList_c & /*project*/) {}
void WebDiskMode::slotCommitJob_offline(const RecvProjectList_c & /*project*/, qint64 /*fileid*/) {}
void WebDiskMode::slotCommitJob_multi_offline(const RecvProjectList_c & /*project*/, const QList<qint64> & /*list_fileid*/) {}
void WebDiskMode::slotRequestSkyDrive_mayaDrivers(const QString & /*projectnum*/, qint64 /*driverid*/) {}
