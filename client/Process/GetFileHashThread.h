#pragma once
// One job of the file-worker pool that hashes one whole file (SHA-1, 40 lower-case hex characters) and hands the
// record back with the digest in its hash field.
//   upload record:   its localpath (the local file itself, not the packed one)
//   download record: its localpath + ".Bexo_temp" (the file the download worker wrote)
// A file that is missing or unreadable is an error, never the digest of empty input: the record
// then comes back with an empty hash field (40 zero bytes) and errorString() says why.

#include "TransferRecords.h"

#include <QString>
#include "FileJob.h"

#include <atomic>

class GetFileHashThread : public FileJob
{
    Q_OBJECT

public:
    GetFileHashThread(FileUploadMsg_c msg, QObject *parent);
    GetFileHashThread(FileDownloadMsg_c msg, QObject *parent);
    ~GetFileHashThread() override;

    int kind() const { return m_kind; }          // 0 upload, 1 download
    QString hashedPath() const;                  // the file this thread reads
    QString errorString() const { return m_error; }   // read after the signal


signals:
    void signalGetFileHash(FileUploadMsg_c msg);
    void signalGetFileHash(FileDownloadMsg_c msg);

protected:
    void work() override;

private:
    int m_kind;
    FileUploadMsg_c m_upload;
    FileDownloadMsg_c m_download;
    QString m_error;
};
