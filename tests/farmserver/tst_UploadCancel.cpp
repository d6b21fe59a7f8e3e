// The web-disk side of the local farm server answers an upload cancel (11/1109) for both kinds
// of upload: golden reply bytes written by hand.

#include "FarmServer.h"
#include "FileHandlers.h"
#include "PackageHead.h"
#include "Protocol.h"
#include "RawFrameClient.h"
#include "TempEnv.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Sends an upload cancel to a web-disk server and compares the reply byte for byte, then checks
// what the file store noted. The kind of upload is not in the request as such: an empty project
// number must be noted as kind 0, a filled one as kind 1.
class tst_UploadCancel : public QObject
{
    Q_OBJECT

private slots:
    void answersBothKinds_data();
    void answersBothKinds();
};

void tst_UploadCancel::answersBothKinds_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("kind");
    // The body as the client's cancel request writes it; an online-order file has no project.
    QTest::newRow("online order file")
        << QByteArray(R"({"projectNum":"","fileId":77,"cancelType":1})")
        << QByteArray::fromHex("11121314" "00000029" "00000005" "00000000" "0000000b" "00000455" "0000000000000000" "0001b135")
               + QByteArray(R"({"fileId":77})")
        << 0;
    QTest::newRow("project file, 64-bit id")
        << QByteArray(R"({"projectNum":"P1","fileId":9007199254740993,"cancelType":1})")
        << QByteArray::fromHex("11121314" "00000037" "00000005" "00000000" "0000000b" "00000455" "0000000000000000" "0001b135")
               + QByteArray(R"({"fileId":9007199254740993})")
        << 1;
}

void tst_UploadCancel::answersBothKinds()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(int, kind);
    // Declared first, so the folder the store works in outlives store, server and client.
    TempEnv env;
    FarmServer server(FarmRole::WebDisk);
    FarmFileStore store(env.root() + QStringLiteral("/farm"));
    store.install(server);
    QVERIFY(server.listen(0));

    RawFrameClient client;
    QVERIFY(client.connectTo(server.serverPort()));
    const QList<QByteArray> frames =
        client.exchange(buildRequestPacket(proto::upload::kCancel.module, proto::upload::kCancel.cmd, request, 5));
    QCOMPARE(frames.size(), 1);
    // Compared as hex so that a failure prints readable bytes.
    QCOMPARE(frames.first().toHex(), reply.toHex());
    // Read through QVariant as an integer; as a double the second row's id would turn into
    // 9007199254740992.
    const qint64 fileId = QJsonDocument::fromJson(request).object().value(QStringLiteral("fileId")).toVariant().toLongLong();
    // Exactly one entry: a cancel noted twice fails as well.
    QCOMPARE(store.cancelledUploads(), (QList<QPair<qint64, int>>{qMakePair(fileId, kind)}));
}

QTEST_GUILESS_MAIN(tst_UploadCancel)
#include "tst_UploadCancel.moc"
