#pragma once
// What cancelling a job or sub-job costs. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>

class FormCancelOrderCharge : public QWidget
{
    Q_OBJECT
public:
    explicit FormCancelOrderCharge(QWidget *parent = nullptr);
    void setServiceChatId(const QString &id);
    QString serviceChatId() const;

public slots:
    // Joined by the controllers' table; the built screen gives them their work.
    void slotRecvData_JobCancelCharge(float /*cost*/, float /*balance*/, QString /*ordernum*/, QString /*detail*/, qint64 /*jobid*/, qint64 /*subjobid*/) {}

signals:
    void signalChangeOrderState(QString ordernum);
    void signalCancel(QString ordernum, qint64 jobid, qint64 subjobid, QString detail);
    void signalStopTimer();
    void signalHideJobCancelChargeDlg();
    void signalHideSubJobCancelChargeDlg();

private:
    QString m_serviceChatId;
};
