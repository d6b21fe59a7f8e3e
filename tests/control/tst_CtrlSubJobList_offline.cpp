// The project sub-job controller: who may cancel, the summary line, the page requests, and the
// list, summary and cancel replies against the sub-job table's request numbers.

#include "CtrlSubJobList_offline.h"
#include "DailyLog.h"
#include "CtrlSubJobPreview_offline.h"
#include "PreviewPicture.h"
#include "OrderTable.h"
#include "PackageHead.h"
#include "SubJobTable.h"
#include "TablesProcess.h"
#include "TempEnv.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray packet(int sn, int cmd, int state, const QByteArray &body)
{
    return buildReplyPacket(sn, 0, 247, cmd, 0, state, body);
}

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Written by hand: a QJsonObject would round an id above 2^53 before the client saw it.
QByteArray subJob(qint64 id, int status)
{
    return QByteArray(R"({"id":)") + QByteArray::number(id) + R"(,"job_id":77,"status":)" + QByteArray::number(status)
           + R"(,"orderNum":"XD1"})";
}

QByteArray listBody(const QList<QByteArray> &rows)
{
    return R"({"page":2,"rows":[)" + rows.join(',') + R"(],"total":31})";
}

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestCtrlSubJobListOffline : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cancelPermission_data();
    void cancelPermission();
    void orderNamingNoUserIsNobodys();
    void summaryText();
    void pageRequestAsksForListThenSummary();
    void listReply_data();
    void listReply();
    void refusedListReachesTheDailyLog_data();
    void refusedListReachesTheDailyLog();
    void summaryReply_data();
    void summaryReply();
    void answersTakenOnce_data();
    void answersTakenOnce();
    void cancelReply_data();
    void cancelReply();
    void previewSize_data();
    void previewSize();
    void previewTakesOnlyTheLatestProjectAnswer();

private:
    void openOrder(const QJsonObject &order);
    void receiveList(int sn, const QList<QByteArray> &rows);

    TempEnv *m_env = nullptr;
    TablesProcess *m_tables = nullptr;
    CtrlSubJobList_offline *m_ctrl = nullptr;
};

void TestCtrlSubJobListOffline::init()
{
    m_env = new TempEnv;
    m_tables = new TablesProcess;
    m_ctrl = new CtrlSubJobList_offline;
    m_ctrl->setTable(m_tables);
    m_ctrl->setUserType(1);
    m_ctrl->setUserId(1001);
}

void TestCtrlSubJobListOffline::cleanup()
{
    delete m_ctrl;
    delete m_tables;
    delete m_env;
}

void TestCtrlSubJobListOffline::openOrder(const QJsonObject &order)
{
    m_tables->getOrderTable()->parseOrderList_Offline(
        {{QStringLiteral("rows"), QJsonArray{order}}, {QStringLiteral("total"), 1}, {QStringLiteral("page"), 1}});
}

void TestCtrlSubJobListOffline::receiveList(int sn, const QList<QByteArray> &rows)
{
    SubJobTable *subJobs = m_tables->getSubJobTable();
    subJobs->setSn_SubJobList_Offline(sn);
    subJobs->setOrderNum_Offline(QStringLiteral("XD1"));
    m_ctrl->slotRecvSubJobData(packet(sn, 4, 0, listBody(rows)));
}

void TestCtrlSubJobListOffline::cancelPermission_data()
{
    QTest::addColumn<int>("userType");
    QTest::addColumn<int>("ywStatus");
    QTest::addColumn<int>("diffRender");
    QTest::addColumn<qint64>("owner");
    QTest::addColumn<qint64>("payer");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("rerender");
    QTest::newRow("operator, rendering job of another") << 5 << 2 << 0 << qint64(7) << qint64(7) << true << true;
    QTest::newRow("operator, status 3") << 5 << 3 << 1 << qint64(7) << qint64(7) << false << true;
    QTest::newRow("operator, status 4") << 5 << 4 << 1 << qint64(7) << qint64(7) << false << true;
    QTest::newRow("operator, status 9") << 5 << 9 << 1 << qint64(7) << qint64(7) << false << true;
    QTest::newRow("owner") << 1 << 2 << 1 << qint64(1001) << qint64(7) << true << true;
    QTest::newRow("payer alone") << 1 << 2 << 1 << qint64(7) << qint64(1001) << true << true;
    QTest::newRow("owner, DIFF_RENDER 0") << 1 << 2 << 0 << qint64(1001) << qint64(1001) << false << true;
    QTest::newRow("owner, status 4") << 1 << 4 << 1 << qint64(1001) << qint64(1001) << false << true;
    QTest::newRow("someone else's job") << 1 << 2 << 1 << qint64(7) << qint64(8) << false << false;
}

void TestCtrlSubJobListOffline::cancelPermission()
{
    QFETCH(int, userType);
    QFETCH(int, ywStatus);
    QFETCH(int, diffRender);
    QFETCH(qint64, owner);
    QFETCH(qint64, payer);
    QFETCH(bool, cancel);
    QFETCH(bool, rerender);
    OrderMsg_c order;
    order.YW_STATUS = ywStatus;
    order.DIFF_RENDER = diffRender;
    order.USER_ID = owner;
    order.FEE_USER_ID = payer;
    QCOMPARE(CtrlSubJobList_offline::canBeCancelled(order, userType, 1001), cancel);
    QCOMPARE(CtrlSubJobList_offline::canBeRerendered(order, userType, 1001), rerender);

    // Opening the list names the job's project and says it.
    openOrder({{QStringLiteral("TRANS_ID"), QStringLiteral("XD1")}, {QStringLiteral("PROJECT_SEQ_ID"), QStringLiteral("XM1")},
               {QStringLiteral("YW_STATUS"), ywStatus}, {QStringLiteral("DIFF_RENDER"), diffRender},
               {QStringLiteral("USER_ID"), owner}, {QStringLiteral("FEE_USER_ID"), payer}});
    m_ctrl->setUserType(userType);
    QSignalSpy named(m_ctrl, &CtrlSubJobList_offline::signalRecvUpdateSubJobListRequest);
    QSignalSpy sent(m_ctrl, &CtrlSubJobList_offline::signalSendGetSubJobList);
    m_ctrl->slotRequestSubJobList_fromOrderList(QStringLiteral("XD1"));
    QCOMPARE(named.count(), 1);
    QCOMPARE(named.first(), (QList<QVariant>{QStringLiteral("XM1"), QStringLiteral("XD1"), cancel}));
    QCOMPARE(sent.count(), 0);
}

// User ids that name none (1.5, a string) match no user, not even one whose own id reads -1.
void TestCtrlSubJobListOffline::orderNamingNoUserIsNobodys()
{
    OrderMsg_c order;
    order.readJson(QJsonDocument::fromJson(R"({"YW_STATUS":2,"DIFF_RENDER":1,"USER_ID":1.5,"FEE_USER_ID":"1001"})").object());
    for (qint64 user : {qint64(-1), qint64(1001), qint64(2)}) {
        QVERIFY(!CtrlSubJobList_offline::canBeCancelled(order, 1, user));
        QVERIFY(!CtrlSubJobList_offline::canBeRerendered(order, 1, user));
    }
    QVERIFY(CtrlSubJobList_offline::canBeCancelled(order, 5, -1));   // an operator may, whoever's it is
}

void TestCtrlSubJobListOffline::summaryText()
{
    OrderInfo_c info;
    info.UNTREATED_FRAME = 5;
    info.RENDERING_FRAME = 2;
    info.SUCCESS_FRAME = 7;
    info.FAILURE_FRAME = 1;
    info.CANCEL_FRAME = 3;
    info.TOTAL_FRAME = 18;
    QCOMPARE(CtrlSubJobList_offline::summaryText(info),
             QStringLiteral("队列中：5  渲染中：2  渲染暂停：0  已完成：7  渲染失败：1  已取消：3  总帧数：18"));
}

void TestCtrlSubJobListOffline::pageRequestAsksForListThenSummary()
{
    QList<QString> order;
    connect(m_ctrl, &CtrlSubJobList_offline::signalSendGetSubJobList, this, [&order] { order << QStringLiteral("list"); });
    connect(m_ctrl, &CtrlSubJobList_offline::signalSendGetSubJobListInfo, this, [&order] { order << QStringLiteral("summary"); });
    QSignalSpy list(m_ctrl, &CtrlSubJobList_offline::signalSendGetSubJobList);
    m_ctrl->slotRequestSubJobList_fromSubJobList(QStringLiteral("XD1"), 3, 30, QStringLiteral("seconds"), QStringLiteral("desc"));
    QCOMPARE(order, (QList<QString>{QStringLiteral("list"), QStringLiteral("summary")}));
    QCOMPARE(list.first(), (QList<QVariant>{QStringLiteral("XD1"), 3, 30, QStringLiteral("seconds"), QStringLiteral("desc")}));
}

void TestCtrlSubJobListOffline::listReply_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("sn");
    QTest::addColumn<QString>("software");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("maya");
    QTest::addColumn<int>("failed");  // refusals handed to the panel
    QTest::newRow("latest, 3ds Max") << 0 << 40 << QStringLiteral("3ds Max 2015") << 1 << false << 0;
    QTest::newRow("latest, maya in any case") << 0 << 40 << QStringLiteral("MAYA 2016") << 1 << true << 0;
    QTest::newRow("an older request's reply") << 0 << 39 << QStringLiteral("3ds Max 2015") << 0 << false << 0;
    QTest::newRow("state 5: no rows, the refusal told") << 5 << 40 << QStringLiteral("3ds Max 2015") << 0 << false << 1;
    QTest::newRow("state 5 of an older request") << 5 << 39 << QStringLiteral("3ds Max 2015") << 0 << false << 0;
}

void TestCtrlSubJobListOffline::listReply()
{
    QFETCH(int, state);
    QFETCH(int, sn);
    QFETCH(QString, software);
    QFETCH(int, shown);
    QFETCH(bool, maya);
    QFETCH(int, failed);
    openOrder({{QStringLiteral("TRANS_ID"), QStringLiteral("XD1")}, {QStringLiteral("PROJECT_SEQ_ID"), QStringLiteral("XM1")},
               {QStringLiteral("SOFTWARE"), software}, {QStringLiteral("USER_ID"), 1001}});
    SubJobTable *subJobs = m_tables->getSubJobTable();
    subJobs->setSn_SubJobList_Offline(40);
    subJobs->setOrderNum_Offline(QStringLiteral("XD1"));
    QSignalSpy rows(m_ctrl, &CtrlSubJobList_offline::signalRecvData_SubJobList);
    QSignalSpy refused(m_ctrl, &CtrlSubJobList_offline::signalSubJobListFailed);
    const qint64 bigId = Q_INT64_C(9007199254740993);
    if (state != 0)
        QTest::ignoreMessage(QtDebugMsg, "\"##outputLog_Info##获取子任务列表失败 5\"");
    else
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("rows")));
    m_ctrl->slotRecvSubJobData(packet(sn, 4, state, listBody({subJob(bigId, 0)})));
    QCOMPARE(rows.count(), shown);
    QCOMPARE(refused.count(), failed);
    if (failed)
        QCOMPARE(refused.first(), (QList<QVariant>{QString()}));
    if (!shown)
        return;
    const QList<QVariant> args = rows.first();
    const auto list = args.at(0).value<QList<RecvOrderSubJob_c>>();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().id, bigId);
    QCOMPARE(args.mid(1), (QList<QVariant>{qint64(31), 2, -1, maya, QStringLiteral("XD1"), QStringLiteral("XM1"), true}));
}

// A refused page is written to the daily log (not only to a debug category nobody reads), and the
// panel is told the farm's reason for the latest request only.
void TestCtrlSubJobListOffline::refusedListReachesTheDailyLog_data()
{
    QTest::addColumn<int>("sn");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QVariantList>("told");  // the reasons handed to the panel
    QTest::newRow("latest, with its reason") << 40 << QByteArray(R"({"detail":"项目已结案"})")
                                             << QVariantList{QStringLiteral("项目已结案")};
    QTest::newRow("latest, no body") << 40 << QByteArray() << QVariantList{QString()};
    QTest::newRow("an older request's") << 39 << QByteArray(R"({"detail":"x"})") << QVariantList();
}

void TestCtrlSubJobListOffline::refusedListReachesTheDailyLog()
{
    QFETCH(int, sn);
    QFETCH(QByteArray, body);
    QFETCH(QVariantList, told);
    m_tables->getSubJobTable()->setSn_SubJobList_Offline(40);
    QSignalSpy refused(m_ctrl, &CtrlSubJobList_offline::signalSubJobListFailed);
    QSignalSpy rows(m_ctrl, &CtrlSubJobList_offline::signalRecvData_SubJobList);
    QTemporaryDir logs;
    QVERIFY(logs.isValid());
    DailyLog::setDataFolder(logs.path());
    QVERIFY(DailyLog::openToday());
    const QtMessageHandler previous = qInstallMessageHandler(logMessageHandler);
    m_ctrl->slotRecvSubJobData(packet(sn, 4, 7, body));
    qInstallMessageHandler(previous);
    const QString logFile = DailyLog::currentFileName();
    DailyLog::close();
    QFile file(logFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(QString::fromUtf8(file.readAll()).contains(QStringLiteral("获取子任务列表失败 7")), qPrintable(logFile));
    QCOMPARE(rows.count(), 0);
    QVariantList reasons;
    for (const QList<QVariant> &args : refused)
        reasons.append(args.value(0));
    QCOMPARE(reasons, told);
}

void TestCtrlSubJobListOffline::summaryReply_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("sn");
    QTest::addColumn<int>("shown");
    QTest::newRow("latest") << 0 << QStringLiteral("00") << 12 << 1;
    QTest::newRow("status 01 leaves the line") << 0 << QStringLiteral("01") << 12 << 0;
    QTest::newRow("an older request's reply") << 0 << QStringLiteral("00") << 11 << 0;
    QTest::newRow("state 2") << 2 << QStringLiteral("00") << 12 << 0;
}

void TestCtrlSubJobListOffline::summaryReply()
{
    QFETCH(int, state);
    QFETCH(QString, status);
    QFETCH(int, sn);
    QFETCH(int, shown);
    m_tables->getSubJobTable()->setSn_SubJobListInfo_Offline(12);
    QSignalSpy line(m_ctrl, &CtrlSubJobList_offline::signalRecvData_SubJobListInfo);
    if (state == 0) {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("TOTAL_FRAME")));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^status")));
    }
    m_ctrl->slotRecvSubJobData(packet(sn, 10, state, json({{QStringLiteral("status"), status}, {QStringLiteral("TOTAL_FRAME"), 4},
                                                            {QStringLiteral("SUCCESS_FRAME"), 4}})));
    QCOMPARE(line.count(), shown);
    if (shown)
        QCOMPARE(line.first().first().toString(),
                 QStringLiteral("队列中：0  渲染中：0  渲染暂停：0  已完成：4  渲染失败：0  已取消：0  总帧数：4"));
}

// A page or summary answer reaches the panel once, for the request it answers: a second answer of
// the same number, or the answer to another job's request after the next job was asked for,
// changes nothing.
void TestCtrlSubJobListOffline::answersTakenOnce_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<bool>("askedAgain");   // the next job was asked for before the answer came
    QTest::addColumn<int>("taken");         // of two answers of the number
    QTest::newRow("page, answered twice") << 4 << false << 1;
    QTest::newRow("page, answered after the next job's request") << 4 << true << 0;
    QTest::newRow("summary, answered twice") << 10 << false << 1;
    QTest::newRow("summary, answered after the next job's request") << 10 << true << 0;
}

void TestCtrlSubJobListOffline::answersTakenOnce()
{
    QFETCH(int, cmd);
    QFETCH(bool, askedAgain);
    openOrder({{QStringLiteral("TRANS_ID"), QStringLiteral("XD1")}, {QStringLiteral("PROJECT_SEQ_ID"), QStringLiteral("XM1")},
               {QStringLiteral("USER_ID"), 1001}});
    SubJobTable *subJobs = m_tables->getSubJobTable();
    subJobs->setSn_SubJobList_Offline(40);
    subJobs->setSn_SubJobListInfo_Offline(40);
    subJobs->setOrderNum_Offline(QStringLiteral("XD1"));
    QSignalSpy pages(m_ctrl, &CtrlSubJobList_offline::signalRecvData_SubJobList);
    QSignalSpy lines(m_ctrl, &CtrlSubJobList_offline::signalRecvData_SubJobListInfo);
    if (askedAgain)
        m_ctrl->slotRequestSubJobList_fromSubJobList(QStringLiteral("XD2"), 1, 30, QString(), QString());
    const QByteArray first = cmd == 4 ? listBody({subJob(1, 0), subJob(2, 0)}) : QByteArray(R"({"status":"00","TOTAL_FRAME":40})");
    const QByteArray second = cmd == 4 ? listBody({subJob(3, 0)}) : QByteArray(R"({"status":"00","TOTAL_FRAME":1})");
    m_ctrl->slotRecvSubJobData(packet(40, cmd, 0, first));
    m_ctrl->slotRecvSubJobData(packet(40, cmd, 0, second));
    QFETCH(int, taken);
    QCOMPARE((cmd == 4 ? pages : lines).count(), taken);
    if (taken && cmd == 4)
        QCOMPARE(pages.first().first().value<QList<RecvOrderSubJob_c>>().size(), 2);
    if (taken && cmd == 10)
        QVERIFY(lines.first().first().toString().endsWith(QStringLiteral("总帧数：40")));
}

void TestCtrlSubJobListOffline::cancelReply_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("sn");
    QTest::addColumn<QString>("message");   // empty: none
    QTest::addColumn<int>("reloads");
    QTest::addColumn<int>("rowsLeft");
    const QString s = QStringLiteral("status");
    QTest::newRow("cancelled") << 0 << json({{s, QStringLiteral("00")}}) << 60 << QString() << 1 << 1;
    QTest::newRow("no sub-job has that number") << 0 << json({{s, QStringLiteral("00")}}) << 61 << QString() << 0 << 2;
    QTest::newRow("number -1 names no row") << 0 << json({{s, QStringLiteral("00")}}) << -1 << QString() << 0 << 2;
    QTest::newRow("refused") << 0 << json({{s, QStringLiteral("01")}}) << 60 << QStringLiteral("取消子任务渲染失败") << 1 << 2;
    QTest::newRow("status as a number") << 0 << json({{s, 0}}) << 60 << QStringLiteral("取消子任务渲染失败") << 1 << 2;
    QTest::newRow("error state") << 7 << QByteArray() << 60 << QStringLiteral("取消子任务渲染失败，错误码（7）") << 1 << 2;
    QTest::newRow("not JSON") << 0 << QByteArray("{oops") << 60 << QString() << 0 << 2;
}

void TestCtrlSubJobListOffline::cancelReply()
{
    QFETCH(int, state);
    QFETCH(QByteArray, body);
    QFETCH(int, sn);
    QFETCH(QString, message);
    QFETCH(int, reloads);
    QFETCH(int, rowsLeft);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("rows")));
    receiveList(50, {subJob(Q_INT64_C(9007199254740993), 0), subJob(5, 1)});
    SubJobTable *subJobs = m_tables->getSubJobTable();
    subJobs->setSn_CancelSubJob_Offline(Q_INT64_C(9007199254740993), 60);
    // The last request's page and sort come back after the answer.
    m_ctrl->slotRequestSubJobList_fromSubJobList(QStringLiteral("XD1"), 2, 30, QStringLiteral("status"), QStringLiteral("desc"));
    QSignalSpy list(m_ctrl, &CtrlSubJobList_offline::signalSendGetSubJobList);
    QSignalSpy summary(m_ctrl, &CtrlSubJobList_offline::signalSendGetSubJobListInfo);
    QSignalSpy shown(m_ctrl, &CtrlSubJobList_offline::signalDialogShowMessage1);
    m_ctrl->slotRecvSubJobData(packet(sn, 3, state, body));
    QCOMPARE(shown.count(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(shown.first(), (QList<QVariant>{QStringLiteral("提示"), message, QStringLiteral("确定"), -1}));
    QCOMPARE(list.count(), reloads);
    QCOMPARE(summary.count(), reloads);
    if (reloads)
        QCOMPARE(list.first(), (QList<QVariant>{QStringLiteral("XD1"), 2, 30, QStringLiteral("status"), QStringLiteral("desc")}));
    QCOMPARE(subJobs->getSubJobList_Offline().size(), rowsLeft);
}

void TestCtrlSubJobListOffline::previewSize_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QSize>("dialog");   // empty: no picture, the text instead
    QTest::newRow("1000 x 600") << png(1000, 600) << QSize(1100, 780);
    QTest::newRow("3000 x 2000") << png(3000, 2000) << QSize(1920, 1040);
    QTest::newRow("no picture") << QByteArray() << QSize();
    QTest::newRow("not an image") << QByteArray("<html>") << QSize();
    QTest::newRow("over 8192 wide") << png(8200, 2) << QSize();
}

void TestCtrlSubJobListOffline::previewSize()
{
    QFETCH(QByteArray, body);
    QFETCH(QSize, dialog);
    previewpicture::setScreenArea(QSize(1920, 1040));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("rows")));
    receiveList(50, {subJob(Q_INT64_C(9007199254740993), 0)});
    CtrlSubJobPreview_offline preview;
    preview.setTable(m_tables);
    QSignalSpy moved(&preview, &CtrlSubJobPreview_offline::signalMoveDialogToCenter);
    QSignalSpy text(&preview, QOverload<QString>::of(&CtrlSubJobPreview_offline::signalSetPic));
    QSignalSpy picture(&preview, QOverload<QImage>::of(&CtrlSubJobPreview_offline::signalSetPic));
    QSignalSpy name(&preview, &CtrlSubJobPreview_offline::signalSetName);
    QSignalSpy button(&preview, &CtrlSubJobPreview_offline::signalSetBtn);
    preview.slotGetPreview_fromSubJobList(QStringLiteral("XD1"), 77, Q_INT64_C(9007199254740993));
    QCOMPARE(moved.last(), (QList<QVariant>{1920, 1040, 200, 100}));
    // The request notes its number beside the project sub-job, as the builder does.
    m_tables->getSubJobTable()->setPreview_Offline(QStringLiteral("XD1"), 77, Q_INT64_C(9007199254740993), 70);
    moved.clear();
    const int buttons = button.count();
    preview.slotRecvPreviewData(packet(70, 5, 0, body));
    // A picture is decoded on a thread of its own: the answer is in when the button is set.
    if (button.count() == buttons)
        QVERIFY(button.wait(10000));
    if (dialog.isEmpty()) {
        QCOMPARE(picture.count(), 0);
        QCOMPARE(text.last().first().toString(), QStringLiteral("当前没有可供预览的图片，请稍后再试！"));
        QCOMPARE(moved.count(), 0);
    } else {
        QCOMPARE(picture.count(), 1);
        QCOMPARE(moved.last(), (QList<QVariant>{1920, 1040, dialog.width(), dialog.height()}));
    }
    QCOMPARE(name.last().first().toString(), QStringLiteral(" 第0帧"));
}

void TestCtrlSubJobListOffline::previewTakesOnlyTheLatestProjectAnswer()
{
    previewpicture::setScreenArea(QSize(1920, 1040));
    CtrlSubJobPreview_offline preview;
    preview.setTable(m_tables);
    QSignalSpy picture(&preview, QOverload<QImage>::of(&CtrlSubJobPreview_offline::signalSetPic));
    QSignalSpy button(&preview, &CtrlSubJobPreview_offline::signalSetBtn);
    preview.slotGetPreview_fromSubJobList(QStringLiteral("XD1"), 77, 5);
    m_tables->getSubJobTable()->setPreview_Offline(QStringLiteral("XD1"), 77, 5, 81);
    // An older request's answer, an online order's answer and another command change nothing.
    preview.slotRecvPreviewData(packet(80, 5, 0, png(40, 30)));
    preview.slotRecvPreviewData(buildReplyPacket(81, 0, 1, 5, 0, 0, png(40, 30)));
    preview.slotRecvPreviewData(packet(81, 4, 0, png(40, 30)));
    QCOMPARE(picture.count(), 0);
    preview.slotRecvPreviewData(packet(81, 5, 2, R"({"detail":"节点离线"})"));
    QCOMPARE(button.last().first().toString(), QStringLiteral("刷新（节点离线）"));
    preview.slotRecvPreviewData(packet(81, 5, 0, png(40, 30)));
    QVERIFY(picture.count() == 1 || picture.wait(10000));
    QCOMPARE(picture.count(), 1);
    // The refresh asks again for the stored sub-job.
    QSignalSpy asked(&preview, &CtrlSubJobPreview_offline::signalSendPreview);
    preview.slotGetPreview_fromPreview();
    QCOMPARE(asked.first(), (QList<QVariant>{QStringLiteral("XD1"), qint64(77), qint64(5)}));
}

QTEST_GUILESS_MAIN(TestCtrlSubJobListOffline)
#include "tst_CtrlSubJobList_offline.moc"
