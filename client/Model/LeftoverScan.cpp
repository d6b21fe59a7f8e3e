/*
 * Lists a folder tree's files on a separate thread, emits them in one signal, then deletes itself.
 */
#include "LeftoverScan.h"

#include <QDirIterator>

LeftoverScan::LeftoverScan(const QString &folder, QObject *parent)
    : QThread(parent)
    , m_folder(folder)
{
    setObjectName(QStringLiteral("LeftoverScan"));
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

QStringList LeftoverScan::scan(const QString &folder)
{
    QStringList files;
    if (folder.isEmpty())
        return files;
    // Symbolic links are neither listed nor followed, so the walk stays below the folder.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

void LeftoverScan::run()
{
    // Emitted for an empty list too, so the receiver can still finish its clean-up.
    emit signalUploadFiles(scan(m_folder));
}
