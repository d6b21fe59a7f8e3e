#pragma once
// The controller of the online frame preview, on the controllers' thread: opens the preview
// window for a sub-job, asks the farm for its picture, and turns the answer into the picture and
// a dialog that fits it on the screen, or into a text when there is no picture or the ask failed.

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

class SubJobTable;
class TablesProcess;

class CtrlSubJobPreview_online : public QObject
{
    Q_OBJECT
public:
    static constexpr int kWaitWidth = 200;
    static constexpr int kWaitHeight = 100;

    explicit CtrlSubJobPreview_online(QObject *parent = nullptr);

    void setTable(TablesProcess *ptable);
    bool isPictureShown() const { return m_pictureShown; }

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

private:
    void showWaiting();
    void onPicture(const QByteArray &body);
    void onFailure(const QByteArray &body);

    TablesProcess *m_pTablesProcess = nullptr;
    SubJobTable *m_pSubJobTable = nullptr;
    QString m_orderNum;
    qint64 m_jobId = -1;
    qint64 m_subJobId = -1;
    bool m_pictureShown = false;
    QString m_caption;
};
