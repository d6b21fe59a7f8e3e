#pragma once
// The thread on which the store and every table model live: their timers fire here and queued
// calls to their slots run here.

#include <QThread>

class DataBase;
class TablesProcess;

class CreateDataBaseThread : public QThread
{
    Q_OBJECT

public:
    explicit CreateDataBaseThread(QObject *parent = nullptr);

signals:
    void signalGetDataBase(DataBase *, TablesProcess *);

protected:
    void run() override;

private:
    DataBase *m_pDataBase = nullptr;
    TablesProcess *m_pTablesProcess = nullptr;
    QObject *m_pParent;
};
