#pragma once
// One file found by a folder scan: its local path, the web-disk folder it belongs in, and the
// text the scan's creator passed, carried unchanged.

#include <QList>
#include <QMetaType>
#include <QString>

struct uploadInfo_c
{
    QString localPath;
    QString uploadDir;
    QString carried;
};

Q_DECLARE_METATYPE(uploadInfo_c)
Q_DECLARE_METATYPE(QList<uploadInfo_c>)

// Registers "uploadInfo_c" and "QList<uploadInfo_c>" for queued signals (safe to call often).
void registerUploadInfoMetaTypes();
