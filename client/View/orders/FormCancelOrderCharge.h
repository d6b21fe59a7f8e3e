#pragma once
// The cancellation charge notice: what cancelling an order (or one sub-job) is estimated to cost,
// the two cancellation rules with the customer-service chat link, and confirm / keep rendering.
// The main window owns two instances; each keeps its role for its whole life.

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

class FormCancelOrderCharge : public QWidget
{
    Q_OBJECT
public:
    enum class Role { Job, SubJob };

    explicit FormCancelOrderCharge(QWidget *parent = nullptr, Role role = Role::Job);

    void setServiceChatId(const QString &chatId);
    QString serviceChatId() const { return m_serviceChatId; }
    void setChargeText(const QString &unitPriceText, const QString &orderName, const QString &costText);
    Role role() const { return m_role; }

    // Money as the notice writes it: two fixed decimals.
    static QString moneyText(double value);

public slots:
    void slotRecvData_JobCancelCharge(double cost, double coreUnitPrice, QString orderName, QString orderNum,
                                      qint64 subjobid, qint64 jobid);
    void on_m_pushButtonOK_clicked();
    void on_m_pushButtonContinue_clicked();
    void openUrl(QString link);

signals:
    void signalChangeOrderState(QString ordernum);
    void signalCancel(QString ordernum, qint64 jobid, qint64 subjobid, QString detail);
    void signalStopTimer();
    void signalHideJobCancelChargeDlg();
    void signalHideSubJobCancelChargeDlg();

private:
    void setupUi();

    Role m_role;
    QString m_orderNum;
    QString m_serviceChatId;
    qint64 m_subJobId = -1;
    qint64 m_jobId = -1;
    QLabel *m_labelTaskName = nullptr;
    QLabel *m_labelPrice = nullptr;
    QLabel *m_labelPricePerUnit = nullptr;
    QLabel *m_labelContactService = nullptr;
    QPushButton *m_pushButtonOK = nullptr;
    QPushButton *m_pushButtonContinue = nullptr;
};
