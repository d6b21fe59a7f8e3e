// The batch lists of a project's job windows as the farm answers them: every ask for a project's
// batches (247/851) goes out through the request builder, which numbers it, and every answer comes
// back through the reply dispatcher stamped with the number of the ask it answers, in whatever
// order the test gives. What counts is the batch a job goes into: the batch id that 确定 sends
// (247/820, 821, 801), or that nothing is sent while the window has no batch of its own project.
// A commit's "文件已提交！" answer comes the same way, late (while another project's job window is
// open), twice, or with a number no commit had: it asks once, beside that window, and 查看任务
// opens the committed job's project whole. A batch save's answer (247/850) too: late (after
// Return or 取消 during the wait, after the batch window was opened again), twice, or with a
// number no save had, holding the saved row alone or the project's whole list: what it saved joins
// its project's pages once, none of their batches dropped, keeping the batch the user chose; only
// the save the window waits for is told, ends the wait and has the job window choose the batch
// saved; a failed save changes no list.
// A question a page asked (the project disk's delete question, the job list's cancel question)
// stands while "文件已提交！" comes beside it: 查看任务 opens another project's jobs, or its own
// project's, and the question ends as its cancel first; 继续提交 leaves it, and its answer is
// carried out as before. A project list's answer (247/860) coming late while a project's disk asks
// its question fills the list and leaves the disk and the question as they are.

#include "CtrlProjectList_offline.h"
#include "CtrlSkyDrive_offline.h"
#include "Dialog.h"
#include "FormBatchAdded.h"
#include "FormCreateMayaProjectJob.h"
#include "FormCreateProjectJob.h"
#include "FormJobList_offline.h"
#include "FormOperate.h"
#include "FormProject.h"
#include "FormSkyDrive_offline.h"
#include "LogRecorder.h"
#include "FormSearchOfflineOrders.h"
#include "MainWindow.h"
#include "MainWindowPartners.h"
#include "ModalAnswer.h"
#include "PackageHead.h"
#include "ProjectMode.h"
#include "ProjectTable.h"
#include "Protocol.h"
#include "Receivers.h"
#include "TempEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

struct Batch
{
    QJsonValue id;   // as the farm writes it: a whole number, or (a farm's fault) anything else
    QString name;
};

// A request as the builder handed it to the business link.
struct Asked
{
    int sn;
    int cmd;
    QJsonObject body;
};

QJsonObject project(const char *number, const char *name, int renderType)
{
    return {{s("PROJECT_SEQ_ID"), s(number)}, {s("PROJECT_NAME"), s(name)}, {s("RENDER_TYPE"), renderType},
            {s("STATUS"), 1}, {s("MAX_MACHINE"), 20}};
}

// The main window of an operator (or of the account kind given) with the builders and dispatchers
// it is handed at login, on the test's thread; the farm's side is played by the test.
struct Window
{
    explicit Window(int userType = 5)
        : partners(env.root() + QStringLiteral("/store.db"))
        , sent(&partners.send, &SendProcess::signalSendData)
    {
        jobLists = std::make_unique<QSignalSpy>(w.projectMode(), &ProjectMode::signalSendOrderRequest_Offline);
        w.setSendProcess(&partners.send, &partners.sendUp, &partners.sendDown, &partners.sendDisk);
        w.setRecvProcess(&partners.recv, &partners.recvUp, &partners.recvDown, &partners.recvDisk);
        w.setThreadForCreateCtrl(nullptr);
        w.setTablesProcess(&partners.tables);
        w.setUserName(s("op"));
        MainWindow::Periods periods;
        periods.accountMs = 3600000;   // nothing ticks by itself
        w.setPeriods(periods);
        w.setPluginPort(0);
        w.initView(nullptr, s("10001"), userType, 7, false);
        partners.tables.getProjectTable()->parseProjectList(projectList());
        farm[s("XM_A")] = {{111111, s("a1")}, {111112, s("a2")}};
        farm[s("XM_B")] = {{221, s("b1")}, {222, s("b2")}};
        farm[s("XM20240228")] = {{301, s("m1")}, {302, s("m2")}};
    }

    // The farm's project list: its three projects on one page.
    static QJsonObject projectList()
    {
        const QJsonArray rows{project("XM_A", "城市", 2), project("XM_B", "角色", 2),
                              project("XM20240228", "海底世界", 1)};
        return {{s("targetId"), s("-1")}, {s("total"), rows.size()}, {s("page"), 1}, {s("rows"), rows}};
    }

    // The queued hand-overs between the window, the builder and the dispatcher, all on this thread.
    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    QList<Asked> requests(int cmd) const
    {
        QList<Asked> out;
        for (const QList<QVariant> &args : sent) {
            const QByteArray frame = args.at(0).toByteArray();
            ParsedRequestHead_c head;
            if (!head.fromByteArray(frame) || head.nModule != proto::project::kModule || head.nCmd != cmd)
                continue;
            out.append({head.nSn, head.nCmd, QJsonDocument::fromJson(frame.mid(ParsedRequestHead_c::kSize)).object()});
        }
        return out;
    }

    QList<Asked> commits() const
    {
        return requests(proto::project::kMaxCommit.cmd) + requests(proto::project::kMaxBatchCommit.cmd)
               + requests(proto::project::kMayaBatchCommit.cmd);
    }

    QJsonArray rowsOf(const QString &projectNum) const
    {
        QJsonArray rows;
        for (const Batch &b : farm.value(projectNum))
            rows.append(QJsonObject{{s("id"), b.id}, {s("name"), b.name}});
        return rows;
    }

    // The farm's answer to a save of this name: the saved row alone, or the project's whole list.
    QJsonObject savedAnswer(const QString &projectNum, const QString &name) const
    {
        QJsonArray rows;
        for (const QJsonValue &row : rowsOf(projectNum)) {
            if (!savedRowAlone || row.toObject().value(s("name")).toString() == name)
                rows.append(row);
        }
        return {{s("status"), s("00")}, {s("rows"), rows}};
    }

    // The farm's answer, stamped with the number of the ask it answers, into the dispatcher.
    void reply(int sn, int cmd, const QJsonObject &body, int state = 0)
    {
        const QByteArray packet = buildReplyPacket(sn, 0, proto::project::kModule, cmd, 0, state,
                                                   QJsonDocument(body).toJson(QJsonDocument::Compact));
        partners.recv.slotRecvPackage(packet, packet.size(), -1, 0);
        settle();
    }

    RecvProjectList_c record(const QString &number) { return partners.tables.getProjectTable()->getProject(number); }
    FormCreateMayaProjectJob *maya() const { return w.projectMode()->mayaJobWindow(); }
    // The job window the user is in: the Maya one while it stands, else the 3ds Max one.
    QWidget *jobPage() const
    {
        if (maya())
            return maya();
        return w.findChild<FormCreateProjectJob *>();
    }

    TempEnv env;
    MainWindowPartners partners;
    MainWindow w;
    QSignalSpy sent;
    std::unique_ptr<QSignalSpy> jobLists;   // the job list asked for (its controller's)
    QMap<QString, QList<Batch>> farm;
    qint64 nextBatchId = 900;
    qint64 nowMs = 0;      // the batch window's clock
    int savedTold = 0;     // "保存成功！" boxes shown (and answered)
    int failedTold = 0;    // "保存失败！" boxes shown (and answered)
    bool savedRowAlone = false;   // how the farm answers a save: the saved row alone, or the whole list
    int commitAnswersLeft = 0;   // commit answers that asked nothing
    QMap<int, QJsonObject> answers;   // each batch ask's answer as the farm first sent it
    QMap<int, QJsonObject> saveAnswers;   // each save's answer as the farm first sent it
};

// The "文件已提交！" box standing, if one does.
Dialog *committedBox(Window &win)
{
    for (Dialog *box : win.w.findChildren<Dialog *>()) {
        auto *text = box->findChild<QTextBrowser *>(QStringLiteral("textBrowser"));
        if (box->isVisible() && box->isWindow() && text && text->window() == box && text->toPlainText() == s("文件已提交！"))
            return box;
    }
    return nullptr;
}

template <typename T>
T *child(QObject *parent, const char *name)
{
    T *found = parent ? parent->findChild<T *>(QLatin1String(name)) : nullptr;
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// The batch window, standing with the keys (offscreen the window system gives them as it shows).
bool batchWindowHasTheKeys(Window &win)
{
    Dialog *batchDialog = shellOf(win.w.findChild<FormBatchAdded *>());
    return batchDialog->isVisible()
           && QTest::qWaitFor([batchDialog] { return QApplication::activeWindow() == batchDialog; }, 10000);
}

// The "保存成功！" and "保存失败！" boxes standing answered, each counted.
void answerSavedBoxes(Window &win)
{
    for (Dialog *box : win.w.findChildren<Dialog *>()) {
        auto *text = box->findChild<QTextBrowser *>(QStringLiteral("textBrowser"));
        const QString told = text ? text->toPlainText() : QString();
        if (box->isVisible() && text && text->window() == box && (told == s("保存成功！") || told == s("保存失败！"))) {
            ++(told == s("保存成功！") ? win.savedTold : win.failedTold);
            child<QPushButton>(box, "btn0")->click();
            Window::settle();
        }
    }
}

QString batchIdOf(const Asked &commit)
{
    return commit.body.value(s("batchId")).toVariant().toString();
}

// The user's steps and the farm's answers, one at a time; false (with the failure recorded) when a
// step's outcome is not the one written.
//   open:P      the project's row opened (its job list, which asks for its batches)
//   max:P       right-click → 提交 on one 3ds Max scene of P's disk; files:P on two files
//   maya:P      the same on a Maya project's disk, then its sheet imported
//   answer:N    the farm answers the N-th batch ask (from 0) with that project's batches now;
//               again:N the farm sends that answer once more, as it first sent it
//   pick:NAME   the user chooses the batch NAME in the job window (by the arrow keys)
//   gone:NAME   the farm no longer has the batch NAME (taken away by the farm's staff)
//   add:NAME    新增批次, the name typed, 确定; the farm saves it and answers the batch change
//   save:NAME   the same, the farm's answer held; press:NAME the same with 确定 clicked by the user
//               (who then has the keys there); saved:N the farm answers the N-th save (from 0) now
//               (saved:N@SN stamped SN instead of the save's own number; resaved:N that answer once
//               more, as first sent); a "保存成功！" box it raises is answered
//   answers:saved / answers:whole  the farm answers each save with the saved row alone / with the
//               project's whole list (the local farm's way, and the rig's until told otherwise);
//               saved?STEP, whole?STEP: STEP taken only when the farm answers that way
//   refused:N   the farm keeps not the N-th save and answers it "01" with no rows; refusedwith:N
//               the same answered with the project's whole list; a "保存失败！" box it raises is
//               answered
//   batch       新增批次 clicked: the batch window opens for the job window's project
//   key:KEY     Return, Space or Tab pressed in the window with the keys; type:TEXT typed there
//   name:TEXT   the batch window's name field holds TEXT; exists:NAME NAME typed there and 确定
//               clicked: "该批次已存在", nothing sent
//   close       the batch window closed by its ✕; cancel by its 取消; timeout: its wait for the save
//               runs out; shut: it stands no more
//   waits       the batch window stands, still waiting for its save; told:N "保存成功！" shown N times,
//               toldfailed:N "保存失败！" N times
//   confirm:ID  确定 in the job window sends the job into batch ID; confirm:- sends nothing and
//               says the project has no batch yet
//   filter:…    the job list's batch filter offers 全部 and these batches (-: 全部 alone);
//               filterpick:NAME the user chooses NAME there, filtered:NAME it is the filter's
//               choice (- for 全部)
//   known:…     the batch window checks new names against these batches
//   odd:P=NAME@JSON the farm lists for P a batch NAME whose id it writes as JSON (1.5, "2", null)
//   offered:…   the job window offers these batches; chosen:NAME it shows NAME chosen
//   committed:N the farm answers the N-th single 3ds Max commit (from 0): its job is committed;
//               committed:N@SN the same answer stamped SN instead of the commit's own number
//   listed      the farm answers the newest project-list ask with its three projects (again, when
//               it answered it before)
//   asks / quiet "文件已提交！" stands (not modal, beside a job window standing) / none stands
//   view, keep  查看任务 / 继续提交 clicked in it
//   opened:P    the open project, its crumb, the job list and its filter are P's, the committed
//               job awaited in the list; disk:P 渲染文件 opens P's disk
void step(Window &win, const QString &line)
{
    const int only = line.indexOf(QLatin1Char('?'));
    if (only > 0 && only < line.indexOf(QLatin1Char(':'))) {
        const QString form = line.left(only);
        QVERIFY2(form == QLatin1String("saved") || form == QLatin1String("whole"), line.toUtf8().constData());
        if ((form == QLatin1String("saved")) == win.savedRowAlone)
            step(win, line.mid(only + 1));
        return;
    }
    const QString what = line.section(QLatin1Char(':'), 0, 0);
    const QString arg = line.section(QLatin1Char(':'), 1);
    const QByteArray where = line.toUtf8();
    if (what == QLatin1String("open")) {
        win.w.slotCheckProject(arg);
    } else if (what == QLatin1String("max")) {
        win.w.slotCommitJob_offline(win.record(arg), 55);
    } else if (what == QLatin1String("files")) {
        win.w.slotCommitJob_multi_offline(win.record(arg), {7, 8});
    } else if (what == QLatin1String("maya")) {
        win.w.slotCommitJob_offline(win.record(arg), 44);
        Window::settle();
        QVERIFY2(win.maya(), where.constData());
        win.maya()->setFileChooser([](QWidget *) { return QStringLiteral(KORVANE_WORKBOOKS "/two_scenes.xlsx"); });
        ModalAnswer answers({0});
        win.maya()->on_m_pushButtonImportExcel_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(!win.maya()->isImporting(), 10000);   // read on a thread of its own
        QVERIFY2(answers.waitAnswered(1), where.constData());
        QCOMPARE(win.maya()->jobParams().size(), 2);
    } else if (what == QLatin1String("answer")) {
        const QList<Asked> asks = win.requests(proto::project::kBatchQuery.cmd);
        const int n = arg.toInt();
        QVERIFY2(n < asks.size(), where.constData());
        const QString projectNum = asks.at(n).body.value(s("project_seq_id")).toString();
        const QJsonObject body{{s("status"), s("00")}, {s("project_seq_id"), projectNum}, {s("rows"), win.rowsOf(projectNum)}};
        win.answers[n] = body;
        win.reply(asks.at(n).sn, proto::project::kBatchQuery.cmd, body);
    } else if (what == QLatin1String("again")) {
        const int n = arg.toInt();
        QVERIFY2(win.answers.contains(n), where.constData());
        win.reply(win.requests(proto::project::kBatchQuery.cmd).at(n).sn, proto::project::kBatchQuery.cmd, win.answers.value(n));
    } else if (what == QLatin1String("pick")) {
        // By the keys, as a user steps through the box.
        auto *box = child<QComboBox>(win.jobPage(), "m_comboBoxBatch");
        const int index = box->findText(arg);
        QVERIFY2(index >= 0, where.constData());
        while (box->currentIndex() != index) {
            const int at = box->currentIndex();
            QTest::keyClick(box, at > index ? Qt::Key_Up : Qt::Key_Down);
            QVERIFY2(box->currentIndex() != at, where.constData());
        }
    } else if (what == QLatin1String("gone")) {
        for (QList<Batch> &list : win.farm)
            list.erase(std::remove_if(list.begin(), list.end(), [&arg](const Batch &b) { return b.name == arg; }), list.end());
    } else if (what == QLatin1String("add")) {
        auto *batchPage = win.w.findChild<FormBatchAdded *>();
        Dialog *batchDialog = shellOf(batchPage);
        // Driven through the window's own widgets: offscreen no other window stands in the way.
        child<QPushButton>(win.jobPage(), "m_pushButtonAddBatch")->click();
        QVERIFY2(batchDialog->isVisible(), where.constData());
        child<QLineEdit>(batchPage, "m_lineEditBatch")->setText(arg);
        ModalAnswer answers({0});
        child<QPushButton>(batchPage, "m_pushButtonOK")->click();
        Window::settle();
        const QList<Asked> changes = win.requests(proto::project::kBatchChange.cmd);
        QVERIFY2(!changes.isEmpty(), where.constData());
        const QJsonObject added = changes.last().body.value(s("rows")).toArray().first().toObject();
        QCOMPARE(added.value(s("batchName")).toString(), arg);
        const QString projectNum = added.value(s("project_seq_id")).toString();
        win.farm[projectNum].append({win.nextBatchId++, arg});
        win.reply(changes.last().sn, proto::project::kBatchChange.cmd, win.savedAnswer(projectNum, arg));
        // The batch window's wait ends with the answer: 保存成功！, answered, closes it.
        QVERIFY2(answers.waitAnswered(1), where.constData());
        QCOMPARE(answers.seen.first().text, s("保存成功！"));
        QTRY_VERIFY_WITH_TIMEOUT(!batchDialog->isVisible(), 10000);
    } else if (what == QLatin1String("save") || what == QLatin1String("press")) {
        auto *batchPage = win.w.findChild<FormBatchAdded *>();
        Dialog *batchDialog = shellOf(batchPage);
        if (!batchDialog->isVisible())
            child<QPushButton>(win.jobPage(), "m_pushButtonAddBatch")->click();
        QVERIFY2(batchDialog->isVisible(), where.constData());
        batchPage->setClock([&win] { return win.nowMs; });
        child<QLineEdit>(batchPage, "m_lineEditBatch")->setText(arg);
        if (what == QLatin1String("press")) {
            QVERIFY2(batchWindowHasTheKeys(win), where.constData());
            clickAsUser(child<QPushButton>(batchPage, "m_pushButtonOK"));
        } else {
            child<QPushButton>(batchPage, "m_pushButtonOK")->click();
        }
        Window::settle();
        QVERIFY2(batchPage->isWaitingForSave(), where.constData());
        const QJsonObject added =
            win.requests(proto::project::kBatchChange.cmd).last().body.value(s("rows")).toArray().first().toObject();
        QCOMPARE(added.value(s("batchName")).toString(), arg);
        win.farm[added.value(s("project_seq_id")).toString()].append({win.nextBatchId++, arg});
    } else if (what == QLatin1String("saved")) {
        const QList<Asked> saves = win.requests(proto::project::kBatchChange.cmd);
        const int n = arg.section(QLatin1Char('@'), 0, 0).toInt();
        QVERIFY2(n < saves.size(), where.constData());
        const QJsonObject added = saves.at(n).body.value(s("rows")).toArray().first().toObject();
        const QJsonObject body = win.savedAnswer(added.value(s("project_seq_id")).toString(), added.value(s("batchName")).toString());
        const bool own = !arg.contains(QLatin1Char('@'));
        if (own)
            win.saveAnswers[n] = body;
        win.reply(own ? saves.at(n).sn : arg.section(QLatin1Char('@'), 1).toInt(), proto::project::kBatchChange.cmd, body);
        answerSavedBoxes(win);
    } else if (what == QLatin1String("refused") || what == QLatin1String("refusedwith")) {
        const QList<Asked> saves = win.requests(proto::project::kBatchChange.cmd);
        const int n = arg.toInt();
        QVERIFY2(n < saves.size(), where.constData());
        const QJsonObject added = saves.at(n).body.value(s("rows")).toArray().first().toObject();
        const QString projectNum = added.value(s("project_seq_id")).toString();
        // Not kept by the farm.
        QList<Batch> &list = win.farm[projectNum];
        const QString name = added.value(s("batchName")).toString();
        list.erase(std::remove_if(list.begin(), list.end(), [&name](const Batch &b) { return b.name == name; }), list.end());
        const QJsonArray rows = what == QLatin1String("refused") ? QJsonArray() : win.rowsOf(projectNum);
        win.reply(saves.at(n).sn, proto::project::kBatchChange.cmd, {{s("status"), s("01")}, {s("rows"), rows}});
        answerSavedBoxes(win);
    } else if (what == QLatin1String("resaved")) {
        const int n = arg.toInt();
        QVERIFY2(win.saveAnswers.contains(n), where.constData());
        win.reply(win.requests(proto::project::kBatchChange.cmd).at(n).sn, proto::project::kBatchChange.cmd,
                  win.saveAnswers.value(n));
        answerSavedBoxes(win);
    } else if (what == QLatin1String("batch")) {
        child<QPushButton>(win.jobPage(), "m_pushButtonAddBatch")->click();
        QVERIFY2(shellOf(win.w.findChild<FormBatchAdded *>())->isVisible(), where.constData());
    } else if (what == QLatin1String("key") || what == QLatin1String("type")) {
        QWidget *active = QApplication::activeWindow();
        QVERIFY2(active && active->windowHandle(), where.constData());
        if (what == QLatin1String("type")) {
            for (const QChar c : arg)
                QTest::keyClick(active->windowHandle(), c.toLatin1());
        } else {
            const QMap<QString, Qt::Key> keys{{s("Return"), Qt::Key_Return}, {s("Space"), Qt::Key_Space}, {s("Tab"), Qt::Key_Tab}};
            QVERIFY2(keys.contains(arg), where.constData());
            QTest::keyClick(active->windowHandle(), keys.value(arg));
        }
    } else if (what == QLatin1String("name")) {
        QCOMPARE(child<QLineEdit>(win.w.findChild<FormBatchAdded *>(), "m_lineEditBatch")->text(), arg);
    } else if (what == QLatin1String("exists")) {
        auto *batchPage = win.w.findChild<FormBatchAdded *>();
        QVERIFY2(batchWindowHasTheKeys(win), where.constData());
        const int before = win.requests(proto::project::kBatchChange.cmd).size();
        child<QLineEdit>(batchPage, "m_lineEditBatch")->setText(arg);
        clickAsUser(child<QPushButton>(batchPage, "m_pushButtonOK"));
        Window::settle();
        QVERIFY2(win.requests(proto::project::kBatchChange.cmd).size() == before,
                 qPrintable(line + QStringLiteral(": sent")));
        QVERIFY2(batchPage->isErrorShown(), where.constData());
        QCOMPARE(batchPage->errorText(), s("该批次已存在"));
    } else if (what == QLatin1String("cancel")) {
        Dialog *batchDialog = shellOf(win.w.findChild<FormBatchAdded *>());
        clickAsUser(child<QPushButton>(batchDialog, "m_pushButtonCancel"));
        Window::settle();
        QVERIFY2(!batchDialog->isVisible(), where.constData());
    } else if (what == QLatin1String("shut")) {
        QVERIFY2(!shellOf(win.w.findChild<FormBatchAdded *>())->isVisible(), where.constData());
    } else if (what == QLatin1String("close")) {
        Dialog *batchDialog = shellOf(win.w.findChild<FormBatchAdded *>());
        child<QPushButton>(batchDialog, "closeBtn")->click();
        Window::settle();
        QVERIFY2(!batchDialog->isVisible(), where.constData());
    } else if (what == QLatin1String("timeout")) {
        auto *batchPage = win.w.findChild<FormBatchAdded *>();
        win.nowMs += FormBatchAdded::kSaveTimeoutMs;
        batchPage->checkSaveTimeout();
        QVERIFY2(!batchPage->isWaitingForSave(), where.constData());
    } else if (what == QLatin1String("waits")) {
        auto *batchPage = win.w.findChild<FormBatchAdded *>();
        QVERIFY2(shellOf(batchPage)->isVisible() && batchPage->isWaitingForSave(), where.constData());
    } else if (what == QLatin1String("told")) {
        QCOMPARE(win.savedTold, arg.toInt());
    } else if (what == QLatin1String("toldfailed")) {
        QCOMPARE(win.failedTold, arg.toInt());
    } else if (what == QLatin1String("answers")) {
        QVERIFY2(arg == QLatin1String("saved") || arg == QLatin1String("whole"), where.constData());
        win.savedRowAlone = arg == QLatin1String("saved");
    } else if (what == QLatin1String("chosen")) {
        QCOMPARE(child<QComboBox>(win.jobPage(), "m_comboBoxBatch")->currentText(), arg);
    } else if (what == QLatin1String("confirm")) {
        QWidget *page = win.jobPage();
        const int before = win.commits().size();
        ModalAnswer answers({0});
        child<QPushButton>(page, page == win.maya() ? "m_pushButtonOK" : "m_pushButtonConfirm")->click();
        Window::settle();
        const QList<Asked> commits = win.commits();
        if (arg == QLatin1String("-")) {
            QVERIFY2(commits.size() == before,
                     qPrintable(QStringLiteral("%1: sent into batch %2").arg(line, batchIdOf(commits.value(before)))));
            QCOMPARE(answers.seen.size(), 1);
            QCOMPARE(answers.seen.first().text, s("当前项目还没有批次，请新建批次！"));
        } else {
            QVERIFY2(commits.size() == before + 1, where.constData());
            QVERIFY2(batchIdOf(commits.last()) == arg,
                     qPrintable(QStringLiteral("%1: sent into batch %2").arg(line, batchIdOf(commits.last()))));
            QCOMPARE(answers.seen.size(), 0);
        }
    } else if (what == QLatin1String("filter")) {
        auto *box = child<QComboBox>(win.w.findChild<FormSearchOfflineOrders *>(), "m_comboBoxMyBatch");
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        const QStringList listed = arg == QLatin1String("-") ? QStringList() : arg.split(QLatin1Char(','));
        QCOMPARE(items.join(QLatin1Char(',')), (QStringList{s("全部")} + listed).join(QLatin1Char(',')));
    } else if (what == QLatin1String("filterpick")) {
        auto *box = child<QComboBox>(win.w.findChild<FormSearchOfflineOrders *>(), "m_comboBoxMyBatch");
        const int index = box->findText(arg);
        QVERIFY2(index > 0, where.constData());
        box->setCurrentIndex(index);
    } else if (what == QLatin1String("filtered")) {
        auto *filter = win.w.findChild<FormSearchOfflineOrders *>();
        QCOMPARE(child<QComboBox>(filter, "m_comboBoxMyBatch")->currentText(), arg == QLatin1String("-") ? s("全部") : arg);
        QCOMPARE(filter->batch(), arg == QLatin1String("-") ? QString() : arg);
    } else if (what == QLatin1String("odd")) {
        const QString projectNum = arg.section(QLatin1Char('='), 0, 0);
        const QString batch = arg.section(QLatin1Char('='), 1);
        const QJsonArray id = QJsonDocument::fromJson("[" + batch.section(QLatin1Char('@'), 1).toUtf8() + "]").array();
        QVERIFY2(id.size() == 1, where.constData());
        win.farm[projectNum].append({id.at(0), batch.section(QLatin1Char('@'), 0, 0)});
    } else if (what == QLatin1String("offered")) {
        auto *box = child<QComboBox>(win.jobPage(), "m_comboBoxBatch");
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        QCOMPARE(items.join(QLatin1Char(',')), arg);
    } else if (what == QLatin1String("committed")) {
        const QList<Asked> commits = win.requests(proto::project::kMaxCommit.cmd);
        const int n = arg.section(QLatin1Char('@'), 0, 0).toInt();
        QVERIFY2(n < commits.size(), where.constData());
        const int sn = arg.contains(QLatin1Char('@')) ? arg.section(QLatin1Char('@'), 1).toInt() : commits.at(n).sn;
        const QString projectNum = commits.at(n).body.value(s("orderId")).toString();
        win.reply(sn, proto::project::kMaxCommit.cmd,
                  {{s("projectId"), projectNum}, {s("orderId"), QStringLiteral("XD%1").arg(n)}}, 8208);
    } else if (what == QLatin1String("listed")) {
        // listed:P the answer leaves project P out (a filter or another page was asked for).
        const QList<Asked> asks = win.requests(proto::project::kProjectList.cmd);
        QVERIFY2(!asks.isEmpty(), where.constData());
        QJsonObject list = Window::projectList();
        QJsonArray rows;
        for (const QJsonValue &row : list.value(s("rows")).toArray()) {
            if (row.toObject().value(s("PROJECT_SEQ_ID")).toString() != arg)
                rows.append(row);
        }
        list.insert(s("rows"), rows);
        win.reply(asks.last().sn, proto::project::kProjectList.cmd, list);
    } else if (what == QLatin1String("asks")) {
        Dialog *box = committedBox(win);
        QVERIFY2(box, where.constData());
        // Beside the window the user types in: neither blocks the other.
        QWidget *job = win.jobPage();
        if (job && job->window()->isVisible()) {
            QVERIFY2(!box->isModal(), where.constData());
            QVERIFY2(QApplication::activeModalWidget() == job->window(), where.constData());
        }
    } else if (what == QLatin1String("quiet")) {
        QVERIFY2(!committedBox(win), where.constData());
        // Said in the log, once for each answer left out.
        QCOMPARE(logrecorder::linesWith(s("提交应答不属于等待中的提交")).size(), ++win.commitAnswersLeft);
    } else if (what == QLatin1String("view") || what == QLatin1String("keep")) {
        Dialog *box = committedBox(win);
        QVERIFY2(box, where.constData());
        clickAsUser(child<QPushButton>(box, what == QLatin1String("view") ? "btn0" : "btn1"));
        Window::settle();
        QVERIFY2(!committedBox(win), where.constData());
    } else if (what == QLatin1String("opened")) {
        const RecvProjectList_c project = win.record(arg);
        QCOMPARE(win.w.projectMode()->openProjectNum(), arg);
        QCOMPARE(child<QPushButton>(&win.w, "m_offlineProjectNumBtn")->text(), project.PROJECT_NAME);
        auto *jobs = win.w.findChild<FormJobList_offline *>();
        QCOMPARE(jobs->projectNum(), arg);
        QCOMPARE(jobs->pendingOrderNum(), s("XD0"));
        QVERIFY2(!win.jobLists->isEmpty(), where.constData());
        QCOMPARE(win.jobLists->last().first().value<OfflineJobQuery_c>().projectnum, arg);
    } else if (what == QLatin1String("disk")) {
        QSignalSpy disk(win.w.projectMode(), &ProjectMode::signalInitProjectInfo);
        win.w.on_m_offlineSkyDriverBtn_clicked();
        QCOMPARE(disk.size(), 1);
        QCOMPARE(disk.first().first().value<RecvProjectList_c>().PROJECT_SEQ_ID, arg);
    } else if (what == QLatin1String("known")) {
        QStringList names;
        for (const RecvProjectBatch_c &b : win.w.findChild<FormBatchAdded *>()->batches())
            names << b.name;
        QCOMPARE(names.join(QLatin1Char(',')), arg);
    } else {
        QFAIL(where.constData());
    }
}

// The project disk's controller, on the test's thread, joined to the window's disk page and to the
// web-disk link's builder and dispatcher as the wiring tables join them; the farm's side is the
// test's, as for the business link.
struct DiskRoad
{
    explicit DiskRoad(Window &win)
        : win(win)
        , page(win.w.findChild<FormSkyDrive_offline *>())
        , sent(&win.partners.sendDisk, &SendProcess_WebDisk::signalSendData)
    {
        ctrl.setTable(&win.partners.tables);
        ctrl.setUserName(s("op"));
        SendProcess_WebDisk *send = &win.partners.sendDisk;
        send->slotOnlineSet_business();
        QObject::connect(win.w.projectMode(), &ProjectMode::signalInitProjectInfo, &ctrl, &CtrlSkyDrive_offline::slotInitProjectInfo);
        QObject::connect(&ctrl, &CtrlSkyDrive_offline::signalInitProjectInfo, page, &FormSkyDrive_offline::slotInitProjectInfo);
        QObject::connect(page, &FormSkyDrive_offline::signalSendGetProjectId, &ctrl, &CtrlSkyDrive_offline::slotSendGetProjectId);
        QObject::connect(&ctrl, &CtrlSkyDrive_offline::signalSendGetProjectId, send, &SendProcess_WebDisk::slotSendGetFileIdByProjectNum);
        QObject::connect(page, &FormSkyDrive_offline::signalSendSkyDriveRequest_Offline, &ctrl,
                         &CtrlSkyDrive_offline::slotSendSkyDriveRequest_Offline);
        QObject::connect(&ctrl, &CtrlSkyDrive_offline::signalSendSkyDriveRequest_Offline, send,
                         &SendProcess_WebDisk::slotSendSkyDriveRequest_Offline);
        QObject::connect(page, &FormSkyDrive_offline::signalDelete, &ctrl, &CtrlSkyDrive_offline::slotDelete_offlineSkyDrive);
        QObject::connect(&ctrl, &CtrlSkyDrive_offline::signalSendSkyDriveDelete_Offline, send,
                         &SendProcess_WebDisk::slotSendSkyDriveRemove_Offline);
        QObject::connect(&win.partners.recvDisk, &RecvProcess_WebDisk::signalRecvSkyDriveData_offline, &ctrl,
                         &CtrlSkyDrive_offline::slotRecvSkyDriveData);
        QObject::connect(&ctrl, &CtrlSkyDrive_offline::signalRecvProjectId, page, &FormSkyDrive_offline::slotRecvProjectId);
        QObject::connect(&ctrl, &CtrlSkyDrive_offline::signalRecvData_OfflineSkyDrive, page, &FormSkyDrive_offline::slotRecvData);
        QObject::connect(&ctrl, &CtrlSkyDrive_offline::signalRecvRemoveResult_OfflineSkyDrive, page,
                         &FormSkyDrive_offline::slotRecvRemoveResult);
    }

    // The requests of this command the builder handed to the web-disk link.
    QList<Asked> requests(const proto::Command_c &command) const
    {
        QList<Asked> out;
        for (const QList<QVariant> &args : sent) {
            const QByteArray frame = args.at(0).toByteArray();
            ParsedRequestHead_c head;
            if (head.fromByteArray(frame) && head.nModule == command.module && head.nCmd == command.cmd)
                out.append({head.nSn, head.nCmd, QJsonDocument::fromJson(frame.mid(ParsedRequestHead_c::kSize)).object()});
        }
        return out;
    }

    // The farm's answer to the newest request of this command.
    void answer(const proto::Command_c &command, int state, const QByteArray &body)
    {
        const QList<Asked> asked = requests(command);
        QVERIFY(!asked.isEmpty());
        const QByteArray packet = buildReplyPacket(asked.last().sn, 0, command.module, command.cmd, 0, state, body);
        win.partners.recvDisk.slotRecvPackage_WebDisk(packet, packet.size(), 3, 0);
        Window::settle();
    }

    // 渲染文件 of the open project: its root folder listed with these files, the first ticked.
    void open(const QStringList &names)
    {
        win.w.on_m_offlineSkyDriverBtn_clicked();
        Window::settle();
        answer(proto::webDisk::kProjectDiskId, 4240, R"({"id":777})");
        QJsonArray rows;
        for (int i = 0; i < names.size(); ++i)
            rows.append(QJsonObject{{s("fileId"), 50 + i}, {s("fileOrDir"), 0}, {s("name"), names.at(i)}, {s("suffix"), s("max")},
                                    {s("size"), 1536}, {s("modifyTime"), s("2016-04-01 10:20:30")}, {s("farmID"), 3}});
        answer(proto::webDisk::kListOffline, 4200, QJsonDocument(rows).toJson(QJsonDocument::Compact));
        QCOMPARE(page->browser()->rows().size(), names.size());
        page->browser()->cellClicked(0, SkyDriveBrowser::ColCheck, Qt::NoModifier);
        QCOMPARE(page->browser()->checkedFiles().size(), 1);
    }

    Window &win;
    FormSkyDrive_offline *page;
    CtrlSkyDrive_offline ctrl;
    QSignalSpy sent;
};

// The project list's controller, on the test's thread, joined to the business link's builder and
// dispatcher and to the window's project mode as the wiring tables join them.
struct ListRoad
{
    explicit ListRoad(Window &win)
    {
        ProjectMode *mode = win.w.projectMode();
        ctrl.setTable(&win.partners.tables);
        QObject::connect(&ctrl, &CtrlProjectList_offline::signalSendProjectList, &win.partners.send, &SendProcess::slotSendProjectList);
        QObject::connect(&ctrl, &CtrlProjectList_offline::signalSendProjectDetail, &win.partners.send, &SendProcess::slotSendProjectDetail);
        QObject::connect(&win.partners.recv, &RecvProcess::signalRecvProjectListData, &ctrl, &CtrlProjectList_offline::slotRecvProjectListData);
        QObject::connect(mode, &ProjectMode::signalSendProjectList, &ctrl, &CtrlProjectList_offline::slotRequestProjects);
        QObject::connect(&ctrl, &CtrlProjectList_offline::signalRecvData_Project, mode, &ProjectMode::slotProjectPage);
        QObject::connect(mode, &ProjectMode::signalSendProjectDetail, &ctrl, &CtrlProjectList_offline::slotRequestProjectDetail);
        QObject::connect(&ctrl, &CtrlProjectList_offline::signalRecvProjectDetail, mode, &ProjectMode::slotProjectDetail);
        QObject::connect(&ctrl, &CtrlProjectList_offline::signalProjectDetailRefused, mode, &ProjectMode::slotProjectDetailRefused);
    }

    CtrlProjectList_offline ctrl;
};

// What happened while a page's question stood: its text, whether it stood once the steps were
// taken (then the user answered it with the button named, its first unless said, as one who
// trusts it would), and whether "文件已提交！" stood beside it, answerable and not modal.
struct Asking
{
    QString text;
    bool stoodAfter = false;
    bool besideIt = false;
};

// Presses a page's button that asks (its modal loop runs until the question ends) and takes the
// steps from inside that loop, as the user and the farm take them while the question stands. A
// press that asks nothing takes no step (and leaves the text empty).
Asking whileAsked(Window &win, const std::function<void()> &press, const QStringList &steps,
                  const char *answer = "btn0")
{
    Asking seen;
    QTimer inTheLoop;
    inTheLoop.setSingleShot(true);
    QObject::connect(&inTheLoop, &QTimer::timeout, &win.w, [&win, &seen, steps, answer] {
        QPointer<Dialog> question = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (auto *text = question ? question->findChild<QTextBrowser *>(QStringLiteral("textBrowser")) : nullptr)
            seen.text = text->toPlainText();
        for (const QString &line : steps) {
            step(win, line);
            if (line == QLatin1String("committed:0")) {
                Dialog *box = committedBox(win);
                seen.besideIt = box && !box->isModal() && question && QApplication::activeModalWidget() == question;
            }
            if (QTest::currentTestFailed())
                break;
        }
        seen.stoodAfter = question && question->isVisible();
        if (seen.stoodAfter)
            clickAsUser(child<QPushButton>(question, answer));
    });
    inTheLoop.start(0);
    press();
    return seen;
}

// A row whose saves the farm answers both ways: with the project's whole list, and with the saved
// row alone. What the user sees and commits is the same.
void bothForms(const char *name, const QStringList &steps)
{
    QTest::newRow(qPrintable(QString::fromUtf8(name) + s(", the whole list"))) << (QStringList{s("answers:whole")} + steps);
    QTest::newRow(qPrintable(QString::fromUtf8(name) + s(", the saved row"))) << (QStringList{s("answers:saved")} + steps);
}

} // namespace

class tst_BatchAnswers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { logrecorder::install(); }
    void init() { logrecorder::clear(); }
    void batchCommittedInto_data();
    void batchCommittedInto();
    void aQuestionEndsWithItsPage_data();
    void aQuestionEndsWithItsPage();
    void aLateProjectListLeavesTheProjectOpen_data();
    void aLateProjectListLeavesTheProjectOpen();
};

void tst_BatchAnswers::batchCommittedInto_data()
{
    QTest::addColumn<QStringList>("steps");
    // Asks are numbered as they go out: each opening of a project asks once, each job window once.
    QTest::newRow("a second project's opening with its list held")
        << QStringList{s("open:XM_A"), s("answer:0"), s("open:XM_B"), s("max:XM_B"), s("confirm:-"),
                       s("answer:1"), s("confirm:-"), s("answer:2"), s("known:b1,b2"), s("confirm:222")};
    QTest::newRow("several files, a second project's opening with its list held")
        << QStringList{s("open:XM_A"), s("answer:0"), s("max:XM_A"), s("answer:1"), s("pick:a1"), s("confirm:111111"),
                       s("open:XM_B"), s("files:XM_B"), s("confirm:-"), s("answer:2"), s("answer:3"), s("confirm:222")};
    QTest::newRow("a late answer of the project's own opening after the window's")
        << QStringList{s("open:XM_B"), s("max:XM_B"), s("answer:1"), s("pick:b1"), s("answer:0"), s("confirm:221")};
    QTest::newRow("a pick, then a later answer to the same ask")
        << QStringList{s("open:XM_B"), s("answer:0"), s("max:XM_B"), s("answer:1"), s("pick:b1"), s("answer:1"),
                       s("confirm:221")};
    // An ask is answered once: the farm's repeat of an answer, or a second answer to the same ask,
    // changes neither the list nor the pick nor a batch added since.
    QTest::newRow("a pick, then the same ask answered again without it")
        << QStringList{s("open:XM_B"), s("answer:0"), s("max:XM_B"), s("answer:1"), s("pick:b1"), s("gone:b1"), s("answer:1"),
                       s("confirm:221")};
    bothForms("an answer repeated after a batch was added",
              QStringList{s("open:XM_B"), s("answer:0"), s("max:XM_B"), s("answer:1"), s("add:77"), s("again:1"),
                          s("offered:b1,b2,77"), s("confirm:900")});
    bothForms("Maya: an answer repeated after a batch was added",
              QStringList{s("open:XM20240228"), s("answer:0"), s("maya:XM20240228"), s("answer:1"), s("add:88"), s("again:1"),
                          s("offered:m1,m2,88"), s("confirm:900")});
    bothForms("a batch added through the batch window",
              QStringList{s("open:XM_B"), s("answer:0"), s("max:XM_B"), s("answer:1"), s("pick:b1"), s("add:77"),
                          s("confirm:900"), s("max:XM_B"), s("answer:2"), s("confirm:900")});
    bothForms("a batch added before the window's own list",
              QStringList{s("open:XM_B"), s("answer:0"), s("max:XM_B"), s("add:77"), s("answer:1"), s("confirm:900")});
    QTest::newRow("Maya: a late answer of the project's own opening after the window's")
        << QStringList{s("open:XM20240228"), s("maya:XM20240228"), s("answer:1"), s("pick:m1"), s("answer:0"),
                       s("confirm:301")};
    QTest::newRow("Maya: another project's list held")
        << QStringList{s("open:XM_A"), s("open:XM20240228"), s("maya:XM20240228"), s("answer:0"), s("confirm:-"),
                       s("answer:1"), s("confirm:-"), s("answer:2"), s("confirm:302")};
    bothForms("Maya: a batch added, a pick, a later answer",
              QStringList{s("open:XM20240228"), s("answer:0"), s("maya:XM20240228"), s("answer:1"), s("add:88"),
                          s("pick:m2"), s("answer:1"), s("confirm:302")});
    // A save's answer adds the batch to its project's pages whenever it comes, once, and keeps the
    // batch the user chose there; only the answer the batch window waits for is told, ends the
    // wait and has the job window choose the new batch.
    bothForms("a save answered after its window was closed, a pick since",
              QStringList{s("open:XM_B"), s("answer:0"), s("max:XM_B"), s("answer:1"), s("save:77"), s("close"),
                          s("pick:b1"), s("saved:0"), s("told:0"), s("offered:b1,b2,77"), s("known:b1,b2,77"),
                          s("filter:b1,b2,77"), s("confirm:221")});
    bothForms("a save answered after 取消, a pick since",
              QStringList{s("open:XM_B"), s("answer:0"), s("max:XM_B"), s("answer:1"), s("filterpick:b2"), s("press:2202"),
                          s("cancel"), s("pick:b1"), s("saved:0"), s("told:0"), s("offered:b1,b2,2202"),
                          s("filter:b1,b2,2202"), s("filtered:b2"), s("batch"), s("exists:2202"), s("cancel"), s("confirm:221")});
    bothForms("a save answered after Return during the wait",
              QStringList{s("open:XM_B"), s("answer:0"), s("max:XM_B"), s("answer:1"), s("press:2202"), s("key:Return"),
                          s("type:33"), s("waits"), s("name:220233"), s("saved:0"), s("told:1"), s("shut"),
                          s("offered:b1,b2,2202"), s("confirm:900")});
    bothForms("a save answered after Space during the wait",
              QStringList{s("open:XM_B"), s("answer:0"), s("max:XM_B"), s("answer:1"), s("press:2202"), s("key:Space"),
                          s("waits"), s("name:2202 "), s("saved:0"), s("told:1"), s("shut"), s("confirm:900")});
    bothForms("Tab to 取消 and Return during the wait, the answer late",
              QStringList{s("open:XM_B"), s("answer:0"), s("max:XM_B"), s("answer:1"), s("press:2202"), s("key:Tab"),
                          s("key:Return"), s("shut"), s("pick:b1"), s("saved:0"), s("told:0"), s("offered:b1,b2,2202"),
                          s("confirm:221")});
    bothForms("a save answered after another project's job window opened",
              QStringList{s("open:XM_B"), s("answer:0"), s("max:XM_B"), s("answer:1"), s("save:77"), s("close"),
                          s("open:XM_A"), s("answer:2"), s("max:XM_A"), s("answer:3"), s("saved:0"), s("told:0"),
                          s("confirm:111112")});
    bothForms("a save answered after the batch window opened for another project",
              QStringList{s("open:XM_B"), s("answer:0"), s("max:XM_B"), s("answer:1"), s("save:77"), s("cancel"),
                          s("open:XM_A"), s("answer:2"), s("max:XM_A"), s("answer:3"), s("batch"), s("saved:0"), s("told:0"),
                          s("known:a1,a2"), s("offered:a1,a2"), s("filter:a1,a2"), s("exists:a1"), s("cancel"),
                          s("confirm:111112")});
    bothForms("a save answered after the batch window opened again with a save of its own",
              QStringList{s("open:XM_B"), s("answer:0"), s("max:XM_B"), s("answer:1"), s("save:77"), s("cancel"),
                          s("save:78"), s("saved:0"), s("waits"), s("told:0"), s("whole?known:b1,b2,77,78"),
                          s("saved?known:b1,b2,77"), s("saved:1"),
                          s("told:1"), s("shut"), s("offered:b1,b2,77,78"), s("confirm:901")});
    bothForms("a second save after the first went unanswered, the first's answer late",
              QStringList{s("open:XM_B"), s("answer:0"), s("max:XM_B"), s("answer:1"), s("save:77"), s("timeout"),
                          s("save:78"), s("saved:0"), s("waits"), s("told:0"), s("saved:1"), s("told:1"), s("confirm:901")});
    bothForms("a save's answer repeated after another batch was added",
              QStringList{s("open:XM_B"), s("answer:0"), s("max:XM_B"), s("answer:1"), s("save:77"), s("cancel"),
                          s("saved:0"), s("offered:b1,b2,77"), s("add:78"), s("resaved:0"), s("told:0"),
                          s("offered:b1,b2,77,78"), s("known:b1,b2,77,78"), s("confirm:901")});
    bothForms("Maya: a save answered after 取消, a pick since",
              QStringList{s("open:XM20240228"), s("answer:0"), s("maya:XM20240228"), s("answer:1"), s("save:88"),
                          s("cancel"), s("pick:m1"), s("saved:0"), s("told:0"), s("offered:m1,m2,88"), s("confirm:301")});
    // What a save's answer holds is what the farm saved: it joins the batches each page holds, by
    // id; none is dropped, and the batch the user chose stays chosen.
    bothForms("a pick, a save answered after 取消",
              QStringList{s("open:XM_A"), s("answer:0"), s("max:XM_A"), s("answer:1"), s("pick:a1"), s("save:669974"),
                          s("cancel"), s("saved:0"), s("told:0"), s("offered:a1,a2,669974"), s("chosen:a1"),
                          s("confirm:111111")});
    bothForms("a pick, the saved batch chosen, an older one committed",
              QStringList{s("open:XM_A"), s("answer:0"), s("max:XM_A"), s("answer:1"), s("pick:a1"), s("add:669974"),
                          s("chosen:669974"), s("offered:a1,a2,669974"), s("pick:a1"), s("pick:a2"),
                          s("confirm:111112")});
    // The batch saved is chosen by its id, not as the last one listed.
    bothForms("the saved batch chosen, another listed after it",
              QStringList{s("open:XM_B"), s("answer:0"), s("max:XM_B"), s("answer:1"), s("save:77"), s("odd:XM_B=zz@555"),
                          s("saved:0"), s("told:1"), s("whole?offered:b1,b2,77,zz"), s("saved?offered:b1,b2,77"),
                          s("chosen:77"), s("confirm:900")});
    // The user just made it: the window's own list, coming later, keeps it chosen.
    bothForms("the saved batch stays chosen through the window's own list",
              QStringList{s("open:XM_B"), s("answer:0"), s("max:XM_B"), s("add:77"), s("odd:XM_B=zz@555"), s("answer:1"),
                          s("offered:b1,b2,77,zz"), s("chosen:77"), s("confirm:900")});
    bothForms("Maya: a pick, a save answered after 取消",
              QStringList{s("open:XM20240228"), s("answer:0"), s("maya:XM20240228"), s("answer:1"), s("pick:m1"),
                          s("save:88"), s("cancel"), s("saved:0"), s("told:0"), s("offered:m1,m2,88"), s("confirm:301")});
    bothForms("Maya: the saved batch chosen, an older one committed",
              QStringList{s("open:XM20240228"), s("answer:0"), s("maya:XM20240228"), s("answer:1"), s("pick:m1"),
                          s("add:88"), s("chosen:88"), s("offered:m1,m2,88"), s("pick:m2"), s("confirm:302")});
    bothForms("筛选's batch through a save",
              QStringList{s("open:XM_B"), s("answer:0"), s("max:XM_B"), s("answer:1"), s("filterpick:b1"), s("add:77"),
                          s("filter:b1,b2,77"), s("filtered:b1"), s("save:78"), s("cancel"), s("saved:1"),
                          s("filter:b1,b2,77,78"), s("filtered:b1")});
    bothForms("an older batch is there after a save",
              QStringList{s("open:XM_B"), s("answer:0"), s("max:XM_B"), s("answer:1"), s("add:77"), s("batch"),
                          s("exists:b1"), s("exists:77"), s("known:b1,b2,77"), s("save:78"), s("cancel"), s("saved:1"),
                          s("batch"), s("exists:b2"), s("known:b1,b2,77,78"), s("cancel"), s("confirm:900")});
    // A failed save changes no list, whatever its rows hold; the batch window says so and is done.
    QTest::newRow("a failed save answered with no rows")
        << QStringList{s("open:XM_B"), s("answer:0"), s("max:XM_B"), s("answer:1"), s("pick:b1"), s("filterpick:b2"),
                       s("save:77"), s("refused:0"), s("toldfailed:1"), s("shut"), s("offered:b1,b2"), s("chosen:b1"),
                       s("filter:b1,b2"), s("filtered:b2"), s("known:b1,b2"), s("confirm:221")};
    QTest::newRow("a failed save answered with the whole list")
        << QStringList{s("open:XM_B"), s("answer:0"), s("max:XM_B"), s("answer:1"), s("pick:b1"), s("filterpick:b2"),
                       s("save:77"), s("refusedwith:0"), s("toldfailed:1"), s("shut"), s("offered:b1,b2"), s("chosen:b1"),
                       s("filter:b1,b2"), s("filtered:b2"), s("known:b1,b2"), s("confirm:221")};
    QTest::newRow("a failed save answered late with no rows")
        << QStringList{s("open:XM_B"), s("answer:0"), s("max:XM_B"), s("answer:1"), s("save:77"), s("cancel"),
                       s("refused:0"), s("toldfailed:0"), s("told:0"), s("offered:b1,b2"), s("filter:b1,b2"),
                       s("known:b1,b2"), s("confirm:222")};
    // An 850 of no save this client sent changes nothing.
    bothForms("a save answer with a number no save had",
              QStringList{s("open:XM_B"), s("answer:0"), s("max:XM_B"), s("answer:1"), s("save:77"), s("cancel"),
                          s("saved:0@4242"), s("offered:b1,b2"), s("save:78"), s("saved:1@4242"), s("waits"), s("told:0"),
                          s("saved:1"), s("told:1")});
    // The batch window checks names against its own project's batches: another project's list
    // arriving while it stands is not its.
    QTest::newRow("another project's list beside the batch window")
        << QStringList{s("odd:XM_B=2202@223"), s("open:XM_A"), s("open:XM_B"), s("answer:1"), s("max:XM_B"), s("answer:2"),
                       s("batch"), s("answer:0"), s("exists:2202"), s("known:b1,b2,2202")};
    // A commit answered late, while another project's job window is open: 查看任务 beside it opens
    // the committed job's project whole, and each project's batch list fills only its own pages.
    QTest::newRow("a late commit answer beside another project's job window")
        << QStringList{s("open:XM_A"), s("answer:0"), s("max:XM_A"), s("answer:1"), s("confirm:111112"),
                       s("open:XM_B"), s("answer:2"), s("max:XM_B"), s("answer:3"), s("committed:0"), s("asks"),
                       s("view"), s("opened:XM_A"), s("answer:4"), s("filter:a1,a2"), s("confirm:222"), s("disk:XM_A")};
    QTest::newRow("the other window's own list still on its way as the commit's project is asked")
        << QStringList{s("open:XM_A"), s("answer:0"), s("max:XM_A"), s("answer:1"), s("confirm:111112"),
                       s("open:XM_B"), s("answer:2"), s("max:XM_B"), s("committed:0"), s("asks"), s("view"),
                       s("answer:4"), s("confirm:-"), s("answer:3"), s("filter:a1,a2"), s("confirm:222")};
    bothForms("a batch saved in the other window beside the committed project's filter",
              QStringList{s("open:XM_A"), s("answer:0"), s("max:XM_A"), s("answer:1"), s("confirm:111112"),
                          s("open:XM_B"), s("answer:2"), s("max:XM_B"), s("answer:3"), s("committed:0"), s("view"),
                          s("answer:4"), s("add:77"), s("filter:a1,a2"), s("known:b1,b2,77"), s("confirm:900")});
    QTest::newRow("Maya: a late commit answer beside the Maya job window")
        << QStringList{s("open:XM_A"), s("answer:0"), s("max:XM_A"), s("answer:1"), s("confirm:111112"),
                       s("open:XM20240228"), s("answer:2"), s("maya:XM20240228"), s("answer:3"), s("committed:0"),
                       s("asks"), s("view"), s("opened:XM_A"), s("answer:4"), s("filter:a1,a2"), s("confirm:302")};
    // "文件已提交！" once for a commit sent and not answered yet: a repeat, or a number no commit had,
    // asks nothing.
    QTest::newRow("a commit answered twice")
        << QStringList{s("open:XM_A"), s("answer:0"), s("max:XM_A"), s("answer:1"), s("confirm:111112"),
                       s("committed:0"), s("asks"), s("keep"), s("committed:0"), s("quiet"), s("committed:0@0"), s("quiet")};
    QTest::newRow("a commit answered with number 0, then with its own")
        << QStringList{s("open:XM_A"), s("answer:0"), s("max:XM_A"), s("answer:1"), s("confirm:111112"),
                       s("committed:0@0"), s("quiet"), s("committed:0"), s("asks"), s("view"), s("opened:XM_A")};
    // A batch whose id is no whole number is no batch: never offered, never committed into (as
    // another batch's id, 2 for 1.5).
    QTest::newRow("batch ids that are no whole numbers")
        << QStringList{s("odd:XM_B=b15@1.5"), s("odd:XM_B=bt@\"222\""), s("odd:XM_B=bn@null"), s("odd:XM_B=b64@18446744073709551616"),
                       s("open:XM_B"), s("answer:0"), s("max:XM_B"), s("answer:1"), s("offered:b1,b2"), s("filter:b1,b2"),
                       s("confirm:222")};
    QTest::newRow("Maya: batch ids that are no whole numbers")
        << QStringList{s("odd:XM20240228=m15@301.5"), s("open:XM20240228"), s("answer:0"), s("maya:XM20240228"), s("answer:1"),
                       s("offered:m1,m2"), s("confirm:302")};
    // Without a job window the job list's filter takes its opening's answer; an older one is dropped.
    QTest::newRow("the job list's filter of the newest opening")
        << QStringList{s("open:XM_A"), s("open:XM_B"), s("answer:1"), s("filter:b1,b2"), s("answer:0"),
                       s("filter:b1,b2"), s("open:XM_A"), s("answer:2"), s("filter:a1,a2")};
    // A batch chosen in 筛选 is that project's: another project opened starts on 全部, also where
    // it has a batch of the same name, and never offers the other project's batches meanwhile.
    QTest::newRow("the filter's batch at another project's opening")
        << QStringList{s("odd:XM_A=b2@333"), s("open:XM_B"), s("answer:0"), s("filterpick:b2"), s("filtered:b2"),
                       s("open:XM_A"), s("filtered:-"), s("filter:-"), s("answer:1"), s("filter:a1,a2,b2"), s("filtered:-")};
}

void tst_BatchAnswers::batchCommittedInto()
{
    QFETCH(QStringList, steps);
    Window win;
    for (const QString &line : steps) {
        step(win, line);
        if (QTest::currentTestFailed())
            return;
        Window::settle();
    }
}

void tst_BatchAnswers::aQuestionEndsWithItsPage_data()
{
    QTest::addColumn<QString>("question");   // delete: the project disk's; cancel: the job list's;
                                             // download: the window's own (asked on no page)
    QTest::addColumn<QString>("beside");     // what the user clicks in "文件已提交！"
    QTest::addColumn<bool>("stands");        // the question still stands then
    QTest::addColumn<QString>("committed");  // the project whose job "文件已提交！" is of
    QTest::newRow("the disk's delete question, 查看任务 beside it") << s("delete") << s("view") << false << s("XM_A");
    QTest::newRow("the disk's delete question, 继续提交 beside it, then 删除") << s("delete") << s("keep") << true << s("XM_A");
    // The job list stays the page shown, now of the committed job's project.
    QTest::newRow("the job list's cancel question, 查看任务 beside it") << s("cancel") << s("view") << false << s("XM_A");
    QTest::newRow("the job list's cancel question, 继续提交 beside it, then 确定") << s("cancel") << s("keep") << true << s("XM_A");
    QTest::newRow("the window's download question, 查看任务 beside it") << s("download") << s("view") << true << s("XM_A");
    // The same project, another of its pages: the project stays, the page goes.
    QTest::newRow("the disk's delete question, 查看任务 of its own project beside it")
        << s("delete") << s("view") << false << s("XM_B");
}

// A job of project XM_A (or of XM_B itself) committed, then project XM_B's disk (or job list)
// shown with a.max (or a job) ticked and its question standing when the farm's "文件已提交！" for
// that job comes. 查看任务 opens the committed project's jobs: the question ends as its cancel,
// nothing is deleted or cancelled. 继续提交 leaves the question and the page: its 删除 (确定) is
// carried out. A question of the window itself stands whatever page it shows.
void tst_BatchAnswers::aQuestionEndsWithItsPage()
{
    QFETCH(QString, question);
    QFETCH(QString, beside);
    QFETCH(bool, stands);
    QFETCH(QString, committed);
    const bool view = beside == QLatin1String("view");
    Window win;
    DiskRoad disk(win);
    const QList<const char *> before = committed == QLatin1String("XM_A")
        ? QList<const char *>{"open:XM_A", "answer:0", "max:XM_A", "answer:1", "confirm:111112", "open:XM_B", "answer:2"}
        : QList<const char *>{"open:XM_B", "answer:0", "max:XM_B", "answer:1", "confirm:222"};
    for (const char *line : before) {
        step(win, s(line));
        if (QTest::currentTestFailed())
            return;
        Window::settle();
    }
    auto *jobs = win.w.findChild<FormJobList_offline *>();
    QSignalSpy cancelled(jobs, &FormJobList_offline::signalChangeOrderState);
    std::function<void()> press;
    QString asked;
    if (question == QLatin1String("delete")) {
        disk.open({s("a"), s("b")});
        if (QTest::currentTestFailed())
            return;
        press = [&disk] { disk.page->deleteButton()->click(); };
        asked = s("你确定要删除选中的文件吗？");
    } else if (question == QLatin1String("cancel")) {
        OfflineJobRow_c job;
        job.TRANS_ID = s("XB1");
        OfflineJobPage_c list;
        list.projectnum = s("XM_B");
        list.prostate = 1;
        list.rows = {job};
        list.total = 1;
        list.pagesize = 30;
        list.usertype = 5;
        list.userid = 7;
        win.w.projectMode()->slotJobPage(list);
        jobs->slotCellClicked(0, 0);
        press = [jobs] { jobs->on_m_pushButtonCancel_clicked(); };
        asked = s("确定取消订单吗？");
    } else {
        const QString path = win.env.root() + s("/XB1/0001.png");
        press = [&win, path] { win.w.slotDialogShowMessage_askDownload(path, 1, 1); };
        asked = s("文件:") + path + s("已经下载！\n您可以选择重新下载或者取消本次下载。");
    }
    QWidget *shownBefore = win.w.currentOfflinePage();
    const Asking seen = whileAsked(win, press, {s("committed:0"), s(view ? "view" : "keep")});
    if (QTest::currentTestFailed())
        return;
    Window::settle();
    QCOMPARE(seen.text, asked);
    QVERIFY(seen.besideIt);
    const QList<Asked> deletes = disk.requests(proto::mayaDrive::kDeleteFile);
    if (!stands) {
        // Gone with its page, as its cancel: nothing of XM_B's is deleted or cancelled.
        QVERIFY2(!seen.stoodAfter && deletes.isEmpty() && cancelled.isEmpty(),
                 qPrintable(QStringLiteral("the question %1 over %2's job list; then %3 deleted, %4 cancelled")
                                .arg(seen.stoodAfter ? s("stood") : s("did not stand"), committed)
                                .arg(deletes.size())
                                .arg(cancelled.size())));
        QVERIFY(disk.page->deleteQueue().isEmpty());
    } else {
        // Answered where it was asked: what it asked about is done.
        QVERIFY(seen.stoodAfter);
        QCOMPARE(deletes.size(), question == QLatin1String("delete") ? 1 : 0);
        if (!deletes.isEmpty())
            QCOMPARE(deletes.first().body.value(s("fileId")).toVariant().toLongLong(), qint64(50));
        QCOMPARE(cancelled.size(), question == QLatin1String("cancel") ? 1 : 0);
        if (!cancelled.isEmpty())
            QCOMPARE(cancelled.first().first().toString(), s("XB1"));
    }
    if (view) {
        step(win, s("opened:") + committed);
        QCOMPARE(win.w.currentOfflinePage(), win.w.findChild<QWidget *>(s("offlineJobListPage")));
    } else {
        QCOMPARE(win.w.currentOfflinePage(), shownBefore);
        QCOMPARE(win.w.projectMode()->openProjectNum(), s("XM_B"));
    }
    QVERIFY(!committedBox(win));
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_BatchAnswers::aLateProjectListLeavesTheProjectOpen_data()
{
    QTest::addColumn<int>("userType");
    QTest::addColumn<bool>("inProject");   // the answer comes while a project's disk asks its question
    QTest::addColumn<bool>("leftOut");     // that answer leaves the open project out
    QTest::newRow("operator, the disk's delete question standing") << 5 << true << false;
    QTest::newRow("customer, the disk's delete question standing") << 1 << true << false;
    QTest::newRow("operator, the open project left out of the answer") << 5 << true << true;
    QTest::newRow("customer, the open project left out of the answer") << 1 << true << true;
    QTest::newRow("operator, the project list shown") << 5 << false << false;
    QTest::newRow("customer, the project list shown") << 1 << false << false;
}

// The offline tab asks for the account's project list and shows it; the farm's answer fills it.
// An answer that leaves the open project out (a filter asked for meanwhile) leaves it known.
// With the list shown the answer shows it and its strip leads. Come late (the farm's answer to
// the newest ask sent again) while XM_A's disk stands with a.max ticked and its delete question
// asked, it fills the list only: the disk, its strip and the question stand, and 取消 deletes
// nothing.
void tst_BatchAnswers::aLateProjectListLeavesTheProjectOpen()
{
    QFETCH(int, userType);
    QFETCH(bool, inProject);
    QFETCH(bool, leftOut);
    Window win(userType);
    ListRoad list(win);
    DiskRoad disk(win);
    ProjectListPage *projects = win.w.findChild<FormProject *>();
    if (userType == 5)
        projects = win.w.findChild<FormOperate *>();
    QWidget *listPage = win.w.findChild<QWidget *>(s(userType == 5 ? "offlineProjectPage_Operate" : "offlineProjectPage"));
    QVERIFY(projects && listPage);
    const auto leads = [](QWidget *page) { return receiverCount(page, SIGNAL(signalAnnounceTimerState(bool))) == 1; };

    win.w.on_offlineTabBtn_clicked();
    Window::settle();
    QCOMPARE(win.requests(proto::project::kProjectList.cmd).size(), 1);
    QCOMPARE(win.w.currentOfflinePage(), listPage);
    QVERIFY(!leads(projects));
    QSignalSpy answered(&list.ctrl, &CtrlProjectList_offline::signalRecvData_Project);
    if (!inProject) {
        step(win, s("listed"));
        QCOMPARE(answered.size(), 1);
        QCOMPARE(projects->projects().size(), 3);
        QCOMPARE(win.w.currentOfflinePage(), listPage);
        QCOMPARE(child<QStackedWidget>(&win.w, "offlineStackedWidget")->currentWidget(), listPage);
        QVERIFY(leads(projects));
        return;
    }
    step(win, s("listed"));
    step(win, s("open:XM_A"));
    disk.open({s("a"), s("b")});
    if (QTest::currentTestFailed())
        return;
    QWidget *diskPage = win.w.currentOfflinePage();
    QCOMPARE(diskPage, win.w.findChild<QWidget *>(s("offlineSkyDrivePage")));
    QVERIFY(leads(disk.page));
    const Asking seen = whileAsked(win, [&disk] { disk.page->deleteButton()->click(); },
                                   {s(leftOut ? "listed:XM_A" : "listed")}, "btn1");
    if (QTest::currentTestFailed())
        return;
    Window::settle();
    QCOMPARE(seen.text, s("你确定要删除选中的文件吗？"));
    QCOMPARE(win.requests(proto::project::kProjectList.cmd).size(), 1);
    // Filled all the same, for when the user goes back to it.
    QCOMPARE(answered.size(), 2);
    QCOMPARE(projects->projects().size(), leftOut ? 2 : 3);
    QVERIFY2(seen.stoodAfter, qPrintable(QStringLiteral("the question ended with the list's answer, over %1")
                                             .arg(win.w.currentOfflinePage()->objectName())));
    QCOMPARE(win.w.currentOfflinePage(), diskPage);
    QCOMPARE(win.w.projectMode()->openProjectNum(), s("XM_A"));
    QVERIFY(leads(disk.page));
    QVERIFY(!leads(projects));
    QVERIFY(disk.requests(proto::mayaDrive::kDeleteFile).isEmpty());
    QVERIFY(disk.page->deleteQueue().isEmpty());
    QCOMPARE(disk.page->browser()->checkedFiles().size(), 1);
    QVERIFY(!QApplication::activeModalWidget());
    // Still the project the user is in, whole: its crumb, its disk and its job list.
    QCOMPARE(child<QPushButton>(&win.w, "m_offlineProjectNumBtn")->text(), s("城市"));
    step(win, s("disk:XM_A"));
    QCOMPARE(win.w.projectMode()->openProject().RENDER_TYPE, 2);
    QCOMPARE(win.w.projectMode()->openProject().PROJECT_NAME, s("城市"));
}

QTEST_MAIN(tst_BatchAnswers)
#include "tst_BatchAnswers.moc"
