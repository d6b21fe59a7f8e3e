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

namespace {

// Lives on the decoding thread. Answers queued behind a newer one are skipped unread.
class PreviewDecoder : public QObject
{
    Q_OBJECT
public:
    explicit PreviewDecoder(std::shared_ptr<std::atomic<int>> latest)
        : m_latest(std::move(latest))
    {
    }

public slots:
    void decode(int ticket, QByteArray bytes, QSize area)
    {
        if (ticket != m_latest->load())
            return;
        QSize original;
        const QImage picture = previewpicture::decode(bytes, area, &original);
        emit decoded(ticket, picture, original);
    }

signals:
    void decoded(int ticket, QImage picture, QSize original);

private:
    std::shared_ptr<std::atomic<int>> m_latest;
};

} // namespace

SubJobPreviewBase::SubJobPreviewBase(QObject *parent)
    : QObject(parent)
    , m_latestTicket(std::make_shared<std::atomic<int>>(0))
{
    m_decodeThread.setObjectName(QStringLiteral("preview decoding"));
    auto *decoder = new PreviewDecoder(m_latestTicket);
    decoder->moveToThread(&m_decodeThread);
    connect(&m_decodeThread, &QThread::finished, decoder, &QObject::deleteLater);
    connect(this, &SubJobPreviewBase::signalDecode, decoder, &PreviewDecoder::decode, Qt::QueuedConnection);
    connect(decoder, &PreviewDecoder::decoded, this, &SubJobPreviewBase::onDecoded, Qt::QueuedConnection);
    m_decodeThread.start();
}

SubJobPreviewBase::~SubJobPreviewBase()
{
    // Queued answers are skipped; one being decoded is finished first.
    m_latestTicket->store(-1);
    m_decodeThread.quit();
    m_decodeThread.wait();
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
        // A picture still being decoded belongs to the previous sub-job.
        m_latestTicket->store(++m_ticket);
        m_lastBytes.clear();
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
    const Reply_c reply = readReplyHead(data);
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
    const QSize area = previewpicture::screenArea();
    if (!body.isEmpty() && body == m_lastBytes && area == m_lastArea) {
        // A refresh brought the same picture: shown again without decoding it again.
        m_latestTicket->store(++m_ticket);
        showPicture(m_lastPicture, m_lastOriginal);
        return;
    }
    if (body.isEmpty()) {
        m_latestTicket->store(++m_ticket);
        showPicture(QImage(), QSize());
        return;
    }
    m_latestTicket->store(++m_ticket);
    // The frame's bytes go with this call: the decoding thread and the cache keep a copy of their own.
    const QByteArray bytes(body.constData(), body.size());
    emit signalDecode(m_ticket, bytes, area);
    m_lastBytes = bytes;
    m_lastArea = area;
    m_lastPicture = QImage();
    m_lastOriginal = QSize();
}

void SubJobPreviewBase::onDecoded(int ticket, QImage picture, QSize original)
{
    if (ticket != m_ticket)
        return;
    ++m_decodes;
    m_lastPicture = picture;
    m_lastOriginal = original;
    showPicture(picture, original);
}

void SubJobPreviewBase::showPicture(const QImage &picture, const QSize &original)
{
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
    // The dialog fits the picture as it is; the window shows it at the decoded size.
    const QSize dialog = previewpicture::dialogSize(original.isValid() ? original : picture.size(), area);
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

#include "SubJobPreviewBase.moc"
