#pragma once
// Large list answers as the farm writes them, for the tests and benchmarks of the large pages:
// every key of a row, in the order the farm writes them. The bodies only; the caller wraps them in
// its reply packet.

#include <QByteArray>
#include <QString>

namespace largebodies {

// A project's job list of count jobs in one answer.
inline QByteArray jobListBody(int count)
{
    QByteArray rows;
    rows.reserve(count * 640);
    for (int i = 1; i <= count; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i > 1)
            rows += ',';
        rows += R"({"BATCH":")" + QStringLiteral("第一批").toUtf8() + R"(","CANCEL_FRAME":0,"CREATE_TIME":"2024-03-01 10:)"
                + QByteArray::number(10 + i % 50) + R"(:00","DIFF_RENDER":1,"DOWNLOADED_TASK_SIZE":)" + QByteArray::number(i % 7)
                + R"(,"ERROR_MSG":"","FAILURE_FRAME":)" + QByteArray::number(i % 3) + R"(,"FEE_USER_ID":1001,"FINISH_TIME":"",)"
                + R"("NAME":")" + QStringLiteral("镜头").toUtf8() + n + R"(","NATURE_MONEY":12.5,"NICKNAME":")"
                + QStringLiteral("演示用户").toUtf8() + R"(","PROJECT_SEQ_ID":"XM1","RENDERING_FRAME":8,"RENDER_STATUS_TEXT":")"
                + QStringLiteral("渲染中").toUtf8() + R"(","SOFTWARE":"3ds Max 2015","SUCCESS_FRAME":40,"TOTAL_FRAME":100,)"
                + R"("TRANS_ID":"XD20240301)" + n.rightJustified(6, '0') + R"(","UNTREATED_FRAME":50,"USER_ID":1001,"YW_STATUS":1,)"
                + R"("farmID":1,"nickname":"demo","offlineResult":)" + QByteArray::number(i % 4) + R"(,"offlineStage":5,)"
                + R"("offlineStatus":)" + QByteArray::number(1 + i % 2) + R"(,"offlineSubtype":0,"onlineResult":0,"onlineStage":0,)"
                + R"("onlineStatus":0,"onlineSubtype":0,"remainDays":30,"xh":)" + n + '}';
    }
    return R"({"page":1,"rows":[)" + rows + R"(],"targetId":"-1","total":)" + QByteArray::number(count) + '}';
}

// A project list of count projects in one answer.
inline QByteArray projectListBody(int count)
{
    QByteArray rows;
    rows.reserve(count * 400);
    for (int i = 1; i <= count; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray day = "2024-02-" + QByteArray::number(10 + i % 19);
        const bool running = i % 3 != 0;
        if (i > 1)
            rows += ',';
        rows += R"({"BEGIN_TIME":")" + day + R"(","BJ_NUM":5,"CREATE_TIME":")" + day + R"( 09:00:00","END_TIME":")"
                + (running ? QByteArray() : QByteArray("2024-04-20")) + R"(","FEE_TYPE":)" + QByteArray::number(i % 4)
                + R"(,"MAX_MACHINE":20,"OPERATOR_ID":")" + QStringLiteral("运营专员").toUtf8() + R"(","OWNER_ID":")"
                + QStringLiteral("演示用户").toUtf8() + R"(","PROJECT_NAME":")" + QStringLiteral("项目").toUtf8() + n
                + R"(","PROJECT_OWNER_ID":1001,"PROJECT_SEQ_ID":"XM)" + n + R"(","RENDER_TYPE":)" + QByteArray::number(1 + i % 2)
                + R"(,"STATUS":)" + (running ? "1" : "2") + R"(,"SUMSECONDS":")" + QByteArray::number(i % 40 * 3600)
                + R"(","SURPLUS_DATES":)" + (running ? "30" : "0") + R"(,"farmID":1,"orderCount":)" + QByteArray::number(i % 40) + '}';
    }
    return R"({"page":1,"rows":[)" + rows + R"(],"runProjectNum":)" + QByteArray::number(count - count / 3) + R"(,"stopProjectNum":)"
           + QByteArray::number(count / 3) + R"(,"targetId":"","total":)" + QByteArray::number(count) + '}';
}

} // namespace largebodies
