// Creating jobs in a project: the 3ds Max job page's checks and commits (one file, several
// files, still image and animation), its node label, a batch list that comes late, the batch
// page's names, waits and save answers; and the main window's share: the job window opened from
// the project disk, the commits it sends (held back while disconnected) and the answers to a
// single job's commit.

#include "Dialog.h"
#include "BatchRows.h"
#include "FormBatchAdded.h"
#include "FormContinueOrCancel.h"
#include "FormUploadProjectFile.h"
#include "FormCreateProjectJob.h"
#include "FormJobList_offline.h"
#include "MainWindow.h"
#include "ModalAnswer.h"
#include "PackageHead.h"
#include "ProjectMode.h"
#include "ProjectTable.h"
#include "Protocol.h"
#include "StandingBoxes.h"
#include "TablesProcess.h"
#include "TempEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextBrowser>
#include <QtTest>

namespace {

// The screens the layout is checked on: a small laptop's and a common desktop's.
void screenRows()
{
    // Shared by the two layout tests, which fetch the column "screen". Both screens start at 0,0,
    // so window positions can be compared with them directly.
    QTest::addColumn<QRect>("screen");
    QTest::newRow("1280x800") << QRect(0, 0, 1280, 800);
    QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080);
}

// The literals in this file hold Chinese text as UTF-8, which this turns into a QString. An empty
// literal compares equal to QString().
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Searches the whole tree below the parent, and the class must fit as well as the name. A missing
// widget ends the run at once with its name, so callers use the result without a null check. The
// parent keeps ownership.
template <typename T>
T *child(QObject *parent, const char *name)
{
    T *w = parent->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no child %s", name);
    return w;
}

// A step of the user on the job page, by widget name: "click:m_radioButtonAnimation",
// "text:m_lineEditFirstFrames=1,5", "spin:spinBox_MaxNode=2".
void act(QWidget *page, const QString &step)
{
    // Splits at the first colon and then at the first equals sign.
    // "text:m_lineEditFirstFrames=1,5" gives the kind "text", the name "m_lineEditFirstFrames" and
    // the value "1,5". Both second halves run to the end of the string, so later colons or equals
    // signs stay in the value.
    const QString what = step.section(QLatin1Char(':'), 0, 0);
    const QString rest = step.section(QLatin1Char(':'), 1);
    // Kept as a named variable because child() gets a bare pointer into it.
    const QByteArray name = rest.section(QLatin1Char('='), 0, 0).toUtf8();
    const QString value = rest.section(QLatin1Char('='), 1);
    // click() does nothing on a disabled button, so a step on a widget the page has greyed out
    // leaves the page as it was.
    if (what == QLatin1String("click"))
        child<QAbstractButton>(page, name.constData())->click();
    else if (what == QLatin1String("text"))
        child<QLineEdit>(page, name.constData())->setText(value);
    else if (what == QLatin1String("spin"))
        child<QSpinBox>(page, name.constData())->setValue(value.toInt());
    else if (what == QLatin1String("combo"))
        child<QComboBox>(page, name.constData())->setCurrentIndex(value.toInt());
    else
        qFatal("unknown step");
}

// The numbers 1 to 11 joined by commas: well formed, but one more than the ten frames the page
// accepts.
QString eleven()
{
    QStringList frames;
    for (int i = 1; i <= 11; ++i)
        frames << QString::number(i);
    return frames.join(QLatin1Char(','));
}

// A reply with the number 0, so it answers none of the numbered asks, saves or commits that Window
// registers. Used for messages the window must handle by command and state alone.
QByteArray frame(int cmd, int state, const QByteArray &body)
{
    return buildReplyPacket(0, 0, proto::project::kProjectList.module, cmd, 0, state, body);
}

// The message box on the window showing this text, if one stands.
Dialog *boxSaying(QWidget *window, const QString &text)
{
    // findChildren() goes through the whole tree, so a dialog that merely contains another box
    // would find that box's text browser too. The check on browser->window() leaves only the box
    // that shows the text itself. The comparison is on plain text, where line breaks are "\n".
    for (Dialog *box : window->findChildren<Dialog *>()) {
        auto *browser = box->findChild<QTextBrowser *>(QStringLiteral("textBrowser"));
        if (box->isVisible() && box->isWindow() && browser && browser->window() == box && browser->toPlainText() == text)
            return box;
    }
    return nullptr;
}

// No two of these cover each other, and each lies whole on the screen.
QString overlapIn(const QList<Dialog *> &windows, const QRect &screen)
{
    // Returns an empty string when the layout is right, otherwise the first fault found, with the
    // window titles for the failure message.
    for (int i = 0; i < windows.size(); ++i) {
        // frameGeometry() includes the title bar and borders, so a frame lying over another window
        // counts as well as its content.
        const QRect a = windows[i]->frameGeometry();
        if (!screen.contains(a))
            return QStringLiteral("%1 off the screen").arg(windows[i]->getTitle());
        // Starting at i + 1 compares each pair once and no window with itself. Windows that only
        // touch are fine: one covering x 0 to 9 and one starting at x 10 do not intersect.
        for (int j = i + 1; j < windows.size(); ++j) {
            if (a.intersects(windows[j]->frameGeometry()))
                return QStringLiteral("%1 over %2").arg(windows[i]->getTitle(), windows[j]->getTitle());
        }
    }
    return QString();
}

// The buttons of a window a box stands over: each wholly under the box or wholly clear of it.
QString cutButtons(const Dialog *window, const Dialog *box)
{
    // Returns the name of the first button that is cut, or an empty string. A button is cut when
    // it meets the box without lying wholly inside it.
    const QRect over = box->frameGeometry();
    for (const QPushButton *button : window->findChildren<QPushButton *>()) {
        // Left out are hidden buttons, buttons that belong to another window parented to this one,
        // such as the box itself, and buttons whose object name ends in "Btn".
        if (!button->isVisible() || button->window() != window || button->objectName().endsWith(QLatin1String("Btn")))
            continue;
        // A button's own geometry is relative to its parent, so it is mapped to the screen, where
        // the box's frame is measured.
        const QRect r(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (over.intersects(r) && !over.contains(r))
            return button->objectName();
    }
    return QString();
}

// One row in the form the project list arrives in. PROJECT_SEQ_ID is the number that
// projectRecord() looks up later, and MAX_MACHINE is the project's node limit.
QJsonObject project(const char *number, const char *name, int renderType, int status, int maxMachine)
{
    return {{s("PROJECT_SEQ_ID"), s(number)}, {s("PROJECT_NAME"), s(name)}, {s("RENDER_TYPE"), renderType},
            {s("STATUS"), status}, {s("MAX_MACHINE"), maxMachine}};
}

// The window as the login window leaves it, with only the tables handed over: requests are seen
// as the window's signals.
struct Window
{
    // The window gets the tables before initView(), and the lambdas below write to the same
    // tables. A number they register there is therefore the one the window finds when the matching
    // reply comes in.
    Window()
    {
        w.setTablesProcess(&tables);
        w.setPluginPort(0);
        w.initView(nullptr, s("10001"), 5, 7, false);
        const QJsonArray rows{project("P1", "城市", 2, 1, 20), project("P2", "角色", 1, 1, 20)};
        // Two projects, so that a test can tell P1 from an unknown number such as P9. The total
        // agrees with the number of rows.
        const QJsonObject body{{s("targetId"), s("-1")}, {s("total"), 2}, {s("page"), 1}, {s("rows"), rows}};
        // As the project list's controller keeps them.
        tables.getProjectTable()->parseProjectList(body);
        // These pointers are borrowed: the pages and their dialogs belong to the main window and
        // go with it.
        page = w.findChild<FormCreateProjectJob *>();
        batchPage = w.findChild<FormBatchAdded *>();
        jobDialog = shellOf(page);
        batchDialog = shellOf(batchPage);
        // The builder's share: each batch ask gets its number, which its answer carries.
        QObject::connect(w.projectMode(), &ProjectMode::signalQueryBatch, &w,
                         [this](const QString &projectNum) { tables.getProjectTable()->setSn_BatchQuery(projectNum, ++batchAsks); });
        // And each batch save, with its project.
        QObject::connect(w.projectMode(), &ProjectMode::signalProcessBatchChange, &w, [this](const QList<ProjectBatch_c> &list) {
            // The first save gets 801, the second 802. saved() builds its reply from the same
            // counter, so it answers the newest save. value(0) on an empty list gives a default
            // entry instead of an access out of range.
            tables.getProjectTable()->addSn_BatchChange(list.value(0).project_seq_id, 800 + ++batchSaves);
        });
    }
    // Looked up in the tables at the time of the call. The opening slots take such a record, and
    // the test of an unknown project passes the one for P9.
    RecvProjectList_c projectRecord(const char *number) { return tables.getProjectTable()->getProject(s(number)); }
    // The farm's "committed" answer to a commit the builder sent (and numbered) a moment ago.
    QByteArray committed(const QByteArray &body)
    {
        // The number is registered before the reply is built, because the window has to recognise
        // the answer as one to a commit of its own. Commits count from 701, apart from the batch
        // asks, which count from 1, and the saves, which count from 801.
        const int sn = 700 + ++commitsSent;
        tables.getProjectTable()->addSn_MaxCommit(sn);
        return buildReplyPacket(sn, 0, proto::project::kModule, proto::project::kMaxCommit.cmd, 0, 8208, body);
    }
    // The farm's answer to the newest batch save.
    QByteArray saved(const QByteArray &body)
    {
        // Must follow a save: the number is that of the last signalProcessBatchChange the window
        // emitted. The body is free, so a test can send a good answer, a failed one or one that
        // cannot be read.
        return buildReplyPacket(800 + batchSaves, 0, proto::project::kModule, proto::project::kBatchChange.cmd, 0, 0, body);
    }
    // The farm's batch list, answering the newest ask.
    QByteArray batchList(const QByteArray &body)
    {
        // Uses the number of the last batch ask, so the job window has to be opened first; opening
        // it is what sends the ask.
        return buildReplyPacket(batchAsks, 0, proto::project::kModule,
                                proto::project::kBatchQuery.cmd, 0, 0, body);
    }
    // The order of these three members matters. They are built from top to bottom and destroyed in
    // reverse, so the main window goes first, then the tables it points to, and the environment
    // last.
    TempEnv env;
    TablesProcess tables;
    MainWindow w;
    FormCreateProjectJob *page = nullptr;
    FormBatchAdded *batchPage = nullptr;
    Dialog *jobDialog = nullptr;
    Dialog *batchDialog = nullptr;
    // These counters are raised by the connections in the constructor and by committed(), and they
    // are read when a reply is built. That ties a reply to the newest request of its kind.
    int batchAsks = 0;
    int batchSaves = 0;
    int commitsSent = 0;
};

} // namespace

// QtTest calls a slot ending in _data first and then runs its partner once per row. Each test
// builds its own page or Window, so nothing entered in one reaches the next. The screen area of
// StandingBoxes is shared state, and the tests that change it put it back through a scope guard.
class tst_ProjectJobs : public QObject
{
    Q_OBJECT
private slots:
    void jobPageConfirm_data();
    void jobPageConfirm();
    void nodeLabel_data();
    void nodeLabel();
    void lateBatchReplyKeepsTheInput();
    void batchNames_data();
    void batchNames();
    void batchSaveAnswers_data();
    void batchSaveAnswers();
    void secondOkWaitsForTheSaveAnswer();
    void batchListIsTheProjects();
    void jobWindowFromTheDisk_data();
    void jobWindowFromTheDisk();
    void commitsAreSentAndTheWindowHides();
    void aBatchIdPast32BitsReachesTheCommits_data();
    void aBatchIdPast32BitsReachesTheCommits();
    void commitWhileDisconnectedKeepsTheWindow();
    void batchWindowSendsItsChange();
    void unansweredSaveGivesTheButtonBack();
    void unreadableSaveAnswerGivesTheButtonBack_data();
    void unreadableSaveAnswerGivesTheButtonBack();
    void commitReplies_data();
    void commitReplies();
    void committedJobAnswers_data();
    void committedJobAnswers();
    void refusedCommitShowsTheDetailAndKeepsTheInput();
    void batchListWhileTheUserTypes_data();
    void batchListWhileTheUserTypes();
    void eachOpeningStartsFromTheDefaults_data();
    void eachOpeningStartsFromTheDefaults();
    void jobWindowsBesideBoxes_data();
    void jobWindowsBesideBoxes();
    void uploadWindowBesideAQuestion();
    void saveNoticeLeavesButtonsWhole_data();
    void saveNoticeLeavesButtonsWhole();
};

// ---- the job page ------------------------------------------------------------------------------

void tst_ProjectJobs::jobPageConfirm_data()
{
    // A row describes one visit to the page: what the page is given, the user's steps, and then
    // either a box or a commit. No row expects both.
    QTest::addColumn<bool>("severalFiles");
    QTest::addColumn<int>("maxNode");       // the project's limit; -1: never given
    QTest::addColumn<bool>("withBatches");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("message");   // the box's text; empty: no box
    QTest::addColumn<QVariantList>("commit");  // the commit signal's arguments; empty: none
    const QVariantList noCommit;
    // The twelve arguments of a still image's commit: node count, project, job type, version, file
    // id, batch id as text, 1 for a still image, cameras, then -1, an empty string and -1 in the
    // three places for priority frames, and the batch name.
    auto still = [](int nodes, const char *cameras) {
        return QVariantList{nodes, s("P1"), 0, s("2009"), qint64(55), s("9"), 1, s(cameras), -1, QString(), -1, s("b2")};
    };
    // An animation sends -1 as node count and 0 in the place where a still image sends 1. Then
    // follow whether priority frames are set, the frames as typed, and whether the rest is
    // rendered on (1) or paused (0).
    auto animation = [](int set, const QString &frames, int renderLeft) {
        return QVariantList{-1, s("P1"), 0, s("2009"), qint64(55), s("9"), 0, QString(), set, frames, renderLeft, s("b2")};
    };
    // One message covers a wrong format and too many frames; a field left empty has a message of
    // its own.
    const QString wrong = s("输入格式不正确或已超过10帧！");
    // The order is the user's: first the switch to animation, then the box that brings up the
    // priority frame settings.
    const QStringList anim{s("click:m_radioButtonAnimation"), s("click:m_checkBoxSetFirstFrame")};
    // Without a batch there is nothing to commit into, so the check stops the commit even though
    // the other fields hold valid defaults.
    QTest::newRow("no batch") << false << 20 << false << QStringList() << s("当前项目还没有批次，请新建批次！") << noCommit;
    // The node box is not ticked, but the commit still carries the spin box's value, which is its
    // minimum of 3. The batch is b2 because the last one of a loaded list is selected.
    QTest::newRow("still image, nodes off: the box's 3")
        << false << 20 << true << QStringList{s("text:m_lineEditCameras=camA,camB")} << QString() << still(3, "camA,camB");
    // Index 6 of the version box is 2015, where the default is 2009. Index 1 of the job type
    // becomes the 1 in the third place. 12 nodes lie inside the project's range of 3 to 20.
    QTest::newRow("still image, 12 nodes, version and type")
        << false << 20 << true
        << QStringList{s("click:checkBox_MaxNode"), s("spin:spinBox_MaxNode=12"), s("combo:m_comboBoxVersion=6"),
                       s("combo:m_comboBoxJobType=1")}
        << QString()
        << QVariantList{12, s("P1"), 1, s("2015"), qint64(55), s("9"), 1, QString(), -1, QString(), -1, s("b2")};
    // The page was never given a project, so the spin box does not have its lower limit of 3 yet
    // and takes a 2. The check at 确定 is what catches it.
    QTest::newRow("still image, node value 2 before the project")
        << false << -1 << true << QStringList{s("click:checkBox_MaxNode"), s("spin:spinBox_MaxNode=2")}
        << s("任务单下设置的最大分布式节点数不能小于3！") << noCommit;
    // A project limit of 2 leaves no valid node count, so the option is off and the commit carries
    // -1, not the 3 that the spin box shows.
    QTest::newRow("still image, limit below 3: no node count")
        << false << 2 << true << QStringList() << QString() << still(-1, "");
    // The frames travel as typed. The 1 after them is the default choice, as no step touches the
    // pause button.
    QTest::newRow("animation, 1,5,10") << false << 20 << true << (anim + QStringList{s("text:m_lineEditFirstFrames=1,5,10")})
                                       << QString() << animation(1, s("1,5,10"), 1);
    // A single -1 passes the format check although it has a sign. Choosing pause turns the value
    // after the frames into 0.
    QTest::newRow("animation, a single -1, pause")
        << false << 20 << true << (anim + QStringList{s("text:m_lineEditFirstFrames=-1"), s("click:m_radioButtonPause")})
        << QString() << animation(1, s("-1"), 0);
    // A space after the comma is enough to be refused; the text is not tidied up before the check.
    QTest::newRow("animation, 1, 5") << false << 20 << true << (anim + QStringList{s("text:m_lineEditFirstFrames=1, 5")})
                                     << wrong << noCommit;
    // Two commas in a row leave an empty entry between them, which does not count as a frame
    // number.
    QTest::newRow("animation, 1,,5") << false << 20 << true << (anim + QStringList{s("text:m_lineEditFirstFrames=1,,5")})
                                     << wrong << noCommit;
    QTest::newRow("animation, 1;5") << false << 20 << true << (anim + QStringList{s("text:m_lineEditFirstFrames=1;5")})
                                    << wrong << noCommit;
    // Right in form, but eleven entries against a limit of ten, so this row tests the count and
    // nothing else.
    QTest::newRow("animation, eleven frames")
        << false << 20 << true << (anim + QStringList{QStringLiteral("text:m_lineEditFirstFrames=") + eleven()}) << wrong
        << noCommit;
    // QChar::isDigit() accepts full-width digits, so the check has to ask for the plain 0 to 9.
    // The comma here is an ordinary one.
    QTest::newRow("animation, full-width digits")
        << false << 20 << true << (anim + QStringList{s("text:m_lineEditFirstFrames=１,５")}) << wrong << noCommit;
    QTest::newRow("animation, no frames typed") << false << 20 << true << anim << s("请输入优先渲染帧！") << noCommit;
    // The box for priority frames is not ticked, so the setting is 0 and the frames are empty, and
    // the missing frames raise no message. The 1 after them stays at its default.
    QTest::newRow("animation without priority frames")
        << false << 20 << true << QStringList{s("click:m_radioButtonAnimation"), s("text:m_lineEditCameras=c1")}
        << QString() << QVariantList{-1, s("P1"), 0, s("2009"), qint64(55), s("9"), 0, s("c1"), 0, QString(), 1, s("b2")};
    // Several files use the shorter signal: project, job type, version, the file ids joined by
    // commas, the batch id as a number and the batch name. Cameras, frames and nodes are not part
    // of it.
    QTest::newRow("several files 7,8")
        << true << 20 << true << QStringList{s("combo:m_comboBoxJobType=1")} << QString()
        << QVariantList{s("P1"), 1, s("2009"), s("7,8"), 9, s("b2")};
}

void tst_ProjectJobs::jobPageConfirm()
{
    QFETCH(bool, severalFiles);
    QFETCH(int, maxNode);
    QFETCH(bool, withBatches);
    QFETCH(QStringList, steps);
    QFETCH(QString, message);
    QFETCH(QVariantList, commit);
    // Made before the page, so the page is already created inside the test's own environment and
    // is destroyed before it.
    TempEnv env;
    FormCreateProjectJob page;
    if (severalFiles)
        page.setFileIds({7, 8});
    else
        page.setFileId(55);
    // -1: a page that was never given a project.
    if (maxNode >= 0)
        page.setProjectInfo(s("P1"), s("城市"), maxNode);
    // true marks a list that was loaded, as opposed to the list that comes with the answer to a
    // save. Without this call the page has no batch at all, which is the first row's case.
    if (withBatches)
        page.slotGetProjectBatch(batchRows({{4, "b1"}, {9, "b2"}}), true);
    // The page is shown before the steps, since several of them bring up parts of it.
    page.show();
    for (const QString &step : steps)
        act(&page, step);
    QSignalSpy single(&page, &FormCreateProjectJob::signalCommitNewJob);
    QSignalSpy several(&page, &FormCreateProjectJob::signalCommitBatchNewJob);
    // Has to stand before the click: the box is answered while the click is still running, and
    // what was seen is read right after it.
    ModalAnswer answer({0});
    child<QPushButton>(&page, "m_pushButtonConfirm")->click();
    if (message.isEmpty()) {
        QCOMPARE(answer.seen.size(), 0);
    } else {
        QCOMPARE(answer.seen.size(), 1);
        QCOMPARE(answer.seen.first().text, message);
        QCOMPARE(answer.seen.first().title, s("提示"));
        // Two kinds of box: the ones about the missing batch and the node count offer 知道了, the
        // ones about the frames offer 确定. The kind is told by how the message begins.
        const bool gotIt = message.startsWith(s("当前")) || message.startsWith(s("任务单"));
        QCOMPARE(answer.seen.first().buttons, QStringList{gotIt ? s("知道了") : s("确定")});
    }
    QSignalSpy &spy = severalFiles ? several : single;
    // Both signals are counted together, so a commit that also went out through the wrong one
    // would fail here.
    QCOMPARE(single.size() + several.size(), commit.isEmpty() ? 0 : 1);
    if (!commit.isEmpty()) {
        QVariantList got = spy.first();
        QCOMPARE(got.size(), commit.size());
        // Compared as text, so the kind of number does not matter: a qint64 55 and an int 55 are
        // both "55", and an empty string equals a null one.
        for (int i = 0; i < got.size(); ++i)
            QCOMPARE(got.at(i).toString(), commit.at(i).toString());
    }
    // The page keeps what was entered either way.
    if (!commit.isEmpty() || !message.isEmpty())
        QCOMPARE(page.batchIds(), withBatches ? (QList<qint64>{4, 9}) : QList<qint64>());
}

void tst_ProjectJobs::nodeLabel_data()
{
    // The limit is the project's node limit. The other columns are the label, whether the box can
    // be ticked, and the upper end of the spin box.
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("maximum");
    const QString bare = s("设置最大分布式渲染节点数（数值设置过高可能会占\n用您其他渲染任务的资源）");
    // With a limit of 3 the range is the single value 3. The option can be used, but no range is
    // added to the label.
    QTest::newRow("3") << 3 << bare << true << 3;
    // Above 3 the range is added to the text, here "(3~20)", and the spin box ends at the
    // project's limit.
    QTest::newRow("20") << 20 << bare + s("(3~20)") << true << 20;
    // Below 3 the option is off. The spin box's maximum stays at 3 and does not drop to 2, so it
    // does not fall below the minimum.
    QTest::newRow("2: no node option") << 2 << bare << false << 3;
    QTest::newRow("0: unknown project") << 0 << bare << false << 3;
}

void tst_ProjectJobs::nodeLabel()
{
    QFETCH(int, limit);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    QFETCH(int, maximum);
    TempEnv env;
    FormCreateProjectJob page;
    page.setFileId(1);
    // Sets the project name, the label and the spin box's range in one call. The value after it is
    // the lower limit, not the project's maximum.
    page.setProjectInfo(s("P1"), s("城市"), limit);
    auto *box = child<QCheckBox>(&page, "checkBox_MaxNode");
    auto *spin = child<QSpinBox>(&page, "spinBox_MaxNode");
    QCOMPARE(box->text(), text);
    QCOMPARE(box->isEnabled(), enabled);
    QCOMPARE(spin->minimum(), 3);
    QCOMPARE(spin->maximum(), maximum);
    QCOMPARE(spin->value(), 3);
    QCOMPARE(child<QLabel>(&page, "m_labelProjectName")->text(), s("城市"));
    // Back to the bare text, the range kept.
    page.resetForm();
    // The reset takes away "(3~20)" but leaves the range and the enabled state, since those belong
    // to the project and not to what the user entered.
    QCOMPARE(box->text(), s("设置最大分布式渲染节点数（数值设置过高可能会占\n用您其他渲染任务的资源）"));
    QCOMPARE(spin->maximum(), maximum);
    QCOMPARE(box->isEnabled(), enabled);
}

void tst_ProjectJobs::lateBatchReplyKeepsTheInput()
{
    TempEnv env;
    FormCreateProjectJob page;
    page.setFileId(55);
    page.setProjectInfo(s("P1"), s("城市"), 20);
    // A first list with b1 alone, so the selection is b1 until the second list arrives.
    page.slotGetProjectBatch(batchRows({{4, "b1"}}), true);
    page.show();
    // From here the page differs from its defaults in four places, which is what lets the checks
    // below notice a reset.
    act(&page, s("click:m_radioButtonAnimation"));
    act(&page, s("click:m_checkBoxSetFirstFrame"));
    act(&page, s("text:m_lineEditFirstFrames=1,5"));
    act(&page, s("text:m_lineEditCameras=camA"));
    QVERIFY(child<QWidget>(&page, "m_widgetFirstFrameSetting")->isVisible());
    // The batch list of this opening arrives only now: it fills the batch choice, the rest stays.
    page.slotGetProjectBatch(batchRows({{4, "b1"}, {9, "b2"}}), true);
    QVERIFY(child<QRadioButton>(&page, "m_radioButtonAnimation")->isChecked());
    QVERIFY(child<QWidget>(&page, "m_widgetFirstFrameSetting")->isVisible());
    // The node settings belong to still images. If they were visible here, the late list would
    // have switched the page back.
    QVERIFY(!child<QWidget>(&page, "m_widgetMaxNode")->isVisible());
    QCOMPARE(child<QLineEdit>(&page, "m_lineEditCameras")->text(), s("camA"));
    QCOMPARE(child<QLineEdit>(&page, "m_lineEditFirstFrames")->text(), s("1,5"));
    // A loaded list selects its last batch, so the choice moves from b1 to b2. The batch is the
    // one entry the late list may change.
    QCOMPARE(child<QComboBox>(&page, "m_comboBoxBatch")->currentText(), s("b2"));
    QSignalSpy single(&page, &FormCreateProjectJob::signalCommitNewJob);
    child<QPushButton>(&page, "m_pushButtonConfirm")->click();
    QCOMPARE(single.size(), 1);
    // The commit is compared as a whole, so the state behind the widgets is checked as well as
    // what they show: -1 nodes for an animation, the new batch's id and name, and the frames typed
    // before the list came.
    QCOMPARE(single.first(), (QVariantList{-1, s("P1"), 0, s("2009"), qint64(55), s("9"), 0, s("camA"), 1, s("1,5"), 1, s("b2")}));
    // A list after a batch was saved keeps the user's choices and selects the new batch.
    page.slotGetProjectBatch(batchRows({{4, "b1"}, {9, "b2"}, {12, "77"}}), false);
    // false marks the list that answers a save. The new batch "77" with id 12 stands last and
    // becomes the selected one.
    QVERIFY(child<QRadioButton>(&page, "m_radioButtonAnimation")->isChecked());
    QCOMPARE(child<QComboBox>(&page, "m_comboBoxBatch")->currentText(), s("77"));
    // The reset of an opening shows what a click on 效果图 shows.
    page.resetForm();
    // Back to a still image with node settings shown and frame settings hidden. The setting of the
    // widgets' visibility must follow the radio button here too, not only a real click.
    QVERIFY(child<QRadioButton>(&page, "m_radioButtonPic")->isChecked());
    QVERIFY(child<QWidget>(&page, "m_widgetMaxNode")->isVisible());
    QVERIFY(!child<QWidget>(&page, "m_widgetFirstFrameSetting")->isVisible());
    QCOMPARE(child<QLineEdit>(&page, "m_lineEditCameras")->text(), QString());
    // And no batch until the opening's list comes: the one before may be another project's.
    QCOMPARE(child<QComboBox>(&page, "m_comboBoxBatch")->count(), 0);
    // The ids are cleared together with the box, so an index in one cannot point to a leftover in
    // the other.
    QCOMPARE(page.batchIds(), QList<qint64>());
}

// ---- the batch page ----------------------------------------------------------------------------

void tst_ProjectJobs::batchNames_data()
{
    // A row has either an error or a sent name. The page already knows two batches, 第一批 and 77,
    // when the name is typed.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");   // empty: sent
    QTest::addColumn<QString>("sent");
    // The spaces are cut off before the check and before sending: " 123 " is sent as "123".
    QTest::newRow("spaces around") << s(" 123 ") << QString() << s("123");
    // The longest name that is allowed; the row with 16 digits is the first one over the limit.
    QTest::newRow("15 digits") << s("123456789012345") << QString() << s("123456789012345");
    // Names are compared as text and not as numbers, so 077 is a new batch beside 77 and keeps its
    // zero.
    QTest::newRow("a leading zero more") << s("077") << QString() << s("077");
    QTest::newRow("16 digits") << s("1234567890123456") << s("批次只能由数字组成，且最大长度为15！") << QString();
    QTest::newRow("letters") << s("12a") << s("批次只能由数字组成，且最大长度为15！") << QString();
    // A conversion to a number would accept the sign, so the check has to look at the characters.
    QTest::newRow("a sign") << s("-12") << s("批次只能由数字组成，且最大长度为15！") << QString();
    QTest::newRow("full-width digits") << s("１２３") << s("批次只能由数字组成，且最大长度为15！") << QString();
    QTest::newRow("an existing name") << s("77") << s("该批次已存在") << QString();
    // This name breaks the digits rule as well, but the message is the one for an existing batch.
    // The search for the name therefore comes before the check of its form.
    QTest::newRow("an existing name, not digits") << s("第一批") << s("该批次已存在") << QString();
    // Nothing is left after the spaces are cut, so this counts as an empty name and not as a wrong
    // one.
    QTest::newRow("blank") << s("   ") << s("批次不能为空") << QString();
}

void tst_ProjectJobs::batchNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, error);
    QFETCH(QString, sent);
    TempEnv env;
    FormBatchAdded page;
    page.setProjectNum(s("P1"));
    // true with an empty status is a loaded list. It supplies the names the duplicate check works
    // with.
    page.slotGetProjectBatch(batchRows({{1, "第一批"}, {2, "77"}}), true, QString());
    page.show();
    QSignalSpy change(&page, &FormBatchAdded::signalSendProjectChangeData);
    auto *edit = child<QLineEdit>(&page, "m_lineEditBatch");
    edit->setText(typed);
    child<QPushButton>(&page, "m_pushButtonOK")->click();
    // The field keeps exactly what was typed, outer spaces included, whether the name was sent or
    // refused.
    QCOMPARE(edit->text(), typed);
    if (!error.isEmpty()) {
        QCOMPARE(change.size(), 0);
        QVERIFY(page.isErrorShown());
        QCOMPARE(page.errorText(), error);
        // A refused name must not start the wait for an answer: none would come, and OK would stay
        // disabled.
        QVERIFY(!page.isWaitingForSave());
        return;
    }
    QCOMPARE(change.size(), 1);
    // The signal carries the list as its single argument. The spy stores it in a QVariant, from
    // which it is taken back as a list.
    const QList<ProjectBatch_c> list = change.first().first().value<QList<ProjectBatch_c>>();
    QCOMPARE(list.size(), 1);
    // A new batch has no id yet, so it is sent with -1; its real id comes back in the farm's list.
    QCOMPARE(list.first().batchId, -1);
    QCOMPARE(list.first().batchName, sent);
    QCOMPARE(list.first().type, 0);
    QCOMPARE(list.first().project_seq_id, s("P1"));
    QVERIFY(!page.isErrorShown());
}

void tst_ProjectJobs::batchSaveAnswers_data()
{
    // "00" is success. "01" is the plain failure, and for any other status the code is added in
    // brackets, as in " (07)".
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("answer");   // the message's button; -1 its title bar
    QTest::addColumn<QString>("text");
    QTest::newRow("00") << s("00") << 0 << s("保存成功！");
    QTest::newRow("01") << s("01") << 0 << s("保存失败！");
    QTest::newRow("another status") << s("07") << 0 << s("保存失败！ (07)");
    // -1 closes the message by its title bar, which must end the save in the same way as the
    // button does.
    QTest::newRow("closed by the title bar") << s("00") << -1 << s("保存成功！");
}

void tst_ProjectJobs::batchSaveAnswers()
{
    QFETCH(QString, status);
    QFETCH(int, answer);
    QFETCH(QString, text);
    TempEnv env;
    FormBatchAdded page;
    page.setProjectNum(s("P1"));
    page.show();
    // No list was loaded before, so the name 5 cannot be a duplicate and the save starts.
    child<QLineEdit>(&page, "m_lineEditBatch")->setText(s("5"));
    child<QPushButton>(&page, "m_pushButtonOK")->click();
    QVERIFY(page.isWaitingForSave());
    QSignalSpy hide(&page, &FormBatchAdded::signalHideAddBatchDlg);
    ModalAnswer answers({answer});
    // false and a status make this the answer to a save. The list in it replaces the page's
    // batches, also when the status says the save failed.
    page.slotGetProjectBatch(batchRows({{3, "5"}}), false, status);
    // Not waited for inside the reply: the page is done once the message is answered.
    QCOMPARE(hide.size(), 0);
    // The message is open after the slot has returned, so the test waits until one message has
    // been answered before it looks at the results.
    QVERIFY(answers.waitAnswered(1));
    QCOMPARE(answers.seen.size(), 1);
    QCOMPARE(answers.seen.first().title, s("提示"));
    QCOMPARE(answers.seen.first().text, text);
    QCOMPARE(answers.seen.first().buttons, QStringList{s("确定")});
    // The title bar answers the one button: the page is done either way.
    QCOMPARE(hide.size(), 1);
    QVERIFY(!page.isWaitingForSave());
    QVERIFY(child<QPushButton>(&page, "m_pushButtonOK")->isEnabled());
    QCOMPARE(page.batches().size(), 1);
}

void tst_ProjectJobs::secondOkWaitsForTheSaveAnswer()
{
    TempEnv env;
    FormBatchAdded page;
    page.setProjectNum(s("P1"));
    page.show();
    QSignalSpy change(&page, &FormBatchAdded::signalSendProjectChangeData);
    auto *edit = child<QLineEdit>(&page, "m_lineEditBatch");
    auto *ok = child<QPushButton>(&page, "m_pushButtonOK");
    edit->setText(s("5"));
    ok->click();
    // OK is disabled from the click until the answer, so that one name is not sent twice.
    QVERIFY(!ok->isEnabled());
    edit->setText(s("6"));
    // Calls the slot by name, past the disabled button. The slot itself has to see that a save is
    // under way; the count stays at 1 although the field now holds another name.
    QMetaObject::invokeMethod(&page, "on_m_pushButtonOK_clicked");
    QCOMPARE(change.size(), 1);
    // A loaded list meanwhile keeps the wait.
    page.slotGetProjectBatch(batchRows({{1, "1"}}), true, QString());
    // Only the answer to the save ends the wait. A list loaded by an earlier ask says nothing
    // about whether the save went through.
    QVERIFY(page.isWaitingForSave());
    {
        ModalAnswer answers({0});
        // This answer belongs to the first save, the one of "5". The field still holds "6", which
        // the next click sends.
        page.slotGetProjectBatch(batchRows({{1, "1"}, {3, "5"}}), false, s("00"));
        QVERIFY(answers.waitAnswered(1));
    }
    QVERIFY(ok->isEnabled());
    ok->click();
    QCOMPARE(change.size(), 2);
    // Only the new batch travels, never the one saved before.
    const QList<ProjectBatch_c> second = change.at(1).first().value<QList<ProjectBatch_c>>();
    QCOMPARE(second.size(), 1);
    QCOMPARE(second.first().batchName, s("6"));
}

void tst_ProjectJobs::batchListIsTheProjects()
{
    TempEnv env;
    FormBatchAdded page;
    page.setProjectNum(s("P1"));
    page.slotGetProjectBatch(batchRows({{2, "77"}}), true, QString());
    // Setting the same project again keeps its list, so the window can be opened twice without
    // losing the names it knows.
    page.setProjectNum(s("P1"));
    QCOMPARE(page.batches().size(), 1);
    // Another project: P1's names do not count there.
    page.setProjectNum(s("P2"));
    // The list goes as soon as the project changes, before a list of the new project has come.
    // Otherwise "77" would be refused for P2 because P1 has it.
    QVERIFY(page.batches().isEmpty());
    page.show();
    QSignalSpy change(&page, &FormBatchAdded::signalSendProjectChangeData);
    child<QLineEdit>(&page, "m_lineEditBatch")->setText(s("77"));
    child<QPushButton>(&page, "m_pushButtonOK")->click();
    QCOMPARE(change.size(), 1);
    // The batch sent belongs to the project set last.
    QCOMPARE(change.first().first().value<QList<ProjectBatch_c>>().first().project_seq_id, s("P2"));
}

// ---- the main window's share -------------------------------------------------------------------

void tst_ProjectJobs::jobWindowFromTheDisk_data()
{
    // maxHeight is the job window's upper limit and differs with the form of the page: 410 for one
    // scene, 234 for several. The 0 of the unknown project is not looked at, as that row ends
    // early.
    QTest::addColumn<QString>("projectNum");
    QTest::addColumn<bool>("several");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("maxHeight");
    QTest::newRow("one 3ds Max scene") << s("P1") << false << true << 410;
    QTest::newRow("several 3ds Max scenes") << s("P1") << true << true << 234;
    QTest::newRow("unknown project") << s("P9") << false << false << 0;
}

void tst_ProjectJobs::jobWindowFromTheDisk()
{
    QFETCH(QString, projectNum);
    QFETCH(bool, several);
    QFETCH(bool, opens);
    QFETCH(int, maxHeight);
    Window win;
    // Listens before the window is opened, since the ask for the batch list goes out during the
    // opening.
    QSignalSpy query(win.w.projectMode(), &ProjectMode::signalQueryBatch);
    const RecvProjectList_c record = win.projectRecord(projectNum.toUtf8().constData());
    if (several)
        win.w.slotCommitJob_multi_offline(record, {7, 8});
    else
        win.w.slotCommitJob_offline(record, 55);
    // An unknown project opens nothing and asks for nothing. The rest of the test needs an open
    // window, so that row stops after these two checks.
    QCOMPARE(win.jobDialog->isVisible(), opens);
    QCOMPARE(query.size(), opens ? 1 : 0);
    if (!opens)
        return;
    QCOMPARE(query.first().first().toString(), projectNum);
    QCOMPARE(win.jobDialog->maximumHeight(), maxHeight);
    // Several files: at most 234 high, as low as the page's layout allows.
    if (several)
        QVERIFY(win.jobDialog->minimumHeight() <= maxHeight);
    else
        QCOMPARE(win.jobDialog->minimumHeight(), 410);
    QCOMPARE(win.page->isSeveralFiles(), several);
    QCOMPARE(win.page->projectNum(), projectNum);
    QCOMPARE(child<QLabel>(win.page, "m_labelProjectName")->text(), s("城市"));
    // The batch page gets the project at the same time, so a batch added from this window goes to
    // the right one.
    QCOMPARE(win.batchPage->projectNum(), projectNum);
    // The batch list of the query fills the page.
    win.w.slotRecvProjectData(win.batchList(R"({"rows":[{"id":4,"name":"b1"},{"id":9,"name":"b2"}],"status":"00"})"));
    QCOMPARE(win.page->batchIds(), (QList<qint64>{4, 9}));
    // A single reply fills both pages: the job page for its batch choice, the batch page for its
    // duplicate check.
    QCOMPARE(win.batchPage->batches().size(), 2);
    win.w.slotCancelCommitNewJob();
    QVERIFY(!win.jobDialog->isVisible());
}

void tst_ProjectJobs::commitsAreSentAndTheWindowHides()
{
    Window win;
    win.w.slotCommitJob_offline(win.projectRecord("P1"), 55);
    QSignalSpy single(win.w.projectMode(), &ProjectMode::signalSendCommitNewJob);
    QSignalSpy several(win.w.projectMode(), &ProjectMode::signalSendBatchCommitNewJob);
    // The slot is called with plain values here, so the test covers the way from the window to the
    // project mode and not the page's own checks.
    win.w.slotCommitNewJob(3, s("P1"), 1, s("2015"), 55, s("9"), 1, s("c"), -1, QString(), -1, s("b2"));
    QCOMPARE(single.size(), 1);
    // Place 5 holds the batch id as text and place 11 the batch name, the same places as in the
    // page's signal.
    QCOMPARE(single.first().at(5).toString(), s("9"));
    QCOMPARE(single.first().at(11).toString(), s("b2"));
    QVERIFY(!win.jobDialog->isVisible());
    win.w.slotCommitJob_multi_offline(win.projectRecord("P1"), {7, 8});
    // The slot takes the batch id as its fifth argument, while the signal compared below has it in
    // a different place.
    win.w.slotCommitBatchNewJob(s("P1"), 0, s("2014"), s("7,8"), 9, s("b2"));
    QCOMPARE(several.size(), 1);
    // The batch id goes first.
    QCOMPARE(several.first(), (QVariantList{9, s("P1"), 0, s("2014"), s("7,8"), s("b2")}));
    QVERIFY(!win.jobDialog->isVisible());
}

void tst_ProjectJobs::aBatchIdPast32BitsReachesTheCommits_data()
{
    QTest::addColumn<bool>("severalFiles");
    QTest::newRow("one scene") << false;
    QTest::newRow("several files") << true;
}

// A farm that numbers its batches past 32 bits (the local farm's ids are seconds since 1970 x 100):
// the batch chosen is the one committed into, from the farm's reply to the request.
void tst_ProjectJobs::aBatchIdPast32BitsReachesTheCommits()
{
    QFETCH(bool, severalFiles);
    // Well over 4294967296, the number of values 32 bits can hold. Cut to 32 bits it would become
    // 3663953868, another batch, so a narrow type anywhere on the way changes the result.
    const qint64 wide = Q_INT64_C(179757613004);
    Window win;
    if (severalFiles)
        win.w.slotCommitJob_multi_offline(win.projectRecord("P1"), {7, 8});
    else
        win.w.slotCommitJob_offline(win.projectRecord("P1"), 55);
    // The wide id stands last in the list and is therefore the one selected, with no step by the
    // user.
    win.w.slotRecvProjectData(win.batchList(R"({"rows":[{"id":4,"name":"b1"},{"id":179757613004,"name":"2026"}],"status":"00"})"));
    QCOMPARE(win.page->batchIds(), (QList<qint64>{4, wide}));
    QCOMPARE(child<QComboBox>(win.page, "m_comboBoxBatch")->currentText(), s("2026"));
    QSignalSpy single(win.w.projectMode(), &ProjectMode::signalSendCommitNewJob);
    QSignalSpy several(win.w.projectMode(), &ProjectMode::signalSendBatchCommitNewJob);
    child<QPushButton>(win.page, "m_pushButtonConfirm")->click();
    QCOMPARE(single.size(), severalFiles ? 0 : 1);
    QCOMPARE(several.size(), severalFiles ? 1 : 0);
    if (severalFiles) {
        // For several files the id travels as a number in the first place.
        QCOMPARE(several.first().first().toLongLong(), wide);
        QCOMPARE(several.first().last().toString(), s("2026"));
    } else {
        // For one scene it travels as text in the sixth place, so the digits themselves are
        // compared.
        QCOMPARE(single.first().at(5).toString(), s("179757613004"));
        QCOMPARE(single.first().at(11).toString(), s("2026"));
    }
}

void tst_ProjectJobs::commitWhileDisconnectedKeepsTheWindow()
{
    Window win;
    win.w.slotCommitJob_offline(win.projectRecord("P1"), 55);
    win.w.slotRecvProjectData(win.batchList(R"({"rows":[{"id":9,"name":"b2"}],"status":"00"})"));
    child<QLineEdit>(win.page, "m_lineEditCameras")->setText(s("camA"));
    // The connection is lost only after the window is open and filled in, so there is something to
    // lose if the window were hidden or reset.
    win.w.setOfflineState();
    QSignalSpy single(win.w.projectMode(), &ProjectMode::signalSendCommitNewJob);
    QSignalSpy several(win.w.projectMode(), &ProjectMode::signalSendBatchCommitNewJob);
    child<QPushButton>(win.page, "m_pushButtonConfirm")->click();
    // The second try goes straight to the slot for several files, so both kinds of commit are held
    // back.
    win.w.slotCommitBatchNewJob(s("P1"), 0, s("2014"), s("7,8"), 9, s("b2"));
    QCOMPARE(single.size(), 0);
    QCOMPARE(several.size(), 0);
    QVERIFY(win.jobDialog->isVisible());
    QCOMPARE(child<QLineEdit>(win.page, "m_lineEditCameras")->text(), s("camA"));
    // One offline notice for both tries.
    const QList<Dialog *> boxes = win.w.findChildren<Dialog *>(s("noticeDialog"));
    // The second try must not add another box; the count covers hidden ones too, as findChildren()
    // returns them as well.
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.first()->isVisible());
    QCOMPARE(boxes.first()->findChild<QTextBrowser *>()->toPlainText(), s("网络发生故障，现在处于离线状态，订单提交失败！"));
}

// No 850 answer: after 30 s on the page's clock it says so and OK works again.
void tst_ProjectJobs::unansweredSaveGivesTheButtonBack()
{
    TempEnv env;
    FormBatchAdded page;
    qint64 now = 1000;
    // The page reads its time from this variable, so the test moves the clock by hand and calls
    // the check itself.
    page.setClock([&now] { return now; });
    page.setProjectNum(s("P1"));
    page.show();
    QSignalSpy change(&page, &FormBatchAdded::signalSendProjectChangeData);
    auto *ok = child<QPushButton>(&page, "m_pushButtonOK");
    child<QLineEdit>(&page, "m_lineEditBatch")->setText(s("5"));
    ok->click();
    QVERIFY(page.isWaitingForSave());
    // One millisecond before the limit the page still waits and OK stays disabled.
    now += FormBatchAdded::kSaveTimeoutMs - 1;
    page.checkSaveTimeout();
    QVERIFY(page.isWaitingForSave());
    QVERIFY(!ok->isEnabled());
    // The wait now lasts exactly kSaveTimeoutMs, which is already enough: the limit itself counts
    // as timed out.
    now += 1;
    page.checkSaveTimeout();
    QVERIFY(!page.isWaitingForSave());
    QVERIFY(ok->isEnabled());
    QVERIFY(page.isErrorShown());
    QCOMPARE(page.errorText(), s("保存批次没有应答，请重试"));
    ok->click();   // tried again
    // The name was not lost with the timeout: the second click sends what is still in the field.
    QCOMPARE(change.size(), 2);
}

void tst_ProjectJobs::unreadableSaveAnswerGivesTheButtonBack_data()
{
    // Three bodies that hold no JSON object. The array even contains a fitting batch, but without
    // an object there is no status to go by.
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("an array") << QByteArray(R"([{"id":1,"name":"5"}])");
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>");
    QTest::newRow("empty") << QByteArray();
}

void tst_ProjectJobs::unreadableSaveAnswerGivesTheButtonBack()
{
    QFETCH(QByteArray, body);
    Window win;
    win.w.slotCommitJob_offline(win.projectRecord("P1"), 55);
    // Opens the batch window from the job window, as a user would. The save must come from here so
    // that it gets its number.
    child<QPushButton>(win.page, "m_pushButtonAddBatch")->click();
    child<QLineEdit>(win.batchPage, "m_lineEditBatch")->setText(s("123"));
    auto *ok = child<QPushButton>(win.batchPage, "m_pushButtonOK");
    ok->click();
    QVERIFY(win.batchPage->isWaitingForSave());
    // No box is expected; this one records any that would open. The error is shown on the batch
    // page itself.
    ModalAnswer answers({0});
    win.w.slotRecvProjectData(win.saved(body));
    QVERIFY(answers.seen.isEmpty());
    QVERIFY(!win.batchPage->isWaitingForSave());
    QVERIFY(ok->isEnabled());
    QCOMPARE(win.batchPage->errorText(), s("保存批次失败：服务器的应答无法读取"));
    // The window stays open with the button enabled, so the user can try again.
    QVERIFY(win.batchDialog->isVisible());
}

void tst_ProjectJobs::batchWindowSendsItsChange()
{
    Window win;
    win.w.slotCommitJob_offline(win.projectRecord("P1"), 55);
    child<QPushButton>(win.page, "m_pushButtonAddBatch")->click();
    QVERIFY(win.batchDialog->isVisible());
    QCOMPARE(win.batchPage->projectNum(), s("P1"));
    // The constructor of Window listens to the same signal and gives the save its number, which
    // saved() needs below.
    QSignalSpy change(win.w.projectMode(), &ProjectMode::signalProcessBatchChange);
    child<QLineEdit>(win.batchPage, "m_lineEditBatch")->setText(s(" 123 "));
    child<QPushButton>(win.batchPage, "m_pushButtonOK")->click();
    // That the outer spaces are cut is covered by the test of the names; here it counts that the
    // change leaves the window once.
    QCOMPARE(change.size(), 1);
    // The save answer: the new batch selected on the job page, the batch window gone.
    ModalAnswer answers({0});
    // The answer carries the full list, with the new batch last.
    win.w.slotRecvProjectData(win.saved(R"({"rows":[{"id":9,"name":"b2"},{"id":10,"name":"123"}],"status":"00"})"));
    QVERIFY(answers.waitAnswered(1));
    QCOMPARE(answers.seen.size(), 1);
    QCOMPARE(answers.seen.first().text, s("保存成功！"));
    QVERIFY(!win.batchDialog->isVisible());
    QVERIFY(win.jobDialog->isVisible());
    QCOMPARE(child<QComboBox>(win.page, "m_comboBoxBatch")->currentText(), s("123"));
    // The job page takes the list from the answer to the save, without a new ask to the farm.
    QCOMPARE(win.page->batchIds(), (QList<qint64>{9, 10}));
    // A failed save without rows still ends the wait.
    child<QPushButton>(win.page, "m_pushButtonAddBatch")->click();
    child<QLineEdit>(win.batchPage, "m_lineEditBatch")->setText(s("124"));
    child<QPushButton>(win.batchPage, "m_pushButtonOK")->click();
    QVERIFY(win.batchPage->isWaitingForSave());
    ModalAnswer failed({0});
    // No rows in this body: the batches known before must stay, as the last check of this test
    // shows with 9 and 10.
    win.w.slotRecvProjectData(win.saved(R"({"detail":"x","status":"01"})"));
    QVERIFY(failed.waitAnswered(1));
    QCOMPARE(failed.seen.size(), 1);
    QCOMPARE(failed.seen.first().text, s("保存失败！"));
    QVERIFY(!win.batchPage->isWaitingForSave());
    QCOMPARE(win.page->batchIds(), (QList<qint64>{9, 10}));
}

void tst_ProjectJobs::commitReplies_data()
{
    // The command and the state choose the message, the body fills it in. "-" means no box at all,
    // which is different from an empty text: that is a box with nothing in it.
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");   // "-": no box
    QTest::addColumn<bool>("refresh");
    // Shared by the rows whose message names both the project and the job number.
    const QByteArray ids = R"({"projectId":"P1","orderId":"XD7"})";
    // Only counts above zero get a line: 2 files not synchronised and 1 failed appear, the 0
    // synchronised ones do not.
    QTest::newRow("820 8200 counts") << 820 << 8200 << QByteArray(R"({"projectId":"P1","unSynch":2,"synched":0,"failSynch":1})")
                                     << s("项目：P1 MAX任务提交失败，同步未完成\r\n2个文件未同步\r\n1个文件同步失败\r\n") << true;
    // Without any keys the box still opens, with an empty text, and the refresh still follows.
    QTest::newRow("820 8200 no keys") << 820 << 8200 << QByteArray("{}") << QString() << true;
    QTest::newRow("820 8201") << 820 << 8201 << QByteArray(R"({"projectId":"P1"})") << s("提交MAX订单失败，项目P1还没开始!") << true;
    // The message has a line for the 3 files not synchronised; the 4 finished ones are not
    // mentioned for this state.
    QTest::newRow("820 8202") << 820 << 8202 << QByteArray(R"({"projectId":"P1","unSynch":3,"synched":4})")
                              << s("项目：P1 MAX任务提交失败，生成订单号失败!\r\n3个文件未同步，请稍后再试！\r\n") << true;
    // The text is fixed, so the body is not needed and may be unreadable.
    QTest::newRow("820 8203, any body") << 820 << 8203 << QByteArray("not json") << s("MAX任务提交失败，max主文件记录不存在!") << true;
    // Nothing is shown for this state, but the job list is refreshed all the same, at once, since
    // there is no box to wait for.
    QTest::newRow("820 8204") << 820 << 8204 << QByteArray("{}") << s("-") << true;
    QTest::newRow("820 8205") << 820 << 8205 << ids << s("线下Max订单渲染失败！镜头参数填写错误！\r\n项目号：P1\r\n订单号：XD7") << true;
    QTest::newRow("820 8206") << 820 << 8206 << ids << s("线下Max订单渲染失败！优先帧参数填写错误！\r\n项目号：P1\r\n订单号：XD7") << true;
    QTest::newRow("820 8207") << 820 << 8207 << ids << s("线下Max订单渲染失败！未知错误！\r\n项目号：P1\r\n订单号：XD7") << true;
    QTest::newRow("820 8209") << 820 << 8209 << QByteArray(R"({"projectId":"P1","dirName":"scenes"})")
                              << s("线下Max订单提交失败！文件夹下没有max主文件记录！\r\n项目号：P1\r\n文件夹名称：scenes") << true;
    QTest::newRow("820 8210") << 820 << 8210 << QByteArray(R"({"projectId":"P1"})")
                              << s("线下Max订单提交失败！文件夹记录不存在！\r\n项目号：P1") << true;
    // This state needs the object for its text. Without one there is neither a box nor a refresh,
    // unlike state 8203, which does without a body.
    QTest::newRow("820 8205, body no object") << 820 << 8205 << QByteArray("[1]") << s("-") << false;
    // An unknown state is dropped whole, although the body could be read.
    QTest::newRow("820 unknown state") << 820 << 8299 << ids << s("-") << false;
    // In this reply orderId holds the project's number and offlineOrderId the job's, which is why
    // P2 appears after 项目号.
    QTest::newRow("800 8001 00") << 800 << 8001 << QByteArray(R"({"resolvingStatus":"00","orderId":"P2","offlineOrderId":"XD8"})")
                                 << s("创建线下Maya订单成功！\r\n项目号：P2\r\n订单号：XD8") << true;
    // Status 11 has a fixed text of its own and needs no ids.
    QTest::newRow("800 8001 11") << 800 << 8001 << QByteArray(R"({"resolvingStatus":"11"})") << s("提交MAYA订单失败，项目还没开始！") << true;
    // Any other status gives the general failure. The project line is left out, as the body names
    // no project.
    QTest::newRow("800 8001 other") << 800 << 8001 << QByteArray(R"({"resolvingStatus":"05","offlineOrderId":"XD8"})")
                                    << s("创建线下Maya订单失败！\r\n订单号：XD8") << true;
    // Without a status the reply cannot be judged, so it leads to nothing.
    QTest::newRow("800 8001 no status") << 800 << 8001 << QByteArray(R"({"orderId":"P2"})") << s("-") << false;
    QTest::newRow("800 6, empty body") << 800 << 6 << QByteArray() << s("订单提交失败，该项目已经结案！\r\n如有疑问，请联系客服。") << false;
    // Only the count that is present gets a line. This state brings a box but no refresh.
    QTest::newRow("800 8010") << 800 << 8010 << QByteArray(R"({"projectId":"P2","synched":5})")
                              << s("项目：P2，MAYA任务提交失败，同步未完成\r\n5个文件同步完成\r\n") << false;
    QTest::newRow("800 8011") << 800 << 8011 << QByteArray(R"({"projectId":"P2","fileName":"a.mb"})")
                              << s("项目：P2，MAYA任务提交失败，文件记录不存在\r\n文件名：a.mb") << false;
    // An array gives an empty box here, not silence: the box opens for this state whatever the
    // body holds.
    QTest::newRow("800 8011, an array") << 800 << 8011 << QByteArray("[]") << QString() << false;
    QTest::newRow("800 8012") << 800 << 8012 << QByteArray(R"({"projectId":"P2","fileName":"a.mb"})")
                              << s("项目：P2，MAYA任务提交失败\r\n多个文件夹下找到同一文件，文件名：a.mb") << false;
    // This state reads the project from projectNum, where its neighbours use projectId. No counts
    // are given, so no lines for them appear.
    QTest::newRow("800 8013 07 no counts") << 800 << 8013 << QByteArray(R"({"projectNum":"P2","status":"07","fileName":"a.mb"})")
                                           << s("MAYA任务提交失败\r\n项目：P2\r\n文件同步未完成，文件名：a.mb\r\n请联系客服") << false;
    // A status without a text of its own is shown as its code, and the missing project gets no
    // line.
    QTest::newRow("800 8013 09") << 800 << 8013 << QByteArray(R"({"status":"09"})") << s("MAYA任务提交失败\r\n错误09") << false;
    QTest::newRow("800 8014") << 800 << 8014 << QByteArray(R"({"projectId":"P2","fileName":"a.mb"})")
                              << s("项目：P2MAYA任务提交失败\r\n文件名：a.mb\r\n请联系客服") << false;
    // The one state of this group from 8010 to 8015 that reports success, and the one that
    // refreshes the job list.
    QTest::newRow("800 8015") << 800 << 8015 << QByteArray(R"({"projectId":"P2"})") << s("项目：P2MAYA任务提交成功\r\n") << true;
    QTest::newRow("800 8015, an array") << 800 << 8015 << QByteArray("[5]") << QString() << true;
    // A command without a handler must pass without a box or a refresh.
    QTest::newRow("821 has no handler") << 821 << 0 << QByteArray(R"({"status":"00"})") << s("-") << false;
}

void tst_ProjectJobs::commitReplies()
{
    QFETCH(int, cmd);
    QFETCH(int, state);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(bool, refresh);
    Window win;
    QSignalSpy reload(win.w.projectMode(), &ProjectMode::signalNeedUpdateData_OrderOffline);
    // Set up before the reply although some rows expect no box; for those it shows that none was
    // seen.
    ModalAnswer answers({0});
    win.w.slotRecvProjectData(frame(cmd, state, body));
    // The notice is not waited for: the reply is handled whole at once, the refresh follows the answer.
    if (message == QLatin1String("-")) {
        // No answer can be waited for here, so the refresh, if one is due, is checked right after
        // the slot has returned.
        QVERIFY(!win.w.findChild<Dialog *>(s("noticeDialog")));
        QCOMPARE(answers.seen.size(), 0);
    } else {
        // As long as the notice is open nothing has been refreshed; the refresh comes after the
        // answer.
        QCOMPARE(reload.size(), 0);
        QVERIFY(answers.waitAnswered(1));
        QCOMPARE(answers.seen.size(), 1);
        QCOMPARE(answers.seen.first().title, s("提示"));
        // The box shows its text as written: "\r\n" are line breaks of a plain text.
        QCOMPARE(answers.seen.first().text, QString(message).replace(s("\r\n"), s("\n")));
        QCOMPARE(answers.seen.first().buttons, QStringList{s("知道了")});
    }
    QCOMPARE(reload.size(), refresh ? 1 : 0);
}

void tst_ProjectJobs::committedJobAnswers_data()
{
    // The index of the button pressed. Closing the box with -1 counts as going on with committing,
    // not as asking for the job list.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opensJobs");
    QTest::newRow("查看任务") << 0 << true;
    QTest::newRow("继续提交") << 1 << false;
    QTest::newRow("closed") << -1 << false;
}

void tst_ProjectJobs::committedJobAnswers()
{
    QFETCH(int, answer);
    QFETCH(bool, opensJobs);
    Window win;
    QSignalSpy reload(win.w.projectMode(), &ProjectMode::signalNeedUpdateData_OrderOffline);
    QSignalSpy jobs(win.w.projectMode(), &ProjectMode::signalSendOrderRequest_Offline);
    ModalAnswer answers({answer});
    // Goes through committed() and not frame(), because the question is asked for a commit whose
    // number the tables know.
    win.w.slotRecvProjectData(win.committed(R"({"projectId":"P1","orderId":"XD77"})"));
    // Asked without waiting: nothing is done before the answer.
    QCOMPARE(jobs.size(), 0);
    QVERIFY(answers.waitAnswered(1));
    QCOMPARE(answers.seen.size(), 1);
    QCOMPARE(answers.seen.first().text, s("文件已提交！"));
    QCOMPARE(answers.seen.first().buttons, (QStringList{s("查看任务"), s("继续提交")}));
    // Neither answer sends the refresh signal; 查看任务 asks for the jobs directly instead.
    QCOMPARE(reload.size(), 0);
    QCOMPARE(jobs.size(), opensJobs ? 1 : 0);
    auto *jobList = win.w.findChild<FormJobList_offline *>();
    if (opensJobs) {
        // The ask is for the project named in the reply, P1.
        QCOMPARE(jobs.first().first().value<OfflineJobQuery_c>().projectnum, s("P1"));
        // The job list keeps the new job's number until its rows arrive, since the list has only
        // just been asked for.
        QCOMPARE(jobList->pendingOrderNum(), s("XD77"));
    }
    // The number is handed to the job list alone; none is left behind in the project mode,
    // whichever answer was given.
    QCOMPARE(win.w.projectMode()->pendingOrderNum(), QString());
}

void tst_ProjectJobs::refusedCommitShowsTheDetailAndKeepsTheInput()
{
    Window win;
    win.w.slotCommitJob_offline(win.projectRecord("P1"), 55);
    win.w.slotRecvProjectData(win.batchList(R"({"rows":[{"id":9,"name":"b2"}],"status":"00"})"));
    child<QLineEdit>(win.page, "m_lineEditCameras")->setText(s("camA,camB"));
    child<QPushButton>(win.page, "m_pushButtonConfirm")->click();
    // The window hides as soon as the commit is sent, without waiting to hear whether it was
    // accepted.
    QVERIFY(!win.jobDialog->isVisible());
    ModalAnswer answers({0});
    // The ids contain markup and an ampersand on purpose: the notice has to show them as plain
    // characters and not interpret them.
    win.w.slotRecvProjectData(frame(820, 8205, R"({"projectId":"<b>P1</b>","orderId":"XD&7"})"));
    // The window comes back once the notice is answered, not over it.
    QVERIFY(!win.jobDialog->isVisible());
    QVERIFY(answers.waitAnswered(1));
    QCOMPARE(answers.seen.size(), 1);
    QCOMPARE(answers.seen.first().text, s("线下Max订单渲染失败！镜头参数填写错误！\n项目号：<b>P1</b>\n订单号：XD&7"));
    // Back with what was entered, to be mended and sent again.
    QVERIFY(win.jobDialog->isVisible());
    QCOMPARE(child<QLineEdit>(win.page, "m_lineEditCameras")->text(), s("camA,camB"));
    // The batch choice is kept as well, so a corrected commit goes into the same batch.
    QCOMPARE(child<QComboBox>(win.page, "m_comboBoxBatch")->currentText(), s("b2"));
}

void tst_ProjectJobs::batchListWhileTheUserTypes_data()
{
    // The typed text is split in two around the arrival of the list. The commit must contain both
    // halves joined, such as "cam" and "A" to "camA".
    QTest::addColumn<bool>("several");
    QTest::addColumn<QStringList>("steps");     // the user's choices before typing
    QTest::addColumn<QString>("field");         // where the user types; empty: nothing typed
    QTest::addColumn<QString>("before");        // typed before the batch list arrives
    QTest::addColumn<QString>("after");         // and after it
    QTest::addColumn<QVariantList>("commit");   // what 确定 then sends
    QTest::newRow("设置相机 of a still image")
        << false << QStringList() << s("m_lineEditCameras") << s("cam") << s("A")
        << QVariantList{3, s("P1"), 0, s("2009"), qint64(55), s("9"), 1, s("camA"), -1, QString(), -1, s("b2")};
    // The text is cut right after the comma, where it is not yet a valid list of frames. The
    // arriving list must not check it or clear it.
    QTest::newRow("the priority frames of an animation")
        << false << QStringList{s("click:m_radioButtonAnimation"), s("click:m_checkBoxSetFirstFrame")}
        << s("m_lineEditFirstFrames") << s("1,") << s("5")
        << QVariantList{-1, s("P1"), 0, s("2009"), qint64(55), s("9"), 0, QString(), 1, s("1,5"), 1, s("b2")};
    // The page for several files has nothing to type here, so this row covers the two choices
    // alone. Index 6 is the version 2015.
    QTest::newRow("several files, type and version chosen")
        << true << QStringList{s("combo:m_comboBoxJobType=1"), s("combo:m_comboBoxVersion=6")} << QString() << QString()
        << QString() << QVariantList{s("P1"), 1, s("2015"), s("7,8"), 9, s("b2")};
}

// The batch list of the opening comes while the user is already at work in the window (a slow
// farm): everything chosen and typed stays, the list fills the batch choice.
void tst_ProjectJobs::batchListWhileTheUserTypes()
{
    QFETCH(bool, several);
    QFETCH(QStringList, steps);
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QVariantList, commit);
    Window win;
    if (several)
        win.w.slotCommitJob_multi_offline(win.projectRecord("P1"), {7, 8});
    else
        win.w.slotCommitJob_offline(win.projectRecord("P1"), 55);
    QVERIFY(win.jobDialog->isVisible());
    for (const QString &step : steps)
        act(win.page, step);
    // Stays null when the row types nothing; the parts below that need a field are skipped then.
    QLineEdit *edit = field.isEmpty() ? nullptr : child<QLineEdit>(win.page, field.toUtf8().constData());
    // Keys as the user types them: to the window, which hands them to the field with the focus.
    const auto type = [&win](const QString &letters) {
        // The keys go to the window and not to the field. If the arriving list moved the focus,
        // the second half would land elsewhere and the comparison of the text would fail.
        for (const QChar c : letters)
            QTest::keyClick(win.jobDialog->windowHandle(), c.toLatin1());
    };
    if (edit) {
        edit->setFocus(Qt::OtherFocusReason);
        // Focus is given only once the window is active, which may take a few turns of the event
        // loop. Typing earlier would lose the first letters.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(edit), 10000);
        type(before);
    }
    // The list arrives between the two halves of the typing, with the field still focused.
    win.w.slotRecvProjectData(win.batchList(R"({"rows":[{"id":4,"name":"b1"},{"id":9,"name":"b2"}],"status":"00"})"));
    QCOMPARE(win.page->batchIds(), (QList<qint64>{4, 9}));
    if (edit) {
        type(after);
        QCOMPARE(edit->text(), QString(before + after));
    }
    // The spies sit on the page's own signals, before the main window handles them.
    QSignalSpy single(win.page, &FormCreateProjectJob::signalCommitNewJob);
    QSignalSpy batch(win.page, &FormCreateProjectJob::signalCommitBatchNewJob);
    child<QPushButton>(win.page, "m_pushButtonConfirm")->click();
    QSignalSpy &sent = several ? batch : single;
    // Exactly one commit over both signals, and the next line makes sure it is the one that fits
    // the page's form.
    QCOMPARE(single.size() + batch.size(), 1);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().size(), commit.size());
    // Compared as text, so that ids need not have the same integer type as in the table of rows.
    for (int i = 0; i < commit.size(); ++i)
        QCOMPARE(sent.first().at(i).toString(), commit.at(i).toString());
}

void tst_ProjectJobs::eachOpeningStartsFromTheDefaults_data()
{
    // "again" chooses the branch in the test; "defaults" turns the expected values round for the
    // refused commit.
    QTest::addColumn<QString>("again");     // how the window comes back after a commit
    QTest::addColumn<bool>("defaults");     // showing the defaults; else what was entered
    QTest::newRow("opened for another scene") << s("scene") << true;
    QTest::newRow("opened for several files") << s("files") << true;
    QTest::newRow("back after a refused commit") << s("refused") << false;
}

// A new opening shows the defaults at once, before its batch list; the window a refused commit
// brings back keeps what was entered, also when a batch list comes then.
void tst_ProjectJobs::eachOpeningStartsFromTheDefaults()
{
    QFETCH(QString, again);
    QFETCH(bool, defaults);
    Window win;
    // Used for the first opening and again for the second, so a difference between the two cannot
    // come from the list.
    const QByteArray rows = R"({"rows":[{"id":4,"name":"b1"},{"id":9,"name":"b2"}],"status":"00"})";
    win.w.slotCommitJob_offline(win.projectRecord("P1"), 55);
    win.w.slotRecvProjectData(win.batchList(rows));
    // Changes the type, version, kind of job, cameras and priority frames. The switch to animation
    // comes before the two steps for the frames.
    for (const char *step : {"combo:m_comboBoxJobType=1", "combo:m_comboBoxVersion=6", "click:m_radioButtonAnimation",
                             "text:m_lineEditCameras=camA", "click:m_checkBoxSetFirstFrame", "text:m_lineEditFirstFrames=3"})
        act(win.page, s(step));
    child<QPushButton>(win.page, "m_pushButtonConfirm")->click();
    QVERIFY(!win.jobDialog->isVisible());
    ModalAnswer answers({0});
    if (again == QLatin1String("refused")) {
        win.w.slotRecvProjectData(frame(820, 8205, R"({"projectId":"P1","orderId":"XD7"})"));
        // The window returns only after the notice has been answered, so the checks on the page
        // must wait for that.
        QVERIFY(answers.waitAnswered(1));
    } else if (again == QLatin1String("files")) {
        win.w.slotCommitJob_multi_offline(win.projectRecord("P1"), {7, 8});
    } else {
        // Another file id, 56, so this is a new opening and not a return to the old one.
        win.w.slotCommitJob_offline(win.projectRecord("P1"), 56);
    }
    QVERIFY(win.jobDialog->isVisible());
    // The two visibility checks are made for a single scene only; for several files the page is in
    // its other form.
    const bool oneScene = again != QLatin1String("files");
    // Before any batch list, then with the one of this opening.
    for (const bool answered : {false, true}) {
        // The first pass checks the page before this opening's list, the second after it. A reset
        // that came only with the list would fail in the first pass.
        if (answered)
            win.w.slotRecvProjectData(win.batchList(rows));
        // Given to the checks as their message, so that a failure tells in which of the two passes
        // it happened.
        const QByteArray when = answered ? "with its batch list" : "before its batch list";
        QVERIFY2(child<QComboBox>(win.page, "m_comboBoxJobType")->currentIndex() == (defaults ? 0 : 1), when);
        // 2009 is the default and 2015 the version at index 6 that the steps chose.
        QVERIFY2(child<QComboBox>(win.page, "m_comboBoxVersion")->currentText() == s(defaults ? "2009" : "2015"), when);
        QVERIFY2(child<QLineEdit>(win.page, "m_lineEditCameras")->text() == s(defaults ? "" : "camA"), when);
        QVERIFY2(child<QLineEdit>(win.page, "m_lineEditFirstFrames")->text() == s(defaults ? "" : "3"), when);
        QVERIFY2(child<QRadioButton>(win.page, "m_radioButtonAnimation")->isChecked() == !defaults, when);
        if (oneScene) {
            // The frame settings show only with animation chosen and the priority box ticked; the
            // node settings show for a still image. So the two swap with the kept input.
            QVERIFY2(child<QWidget>(win.page, "m_widgetFirstFrameSetting")->isVisible() == !defaults, when);
            QVERIFY2(child<QWidget>(win.page, "m_widgetMaxNode")->isVisible() == defaults, when);
        }
    }
}

void tst_ProjectJobs::jobWindowsBesideBoxes_data()
{
    screenRows();
}

// A job window opened while a notice stands lies beside it, and a question the farm asks while
// the job window is open lies beside both: none covers another's buttons or fields. Alone, the
// job window is centred over the main window as it always was.
void tst_ProjectJobs::jobWindowsBesideBoxes()
{
    QFETCH(QRect, screen);
    // The layout is worked out for this area and not for the real screen, so the result does not
    // depend on the machine the test runs on.
    StandingBoxes::setScreenArea(screen);
    // The area is static and outlives the test. A failing check leaves the function early, and the
    // guard still sets it back then.
    const auto reset = qScopeGuard([] { StandingBoxes::setScreenArea(QRect()); });
    Window win;
    // On the small screen this gives a main window of 1160 by 720 at 60,40, which leaves a margin
    // round it.
    win.w.setGeometry(screen.adjusted(60, 40, -60, -40));
    win.w.show();
    // Alone: centred, as shown.
    win.w.slotCommitJob_offline(win.projectRecord("P1"), 55);
    const QRect mainArea = win.w.geometry();
    // Both sides are halved in whole numbers, so that a rounding difference such as 640 against
    // 641 does not count.
    QCOMPARE(win.jobDialog->geometry().center().x() / 2, (mainArea.x() + mainArea.width() / 2) / 2);
    win.w.slotCancelCommitNewJob();

    // The commit's question, the outcome beside it, then 继续提交: the outcome stands alone.
    win.w.slotRecvProjectData(win.committed(R"({"projectId":"P1","orderId":"XD77"})"));
    // Held in a QPointer because a box may be deleted after it is answered; the pointer then turns
    // null and can still be asked.
    QPointer<Dialog> asked = boxSaying(&win.w, s("文件已提交！"));
    QVERIFY(asked);
    win.w.slotRecvCommitJobData(buildReplyPacket(0, 0, 7, 1, 0, 0, "{}"));
    QPointer<Dialog> outcome = boxSaying(&win.w, s("订单已经成功提交！"));
    QVERIFY(outcome);
    // btn1 is the second button, 继续提交, so the job list is not opened and the main window stays as
    // it is.
    clickAsUser(child<QPushButton>(asked, "btn1"));
    // Either is fine: the box may be gone or merely hidden. It closes after the click, hence the
    // wait.
    QTRY_VERIFY_WITH_TIMEOUT(!asked || !asked->isVisible(), 10000);
    QVERIFY(outcome && outcome->isVisible());
    // The outcome must not block the main window, since the next step works there while it stands.
    QVERIFY(!outcome->isModal());

    // Right-click → 提交 with the outcome standing.
    win.w.slotCommitJob_offline(win.projectRecord("P1"), 55);
    QVERIFY(win.jobDialog->isVisible());
    QVERIFY(win.jobDialog->isModal());
    // A modal window blocks the others except those below it in the parent chain. The outcome
    // therefore has to become a child of the job window, or its button could no longer be pressed.
    QTRY_COMPARE_WITH_TIMEOUT(outcome->parentWidget(), static_cast<QWidget *>(win.jobDialog), 10000);
    QVERIFY2(overlapIn({win.jobDialog, outcome}, screen).isEmpty(), qPrintable(overlapIn({win.jobDialog, outcome}, screen)));

    // The farm's question while the job window is open.
    win.w.slotRecvProjectData(frame(872, 0, R"({"OPERATOR":"op1","RENDER_FLAG":1,"TRANS_ID":"T100"})"));
    auto *questionPage = win.w.findChild<FormContinueOrCancel *>();
    QVERIFY(questionPage);
    QPointer<Dialog> question = shellOf(questionPage);
    // The question opens while a modal window is up, without being modal itself; it stands beside
    // the job window and the outcome.
    QVERIFY(question->isVisible());
    QVERIFY(!question->isModal());
    // Three windows on one screen, so three pairs are compared, and each window must fit on the
    // screen with its frame.
    QVERIFY2(overlapIn({win.jobDialog, outcome, question}, screen).isEmpty(),
             qPrintable(overlapIn({win.jobDialog, outcome, question}, screen)));

    // Opened again while both boxes stand: beside them, and the boxes stay answerable.
    win.w.slotCancelCommitNewJob();
    win.w.slotCommitJob_offline(win.projectRecord("P1"), 55);
    // The job window was closed in between, so the question has to be moved under it again. It is
    // waited for because it need not be done when the slot returns.
    QTRY_COMPARE_WITH_TIMEOUT(question->parentWidget(), static_cast<QWidget *>(win.jobDialog), 10000);
    QVERIFY2(overlapIn({win.jobDialog, outcome, question}, screen).isEmpty(),
             qPrintable(overlapIn({win.jobDialog, outcome, question}, screen)));
    QSignalSpy sent(win.w.projectMode(), &ProjectMode::signalSendMayaRenderInfo);
    // Both boxes are answered while the modal job window is open, first the question, which must
    // send one signal, then the outcome.
    clickAsUser(child<QPushButton>(question, "btnContinue"));
    QCOMPARE(sent.size(), 1);
    clickAsUser(child<QPushButton>(outcome, "btn0"));
    QTRY_VERIFY_WITH_TIMEOUT(!outcome || !outcome->isVisible(), 10000);
    // Answering the boxes must not take the job window along.
    QVERIFY(win.jobDialog->isVisible());
}

// The upload window opened while the farm's question stands lies beside it.
void tst_ProjectJobs::uploadWindowBesideAQuestion()
{
    // The small screen alone is used here, where room beside another window is scarcest.
    const QRect screen(0, 0, 1280, 800);
    StandingBoxes::setScreenArea(screen);
    const auto reset = qScopeGuard([] { StandingBoxes::setScreenArea(QRect()); });
    Window win;
    win.w.setGeometry(screen.adjusted(60, 40, -60, -40));
    win.w.show();
    // The reverse of the case with the job window: the question stands first and the modal window
    // opens after it.
    win.w.slotRecvProjectData(frame(872, 0, R"({"OPERATOR":"op1","RENDER_FLAG":1,"TRANS_ID":"T100"})"));
    QPointer<Dialog> question = shellOf(win.w.findChild<FormContinueOrCancel *>());
    QVERIFY(question && question->isVisible());
    win.w.slotShowDialog_UploadProjectFile();
    Dialog *upload = shellOf(win.w.findChild<FormUploadProjectFile *>());
    QVERIFY(upload->isVisible());
    // The upload window is modal, so the question has to be beside it to be read at all.
    QVERIFY(upload->isModal());
    QVERIFY2(overlapIn({upload, question}, screen).isEmpty(), qPrintable(overlapIn({upload, question}, screen)));
}

void tst_ProjectJobs::saveNoticeLeavesButtonsWhole_data()
{
    // Both screens are tried, as the free room beside the two windows differs between them.
    screenRows();
}

// The batch window opened from the job window lies beside it; "保存成功！" over the batch window
// leaves every button of both windows wholly covered or wholly clear.
void tst_ProjectJobs::saveNoticeLeavesButtonsWhole()
{
    QFETCH(QRect, screen);
    StandingBoxes::setScreenArea(screen);
    const auto reset = qScopeGuard([] { StandingBoxes::setScreenArea(QRect()); });
    Window win;
    win.w.setGeometry(screen.adjusted(60, 40, -60, -40));
    win.w.show();
    win.w.slotCommitJob_offline(win.projectRecord("P1"), 55);
    // Two windows lie side by side after this: the job window and the modal batch window opened
    // from it.
    clickAsUser(child<QPushButton>(win.page, "m_pushButtonAddBatch"));
    QVERIFY(win.batchDialog->isVisible());
    QVERIFY(win.batchDialog->isModal());
    QVERIFY2(overlapIn({win.jobDialog, win.batchDialog}, screen).isEmpty(),
             qPrintable(overlapIn({win.jobDialog, win.batchDialog}, screen)));
    child<QLineEdit>(win.batchPage, "m_lineEditBatch")->setText(s("123"));
    child<QPushButton>(win.batchPage, "m_pushButtonOK")->click();
    // No ModalAnswer is set up here, so the notice stays open and its place can be measured.
    win.w.slotRecvProjectData(win.saved(R"({"rows":[{"id":10,"name":"123"}],"status":"00"})"));
    // The search starts at the batch window, so finding the box also shows that it belongs to that
    // window.
    QPointer<Dialog> saved = boxSaying(win.batchDialog, s("保存成功！"));
    QVERIFY(saved);
    QVERIFY(saved->isModal());
    QVERIFY(screen.contains(saved->frameGeometry()));
    // Over its own window.
    QVERIFY(win.batchDialog->frameGeometry().intersects(saved->frameGeometry()));
    // A cut button would look usable with part of it hidden. Both windows are checked, as the
    // notice may reach over the job window too.
    QCOMPARE(cutButtons(win.batchDialog, saved), QString());
    QCOMPARE(cutButtons(win.jobDialog, saved), QString());
    clickAsUser(child<QPushButton>(saved, "btn0"));
    // The batch window closes only after the notice is answered; the job window below it stays
    // open for the commit.
    QTRY_VERIFY_WITH_TIMEOUT(!win.batchDialog->isVisible(), 10000);
    QVERIFY(win.jobDialog->isVisible());
}

QTEST_MAIN(tst_ProjectJobs)
#include "tst_ProjectJobs.moc"
