// The whole road, as a user walks it: the plug-in test host submits a V-Ray scene to the client
// logged in at the local farm; the job becomes an order whose files upload, the order is listed,
// and the farm's result push comes down into the result folder. Nothing is wired by hand: the
// login window builds the client as the program does.

#include "BusinessAddress.h"
#include "CtrlOrderList_online.h"
#include "CommonFunc.h"
#include "DataBase.h"
#include "FarmCluster.h"
#include "FarmServer.h"
#include "FileHandlers.h"
#include "Handlers.h"
#include "LoginDlg.h"
#include "LoginProcess.h"
#include "LoginTable.h"
#include "MainWindow.h"
#include "OrderRoadHandlers.h"
#include "OrderTable.h"
#include "Platform.h"
#include "QtRegistry.h"
#include "StackRig.h"
#include "TablesProcess.h"
#include "TcpServer.h"
#include "TempEnv.h"
#include "ThreadForCreateCtrl.h"
#include "TransCompleteTable.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace stackrig;

namespace {

QByteArray sha1(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex();
}

void setSetting(const char *name, const QString &value)
{
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QLatin1String(name), value);
}

struct UploadRow
{
    qint64 id;
    int status;
    int error;
    QString localpath;
    QString ordernum;
};

// The upload rows as the client stored them, read on a connection of the test's own.
QList<UploadRow> uploadRows(const QString &dbFile)
{
    QList<UploadRow> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("e2e-probe"));
        db.setDatabaseName(dbFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("select uploadFileId, status, error, localpath, ordernum from uploadfile order by uploadFileId"));
            while (q.next())
                rows.append({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString(),
                             q.value(4).toString()});
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("e2e-probe"));
    return rows;
}

} // namespace

class tst_PluginToResult : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void jobFromThePlugInComesBackAsResults();
};

void tst_PluginToResult::initTestCase()
{
    LoginDlg::setBusinessRetryDelays(100, 200, 400);
    LoginDlg::setClientVersion(QStringLiteral("4.5.3.17"));
    QVERIFY2(QFileInfo(QStringLiteral(TRELVIX_HOST)).isExecutable(), TRELVIX_HOST);
}

void tst_PluginToResult::jobFromThePlugInComesBackAsResults()
{
    TempEnv env;
    QTemporaryDir serverFiles;
    FarmCluster farm;
    QVERIFY2(farm.start(), qPrintable(farm.errorString()));
    installAllHandlers(farm, serverFiles.path());
    FarmFileStore *store = farm.findChild<FarmFileStore *>();
    QVERIFY(store);
    // The run's own address file, not one beside the test binary that other runs share.
    const QString iniPath = env.root() + QStringLiteral("/program/IPAndPort.ini");
    QVERIFY(writeTestFile(iniPath, QStringLiteral("{\"IP\":\"127.0.0.1\",\"PORT\":\"%1\"}").arg(farm.ports().business).toUtf8()));
    BusinessAddress::setAddressFolderForTests(QFileInfo(iniPath).absolutePath());
    const auto forgetIni = qScopeGuard([] { BusinessAddress::setAddressFolderForTests(QString()); });

    // The client takes jobs on any free port, queues pushed results, below its result folder.
    const QString results = env.root() + QStringLiteral("/results");
    setSetting("PluginJobPort", QStringLiteral("0"));
    setSetting("AutoSendResult", QStringLiteral("1"));
    setSetting("ResultDir", results);
    // The farm names one more file than the job sent; it takes note of the missing-file report
    // without marking the order yet.
    FarmServer &business = farm.business();
    business.world().data.insert(QStringLiteral("orders.extraRows"), QStringList{QStringLiteral("D:\\work\\maps\\gone.ies")});
    business.hangCommand(1, 196);

    LoginDlg dlg;
    loginAsDemo(dlg);
    if (QTest::currentTestFailed())
        return;
    MainWindow *window = dlg.mainWindow();
    QVERIFY(window->tcpServer()->isListening());

    // The scene and its texture where 3ds Max has them (D:\work\...).
    const QString drive = env.dataHome() + QStringLiteral("/halvorn/drives/D/work");
    const QByteArray texture = pattern(300000, 7);
    QVERIFY(writeTestFile(drive + QStringLiteral("/maps/wood.jpg"), texture));
    QDir().mkpath(env.dataHome() + QStringLiteral("/halvorn/PX"));

    // The plug-in hands its frame to a recorder of the test's own, which passes it to the client
    // unchanged: so the test knows the exact bytes the plug-in sent.
    QTcpServer relay;
    QVERIFY(relay.listen(QHostAddress::LocalHost, 0));
    QFile sceneFile(QStringLiteral(TRELVIX_FIXTURES "/vray-scene.json"));
    QVERIFY(sceneFile.open(QIODevice::ReadOnly));
    QJsonObject scene = QJsonDocument::fromJson(sceneFile.readAll()).object();
    QJsonObject registry = scene.value(QStringLiteral("registry")).toObject();
    const QString key = QStringLiteral("HKCU\\Software\\Halvorn\\ZUDuvizi\\Settings");
    QJsonObject settings = registry.value(key).toObject();
    settings.insert(QStringLiteral("PluginJobPort"), QString::number(relay.serverPort()));
    settings.insert(QStringLiteral("PriceServer"), QStringLiteral("127.0.0.1:1"));
    registry.insert(key, settings);
    scene.insert(QStringLiteral("registry"), registry);
    QJsonObject file = scene.value(QStringLiteral("file")).toObject();
    file.insert(QStringLiteral("size"), 4096);
    scene.insert(QStringLiteral("file"), file);
    scene.insert(QStringLiteral("assets"), QJsonArray{QJsonObject{{QStringLiteral("file"), QStringLiteral("D:\\work\\maps\\wood.jpg")},
                                                                  {QStringLiteral("found"), true},
                                                                  {QStringLiteral("type"), 1}}});
    const QString scenePath = env.root() + QStringLiteral("/scene.json");
    QVERIFY(writeTestFile(scenePath, QJsonDocument(scene).toJson()));

    QProcess host;
    host.setProgram(QStringLiteral(TRELVIX_HOST));
    host.setArguments({QStringLiteral("--plugin"), QStringLiteral(TRELVIX_PLUGIN_DIR "/2016/plugins/Trelvix2016.gup"),
                       QStringLiteral("--scene"), scenePath, QStringLiteral("--script"),
                       QStringLiteral(TRELVIX_FIXTURES "/submit.json"), QStringLiteral("--time-scale"), QStringLiteral("0")});
    host.start();
    QVERIFY(host.waitForFinished(60000));
    const QByteArray hostOut = host.readAllStandardOutput();
    QVERIFY2(host.exitCode() == 0, hostOut.constData());
    QVERIFY(relay.waitForNewConnection(5000));
    QTcpSocket *fromPlugin = relay.nextPendingConnection();
    QByteArray frame;
    while (fromPlugin->waitForReadyRead(1000))
        frame += fromPlugin->readAll();
    frame += fromPlugin->readAll();
    QVERIFY(frame.size() > 4);
    const QByteArray job = frame.mid(4);
    const QJsonObject sentJob = QJsonDocument::fromJson(job).object();
    const QString renderFile = sentJob.value(QStringLiteral("commitpath")).toObject().value(QStringLiteral("renderfiles")).toString();
    QVERIFY2(renderFile.startsWith(QStringLiteral("C\\temp\\")), qPrintable(renderFile));

    QTcpSocket toClient;
    toClient.connectToHost(QHostAddress::LocalHost, window->tcpServer()->serverPort());
    QVERIFY(toClient.waitForConnected(5000));
    toClient.write(frame);
    toClient.flush();

    // A whole 1/1 at the farm, byte for byte what the plug-in sent.
    QTRY_COMPARE_WITH_TIMEOUT(business.framesFor(1, 1).size(), 1, 15000);
    QCOMPARE(business.framesFor(1, 1).first().body, job);

    // The rows: the scene copy and the texture wait, the file the job never named is an error
    // and reported once.
    const QString dbFile = platform::userDataHome() + QStringLiteral("/Korvane/qd4_2.db");
    QTRY_COMPARE_WITH_TIMEOUT(uploadRows(dbFile).size(), 3, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(business.framesFor(1, 196).size(), 1, 10000);
    const QList<UploadRow> rows = uploadRows(dbFile);
    const QString order = rows.first().ordernum;
    QVERIFY(order.startsWith(QStringLiteral("DD")));
    qint64 sceneId = -1;
    qint64 textureId = -1;
    for (const UploadRow &r : rows) {
        QCOMPARE(r.ordernum, order);
        if (r.localpath.endsWith(QStringLiteral("/wood.jpg"))) {
            textureId = r.id;
            QVERIFY(r.status != 7);
        } else if (r.localpath.isEmpty()) {
            QCOMPARE(r.status, 7);
            QCOMPARE(r.error, 800000);
            QCOMPARE(qint64(business.framesFor(1, 196).first().json().value(QStringLiteral("uploadFileId")).toDouble()), r.id);
        } else {
            sceneId = r.id;
            QVERIFY2(r.localpath.startsWith(env.dataHome() + QStringLiteral("/halvorn/jobs/")), qPrintable(r.localpath));
            QVERIFY(r.status != 7);
        }
    }
    QVERIFY(sceneId > 0 && textureId > 0);

    // The go-ahead, then chunks: the farm unpacks each archive and checks what it holds.
    QTRY_VERIFY_WITH_TIMEOUT(!business.framesFor(1, 198).isEmpty(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(store->checkState(textureId, 0), 110200, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(store->checkState(sceneId, 0), 110200, 60000);
    QCOMPARE(sha1(readAll(store->uploadedFilePath(textureId, 0))), sha1(texture));
    QVERIFY(!store->chunkStarts(textureId, 0).isEmpty());

    // The order is listed.
    OrderTable *orders = dlg.tablesProcess()->getOrderTable();
    // The order list asks for its first page (through its controller: the list page itself is
    // joined to it by the window's controller wiring).
    CtrlOrderList_online *listCtrl = dlg.ctrlCreator()->ctrlOrderList_online();
    QVERIFY(listCtrl);
    QVERIFY(QMetaObject::invokeMethod(listCtrl, "slotRefreshOrder", Qt::QueuedConnection, Q_ARG(QString, QString()),
                                      Q_ARG(int, 1), Q_ARG(int, 1), Q_ARG(QString, QString()), Q_ARG(int, 0), Q_ARG(int, 0)));
    QTRY_VERIFY_WITH_TIMEOUT(!business.framesFor(1, 0).isEmpty(), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(orders->getOrderByTransId_Online(order).TRANS_ID, order, 15000);

    // The farm pushes a rendered frame; it comes down below the user's result folder.
    const QByteArray frameResult = pattern(200000, 11);
    const QString offered = serverFiles.path() + QStringLiteral("/offer/90001");
    QVERIFY(writeTestFile(offered, frameResult));
    store->addDownloadFile(90001, offered);
    farmorder::pushResults(business, kFarm, {{90001, order + QStringLiteral("/0001.png")}});
    const QString local = results + QLatin1Char('/') + dlg.recvLogin().nickname + QLatin1Char('/') + order + QStringLiteral("/0001.png");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(local).isFile(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(sha1(readAll(local)), sha1(frameResult), 10000);
    const QVariantList answers = business.world().data.value(QStringLiteral("orders.resultAnswers")).toList();
    QCOMPARE(answers.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(answers.first().toString().toUtf8()).object().value(QStringLiteral("isRefuse")).toInt(), 0);

    // The completed list shows both ways.
    TransCompleteTable *complete = dlg.tablesProcess()->getTransCompleteTable();
    const auto shows = [complete](const QString &name) {
        for (const TransCompleteMsg_c &m : complete->getMsgList()) {
            if (m.filename == name)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(shows(QStringLiteral("wood.jpg")), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(shows(QStringLiteral("0001.png")), 15000);
    shutDown(dlg);
}

// The login window's style sheets name pictures the offscreen platform cannot load.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_PluginToResult tc;
    return QTest::qExec(&tc, stackrig::withoutWarningLimit(app.arguments()));
}
#include "tst_PluginToResult.moc"
