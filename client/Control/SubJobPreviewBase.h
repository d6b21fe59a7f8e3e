#pragma once
// What the online and the project frame previews share, on the controllers' thread: opens the
// preview window for a sub-job, asks the farm for its picture, and turns the answer into the picture
// and a dialog that fits it on the screen, or into a text when there is no picture or the ask
// failed. Each preview gives its command, its latest request's number and its sub-job list.

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

#include "OrderRecords.h"
#include "Protocol.h"

class SubJobTable;
class TablesProcess;

class SubJobPreviewBase : public QObject
{
    Q_OBJECT
public:
    static constexpr int kWaitWidth = 200;
    static constexpr int kWaitHeight = 100;

    explicit SubJobPreviewBase(QObject *parent = nullptr);
    ~SubJobPreviewBase() override;

    void setTable(TablesProcess *ptable);
    bool isPictureShown() const { return m_pictureShown; }
    // Pictures decoded so far (the same bytes again are not decoded twice).
    int decodeCount() const { return m_decodes; }

public slots:
    void slotRecvPreviewData(QByteArray data);
    void slotGetPreview_fromSubJobList(QString ordernum, qint64 jobid, qint64 subjobid);
    void slotGetPreview_fromPreview();

signals:
    void signalSendPreview(QString ordernum, qint64 jobid, qint64 subjobid);
    void signalShowDialogCenter();
    void signalMoveDialogToCenter(int screenWidth, int screenHeight, int dialogWidth, int dialogHeight);
    // The decoded picture; the window makes its pixmap on the GUI thread.
    void signalSetPic(QImage pic);
    void signalSetPic(QString msg);
    void signalSetBtn(QString msg);
    void signalSetName(QString name);
    // To the decoding thread: the bytes of one answer and the area it is shown on.
    void signalDecode(int ticket, QByteArray bytes, QSize area);

protected:
    // The reply command of this preview, the number of its latest request, and a sub-job of its list.
    virtual proto::Command_c previewCommand() const = 0;
    virtual int latestPreviewSn() const = 0;
    virtual RecvOrderSubJob_c subJobOf(qint64 subJobId) const = 0;

    SubJobTable *subJobTable() const { return m_pSubJobTable; }

private:
    void showWaiting();
    void onPicture(const QByteArray &body);
    void onDecoded(int ticket, QImage picture, QSize original);
    void showPicture(const QImage &picture, const QSize &original);
    void onFailure(const QByteArray &body);

    TablesProcess *m_pTablesProcess = nullptr;
    SubJobTable *m_pSubJobTable = nullptr;
    QString m_orderNum;
    qint64 m_jobId = -1;
    qint64 m_subJobId = -1;
    bool m_pictureShown = false;
    QString m_caption;
    // Decoding runs on a thread of its own, never on the controllers' one. A ticket names the
    // latest answer handed over; a result for an older ticket, or one that arrives after another
    // sub-job was asked for, is dropped.
    QThread m_decodeThread;
    std::shared_ptr<std::atomic<int>> m_latestTicket;
    int m_ticket = 0;
    int m_decodes = 0;
    QByteArray m_lastBytes;  // the bytes of the picture last shown, with what they became
    QSize m_lastArea;
    QImage m_lastPicture;
    QSize m_lastOriginal;
};
