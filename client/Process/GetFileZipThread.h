#pragma once
// One-shot thread that packs one upload file into a zip archive of one entry, named by the
// upload-file id, with the 7-Zip command-line program, and reports one result code:
//   0                 the archive is at the record's zipPath
//   10                the local file does not exist (the archiver is not run)
//   420000 + e        adding the file ended with exit code e (-2 not started, -1 crashed / timed out)
//   220000 + e        renaming the entry ended with exit code e
//   210000            both calls succeeded but the temporary archive is missing
//   230000            the temporary archive could not be renamed to zipPath
// The partial temporary archive never stays behind.

#include "TransferRecords.h"

#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

class GetFileZipThread : public QThread
{
    Q_OBJECT

public:
    GetFileZipThread(FileUploadMsg_c msg, int mode, QObject *parent);

    // The archiver: "7za" next to the program, else the one on PATH; empty when neither exists.
    static QString archiverProgram();
    // Tests point this at another program (or a missing one); empty restores the search.
    static void setArchiverOverride(const QString &program);
    // How long one archiver call may run before it is killed (default one hour).
    static void setArchiverTimeoutMs(int ms);

    // The folder of packed uploads and one archive's path in it:
    // <AppData>/Korvane/uploadZip/<farm id>/<upload-file id>.zip.
    static QString uploadZipFolder();
    static QString zipPathFor(int farmId, qint64 uploadFileId);

    void requestAbort() { m_abort.store(true); }

signals:
    void signalGetFileZip(FileUploadMsg_c msg, int result);

protected:
    void run() override;

private:
    int pack();
    int runArchiver(const QStringList &arguments);

    FileUploadMsg_c m_msg;
    int m_mode;
    std::atomic_bool m_abort{false};
};
