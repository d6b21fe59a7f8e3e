// The download questions the controllers hand to the window, the result folders the lists open,
// the download folder, the full web disk and the ended project. Files are deleted only inside the
// result folder, and only the folders of the layout below are ever opened:
//
//   <ResultDir>/<user>/                      the user's results
//   <ResultDir>/<user>/<TRANS_ID>/           one online order
//   <ResultDir>/<user>/<project>/            one project
//   <ResultDir>/<user>/<project>/<TRANS_ID>/ one project order
#include "MainWindow.h"

#include "CommonFunc.h"
#include "CtrlMainWindow.h"
#include "FileDownloadTable.h"
#include "FileUploadTable.h"
#include "OrderTable.h"
#include "ProjectTable.h"
#include "ResultFolder.h"
#include "ServerPath.h"
#include "AddressOpener.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString resultSetting()
{
    return CommonFunc::readReg(CommonFunc::settingsKey(), QStringLiteral("ResultDir"));
}

// True when path names a file inside the result folder (links resolved): the only files a
// question's answer may delete.
bool isDeletableResult(const QString &path)
{
    const QString base = CtrlMainWindow::resultBaseFolder(resultSetting());
    const QFileInfo info(path);
    if (base.isEmpty() || !info.isFile())
        return false;
    const QString resolvedBase = QFileInfo(base).canonicalFilePath();
    const QString resolved = info.canonicalFilePath();
    return !resolvedBase.isEmpty() && !resolved.isEmpty()
           && resolved.startsWith(resolvedBase + QLatin1Char('/'));
}

void deleteResultFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return;
    if (!isDeletableResult(path)) {
        CommonFunc::outputLog_Info(QStringLiteral("不在结果目录中，未删除：") + path);
        return;
    }
    if (!QFile::remove(path))
        CommonFunc::outputLog_Info(QStringLiteral("删除文件失败：") + path);
}

} // namespace

// ---- download questions ----

void MainWindow::slotDialogShowMessage_askDownload(QString text, int a, int b)
{
    Q_UNUSED(b)
    const QString &localpath = text;
    const int answer = execMessage(tr("%1提示").arg(m_productTitle),
                                   tr("文件:") + localpath + tr("已经下载！\r\n您可以选择重新下载或者取消本次下载。"),
                                   tr("重新下载"), tr("取消"));
    if (answer != 0 || !m_pFileDownloadTable)
        return;
    deleteResultFile(localpath);
    m_pFileDownloadTable->changeMsgStateByLocalPath(localpath, a, DOWNLOAD_WAITING);
}

void MainWindow::slotDialogShowMessage_askDownload1(QString text, int a, int b)
{
    Q_UNUSED(b)
    const QString &localpath = text;
    const int answer = execMessage(tr("%1提示").arg(m_productTitle),
                                   tr("文件:") + localpath + tr("的下载被暂停了！\r\n您可以选择继续下载或者重新下载。"),
                                   tr("继续下载"), tr("重新下载"), tr("取消"));
    if ((answer != 0 && answer != 1) || !m_pFileDownloadTable)
        return;
    // Downloading again starts from the first byte: the partial file goes.
    if (answer == 1)
        deleteResultFile(localpath + QStringLiteral(".Bexo_temp"));
    m_pFileDownloadTable->changeMsgStateByLocalPath(localpath, a, DOWNLOAD_WAITING);
}

void MainWindow::slotDialogShowMessage_askDownload2(qint64 id, int a, QString text, int b, int c)
{
    const int fileordir = a;
    const QString &localpath = text;
    const int answer = execMessage(tr("%1提示").arg(m_productTitle),
                                   tr("本地存在文件:") + localpath + tr("\r\n您可以选择覆盖本地文件，或者取消本次下载。"),
                                   tr("覆盖"), tr("取消"));
    if (answer != 0 || !m_pFileDownloadTable)
        return;
    deleteResultFile(localpath);
    FileDownloadMsg_c msg;
    msg.username = m_userName;
    msg.id = id;
    msg.localpath = localpath;
    const int cut = localpath.lastIndexOf(QLatin1Char('\\'));
    msg.filename = cut < 0 ? localpath : localpath.mid(cut + 1);
    msg.type = fileordir == 0 ? 1 : 0;
    msg.farmId = b;
    msg.onoroff = c;
    msg.createtime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    m_pFileDownloadTable->addMsg(msg);
    showTrayBalloon(tr("文件已经加入下载列表，您可以在下载列表中查看下载进度。"));
}

void MainWindow::slotDialogShowMessage_askDownload_batch(int farmid, QList<FileDownloadMsg_c> list)
{
    const int nFileInLocal = farmid;
    const int answer = execMessage(tr("%1提示").arg(m_productTitle),
                                   tr("本次下载文件中，有%1个文件已经在电脑中存在，请选择下列操作：").arg(nFileInLocal),
                                   tr("全部跳过"), tr("全部覆盖"), tr("取消下载"));
    // Closing the box answers its last button: cancel.
    if (answer == 2)
        return;
    emit signalDownload_batch_fromMainWindow(list, answer == 1 ? 1 : 0);
}

// ---- result folders ----

void MainWindow::openResultFolder(const QStringList &segments)
{
    const QString folder = CtrlMainWindow::resultFolderOf(resultSetting(), m_userName, segments);
    if (folder.isEmpty()) {
        CommonFunc::outputLog_Info(QStringLiteral("结果目录名不安全，未打开：") + segments.join(QLatin1Char('/')));
        showMessageNoWait(tr("提示"), tr("无法打开本地目录：订单或项目的名称不能用作文件夹名。"), tr("知道了"));
        return;
    }
    if (!QFileInfo(folder).isDir())
        CommonFunc::createPath(folder);
    if (QFileInfo(folder).isDir()) {
        AddressOpener::openFolder(this, folder);
        return;
    }
    CommonFunc::outputLog_Info(QStringLiteral("结果目录无法创建，未打开：") + folder);
    showMessageNoWait(tr("提示"), tr("无法打开本地目录：%1 无法创建。").arg(folder), tr("知道了"));
}

void MainWindow::slotOpenResultDir()
{
    openResultFolder({});
}

void MainWindow::slotOpenOrderDir(int orderid)
{
    if (m_pOrderTable)
        openResultFolder({m_pOrderTable->getOrder_Online(orderid).TRANS_ID});
}

void MainWindow::slotOpenResultDir_offline(QString projectnum)
{
    openResultFolder({projectnum});
}

void MainWindow::slotOpenOrderDir_offline(int orderid, QString projectnum)
{
    if (m_pOrderTable)
        openResultFolder({projectnum, m_pOrderTable->getOrder_Offline(orderid).TRANS_ID});
}

// ---- download folder ----

void MainWindow::slotDownloadPathChanged(QString oldpath, QString newpath)
{
    // The queued local paths were built from the local form of the folder (an empty setting being
    // the default folder, a Windows form mapped), so both ends are compared in that form.
    const QString from = ResultFolder::localBase(oldpath);
    const QString to = ResultFolder::localBase(newpath);
    if (from.isEmpty() || to.isEmpty() || !m_pFileDownloadTable)
        return;
    auto closed = [](const QString &p) { return p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/'); };
    m_pFileDownloadTable->changeDownloadPath(closed(from), closed(to));
}

// ---- web disk full, project ended ----

void MainWindow::slotSkyDriveFull(QString ordernum)
{
    emit signalSendChangeOrderStateRequest(ordernum);
    execMessage(tr("提示"),
                tr("您的线上网盘已经超过容量，订单") + ordernum
                    + tr("已经被取消。\r\n请联系客服增加容量，或删除部分网盘内容。\r\n待网盘有剩余空间后，再提交订单。"),
                tr("知道了"));
}

void MainWindow::slotProjectIsEnd(QString projectnum)
{
    if (m_pProjectTable)
        m_pProjectTable->setProjectEnd(projectnum);
    if (m_pFileUploadTable)
        m_pFileUploadTable->deleteMsgByProject(projectnum);
    execMessage(tr("提示"), tr("项目") + projectnum + tr("已经结案，该项目的文件上传将被取消。\r\n如有疑问，请联系客服。"),
                tr("知道了"));
}
