#pragma once
// The render queue arrangement. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>
#include "OrderRecords.h"

class FormTaskArrangement : public QWidget
{
    Q_OBJECT
public:
    explicit FormTaskArrangement(QWidget *parent = nullptr);

signals:
    void signalGetRendingOrder(QString projectnum, int flag, int page, int pagesize);
    void signalTaskArrange(qint64 jobIdTo, QString ids, bool isMoveAfter);

public slots:
    void slotRecvRendingOrderData(QList<RendingOrderMsg_c> list, int total, int page, QString projectnum);
};
