#pragma once
// The controller of the cancellation-reason page, on the controllers' thread: it passes the chosen
// reasons to the request builder (1/194) and the page's wish to be hidden to the main window.

#include <QObject>
#include <QString>

class CtrlCancelReason : public QObject
{
    Q_OBJECT
public:
    explicit CtrlCancelReason(QObject *parent = nullptr);

public slots:
    void slotSendCancelReason(QString selectedIds, QString reason, bool isNeverAsk, QString ordernum, qint64 subjobid,
                              qint64 jobid);
    void slotHideCancelReasonDlg();

signals:
    void signalSaveJobCancelReason(QString selectIds, QString reason, bool isNeverAsk, QString ordernum, qint64 subjobid,
                                   qint64 jobid);
    void signalHideCancelReasonDlgRequest();
};
