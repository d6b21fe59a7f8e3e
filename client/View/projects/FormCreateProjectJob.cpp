/*
 * Collects the settings for one scene file or several and turns a press of the confirm button into
 * one of two commit signals. setFileId and setFileIds choose the mode through m_severalFiles,
 * which decides both what is shown and which signal goes out. The batch combo box and
 * m_listBatchId run in parallel, so the chosen index leads to the batch id. Batch lists arrive
 * through slots at a time of their own, and those naming another project are dropped. resetForm
 * has to run before setProjectInfo, because it puts back the node text without the project's
 * range.
 */
#include "FormCreateProjectJob.h"
#include "ui_FormCreateProjectJob.h"

#include "BatchChoice.h"
#include "ButtonSlots.h"
#include "Dialog.h"
#include "Form.h"

#include <QRegularExpression>

namespace {

// One to ten frame numbers, each with an optional minus sign, single commas, no spaces; ASCII
// digits only, as the farm reads them.
const QRegularExpression &priorityFramesRule()
{
    // The first number is matched on its own and the group adds up to nine more, which makes ten.
    // "1,-5,20" passes; "1,,2", "1, 2" and eleven numbers do not. The static object is built once,
    // on the first call.
    static const QRegularExpression rule(QStringLiteral("^-?[0-9]+(,-?[0-9]+){0,9}$"));
    return rule;
}

// After the box that refused what a field holds: the keys back in that field, its text selected,
// so that what is typed next replaces it.
template <typename Field>
void keysBackInto(Field *field)
{
    // A template because a spin box and a line edit both have selectAll() but share no base class
    // that declares it.
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

} // namespace

FormCreateProjectJob::FormCreateProjectJob(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::FormCreateProjectJob)
{
    ui->setupUi(this);
    connectButtons(this, {
        {ui->m_pushButtonConfirm, &FormCreateProjectJob::on_m_pushButtonConfirm_clicked},
        {ui->m_pushButtonCancel, &FormCreateProjectJob::on_m_pushButtonCancel_clicked},
        {ui->m_radioButtonPic, &FormCreateProjectJob::on_m_radioButtonPic_clicked},
        {ui->m_radioButtonAnimation, &FormCreateProjectJob::on_m_radioButtonAnimation_clicked},
        {ui->m_pushButtonAddBatch, &FormCreateProjectJob::on_m_pushButtonAddBatch_clicked},
        {ui->m_checkBoxSetFirstFrame, &FormCreateProjectJob::on_m_checkBoxSetFirstFrame_clicked},
    });
    ui->checkBox_MaxNode->setChecked(false);
    ui->spinBox_MaxNode->setValue(3);
    ui->spinBox_MaxNode->setEnabled(false);
    ui->m_radioButtonPic->setChecked(true);
    ui->m_radioButtonRenderLeft->setChecked(true);
    ui->m_widgetFirstFrameSetting->hide();
    ui->m_lineEditCameras->setPlaceholderText(tr("若设置多个相机，请用英文逗号隔开"));
    ui->m_lineEditFirstFrames->setPlaceholderText(tr("多帧请用英文逗号隔开，最多填写10帧"));
    // clicked is not emitted by setChecked(), which is why the methods here that untick this box
    // also disable the spin box themselves.
    connect(ui->checkBox_MaxNode, &QCheckBox::clicked, this, &FormCreateProjectJob::slotNodesCheckChanged);
    roomForBatchNames(ui->m_comboBoxBatch);
    roomBesideAddBatchPicture(ui->m_pushButtonAddBatch);
    notePickedBatch(ui->m_comboBoxBatch, &m_listBatchId, &m_batchPick);
}

FormCreateProjectJob::~FormCreateProjectJob()
{
    delete ui;
}

QString FormCreateProjectJob::nodeText() const
{
    return tr("设置最大分布式渲染节点数（数值设置过高可能会占\n用您其他渲染任务的资源）");
}

void FormCreateProjectJob::setFileId(qint64 fileid)
{
    m_severalFiles = false;
    m_fileId = fileid;
    ui->m_widgetPicOrAnimation->show();
    // The chosen render type decides which of the two settings is shown.
    ui->m_widgetMaxNode->setVisible(ui->m_radioButtonPic->isChecked());
    ui->m_widgetFirstFrameSetting->setVisible(!ui->m_radioButtonPic->isChecked());
}

void FormCreateProjectJob::setFileIds(QList<qint64> fileids)
{
    // The still image and animation settings apply to a single file: they are hidden here, and the
    // confirm slot returns before reading them.
    m_severalFiles = true;
    m_listFileId = fileids;
    ui->m_widgetPicOrAnimation->hide();
    ui->m_widgetMaxNode->hide();
    ui->m_widgetFirstFrameSetting->hide();
}

// With a limit of 8 the check box text ends in "(3~8)" and the spin box takes 3 to 8. With exactly
// 3 there is nothing to choose, so no range is shown. With 2 the range becomes 3 to 3 and the
// option is unticked and disabled.
void FormCreateProjectJob::setProjectInfo(QString projectnum, QString projectname, int maxnode)
{
    m_strProjectNum = projectnum;
    m_nMaxNode = maxnode;
    QString text = nodeText();
    if (maxnode == 3)
        ui->spinBox_MaxNode->setValue(3);
    else if (nodesOffered())
        text += QStringLiteral("(3~%1)").arg(maxnode);
    ui->checkBox_MaxNode->setText(text);
    // Below 3 machines there is no node count to choose: the option is off and nothing is sent.
    ui->spinBox_MaxNode->setRange(3, qMax(3, maxnode));
    ui->checkBox_MaxNode->setEnabled(nodesOffered());
    if (!nodesOffered()) {
        ui->checkBox_MaxNode->setChecked(false);
        ui->spinBox_MaxNode->setEnabled(false);
    }
    ui->m_labelProjectName->setText(projectname);
}

// Leaves out applyStillImage in several-file mode, since that would show the node widget which
// setFileIds has hidden.
void FormCreateProjectJob::resetForm()
{
    // No batch until this opening's list comes: the one shown before may be another project's.
    ui->m_comboBoxBatch->clear();
    m_listBatchId.clear();
    m_batchPick.reset();
    ui->m_comboBoxJobType->setCurrentIndex(0);
    ui->m_comboBoxVersion->setCurrentIndex(0);
    ui->m_radioButtonPic->setChecked(true);
    ui->m_lineEditCameras->clear();
    ui->checkBox_MaxNode->setChecked(false);
    ui->checkBox_MaxNode->setText(nodeText());
    ui->spinBox_MaxNode->setValue(3);
    ui->spinBox_MaxNode->setEnabled(false);
    setFirstFrameEnabled(false);
    // With the still image checked again, the page shows what a click on it shows.
    if (!m_severalFiles)
        applyStillImage();
}

// Switching the option on and switching it off both start from the same defaults: render left
// chosen and no frames. Confirm relies on this, as it sends the frames text even with the option
// unticked, and the text is then empty.
void FormCreateProjectJob::setFirstFrameEnabled(bool enabled)
{
    ui->m_lineEditFirstFrames->setEnabled(enabled);
    ui->m_radioButtonRenderLeft->setEnabled(enabled);
    ui->m_radioButtonPause->setEnabled(enabled);
    ui->m_radioButtonRenderLeft->setChecked(true);
    ui->m_lineEditFirstFrames->clear();
}

// Unticking drops the typed count, so that the spin box, which confirm may read even with the
// option unticked, is back at 3.
void FormCreateProjectJob::slotNodesCheckChanged(bool checked)
{
    ui->spinBox_MaxNode->setEnabled(checked);
    if (!checked)
        ui->spinBox_MaxNode->setValue(3);
}

void FormCreateProjectJob::applyStillImage()
{
    ui->m_widgetFirstFrameSetting->hide();
    ui->m_widgetMaxNode->show();
    ui->m_lineEditCameras->clear();
    ui->checkBox_MaxNode->setChecked(false);
    ui->checkBox_MaxNode->setText(nodeText());
    // setProjectInfo sets the spin box minimum to 3 and Qt keeps a value inside the range, so from
    // then on this 0 becomes 3.
    ui->spinBox_MaxNode->setValue(0);
    ui->spinBox_MaxNode->setEnabled(false);
}

void FormCreateProjectJob::on_m_radioButtonPic_clicked()
{
    applyStillImage();
}

void FormCreateProjectJob::on_m_radioButtonAnimation_clicked()
{
    ui->m_widgetMaxNode->hide();
    ui->m_widgetFirstFrameSetting->show();
    ui->m_lineEditCameras->clear();
    ui->m_checkBoxSetFirstFrame->setChecked(false);
    setFirstFrameEnabled(false);
}

void FormCreateProjectJob::on_m_checkBoxSetFirstFrame_clicked()
{
    setFirstFrameEnabled(ui->m_checkBoxSetFirstFrame->isChecked());
}

void FormCreateProjectJob::on_m_pushButtonAddBatch_clicked()
{
    emit signalShowBatchWindow(m_strProjectNum);
}

void FormCreateProjectJob::on_m_pushButtonCancel_clicked()
{
    emit signalCancel();
}

// The list fills the batch choice only: it may come while the user is already choosing and
// typing (the window was reset as it opened). A batch just added (not isWinLoad) is chosen.
void FormCreateProjectJob::slotGetProjectBatch(QList<RecvProjectBatch_c> list, bool isWinLoad)
{
    fillBatchChoice(ui->m_comboBoxBatch, m_listBatchId, m_batchPick, list, isWinLoad);
}

void FormCreateProjectJob::slotGetProjectBatchOf(QList<RecvProjectBatch_c> list, bool isWinLoad, QString /*status*/,
                                                 QString projectnum)
{
    if (projectnum == m_strProjectNum)
        slotGetProjectBatch(list, isWinLoad);
}

void FormCreateProjectJob::slotMergeSavedBatchesOf(QList<RecvProjectBatch_c> saved, qint64 chooseId, QString projectnum)
{
    if (projectnum == m_strProjectNum)
        mergeIntoBatchChoice(ui->m_comboBoxBatch, m_listBatchId, m_batchPick, saved, chooseId);
}

void FormCreateProjectJob::message(const QString &text, const QString &button)
{
    auto *form = new Form(this);
    form->setText(text);
    form->setBtnText(button, QString(), QString());
    Dialog dialog(form, tr("提示"), this);
    dialog.execDialog();
}

void FormCreateProjectJob::on_m_pushButtonConfirm_clicked()
{
    const int index = ui->m_comboBoxBatch->currentIndex();
    // Covers a list that has not arrived as well as an empty one: after resetForm there are no ids
    // until a slot fills them. The index must also fit the id list, since at() accepts none
    // outside it.
    if (m_listBatchId.isEmpty() || index < 0 || index >= m_listBatchId.size()) {
        message(tr("当前项目还没有批次，请新建批次！"), tr("知道了"));
        return;
    }
    const qint64 batchId = m_listBatchId.at(index);
    const QString batchName = ui->m_comboBoxBatch->currentText();
    const int jobType = ui->m_comboBoxJobType->currentIndex();
    const QString version = ui->m_comboBoxVersion->currentText();
    if (m_severalFiles) {
        QStringList ids;
        for (qint64 id : qAsConst(m_listFileId))
            ids << QString::number(id);
        emit signalCommitBatchNewJob(m_strProjectNum, jobType, version, ids.join(QLatin1Char(',')), batchId, batchName);
        return;
    }
    const QString cameras = ui->m_lineEditCameras->text();
    // The chosen render type decides, whatever is shown at the moment.
    if (ui->m_radioButtonPic->isChecked()) {
        if (ui->checkBox_MaxNode->isChecked() && ui->spinBox_MaxNode->value() <= 2) {
            message(tr("任务单下设置的最大分布式节点数不能小于3！"), tr("知道了"));
            keysBackInto(ui->spinBox_MaxNode);
            return;
        }
        // A project without a node choice gets no node count.
        const bool nodes = nodesOffered() || ui->checkBox_MaxNode->isChecked();
        // With a limit of 8 and the option unticked, the spin box value of 3 is still sent; with a
        // limit of 2 it is -1.
        const int maxNode = nodes ? ui->spinBox_MaxNode->value() : -1;
        // The 1 marks a still image; the three settings that belong to an animation go out as -1,
        // empty and -1.
        emit signalCommitNewJob(maxNode, m_strProjectNum, jobType, version, m_fileId, QString::number(batchId), 1,
                                cameras, -1, QString(), -1, batchName);
        return;
    }
    const bool firstFrames = ui->m_checkBoxSetFirstFrame->isChecked();
    const QString frames = ui->m_lineEditFirstFrames->text();
    // Empty text is caught before the pattern, which would refuse it too, so that the user is
    // asked for frames and not told that the format is wrong.
    if (firstFrames && frames.isEmpty()) {
        message(tr("请输入优先渲染帧！"), tr("确定"));
        keysBackInto(ui->m_lineEditFirstFrames);
        return;
    }
    if (firstFrames && !priorityFramesRule().match(frames).hasMatch()) {
        message(tr("输入格式不正确或已超过10帧！"), tr("确定"));
        keysBackInto(ui->m_lineEditFirstFrames);
        return;
    }
    emit signalCommitNewJob(-1, m_strProjectNum, jobType, version, m_fileId, QString::number(batchId), 0, cameras,
                            firstFrames ? 1 : 0, frames, ui->m_radioButtonRenderLeft->isChecked() ? 1 : 0, batchName);
}
