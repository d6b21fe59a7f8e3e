// The screens of a running order: the detail table (both fills), the charge notice, the reasons,
// the record deletion question and the render queue.

#include "FormCancelOrderCharge.h"
#include "FormCancelReason.h"
#include "FormDelOrderRecord.h"
#include "FormOrderDetail.h"
#include "ListStatusRow.h"
#include "FormTaskArrangement.h"
#include "ModalAnswer.h"
#include "TempEnv.h"
#include "ClientSettings.h"
#include <QTextDocument>
#include <QRegularExpression>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {

// Malformed JSON or a top level that is no array gives an empty list. An array element without
// keys still gives a row: "[{}]" is one row of defaults, "[]" is none, and the fill data below
// relies on that difference.
QList<OrderDetailRow_c> detailRows(const QByteArray &json)
{
    QList<OrderDetailRow_c> rows;
    for (const QJsonValue &v : QJsonDocument::fromJson(json).array()) {
        OrderDetailRow_c row;
        row.readJson(v.toObject());
        rows.append(row);
    }
    return rows;
}

// The table as lines: "(h)" a spacer of height h, "label=value", or "label" without a value cell.
QStringList tableLines(const QTableWidget *t)
{
    QStringList lines;
    for (int r = 0; r < t->rowCount(); ++r) {
        // The null checks keep three kinds of row apart. No item in column 0 is a spacer, of which
        // only the height is reported. A label without an item in column 1 prints bare, while an
        // item with empty text prints a trailing "=". So "分辨率：" and "摄像机：=" are different results,
        // not two spellings of one.
        const QTableWidgetItem *label = t->item(r, 0);
        const QTableWidgetItem *value = t->item(r, 1);
        if (!label)
            lines << QStringLiteral("(%1)").arg(t->rowHeight(r));
        else
            lines << (value ? label->text() + QLatin1Char('=') + value->text() : label->text());
    }
    return lines;
}

// Ids run upward from firstId by position, whatever the numbers are, so a repeated number still
// gets an id of its own. The default start lies 100 above 2^31: an id squeezed through a 32-bit
// int would come out changed. With it, D0 in row 0 has 2147483748 and D5 in row 5 has 2147483753.
QList<RendingOrderMsg_c> queue(const QStringList &numbers, qint64 firstId = Q_INT64_C(2147483748))
{
    QList<RendingOrderMsg_c> list;
    for (int i = 0; i < numbers.size(); ++i) {
        RendingOrderMsg_c o;
        o.trans_id = numbers.at(i);
        o.name = QStringLiteral("任务") + numbers.at(i);
        o.id = firstId + i;
        // Both places are filled with the same digit, from 1 to 9, so the text keeps its width.
        // Row 0 becomes 2024-03-01 10:01:00 and row 2 becomes 2024-03-03 10:03:00; row 9 starts
        // over at 1. Each of the first nine rows therefore has a day of its own.
        o.create_time = QStringLiteral("2024-03-0%1 10:0%1:00").arg(i % 9 + 1);
        o.create_pople = QStringLiteral("演示用户");
        list.append(o);
    }
    return list;
}

// The id counts from 10 but the text from 1, so box index 1 holds id 11 and the text 原因2. Expected
// values further down, such as "11,14", come from this offset.
QList<CancelReason_c> reasons(int count)
{
    QList<CancelReason_c> list;
    for (int i = 0; i < count; ++i)
        list.append(CancelReason_c{10 + i, QStringLiteral("原因%1").arg(i + 1)});
    return list;
}

// The literals are read as UTF-8, which the Chinese labels need; fromLatin1 would garble them.
QStringList L(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *item : items)
        out << QString::fromUtf8(item);
    return out;
}

// A braced list of literals matches this overload exactly, while the QStringList one would need a
// conversion, so the call is not ambiguous. It forwards with the default first id.
QList<RendingOrderMsg_c> queue(std::initializer_list<const char *> numbers)
{
    return queue(L(numbers));
}

} // namespace

// Qt Test runs the private slots in declaration order and calls a test once for each row of the
// function with the same name plus "_data". The page tests build their pages locally, so ticks and
// texts do not carry over from one test to the next. They drive a page through its slots and
// buttons, then read the widgets back or look at the signals caught by spies and lambdas.
// Questions that would block are answered beforehand by ModalAnswer.
class tst_CancellationScreens : public QObject
{
    Q_OBJECT

private slots:
    void detailFill_data();
    void detailFill();
    void detailTableOnlyShows();
    void detailSaysWhyItIsEmpty();
    void detailColumnWidth_data();
    void detailColumnWidth();
    void chargeRoles_data();
    void chargeRoles();
    void chargeTexts();
    void chatLinkWithoutChatProgram();
    void reasonBoxes_data();
    void reasonBoxes();
    void reasonIdsInBoxOrder();
    void reasonTextLimit_data();
    void reasonTextLimit();
    void reasonScriptTags_data();
    void reasonScriptTags();
    void reasonPageReopensClean();
    void deleteRecords();
    void queueButtons_data();
    void queueButtons();
    void queueMoves_data();
    void queueMoves();
    void queueTicksFollowTheOrder();
    void queueTicksOfARepeatedNumber_data();
    void queueTicksOfARepeatedNumber();
    void queueCells();
    void queueEmptyAndUserType();
    void queueShortTime_data();
    void queueShortTime();
};

// "direct" picks the entry point, setOrderDetail or slotSetOrderDetail, and "offline" is the flag
// handed to it. The two are equal in each row here, so the offline layout is tried through the
// direct call and the other layout through the slot. A new row with mixed flags would cover a new
// combination.
void tst_CancellationScreens::detailFill_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("direct");
    QTest::addColumn<QStringList>("lines");
    // The expected file name is what follows the last slash: D:/scenes/a.max shows as a.max. The
    // same input is used again in the next row, so the two expectations differ only by what the
    // flag changes.
    const QByteArray max = R"([{"SOFTWARE":"3dsMax 2014","INPUT_PATH":"D:/scenes/a.max","FRAMES":"1-100","WIDTH":1920,"HEIGHT":1080,"CAMERS":"Cam01","RENDER_MODE":2,"RENDER_TYPE_INFO":1}])";
    QTest::newRow("max") << max << false << false
                         << L({"(10)", "任务类型：=Max任务", "渲染文件：=a.max", "帧序列：=1-100", "分辨率：=1920*1080",
                                        "摄像机：=Cam01", "计费标准：=按帧", "渲染方式：=先渲染光子，后渲染场景", "渲染类型：=正式渲"});
    QTest::newRow("offline instance: no render mode, 15 px") << max << true << true
                         << L({"(15)", "任务类型：=Max任务", "渲染文件：=a.max", "帧序列：=1-100", "分辨率：=1920*1080",
                                        "摄像机：=Cam01", "计费标准：=按帧", "渲染类型：=正式渲"});
    // Task type and file come once, from the first row, and each layer then starts with its own
    // spacer. The second layer has a width but no height, so its resolution has no value cell. It
    // also has no RENDER_TYPE_INFO and so no render type line, while the 0 of the first layer
    // gives 试渲. MUL_FLAG 2 changes the charge line of its own layer only.
    QTest::newRow("maya, two layers")
        << QByteArray(R"([{"SOFTWARE":"Maya2016","INPUT_PATH":"a.mb","MAYA_LAYERS":"L1","FRAMES":"1-5","RENDER_TYPE_INFO":0},{"SOFTWARE":"Maya2016","MAYA_LAYERS":"L2","FRAMES":"6-9","WIDTH":1920,"MUL_FLAG":2}])")
        << false << false
        << L({"(10)", "任务类型：=Maya任务", "渲染文件：=a.mb", "(10)", "层：=L1", "帧序列：=1-5", "分辨率：", "摄像机：=",
                       "计费标准：=按帧", "渲染类型：=试渲", "(10)", "层：=L2", "帧序列：=6-9", "分辨率：", "摄像机：=", "计费标准：=按效果图"});
    // Unlike layers, a second Max row gets neither a spacer nor a heading. The render mode follows
    // the first row alone: its missing RENDER_MODE shows as 不使用光子，直接渲染, and the 1 in the second
    // row adds no line.
    QTest::newRow("max, two rows: no second render mode")
        << QByteArray(R"([{"SOFTWARE":"max","FRAMES":"1"},{"SOFTWARE":"max","FRAMES":"2","RENDER_MODE":1}])") << false << false
        << L({"(10)", "任务类型：=Max任务", "渲染文件：=", "帧序列：=1", "分辨率：", "摄像机：=", "计费标准：=按帧",
                       "渲染方式：=不使用光子，直接渲染", "帧序列：=2", "分辨率：", "摄像机：=", "计费标准：=按帧"});
    // The software text names both programs, and Max wins. Render mode 3 keeps its line but with
    // an empty value, whereas a render type of -1 drops the line altogether. The doubled
    // backslashes are JSON escapes in the input and C++ escapes in the expectation, so both stand
    // for single ones.
    QTest::newRow("backslashes are no separators, render mode 3")
        << QByteArray(R"([{"SOFTWARE":"3ds max maya","INPUT_PATH":"D:\\s\\a.max","RENDER_MODE":3,"RENDER_TYPE_INFO":-1}])") << false << false
        << L({"(10)", "任务类型：=Max任务", "渲染文件：=D:\\s\\a.max", "帧序列：=", "分辨率：", "摄像机：=", "计费标准：=按帧", "渲染方式：="});
    // Nothing follows the last slash, so the file name is empty, not the folder. Software that is
    // neither Max nor Maya leaves the task type empty and gets no render mode line.
    QTest::newRow("path ending in a slash, neither program")
        << QByteArray(R"([{"SOFTWARE":"blender","INPUT_PATH":"D:/s/","RENDER_TYPE_INFO":2}])") << false << false
        << L({"(10)", "任务类型：=", "渲染文件：=", "帧序列：=", "分辨率：", "摄像机：=", "计费标准：=按帧"});
    // One row without keys is filled from defaults and still counts as a task, in contrast to the
    // empty lists at the end, which show no labels.
    QTest::newRow("missing software is a 3ds Max task") << QByteArray(R"([{}])") << false << false
        << L({"(10)", "任务类型：=Max任务", "渲染文件：=", "帧序列：=", "分辨率：", "摄像机：=", "计费标准：=按帧",
                       "渲染方式：=不使用光子，直接渲染"});
    QTest::newRow("markup shows as written") << QByteArray(R"([{"SOFTWARE":"max","FRAMES":"<b>1</b>","CAMERS":"<i>c</i>"}])") << true << true
        << L({"(15)", "任务类型：=Max任务", "渲染文件：=", "帧序列：=<b>1</b>", "分辨率：", "摄像机：=<i>c</i>", "计费标准：=按帧"});
    // Even without rows the leading spacer is laid down, and its height of 10 or 15 is then the
    // only trace of the offline flag.
    QTest::newRow("empty, slot") << QByteArray("[]") << false << false << L({"(10)"});
    QTest::newRow("empty, direct") << QByteArray("[]") << true << true << L({"(15)"});
}

void tst_CancellationScreens::detailFill()
{
    QFETCH(QByteArray, rows);
    QFETCH(bool, offline);
    QFETCH(bool, direct);
    QFETCH(QStringList, lines);
    FormOrderDetail page;
    // A second fill replaces the first, never appends to it.
    for (int pass = 0; pass < 2; ++pass) {
        if (direct)
            page.setOrderDetail(detailRows(rows), offline);
        else
            page.slotSetOrderDetail(detailRows(rows), offline);
        // The whole table is compared, so a line too many, a missing one or a changed order fails
        // in either pass.
        QCOMPARE(tableLines(page.table()), lines);
    }
    // Rows without a label are skipped because their heights are already part of the compared
    // lines. Labelled rows have a fixed height, which tableLines does not report.
    for (int r = 0; r < page.table()->rowCount(); ++r) {
        if (page.table()->item(r, 0))
            QCOMPARE(page.table()->rowHeight(r), 25);
    }
    // The list search wants the expression to match an entire entry, hence the trailing ".*". An
    // index into the lines is also a table row, as tableLines writes one line per row. With
    // several detail rows the first frame line is the one looked at; the empty fills have none and
    // give -1.
    const int frames = lines.indexOf(QRegularExpression(QStringLiteral("^帧序列：.*")));
    if (frames >= 0) {
        const QTableWidgetItem *value = page.table()->item(frames, 1);
        // The tool tip is rich text that shows the text as written.
        QTextDocument tip;
        // Reading the tip back as HTML shows whether it was escaped. For <b>1</b> an unescaped tip
        // would come back as "1" and differ from the cell.
        tip.setHtml(value->toolTip());
        QCOMPARE(tip.toPlainText(), value->text());
    }
}

// The table offers neither editing nor selection. The offline clear has two effects that are
// checked together: the rows go, and the id given to it leaves in the request signal unchanged.
void tst_CancellationScreens::detailTableOnlyShows()
{
    FormOrderDetail page;
    QSignalSpy ask(&page, &FormOrderDetail::signalGetMyOrderDetail_offline);
    QSignalSpy hide(&page, &FormOrderDetail::signalHideOrderDetailDlg);
    QCOMPARE(page.table()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(page.table()->selectionMode(), QAbstractItemView::NoSelection);
    page.setOrderDetail(detailRows(R"([{"SOFTWARE":"max"}])"), true);
    page.slotClearOrderDetail_offline(77);
    QCOMPARE(page.table()->rowCount(), 0);
    QCOMPARE(ask.first().at(0).toInt(), 77);
    // The button is found by its object name. Renaming it in the form makes findChild return null,
    // and the test then crashes here instead of failing with a message.
    page.findChild<QPushButton *>(QStringLiteral("m_pushButtonOK"))->click();
    QCOMPARE(hide.count(), 1);
}

// Asked for, the page says it is refreshing; a refusal shows the farm's words as written; no answer
// in 30 s (on the page's clock) says so; a fill brings the table back.
void tst_CancellationScreens::detailSaysWhyItIsEmpty()
{
    FormOrderDetail page;
    // A child of a window that is not shown reports isVisible() as false, so without this the
    // visibility checks would fail or pass for the wrong reason.
    page.show();
    qint64 now = 0;
    // The lambda holds a reference to the local variable, so adding to "now" moves the page's
    // clock and no real time has to pass.
    page.statusRow()->setClock([&now] { return now; });
    QVERIFY(!page.statusLabel()->isVisible());
    page.slotClearOrderDetail();
    QVERIFY(page.statusLabel()->isVisible());
    QVERIFY(!page.table()->isVisible());
    QCOMPARE(page.statusLabel()->text(), QStringLiteral("正在刷新……"));
    // The refusal arrives while the page is waiting and replaces the refreshing text. The plain
    // text format is checked as well, since the label would otherwise be free to render the tags.
    page.slotOrderDetailFailed(QStringLiteral("<b>订单不存在</b>"));
    QCOMPARE(page.statusLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(page.statusLabel()->text(), QStringLiteral("<b>订单不存在</b>"));
    // Asking again starts a new wait after the refusal. The clock then moves by exactly 30000 ms,
    // so the limit itself already counts as a timeout. checkTimeout is called by hand because the
    // fake clock triggers no timer.
    page.slotClearOrderDetail();
    now += 30000;
    page.statusRow()->checkTimeout();
    QCOMPARE(page.statusLabel()->text(), QStringLiteral("刷新超时，请检查网络后重试"));
    // A fill arriving after the timeout is still accepted: the message goes and the table returns
    // with its rows.
    page.slotSetOrderDetail(detailRows(R"([{"SOFTWARE":"max"}])"), false);
    QVERIFY(!page.statusLabel()->isVisible());
    QVERIFY(page.table()->isVisible());
    QVERIFY(page.table()->rowCount() > 0);
}

// An empty language means that no setting is written at all. The comparison with "en-us" is
// case-sensitive, so "EN-US" gets the same 90 pixels as the default.
void tst_CancellationScreens::detailColumnWidth_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    QTest::newRow("chinese") << "" << 90;
    QTest::newRow("english") << "en-us" << 130;
    QTest::newRow("capitals are not english") << "EN-US" << 90;
}

void tst_CancellationScreens::detailColumnWidth()
{
    QFETCH(QString, language);
    QFETCH(int, width);
    // The order matters: the environment first, then the setting, then the page, whose column
    // width is read right after construction. A setting written later would not be covered by this
    // check.
    TempEnv env;
    if (!language.isEmpty())
        QVERIFY(ClientSettings::write(QStringLiteral("Language"), language));
    FormOrderDetail page;
    QCOMPARE(page.table()->columnWidth(0), width);
}

// The expected text lists the signals in the order they are heard, joined by '|'. Confirming sends
// the cancellation first, then the hide, then the stop; continuing leaves out only the
// cancellation.
void tst_CancellationScreens::chargeRoles_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<qint64>("subJobId");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("expected");
    QTest::newRow("job, confirm") << 0 << qint64(-1) << true << "order X|hide job|stop";
    // The role decides what is cancelled, not the ids: a job page given sub-job id 5 still sends
    // the order signal.
    QTest::newRow("job, ids in the estimate still cancel the order") << 0 << qint64(5) << true << "order X|hide job|stop";
    QTest::newRow("job, continue") << 0 << qint64(-1) << false << "hide job|stop";
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; passing it through one would turn
    // the last digit into 2. The job id is likewise too large for 32 bits.
    QTest::newRow("sub-job, confirm") << 1 << Q_INT64_C(9007199254740993) << true << "sub-job X 8000000000001 9007199254740993|hide sub-job|stop";
    QTest::newRow("sub-job without its id still cancels a sub-job") << 1 << qint64(-1) << true << "sub-job X 8000000000001 -1|hide sub-job|stop";
    QTest::newRow("sub-job, continue") << 1 << qint64(3) << false << "hide sub-job|stop";
}

void tst_CancellationScreens::chargeRoles()
{
    QFETCH(int, role);
    QFETCH(qint64, subJobId);
    QFETCH(bool, confirm);
    QFETCH(QString, expected);
    FormCancelOrderCharge page(nullptr, role == 0 ? FormCancelOrderCharge::Role::Job : FormCancelOrderCharge::Role::SubJob);
    // One list takes the output of all five connections, because separate spies would give counts
    // but not the order between different signals. Sender and receiver share a thread, so the list
    // is complete when click() returns.
    QStringList heard;
    connect(&page, &FormCancelOrderCharge::signalChangeOrderState, this, [&](QString n) { heard << QStringLiteral("order ") + n; });
    connect(&page, &FormCancelOrderCharge::signalCancel, this, [&](QString n, qint64 job, qint64 sub, QString detail) {
        // The detail text is attached without a space, so anything but an empty detail would show
        // up behind the sub-job id.
        heard << QStringLiteral("sub-job %1 %2 %3%4").arg(n).arg(job).arg(sub).arg(detail);
    });
    connect(&page, &FormCancelOrderCharge::signalHideJobCancelChargeDlg, this, [&] { heard << QStringLiteral("hide job"); });
    connect(&page, &FormCancelOrderCharge::signalHideSubJobCancelChargeDlg, this, [&] { heard << QStringLiteral("hide sub-job"); });
    connect(&page, &FormCancelOrderCharge::signalStopTimer, this, [&] { heard << QStringLiteral("stop"); });
    page.slotRecvData_JobCancelCharge(1, 0.2, QStringLiteral("N"), QStringLiteral("X"), subJobId, Q_INT64_C(8000000000001));
    page.findChild<QPushButton *>(confirm ? QStringLiteral("m_pushButtonOK") : QStringLiteral("m_pushButtonContinue"))->click();
    QCOMPARE(heard.join(QLatin1Char('|')), expected);
}

void tst_CancellationScreens::chargeTexts()
{
    FormCancelOrderCharge page;
    // The text has two decimals and no thousands separators: 1234567.891 becomes 1234567.89, and 0
    // still shows both zeros.
    const struct { double cost; const char *shown; } money[] = {{0, "0.00"}, {0.5, "0.50"}, {100, "100.00"}, {1234567.891, "1234567.89"}, {0.1, "0.10"}};
    for (const auto &m : money)
        QCOMPARE(FormCancelOrderCharge::moneyText(m.cost), QString::fromLatin1(m.shown));
    page.slotRecvData_JobCancelCharge(12.5, 0.2, QStringLiteral("<b>客厅</b>"), QStringLiteral("X"), -1, -1);
    auto *name = page.findChild<QLabel *>(QStringLiteral("m_labelTaskName"));
    // The label text is taken as HTML and turned back into plain text. The task name must come out
    // with its tags as characters, which it does only if it was escaped before being put into the
    // label.
    QTextDocument shown;
    shown.setHtml(name->text());
    QCOMPARE(shown.toPlainText(), QStringLiteral("任务名称：<b>客厅</b>"));
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("m_labelPrice"))->text(),
             QStringLiteral("预估扣除渲染币：12.50（实际扣除渲染币可能与预估扣除渲染币有0.20误差）"));
    // The page is filled a second time with an empty name. The heading must remain alone, with
    // nothing left of the earlier name.
    page.slotRecvData_JobCancelCharge(0, 0, QString(), QStringLiteral("X"), -1, -1);
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("m_labelTaskName"))->text(), QStringLiteral("任务名称："));
}

void tst_CancellationScreens::chatLinkWithoutChatProgram()
{
    TempEnv env;
    QTemporaryDir dir;
    // Only the path is made up here; the file itself is not created. Its absence at the end is
    // therefore the evidence that no address was passed on to the recorder.
    const QString recorder = dir.filePath(QStringLiteral("urls"));
    qputenv("KORVANE_URL_RECORDER", recorder.toUtf8());
    // The process id in the replacement name makes a match with a running program very unlikely,
    // so the outcome does not depend on what is running on the machine.
    qputenv("KORVANE_TEST_PROGRAM_NAMES",
             QStringLiteral("QQ.exe=QQ-none-%1").arg(QCoreApplication::applicationPid()).toUtf8());
    FormCancelOrderCharge page;
    page.setServiceChatId(QStringLiteral("800123456"));
    page.slotRecvData_JobCancelCharge(1, 1, QStringLiteral("N"), QStringLiteral("X"), -1, -1);
    QVERIFY(page.findChild<QLabel *>(QStringLiteral("m_labelContactService"))->text().contains(QStringLiteral("chat?uin=800123456")));
    // There is one prepared answer for each openUrl call below. The second call shows that the
    // notice comes up every time, not just on the first click.
    ModalAnswer answers({0, 0});
    page.openUrl(QStringLiteral("x"));
    page.openUrl(QStringLiteral("x"));
    // The variables go before the checks that follow, since a failing QCOMPARE returns from the
    // test at once and would skip any cleanup placed after it.
    qunsetenv("KORVANE_TEST_PROGRAM_NAMES");
    qunsetenv("KORVANE_URL_RECORDER");
    QCOMPARE(answers.seen.size(), 2);
    QCOMPARE(answers.seen.first().text, QStringLiteral("请先登录QQ后再试！"));
    QCOMPARE(answers.seen.first().title, QStringLiteral("提示"));
    QCOMPARE(answers.seen.first().buttons, QStringList{QStringLiteral("知道了")});
    QVERIFY(!QFile::exists(recorder));
}

// The page has six boxes, and reasons beyond them are not shown: of eight, the first six appear.
void tst_CancellationScreens::reasonBoxes_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("shown");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("three") << 3 << 3;
    QTest::newRow("eight: six boxes") << 8 << 6;
}

void tst_CancellationScreens::reasonBoxes()
{
    QFETCH(int, count);
    QFETCH(int, shown);
    FormCancelReason page;
    page.show();
    page.resetReasons();
    page.slotRecvJobCancelReasonData(reasons(count), QStringLiteral("X"), -1, -1);
    // The loop covers all the boxes, so the unused ones must be hidden too. Their text is not
    // checked, as nobody sees it.
    for (int i = 0; i < FormCancelReason::kMaxReasons; ++i) {
        QCOMPARE(page.reasonBox(i)->isVisible(), i < shown);
        if (i < shown)
            QCOMPARE(page.reasonBox(i)->text(), QStringLiteral("原因%1").arg(i + 1));
    }
    QSignalSpy save(&page, &FormCancelReason::signalSendSaveSelectedReasons);
    // Nothing is ticked, so submitting shows the tip and sends nothing. That also holds when there
    // are no reasons to choose from.
    page.submitButton()->click();
    QVERIFY(page.selectTip()->isVisible());
    QCOMPARE(save.count(), 0);
}

void tst_CancellationScreens::reasonIdsInBoxOrder()
{
    FormCancelReason page;
    page.show();
    page.resetReasons();
    page.slotRecvJobCancelReasonData(reasons(6), QStringLiteral("X"), Q_INT64_C(9007199254740993), Q_INT64_C(8000000000001));
    QSignalSpy save(&page, &FormCancelReason::signalSendSaveSelectedReasons);
    QSignalSpy hide(&page, &FormCancelReason::signalHideCancelReasonDlg);
    // Box 4 is ticked before box 1, yet the ids must go out as "11,14", in box order. The render
    // queue further down does the opposite and reports ids in the order of ticking.
    page.reasonBox(4)->setChecked(true);
    page.reasonBox(1)->setChecked(true);
    page.neverAskBox()->setChecked(true);
    page.textEdit()->setPlainText(QStringLiteral("太慢"));
    page.submitButton()->click();
    QCOMPARE(save.count(), 1);
    // The signal carries ids, text, the never-ask flag, the order number and then the two ids in
    // the order the page received them. The large values again reveal any detour through a double
    // or a 32-bit int.
    QCOMPARE(save.first(), (QList<QVariant>{QStringLiteral("11,14"), QStringLiteral("太慢"), true, QStringLiteral("X"),
                                             Q_INT64_C(9007199254740993), Q_INT64_C(8000000000001)}));
    QCOMPARE(hide.count(), 1);
    QVERIFY(!page.selectTip()->isVisible());
}

// The limit is 140 UTF-16 units, not characters. "before" is set as a whole, "typed" is then
// inserted at its end, and "colour" is the style of the length tip after that insertion.
void tst_CancellationScreens::reasonTextLimit_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("colour");
    const QString a120(120, QLatin1Char('a'));
    const QString b30(30, QLatin1Char('b'));
    const QString clef = QString::fromUcs4(U"\U0001D11E");   // two UTF-16 units
    // 120 + 30 is 150 units, so 20 of the 30 new ones stay. The tip is red although the text is
    // back at 140, because something was cut.
    QTest::newRow("paste past the limit keeps the first part") << a120 << b30 << a120 + b30.left(20) << "color:#ff0000;";
    // The empty colour means that the style cleared by the test was left alone: reaching exactly
    // 140 sets neither red nor grey.
    QTest::newRow("exactly 140") << a120 << QString(20, QLatin1Char('b')) << a120 + QString(20, QLatin1Char('b')) << "";
    QTest::newRow("below") << QStringLiteral("a") << QStringLiteral("b") << QStringLiteral("ab") << "color:#333333;";
    // 139 + 2 + 1 units are too many, and a cut at 140 would split the pair and leave half a
    // character. Both halves go, so 139 remain. In the next row the pair fills units 139 and 140,
    // and only the z is dropped.
    QTest::newRow("a pair at the cut goes whole") << QString(139, QLatin1Char('a')) << clef + QStringLiteral("z")
                                                 << QString(139, QLatin1Char('a')) << "color:#ff0000;";
    QTest::newRow("a pair inside stays") << QString(138, QLatin1Char('a')) << clef + QStringLiteral("z")
                                         << QString(138, QLatin1Char('a')) + clef << "color:#ff0000;";
}

void tst_CancellationScreens::reasonTextLimit()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, colour);
    FormCancelReason page;
    page.textEdit()->setPlainText(before);
    // Setting the first text may already have coloured the tip. Clearing the style here makes the
    // final check speak for the insertion alone.
    page.lengthTip()->setStyleSheet(QString());
    // setPlainText leaves the cursor at the start, so it has to be moved for the new text to go to
    // the end. textCursor() returns a copy, which has no effect until it is set back.
    QTextCursor cursor = page.textEdit()->textCursor();
    cursor.movePosition(QTextCursor::End);
    page.textEdit()->setTextCursor(cursor);
    page.textEdit()->insertPlainText(typed);
    QCOMPARE(page.textEdit()->toPlainText(), kept);
    // Cutting the text must not throw the cursor back to the start, or further typing would land
    // in front.
    QCOMPARE(page.textEdit()->textCursor().position(), kept.size());
    QCOMPARE(page.lengthTip()->styleSheet(), colour);
}

// The answer is the index of the chosen button, 0 for confirm and 1 for cancel, and -1 stands for
// closing the question. Closing counts as cancelling.
void tst_CancellationScreens::reasonScriptTags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("sent");   // "-" for nothing sent
    // Once confirmed, the word is replaced in the opening and the closing tag, and the text
    // between them is kept.
    QTest::newRow("confirmed") << "<script>x</script>" << 0 << true << "<korvane>x</korvane>";
    QTest::newRow("cancelled") << "<script>x" << 1 << true << "-";
    QTest::newRow("closed") << "<script>x" << -1 << true << "-";
    // The search is case-sensitive, so capitals raise no question and go out unchanged. The
    // prepared answer is then left unused.
    QTest::newRow("capitals pass") << "<SCRIPT>x</SCRIPT>" << 0 << false << "<SCRIPT>x</SCRIPT>";
}

void tst_CancellationScreens::reasonScriptTags()
{
    QFETCH(QString, text);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(QString, sent);
    FormCancelReason page;
    page.slotRecvJobCancelReasonData(reasons(2), QStringLiteral("X"), -1, -1);
    page.reasonBox(0)->setChecked(true);
    page.textEdit()->setPlainText(text);
    QSignalSpy save(&page, &FormCancelReason::signalSendSaveSelectedReasons);
    ModalAnswer answers({answer});
    // A reason is ticked and the slot is called directly, so the only thing that can hold the
    // submission back is the question about the text.
    page.on_m_pushButtonSubmit_clicked();
    QCOMPARE(answers.seen.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(answers.seen.first().buttons, (QStringList{QStringLiteral("确认"), QStringLiteral("取消")}));
    QCOMPARE(save.count(), sent == QLatin1String("-") ? 0 : 1);
    // When nothing was sent, the text must still stand in the field exactly as typed, ready to be
    // changed.
    if (!save.isEmpty())
        QCOMPARE(save.first().at(1).toString(), sent);
    else
        QCOMPARE(page.textEdit()->toPlainText(), text);
}

void tst_CancellationScreens::reasonPageReopensClean()
{
    FormCancelReason page;
    page.show();
    page.slotRecvJobCancelReasonData(reasons(3), QStringLiteral("X"), -1, -1);
    // This click has to come before the first tick: with a reason chosen the page would submit
    // instead of showing the tip. The lines after it alter the remaining state, so that each part
    // has something to be reset.
    page.submitButton()->click();   // the tip shows
    page.reasonBox(2)->setChecked(true);
    page.neverAskBox()->setChecked(true);
    page.textEdit()->setPlainText(QString(150, QLatin1Char('a')));   // the tip turns red
    // The reset comes before the new reasons, the order in which the page is used for its next
    // order.
    page.resetReasons();
    page.slotRecvJobCancelReasonData(reasons(2), QStringLiteral("Y"), -1, -1);
    QVERIFY(!page.selectTip()->isVisible());
    QVERIFY(!page.reasonBox(2)->isVisible());
    QVERIFY(!page.reasonBox(0)->isChecked() && !page.reasonBox(1)->isChecked() && !page.reasonBox(2)->isChecked());
    QVERIFY(!page.neverAskBox()->isChecked());
    QVERIFY(page.textEdit()->toPlainText().isEmpty());
    // The reset gives the tip its normal colour explicitly; an emptied field with a red tip would
    // fail here.
    QCOMPARE(page.lengthTip()->styleSheet(), QStringLiteral("color:#333333;"));
    QSignalSpy save(&page, &FormCancelReason::signalSendSaveSelectedReasons);
    page.reasonBox(1)->setChecked(true);
    page.submitButton()->click();
    // Box 1 holds id 11. A surviving tick on the now hidden box 2 would add 12 to the list, and a
    // stale order number would show as X.
    QCOMPARE(save.first().at(0).toString(), QStringLiteral("11"));
    QCOMPARE(save.first().at(3).toString(), QStringLiteral("Y"));
}

void tst_CancellationScreens::deleteRecords()
{
    FormDelOrderRecord page;
    page.show();
    QVERIFY(!page.deleteFilesBox()->isVisible());
    QSignalSpy del(&page, &FormDelOrderRecord::signalDelOrders);
    QSignalSpy hide(&page, &FormDelOrderRecord::signalHideDelOrderRecord);
    // The flag given with the orders enables or disables the box, which stays hidden on the shown
    // page. isEnabled() does not depend on visibility, so it can still be checked.
    page.setOrders(QStringLiteral("A"), false);
    QVERIFY(!page.deleteFilesBox()->isEnabled());
    page.setOrders(QStringLiteral("A,B"), true);
    QVERIFY(page.deleteFilesBox()->isEnabled());
    page.findChild<QPushButton *>(QStringLiteral("m_pushButtonDel"))->click();
    // The second argument is 0, as the box was enabled but never ticked. The orders go out as the
    // one comma-separated text they came in.
    QCOMPARE(del.first(), (QList<QVariant>{QStringLiteral("A,B"), 0}));
    page.findChild<QPushButton *>(QStringLiteral("m_pushButtonCancel"))->click();
    // One hide signal after both clicks means that it came from Cancel: Delete only announces the
    // deletion and does not close the page itself. Cancelling neither deletes again nor forgets
    // the orders.
    QCOMPARE(hide.count(), 1);
    QCOMPARE(del.count(), 1);
    QCOMPARE(page.orders(), QStringLiteral("A,B"));
}

// Up and Top need a place above, Down and Bottom one below. With several ticks the single steps
// are off and only Top and Bottom remain, and with all rows ticked there is nothing to move past,
// so all four are off.
void tst_CancellationScreens::queueButtons_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("ticks");
    QTest::addColumn<QString>("enabled");   // U D T B, '-' off
    QTest::newRow("none") << 3 << QList<int>{} << "----";
    QTest::newRow("the only row") << 1 << QList<int>{0} << "----";
    QTest::newRow("first of several") << 3 << QList<int>{0} << "-D-B";
    QTest::newRow("last of several") << 3 << QList<int>{2} << "U-T-";
    QTest::newRow("middle") << 3 << QList<int>{1} << "UDTB";
    QTest::newRow("several, not all") << 4 << QList<int>{0, 2} << "--TB";
    QTest::newRow("all") << 3 << QList<int>{0, 1, 2} << "----";
    // The second click on row 1 takes its tick away. Rows 0 and 2 of three remain, which is the
    // case of several but not all.
    QTest::newRow("all, then one unticked") << 3 << QList<int>{0, 1, 2, 1} << "--TB";
}

void tst_CancellationScreens::queueButtons()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, ticks);
    QFETCH(QString, enabled);
    FormTaskArrangement page;
    // Before any data arrives there is nothing to move.
    QVERIFY(!page.upButton()->isEnabled() && !page.topButton()->isEnabled());
    QStringList numbers;
    for (int i = 0; i < rows; ++i)
        numbers << QStringLiteral("D%1").arg(i);
    page.slotRecvRendingOrderData(queue(numbers), rows, 1, QStringLiteral("2024-03-01"));
    for (int row : ticks)
        page.slotCellClicked(row, FormTaskArrangement::ColCheck);
    // Clicks beside the tick cell tick nothing.
    page.slotCellClicked(0, FormTaskArrangement::ColName);
    // A fixed place for each button, with '-' when it is off, makes a failure show all four states
    // at once.
    const QString got = QString(page.upButton()->isEnabled() ? QLatin1Char('U') : QLatin1Char('-'))
                        + (page.downButton()->isEnabled() ? QLatin1Char('D') : QLatin1Char('-'))
                        + (page.topButton()->isEnabled() ? QLatin1Char('T') : QLatin1Char('-'))
                        + (page.bottomButton()->isEnabled() ? QLatin1Char('B') : QLatin1Char('-'));
    QCOMPARE(got, enabled);
}

// A move is described by an anchor row and the rows to place next to it, behind it when "after" is
// true and in front otherwise. The moved rows are listed in the order of ticking, which is why {3,
// 0} is not sorted.
void tst_CancellationScreens::queueMoves_data()
{
    QTest::addColumn<QList<int>>("ticks");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("anchorRow");
    QTest::addColumn<QList<int>>("movedRows");
    QTest::addColumn<bool>("after");
    QTest::newRow("up on the middle row") << QList<int>{1} << "pb_Up" << 0 << QList<int>{1} << false;
    QTest::newRow("down") << QList<int>{1} << "pb_Down" << 2 << QList<int>{1} << true;
    // Row 0 is itself ticked and cannot serve as anchor, so row 1 does. The signal then carries
    // D1's id 2147483749 and the list "2147483751,2147483748".
    QTest::newRow("top anchors on the first unticked row") << QList<int>{3, 0} << "pb_Top" << 1 << QList<int>{3, 0} << false;
    QTest::newRow("bottom anchors on the last unticked row") << QList<int>{4, 1} << "pb_Bottom" << 3 << QList<int>{4, 1} << true;
    QTest::newRow("top of one") << QList<int>{2} << "pb_Top" << 0 << QList<int>{2} << false;
}

void tst_CancellationScreens::queueMoves()
{
    QFETCH(QList<int>, ticks);
    QFETCH(QString, button);
    QFETCH(int, anchorRow);
    QFETCH(QList<int>, movedRows);
    QFETCH(bool, after);
    FormTaskArrangement page;
    const QList<RendingOrderMsg_c> list = queue({"D0", "D1", "D2", "D3", "D4"});
    page.slotRecvRendingOrderData(list, 5, 1, QString());
    for (int row : ticks)
        page.onRowClicked(row);
    QSignalSpy move(&page, &FormTaskArrangement::signalTaskArrange);
    page.findChild<QPushButton *>(button)->click();
    QStringList ids;
    for (int row : movedRows)
        ids << QString::number(list.at(row).id);
    QCOMPARE(move.count(), 1);
    // The anchor is compared as a number but the moved ids as one comma-separated text, matching
    // the types of the signal's arguments.
    QCOMPARE(move.first(), (QList<QVariant>{list.at(anchorRow).id, ids.join(QLatin1Char(',')), after}));
}

void tst_CancellationScreens::queueTicksFollowTheOrder()
{
    FormTaskArrangement page;
    page.slotRecvRendingOrderData(queue({"D0", "D1", "D2", "D3", "D4", "D5"}), 6, 1, QString());
    page.onRowClicked(5);
    page.onRowClicked(2);
    QCOMPARE(page.getCheckedIds(), QStringLiteral("2147483753,2147483750"));   // in tick order
    // The refreshed queue, D5 moved up and D4 gone: the ticks stay with D2 and D5, now in row order.
    QList<RendingOrderMsg_c> fresh = queue({"D0", "D5", "D1", "D2", "D3"});
    // queue() numbers by position, so D5 and D2 are given back the ids they had before the
    // refresh. D1 in row 2 has 2147483750 from its position as well, the same as D2, and must stay
    // unticked: ticks follow the order number, not the id.
    fresh[1].id = Q_INT64_C(2147483753);
    fresh[3].id = Q_INT64_C(2147483750);
    page.slotRecvRendingOrderData(fresh, 5, 1, QString());
    QList<bool> ticked;
    for (const RendingOrderRow_c &r : page.rows())
        ticked << r.checked;
    QCOMPARE(ticked, (QList<bool>{false, true, false, true, false}));
    QCOMPARE(page.table()->item(1, FormTaskArrangement::ColCheck)->checkState(), Qt::Checked);
    QCOMPARE(page.table()->item(1, FormTaskArrangement::ColName)->background().color(), QColor(QStringLiteral("#bdcddf")));
    QCOMPARE(page.table()->item(2, FormTaskArrangement::ColName)->background().color(), QColor(QStringLiteral("#e3e7ec")));
    QCOMPARE(page.getCheckedIds(), QStringLiteral("2147483753,2147483750"));
    // Two ticks rule out the single step up, and the unticked rows leave Top possible. The buttons
    // are thus brought up to date by the refresh itself, without a click.
    QVERIFY(page.topButton()->isEnabled() && !page.upButton()->isEnabled());
}

// When a number occurs more than once before the refresh, its first row decides whether the tick
// is kept. The outcome then applies to every row with that number afterwards.
void tst_CancellationScreens::queueTicksOfARepeatedNumber_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QList<int>>("ticks");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QList<bool>>("ticked");
    auto numbers = [](const char *list) { return QString::fromLatin1(list).split(QLatin1Char(',')); };
    QTest::newRow("no ticks") << numbers("D0,D1") << QList<int>{} << numbers("D1,D0")
                              << QList<bool>{false, false};
    QTest::newRow("a ticked first row wins") << numbers("D0,D1,D0") << QList<int>{0}
                                             << numbers("D0,D1") << QList<bool>{true, false};
    // The tick is on the second D0 while the first has none, so it is lost in the refresh.
    QTest::newRow("an unticked first row wins") << numbers("D0,D1,D0") << QList<int>{2}
                                                << numbers("D1,D0") << QList<bool>{false, false};
    QTest::newRow("ticked twice, every row of it") << numbers("D0,D1,D0") << QList<int>{2, 0}
                                                   << numbers("D0,D0,D1") << QList<bool>{true, true, false};
    // Three clicks leave the row ticked. D2 is new in the queue and starts without a tick.
    QTest::newRow("untick and tick again") << numbers("D0,D1") << QList<int>{1, 1, 1}
                                           << numbers("D2,D1") << QList<bool>{false, true};
}

void tst_CancellationScreens::queueTicksOfARepeatedNumber()
{
    QFETCH(QStringList, before);
    QFETCH(QList<int>, ticks);
    QFETCH(QStringList, after);
    QFETCH(QList<bool>, ticked);
    FormTaskArrangement page;
    page.slotRecvRendingOrderData(queue(before), before.size(), 1, QString());
    for (int row : ticks)
        page.onRowClicked(row);
    page.slotRecvRendingOrderData(queue(after), after.size(), 1, QString());
    QList<bool> got;
    QStringList ids;
    for (int i = 0; i < page.rows().size(); ++i) {
        got << page.rows().at(i).checked;
        // The row data and the visible tick are kept separately, so they are compared row by row.
        QCOMPARE(page.table()->item(i, FormTaskArrangement::ColCheck)->checkState(),
                 got.last() ? Qt::Checked : Qt::Unchecked);
        if (got.last())
            ids << QString::number(page.rows().at(i).order.id);
    }
    QCOMPARE(got, ticked);
    // The ids are collected from the refreshed rows from top to bottom. For "D0,D0,D1" that gives
    // "2147483748,2147483749", even though the ticks were set in the order 2, 0.
    QCOMPARE(page.getCheckedIds(), ids.join(QLatin1Char(',')));
}

void tst_CancellationScreens::queueCells()
{
    FormTaskArrangement page;
    // Two orders of one moment and one of another day.
    QList<RendingOrderMsg_c> list = queue({"D0", "D1", "D2"});
    // D1 takes over the time of D0, so both fall on the given date and show 10:01:00. D2 stays on
    // 2024-03-03 and shows its date instead.
    list[1].create_time = list.at(0).create_time;
    page.slotRecvRendingOrderData(list, 3, 1, QStringLiteral("2024-03-01"));
    // Row 1 stays ticked, while row 2 is ticked and unticked again, so it must return to the plain
    // colour.
    page.onRowClicked(1);
    page.onRowClicked(2);
    page.onRowClicked(2);
    QTableWidget *table = page.table();
    QCOMPARE(table->rowCount(), 3);
    const char *const shown[][4] = {{"D0", "任务D0", "10:01:00", "演示用户"},
                                    {"D1", "任务D1", "10:01:00", "演示用户"},
                                    {"D2", "任务D2", "2024-03-03", "演示用户"}};
    const QColor colours[] = {QColor(QStringLiteral("#e3e7ec")), QColor(QStringLiteral("#bdcddf")),
                              QColor(QStringLiteral("#e3e7ec"))};
    for (int row = 0; row < 3; ++row) {
        QTableWidgetItem *tick = table->item(row, FormTaskArrangement::ColCheck);
        // The cell is enabled but not user-checkable, so the view does not flip the tick by
        // itself. The click handler is the only one to do so; with both at work a click would
        // toggle twice.
        QCOMPARE(tick->flags(), Qt::ItemIsEnabled);
        QCOMPARE(tick->checkState(), row == 1 ? Qt::Checked : Qt::Unchecked);
        QCOMPARE(tick->text(), QString());
        QCOMPARE(tick->background().color(), colours[row]);
        for (int c = 0; c < 4; ++c) {
            // The four text columns are addressed by an offset from ColTransId, so they have to
            // stay next to each other in this order: number, name, time, submitter.
            QTableWidgetItem *item = table->item(row, FormTaskArrangement::ColTransId + c);
            QCOMPARE(item->text(), QString::fromUtf8(shown[row][c]));
            QCOMPARE(item->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
            QCOMPARE(item->background().color(), colours[row]);
            // A null check state means no tick box is drawn in the text cells; an explicit
            // Qt::Unchecked would draw an empty one.
            QVERIFY(item->data(Qt::CheckStateRole).isNull());
        }
        QVERIFY(!table->item(row, FormTaskArrangement::ColAction));
    }
    // A refresh colours its rows again, the ticked one among them.
    page.slotRecvRendingOrderData(list, 3, 1, QStringLiteral("2024-03-01"));
    QCOMPARE(table->item(1, FormTaskArrangement::ColName)->background().color(), colours[1]);
    QCOMPARE(table->item(2, FormTaskArrangement::ColName)->background().color(), QColor(QStringLiteral("#e3e7ec")));
    QCOMPARE(table->item(1, FormTaskArrangement::ColTime)->text(), QStringLiteral("10:01:00"));
}

void tst_CancellationScreens::queueEmptyAndUserType()
{
    FormTaskArrangement page;
    page.slotRecvRendingOrderData(queue({"D0", "D1"}), 2, 1, QString());
    page.onRowClicked(0);
    page.slotRecvRendingOrderData({}, 0, 1, QString());
    QCOMPARE(page.table()->rowCount(), 0);
    // The ticked row is gone after the empty fill. A late click or colouring for row 0 must be
    // tolerated, and the old tick must not keep the buttons enabled.
    page.onRowClicked(0);
    page.setRowColor(0, 2);
    QVERIFY(!page.downButton()->isEnabled() && !page.bottomButton()->isEnabled());
    // Type 1 hides the submitter column and type 2 brings it back, so the setting has to work in
    // both directions. The number column is hidden even then.
    page.setUserType(1);
    QVERIFY(page.table()->isColumnHidden(FormTaskArrangement::ColSubmitter));
    page.setUserType(2);
    QVERIFY(!page.table()->isColumnHidden(FormTaskArrangement::ColSubmitter));
    QVERIFY(page.table()->isColumnHidden(FormTaskArrangement::ColTransId));
    QCOMPARE(page.table()->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// The text is split at the spaces. If the first part equals the given date, the second is shown,
// otherwise the first; what comes after the time is dropped. Without a second part the date stays,
// and an empty server date matches no filled one.
void tst_CancellationScreens::queueShortTime_data()
{
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("shown");
    QTest::newRow("today: the time") << "2024-03-01 10:05:00" << "2024-03-01" << "10:05:00";
    QTest::newRow("another day: the date") << "2024-02-28 10:05:00" << "2024-03-01" << "2024-02-28";
    QTest::newRow("today without a time") << "2024-03-01" << "2024-03-01" << "2024-03-01";
    QTest::newRow("no server date") << "2024-03-01 10:05:00" << "" << "2024-03-01";
    QTest::newRow("today, more after the time") << "2024-03-01 10:05:00 +08" << "2024-03-01" << "10:05:00";
    QTest::newRow("another day without a time") << "2024-02-28" << "2024-03-01" << "2024-02-28";
    QTest::newRow("empty") << "" << "2024-03-01" << "";
}

void tst_CancellationScreens::queueShortTime()
{
    QFETCH(QString, created);
    QFETCH(QString, date);
    QFETCH(QString, shown);
    // The function is static and is called without a page or a table.
    QCOMPARE(FormTaskArrangement::shortTime(created, date), shown);
}

// This supplies main() with the application object that widgets need. The include after it is
// required because the Q_OBJECT class is defined in a .cpp file, so its generated code has to be
// compiled here.
QTEST_MAIN(tst_CancellationScreens)
#include "tst_CancellationScreens.moc"
