// The preview of one sub-job:
//
//   (other sub-job) --ask--> waiting: "正在刷新……", 200 x 100 --picture--> shown: picture, fitted size
//        ^                      |  ^                                  |    |
//        |       no picture /   |  | ask again (no picture yet)       |    | ask again: picture stays
//        |       undecodable    v  |                                  |    v   until the answer
//        +-------------------- text: "当前没有可供预览的图片…" <----------+  shown
//   A failed answer only writes "刷新（detail）" on the button; a late answer is dropped by its number.

#include "SubJobPreviewBase.h"

#include "PlainText.h"
#include "PreviewPicture.h"
#include "ReplyReader.h"
#include "SubJobTable.h"
#include "TablesProcess.h"

SubJobPreviewBase::SubJobPreviewBase(QObject *parent)
    : QObject(parent)
{
}

void SubJobPreviewBase::setTable(TablesProcess *ptable)
{
    m_pTablesProcess = ptable;
    m_pSubJobTable = ptable ? ptable->getSubJobTable() : nullptr;
}

void SubJobPreviewBase::showWaiting()
{
    emit signalSetPic(tr("正在刷新……"));
    const QSize area = previewpicture::screenArea();
    emit signalMoveDialogToCenter(area.width(), area.height(), kWaitWidth, kWaitHeight);
}

void SubJobPreviewBase::slotGetPreview_fromSubJobList(QString ordernum, qint64 jobid, qint64 subjobid)
{
    emit signalShowDialogCenter();
    emit signalSetBtn(tr("刷新"));
    if (subjobid != m_subJobId || ordernum != m_orderNum || jobid != m_jobId) {
        m_pictureShown = false;
        m_orderNum = ordernum;
        m_jobId = jobid;
        m_subJobId = subjobid;
        const RecvOrderSubJob_c subJob = subJobOf(subjobid);
        m_caption = tr("%1 第%2帧").arg(subJob.camera).arg(subJob.frame_from);
        emit signalSetName(m_caption);
        showWaiting();
    } else if (!m_pictureShown) {
        showWaiting();
    }
    emit signalSendPreview(ordernum, jobid, subjobid);
}

void SubJobPreviewBase::slotGetPreview_fromPreview()
{
    emit signalSendPreview(m_orderNum, m_jobId, m_subJobId);
}

void SubJobPreviewBase::slotRecvPreviewData(QByteArray data)
{
    const Reply_c reply = readReply(data);
    const proto::Command_c command = previewCommand();
    if (!reply.ok || reply.module() != command.module || reply.cmd() != command.cmd || !m_pSubJobTable)
        return;
    // Only the answer to the latest preview request: a late one never replaces a newer picture.
    if (reply.sn() != latestPreviewSn())
        return;
    if (reply.state() == 0)
        onPicture(reply.body);
    else
        onFailure(reply.body);
}

void SubJobPreviewBase::onPicture(const QByteArray &body)
{
    const QImage picture = previewpicture::decode(body);
    emit signalSetName(m_caption);
    if (picture.isNull()) {
        // No frame yet, or bytes that are no picture we may show: the window says so.
        m_pictureShown = false;
        emit signalSetPic(tr("当前没有可供预览的图片，请稍后再试！"));
        emit signalSetBtn(tr("刷新"));
        return;
    }
    m_pictureShown = true;
    emit signalSetPic(picture);
    const QSize area = previewpicture::screenArea();
    const QSize dialog = previewpicture::dialogSize(picture.size(), area);
    emit signalMoveDialogToCenter(area.width(), area.height(), dialog.width(), dialog.height());
    emit signalSetBtn(tr("刷新"));
}

void SubJobPreviewBase::onFailure(const QByteArray &body)
{
    const ReplyBody_c json = readReplyBody(body);
    if (!json.isObject || !json.object.value(QStringLiteral("detail")).isString())
        return;
    const QString detail = replyfield::stringOf(json.object, "detail");
    emit signalSetBtn(tr("刷新（") + plainTextFor(PlainTextPlace::Button, detail) + tr("）"));
}
