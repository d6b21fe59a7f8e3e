#include "GetFilesFromFolderThread.h"

#include "ServerPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace {

QString lastSegment(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

struct FolderEntry
{
    QString name;
    QString key;   // the name in lower case: the listing's order
    bool folder;
};

// The real path of an existing path (links resolved), or empty.
QByteArray realPathOf(const QByteArray &native)
{
    char buffer[PATH_MAX];
    return ::realpath(native.constData(), buffer) ? QByteArray(buffer) : QByteArray();
}

// One folder's entries (native: the folder's path ending in "/") as the default listing gives them (no hidden entries, no sockets, pipes or
// devices, no broken links), in name order without regard to case. The kinds come from the
// folder itself; only a link or an entry of unknown kind is looked at, so a large tree is read
// at the pace of the directory reads. A link to a file counts as the file only while its target
// lies inside the scanned folder (root, a real path): a folder unpacked from someone else's
// archive must not upload the user's own files; such links are named in *outside.
bool listFolder(const QByteArray &native, const QByteArray &root, std::vector<FolderEntry> &out, QStringList *outside)
{
    DIR *dir = ::opendir(native.constData());
    if (!dir)
        return false;
    while (const dirent *e = ::readdir(dir)) {
        if (e->d_name[0] == '.')   // hidden, and "." and ".."
            continue;
        bool folder = e->d_type == DT_DIR;
        bool file = e->d_type == DT_REG;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            const QByteArray full = native + e->d_name;   // native ends with "/"
            struct stat st {};
            bool link = e->d_type == DT_LNK;
            if (!link) {
                if (::lstat(full.constData(), &st) != 0)
                    continue;
                link = S_ISLNK(st.st_mode);
                folder = S_ISDIR(st.st_mode);
                file = S_ISREG(st.st_mode);
            }
            // A link to a folder is never followed.
            if (link) {
                file = ::stat(full.constData(), &st) == 0 && S_ISREG(st.st_mode);
                if (file) {
                    const QByteArray target = realPathOf(full);
                    if (root.isEmpty() || target.isEmpty()
                        || !platform::isPathInside(target.toStdString(), root.toStdString())) {
                        outside->append(QFile::decodeName(full));
                        file = false;
                    }
                }
            }
        }
        if (folder || file) {
            const QString name = QFile::decodeName(e->d_name);
            out.push_back({name, name.toLower(), folder});
        }
    }
    ::closedir(dir);
    std::stable_sort(out.begin(), out.end(), [](const FolderEntry &a, const FolderEntry &b) { return a.key < b.key; });
    return true;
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

GetFilesFromFolderThread::~GetFilesFromFolderThread()
{
    stopOrEndProcess();
}

QList<uploadInfo_c> GetFilesFromFolderThread::scan()
{
    QList<uploadInfo_c> out;
    m_outsideLinks.clear();
    walk(m_scanPath, m_destination, out);
    return out;
}

void GetFilesFromFolderThread::work()
{
    const QList<uploadInfo_c> list = scan();
    if (!m_outsideLinks.isEmpty())
        emit signalLinksLeftOut(m_reportedFolder, m_outsideLinks);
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
    else if (info.isDir()) {
        m_root = realPathOf(QFile::encodeName(info.absoluteFilePath()));
        walkFolder(path, destination + QLatin1Char('/') + lastSegment(path), out);
    }
}

void GetFilesFromFolderThread::walkFolder(const QString &path, const QString &destination, QList<uploadInfo_c> &out)
{
    // Default listing (no hidden or system entries), name order without regard to case.
    QString base = QFileInfo(path).absoluteFilePath();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    std::vector<FolderEntry> entries;
    if (!listFolder(QFile::encodeName(base), m_root, entries, &m_outsideLinks))
        return;
    for (const FolderEntry &entry : entries) {
        if (m_abort.load(std::memory_order_relaxed))
            return;
        if (entry.folder)
            walkFolder(base + entry.name, destination + QLatin1Char('/') + entry.name, out);
        else
            out.append(uploadInfo_c{base + entry.name, destination, m_carried});
    }
}
