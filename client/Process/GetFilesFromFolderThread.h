#pragma once
// One-shot thread that lists every file under a local path, depth first in name order, each with
// the web-disk folder it belongs in (destination folder, then the folders from the scanned one
// down, the scanned folder's own name included). Symbolic links to folders are never followed, so
// a link loop cannot make the walk endless; a link to a file counts only when its target lies
// inside the scanned folder, and the others are reported (signalLinksLeftOut) rather than listed.

#include "UploadInfo_c.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include "WorkerThread.h"

#include <atomic>

class GetFilesFromFolderThread : public JobThread
{
    Q_OBJECT

public:
    GetFilesFromFolderThread(QString folder, QString second, QString third, QObject *parent = nullptr);
    // Stops and waits here, while the members work() reads are still there: the base would be
    // too late. One bound, past which the process ends: an owner hands a running thread to
    // JobThread::stopOrLeave instead of deleting it.
    ~GetFilesFromFolderThread() override;

    QString scanPath() const { return m_scanPath; }
    QString reportedFolder() const { return m_reportedFolder; }

    // The walk itself, on the calling thread (work() calls it; tests may too).
    QList<uploadInfo_c> scan();
    // The links of the last scan whose targets lie outside the scanned folder, as found.
    QStringList outsideLinks() const { return m_outsideLinks; }

signals:
    // Before the result, only when the scan left links out: the reported folder and the links.
    void signalLinksLeftOut(QString uploaddir, QStringList links);
    void signalUploadFiles(QList<uploadInfo_c> list);
    void signalUploadProjectFiles(QString uploaddir, QList<uploadInfo_c> list);

protected:
    void work() override;

private:
    void walk(const QString &path, const QString &destination, QList<uploadInfo_c> &out);
    void walkFolder(const QString &path, const QString &destination, QList<uploadInfo_c> &out);

    QString m_scanPath;
    QString m_destination;
    QString m_carried;
    QString m_reportedFolder;
    QByteArray m_root;   // the scanned folder's real path
    QStringList m_outsideLinks;
};
