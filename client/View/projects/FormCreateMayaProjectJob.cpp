// The Maya job window: its form, the batch choice, the import of the job rows and the commit.
//
//   built ── batches arrive (again after each batch change) ──> ready
//   ready ── 浏览: read on a thread (浏览 busy) ──> rows imported ──> imported (浏览 off) ── OK ──> commit signal (the host disposes)
//     ^            a failed import empties the rows ─┘    └─ no batch / no rows: a message, stays
//     └──────────────────────── Cancel: the host disposes of the window ────────────────────────
#include "FormCreateMayaProjectJob.h"

#include "BatchChoice.h"
#include "Dialog.h"
#include "FolderPicker.h"
#include "Form.h"
#include "MayaJobImport.h"
#include "MayaJobImportThread.h"
#include "StyledComboBox.h"

#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <utility>

namespace {

// The selectors are object names, which named() sets below: a widget renamed there loses its look
// here. The text holds Chinese resource paths and a font name, so setupUi decodes it as UTF-8.
const char *const kStyle =
    "#m_pushButtonAddBatch{background-image:url(:/resources/4.5.3/客户端新版界面-弹框切图/客户端弹框_3_06.png);"
    "background-position:left;background-repeat:no-repeat;background-color:transparent;border:none;"
    "padding-left:18px;color:#354052;}"
    "QLabel,QRadioButton,StyledComboBox,QCheckBox,QLineEdit{color:#354052;font-size:14px;}"
    "QPushButton{font-size:14px;}"
    "#m_pushButtonOK,#m_pushButtonCancel,#m_pushButtonImportExcel{border:1px solid #3d495b;background-color:#596474;"
    "color:#ffffff;font-size:14px;font-family:\"微软雅黑\";border-radius:2px;width:70px;height:26px;}"
    "#m_pushButtonOK:hover,#m_pushButtonCancel:hover,#m_pushButtonImportExcel:hover,"
    "#m_pushButtonOK:pressed,#m_pushButtonCancel:pressed,#m_pushButtonImportExcel:pressed"
    "{border:1px solid #4a6080;background-color:#6f7d95;}"
    "#m_pushButtonImportExcel:disabled{border-color:#a6b3c0;background-color:#a6b3c0;}";

// Hands the same pointer back with its own type, so that a widget or layout is created, named and
// stored in one expression. The name is read as Latin-1, so keep it ASCII.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A caption right-aligned in its grid cell.
QHBoxLayout *caption(QLabel *label, const char *layoutName)
{
    // Made without a parent; the grid takes it over in addLayout. The expanding spacer ahead of
    // the label pushes the text to the right edge, next to its field.
    auto *row = new QHBoxLayout;
    row->setObjectName(QLatin1String(layoutName));
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(label);
    return row;
}

} // namespace

// Plain pointers into the widget tree: Qt's parents own the widgets, and deleting a Ui deletes
// none of them. The window holds it in a unique_ptr, so its destructor has to be defined where
// this struct is complete, as it is below.
struct FormCreateMayaProjectJob::Ui
{
    // The whole manual area (layers, priority frames). setFileId and setFileIds hide it through
    // this one pointer.
    QWidget *widget_3 = nullptr;
    QLabel *m_labelProjectName = nullptr;
    StyledComboBox *m_comboBoxBatch = nullptr;
    QPushButton *m_pushButtonAddBatch = nullptr;
    StyledComboBox *m_comboBoxJobType = nullptr;
    StyledComboBox *m_comboBoxVersion = nullptr;
    QLineEdit *m_lineEditExcelPath = nullptr;
    QPushButton *m_pushButtonImportExcel = nullptr;
    QLineEdit *m_lineEditLayerName = nullptr;
    QCheckBox *m_checkBoxSetFirstFrame = nullptr;
    QLineEdit *m_lineEditFirstFrames = nullptr;
    QLabel *label_9 = nullptr;
    QRadioButton *m_radioButtonRenderLeft = nullptr;
    QRadioButton *m_radioButtonPause = nullptr;
    QPushButton *m_pushButtonOK = nullptr;
    QPushButton *m_pushButtonCancel = nullptr;

    // Fills every pointer above and calls the three others itself; nothing may be read from the
    // struct before it has run.
    void setupUi(QWidget *form);
    void setupChoices(QWidget *parent, QVBoxLayout *column);
    void setupManualArea(QWidget *parent, QVBoxLayout *column);
    void setupButtons(QWidget *parent, QVBoxLayout *column);
};

void FormCreateMayaProjectJob::Ui::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("FormCreateMayaProjectJob"));
    form->resize(400, 398);
    // Only the width has a floor, which the constructor may raise; the height can shrink when the
    // manual area is hidden.
    form->setMinimumSize(400, 0);
    form->setWindowTitle(QStringLiteral("Form"));
    form->setStyleSheet(QString::fromUtf8(kStyle));
    auto *horizontalLayout = named(new QHBoxLayout(form), "horizontalLayout");
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    auto *widget = named(new QWidget(form), "widget");
    horizontalLayout->addWidget(widget);
    auto *verticalLayout = named(new QVBoxLayout(widget), "verticalLayout");
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    // The order of these calls is the order on the screen, from top to bottom.
    setupChoices(widget, verticalLayout);
    setupManualArea(widget, verticalLayout);
    // Takes up the spare height, such as what the hidden manual area frees, and so keeps the
    // buttons at the bottom.
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    setupButtons(widget, verticalLayout);
}

// Captions stand in column 0, fields start in column 1 and the buttons beside them are in column
// 6. Row 2 holds nothing, so the rows go 0, 1, 3, 4, 5.
void FormCreateMayaProjectJob::Ui::setupChoices(QWidget *parent, QVBoxLayout *column)
{
    auto *widget_2 = named(new QWidget(parent), "widget_2");
    auto *grid = named(new QGridLayout(widget_2), "gridLayout");
    // Only the left margin goes; the other three keep what the style gave them.
    grid->setContentsMargins(0, grid->contentsMargins().top(), grid->contentsMargins().right(), grid->contentsMargins().bottom());
    grid->addLayout(caption(named(new QLabel(tr("项目名称："), widget_2), "label"), "horizontalLayout_2"), 0, 0);
    m_labelProjectName = named(new QLabel(QStringLiteral("TextLabel"), widget_2), "m_labelProjectName");
    grid->addWidget(m_labelProjectName, 0, 1, 1, 3);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 5);

    grid->addLayout(caption(named(new QLabel(tr("批次："), widget_2), "label_2"), "horizontalLayout_3"), 1, 0);
    m_comboBoxBatch = named(new StyledComboBox(widget_2), "m_comboBoxBatch");
    m_comboBoxBatch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_comboBoxBatch->setCursor(Qt::PointingHandCursor);
    grid->addWidget(m_comboBoxBatch, 1, 1, 1, 5);
    m_pushButtonAddBatch = named(new QPushButton(tr("新增批次"), widget_2), "m_pushButtonAddBatch");
    m_pushButtonAddBatch->setCursor(Qt::PointingHandCursor);
    grid->addWidget(m_pushButtonAddBatch, 1, 6);

    grid->addLayout(caption(named(new QLabel(tr("任务类型："), widget_2), "label_3"), "horizontalLayout_4"), 3, 0);
    m_comboBoxJobType = named(new StyledComboBox(widget_2), "m_comboBoxJobType");
    m_comboBoxJobType->setCursor(Qt::PointingHandCursor);
    // The commit sends the index, not the text: 0 for 试渲, 1 for 渲染. The texts can be translated
    // freely, but another order or an entry put in front changes what is sent.
    m_comboBoxJobType->addItems({tr("试渲"), tr("渲染")});
    grid->addWidget(m_comboBoxJobType, 3, 1, 1, 5);

    grid->addLayout(caption(named(new QLabel(tr("软件版本："), widget_2), "label_6"), "horizontalLayout_5"), 4, 0);
    m_comboBoxVersion = named(new StyledComboBox(widget_2), "m_comboBoxVersion");
    m_comboBoxVersion->setCursor(Qt::PointingHandCursor);
    // Both ends included, so seven entries. Here the text is what the commit sends, and the order
    // does not matter.
    for (int version = 2009; version <= 2015; ++version)
        m_comboBoxVersion->addItem(QString::number(version));
    grid->addWidget(m_comboBoxVersion, 4, 1, 1, 5);

    grid->addLayout(caption(named(new QLabel(tr("导入参数："), widget_2), "label_10"), "horizontalLayout_8"), 5, 0);
    // Shows the path picked in the file chooser; the import works from the chooser's result and
    // does not read this field back.
    m_lineEditExcelPath = named(new QLineEdit(widget_2), "m_lineEditExcelPath");
    grid->addWidget(m_lineEditExcelPath, 5, 1, 1, 5);
    m_pushButtonImportExcel = named(new QPushButton(tr("浏览"), widget_2), "m_pushButtonImportExcel");
    m_pushButtonImportExcel->setCursor(Qt::PointingHandCursor);
    grid->addWidget(m_pushButtonImportExcel, 5, 6);
    grid->addItem(new QSpacerItem(50, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 5, 7);
    column->addWidget(widget_2);
}

void FormCreateMayaProjectJob::Ui::setupManualArea(QWidget *parent, QVBoxLayout *column)
{
    widget_3 = named(new QWidget(parent), "widget_3");
    auto *grid = named(new QGridLayout(widget_3), "gridLayout_2");
    grid->addLayout(caption(named(new QLabel(tr("层名："), widget_3), "label_7"), "horizontalLayout_6"), 0, 0);
    m_lineEditLayerName = named(new QLineEdit(widget_3), "m_lineEditLayerName");
    grid->addWidget(m_lineEditLayerName, 0, 1, 1, 3);
    grid->addWidget(named(new QLabel(tr("（若输入多个层名用英文逗号隔开）"), widget_3), "label_8"), 1, 1, 1, 3);
    m_checkBoxSetFirstFrame = named(new QCheckBox(tr("设置优先渲染帧"), widget_3), "m_checkBoxSetFirstFrame");
    m_checkBoxSetFirstFrame->setCursor(Qt::PointingHandCursor);
    grid->addWidget(m_checkBoxSetFirstFrame, 2, 1);
    m_lineEditFirstFrames = named(new QLineEdit(widget_3), "m_lineEditFirstFrames");
    grid->addWidget(m_lineEditFirstFrames, 4, 1, 1, 3);
    // The leading blanks indent the hint, which starts in the caption column. They are part of the
    // translation key too: changed here, the translations must follow.
    label_9 = named(new QLabel(tr("            （填写多帧请用英文逗号隔开，最多填写10帧）"), widget_3), "label_9");
    grid->addWidget(label_9, 6, 0, 1, 3);
    // Shares its parent widget with 完成后暂停, and Qt lets only one radio button of a parent be
    // checked; moving one of them to another parent would break the pair.
    m_radioButtonRenderLeft = named(new QRadioButton(tr("完成后自动渲染剩余帧"), widget_3), "m_radioButtonRenderLeft");
    m_radioButtonRenderLeft->setCursor(Qt::PointingHandCursor);
    grid->addWidget(m_radioButtonRenderLeft, 7, 1, 1, 2);
    m_radioButtonPause = named(new QRadioButton(tr("完成后暂停"), widget_3), "m_radioButtonPause");
    m_radioButtonPause->setCursor(Qt::PointingHandCursor);
    grid->addWidget(m_radioButtonPause, 8, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 8, 2);
    column->addWidget(widget_3);
}

void FormCreateMayaProjectJob::Ui::setupButtons(QWidget *parent, QVBoxLayout *column)
{
    auto *widget_4 = named(new QWidget(parent), "widget_4");
    // Fixed in height, so extra room goes to the spacer above and not into the button row.
    widget_4->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = named(new QHBoxLayout(widget_4), "horizontalLayout_7");
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pushButtonOK = named(new QPushButton(tr("确定"), widget_4), "m_pushButtonOK");
    m_pushButtonOK->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_pushButtonOK);
    m_pushButtonCancel = named(new QPushButton(tr("取消"), widget_4), "m_pushButtonCancel");
    m_pushButtonCancel->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_pushButtonCancel);
    column->addWidget(widget_4);
}

FormCreateMayaProjectJob::FormCreateMayaProjectJob(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui>())
    , m_chooseFile(&FormCreateMayaProjectJob::chooseWorkbook)
{
    // First of all, since each step below uses the widgets it creates.
    ui->setupUi(this);
    // Matches the check box, which starts unchecked; from then on its clicks keep the two in step.
    setFirstFrameEnabled(false);
    // A disabled button can be checked as well, so one of the two choices is already made when the
    // area is enabled.
    ui->m_radioButtonRenderLeft->setChecked(true);
    ui->m_lineEditExcelPath->setPlaceholderText(tr("从Excel导入"));
    // Room for the place-holder in every language ("Import from Excel" is twice the Chinese).
    QLineEdit *excelPath = ui->m_lineEditExcelPath;
    // The text's width plus 24 pixels for frame and margins: a text of 120 needs a field of 144.
    excelPath->setMinimumWidth(excelPath->fontMetrics().horizontalAdvance(excelPath->placeholderText()) + 24);
    roomForBatchNames(ui->m_comboBoxBatch);
    // Gets the addresses of the same id list and pick that the two batch slots pass on; the three
    // belong together and should not be swapped singly.
    notePickedBatch(ui->m_comboBoxBatch, &m_batchIds, &m_batchPick);
    roomBesideAddBatchPicture(ui->m_pushButtonAddBatch);
    // At least 400 wide, wider where a language's captions beside a whole batch name need it.
    ensurePolished();
    // Measured after polishing, so the sheet's fonts count, and after the room made above. A hint
    // of 436 widens the window to 436; one of 380 leaves it at 400.
    setMinimumWidth(qMax(minimumWidth(), minimumSizeHint().width()));
    connect(ui->m_pushButtonAddBatch, &QPushButton::clicked, this, &FormCreateMayaProjectJob::on_m_pushButtonAddBatch_clicked);
    connect(ui->m_checkBoxSetFirstFrame, &QCheckBox::clicked, this, &FormCreateMayaProjectJob::on_m_checkBoxSetFirstFrame_clicked);
    connect(ui->m_pushButtonOK, &QPushButton::clicked, this, &FormCreateMayaProjectJob::on_m_pushButtonOK_clicked);
    connect(ui->m_pushButtonCancel, &QPushButton::clicked, this, &FormCreateMayaProjectJob::on_m_pushButtonCancel_clicked);
    connect(ui->m_pushButtonImportExcel, &QPushButton::clicked, this, &FormCreateMayaProjectJob::on_m_pushButtonImportExcel_clicked);
}

// A read stuck on a stalled share must neither freeze the windows while this one goes nor end the
// client: the read is asked to stop and left to end by itself, without a wait here.
FormCreateMayaProjectJob::~FormCreateMayaProjectJob()
{
    // The thread was created as a child of this window and would be destroyed along with it, so it
    // is handed over here. The exchange empties m_import in the same step. With no read running
    // there is nothing to do.
    if (m_import)
        JobThread::leave(std::exchange(m_import, nullptr));
}

void FormCreateMayaProjectJob::setFileId(qint64 fileid)
{
    // Both this and setFileIds hide the manual area, and neither shows it again.
    ui->widget_3->hide();
    // The one scene's id travels with the commit like the ids of several.
    m_fileIds = {fileid};
}

void FormCreateMayaProjectJob::setFileIds(const QList<qint64> &ids)
{
    // Replaces the earlier ids, it does not add to them; their order is the order in the commit.
    m_fileIds = ids;
    ui->widget_3->hide();
}

void FormCreateMayaProjectJob::setProjectInfo(const QString &projectnum, const QString &projectname)
{
    // Needed before batches can arrive: the slots that name a project drop each list whose number
    // differs from this one.
    m_projectNum = projectnum;
    m_projectName = projectname;
    ui->m_labelProjectName->setText(projectname);
}

// Switches what depends on the check box and leaves the box itself alone, or the user could not
// turn it on again.
void FormCreateMayaProjectJob::setFirstFrameEnabled(bool enabled)
{
    ui->m_lineEditFirstFrames->setEnabled(enabled);
    ui->label_9->setEnabled(enabled);
    ui->m_radioButtonRenderLeft->setEnabled(enabled);
    ui->m_radioButtonPause->setEnabled(enabled);
}

void FormCreateMayaProjectJob::setFileChooser(FileChooser chooser)
{
    // An empty chooser brings the built-in one back, so the import can call m_chooseFile without a
    // test.
    m_chooseFile = chooser ? std::move(chooser) : FileChooser(&FormCreateMayaProjectJob::chooseWorkbook);
}

QString FormCreateMayaProjectJob::chooseWorkbook(QWidget *parent)
{
    // An empty path means that nothing was chosen, and the import then stops without a message.
    return FolderPicker::chooseFile(parent, tr("导入Excel文件参数"), workbookFolder(), workbookFilter());
}

QString FormCreateMayaProjectJob::workbookFolder()
{
    return QDir::homePath();
}

QString FormCreateMayaProjectJob::workbookFilter()
{
    // The patterns sit inside the translated text, so a translation has to keep the part in
    // brackets as it is.
    return tr("Excel Files(*.xls *.xlsx *.et)");
}

// Ids in list order, joined by commas without blanks: 12 and 15 give "12,15", a single one gives
// "12", an empty list an empty text.
QString FormCreateMayaProjectJob::fileIdText() const
{
    QStringList ids;
    for (qint64 id : m_fileIds)
        ids << QString::number(id);
    return ids.join(QLatin1Char(','));
}

void FormCreateMayaProjectJob::tell(const QString &text, const QString &button)
{
    auto *form = new Form(this);
    form->setText(text);
    form->setBtnText(button, QString(), QString());
    // On the stack, because execDialog holds this call until the message is answered; what follows
    // a tell() runs only after that.
    Dialog dialog(form, tr("提示"), this);
    dialog.execDialog();
}

// A batch just added (not isWinLoad) is chosen; a later list of the same ask keeps the pick.
void FormCreateMayaProjectJob::slotGetProjectBatch(QList<RecvProjectBatch_c> list, bool isWinLoad)
{
    // Combo entries and m_batchIds are filled together and must stay parallel: OK finds the batch
    // id by the combo's index.
    fillBatchChoice(ui->m_comboBoxBatch, m_batchIds, m_batchPick, list, isWinLoad);
}

void FormCreateMayaProjectJob::slotGetProjectBatchOf(QList<RecvProjectBatch_c> list, bool isWinLoad,
                                                     QString /*status*/, QString projectnum)
{
    // Lists are asked for and answered separately, so one of another project can turn up here; it
    // must not fill this choice.
    if (projectnum == m_projectNum)
        slotGetProjectBatch(list, isWinLoad);
}

void FormCreateMayaProjectJob::slotMergeSavedBatchesOf(QList<RecvProjectBatch_c> saved, qint64 chooseId, QString projectnum)
{
    // Adds to the choice instead of replacing it, and chooseId goes along to the helper; other
    // projects' saves are ignored.
    if (projectnum == m_projectNum)
        mergeIntoBatchChoice(ui->m_comboBoxBatch, m_batchIds, m_batchPick, saved, chooseId);
}

void FormCreateMayaProjectJob::on_m_pushButtonAddBatch_clicked()
{
    // Only asks for the window, naming the project. A batch added there comes back through the
    // batch slots.
    emit signalShowBatchWindow(m_projectNum);
}

void FormCreateMayaProjectJob::on_m_checkBoxSetFirstFrame_clicked()
{
    setFirstFrameEnabled(ui->m_checkBoxSetFirstFrame->isChecked());
}

void FormCreateMayaProjectJob::on_m_pushButtonCancel_clicked()
{
    // Closing is left to the host. A read still running is not stopped here but in the destructor.
    emit signalHideMayaCreateJobWindow();
}

void FormCreateMayaProjectJob::on_m_pushButtonOK_clicked()
{
    const int index = ui->m_comboBoxBatch->currentIndex();
    // The combo's index is -1 with nothing selected, and the list's at() needs an index within its
    // size, so both ends are tested before the id is taken.
    if (m_batchIds.isEmpty() || index < 0 || index >= m_batchIds.size()) {
        tell(tr("当前项目还没有批次，请新建批次！"), tr("知道了"));
        return;
    }
    const QString batchId = QString::number(m_batchIds.at(index));
    const QString batchName = ui->m_comboBoxBatch->currentText();
    // A successful import left 浏览 off; from here another workbook can be picked, whether the
    // commit goes through or not. During a read a click still does nothing, because m_import is
    // set.
    ui->m_pushButtonImportExcel->setEnabled(true);
    // Empty before the first import, after a failed one, while a read runs and after a dismissed
    // file chooser, so this one test covers them all.
    if (m_params.isEmpty()) {
        tell(tr("请导入excel参数后再提交任务"), tr("确定"));
        return;
    }
    // The job type goes out as an index and the version as text: the second type with 2012 sends 1
    // and "2012". The rows are the ones the last successful import left.
    emit signalCommitNewBatchMayaJob(m_projectNum, batchId, ui->m_comboBoxJobType->currentIndex(), ui->m_comboBoxVersion->currentText(),
                                     fileIdText(), m_params, batchName);
}

void FormCreateMayaProjectJob::on_m_pushButtonImportExcel_clicked()
{
    if (m_import)
        return;   // one read at a time
    // Dropped before the chooser opens, so rows of an earlier workbook can never be committed
    // under a new path. Dismissing the chooser therefore leaves no rows either.
    m_params.clear();
    const QString path = m_chooseFile(this);
    if (path.isEmpty())
        return;
    ui->m_lineEditExcelPath->setText(path);
    qDebug() << path;
    // A large or hostile workbook takes seconds: the window stays responsive meanwhile.
    ui->m_pushButtonImportExcel->setEnabled(false);
    ui->m_pushButtonImportExcel->setText(tr("读取中…"));
    m_import = new MayaJobImportThread(path, this);
    // Connected before start, or a quick read could finish unheard. Queued, so that onImported
    // runs in the window's thread, where widgets may be touched; the result type therefore has to
    // be known to Qt's meta-type system.
    connect(m_import, &MayaJobImportThread::signalImported, this, &FormCreateMayaProjectJob::onImported, Qt::QueuedConnection);
    m_import->start();
}

void FormCreateMayaProjectJob::onImported(const MayaJobImportResult &result)
{
    if (m_import) {
        m_import->deleteLater();   // it has sent its one result and is ending; its destructor waits
        // Emptied at once: the click handler takes a set pointer for a read in progress and would
        // refuse the next one.
        m_import = nullptr;
    }
    ui->m_pushButtonImportExcel->setText(tr("浏览"));
    // After a success 浏览 stays off until OK is pressed with a batch chosen; after a failure it is
    // on again for another try.
    ui->m_pushButtonImportExcel->setEnabled(!result.ok);
    // Rows are taken only from a good result. After a failed one m_params stays empty, as the
    // click left it, and OK asks for an import.
    if (result.ok)
        m_params = result.rows;
    // Last, because it holds until answered: button, thread pointer and rows are already settled
    // while the message is open.
    tell(result.message, tr("确定"));
}
