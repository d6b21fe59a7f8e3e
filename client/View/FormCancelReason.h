#pragma once
// The reasons a customer gives for cancelling. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>
#include "OrderRecords.h"

class FormCancelReason : public QWidget
{
    Q_OBJECT
public:
    explicit FormCancelReason(QWidget *parent = nullptr);
    void resetReasons();

public slots:
    // Joined by the controllers' table; the built screen gives them their work.
    void slotRecvJobCancelReasonData(QList<CancelReason_c> /*reasons*/, QString /*ordernum*/, qint64 /*subjobid*/, qint64 /*jobid*/) {}

signals:
    void signalSendSaveSelectedReasons(QString selectedIds, QString reason, bool isNeverAsk, QString ordernum, qint64 subjobid, qint64 jobid);
    void signalHideCancelReasonDlg();
};
