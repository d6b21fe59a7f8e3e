#pragma once
// A one-shot walk of one folder in a thread of its own, for the clean-up of leftover upload
// files: reports the paths of every regular file below the folder (symbolic links are neither
// followed nor reported), then ends and deletes itself.

#include <QStringList>
#include <QThread>

class LeftoverScan : public QThread
{
    Q_OBJECT

public:
    explicit LeftoverScan(const QString &folder, QObject *parent = nullptr);

    // The walk itself, usable without the thread.
    static QStringList scan(const QString &folder);

signals:
    void signalUploadFiles(QStringList list);

protected:
    void run() override;

private:
    QString m_folder;
};
