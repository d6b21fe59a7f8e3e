#pragma once
// The render queue arrangement. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>
#include "OrderRecords.h"

class FormTaskArrangement : public QWidget
{
    Q_OBJECT
public:
    explicit FormTaskArrangement(QWidget *parent = nullptr);

    // The parameters of the latest rendering-queue request, kept for a reload.
    struct Request_c
    {
        QString projectId;
        int renderFlag = 0;
        int page = 1;
        int pageSize = 10;
    };
    void setLastRequest(const Request_c &request) { m_lastRequest = request; }
    Request_c lastRequest() const { return m_lastRequest; }

signals:
    void signalGetRendingOrder(QString projectnum, int flag, int page, int pagesize);
    void signalTaskArrange(qint64 jobIdTo, QString ids, bool isMoveAfter);

public slots:
    void slotRecvRendingOrderData(QList<RendingOrderMsg_c> list, int total, int page, QString projectnum);

private:
    Request_c m_lastRequest;
};
