#include "GetFilesFromFolderThread.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString lastSegment(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace

void registerUploadInfoMetaTypes()
{
    qRegisterMetaType<uploadInfo_c>("uploadInfo_c");
    qRegisterMetaType<QList<uploadInfo_c>>("QList<uploadInfo_c>");
}

GetFilesFromFolderThread::GetFilesFromFolderThread(QString folder, QString second, QString third, QObject *parent)
    : JobThread(QString(), parent)
{
    registerUploadInfoMetaTypes();
    setObjectName(QStringLiteral("folder-scan"));
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    m_scanPath = folder;
    m_destination = second;
    m_carried = third;
    m_reportedFolder = second;
    const QFileInfo info(folder);
    if (!folder.isEmpty() && info.isDir())
        m_reportedFolder += QLatin1Char('/') + lastSegment(folder);
}

QList<uploadInfo_c> GetFilesFromFolderThread::scan()
{
    QList<uploadInfo_c> out;
    walk(m_scanPath, m_destination, out);
    return out;
}

void GetFilesFromFolderThread::work()
{
    const QList<uploadInfo_c> list = scan();
    emit signalUploadFiles(list);
    emit signalUploadProjectFiles(m_reportedFolder, list);
}

void GetFilesFromFolderThread::walk(const QString &rawPath, const QString &destination, QList<uploadInfo_c> &out)
{
    QString path = rawPath;
    path.remove(QStringLiteral("file:///"));
    if (path.isEmpty() || m_abort.load(std::memory_order_relaxed))
        return;
    const QFileInfo info(path);
    if (info.isFile())
        out.append(uploadInfo_c{path, destination, m_carried});
    else if (info.isDir())
        walkFolder(path, destination + QLatin1Char('/') + lastSegment(path), out);
}

void GetFilesFromFolderThread::walkFolder(const QString &path, const QString &destination, QList<uploadInfo_c> &out)
{
    // Default listing (no hidden or system entries), name order without regard to case. The
    // listing's own file kinds are used: no entry is looked at twice.
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        if (m_abort.load(std::memory_order_relaxed))
            return;
        if (entry.isDir()) {
            if (!entry.isSymLink())   // never follow a link into another folder
                walkFolder(entry.absoluteFilePath(), destination + QLatin1Char('/') + entry.fileName(), out);
        } else if (entry.isFile()) {
            out.append(uploadInfo_c{entry.absoluteFilePath(), destination, m_carried});
        }
    }
}
