#pragma once
// The window that tells a customer to ask customer service or regional sales for a new project,
// with a chat link to the customer-service account of the login reply for each. No control of the
// window layout opens it (the project list's "新建项目" button stays hidden).

#include <QWidget>

class QLabel;
class QPushButton;

class FormRequestNewProject : public QWidget
{
    Q_OBJECT
public:
    explicit FormRequestNewProject(QWidget *parent = nullptr);
    void setServiceChatId(const QString &id);
    QString serviceChatId() const;

    // The chat link both buttons open: the chat-link builder's link with "&Site=&Menu=yes"; empty
    // when the builder makes none (no usable prefix, an account that is not digits).
    QString chatLink() const;
    // Sales telephone and e-mail: the settings "SalesTelephone" and "SalesEMail".
    static QString salesTelephone();
    static QString salesEMail();
    QLabel *messageLabel() const { return m_labelMessage; }

public slots:
    void on_m_pushButtonOnlineCustomerServer_clicked();
    void on_m_pushButtonRegionalSales_clicked();

private:
    void openChat();

    QString m_serviceChatId;
    QLabel *label_Explain = nullptr;
    QLabel *label_Telephone = nullptr;
    QLabel *label_EMail = nullptr;
    QLabel *m_labelMessage = nullptr;
    QPushButton *m_pushButtonOnlineCustomerServer = nullptr;
    QPushButton *m_pushButtonRegionalSales = nullptr;
};
