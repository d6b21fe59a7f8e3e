/*
 * Collects the filter of an order search and sends it as one signal. Each input writes its
 * condition into a member through a slot, and emitConditions sends those members without reading
 * the inputs again, apart from the end date, which it first brings up to today unless the user
 * picked one. Clearing resets the members and the inputs and then searches at once. The batch box
 * is filled from outside for one project at a time, and lists that name another project are
 * dropped.
 */
#include "FormSearchOfflineOrders.h"

#include "BatchChoice.h"
#include "MyLineEdit.h"
#include "StyledComboBox.h"

#include <QDateEdit>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Captions and the start date have no right border, so each joins the field next to it with a
// single line. The # selectors depend on the object names set in setupUi.
const char *const kSearchPanelStyle =
    "*{font-family:\"微软雅黑\";font-size:12px;color:#6f7d95;}"
    "QLabel{border:1px solid #c9d2e0;border-right:0px;padding-left:7px;min-height:24px;max-height:24px;}"
    "#m_comboBoxMySearchType{border:1px solid #c9d2e0;border-right:0px;padding-left:7px;}"
    "QDateEdit,#m_comboBoxMyBatch,#m_comboBoxMyRenderState,QLineEdit{border:1px solid #c9d2e0;min-height:24px;}"
    "#m_dateEditCommitTime_Start{border-right:0px;}"
    "QPushButton{border:1px solid #c9d2e0;min-height:24px;}"
    "#m_pushButtonMySearch{background:#f3f6f9;}"
    "#m_pushButtonMyClean{background:#ffffff;}"
    "QPushButton:hover{background:#e9eef4;}";

QDateEdit *searchDateEdit(QWidget *parent, const char *name)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    edit->setCalendarPopup(true);
    edit->setCursor(Qt::PointingHandCursor);
    return edit;
}

// The search sends days with dashes, while the edits display slashes: the start value is shown as
// 2015/01/01 and sent as 2015-01-01.
QString searchDayText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

FormSearchOfflineOrders::FormSearchOfflineOrders(QWidget *parent)
    : QWidget(parent)
    , m_today([] { return QDate::currentDate(); })
{
    // The inputs must exist before they are connected, and the boxes get their first items here,
    // so filling them calls no slot.
    setupUi();
    // Long batch names widen the box, up to the maximum of 200 set in setupUi.
    m_comboBoxMyBatch->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(m_lineEditSearchContent, &QLineEdit::textChanged, this, &FormSearchOfflineOrders::slotSearchContentChanged);
    connect(m_dateEditCommitTime_Start, &QDateEdit::dateChanged, this, &FormSearchOfflineOrders::slotCommitTimeStartChanged);
    connect(m_dateEditCommitTime_End, &QDateEdit::dateChanged, this, &FormSearchOfflineOrders::slotCommitTimeEndChanged);
    connect(m_comboBoxMyBatch, &QComboBox::currentTextChanged, this, &FormSearchOfflineOrders::slotBatchChanged);
    connect(m_comboBoxMyRenderState, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { on_typeChanged(m_comboBoxMyRenderState->itemText(index)); });
    connect(m_comboBoxMyRenderState, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FormSearchOfflineOrders::slotStateChanged);
    connect(m_pushButtonMySearch, &QPushButton::clicked, this, &FormSearchOfflineOrders::on_m_pushButtonMySearch_clicked);
    connect(m_pushButtonMyClean, &QPushButton::clicked, this, &FormSearchOfflineOrders::on_m_pushButtonMyClean_clicked);
    m_nState = m_comboBoxMyRenderState->currentIndex();
    // Nobody listens yet: this only gives the conditions their start values.
    on_m_pushButtonMyClean_clicked();
}

FormSearchOfflineOrders::~FormSearchOfflineOrders() = default;

// The function must not be empty, since the next search calls it unless an end date was picked.
// The date on display changes only with that search or a clear.
void FormSearchOfflineOrders::setClock(std::function<QDate()> today)
{
    m_today = std::move(today);
}

// ---- the form -------------------------------------------------------------------------------

void FormSearchOfflineOrders::setupUi()
{
    setObjectName(QStringLiteral("FormSearchOfflineOrders"));
    setWindowTitle(QStringLiteral("Form"));
    resize(296, 236);
    setMinimumSize(296, 236);
    setStyleSheet(QString::fromUtf8(kSearchPanelStyle));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 3, 9, 9);

    label_mytijiaoshijian = new QLabel(tr("提交时间："), this);
    label_mytijiaoshijian->setObjectName(QStringLiteral("label_mytijiaoshijian"));
    label_mytijiaoshijian->setMaximumWidth(86);
    m_dateEditCommitTime_Start = searchDateEdit(this, "m_dateEditCommitTime_Start");
    m_dateEditCommitTime_End = searchDateEdit(this, "m_dateEditCommitTime_End");
    layout->addWidget(captionRow(label_mytijiaoshijian, m_dateEditCommitTime_Start, m_dateEditCommitTime_End));

    m_comboBoxMySearchType = new StyledComboBox(this);
    m_comboBoxMySearchType->setObjectName(QStringLiteral("m_comboBoxMySearchType"));
    // slotSearchContentChanged goes by these positions: 0 is the order number, 1 the name.
    m_comboBoxMySearchType->addItems({tr("任务单号"), tr("任务名称")});
    m_comboBoxMySearchType->setFixedSize(86, 26);
    m_comboBoxMySearchType->setCursor(Qt::PointingHandCursor);
    m_lineEditSearchContent = new MyLineEdit(this);
    m_lineEditSearchContent->setObjectName(QStringLiteral("m_lineEditSearchContent"));
    auto *searchRow = new QWidget(this);
    auto *searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setSpacing(0);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->addWidget(m_comboBoxMySearchType);
    searchLayout->addWidget(m_lineEditSearchContent);
    layout->addWidget(searchRow);

    label_mypici = new QLabel(tr("所属批次："), this);
    label_mypici->setObjectName(QStringLiteral("label_mypici"));
    label_mypici->setFixedWidth(86);
    m_comboBoxMyBatch = new StyledComboBox(this);
    m_comboBoxMyBatch->setObjectName(QStringLiteral("m_comboBoxMyBatch"));
    m_comboBoxMyBatch->addItem(tr("全部"));
    m_comboBoxMyBatch->setMinimumWidth(90);
    m_comboBoxMyBatch->setMaximumWidth(200);
    m_comboBoxMyBatch->setCursor(Qt::PointingHandCursor);
    layout->addWidget(captionRow(label_mypici, m_comboBoxMyBatch));

    label_My = new QLabel(tr("任务状态："), this);
    label_My->setObjectName(QStringLiteral("label_My"));
    label_My->setMinimumWidth(86);
    m_comboBoxMyRenderState = new StyledComboBox(this);
    m_comboBoxMyRenderState->setObjectName(QStringLiteral("m_comboBoxMyRenderState"));
    // The position of an item is the state number sent with the search, from 0 for 全部 to 5 for
    // 已取消. Inserting or reordering items changes what the receiver gets.
    m_comboBoxMyRenderState->addItems({tr("全部"), tr("待渲染"), tr("渲染中"), tr("渲染成功"), tr("失败/异常"), tr("已取消")});
    m_comboBoxMyRenderState->setCursor(Qt::PointingHandCursor);
    layout->addWidget(captionRow(label_My, m_comboBoxMyRenderState));

    auto *buttons = new QWidget(this);
    auto *buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->addStretch(1);
    m_pushButtonMySearch = new QPushButton(tr("搜索"), buttons);
    m_pushButtonMyClean = new QPushButton(tr("清空"), buttons);
    m_pushButtonMySearch->setObjectName(QStringLiteral("m_pushButtonMySearch"));
    m_pushButtonMyClean->setObjectName(QStringLiteral("m_pushButtonMyClean"));
    for (QPushButton *b : {m_pushButtonMySearch, m_pushButtonMyClean}) {
        b->setFixedWidth(70);
        b->setCursor(Qt::PointingHandCursor);
        buttonLayout->addWidget(b);
    }
    layout->addWidget(buttons);
    layout->addStretch(1);
}

// A caption joined to its field(s) without spacing.
QWidget *FormSearchOfflineOrders::captionRow(QLabel *caption, QWidget *field, QWidget *second)
{
    auto *row = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setSpacing(0);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    // The style sheet gives 24 pixels of content plus a 1-pixel border above and below, which
    // makes 26.
    caption->setFixedHeight(26);
    rowLayout->addWidget(caption);
    // Only fields stretch; two fields in a row share the width that the caption leaves.
    rowLayout->addWidget(field, 1);
    if (second)
        rowLayout->addWidget(second, 1);
    return row;
}

// ---- conditions -----------------------------------------------------------------------------

void FormSearchOfflineOrders::slotSearchContentChanged(QString searchContent)
{
    // At most one of the two conditions is filled. Typing "123" at position 0 sets the number to
    // "123" and empties the name, so a search never combines the new text with an old one of the
    // other kind.
    if (m_comboBoxMySearchType->currentIndex() == 0) {
        m_strOrderNum = searchContent;
        m_strOrderName.clear();
    } else if (m_comboBoxMySearchType->currentIndex() == 1) {
        m_strOrderName = searchContent;
        m_strOrderNum.clear();
    }
}

void FormSearchOfflineOrders::slotCommitTimeStartChanged(QDate date)
{
    m_strStartTime = searchDayText(date);
}

void FormSearchOfflineOrders::slotCommitTimeEndChanged(QDate date)
{
    // The same signal comes from the user and from followToday; the flag keeps the program's own
    // change from counting as a picked date.
    m_strEndTime = searchDayText(date);
    if (!m_settingEndDate)
        m_endDatePicked = true;
}

void FormSearchOfflineOrders::slotBatchChanged(QString batch)
{
    // The test is on the position, not the text, so it holds in any language. 全部 is sent as an
    // empty batch.
    if (m_comboBoxMyBatch->currentIndex() != 0)
        m_strBatch = batch;
    else
        m_strBatch.clear();
}

void FormSearchOfflineOrders::slotStateChanged(int state)
{
    m_nState = state;
}

void FormSearchOfflineOrders::on_typeChanged(QString comboText)
{
    qDebug() << comboText;
}

void FormSearchOfflineOrders::slotGetProjectBatch(QList<RecvProjectBatch_c> list, bool isWinLoad)
{
    // A batch list (not the answer the batch window waits for) keeps the batch chosen here where
    // it still has it; otherwise 全部.
    const QString chosen = isWinLoad ? m_strBatch : QString();
    // The old choice was copied above because clearing the box fires slotBatchChanged, which
    // overwrites m_strBatch. Row 0, 全部, also serves as the mark for "not found".
    int kept = 0;
    m_comboBoxMyBatch->clear();
    m_batchIds.clear();
    m_comboBoxMyBatch->addItem(tr("全部"));
    for (const RecvProjectBatch_c &batch : list) {
        m_comboBoxMyBatch->addItem(batch.name);
        // Ids run parallel to the box but without 全部: entry i belongs to row i + 1. Anything that
        // adds or removes rows must keep the two in step.
        m_batchIds.append(batch.id);
        // The first batch of that name wins if names repeat. With A, B, C and B chosen, the box
        // holds three rows once B is added, so kept becomes 2.
        if (kept == 0 && !chosen.isEmpty() && batch.name == chosen)
            kept = m_comboBoxMyBatch->count() - 1;
    }
    // Selecting a kept batch fires slotBatchChanged, which stores its name again. Row 0 is already
    // current by now and fires nothing, so the condition is cleared by hand below.
    m_comboBoxMyBatch->setCurrentIndex(kept);
    if (kept == 0)
        m_strBatch.clear();
}

void FormSearchOfflineOrders::setProjectNum(const QString &projectNum)
{
    // Batches belong to a project, so another number empties the box down to 全部 and drops the
    // batch condition. Setting the same number again leaves the choice alone; the other conditions
    // stay in both cases.
    if (projectNum != m_projectNum)
        slotGetProjectBatch({}, false);
    m_projectNum = projectNum;
}

void FormSearchOfflineOrders::slotGetProjectBatchOf(QList<RecvProjectBatch_c> list, bool isWinLoad,
                                                    QString /*status*/, QString projectnum)
{
    // An answer may arrive after the panel has moved to another project; its batches must not
    // enter this box.
    if (projectnum == m_projectNum)
        slotGetProjectBatch(list, isWinLoad);
}

void FormSearchOfflineOrders::slotMergeSavedBatchesOf(QList<RecvProjectBatch_c> saved, qint64 /*chooseId*/,
                                                      QString projectnum)
{
    if (projectnum != m_projectNum)
        return;
    // After 全部. The chosen batch stays chosen; renamed by the farm, it filters by its new name
    // (the box tells its new text).
    mergeSavedIntoBox(m_comboBoxMyBatch, 1, m_batchIds, saved);
}

// ---- search and clear -----------------------------------------------------------------------

// An end date the user has not picked is today's, also after midnight.
void FormSearchOfflineOrders::followToday()
{
    if (m_endDatePicked)
        return;
    // The flag has to surround setDate, because the slot runs inside that call. Without it the
    // first automatic date would count as picked and the end date would stop following the day.
    m_settingEndDate = true;
    m_dateEditCommitTime_End->setDate(m_today());
    m_settingEndDate = false;
    // setDate signals nothing when the date is unchanged, so the condition is written here as
    // well.
    m_strEndTime = searchDayText(m_dateEditCommitTime_End->date());
}

void FormSearchOfflineOrders::emitConditions()
{
    // Must come before the signal, which sends m_strEndTime as it stands.
    followToday();
    emit signalSearchOrderList(m_strOrderNum, m_strOrderName, m_strBatch, m_strStartTime, m_strEndTime, m_nState);
}

void FormSearchOfflineOrders::on_m_pushButtonMySearch_clicked()
{
    emitConditions();
}

// Also run by the constructor, so it defines the start values. The members are reset directly as
// well as through the inputs, because an input that already has its start value reports no change.
// The choice between number and name is left as it is.
void FormSearchOfflineOrders::on_m_pushButtonMyClean_clicked()
{
    m_strOrderName.clear();
    m_strOrderNum.clear();
    m_strBatch.clear();
    m_comboBoxMyBatch->setCurrentIndex(0);
    m_lineEditSearchContent->clear();
    m_nState = 0;
    m_comboBoxMyRenderState->setCurrentIndex(0);
    m_dateEditCommitTime_Start->setDate(QDate(2015, 1, 1));
    // Called by hand for the case where the edit already shows this day and setDate stays silent.
    slotCommitTimeStartChanged(m_dateEditCommitTime_Start->date());
    // Must be reset before emitConditions, so that followToday replaces a picked end date with
    // today's in the same search.
    m_endDatePicked = false;
    emitConditions();
}
