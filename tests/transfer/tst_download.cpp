// Downloads end to end from the local farm's download server: asked, streamed in chunks onto a
// real download link, appended to ".Bexo_temp", checked by SHA-1 and renamed into place; resume
// from kept data, hash mismatch, folder expansion with hostile paths, full disk, pause, a farm
// lost mid-transfer, a failure that keeps the data.

#include "TransferRig.h"

#include "CommonFunc.h"
#include "DataBase.h"
#include "DownloadPaths.h"
#include "DownloadRoutes.h"
#include "FarmLink_c.h"
#include "FileDownloadTable.h"
#include "IOByTcp.h"
#include "LogCapture.h"
#include "LoginTable.h"
#include "MyTcp.h"
#include "PackageHead.h"
#include "Protocol.h"
#include "RecvFileThread.h"
#include "RecvProcess_FileDownload.h"
#include "SendProcess_FileDownload.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QSemaphore>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

class TestDownload : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void successReportGoesAgainOnlyWhenLate();
    void folderReportsEachFileOnce();
    void completionTheStoreRefusesIsNotReported();
    void downloads_data();
    void downloads();
    void resumesFromKeptTemp();
    void wrongHashKeepsErrorFile();
    void staleErrorFileIsReplaced();
    void folderExpandedIntoFiles();
    void folderEntryNamedByNoIdIsLeftOut_data();
    void folderEntryNamedByNoIdIsLeftOut();
    void hostilePathsStayInside_data();
    void hostilePathsStayInside();
    void fullDiskIsRefused();
    void pauseAndResume();
    void completedSizeAdvances();
    void farmDisabledMidTransfer();
    void failureKeepsData();
    void sourceCutShortIsRefused();
    void refusedAsk();
    void stuckQueues_data();
    void stuckQueues();
    void successReportsBackOff();
    void idleSchedulerSleeps();
    void unsolicitedRepliesDropped_data();
    void unsolicitedRepliesDropped();
    void reloginRetriesOnlyCurable_data();
    void reloginRetriesOnlyCurable();
    void foreignDataFramesDropped_data();
    void foreignDataFramesDropped();
    void wrongOffsetResumesFromLastGood_data();
    void wrongOffsetResumesFromLastGood();
    void boundHoldsWhileTheDigestIsSlow();
    void chunksTakenWhereTheLinkReadsThem();
    void everyHandedChunkGetsAVerdict_data();
    void everyHandedChunkGetsAVerdict();
    void detachedLinkClosesItsRoutes();
    void chunkJudgedAsTheThreadStartsIsWritten();
    void unaskedFloodIsCounted();
    void manySmallFilesLogFewChunkLines();

private:
    // The chunk lines' meters on a clock of the test's; the lines logged are kept.
    void meterOnTestClock()
    {
        m_logClock->store(1000000);
        const std::shared_ptr<std::atomic<qint64>> clock = m_logClock;
        m_rig->recvDownload()->setLogClock([clock] { return clock->load(); });
        m_log.emplace(LogCapture::PassOn::NotKept, LogCapture::marked(CommonFunc::logMarker()));
    }
    // The lines the client logs, from any thread (marker removed), holding the text.
    int logLines(const QString &text) const { return m_log ? m_log->linesWith(text).size() : 0; }
    std::optional<LogCapture> m_log;
    std::shared_ptr<std::atomic<qint64>> m_logClock = std::make_shared<std::atomic<qint64>>(0);
    // A file-data chunk of request sn as the farm frames it.
    static QByteArray dataFrame(int sn, qint64 fileId, qint64 start, const QByteArray &bytes)
    {
        QByteArray body(16, '\0');
        qToBigEndian<qint64>(fileId, reinterpret_cast<uchar *>(body.data()));
        qToBigEndian<qint64>(start, reinterpret_cast<uchar *>(body.data()) + 8);
        return buildReplyPacket(sn, 3, proto::download::kModule, proto::download::kData.cmd, 0, proto::state::kDataChunk, body + bytes);
    }
    // A download whose farm stopped after three chunks, its route open on the download link.
    struct Stalled
    {
        qint64 id;
        QString local;
        int localId;
        IOByTcp *link;
    };
    bool stallAfterThree(qint64 id, qint64 size, int seed, Stalled &out)
    {
        m_rig->store().setDataChunkSize(kSmallChunk);
        m_rig->store().setStallAfterChunks(3);
        serverFile(id, size, seed);
        out.id = id;
        out.local = m_rig->localDir() + QStringLiteral("/res/stalled-%1.exr").arg(id);
        out.localId = m_rig->queueDownload(id, out.local);
        out.link = m_rig->loginTable()->getIOByTcp_FileDownload(TransferRig::kFarm);
        if (!out.link)
            return false;
        m_rig->goOnline();
        QDeadlineTimer deadline(20000);
        while (QFileInfo(DownloadPaths::tempPath(out.local)).size() < 3 * kSmallChunk) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(10);
        }
        return out.link->downloadRoutes()->find(id, 0) != nullptr;
    }
    static constexpr int kSmallChunk = 4096;
    // Whatever the scheduler sent before now is at the farm once a frame it sends now is: the
    // link keeps their order. A command the farm does not know serves as the mark.
    bool downloadLinkSettled()
    {
        const int seen = m_rig->farm().download().framesFor(12, kMarkCmd).size();
        const QByteArray mark = buildRequestPacket(12, kMarkCmd, "{}");
        emit m_rig->sendDownload()->signalSendData(mark, mark.size(), SEND_TYPE_REQUEST, TransferRig::kFarm, 0, FARM_LINK_DOWNLOAD);
        QDeadlineTimer deadline(30000);
        while (m_rig->farm().download().framesFor(12, kMarkCmd).size() == seen) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(10);
        }
        return true;
    }
    static constexpr int kMarkCmd = 9999;
    QString serverFile(qint64 id, qint64 size, int seed = 1, const QByteArray &hash = QByteArray())
    {
        const QString path = m_rig->serverDir() + QStringLiteral("/offer/") + QString::number(id);
        TransferRig::writeFile(path, TransferRig::pattern(size, seed));
        m_rig->store().addDownloadFile(id, path, hash);
        return path;
    }
    bool waitGone(int localId, int ms = 20000)
    {
        QDeadlineTimer deadline(ms);
        while (m_rig->downloads()->getMsg(localId).localId != -1) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(20);
        }
        return true;
    }
    TransferRig *m_rig = nullptr;
};

void TestDownload::init()
{
    m_rig = new TransferRig(1);
    QVERIFY2(m_rig->start(), qPrintable(m_rig->why()));
}

void TestDownload::cleanup()
{
    m_log.reset();
    m_rig->recvDownload()->setLogClock(nullptr);
    DownloadPaths::setFreeSpaceFunction({});
    m_rig->store().setStallAfterChunks(-1);
    delete m_rig;
    m_rig = nullptr;
}

// A check that runs right after a success report does not send it again, nor does a repeated
// success signal; only a report whose answer has not come within its time goes again.
void TestDownload::successReportGoesAgainOnlyWhenLate()
{
    std::atomic<qint64> clock{0};
    m_rig->sendDownload()->setClock([&clock] { return clock.load(); });
    const qint64 id = 131;
    serverFile(id, 4000);
    const QString local = m_rig->localDir() + QStringLiteral("/res/once.exr");
    m_rig->queueDownload(id, local, 1, 0);
    m_rig->farm().download().hangCommand(12, 880);   // no confirmation comes
    QSignalSpy success(m_rig->recvDownload(), &RecvProcess_FileDownload::signalDownloadSuccess);
    m_rig->goOnline();
    QTRY_VERIFY_WITH_TIMEOUT(success.count() > 0, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->farm().download().framesFor(12, 880).size(), 1, 20000);
    m_rig->sendDownload()->slotStopTime();
    m_rig->sendDownload()->slotSendFileDownloadSuccess(id, 0, TransferRig::kFarm);
    m_rig->sendDownload()->slotCheckDownloadList();
    m_rig->sendDownload()->slotCheckDownloadList();
    clock += SendProcess_FileDownload::kReportAnswerMs;
    m_rig->sendDownload()->slotCheckDownloadList();   // the one report past its answer's time
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->farm().download().framesFor(12, 880).size(), 2, 20000);
    QVERIFY(downloadLinkSettled());   // whatever the checks sent is in
    QCOMPARE(m_rig->farm().download().framesFor(12, 880).size(), 2);
}

// Many small files of a folder: each file's success is reported once, though the checks of the
// next files run while the farm's answers are still on their way.
void TestDownload::folderReportsEachFileOnce()
{
    std::atomic<qint64> clock{0};   // no answer is ever late: every second report is a fault
    m_rig->sendDownload()->setClock([&clock] { return clock.load(); });
    constexpr int kFiles = 40;
    QList<QPair<qint64, QString>> entries;
    for (int i = 0; i < kFiles; ++i) {
        serverFile(2001 + i, 200 + i, 30 + i);
        entries.append({2001 + i, QStringLiteral("job4/f%1.exr").arg(i)});
    }
    m_rig->store().addDownloadFolder(2000, entries);
    const QString folder = m_rig->localDir() + QStringLiteral("/res/job4");
    m_rig->queueDownload(2000, folder, 0);
    m_rig->goOnline();
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->store().successReports().size(), kFiles, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->downloads()->getMsgList().isEmpty(), 10000);
    QTest::qWait(300);
    for (int i = 0; i < kFiles; ++i)
        QCOMPARE(m_rig->store().successReports().count(2001 + i), 1);
    QCOMPARE(m_rig->farm().download().framesFor(12, 880).size(), kFiles);
}

// A data folder that takes no writes (read-only, full): the file arrives, but the queue cannot
// record it as done, so nothing tells the farm it is; the row stops with a visible error.
void TestDownload::completionTheStoreRefusesIsNotReported()
{
    const qint64 id = 133;
    const QString source = serverFile(id, 5000);
    const QString local = m_rig->localDir() + QStringLiteral("/res/unstored.exr");
    const int localId = m_rig->queueDownload(id, local, 1, 0);
    DataBase::setRefuseDownloadWrites(true);
    const auto restore = qScopeGuard([] { DataBase::setRefuseDownloadWrites(false); });
    QSignalSpy success(m_rig->recvDownload(), &RecvProcess_FileDownload::signalDownloadSuccess);
    m_rig->goOnline();
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->downloads()->getMsg(localId).status, 4, 20000);
    QCOMPARE(m_rig->downloads()->getMsg(localId).error, int(RecvProcess_FileDownload::NotStored));
    QCOMPARE(TransferRig::readFile(local), TransferRig::readFile(source));
    QTest::qWait(300);
    QCOMPARE(success.count(), 0);
    QVERIFY(m_rig->farm().download().framesFor(12, 880).isEmpty());
    QVERIFY(!m_rig->store().successReports().contains(id));
}

void TestDownload::downloads_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("onoroff");
    QTest::newRow("empty file") << qint64(0) << 0;
    QTest::newRow("one byte") << qint64(1) << 0;
    QTest::newRow("several chunks") << qint64(3 * 522240 + 5) << 0;
    QTest::newRow("project file") << qint64(700000) << 1;
}

void TestDownload::downloads()
{
    QFETCH(qint64, size);
    QFETCH(int, onoroff);
    const qint64 id = 100 + size % 50;
    const QString source = serverFile(id, size);
    const QString local = m_rig->localDir() + QStringLiteral("/res/out/frame.exr");
    TransferRig::writeFile(local, "an older file of that name");
    const int localId = m_rig->queueDownload(id, local, 1, onoroff);
    QSignalSpy success(m_rig->recvDownload(), &RecvProcess_FileDownload::signalDownloadSuccess);
    m_rig->goOnline();
    QTRY_VERIFY_WITH_TIMEOUT(success.count() > 0, 20000);
    QVERIFY(waitGone(localId));   // complete records leave the list
    QCOMPARE(TransferRig::readFile(local), TransferRig::readFile(source));
    QVERIFY(!QFile::exists(DownloadPaths::tempPath(local)));
    // The farm hears of it and acknowledges.
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->store().successReports().contains(id), 20000);
    QCOMPARE(m_rig->farm().download().framesFor(12, onoroff ? 1210 : 1200).size() >= 1, true);
    QCOMPARE(m_rig->store().dataRequestStarts(id), QList<qint64>{0});
}

void TestDownload::resumesFromKeptTemp()
{
    const qint64 id = 201;
    const QString source = serverFile(id, 2 * 522240 + 77, 2);
    const QString local = m_rig->localDir() + QStringLiteral("/res/resume.exr");
    const QByteArray all = TransferRig::readFile(source);
    TransferRig::writeFile(DownloadPaths::tempPath(local), all.left(600000));
    const int localId = m_rig->queueDownload(id, local);
    m_rig->goOnline();
    QVERIFY(waitGone(localId));
    QCOMPARE(m_rig->store().dataRequestStarts(id), QList<qint64>{600000});
    QCOMPARE(TransferRig::readFile(local), all);
}

void TestDownload::wrongHashKeepsErrorFile()
{
    const qint64 id = 301;
    serverFile(id, 5000, 3, QByteArray("0123456789abcdef0123456789abcdef01234567"));
    const QString local = m_rig->localDir() + QStringLiteral("/res/bad.exr");
    const int localId = m_rig->queueDownload(id, local);
    m_rig->goOnline();
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->downloads()->getMsg(localId).status, 4, 20000);
    QCOMPARE(m_rig->downloads()->getMsg(localId).error, int(RecvProcess_FileDownload::HashMismatch));
    QVERIFY(QFile::exists(DownloadPaths::errorPath(local)));
    QVERIFY(!QFile::exists(local));
    QTest::qWait(200);
    QVERIFY(!m_rig->store().successReports().contains(id));
}

void TestDownload::staleErrorFileIsReplaced()
{
    const qint64 id = 302;
    const QString source = serverFile(id, 7000, 4, QByteArray("0123456789abcdef0123456789abcdef01234567"));
    const QString local = m_rig->localDir() + QStringLiteral("/res/again.exr");
    TransferRig::writeFile(DownloadPaths::errorPath(local), "bad data of an older attempt");
    const int localId = m_rig->queueDownload(id, local);
    m_rig->goOnline();
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->downloads()->getMsg(localId).status, 4, 20000);
    // The newest bad data replaced the old one, and nothing is left to resume from.
    QCOMPARE(TransferRig::readFile(DownloadPaths::errorPath(local)), TransferRig::readFile(source));
    QVERIFY(!QFile::exists(DownloadPaths::tempPath(local)));

    // The farm's hash is right again: the user's retry downloads the whole file afresh.
    m_rig->store().addDownloadFile(id, source, QCryptographicHash::hash(TransferRig::readFile(source), QCryptographicHash::Sha1).toHex());
    m_rig->downloads()->changeMsgState(localId, 0);
    QVERIFY(waitGone(localId));
    QCOMPARE(TransferRig::readFile(local), TransferRig::readFile(source));
    QCOMPARE(m_rig->store().dataRequestStarts(id), (QList<qint64>{0, 0}));
}

void TestDownload::folderExpandedIntoFiles()
{
    // The farm's hash in upper case still matches.
    const QString a = serverFile(51, 3000, 5);
    const QByteArray upper = QCryptographicHash::hash(TransferRig::readFile(a), QCryptographicHash::Sha1).toHex().toUpper();
    m_rig->store().addDownloadFile(51, a, upper);
    const QString b = serverFile(52, 600000, 6);
    m_rig->store().addDownloadFolder(50, {{51, QStringLiteral("job7\\a.exr")}, {52, QStringLiteral("job7/sub/b.exr")}});
    const QString folder = m_rig->localDir() + QStringLiteral("/res/job7");
    const int localId = m_rig->queueDownload(50, folder, 0);
    m_rig->goOnline();
    QVERIFY(waitGone(localId, 10000));   // the folder record is replaced by its files
    QTRY_COMPARE_WITH_TIMEOUT(TransferRig::readFile(folder + QStringLiteral("/a.exr")), TransferRig::readFile(a), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(TransferRig::readFile(folder + QStringLiteral("/sub/b.exr")), TransferRig::readFile(b), 30000);
    // Each file's success is reported once, though the next file's check follows at once.
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->store().successReports().contains(52), 10000);
    QTest::qWait(300);
    QCOMPARE(m_rig->store().successReports().count(51), 1);
    QCOMPARE(m_rig->store().successReports().count(52), 1);
}

void TestDownload::folderEntryNamedByNoIdIsLeftOut_data()
{
    QTest::addColumn<QVariant>("written");   // the first entry's "fileId" as the farm writes it
    QTest::newRow("1.5") << QVariant(1.5);
    QTest::newRow("-3") << QVariant(-3);
    QTest::newRow("2^64") << QVariant(18446744073709551616.0);
    QTest::newRow("a string") << QVariant(QStringLiteral("81"));
    QTest::newRow("null") << QVariant();
}

// A folder's entry that names no file is left out: never queued, never asked for (as -1, or as
// another file's id); the folder's other files come.
void TestDownload::folderEntryNamedByNoIdIsLeftOut()
{
    QFETCH(QVariant, written);
    const QString a = serverFile(81, 300, 3);
    const QString b = serverFile(82, 400, 4);
    m_rig->store().addDownloadFolder(80, {{81, QStringLiteral("job8/a.exr")}, {82, QStringLiteral("job8/b.exr")}});
    m_rig->store().writeFolderEntryIdAs(81, written);
    const QString folder = m_rig->localDir() + QStringLiteral("/res/job8");
    const int localId = m_rig->queueDownload(80, folder, 0);
    m_rig->goOnline();
    QVERIFY(waitGone(localId, 10000));
    QTRY_COMPARE_WITH_TIMEOUT(TransferRig::readFile(folder + QStringLiteral("/b.exr")), TransferRig::readFile(b), 30000);
    // Nothing else was queued (82, done, has left the queue).
    QStringList queued;
    for (const FileDownloadMsg_c &m : m_rig->downloads()->getMsgList()) {
        if (m.id != 82)
            queued << QString::number(m.id);
    }
    QCOMPARE(queued, QStringList());
    for (qint64 id : {qint64(-1), qint64(-3), qint64(2), qint64(81)})
        QVERIFY2(m_rig->store().dataRequestStarts(id).isEmpty(), qPrintable(QString::number(id)));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/a.exr")));
}

void TestDownload::hostilePathsStayInside_data()
{
    // The download folder is <local>/res/job9; each entry names something the farm must not reach.
    QTest::addColumn<QString>("serverPath");
    QTest::addColumn<QString>("expected");   // below the download folder; empty: an error row
    QTest::newRow("parent steps") << QStringLiteral("../../x1") << QString();
    QTest::newRow("absolute") << QStringLiteral("/etc/x2") << QStringLiteral("etc/x2");
    QTest::newRow("drive") << QStringLiteral("C:\\x3") << QString();
    QTest::newRow("the folder's parent") << QStringLiteral("res/x4") << QStringLiteral("res/x4");
    QTest::newRow("a sibling") << QStringLiteral("job8\\x5") << QStringLiteral("job8/x5");
    QTest::newRow("the user's home") << QStringLiteral("<home>/x6") << QStringLiteral("<home>/x6");
    QTest::newRow("NUL in the name") << QString(QStringLiteral("x7") + QChar(0) + QStringLiteral("/../../../../x7")) << QString();
}

void TestDownload::hostilePathsStayInside()
{
    QFETCH(QString, serverPath);
    QFETCH(QString, expected);
    // The rig's local folder plays the user's home: its own name as the listing's first segment.
    const QString home = QFileInfo(m_rig->localDir()).fileName();
    serverPath.replace(QStringLiteral("<home>"), home);
    expected.replace(QStringLiteral("<home>"), home);
    const QString x = serverFile(61, 100, 7);
    m_rig->store().addDownloadFolder(60, {{61, serverPath}, {62, QStringLiteral("job9/ok.exr")}});
    const QString ok = serverFile(62, 200, 8);
    const QString root = m_rig->localDir() + QStringLiteral("/res");
    const QString folder = root + QStringLiteral("/job9");
    QDir().mkpath(root + QStringLiteral("/job8"));
    TransferRig::writeFile(root + QStringLiteral("/x4"), "the user's own file");
    m_rig->queueDownload(60, folder, 0);
    m_rig->goOnline();
    // The next entry always arrives: the queue goes on past a refused one.
    QTRY_COMPARE_WITH_TIMEOUT(TransferRig::readFile(folder + QStringLiteral("/ok.exr")), TransferRig::readFile(ok), 30000);
    if (expected.isEmpty()) {
        FileDownloadMsg_c refused;
        for (const FileDownloadMsg_c &m : m_rig->downloads()->getMsgList()) {
            if (m.id == 61)
                refused = m;
        }
        QCOMPARE(refused.status, 4);
        QCOMPARE(refused.error, int(RecvProcess_FileDownload::UnsafePath));
        QVERIFY(DownloadPaths::isInside(refused.localpath, folder));
        QVERIFY(m_rig->store().dataRequestStarts(61).isEmpty());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(TransferRig::readFile(folder + QLatin1Char('/') + expected), TransferRig::readFile(x), 30000);
    }
    // Nothing was written anywhere else, and the user's file beside the folder is untouched.
    QDirIterator it(m_rig->localDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path == root + QStringLiteral("/x4"))
            continue;
        QVERIFY2(DownloadPaths::isInside(path, folder), qPrintable(path));
    }
    QCOMPARE(TransferRig::readFile(root + QStringLiteral("/x4")), QByteArray("the user's own file"));
    QVERIFY(!QFile::exists(QStringLiteral("/etc/x2")));
}

void TestDownload::fullDiskIsRefused()
{
    DownloadPaths::setFreeSpaceFunction([](const QString &) { return quint64(1000); });
    const qint64 id = 401;
    serverFile(id, 1000);   // exactly the free space: no room
    const QString local = m_rig->localDir() + QStringLiteral("/res/full.exr");
    const int localId = m_rig->queueDownload(id, local);
    QSignalSpy noRoom(m_rig->recvDownload(), &RecvProcess_FileDownload::signalDownlaodLocalSpaceNotEnough);
    m_rig->goOnline();
    QTRY_VERIFY_WITH_TIMEOUT(noRoom.count() > 0, 10000);
    QCOMPARE(noRoom.first().at(0).toInt(), localId);
    QCOMPARE(m_rig->recvDownload()->liveThreadCount(), 0);
    QVERIFY(m_rig->store().dataRequestStarts(id).isEmpty());
    QVERIFY(!QFile::exists(DownloadPaths::tempPath(local)));
}

void TestDownload::pauseAndResume()
{
    const qint64 id = 501;
    const QString source = serverFile(id, 4 * 522240, 10);
    const QString local = m_rig->localDir() + QStringLiteral("/res/paused.exr");
    m_rig->store().setStallAfterChunks(1);
    const int localId = m_rig->queueDownload(id, local);
    m_rig->goOnline();
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(DownloadPaths::tempPath(local)).size(), qint64(522240), 20000);
    m_rig->sendDownload()->slotSendFileDownloadSuspend(localId);
    QCOMPARE(m_rig->downloads()->getMsg(localId).status, 3);
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->recvDownload()->liveThreadCount(), 0, 20000);
    QCOMPARE(m_rig->farm().download().framesFor(12, 1213).size(), 1);
    QCOMPARE(QFileInfo(DownloadPaths::tempPath(local)).size(), qint64(522240));   // kept for the resume

    m_rig->store().setStallAfterChunks(-1);
    m_rig->downloads()->changeMsgState(localId, 0);   // the user resumes it
    QVERIFY(waitGone(localId));
    QCOMPARE(m_rig->store().dataRequestStarts(id), (QList<qint64>{0, 522240}));
    QCOMPARE(TransferRig::readFile(local), TransferRig::readFile(source));
}

// The size the user sees advances while the chunks come, not only at the end, and reaches the
// whole file once the last chunk is in.
void TestDownload::completedSizeAdvances()
{
    const qint64 id = 551;
    const qint64 size = 4 * 522240 + 99;
    serverFile(id, size, 12);
    m_rig->store().setPace(400);   // each chunk a while after the one before
    const int localId = m_rig->queueDownload(id, m_rig->localDir() + QStringLiteral("/res/progress.exr"));
    QList<qint64> seen;
    const QMetaObject::Connection watch = connect(m_rig->downloads(), &FileDownloadTable::downloadChanged, this, [&](const FileDownloadMsg_c &m) {
        if (m.localId == localId && (seen.isEmpty() || seen.last() != m.completeSize))
            seen.append(m.completeSize);
    });
    const auto unwatch = qScopeGuard([&] { disconnect(watch); });
    m_rig->goOnline();
    QVERIFY(waitGone(localId));
    QVERIFY2(seen.size() >= 4, qPrintable(QString::number(seen.size())));
    QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
    QVERIFY(seen.at(seen.size() - 2) > 0);
    QCOMPARE(seen.last(), size);
}

void TestDownload::farmDisabledMidTransfer()
{
    const qint64 id = 601;
    const QString source = serverFile(id, 5 * 522240, 11);
    const QString local = m_rig->localDir() + QStringLiteral("/res/farm.exr");
    m_rig->store().setStallAfterChunks(2);
    const int localId = m_rig->queueDownload(id, local);
    m_rig->goOnline();
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(DownloadPaths::tempPath(local)).size(), qint64(2 * 522240), 20000);
    // The farm is disabled: its link goes offline for both sides.
    m_rig->recvDownload()->slotOfflineSet_farm(TransferRig::kFarm);
    m_rig->sendDownload()->slotOfflineSet_farm(TransferRig::kFarm);
    QCOMPARE(m_rig->downloads()->getMsg(localId).status, 4);
    QCOMPARE(m_rig->downloads()->getMsg(localId).error, 500000);
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->recvDownload()->liveThreadCount(), 0, 20000);
    QCOMPARE(QFileInfo(DownloadPaths::tempPath(local)).size(), qint64(2 * 522240));

    m_rig->store().setStallAfterChunks(-1);
    m_rig->sendDownload()->slotOnlineSet_farm(TransferRig::kFarm);   // enabled again
    QVERIFY(waitGone(localId));
    QCOMPARE(m_rig->store().dataRequestStarts(id).last(), qint64(2 * 522240));
    QCOMPARE(TransferRig::readFile(local), TransferRig::readFile(source));
}

void TestDownload::failureKeepsData()
{
    const qint64 id = 701;
    serverFile(id, 3 * 522240, 12);
    const QString local = m_rig->localDir() + QStringLiteral("/res/fail.exr");
    m_rig->store().setStallAfterChunks(1);
    const int localId = m_rig->queueDownload(id, local);
    m_rig->goOnline();
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(DownloadPaths::tempPath(local)).size(), qint64(522240), 20000);
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("fileId"), id}}).toJson(QJsonDocument::Compact);
    // The farm's failure answers the data request under way: it carries that request's number.
    const int sn = m_rig->downloads()->getMsg(localId).sn;
    m_rig->farm().download().broadcast(buildReplyPacket(sn, 0, 12, 1202, 0, 120299, body));
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->downloads()->getMsg(localId).status, 4, 20000);
    QCOMPARE(m_rig->downloads()->getMsg(localId).error, 120299);
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->recvDownload()->liveThreadCount(), 0, 20000);
    QCOMPARE(QFileInfo(DownloadPaths::tempPath(local)).size(), qint64(522240));
}

// The farm's copy shrinks under a stream: the farm refuses the rest at once (no stall), and what
// came before stays for a resume.
void TestDownload::sourceCutShortIsRefused()
{
    const qint64 id = 702;
    const QString source = serverFile(id, 3 * 522240, 13);
    const QString local = m_rig->localDir() + QStringLiteral("/res/cut.exr");
    m_rig->store().setPace(1000);   // the next chunk a second after each
    const int localId = m_rig->queueDownload(id, local);
    m_rig->goOnline();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(DownloadPaths::tempPath(local)).size() >= 522240, 20000);
    QVERIFY(QFile::resize(source, 1000));
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->downloads()->getMsg(localId).status, 4, 10000);
    QCOMPARE(m_rig->downloads()->getMsg(localId).error, int(proto::state::kDataRefused));
    const qint64 kept = QFileInfo(DownloadPaths::tempPath(local)).size();
    QVERIFY(kept >= 522240 && kept < 3 * 522240 && kept % 522240 == 0);
}

void TestDownload::refusedAsk()
{
    m_rig->store().setDownloadAskState(801, 120002);
    const int localId = m_rig->queueDownload(801, m_rig->localDir() + QStringLiteral("/res/refused.exr"));
    m_rig->goOnline();
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->downloads()->getMsg(localId).status, 4, 10000);
    QCOMPARE(m_rig->downloads()->getMsg(localId).error, 120002);
}

void TestDownload::stuckQueues_data()
{
    // The first download is blocked; it must end as a visible error row and the next download
    // must arrive, within a bounded time on the shortened tick.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("error");
    QTest::newRow("ask never answered") << QStringLiteral("unanswered ask") << int(FileDownloadTable::kErrorNoAnswer);
    QTest::newRow("disk full") << QStringLiteral("full disk") << int(FileDownloadTable::kErrorNoRoom);
    QTest::newRow("volume unreadable") << QStringLiteral("unreadable volume") << int(FileDownloadTable::kErrorNoRoom);
}

void TestDownload::stuckQueues()
{
    QFETCH(QString, fault);
    QFETCH(int, error);
    m_rig->sendDownload()->setTickInterval(10);
    const qint64 blocked = 901;
    const QString blockedSource = serverFile(blocked, 5000, 13);
    const QString blockedLocal = m_rig->localDir() + QStringLiteral("/full/blocked.exr");
    if (fault == QLatin1String("unanswered ask")) {
        m_rig->store().setDownloadAskState(blocked, 0, -1);
    } else {
        const quint64 room = fault == QLatin1String("full disk") ? 100 : 0;   // 0: statvfs failed
        const QString fullFolder = m_rig->localDir() + QStringLiteral("/full");
        QDir().mkpath(fullFolder);   // its own volume in this test
        DownloadPaths::setFreeSpaceFunction([fullFolder, room](const QString &folder) {
            return DownloadPaths::isInside(folder + QStringLiteral("/x"), fullFolder) ? room : quint64(1) << 40;
        });
    }
    const int first = m_rig->queueDownload(blocked, blockedLocal);
    const qint64 next = 902;
    const QString nextSource = serverFile(next, 3000, 14);
    const QString nextLocal = m_rig->localDir() + QStringLiteral("/res/next.exr");
    const int second = m_rig->queueDownload(next, nextLocal);
    m_rig->goOnline();
    // The asks are counted in ticks: the bound on them is the waits' own, wide for a busy machine.
    QVERIFY(waitGone(second, 60000));
    QCOMPARE(TransferRig::readFile(nextLocal), TransferRig::readFile(nextSource));
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->downloads()->getMsg(first).status, 4, 60000);
    QCOMPARE(m_rig->downloads()->getMsg(first).error, error);
    if (fault == QLatin1String("unanswered ask")) {
        QCOMPARE(m_rig->farm().download().framesFor(12, 1200).size(), 3 + 1);   // three asks, then the next file's
        return;
    }
    // Room again: the waiting download is released and arrives.
    DownloadPaths::setFreeSpaceFunction([](const QString &) { return quint64(1) << 40; });
    QVERIFY(waitGone(first, 20000));
    QCOMPARE(TransferRig::readFile(blockedLocal), TransferRig::readFile(blockedSource));
}

// With nothing held and no success to report the scheduler's timer sleeps; a queued download
// wakes it, and once the farm has acknowledged the file it sleeps again.
void TestDownload::idleSchedulerSleeps()
{
    m_rig->sendDownload()->setTickInterval(10);
    m_rig->goOnline();
    QVERIFY(m_rig->sendDownload()->isTimerRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!m_rig->sendDownload()->isTimerAwake(), 20000);
    const QString source = serverFile(903, 4000, 15);
    const QString local = m_rig->localDir() + QStringLiteral("/res/late.exr");
    const int id = m_rig->queueDownload(903, local);
    QVERIFY(waitGone(id));
    QCOMPARE(TransferRig::readFile(local), TransferRig::readFile(source));
    QTRY_VERIFY_WITH_TIMEOUT(!m_rig->sendDownload()->isTimerAwake(), 20000);
    QVERIFY(m_rig->sendDownload()->isTimerRunning());
    m_rig->sendDownload()->slotStopTime();
    m_rig->sendDownload()->slotWakeTimer();   // stopped stays stopped
    QVERIFY(!m_rig->sendDownload()->isTimerRunning());
}

void TestDownload::successReportsBackOff()
{
    // The farm records the reports but never acknowledges them: they go again with back-off,
    // a bounded number of times, and never while the farm is offline.
    std::atomic<qint64> clock{0};
    m_rig->sendDownload()->setClock([&clock] { return clock.load(); });
    m_rig->store().setAcknowledgeSuccess(false);
    m_rig->sendDownload()->setTickInterval(5);
    const qint64 id = 950;
    serverFile(id, 100, 15);
    const int localId = m_rig->queueDownload(id, m_rig->localDir() + QStringLiteral("/res/ack.exr"));
    m_rig->goOnline();
    QVERIFY(waitGone(localId));
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->store().successReports().count(id), 1, 20000);
    // Each unanswered report goes again once its (growing) wait is over.
    qint64 wait = SendProcess_FileDownload::kReportAnswerMs;
    for (int n = 2; n <= SendProcess_FileDownload::kReportAttempts; ++n) {
        clock += wait;
        QTRY_COMPARE_WITH_TIMEOUT(m_rig->store().successReports().count(id), n, 20000);
        wait = qMin(wait * 2, SendProcess_FileDownload::kReportMaxWaitMs);
    }
    clock += 10 * SendProcess_FileDownload::kReportMaxWaitMs;
    QTest::qWait(300);
    QCOMPARE(m_rig->store().successReports().count(id), 10);
    // A reconnect of the farm tells it again, as boundedly.
    m_rig->sendDownload()->slotOnlineSet_farm(TransferRig::kFarm);
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->store().successReports().count(id), 11, 20000);
    for (int n = 12; n <= 20; ++n) {
        clock += SendProcess_FileDownload::kReportMaxWaitMs;
        QTRY_COMPARE_WITH_TIMEOUT(m_rig->store().successReports().count(id), n, 20000);
    }
    clock += 10 * SendProcess_FileDownload::kReportMaxWaitMs;
    QTest::qWait(300);
    QCOMPARE(m_rig->store().successReports().count(id), 20);
}

void TestDownload::reloginRetriesOnlyCurable_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("statusAfter");
    QTest::newRow("farm lost: waits again") << 500000 << 0;
    QTest::newRow("no answer: waits again") << int(FileDownloadTable::kErrorNoAnswer) << 0;
    QTest::newRow("bad hash stays") << int(RecvProcess_FileDownload::HashMismatch) << 4;
    QTest::newRow("refused path stays") << int(FileDownloadTable::kErrorUnsafePath) << 4;
    QTest::newRow("farm's refusal stays") << 120002 << 4;
}

void TestDownload::reloginRetriesOnlyCurable()
{
    QFETCH(int, error);
    QFETCH(int, statusAfter);
    const int localId = m_rig->queueDownload(990, m_rig->localDir() + QStringLiteral("/res/r.exr"));
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->downloads()->getMsg(localId).localId != -1, 20000);
    FileDownloadMsg_c m = m_rig->downloads()->getMsg(localId);
    m.status = 4;
    m.error = error;
    m_rig->downloads()->updateMsg(localId, m);
    m_rig->sendDownload()->slotOnlineSet_farm(TransferRig::kFarm);
    QCOMPARE(m_rig->downloads()->getMsg(localId).status, statusAfter);
}

void TestDownload::unsolicitedRepliesDropped_data()
{
    // Replies that no ask of this client is waiting for: logged and dropped, nothing changes.
    QTest::addColumn<int>("status");   // of the record (the scheduler is not running)
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("state");
    QTest::newRow("go-ahead for a paused download") << 3 << 1200 << 120001;
    QTest::newRow("go-ahead for a waiting download") << 0 << 1200 << 120001;
    QTest::newRow("lone failure for a waiting download") << 0 << 1202 << 120299;
    QTest::newRow("lone failure for a paused download") << 3 << 1202 << 120299;
    QTest::newRow("lone data for a paused download") << 3 << 1202 << 3228;
}

void TestDownload::unsolicitedRepliesDropped()
{
    QFETCH(int, status);
    QFETCH(int, cmd);
    QFETCH(int, state);
    const qint64 id = 1101;
    serverFile(id, 1000, 16);
    const QString local = m_rig->localDir() + QStringLiteral("/res/quiet.exr");
    const int localId = m_rig->queueDownload(id, local);
    m_rig->downloads()->changeMsgState(localId, status);
    QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("fileId"), id}, {QStringLiteral("size"), 1000},
                                                {QStringLiteral("hash"), QStringLiteral("00")}}).toJson(QJsonDocument::Compact);
    if (state == 3228) {
        body = QByteArray(16, '\0');
        qToBigEndian<qint64>(id, reinterpret_cast<uchar *>(body.data()));
        body += "data";
    }
    m_rig->farm().download().broadcast(buildReplyPacket(0, 0, 12, cmd, 0, state, body));
    QTest::qWait(300);
    QCOMPARE(m_rig->downloads()->getMsg(localId).status, status);
    QCOMPARE(m_rig->downloads()->getMsg(localId).error, 0);
    QCOMPARE(m_rig->recvDownload()->liveThreadCount(), 0);
    QVERIFY(m_rig->store().dataRequestStarts(id).isEmpty());
    QVERIFY(!QFile::exists(DownloadPaths::tempPath(local)));
}

void TestDownload::foreignDataFramesDropped_data()
{
    // While a file streams, the farm also sends a frame for that file under a number this client
    // never used: a chunk at exactly the offset expected next, an end, or a failure. Each is
    // dropped; the transfer goes on untouched.
    QTest::addColumn<int>("state");
    QTest::newRow("foreign chunk at the next offset") << int(proto::state::kDataChunk);
    QTest::newRow("foreign end of file") << int(proto::state::kDataFinished);
    QTest::newRow("foreign failure") << int(proto::state::kDataRefused);
}

void TestDownload::foreignDataFramesDropped()
{
    QFETCH(int, state);
    const int kChunk = 4096;
    m_rig->store().setDataChunkSize(kChunk);
    const qint64 id = 1201;
    const QString source = serverFile(id, 12 * kChunk + 7, 17);
    const QString local = m_rig->localDir() + QStringLiteral("/res/foreign.exr");
    const int localId = m_rig->queueDownload(id, local);
    const int foreignSn = 0x3ABCDEF;
    bool sent = false;
    connect(&m_rig->store(), &FarmFileStore::downloadStreamed, this, [&](qint64 fileId, qint64 start, qint64 bytes) {
        if (fileId != id || sent || start != 2 * kChunk)
            return;
        sent = true;
        QByteArray body;
        if (state == proto::state::kDataChunk) {
            body = QByteArray(16, '\0');
            qToBigEndian<qint64>(id, reinterpret_cast<uchar *>(body.data()));
            qToBigEndian<qint64>(start + bytes, reinterpret_cast<uchar *>(body.data()) + 8);
            body += QByteArray(kChunk, 'X');
        } else {
            body = QJsonDocument(QJsonObject{{QStringLiteral("fileId"), id}}).toJson(QJsonDocument::Compact);
        }
        m_rig->farm().download().broadcast(buildReplyPacket(foreignSn, state == proto::state::kDataChunk ? 3 : 0, 12, 1202, 0, state, body));
    });
    QSignalSpy success(m_rig->recvDownload(), &RecvProcess_FileDownload::signalDownloadSuccess);
    m_rig->goOnline();
    QTRY_VERIFY_WITH_TIMEOUT(success.count() > 0, 20000);
    QVERIFY(sent);
    QVERIFY(waitGone(localId));
    QCOMPARE(TransferRig::readFile(local), TransferRig::readFile(source));
    QCOMPARE(m_rig->store().dataRequestStarts(id), QList<qint64>{0});   // one request: never restarted
}

void TestDownload::wrongOffsetResumesFromLastGood_data()
{
    // The farm jumps once inside the stream; the client stops the file at the last good offset and
    // the scheduler's next ask resumes it from there; the next download then arrives as well.
    QTest::addColumn<qint64>("shift");
    QTest::newRow("a gap ahead") << qint64(3000);
    QTest::newRow("data sent again") << qint64(-5000);
}

void TestDownload::wrongOffsetResumesFromLastGood()
{
    QFETCH(qint64, shift);
    const int kChunk = 4096;
    m_rig->store().setDataChunkSize(kChunk);
    m_rig->sendDownload()->setTickInterval(10);
    const qint64 id = 1301;
    const QString source = serverFile(id, 10 * kChunk + 99, 18);
    const QString local = m_rig->localDir() + QStringLiteral("/res/offset.exr");
    m_rig->store().setDataOffsetFault(id, 3, shift);
    const int first = m_rig->queueDownload(id, local);
    const qint64 next = 1302;
    const QString nextSource = serverFile(next, 2 * kChunk + 1, 19);
    const QString nextLocal = m_rig->localDir() + QStringLiteral("/res/after-offset.exr");
    const int second = m_rig->queueDownload(next, nextLocal);
    m_rig->goOnline();
    QVERIFY(waitGone(first, 60000));
    QCOMPARE(TransferRig::readFile(local), TransferRig::readFile(source));
    // Asked from the start, then once more from the end of the three good chunks.
    QCOMPARE(m_rig->store().dataRequestStarts(id), (QList<qint64>{0, 3 * kChunk}));
    QVERIFY(waitGone(second, 60000));
    QCOMPARE(TransferRig::readFile(nextLocal), TransferRig::readFile(nextSource));
}

// The farm sends as fast as loopback takes it, the file's digest takes each chunk slowly: the
// chunks held between the link, the writer and the digest stay within the link's bound (TCP holds
// the farm back), and the file still arrives whole.
void TestDownload::boundHoldsWhileTheDigestIsSlow()
{
    const qint64 id = 1401;
    const qint64 size = 40 << 20;
    const QString source = serverFile(id, size, 21);
    const QString local = m_rig->localDir() + QStringLiteral("/res/slow-digest.exr");
    const int localId = m_rig->queueDownload(id, local);
    IOByTcp *link = m_rig->loginTable()->getIOByTcp_FileDownload(TransferRig::kFarm);
    QVERIFY(link && link->myTcp());
    QCOMPARE(link->myTcp()->peakHeldBytes(), qint64(0));
    // The digest's thread is held at its first chunk until the link has as much waiting as the
    // bound lets it and has held its reading back there (or 30 s pass), and every later chunk
    // costs it 10 ms more: the digest is the slow end however fast the farm sends, in a sanitizer
    // build or on a loaded machine too.
    const qint64 frame = 36 + 16 + 522240;
    MyTcp *tcp = link->myTcp();
    const auto counted = std::make_shared<std::atomic<int>>(0);
    std::atomic<int> &slowed = *counted;
    RecvOneFile::setDigestChunkHookForTests([tcp, frame, counted] {
        if (counted->fetch_add(1) > 0) {
            QThread::msleep(10);
            return;
        }
        QElapsedTimer waited;
        waited.start();
        while (tcp->peakHeldBytes() < IOByTcp::kDownloadHeldBytes - frame && waited.elapsed() < 30000)
            QThread::msleep(5);
        // The link has looked at its bound twice more since and left the socket unread: had it
        // been going to pass the bound, it would have read on.
        const qint64 heldBack = tcp->readsHeldBack();
        while (tcp->readsHeldBack() < heldBack + 2 && waited.elapsed() < 30000)
            QThread::msleep(1);
    });
    const auto unhook = qScopeGuard([] { RecvOneFile::setDigestChunkHookForTests(nullptr); });
    m_rig->goOnline();
    QVERIFY(waitGone(localId, 90000));
    QCOMPARE(TransferRig::readFile(local), TransferRig::readFile(source));

    const qint64 peak = link->myTcp()->peakHeldBytes();
    // The bound was reached (the digest was the slow end), and never passed by more than the
    // frames of one read step.
    QVERIFY2(peak >= IOByTcp::kDownloadHeldBytes - frame, qPrintable(QString::number(peak)));
    QVERIFY2(peak <= IOByTcp::kDownloadHeldBytes + 2 * frame, qPrintable(QString::number(peak)));
    // Every chunk went through the slowed digest.
    QVERIFY2(slowed.load() >= size / 522240, qPrintable(QString::number(slowed.load())));
}

// Once the dispatcher has let the first chunks of a request through, the link hands the rest to
// the writer itself: the dispatcher sees no more than the chunks the link reads before that, and
// none of them goes on as a queued signal.
void TestDownload::chunksTakenWhereTheLinkReadsThem()
{
    const qint64 id = 1501;
    const qint64 size = 24 * 522240 + 777;   // a digest on a thread of its own as well
    const QString source = serverFile(id, size, 22);
    const QString local = m_rig->localDir() + QStringLiteral("/res/straight.exr");
    const int localId = m_rig->queueDownload(id, local);
    IOByTcp *link = m_rig->loginTable()->getIOByTcp_FileDownload(TransferRig::kFarm);
    QVERIFY(link);
    // Counted on the link's thread; the count outlives the test's scope should a frame come late.
    const auto counted = std::make_shared<std::atomic<int>>(0);
    std::atomic<int> &toDispatcher = *counted;
    connect(link, &IOByTcp::signalRecvPackage, link, [counted](const QByteArray &frame) {
        RecvPackageHead_c head;
        if (head.fromByteArray(frame) && head.nModule == 12 && head.nState == proto::state::kDataChunk)
            ++*counted;
    }, Qt::DirectConnection);
    QSignalSpy queued(m_rig->recvDownload(), &RecvProcess_FileDownload::signalRecvFileDownloadData);
    QSignalSpy success(m_rig->recvDownload(), &RecvProcess_FileDownload::signalDownloadSuccess);
    m_rig->goOnline();
    QTRY_VERIFY_WITH_TIMEOUT(success.count() > 0, 30000);
    QVERIFY(waitGone(localId));
    QCOMPARE(TransferRig::readFile(local), TransferRig::readFile(source));
    const int chunks = int((size + 522239) / 522240);
    // What the link reads while the first verdict is on its way is held to its bound.
    const int held = int(IOByTcp::kDownloadHeldBytes / 522240) + 2;
    QVERIFY2(toDispatcher.load() >= 1 && toDispatcher.load() <= held, qPrintable(QString::number(toDispatcher.load())));
    QVERIFY(toDispatcher.load() < chunks);
    QCOMPARE(queued.count(), 0);
}

void TestDownload::everyHandedChunkGetsAVerdict_data()
{
    // A chunk the link hands to the dispatcher (one of another request here) and that the
    // dispatcher leaves on an early return: the link holds the next chunks of the running request
    // behind it till its verdict, and they are written all the same.
    QTest::addColumn<int>("length");   // what the dispatcher is told of the frame; -1: all of it
    QTest::addColumn<bool>("table");
    QTest::newRow("shorter than its head") << 20 << true;
    QTest::newRow("shorter than its file id") << 40 << true;
    QTest::newRow("no table") << -1 << false;
}

void TestDownload::everyHandedChunkGetsAVerdict()
{
    QFETCH(int, length);
    QFETCH(bool, table);
    const qint64 size = 8 * kSmallChunk + 100;
    Stalled d;
    QVERIFY(stallAfterThree(1601, size, 23, d));
    const int sn = m_rig->downloads()->getMsgByFileId(d.id, 0, TransferRig::kFarm).sn;
    const QByteArray stray = dataFrame(0x3ABCDEF, d.id, 3 * kSmallChunk, QByteArray(kSmallChunk, 'X'));
    bool handed = false;
    IOByTcp *link = d.link;
    QMetaObject::invokeMethod(link, [&] { handed = !link->downloadRoutes()->take(stray); }, Qt::BlockingQueuedConnection);
    QVERIFY(handed);
    std::unique_ptr<RecvProcess_FileDownload> bare;   // a dispatcher without a table on the same link
    RecvProcess_FileDownload *dispatcher = m_rig->recvDownload();
    if (!table) {
        bare = std::make_unique<RecvProcess_FileDownload>(nullptr, m_rig->loginTable());
        bare->slotSetLink(TransferRig::kFarm);
        dispatcher = bare.get();
    }
    dispatcher->slotRecvPackage_FileDownload(stray, length < 0 ? stray.size() : length, TransferRig::kFarm, 0);

    const QByteArray data = TransferRig::pattern(size, 23);
    for (qint64 start = 3 * kSmallChunk; start < size; start += kSmallChunk) {
        const QByteArray frame = dataFrame(sn, d.id, start, data.mid(int(start), kSmallChunk));
        QMetaObject::invokeMethod(link, [link, frame] { link->slotRecvPackage(frame, frame.size()); }, Qt::QueuedConnection);
    }
    const QString temp = DownloadPaths::tempPath(d.local);
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(temp).size(), size, 20000);
    const QByteArray end = buildReplyPacket(sn, 0, proto::download::kModule, proto::download::kData.cmd, 0, proto::state::kDataFinished,
                                            QJsonDocument(QJsonObject{{QStringLiteral("fileId"), d.id}}).toJson(QJsonDocument::Compact));
    QMetaObject::invokeMethod(link, [link, end] { link->slotRecvPackage(end, end.size()); }, Qt::QueuedConnection);
    QVERIFY(waitGone(d.localId));
    QCOMPARE(TransferRig::readFile(d.local), data);
}

// Once the dispatcher no longer hears a download link, no chunk the link hands on gets a verdict:
// its routes close, and the link holds nothing back for them.
void TestDownload::detachedLinkClosesItsRoutes()
{
    Stalled d;
    QVERIFY(stallAfterThree(1602, 8 * kSmallChunk, 24, d));
    FarmLink_c farm;
    farm.ioByTcp_FileDownload = d.link;
    m_rig->recvDownload()->slotSetFarmLinkDisconnected(farm);
    QVERIFY(!d.link->downloadRoutes()->find(d.id, 0));
    bool room = false;
    IOByTcp *link = d.link;
    QMetaObject::invokeMethod(link, [&] { room = link->downloadRoutes()->room(); }, Qt::BlockingQueuedConnection);
    QVERIFY(room);
}

// A file's thread comes up while a chunk of the request its record names is on its way: the row
// says running, the dispatcher judges the chunk taken, and that verdict reaches the link's thread
// before the file's thread goes on (held there). The link writes the chunk at once, and the file
// completes on its one ask, its data request starting after that chunk.
void TestDownload::chunkJudgedAsTheThreadStartsIsWritten()
{
    m_rig->store().setDataChunkSize(kSmallChunk);
    const qint64 id = 1603;
    const qint64 size = 5 * kSmallChunk + 100;
    const QString source = serverFile(id, size, 25);
    const QString local = m_rig->localDir() + QStringLiteral("/res/starting.exr");
    const int localId = m_rig->queueDownload(id, local);
    IOByTcp *link = m_rig->loginTable()->getIOByTcp_FileDownload(TransferRig::kFarm);
    QVERIFY(link);
    // Shared with the hook: a thread may still be in it as the test ends.
    const auto held = std::make_shared<QSemaphore>();
    const auto goOn = std::make_shared<QSemaphore>();
    RecvFileThread::setRunningHookForTests([id, held, goOn](qint64 fileId) {
        if (fileId != id)
            return;
        held->release();
        goOn->tryAcquire(1, 30000);
    });
    const auto unhook = qScopeGuard([goOn] {
        RecvFileThread::setRunningHookForTests(nullptr);
        goOn->release();
    });
    m_rig->goOnline();
    QTRY_VERIFY_WITH_TIMEOUT(held->available() > 0, 20000);
    const std::shared_ptr<DownloadRoute> route = link->downloadRoutes()->find(id, 0);
    QVERIFY(route);

    const int sn = m_rig->downloads()->getMsgByFileId(id, 0, TransferRig::kFarm).sn;
    const QByteArray data = TransferRig::pattern(size, 25);
    const QByteArray first = dataFrame(sn, id, 0, data.left(kSmallChunk));
    QMetaObject::invokeMethod(link, [link, first] { link->slotRecvPackage(first, first.size()); }, Qt::BlockingQueuedConnection);
    // The dispatcher (this thread) judges it; the link holds it till the verdict is there.
    qint64 waiting = -1;
    QDeadlineTimer deadline(20000);
    while (waiting != 0 && !deadline.hasExpired()) {
        QCoreApplication::sendPostedEvents();
        QMetaObject::invokeMethod(link, [route, &waiting] { waiting = route->heldBytes(); }, Qt::BlockingQueuedConnection);
    }
    QCOMPARE(waiting, qint64(0));
    const QString temp = DownloadPaths::tempPath(local);
    QCOMPARE(QFileInfo(temp).size(), qint64(kSmallChunk));
    goOn->release();

    QVERIFY(waitGone(localId));
    QCOMPARE(TransferRig::readFile(local), data);
    QCOMPARE(TransferRig::readFile(local), TransferRig::readFile(source));
    QCOMPARE(m_rig->store().dataRequestStarts(id), QList<qint64>{kSmallChunk});
    QCOMPARE(m_rig->farm().download().framesFor(12, 1200).size(), 1);
}

// A farm floods the download link with chunks no request of this client waits for: the dispatcher
// logs a few of them a second and counts the rest, and the counts are said once the second is over.
void TestDownload::unaskedFloodIsCounted()
{
    meterOnTestClock();
    const int n = 3000;
    const int lines = ReplyLogMeter::kLinesPerSecond;
    QSignalSpy after(m_rig->recvDownload(), &RecvProcess_FileDownload::signalRecvOrderData);
    for (int i = 0; i < n; ++i)
        m_rig->farm().download().broadcast(dataFrame(0x2000 + i % 7, 777000 + i % 3, qint64(i) * 64, QByteArray(64, 'u')));
    // Handled after every chunk before it.
    m_rig->farm().download().broadcast(buildReplyPacket(0, 0, proto::order::kModule, proto::order::kStatePush.cmd, 0, 0, "{}"));
    QVERIFY(after.wait(30000));
    QCOMPARE(logLines(QStringLiteral("收到未请求的下载数据，丢弃 fileid=")), lines);
    QCOMPARE(logLines(QStringLiteral("RecvProcess_FileDownload::processRecvedDownloadFilePackage")), lines);
    m_logClock->fetch_add(ReplyLogMeter::kSecondMs);
    const QString counted = QStringLiteral(" 未逐条记录：module=12 cmd=1202 共%1个").arg(n - lines);
    QTRY_COMPARE_WITH_TIMEOUT(logLines(QStringLiteral("收到未请求的下载数据，丢弃") + counted), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(logLines(QStringLiteral("RecvProcess_FileDownload::processRecvedDownloadFilePackage") + counted), 1, 5000);
    QCOMPARE(m_rig->recvDownload()->liveThreadCount(), 0);
}

// Many small files, a chunk each: the workers' lines per chunk are metered together, and what
// they counted is said.
void TestDownload::manySmallFilesLogFewChunkLines()
{
    meterOnTestClock();
    m_rig->sendDownload()->setTickInterval(10);
    const int n = 200;
    QList<int> ids;
    for (int i = 0; i < n; ++i) {
        serverFile(2000 + i, 1024, 30 + i);
        ids.append(m_rig->queueDownload(2000 + i, m_rig->localDir() + QStringLiteral("/res/small/%1.exr").arg(i)));
    }
    m_rig->goOnline();
    for (int localId : qAsConst(ids))
        QVERIFY(waitGone(localId, 60000));
    const int lines = ReplyLogMeter::kLinesPerSecond;
    QCOMPARE(logLines(QStringLiteral("收到文件")), lines);
    QCOMPARE(logLines(QStringLiteral("写入")), lines);
    m_logClock->fetch_add(ReplyLogMeter::kSecondMs);
    QTRY_COMPARE_WITH_TIMEOUT(logLines(QStringLiteral("下载线程写入的数据块 未逐条记录：module=12 cmd=1202 共%1个").arg(n - lines)), 1, 5000);
}

QTEST_GUILESS_MAIN(TestDownload)
#include "tst_download.moc"
