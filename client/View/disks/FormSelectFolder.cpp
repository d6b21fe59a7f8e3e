/*
 * Lets the user tick folders in the picker's tree and sends their ids as one string. The boxes set
 * up by prepareItem report through the model's itemChanged to treeItemChanged, which keeps
 * m_tickedIds in step. OK joins and empties that list.
 */
#include "FormSelectFolder.h"

#include "FormSelectFile.h"

#include <QIcon>
#include <QStandardItemModel>

FormSelectFolder::FormSelectFolder(QWidget *parent)
    : WebDiskPicker(QStringLiteral("FormSelectFolder"), true, parent)
{
    connect(model(), &QStandardItemModel::itemChanged, this, &FormSelectFolder::treeItemChanged);
}

bool FormSelectFolder::keeps(const RecvWebDiskFile_c &file) const
{
    return FormSelectFile::isSceneOrFolder(file);
}

QIcon FormSelectFolder::iconFor(const QString &suffix) const
{
    return FormSelectFile::sceneIcon(suffix);
}

void FormSelectFolder::prepareItem(QStandardItem *item, const QString &suffix) const
{
    // An item with a suffix gets no box, and treeItemChanged then drops it at its isCheckable
    // test.
    if (!suffix.isEmpty())
        return;
    item->setCheckable(true);
    item->setCheckState(Qt::Unchecked);
}

void FormSelectFolder::treeItemChanged(QStandardItem *item)
{
    // Only a box the user changed counts; each box stands alone (no parent or child follows it).
    if (!item || !item->isCheckable())
        return;
    const RecvWebDiskFile_c *record = recordAt(getFullPath(item->index()), 1);
    if (!record)
        return;  // an intermediate item has no folder of its own to commit
    const QString id = QString::number(record->fileId);
    if (item->checkState() == Qt::Checked) {
        // itemChanged also fires for changes of text or icon, so an id already held must not be
        // added twice.
        if (!m_tickedIds.contains(id))
            m_tickedIds.append(id);
    } else {
        m_tickedIds.removeOne(id);
    }
}

void FormSelectFolder::acceptChoice()
{
    if (m_tickedIds.isEmpty()) {
        tell(tr("请至少选择一个文件夹"));
        return;
    }
    // Ticking 7 and then 12 sends "7,12".
    const QString ids = m_tickedIds.join(QLatin1Char(','));
    m_tickedIds.clear();
    emit signalSelectFolder(ids, 1);
}

void FormSelectFolder::forgetChoice()
{
    WebDiskPicker::forgetChoice();
    m_tickedIds.clear();
}
