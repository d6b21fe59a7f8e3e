#pragma once
// Submitting a 3ds Max job into a project. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>
#include "WebDiskRecords.h"

class FormCreateProjectJob : public QWidget
{
    Q_OBJECT
public:
    explicit FormCreateProjectJob(QWidget *parent = nullptr);

signals:
    void signalGetSelectFileDialog(QString projectnum);
    void signalGetSelectFolderDialog(QString projectnum);
    void signalCommitNewJob(int a, QString b, int c, QString d, qint64 e, QString f, int g, QString h, int i, QString j, int k, QString l);
    void signalCommitBatchNewJob(QString a, int b, QString c, QString d, int e, QString f);
    void signalCancel();
    void signalResizeWindow(int width, int height);
    void signalShowBatchWindow(QString projectnum);

public slots:
    void slotGetProjectBatch(QList<RecvProjectBatch_c> list, bool ok);
};
