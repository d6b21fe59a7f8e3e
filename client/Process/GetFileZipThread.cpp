#include "GetFileZipThread.h"

#include "CommonFunc.h"
#include "Platform.h"
#include "UploadFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>

namespace {

QMutex g_overrideMutex;
QString g_archiverOverride;
bool g_overrideSet = false;
std::atomic_int g_timeoutMs{60 * 60 * 1000};

// Exit codes as a blocking QProcess::execute gives them.
constexpr int kNotStarted = -2;
constexpr int kCrashed = -1;

} // namespace

GetFileZipThread::GetFileZipThread(FileUploadMsg_c msg, int mode, QObject *parent)
    : QThread(parent), m_msg(std::move(msg)), m_mode(mode)
{
    registerTransferRecordMetaTypes();
    setObjectName(QStringLiteral("zip-") + QString::number(m_msg.uploadFileId));
}

void GetFileZipThread::setArchiverOverride(const QString &program)
{
    QMutexLocker lock(&g_overrideMutex);
    g_archiverOverride = program;
    g_overrideSet = !program.isEmpty();
}

void GetFileZipThread::setArchiverTimeoutMs(int ms)
{
    g_timeoutMs.store(ms > 0 ? ms : 60 * 60 * 1000);
}

QString GetFileZipThread::archiverProgram()
{
    {
        QMutexLocker lock(&g_overrideMutex);
        if (g_overrideSet)
            return g_archiverOverride;
    }
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/7za");
    const QFileInfo info(beside);
    if (info.isFile() && info.isExecutable())
        return beside;
    return QStandardPaths::findExecutable(QStringLiteral("7za"));
}

QString GetFileZipThread::uploadZipFolder()
{
    // The same folder the upload queue prunes at login.
    return QDir::cleanPath(UploadFolders::uploadZipRoot());
}

QString GetFileZipThread::zipPathFor(int farmId, qint64 uploadFileId)
{
    return uploadZipFolder() + QLatin1Char('/') + QString::number(farmId) + QLatin1Char('/')
           + QString::number(uploadFileId) + QStringLiteral(".zip");
}

void GetFileZipThread::run()
{
    const int result = pack();
    emit signalGetFileZip(m_msg, result);
}

int GetFileZipThread::pack()
{
    Q_UNUSED(m_mode)
    const QString source = QDir::toNativeSeparators(m_msg.localpath);
    const QString fileName = QFileInfo(source).fileName();
    const QString zipPath = QDir::toNativeSeparators(m_msg.zipPath);
    const QString tempArchive = zipPath + QStringLiteral(".temp.zip");
    const QString entryName = QString::number(m_msg.uploadFileId);

    const QFileInfo sourceInfo(source);
    if (source.isEmpty() || !sourceInfo.isFile())
        return 10;

    // A temporary archive left by a broken run would gain a second entry: start afresh.
    if (QFile::exists(tempArchive))
        QFile::remove(tempArchive);
    QDir().mkpath(QFileInfo(zipPath).absolutePath());

    // "--" ends the switches, so names beginning with "@" or "-" are taken as names.
    int result = runArchiver({QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-mx=1"),
                              QStringLiteral("--"), tempArchive, source});
    if (result != 0) {
        result += 200000;
    } else {
        result = runArchiver({QStringLiteral("rn"), QStringLiteral("--"), tempArchive, fileName, entryName});
    }

    if (result == 0) {
        if (!QFile::exists(tempArchive))
            result = 210000;
        else
            result = QFile::rename(tempArchive, zipPath) ? 0 : 230000;
    } else {
        result += 220000;
    }

    if (QFile::exists(tempArchive))
        QFile::remove(tempArchive);
    if (result != 0)
        CommonFunc::outputLog_Info(QStringLiteral("压缩失败 fileid=") + entryName
                                   + QStringLiteral(" result=") + QString::number(result));
    return result;
}

int GetFileZipThread::runArchiver(const QStringList &arguments)
{
    const QString program = archiverProgram();
    if (program.isEmpty())
        return kNotStarted;

    QProcess process;   // separate arguments, never a shell
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(30000))
        return kNotStarted;

    QElapsedTimer clock;
    clock.start();
    const int limit = g_timeoutMs.load();
    while (!process.waitForFinished(500)) {
        process.readAll();   // keep the pipe drained
        if (process.state() == QProcess::NotRunning)
            break;
        if (m_abort.load() || clock.elapsed() > limit) {
            process.kill();
            process.waitForFinished(5000);
            return kCrashed;
        }
    }
    process.readAll();
    if (process.exitStatus() != QProcess::NormalExit)
        return kCrashed;
    return process.exitCode();
}
