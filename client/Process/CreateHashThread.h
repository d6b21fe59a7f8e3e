#pragma once
// The thread of the background hasher: creates CalulateFileHash inside itself and runs its loop.

#include <QThread>

class CalulateFileHash;
class TablesProcess;

class CreateHashThread : public QThread
{
    Q_OBJECT

public:
    CreateHashThread(TablesProcess *tables, QObject *parent = nullptr);
    ~CreateHashThread() override;

    CalulateFileHash *worker() const { return m_worker; }

signals:
    void signalHasherReady(CalulateFileHash *worker);

protected:
    void run() override;

private:
    TablesProcess *m_tables;
    CalulateFileHash *m_worker = nullptr;
};
