/*
 * Checks the records that describe file uploads, downloads and their completion: defaults,
 * copying, reading from JSON, the fixed-width hash, status labels, delivery between threads and
 * the comparison of an upload with its local file. Many tests turn a record into a Fields map, so
 * one comparison covers it and names just the fields expected to differ. initTestCase() must come
 * first, because it looks at the type registry before anything has used the records and then
 * registers them. Queued delivery relies on that registration; its slots store what arrives in
 * members, which the test polls.
 */
#include "RecordCheck.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

class tst_TransferRecords : public QObject
{
    Q_OBJECT

public slots:
    // These slots are public because Qt Test runs just the private ones as tests. invokeMethod()
    // finds them by name and argument types, so a renamed slot or a changed parameter still
    // compiles but fails at run time.
    void takeUploads(const QList<FileUploadMsg_c> &uploads) { m_uploads = uploads; }
    void takeDownloads(const QList<FileDownloadMsg_c> &downloads) { m_downloads = downloads; }
    void takeComplete(const TransCompleteMsg_c &complete) { m_complete = complete; }

private slots:
    void initTestCase();
    void defaults_data();
    void defaults();
    void creationTime();
    void copyKeepsCreationTime();
    void uploadReadJson_data();
    void uploadReadJson();
    void hashField_data();
    void hashField();
    void copyKeepsHashBytes();
    void statusLabels_data();
    void statusLabels();
    void metaTypeNames_data();
    void metaTypeNames();
    void queuedDeliveryByName();
    void uploadSourceStates_data();
    void uploadSourceStates();

private:
    // Written by the slots on the test object's own thread, so no lock is needed. They start
    // empty, which lets a change in size or status show that a call has arrived.
    QList<FileUploadMsg_c> m_uploads;
    QList<FileDownloadMsg_c> m_downloads;
    TransCompleteMsg_c m_complete;
};

namespace {

// Built from a count and a fill byte, so it really holds 40 bytes; a plain literal would end at
// its first zero.
const QByteArray kZeroHash(40, '\0');
// Forty characters fill the hash field exactly, leaving no padding.
const char kSha1[] = "da39a3ee5e6b4b0d3255bfef95601890afd80709";

bool isTimeText(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid();
}

} // namespace

// Qt Test calls this before the test functions. Running it later would spoil the first two checks,
// since a test that used the types might already have registered them.
void tst_TransferRecords::initTestCase()
{
    // Nothing has used the types yet, so their names are known only through the registration.
    QCOMPARE(QMetaType::type("FileUploadMsg_c"), int(QMetaType::UnknownType));
    // A list has its own entry in the registry, separate from that of its element, so both names
    // are checked.
    QCOMPARE(QMetaType::type("QList<FileDownloadMsg_c>"), int(QMetaType::UnknownType));
    registerTransferRecordMetaTypes();
    QVERIFY(QMetaType::type("FileUploadMsg_c") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("QList<FileDownloadMsg_c>") != QMetaType::UnknownType);
}

// The second column names the fields whose default is not plain zero or empty: ids start at -1,
// the download type at 1 and the hash as 40 zero bytes.
void tst_TransferRecords::defaults_data()
{
    QTest::addColumn<Fields>("got");
    QTest::addColumn<Fields>("nonZero");
    QTest::newRow("FileUploadMsg_c")
        << fields(FileUploadMsg_c())
        << F({{"hash", kZeroHash}, {"uploadFileId", -1}, {"farmId", -1}, {"localId", -1}, {"sn", -1}});
    QTest::newRow("FileDownloadMsg_c")
        << fields(FileDownloadMsg_c())
        << F({{"hash", kZeroHash}, {"localId", -1}, {"id", -1}, {"sn", -1}, {"type", 1}, {"farmId", -1}});
    QTest::newRow("FileDownloadInfo_c: creation time empty")
        << fields(FileDownloadInfo_c())
        << F({{"hash", kZeroHash}, {"id", -1}, {"type", 1}, {"farmId", -1}});
    QTest::newRow("TransCompleteMsg_c") << fields(TransCompleteMsg_c()) << F({{"localId", -1}});
}

void tst_TransferRecords::defaults()
{
    QFETCH(Fields, got);
    QFETCH(Fields, nonZero);
    // The creation time of queued transfers is the moment of construction: see creationTime().
    CHECK_DEFAULTS(got, nonZero, QStringList{S("createtime")});
    // Records without a hash entry are passed over. Where there is one, the zero bytes must read
    // back as empty text, not as 40 null characters.
    if (got.contains(S("hash")))
        QCOMPARE(transferHashText(got.value(S("hash")).toByteArray()), QString());
}

void tst_TransferRecords::creationTime()
{
    // The stored text has whole seconds, so a record made at 10:00:00.700 reads back as
    // 10:00:00.000. Moving the lower bound back by a second keeps it in range; the upper bound
    // needs no slack, since dropping milliseconds only makes the time earlier.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    const FileUploadMsg_c upload;
    const FileDownloadMsg_c download;
    const QDateTime after = QDateTime::currentDateTime();
    for (const QString &text : {upload.createtime, download.createtime}) {
        QVERIFY2(isTimeText(text), qPrintable(text));
        const QDateTime at = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        QVERIFY2(at >= before && at <= after, qPrintable(text));
    }
    // This record does not stamp itself, unlike the two queued ones above.
    QVERIFY(FileDownloadInfo_c().createtime.isEmpty());
}

// Construction stamps the current time, so a copy could easily end up with a new one. The upload
// goes through the copy constructor and the download through assignment, and both must keep the
// old text.
void tst_TransferRecords::copyKeepsCreationTime()
{
    FileUploadMsg_c upload;
    upload.createtime = S("2016-03-01 10:00:00");  // as if made a while ago
    upload.filename = S("场景.max");
    FileDownloadMsg_c download;
    download.createtime = S("2016-03-01 10:00:00");
    QThread::msleep(5);
    const FileUploadMsg_c uploadCopy(upload);
    // Already has its own creation time here, which the assignment must replace.
    FileDownloadMsg_c downloadCopy;
    downloadCopy = download;
    QCOMPARE(uploadCopy.createtime, S("2016-03-01 10:00:00"));
    QCOMPARE(downloadCopy.createtime, S("2016-03-01 10:00:00"));
    QCOMPARE(fields(uploadCopy), fields(upload));
}

// The first text is read before the second, and the last column lists only what the second one
// changes. An empty map therefore means that the second text had no effect.
void tst_TransferRecords::uploadReadJson_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<Fields>("changed");

    // The JSON keys differ from the field names: id, for example, ends up in uploadFileId. Its
    // value is 2^53+1, which would lose its last digit on the way through a double.
    const QByteArray full(R"({"fileLocalPath":"D:/项目/贴图/wood.jpg","fileUploadPath":"/P-88/贴图",
        "projectNum":"P-88","id":9007199254740993})");
    QTest::newRow("every key") << QByteArray() << full
                               << F({{"localpath", S("D:/项目/贴图/wood.jpg")}, {"uploadpath", S("/P-88/贴图")},
                                     {"projectnum", S("P-88")}, {"uploadFileId", qint64(9007199254740993LL)}});
    QTest::newRow("empty object") << QByteArray() << QByteArray("{}") << Fields();
    QTest::newRow("id as a string is not taken") << QByteArray() << QByteArray(R"({"id":"5"})") << Fields();
    // A number with a fraction still counts as a number, so it replaces the default -1 with 0,
    // while the string in the row above leaves -1 in place.
    QTest::newRow("id with a fraction gives 0") << QByteArray() << QByteArray(R"({"id":5.5})")
                                                << F({{"uploadFileId", 0}});
    QTest::newRow("missing projectNum keeps the earlier one")
        << full << QByteArray(R"({"fileLocalPath":"E:/a.max"})") << F({{"localpath", S("E:/a.max")}});
    QTest::newRow("wrong types keep earlier values")
        << full << QByteArray(R"({"fileLocalPath":1,"fileUploadPath":null,"projectNum":{},"id":[]})") << Fields();
    // Several of these keys are spelled like the record's own fields, which shows that field names
    // are not accepted in place of the JSON keys.
    QTest::newRow("no other key is read")
        << QByteArray()
        << QByteArray(R"({"filename":"x","status":4,"farmId":3,"hash":"abc","localpath":"y","uploadpath":"z"})")
        << Fields();
}

void tst_TransferRecords::uploadReadJson()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, json);
    QFETCH(Fields, changed);
    const QStringList skip{S("createtime")};  // differs between two constructions a second apart
    // Both sides start from the same first text, and the right one gets an empty second text. In
    // the row without projectNum only localpath may differ, while the other values from the full
    // text must survive on both sides.
    CHECK_FIELDS(readTwice<FileUploadMsg_c>(before, json), readTwice<FileUploadMsg_c>(before, QByteArray()),
                 changed, skip);
}

// The stored hash is 40 bytes in every row: shorter text is filled up with zero bytes and longer
// text is cut. Reading back drops the padding, so 10 characters stored with 30 zero bytes return
// as 10 characters.
void tst_TransferRecords::hashField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("readBack");

    QTest::newRow("40 hex digits") << S(kSha1) << QByteArray(kSha1) << S(kSha1);
    QTest::newRow("10 characters leave 30 zero bytes")
        << S("0123456789") << QByteArray("0123456789") + QByteArray(30, '\0') << S("0123456789");
    QTest::newRow("longer text is cut to 40 bytes")
        << S(kSha1) + S("ffff") << QByteArray(kSha1) << S(kSha1);
    QTest::newRow("empty text is no hash") << QString() << kZeroHash << QString();
}

void tst_TransferRecords::hashField()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, stored);
    QFETCH(QString, readBack);

    FileUploadMsg_c upload;
    upload.setHash(text);
    FileDownloadMsg_c download;
    // Passed as bytes while the other two pass text, so both kinds of argument must lead to the
    // same stored form.
    download.setHash(text.toUtf8());
    FileDownloadInfo_c info;
    info.setHash(text);
    for (const QByteArray &hash : {upload.hash, download.hash, info.hash}) {
        // The expected arrays are 40 bytes long, so this also ties the constant to that width.
        QCOMPARE(hash.size(), kTransferHashSize);
        QCOMPARE(hash, stored);
    }
    QCOMPARE(upload.hashText(), readBack);
    QCOMPARE(download.hashText(), readBack);
    QCOMPARE(info.hashText(), readBack);
}

void tst_TransferRecords::copyKeepsHashBytes()
{
    FileDownloadMsg_c download;
    download.setHash(S(kSha1));
    // A copy that passed the id through a double would end in 992.
    download.id = 9007199254740993LL;
    const FileDownloadMsg_c copy(download);
    QCOMPARE(copy.hash, QByteArray(kSha1));
    QCOMPARE(copy.hash.size(), 40);
    QCOMPARE(copy.id, qint64(9007199254740993LL));
    // A short hash is copied with its zero padding.
    download.setHash(QByteArray("abc"));
    FileDownloadMsg_c assigned;
    assigned = download;
    QCOMPARE(assigned.hash, QByteArray("abc") + QByteArray(37, '\0'));
}

// The two directions number their states differently: 1 is waiting for an upload but running for a
// download. The error number reaches the label in the failed states, 7 for uploads and 4 for
// downloads. An empty label marks a known state with nothing to show, while numbers outside the
// known range get the text for unknown.
void tst_TransferRecords::statusLabels_data()
{
    QTest::addColumn<bool>("upload");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("label");

    QTest::newRow("upload 0 not queued") << true << 0 << 0 << QString();
    QTest::newRow("upload 1") << true << 1 << 0 << S("等待上传");
    QTest::newRow("upload 2") << true << 2 << 0 << S("正在上传");
    QTest::newRow("upload 3") << true << 3 << 0 << S("等待校验");
    QTest::newRow("upload 4") << true << 4 << 0 << S("上传完成");
    QTest::newRow("upload 5") << true << 5 << 0 << S("暂停上传");
    QTest::newRow("upload 6") << true << 6 << 0 << S("同步到渲染成功");
    QTest::newRow("upload 7 error 2") << true << 7 << 2 << S("异常2");
    QTest::newRow("upload 8 unknown") << true << 8 << 0 << S("未知");
    QTest::newRow("upload -1 unknown") << true << -1 << 0 << S("未知");
    QTest::newRow("download 0") << false << 0 << 0 << S("等待下载");
    QTest::newRow("download 1") << false << 1 << 0 << S("正在下载");
    // 700001 and 700002 have their own wording in place of the number; 700000 has none and falls
    // back to the general label followed by the number.
    QTest::newRow("upload 7, the file changed") << true << 7 << 700001 << S("文件已修改，请重试");
    QTest::newRow("upload 7, the file emptied") << true << 7 << 700002 << S("文件已被清空");
    QTest::newRow("upload 7, the file missing keeps its number") << true << 7 << 700000 << S("异常700000");
    QTest::newRow("download 2 leaves the list") << false << 2 << 0 << QString();
    QTest::newRow("download 3") << false << 3 << 0 << S("下载暂停");
    QTest::newRow("download 4 error 500000") << false << 4 << 500000 << S("下载异常500000");
    QTest::newRow("download 5 stored only") << false << 5 << 0 << QString();
    QTest::newRow("download 6") << false << 6 << 0 << S("等待校验");
    QTest::newRow("download 9 unknown") << false << 9 << 0 << S("未知");
}

void tst_TransferRecords::statusLabels()
{
    QFETCH(bool, upload);
    QFETCH(int, status);
    QFETCH(int, error);
    QFETCH(QString, label);
    QCOMPARE(upload ? uploadStatusText(status, error) : downloadStatusText(status, error), label);
    // These texts take no arguments, so they are the same for each row. The upload text equals the
    // label of status 4, whereas a finished download, status 2, has an empty label and gets its
    // wording only here.
    QCOMPARE(uploadCompleteText(), S("上传完成"));
    QCOMPARE(downloadCompleteText(), S("下载完成"));
}

void tst_TransferRecords::metaTypeNames_data()
{
    // Qt Test needs the columns defined before the first row is added.
    addMetaTypeColumns();
    metaTypeRows<FileUploadMsg_c>("FileUploadMsg_c");
    metaTypeRows<FileDownloadMsg_c>("FileDownloadMsg_c");
    metaTypeRow<FileDownloadInfo_c>("FileDownloadInfo_c");
    metaTypeRows<TransCompleteMsg_c>("TransCompleteMsg_c");
}

void tst_TransferRecords::metaTypeNames()
{
    checkMetaTypeName();
}

// A queued call copies its arguments and looks their types up by name at run time, so it fails for
// a type that was never registered. This is the practical use of what initTestCase() sets up.
void tst_TransferRecords::queuedDeliveryByName()
{
    FileUploadMsg_c upload;
    upload.filename = S("客厅.max");
    upload.setHash(S(kSha1));
    // Larger than 32 bits can hold, so a narrowed size would show up in the field comparison
    // below.
    upload.completeSize = 5000000000LL;
    FileDownloadMsg_c download;
    download.id = 9007199254740993LL;
    TransCompleteMsg_c complete;
    complete.status = downloadCompleteText();
    const QList<FileUploadMsg_c> uploads{upload};
    const QList<FileDownloadMsg_c> downloads{download, download};

    SenderThread sender;
    // The records are captured by value, so the other thread works on its own copies. The calls
    // are only posted there; the slots run later on this object's thread.
    sender.run([this, uploads, downloads, complete] {
        QMetaObject::invokeMethod(this, "takeUploads", Qt::QueuedConnection,
                                  Q_ARG(QList<FileUploadMsg_c>, uploads));
        QMetaObject::invokeMethod(this, "takeDownloads", Qt::QueuedConnection,
                                  Q_ARG(QList<FileDownloadMsg_c>, downloads));
        QMetaObject::invokeMethod(this, "takeComplete", Qt::QueuedConnection,
                                  Q_ARG(TransCompleteMsg_c, complete));
    });
    // The waiting macros keep running the event loop, which is what delivers the posted calls. A
    // plain sleep would block this thread and the slots would never run.
    QTRY_COMPARE_WITH_TIMEOUT(m_uploads.size(), 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_downloads.size(), 2, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_complete.status, S("下载完成"), 20000);
    QVERIFY(sender.finish());
    QCOMPARE(fields(m_uploads.at(0)), fields(upload));
    QCOMPARE(m_downloads.at(1).id, qint64(9007199254740993LL));
}

// What an upload's turn makes of its local file against what the row recorded of it.
void tst_TransferRecords::uploadSourceStates_data()
{
    // An empty file is reported as Emptied ahead of Changed, even when the recorded time differs
    // too. The exception is a row recorded as empty with the file's own time, which is Same.
    // Without a recorded time the size alone decides between Same and Changed.
    QTest::addColumn<qint64>("recordedSize");
    QTest::addColumn<int>("recordedMTime");   // 0 unknown, 1 the file's own, 2 another one
    QTest::addColumn<int>("size");            // of the file now; -1 no file
    QTest::addColumn<int>("expected");
    QTest::newRow("as recorded") << qint64(5) << 1 << 5 << int(UploadSource_e::Same);
    QTest::newRow("grown") << qint64(5) << 1 << 9 << int(UploadSource_e::Changed);
    // The size still matches, so only the modification time gives the change away.
    QTest::newRow("same size, written again") << qint64(5) << 2 << 5 << int(UploadSource_e::Changed);
    QTest::newRow("emptied") << qint64(5) << 1 << 0 << int(UploadSource_e::Emptied);
    QTest::newRow("emptied, written again") << qint64(5) << 2 << 0 << int(UploadSource_e::Emptied);
    QTest::newRow("empty as recorded") << qint64(0) << 1 << 0 << int(UploadSource_e::Same);
    QTest::newRow("older row, same size") << qint64(5) << 0 << 5 << int(UploadSource_e::Same);
    QTest::newRow("older row, other size") << qint64(5) << 0 << 9 << int(UploadSource_e::Changed);
    // A row of an older client whose file is empty now: never sent as an empty file.
    QTest::newRow("older row, empty now") << qint64(5) << 0 << 0 << int(UploadSource_e::Emptied);
    // The sizes agree at 0, but without a recorded time that match is not enough for Same.
    QTest::newRow("older row queued empty, empty now") << qint64(0) << 0 << 0 << int(UploadSource_e::Emptied);
    QTest::newRow("gone") << qint64(5) << 1 << -1 << int(UploadSource_e::Missing);
}

void tst_TransferRecords::uploadSourceStates()
{
    QFETCH(qint64, recordedSize);
    QFETCH(int, recordedMTime);
    QFETCH(int, size);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scene.max"));
    FileUploadMsg_c row;
    if (size >= 0) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A size of 0 still leaves an existing, empty file, which must be told apart from the row
        // where no file is made.
        f.write(QByteArray(size, 'x'));
        // Closing writes out the buffered bytes, so the stamp below sees the full size.
        f.close();
        stampUploadSource(row, path);
        QCOMPARE(row.filesize, qint64(size));
        QVERIFY(row.filemtime > 0);
    }
    // Stays at the record's default when there was no file to stamp.
    const qint64 own = row.filemtime;
    row.filesize = recordedSize;
    // Case 1 uses the file's own time, or 1000 when there is no file, so the row still counts as
    // having a recorded time. Case 2 subtracts 60000, which makes the times differ without waiting
    // for the clock to move on.
    row.filemtime = recordedMTime == 0 ? 0 : (recordedMTime == 1 ? (own ? own : 1000) : own - 60000);
    QCOMPARE(int(uploadSourceState(row, path)), expected);
}

// The QCoreApplication created here also supplies the event handling that the queued calls depend
// on.
QTEST_GUILESS_MAIN(tst_TransferRecords)
#include "tst_TransferRecords.moc"
