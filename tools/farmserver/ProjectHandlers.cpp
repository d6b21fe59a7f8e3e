/*
 * Answers the project list and the project detail from the rows in the world's
 * "business.projects", and builds the demo rows that can seed them. Both handlers read the rows
 * through withJobCounts, which works on a copy, so job counts are worked out for each answer and
 * never written back. The list handler turns the request into a page query with a filter and hands
 * it, with all the rows, to farmreply::page. The detail handler looks for one exact project number
 * instead.
 */
#include "ProjectHandlers.h"

#include "FarmReply.h"
#include "FarmServer.h"
#include "FarmSession.h"
#include "Protocol.h"

#include <QDate>
#include <QHash>

namespace {

using farmreply::bodyOf;
using farmreply::key;
using farmreply::listOf;

// A seeded project row; its job count is not kept in it but counted in every answer.
QVariantMap projectRow(const QString &number, const QString &name, int renderType, int status, int feeType,
                       const QString &created, int hours)
{
    QVariantMap row;
    row.insert(key("PROJECT_SEQ_ID"), number);
    row.insert(key("PROJECT_NAME"), name);
    // The fixed time follows the day, so the first ten characters stay the plain date that
    // createdWithin compares.
    row.insert(key("CREATE_TIME"), QString(created + key(" 09:00:00")));
    row.insert(key("BEGIN_TIME"), created);
    row.insert(key("OWNER_ID"), key("演示用户"));
    row.insert(key("OPERATOR_ID"), key("运营专员"));
    row.insert(key("STATUS"), status);
    row.insert(key("FEE_TYPE"), feeType);
    row.insert(key("SURPLUS_DATES"), status == 1 ? 30 : 0);
    row.insert(key("BJ_NUM"), 5);
    row.insert(key("MAX_MACHINE"), 20);
    row.insert(key("RENDER_TYPE"), renderType);
    // Running projects have no closing date yet.
    row.insert(key("END_TIME"), status == 1 ? QString() : QDate::fromString(created, Qt::ISODate).addMonths(2).toString(Qt::ISODate));
    // Whole hours become seconds and travel as text: 35 hours give "126000".
    row.insert(key("SUMSECONDS"), QString::number(hours * 3600));
    row.insert(key("farmID"), 1);
    row.insert(key("PROJECT_OWNER_ID"), Q_INT64_C(1001));
    return row;
}

// The projects with each one's job count ("orderCount", the card's 全部任务) taken from the jobs
// its job list pages through, so that the two always agree, commits included.
QVariantList withJobCounts(FarmServer &server, QVariantList projects)
{
    // One pass over the jobs collects all the totals, so the job list is not walked again for each
    // project.
    QHash<QString, int> counts;
    for (const QVariant &job : listOf(server, "business.projectOrders"))
        ++counts[job.toMap().value(key("PROJECT_SEQ_ID")).toString()];
    // The list was passed by value, so the world's own rows stay without "orderCount". A project
    // with no jobs gets 0.
    for (QVariant &entry : projects) {
        QVariantMap row = entry.toMap();
        row.insert(key("orderCount"), counts.value(row.value(key("PROJECT_SEQ_ID")).toString()));
        entry = row;
    }
    return projects;
}

// The project's creation day against the asked range ("yyyy-MM-dd", either end may be missing).
bool createdWithin(const QVariantMap &row, const QString &from, const QString &to)
{
    // Days written yyyy-MM-dd sort as text just as they do in time, so no date is parsed. Both
    // ends are included: a range ending "2024-02-28" keeps a project created at "2024-02-28
    // 09:00:00".
    const QString day = row.value(key("CREATE_TIME")).toString().left(10);
    return (from.isEmpty() || day >= from) && (to.isEmpty() || day <= to);
}

// Answers one page of the projects that pass every filter given; an empty or missing filter lets
// all rows through. The text filters match any part of a value and heed case, so "202402" finds
// XM20240228.
void handleProjectList(FarmSession &s, const ReceivedFrame &req)
{
    const QVariantMap body = bodyOf(req);
    farmreply::PageQuery query = farmreply::pageQueryOf(body);
    query.column = body.value(key("column")).toString();
    query.descending = body.value(key("desc")).toString() == QLatin1String("desc");
    // "status" travels as text ("1" running, "2" ended); "project_type" is the project's RENDER_TYPE.
    const bool byStatus = body.contains(key("status"));
    // The key's presence decides whether to filter, because a missing status also reads as 0 and
    // would then match neither running nor ended projects.
    const int status = body.value(key("status")).toInt();
    const QString number = body.value(key("project_seq_id")).toString();
    const QString name = body.value(key("project_name")).toString();
    const QString owner = body.value(key("project_owner_nickname")).toString();
    const QString creator = body.value(key("project_creator")).toString();
    // A missing or non-numeric type reads as 0, which stands for every type.
    const int type = body.value(key("project_type")).toInt();
    const QString from = body.value(key("project_fromdate")).toString();
    const QString to = body.value(key("project_todate")).toString();
    // The captures are copies, so the filter does not depend on the request body.
    query.keep = [=](const QVariantMap &p) {
        return (!byStatus || p.value(key("STATUS")).toInt() == status)
               && (number.isEmpty() || p.value(key("PROJECT_SEQ_ID")).toString().contains(number))
               && (name.isEmpty() || p.value(key("PROJECT_NAME")).toString().contains(name))
               && (owner.isEmpty() || p.value(key("OWNER_ID")).toString().contains(owner))
               && (creator.isEmpty() || p.value(key("OPERATOR_ID")).toString().contains(creator))
               && (type == 0 || p.value(key("RENDER_TYPE")).toInt() == type) && createdWithin(p, from, to);
    };
    const QVariantList projects = withJobCounts(s.server(), listOf(s.server(), "business.projects"));
    // Both totals cover all projects, before filter and paging, and so stay the same from page to
    // page. Any status other than 1 counts as stopped; the demo rows give 16 running and 9
    // stopped.
    int running = 0;
    int stopped = 0;
    for (const QVariant &entry : projects)
        (entry.toMap().value(key("STATUS")).toInt() == 1 ? running : stopped)++;
    QVariantMap reply = farmreply::page(projects, query);
    reply.insert(key("runProjectNum"), running);
    reply.insert(key("stopProjectNum"), stopped);
    farmreply::reply(s, req, 0, reply);
}

// Unlike the list's filter, the number must match in full. An unknown project is still answered
// with state 0, the failure being told in the body.
void handleProjectDetail(FarmSession &s, const ReceivedFrame &req)
{
    const QString number = bodyOf(req).value(key("project_seq_id")).toString();
    for (const QVariant &entry : withJobCounts(s.server(), listOf(s.server(), "business.projects"))) {
        if (entry.toMap().value(key("PROJECT_SEQ_ID")).toString() == number) {
            QVariantMap reply = farmreply::ok();
            reply.insert(key("rows"), QVariantList{entry});
            farmreply::reply(s, req, 0, reply);
            return;
        }
    }
    farmreply::reply(s, req, 0, farmreply::failed(key("项目不存在")));
}

} // namespace

namespace farmproject {

QVariantList demoProjects()
{
    struct Seed
    {
        const char *number;
        const char *name;
        int renderType;
        int status;
        int feeType;
        const char *created;
        int hours;   // rendered so far
    };
    // Each number carries its creation day, as XM20240301 does for 2024-03-01, and the rows run
    // from newest to oldest. Keep both when adding a row. The texts are UTF-8 and are decoded as
    // such below.
    static const Seed seeds[] = {
        {"XM20240301", "城市宣传片", 2, 1, 0, "2024-03-01", 35},
        {"XM20240228", "海底世界", 1, 1, 1, "2024-02-28", 12},
        {"XM20240226", "产品演示", 2, 1, 2, "2024-02-26", 8},
        {"XM20240222", "古镇夜景", 2, 2, 0, "2024-02-22", 20},
        {"XM20240219", "机甲战斗", 1, 1, 3, "2024-02-19", 6},
        {"XM20240215", "角色动画", 1, 2, 1, "2024-02-15", 15},
        {"XM20240211", "室内漫游", 2, 1, 1, "2024-02-11", 4},
        {"XM20240207", "汽车广告", 2, 2, 2, "2024-02-07", 9},
        {"XM20240202", "森林特效", 1, 1, 0, "2024-02-02", 3},
        {"XM20240129", "科幻短片", 1, 2, 2, "2024-01-29", 27},
        {"XM20240125", "别墅外观", 2, 1, 0, "2024-01-25", 11},
        {"XM20240120", "水墨动画", 1, 1, 2, "2024-01-20", 2},
        {"XM20240116", "商场中庭", 2, 2, 1, "2024-01-16", 18},
        {"XM20240111", "游戏过场", 1, 1, 1, "2024-01-11", 7},
        {"XM20240105", "桥梁方案", 2, 1, 3, "2024-01-05", 1},
        {"XM20231228", "年会开场", 2, 2, 0, "2023-12-28", 5},
        {"XM20231220", "恐龙复原", 1, 2, 1, "2023-12-20", 14},
        {"XM20231212", "酒店大堂", 2, 1, 2, "2023-12-12", 10},
        {"XM20231204", "卡通短片", 1, 1, 0, "2023-12-04", 0},
        {"XM20231126", "园林景观", 2, 2, 2, "2023-11-26", 22},
        {"XM20231118", "太空站", 1, 1, 1, "2023-11-18", 9},
        {"XM20231109", "博物馆展陈", 2, 1, 0, "2023-11-09", 6},
        {"XM20231031", "雨夜街道", 1, 2, 3, "2023-10-31", 13},
        {"XM20231022", "厨房效果图", 2, 1, 1, "2023-10-22", 2},
        {"XM20231013", "片头动画", 1, 1, 2, "2023-10-13", 4},
    };
    QVariantList rows;
    for (const Seed &seed : seeds)
        rows.append(projectRow(QString::fromUtf8(seed.number), QString::fromUtf8(seed.name), seed.renderType,
                               seed.status, seed.feeType, QString::fromUtf8(seed.created), seed.hours));
    return rows;
}

// No role is checked here, so the caller picks the server that gets these commands.
void installProjectHandlers(FarmServer &server)
{
    server.install(proto::project::kProjectList, handleProjectList);
    server.install(proto::project::kProjectDetail, handleProjectDetail);
}

} // namespace farmproject
