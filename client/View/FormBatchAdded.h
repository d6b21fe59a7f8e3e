#pragma once
// A project's batches. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>
#include "SendRecords.h"
#include "WebDiskRecords.h"

class FormBatchAdded : public QWidget
{
    Q_OBJECT
public:
    explicit FormBatchAdded(QWidget *parent = nullptr);

signals:
    void signalSendProjectChangeData(QList<ProjectBatch_c> list);
    void signalHideAddBatchDlg();

public slots:
    void slotGetProjectBatch(QList<RecvProjectBatch_c> list, bool ok, QString projectnum);
};
