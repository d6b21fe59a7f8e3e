#pragma once
// The sub-job panel of the offline job list. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>
#include "OrderRecords.h"

class FormSubJobList_offline : public QWidget
{
    Q_OBJECT
public:
    explicit FormSubJobList_offline(QWidget *parent = nullptr);
    void setInfoText(const QString & /*text*/) {}

public slots:
    // Joined by the controllers' table; the built screen gives them their work.
    void slotRecvData(QList<RecvOrderSubJob_c> /*list*/, qint64 /*total*/, int /*page*/, int /*pagesize*/, bool /*ok*/, QString /*ordernum*/, QString /*projectnum*/, bool /*refresh*/) {}
    void slotRecvData_SubJobListInfo(QString /*info*/) {}
    void slotRecvUpdateSubJobListRequest(QString /*ordernum*/, QString /*projectnum*/, bool /*refresh*/) {}
    void slotUpdatePage() {}

signals:
    void signalGetSubJobList(QString orderNum, int page, int pagesize, QString column, QString desc);
    void signalCancel(QString ordernum, qint64 jobid, qint64 subjobid, QString detail);
    void signalPreview(QString ordernum, qint64 jobid, qint64 subjobid);
    void signalReturnToMyTask(QString mySortColumn, QString mySortDesc);
    void signalRerenderManual(QString projectnum, QString ordernum);
};
