#pragma once
// The controller of the online frame preview, on the controllers' thread. It carries the whole surface that the
// factory wires; what each slot does comes with its screen (until then a slot changes nothing).

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QPixmap>

class TablesProcess;

class CtrlSubJobPreview_online : public QObject
{
    Q_OBJECT
public:
    explicit CtrlSubJobPreview_online(QObject *parent = nullptr);

    void setTable(TablesProcess *ptable) { m_pTablesProcess = ptable; }

public slots:
    void slotRecvPreviewData(QByteArray data);
    void slotGetPreview_fromSubJobList(QString ordernum, qint64 jobid, qint64 subjobid);
    void slotGetPreview_fromPreview();

signals:
    void signalSendPreview(QString ordernum, qint64 jobid, qint64 subjobid);
    void signalShowDialogCenter();
    void signalMoveDialogToCenter(int screenWidth, int screenHeight, int dialogWidth, int dialogHeight);
    void signalSetPic(QPixmap pic);
    void signalSetPic(QString msg);
    void signalSetBtn(QString msg);
    void signalSetName(QString name);

private:
    TablesProcess *m_pTablesProcess = nullptr;
};
