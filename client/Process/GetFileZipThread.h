#pragma once
// One job of the file-worker pool that packs one upload file into a zip archive of one entry, named by the
// upload-file id, with the built-in zip writer, and reports one result code:
//   0                 the archive is at the record's zipPath
//   10                the local file does not exist (nothing is written)
//   420000 + e        writing the archive failed with the writer's code e (ZipWriter::Result:
//                     1 source unreadable, 2 archive unwritable, 3 no memory, -1 aborted)
//   210000            the writer succeeded but the temporary archive is missing
//   230000            the temporary archive could not be renamed to zipPath
// (220000 + e, a failed rename inside the archive, belonged to the external archiver: the writer
// names the entry itself.) The partial temporary archive never stays behind.

#include "TransferRecords.h"

#include <QString>
#include "FileJob.h"

#include <atomic>

class GetFileZipThread : public FileJob
{
    Q_OBJECT

public:
    GetFileZipThread(FileUploadMsg_c msg, int mode, QObject *parent);
    ~GetFileZipThread() override;

    // The folder of packed uploads and one archive's path in it:
    // <AppData>/Korvane/uploadZip/<farm id>/<upload-file id>.zip.
    static QString uploadZipFolder();
    static QString zipPathFor(int farmId, qint64 uploadFileId);


signals:
    void signalGetFileZip(FileUploadMsg_c msg, int result);

protected:
    void work() override;

private:
    int pack();

    FileUploadMsg_c m_msg;
    int m_mode;
};
