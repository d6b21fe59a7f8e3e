#pragma once
// The search panel of a project's job list. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>
#include "WebDiskRecords.h"

class FormSearchOfflineOrders : public QWidget
{
    Q_OBJECT
public:
    explicit FormSearchOfflineOrders(QWidget *parent = nullptr);

signals:
    void signalSearchOrderList(QString a, QString b, QString c, QString d, QString e, int f);

public slots:
    void slotGetProjectBatch(QList<RecvProjectBatch_c> list, bool ok);
};
