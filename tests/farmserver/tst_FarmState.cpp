// The farm program's own state: one handler per command in a whole farm, and orders and files kept
// across a restart in the data folder (a state file that cannot be read is set aside).

#include "BusinessHandlers.h"
#include "LoginHandlers.h"
#include "FarmCluster.h"
#include "FarmState.h"
#include "FileHandlers.h"
#include "Handlers.h"
#include "PackageHead.h"
#include "Protocol.h"
#include "RawFrameClient.h"
#include "TempEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A started farm with every handler set, as the farm program runs it.
struct Farm
{
    // Start, handlers, store, state: the order matters. The store is looked up among the cluster's
    // child objects, so the handlers that bring it must be installed first, and the state is built
    // on both. If the cluster does not start, store and state stay null, which is why tests check
    // farm.store before they use either.
    explicit Farm(const QString &folder)
    {
        if (!cluster.start())
            return;
        installAllHandlers(cluster, folder + QStringLiteral("/files"));
        // The pointer is borrowed: the store is a child object of the cluster and goes with it.
        store = cluster.findChild<FarmFileStore *>();
        state = std::make_unique<FarmState>(cluster, *store, folder);
    }
    ~Farm() { state.reset(); }   // before the farm it saves

    QJsonObject ask(const proto::Command_c &c, const QByteArray &body)
    {
        // A frame has a 36-byte header (six 4-byte fields, an 8-byte time, a 4-byte state) and
        // then the JSON body. With no reply, or a body that is not a JSON object, the result is an
        // empty object, so callers notice a failure by the keys they miss.
        return QJsonDocument::fromJson(exchange(cluster.business(), c, body).mid(36)).object();
    }
    // The first reply frame of a server to one request, whole; empty when none came.
    QByteArray exchange(FarmServer &server, const proto::Command_c &c, const QByteArray &body)
    {
        // Each request has a connection of its own, so no reply of an earlier one can be taken for
        // this one. The serial number is 7 throughout, and reply frames written out by hand must
        // carry 00000007 in their third field.
        RawFrameClient client;
        if (!client.connectTo(server.serverPort()))
            return QByteArray();
        const QList<QByteArray> replies = client.exchange(buildRequestPacket(c.module, c.cmd, body, 7));
        return replies.isEmpty() ? QByteArray() : replies.first();
    }

    FarmCluster cluster;
    FarmFileStore *store = nullptr;
    std::unique_ptr<FarmState> state;
};

QStringList orderNumbers(const QJsonObject &page)
{
    // A row without a TRANS_ID still adds an empty string, so the size of the list is the number
    // of rows, and a page without rows gives an empty list.
    QStringList out;
    for (const QJsonValue &row : page.value(QStringLiteral("rows")).toArray())
        out.append(row.toObject().value(QStringLiteral("TRANS_ID")).toString());
    return out;
}

// The page size of 30 keeps the demo orders and a newly made one on the first page, since the
// tests count the rows of that single page.
const QByteArray kListAll = R"({"targetId":"-1","page":1,"pageSize":30,"column":"TRANS_ID","desc":"desc","currentDays":0,"orderStatus":0})";

} // namespace

// A restart is played by letting one Farm go out of scope and building a second over the same
// temporary folder. Only what save() wrote to that folder can reach the second one, and only once
// load() is called.
class tst_FarmState : public QObject
{
    Q_OBJECT

private slots:
    void wholeFarmReplacesNoHandler();
    void replacedHandlerIsLogged();
    void ordersAndFilesKeptAcrossRestart();
    void batchIdsPast32BitsKeptWhole();
    void uploadsPast53BitsKeptWhole_data();
    void uploadsPast53BitsKeptWhole();
    void projectUploadIdsGoOnAfterRestart();
    void savedWhenChanged();
    void unreadableStateSetAside_data();
    void unreadableStateSetAside();

private:
    TempEnv m_env;
};

void tst_FarmState::wholeFarmReplacesNoHandler()
{
    QTemporaryDir folder;
    Farm farm(folder.path());
    QVERIFY(farm.store);
    for (FarmServer *server : {&farm.cluster.business(), &farm.cluster.upload(), &farm.cluster.download(), &farm.cluster.webDisk()})
        QCOMPARE(server->replacedHandlers(), QStringList());
    // An empty list of replacements would also come from a server with no handlers at all, so two
    // handlers are asked for by command.
    QVERIFY(farm.cluster.business().hasHandler(proto::order::kList));
    QVERIFY(farm.cluster.business().hasHandler(proto::order::kSubJobList));
}

void tst_FarmState::replacedHandlerIsLogged()
{
    FarmServer server(FarmRole::Business);
    installBusinessHandlers(server);
    // The expected message has to be announced before the install that causes it, and Qt Test
    // fails the test if it never comes. The 1/4 in it is module and command, the same form
    // replacedHandlers() uses.
    QTest::ignoreMessage(QtWarningMsg, "farmserver: the business server's handler of 1/4 is replaced");
    server.install(proto::order::kSubJobList, [](FarmSession &, const ReceivedFrame &) {});
    QCOMPARE(server.replacedHandlers(), QStringList{QStringLiteral("1/4")});
    // A test's scripting replaces silently.
    server.setHandler(proto::order::kSubJobList, [](FarmSession &, const ReceivedFrame &) {});
    QCOMPARE(server.replacedHandlers().size(), 1);
}

void tst_FarmState::ordersAndFilesKeptAcrossRestart()
{
    QTemporaryDir folder;
    const QString frame = folder.path() + QStringLiteral("/frame.png");
    {
        // The inner block closes the file, so its bytes are on disk before the farm offers it.
        QFile file(frame);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("png");
    }
    QString transId;
    qint64 lastId = 0;
    QList<QPair<qint64, QString>> offered;
    {
        // This block is the farm's first life. It ends before the second farm is built, so the two
        // never work on the folder at the same time.
        Farm farm(folder.path());
        QVERIFY(farm.store);
        QCOMPARE(farm.state->load(), false);   // nothing yet
        const QJsonObject made = farm.ask(proto::order::kCreate, R"({"name":"客厅","commitpath":{"renderfiles":"C:\\temp\\a\\a.max"}})");
        transId = made.value(QStringLiteral("trans_id")).toString();
        // The id is read through a variant as a 64-bit number; toInt() would not hold the wide ids
        // the farm can hand out.
        lastId = made.value(QStringLiteral("rows")).toArray().first().toObject().value(QStringLiteral("id")).toVariant().toLongLong();
        QVERIFY(!transId.isEmpty());
        farm.store->addKnownUpload(lastId, 0);
        farm.cluster.world().data.insert(QStringLiteral("login.codes"), QStringList{QStringLiteral("code-1")});
        // 9007199254740993 is 2^53+1, the first whole number a double cannot hold. Kept as a plain
        // JSON double it would come back as 9007199254740992 and the comparison after the restart
        // would fail.
        farm.store->addDownloadFile(Q_INT64_C(9007199254740993), frame);
        offered = farm.store->offeredFiles();   // the demo disk's frames, and this one
        QVERIFY(offered.contains(qMakePair(Q_INT64_C(9007199254740993), frame)));
        QVERIFY(farm.state->save());
    }
    QFile saved(folder.path() + QLatin1Char('/') + FarmState::fileName());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    QVERIFY(!bytes.contains(farmlogin::kDemoPassword));   // accounts stay out of the file
    // The mask leaves just the read bits of group and others, and both must be clear: the file
    // holds login codes.
    QCOMPARE(saved.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    Farm again(folder.path());
    QVERIFY(again.state->load());
    const QStringList listed = orderNumbers(again.ask(proto::order::kList, kListAll));
    QCOMPARE(listed.size(), 3);   // the two demo orders and the new one
    QVERIFY(listed.contains(transId));
    // The whole list is compared, so the upload must come back once, with its kind, and with
    // nothing beside it.
    QCOMPARE(again.store->completeUploads(), (QList<QPair<qint64, int>>{{lastId, 0}}));
    // A client logged in before the restart brings its file links back with its code.
    QCOMPARE(again.cluster.world().data.value(QStringLiteral("login.codes")).toStringList(), QStringList{QStringLiteral("code-1")});
    // Comparing whole lists shows that loading neither loses, doubles nor reorders an offered
    // file, although the second farm set itself up before load() ran.
    QCOMPARE(again.store->offeredFiles(), offered);
    // Ids go on where they stopped.
    const QJsonObject next = again.ask(proto::order::kCreate, R"({"commitpath":{"renderfiles":"C:\\temp\\b\\b.max"}})");
    QVERIFY(next.value(QStringLiteral("rows")).toArray().first().toObject().value(QStringLiteral("id")).toVariant().toLongLong() > lastId);
}

// The farm program numbers from the seconds since 1970 x 100: its batch ids pass 32 bits. It
// hands them out whole in the reply and keeps them whole across a restart.
void tst_FarmState::batchIdsPast32BitsKeptWhole()
{
    QTemporaryDir folder;
    // Cut to 32 bits, 179757613004 would become 3663953868, or -631013428 when signed, so a
    // narrowing anywhere on the way shows in the comparisons.
    const qint64 wide = Q_INT64_C(179757613004);
    const QByteArray added = R"({"rows":[{"batchId":-1,"batchName":"2026","project_seq_id":"XM20240301","type":0}]})";
    const QByteArray asked = R"({"project_seq_id":"XM20240301"})";
    // A new batch is expected at the end of the project's rows, so the last row is the one to look
    // at, whatever batches stand before it.
    const auto lastBatch = [](const QJsonObject &reply) {
        const QJsonObject row = reply.value(QStringLiteral("rows")).toArray().last().toObject();
        return qMakePair(row.value(QStringLiteral("id")).toVariant().toLongLong(), row.value(QStringLiteral("name")).toString());
    };
    {
        Farm farm(folder.path());
        QVERIFY(farm.store);
        // The counter holds the next id to give, not the last one given: the batch added below
        // gets exactly this number.
        farm.cluster.world().data.insert(QStringLiteral("business.nextId"), wide);
        RawFrameClient client;
        QVERIFY(client.connectTo(farm.cluster.business().serverPort()));
        const QList<QByteArray> replies = client.exchange(buildRequestPacket(247, 850, added, 7));
        QCOMPARE(replies.size(), 1);
        // The raw text is searched rather than parsed JSON, because a number written as
        // 1.79757613004e+11 would parse to the same value and hide the difference.
        QVERIFY2(replies.first().contains(R"({"id":179757613004,"name":"2026"})"), replies.first().mid(36).constData());
        QCOMPARE(lastBatch(farm.ask(proto::project::kBatchQuery, asked)), qMakePair(wide, QStringLiteral("2026")));
        QVERIFY(farm.state->save());
    }
    Farm again(folder.path());
    QVERIFY(again.state->load());
    QCOMPARE(lastBatch(again.ask(proto::project::kBatchQuery, asked)), qMakePair(wide, QStringLiteral("2026")));
}

// Uploads the farm holds whole, under ids up to the largest 64-bit one: kept across a restart
// under their own id and kind, and an ask for one is answered "already there" naming it.
void tst_FarmState::uploadsPast53BitsKeptWhole_data()
{
    QTest::addColumn<qint64>("fileId");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("ask");
    QTest::addColumn<QByteArray>("answer");   // the reply frame, written out by hand
    // The second header field counts what follows it: 28 more header bytes and the body. Here the
    // body has 41 bytes, so 28 + 41 = 69 = 0x45; the 19-digit ids of the next rows make it 44 and
    // 0x48.
    QTest::newRow("project file, 2^53+1")
        << Q_INT64_C(9007199254740993) << 1 << QByteArray(R"({"fileId":9007199254740993,"hash":"00","orderType":1})")
        << QByteArray::fromHex("11121314" "00000045" "00000007" "00000000" "0000000b" "00000452" "0000000000000000" "0001b00c")
               + QByteArray(R"({"fileId":9007199254740993,"operation":1})");
    // The largest qint64. As a double it would round up to 2^63, which no longer fits the type.
    QTest::newRow("project file, 2^63-1")
        << Q_INT64_C(9223372036854775807) << 1 << QByteArray(R"({"fileId":9223372036854775807,"hash":"00","orderType":1})")
        << QByteArray::fromHex("11121314" "00000048" "00000007" "00000000" "0000000b" "00000452" "0000000000000000" "0001b00c")
               + QByteArray(R"({"fileId":9223372036854775807,"operation":1})");
    // The same id as a kind 0 upload: the ask names an orderId instead of an orderType, and the
    // reply carries another command and state.
    QTest::newRow("order file, 2^63-1")
        << Q_INT64_C(9223372036854775807) << 0 << QByteArray(R"({"fileId":9223372036854775807,"hash":"00","orderId":"DD1"})")
        << QByteArray::fromHex("11121314" "00000048" "00000007" "00000000" "0000000b" "0000044c" "0000000000000000" "0001adb4")
               + QByteArray(R"({"fileId":9223372036854775807,"operation":1})");
}

void tst_FarmState::uploadsPast53BitsKeptWhole()
{
    QFETCH(qint64, fileId);
    QFETCH(int, kind);
    QFETCH(QByteArray, ask);
    QFETCH(QByteArray, answer);
    QTemporaryDir folder;
    {
        Farm farm(folder.path());
        QVERIFY(farm.store);
        farm.store->addKnownUpload(fileId, kind);
        QVERIFY(farm.state->save());
    }
    Farm again(folder.path());
    QVERIFY(again.state->load());
    QCOMPARE(again.store->completeUploads(), (QList<QPair<qint64, int>>{{fileId, kind}}));
    // The kind picks the command: 1 is asked for with kAskOffline, 0 with kAsk. A kind lost in the
    // restart would thus show in the reply as well as in the list above.
    const proto::Command_c c = kind == 1 ? proto::upload::kAskOffline : proto::upload::kAsk;
    // The whole frame is compared, header included; hex keeps a mismatch readable, since the
    // header is binary.
    QCOMPARE(again.exchange(again.cluster.webDisk(), c, ask).toHex(), answer.toHex());
}

// The project upload ids a farm handed out before a restart are never handed out again, and the
// uploads still on their way keep the place they go to.
void tst_FarmState::projectUploadIdsGoOnAfterRestart()
{
    QTemporaryDir folder;
    const auto asked = [](const QString &name) {
        // One arg() call fills both places marked %1, so local path and upload path end in the
        // same file name.
        return QStringLiteral(R"([{"fileLocalPath":"/home/u/%1","fileUploadPath":"scenes/%1","isFile":"true","isOverride":"false",)"
                              R"("projectNum":"XM20240301","uploadDir":"XM20240301/input/scenes"}])")
            .arg(name)
            .toUtf8();
    };
    // The reply body is a JSON array, which Farm::ask() would turn into an empty object, so the
    // frame is taken apart here. A missing id gives 0.
    const auto idOf = [](const QByteArray &frame) {
        return QJsonDocument::fromJson(frame.mid(36)).array().first().toObject().value(QStringLiteral("id")).toVariant().toLongLong();
    };
    qint64 first = -1;
    {
        Farm farm(folder.path());
        QVERIFY(farm.store);
        first = idOf(farm.exchange(farm.cluster.webDisk(), proto::upload::kAskUploadIdOffline, asked(QStringLiteral("before.max"))));
        // A failed first request gives 0, and then any later id would pass the final comparison,
        // so it is ruled out here.
        QVERIFY(first > 0);
        QVERIFY(farm.state->save());
    }
    Farm again(folder.path());
    QVERIFY(again.state->load());
    // Pending uploads are keyed by their id written as decimal text.
    const QVariantMap pending = again.cluster.world().data.value(QStringLiteral("projectupload.pending")).toMap();
    // The request's uploadDir was XM20240301/input/scenes; the kept path leaves out the project
    // number and ends in the file name.
    QCOMPARE(pending.value(QString::number(first)).toMap().value(QStringLiteral("path")).toString(), QStringLiteral("input/scenes/before.max"));
    const qint64 next = idOf(again.exchange(again.cluster.webDisk(), proto::upload::kAskUploadIdOffline, asked(QStringLiteral("after.max"))));
    QVERIFY2(next > first, qPrintable(QStringLiteral("%1 after %2").arg(next).arg(first)));
}

void tst_FarmState::savedWhenChanged()
{
    QTemporaryDir folder;
    Farm farm(folder.path());
    QVERIFY(farm.store);
    // Nothing in this test calls save(): from here on the file can only come from the state's own
    // saving.
    farm.state->startSaving(5);
    const QString path = farm.state->path();
    // The first save is awaited before the order is made, so the count of 3 further down has to
    // come from a later save, set off by the change.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 5000);
    QVERIFY(farm.ask(proto::order::kCreate, R"({"commitpath":{"renderfiles":"C:\\temp\\c\\c.max"}})").contains(QStringLiteral("trans_id")));
    // The file is read anew on each call, because the retrying comparison below calls this until
    // it matches. A file that cannot be read or parsed counts as 0 orders and is simply tried
    // again.
    const auto orderCount = [&path] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QJsonObject world = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("world")).toObject();
        return world.value(QStringLiteral("business.orders")).toArray().size();
    };
    // Two demo orders and the one just made.
    QTRY_COMPARE_WITH_TIMEOUT(orderCount(), 3, 5000);
    // No temporary file is left beside it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{FarmState::fileName()});
}

void tst_FarmState::unreadableStateSetAside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("garbage") << QByteArray("\x00\xff not json", 13);
    QTest::newRow("cut short") << QByteArray(R"({"version":1,"world":{"business.orders":[{"TRANS_ID":"DD1")");
    // This row and the two after it are well-formed JSON, so parsing alone would let them through.
    // They are refused for a list at the top, a version the farm does not know and a missing
    // world.
    QTest::newRow("a list") << QByteArray("[1,2]");
    QTest::newRow("another version") << QByteArray(R"({"version":99,"world":{}})");
    QTest::newRow("no world") << QByteArray(R"({"version":1})");
}

void tst_FarmState::unreadableStateSetAside()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir folder;
    const QString path = folder.path() + QLatin1Char('/') + FarmState::fileName();
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    Farm farm(folder.path());
    QVERIFY(farm.store);
    // Announced before load(), as the warning comes from inside it. The pattern leaves the path
    // and the reason open but insists on the .corrupt name and the fresh start.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^farmserver: the state file .* cannot be read .*; kept aside as .*\\.corrupt, the farm starts fresh$")));
    QCOMPARE(farm.state->load(), false);
    // The bytes are kept as they were, and the farm goes on with its demo orders.
    QFile aside(path + QStringLiteral(".corrupt"));
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), bytes);
    QCOMPARE(orderNumbers(farm.ask(proto::order::kList, kListAll)).size(), 2);
    // Setting the old file aside must not stop later saves: a new state file goes to the usual
    // path.
    QVERIFY(farm.state->save());
    QVERIFY(QFileInfo::exists(path));
}

QTEST_MAIN(tst_FarmState)
#include "tst_FarmState.moc"
