#pragma once
// The controller of the cancellation reasons dialog, on the controllers' thread. It carries the whole surface that the
// factory wires; what each slot does comes with its screen (until then a slot changes nothing).

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class TablesProcess;

class CtrlCancelReason : public QObject
{
    Q_OBJECT
public:
    explicit CtrlCancelReason(QObject *parent = nullptr);


public slots:
    void slotSendCancelReason(QString selectedIds, QString reason, bool isNeverAsk, QString ordernum, qint64 subjobid, qint64 jobid);
    void slotHideCancelReasonDlg();

signals:
    void signalSaveJobCancelReason(QString selectIds, QString reason, bool isNeverAsk, QString ordernum, qint64 subjobid, qint64 jobid);
    void signalHideCancelReasonDlgRequest();
};
