/*
 * Sends project queries out and sorts the answers by module and command into list pages and
 * single-project details. A list is parsed by the project table itself and then read back from it
 * to build the page, so setTable must have supplied that table. A detail needs no table: it goes
 * straight from JSON to rows or to a refusal.
 */
#include "CtrlProjectList_offline.h"

#include "ControllerMaker.h"

#include "ProjectTable.h"
#include "Protocol.h"
#include "RecordJson.h"
#include "ReplyLog.h"
#include "ReplyReader.h"
#include "TablesProcess.h"


CtrlProjectList_offline::CtrlProjectList_offline(QObject *parent)
    : QObject(parent)
{
    // The signals carry record types of the project's own, which must be registered before a
    // queued call can take them to another thread.
    registerOfflineRecordMetaTypes();
}

void CtrlProjectList_offline::setTable(TablesProcess *ptable)
{
    m_pProjectTable = ptable ? ptable->getProjectTable() : nullptr;
}

void CtrlProjectList_offline::slotRequestProjects(OfflineProjectQuery_c query)
{
    // Kept because the page built in onProjectList takes its size from here, not from the reply.
    m_pageSize = query.pagesize;
    emit signalSendProjectList(query);
}

void CtrlProjectList_offline::slotRequestProjectDetail(QString projectnum)
{
    emit signalSendProjectDetail(projectnum);
}

void CtrlProjectList_offline::slotRecvProjectListData(QByteArray data)
{
    // The body is read here, not by the reply reader: a list of every project is never built whole.
    const Reply_c reply = readReplyHead(data);
    if (!reply.ok || reply.module() != proto::project::kModule)
        return;
    const bool list = reply.cmd() == proto::project::kProjectList.cmd;
    if (!list && reply.cmd() != proto::project::kProjectDetail.cmd)
        return;
    // Only the log text is cut at the first zero byte: with one at index 118 of 120 bytes, 118 are
    // logged, while the parsers still get the whole body. fromRawData does not copy, so this view
    // must not outlive reply.
    const int nul = reply.body.indexOf('\0');
    replylog::logBody(nul < 0 ? reply.body : QByteArray::fromRawData(reply.body.constData(), nul), "project list");
    if (list) {
        onProjectList(reply.body);
        return;
    }
    const ReplyBody_c detail = readReplyBody(reply.body);
    if (detail.isObject)
        onProjectDetail(detail.object);
}

void CtrlProjectList_offline::onProjectList(const QByteArray &body)
{
    // The read must succeed before the getters below are used, as they return what it stored. On
    // failure no page is sent.
    if (!m_pProjectTable || !m_pProjectTable->readProjectList(body))
        return;
    OfflineProjectPage_c page;
    page.rows = m_pProjectTable->getProjectList();
    page.total = m_pProjectTable->listReply_Project.total;
    page.page = m_pProjectTable->listReply_Project.page;
    page.pagesize = m_pageSize;
    emit signalRecvData_Project(page);
}

void CtrlProjectList_offline::onProjectDetail(const QJsonObject &body)
{
    if (replyfield::stringOf(body, "status") != QLatin1String("00")) {
        emit signalProjectDetailRefused(replyfield::stringOf(body, "detail"));
        return;
    }
    QList<RecvProjectList_c> list;
    // The rows are sent only if appendEach accepts the "rows" field; otherwise neither detail
    // signal is emitted.
    if (RecordJson::appendEach(body, QLatin1String("rows"), list))
        emit signalRecvProjectDetail(list);
}

KORVANE_CONTROLLER(CtrlProjectList_offline)
