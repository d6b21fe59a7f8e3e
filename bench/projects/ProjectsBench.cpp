// Figures of the project lists, each beside its reference in the same run:
//  - N fills of a 10-card page of the operator's list, beside a bare QTableWidget given 10 cell
//    widgets per fill (plain widgets, and widgets with as many children as a card);
//  - a walk of P pages of 10 000 projects through the list's controller and the main window (reply
//    parse, project table, the list's next-page query and its fill), beside the sqlite3 program
//    reading the same rows page by page with LIMIT/OFFSET. A walk that does not end on its last
//    page exits 1.
// Prints one line per figure.

#include "CtrlProjectList_offline.h"
#include "FormOperate.h"
#include "MainWindow.h"
#include "PackageHead.h"
#include "ProjectMode.h"
#include "ProjectTable.h"
#include "TablesProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kProjects = 10000;

QJsonObject projectJson(int i)
{
    QJsonObject o;
    o.insert(QStringLiteral("PROJECT_SEQ_ID"), QStringLiteral("XM%1").arg(kProjects - i, 6, 10, QLatin1Char('0')));
    o.insert(QStringLiteral("PROJECT_NAME"), QStringLiteral("项目%1").arg(i));
    o.insert(QStringLiteral("BEGIN_TIME"), QStringLiteral("2024-03-01"));
    o.insert(QStringLiteral("OWNER_ID"), QStringLiteral("演示用户"));
    o.insert(QStringLiteral("STATUS"), i % 4 == 3 ? 2 : 1);
    o.insert(QStringLiteral("RENDER_TYPE"), i % 3 == 1 ? 1 : 2);
    o.insert(QStringLiteral("orderCount"), i % 40);
    return o;
}

RecvProjectList_c project(int i)
{
    RecvProjectList_c p;
    p.readJson(projectJson(i));
    return p;
}

// What the event loop does between two replies: the posted layout and polish events, then the
// deferred deletions of the rows taken out.
void flushDeletes()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

double fillsOfThePage(int fills)
{
    FormOperate page;
    QList<RecvProjectList_c> rows;
    for (int i = 0; i < 10; ++i)
        rows << project(i);
    QElapsedTimer t;
    t.start();
    for (int n = 0; n < fills; ++n) {
        page.slotUpdateData(rows, 25, 1);
        flushDeletes();
    }
    return t.nsecsElapsed() / 1e6;
}

// A cell widget with the card's nine children in two layouts, or a bare one.
QWidget *referenceCell(bool withChildren)
{
    auto *w = new QWidget;
    if (!withChildren)
        return w;
    auto *row = new QHBoxLayout(w);
    auto *inner = new QWidget(w);
    auto *innerRow = new QHBoxLayout(inner);
    for (int i = 0; i < 4; ++i)
        innerRow->addWidget(new QPushButton(QStringLiteral("b%1").arg(i), inner));
    for (int i = 0; i < 5; ++i)
        row->addWidget(new QLabel(QStringLiteral("l%1").arg(i), w));
    row->addWidget(inner);
    return w;
}

double fillsOfABareTable(int fills, bool withChildren)
{
    QTableWidget table;
    table.setColumnCount(1);
    QElapsedTimer t;
    t.start();
    for (int n = 0; n < fills; ++n) {
        table.setRowCount(0);
        table.setRowCount(10);
        for (int i = 0; i < 10; ++i)
            table.setCellWidget(i, 0, referenceCell(withChildren));
        flushDeletes();
    }
    return t.nsecsElapsed() / 1e6;
}

QByteArray pageReply(int page)
{
    QJsonArray rows;
    for (int i = (page - 1) * 10; i < page * 10; ++i)
        rows.append(projectJson(i));
    QJsonObject body;
    body.insert(QStringLiteral("targetId"), QStringLiteral("-1"));
    body.insert(QStringLiteral("total"), kProjects);
    body.insert(QStringLiteral("page"), page);
    body.insert(QStringLiteral("rows"), rows);
    // The page's number as its sequence number: the one its request noted.
    return buildReplyPacket(page, 0, 247, 860, 0, 0, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

double walkThroughTheWindow(int pages)
{
    TablesProcess tables;
    MainWindow w;
    w.setTablesProcess(&tables);
    w.setPluginPort(0);
    w.initView(nullptr, QStringLiteral("10001"), 5, 7, false);
    auto *list = w.findChild<FormOperate *>(QStringLiteral("m_widgetProjectOperate"));
    // The list's replies are read by its controller, which hands the page to the window's mode.
    CtrlProjectList_offline projects;
    projects.setTable(&tables);
    QObject::connect(&projects, &CtrlProjectList_offline::signalRecvData_Project, w.projectMode(), &ProjectMode::slotProjectPage);
    QList<QByteArray> replies;
    for (int p = 1; p <= pages; ++p)
        replies << pageReply(p);
    tables.getProjectTable()->setSn_ProjectList(1);
    projects.slotRecvProjectListData(replies.first());
    QElapsedTimer t;
    t.start();
    for (int p = 2; p <= pages; ++p) {
        list->on_m_pushButtonNextPage_clicked();
        tables.getProjectTable()->setSn_ProjectList(p);
        projects.slotRecvProjectListData(replies.at(p - 1));
        flushDeletes();
    }
    const double ms = t.nsecsElapsed() / 1e6;
    if (list->currentPage() != pages) {
        std::fprintf(stderr, "the walk ended on page %d, not %d\n", list->currentPage(), pages);
        return -1;
    }
    return ms;
}

// sqlite3 reading the pages from a table of the same rows (the table written before the clock).
double walkThroughSqlite(int pages)
{
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    QTemporaryDir dir;
    if (sqlite.isEmpty() || !dir.isValid())
        return -1;
    const QString db = dir.filePath(QStringLiteral("projects.db"));
    QString fill;
    QTextStream out(&fill);
    out << "CREATE TABLE projects(seq TEXT PRIMARY KEY, name TEXT, begin_time TEXT, owner TEXT, status INTEGER,"
           " render_type INTEGER, order_count INTEGER);\nBEGIN;\n";
    for (int i = 0; i < kProjects; ++i) {
        const QJsonObject o = projectJson(i);
        out << "INSERT INTO projects VALUES('" << o.value(QStringLiteral("PROJECT_SEQ_ID")).toString() << "','"
            << o.value(QStringLiteral("PROJECT_NAME")).toString() << "','2024-03-01','演示用户',"
            << o.value(QStringLiteral("STATUS")).toInt() << ',' << o.value(QStringLiteral("RENDER_TYPE")).toInt() << ','
            << o.value(QStringLiteral("orderCount")).toInt() << ");\n";
    }
    out << "COMMIT;\n";
    const auto run = [&](const QString &script) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(sqlite, {db});
        p.write(script.toUtf8());
        p.closeWriteChannel();
        return p.waitForFinished(120000) && p.exitCode() == 0;
    };
    if (!run(fill))
        return -1;
    QString walk;
    QTextStream w(&walk);
    for (int p = 1; p <= pages; ++p)
        w << "SELECT * FROM projects ORDER BY seq DESC LIMIT 10 OFFSET " << (p - 1) * 10 << ";\n";
    QElapsedTimer t;
    t.start();
    if (!run(walk))
        return -1;
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const QStringList args = app.arguments();
    const int fills = args.size() > 1 ? args.at(1).toInt() : 1000;
    const int pages = args.size() > 2 ? args.at(2).toInt() : 1000;

    const double page = fillsOfThePage(fills);
    const double bare = fillsOfABareTable(fills, false);
    const double rich = fillsOfABareTable(fills, true);
    std::printf("%d fills of a 10-card page: %.1f ms; bare QTableWidget, 10 plain cell widgets: %.1f ms (%.2fx); "
                "10 cell widgets of nine children: %.1f ms (%.2fx)\n",
                fills, page, bare, page / bare, rich, page / rich);
    const double window = walkThroughTheWindow(pages);
    if (window < 0) {
        std::printf("WRONG: the window's walk did not end on page %d\n", pages);
        return 1;
    }
    const double sqlite = walkThroughSqlite(pages);
    if (sqlite < 0) {
        std::printf("%d pages of %d projects through the window: %.1f ms; sqlite3 reference not run\n", pages,
                    kProjects, window);
        return 1;
    }
        std::printf("%d pages of %d projects through the window: %.1f ms; sqlite3 LIMIT/OFFSET: %.1f ms (%.2fx)\n",
                    pages, kProjects, window, sqlite, window / sqlite);
    return 0;
}
