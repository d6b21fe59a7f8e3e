/*
 * Runs one workbook import on a job thread, passing the abort flag along so that a stop can cut
 * the read short.
 */
#include "MayaJobImportThread.h"

void registerMayaJobImportMetaTypes()
{
    // Queued delivery to a receiver on another thread needs the result type registered.
    qRegisterMetaType<MayaJobImportResult>("MayaJobImportResult");
}

MayaJobImportThread::MayaJobImportThread(QString path, QObject *parent)
    : JobThread(QStringLiteral("workbook-import"), parent)
    , m_path(std::move(path))
{
    registerMayaJobImportMetaTypes();
}

MayaJobImportThread::~MayaJobImportThread()
{
    stopOrEndProcess();
}

void MayaJobImportThread::work()
{
    emit signalImported(MayaJobImport::importFile(m_path, &m_abort));
}
