#pragma once
// The sub-job panel of the online order list. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>
#include "OrderRecords.h"

class FormSubJobList_online : public QWidget
{
    Q_OBJECT
public:
    explicit FormSubJobList_online(QWidget *parent = nullptr);

public slots:
    // Joined by the controllers' table; the built screen gives them their work.
    void slotRecvData(QList<RecvOrderSubJob_c> /*list*/, qint64 /*total*/, int /*page*/, int /*pagesize*/, bool /*ok*/, QString /*ordernum*/) {}
    void slotRecvData_SubJobListInfo(QString /*info*/) {}
    void slotRecvData_CancelSubJob(bool /*ok*/, QString /*detail*/) {}

signals:
    void signalGetSubJobList(QString orderNum, int page, int pagesize, QString column, QString desc);
    void signalGetSubJobCancelCharge(QString ordernum, qint64 subjobid);
    void signalPreview(QString ordernum, qint64 jobid, qint64 subjobid);
};
