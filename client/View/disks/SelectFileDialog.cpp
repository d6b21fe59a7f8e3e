// The stand-alone picker dialog:
//
//   initTree("") ──asks top level──> listing ──> items added, last double click replayed
//   double click on an item without children ──asks its listing──┘
//   OK ──> signalSelectFile (its record, or -1 and 0)      Cancel ──> closed
#include "SelectFileDialog.h"

#include "TreeViewSelectFile.h"
#include "WebDiskPicker.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

SelectFileDialog::SelectFileDialog(QWidget *parent)
    : QDialog(parent)
{
    buildForm();
    m_model = new QStandardItemModel(m_treeView);
    m_model->setColumnCount(1);
    m_model->setHorizontalHeaderLabels({tr("名称")});
    m_treeView->setModel(m_model);
    connect(m_treeView, &TreeViewSelectFile::signalSelectionChanged, this, &SelectFileDialog::slotSelectionChanged);
    connect(m_treeView, &QTreeView::doubleClicked, this, &SelectFileDialog::slotDoubleClicked);
    connect(this, &SelectFileDialog::signalSetDoubleClicked, m_treeView, &TreeViewSelectFile::slotGetDoubleClickedEvent);
}

SelectFileDialog::~SelectFileDialog() = default;

void SelectFileDialog::buildForm()
{
    setObjectName(QStringLiteral("SelectFileDialog"));
    setWindowTitle(QStringLiteral("SelectFileDialog"));
    resize(400, 300);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    m_treeView = new TreeViewSelectFile(this);
    m_treeView->setObjectName(QStringLiteral("m_treeView"));
    m_treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalLayout->addWidget(m_treeView);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(6);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *ok = new QPushButton(tr("确定"), this);
    ok->setObjectName(QStringLiteral("m_pushButtonOK"));
    ok->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(ok);
    auto *cancel = new QPushButton(tr("取消"), this);
    cancel->setObjectName(QStringLiteral("m_pushButtonCancel"));
    cancel->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(cancel);
    verticalLayout->addLayout(buttons);
    // Wired by pointer: the slots keep their names.
    connect(ok, &QPushButton::clicked, this, &SelectFileDialog::on_m_pushButtonOK_clicked);
    connect(cancel, &QPushButton::clicked, this, &SelectFileDialog::on_m_pushButtonCancel_clicked);
}

void SelectFileDialog::initTree(const QString &path)
{
    if (path.isEmpty()) {
        emit signalRequestFile(-1, 1, 1, 2, QString());
        return;
    }
    const auto found = m_recordByPath.constFind(path);
    if (found == m_recordByPath.constEnd())
        return;
    const RecvWebDiskFile_c &record = m_records.at(found.value());
    if (record.fileOrDir == 0)
        return;
    emit signalRequestFile(record.fileId, record.fileOrDir, record.orderType, record.type, path);
}

QString SelectFileDialog::getFullPath(const QModelIndex &index) const
{
    if (!index.model())
        return QString();
    const QString own = index.data(Qt::DisplayRole).toString();
    const QModelIndex parent = index.parent();
    return parent.isValid() ? getFullPath(parent) + QLatin1Char('/') + own : own;
}

QStandardItem *SelectFileDialog::findItemByPath(const QString &path) const
{
    return path.isEmpty() ? nullptr : m_itemByPath.value(path, nullptr);
}

bool SelectFileDialog::appendFolderRecord(const RecvWebDiskFile_c &file)
{
    return appendFolderRecord(file, nullptr);
}

bool SelectFileDialog::appendFolderRecord(const RecvWebDiskFile_c &file, PendingRows *pending)
{
    // The same one check as the shown pickers: a climbing or broken path is no key of the tree.
    if (!WebDiskPicker::isSafeEntryPath(file.path) || m_recordByPath.contains(file.path))
        return false;
    m_recordByPath.insert(file.path, m_records.size());
    m_records.append(file);
    addTreeItems(file.path, pending);
    return true;
}

void SelectFileDialog::addTreeItems(const QString &path)
{
    addTreeItems(path, nullptr);
}

// pending, when given: a new item waits there under its parent, to be added with the others of
// that parent in one insertion (a listing of a hundred thousand entries inserted one by one kept
// the caller's thread for seconds).
void SelectFileDialog::addTreeItems(const QString &path, PendingRows *pending)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    QStandardItem *current = m_model->invisibleRootItem();
    QString full;
    for (int i = 0; i < parts.size(); ++i) {
        full = i == 0 ? parts.at(0) : full + QLatin1Char('/') + parts.at(i);
        QStandardItem *&item = m_itemByPath[full];
        if (!item) {
            item = new QStandardItem(parts.at(i));
            item->setEditable(false);
            if (pending) {
                auto waiting = pending->find(current);
                if (waiting == pending->end()) {
                    pending->order.append(current);
                    waiting = pending->insert(current, {});
                }
                waiting->append(item);
            } else {
                current->appendRow(item);
            }
        }
        current = item;
    }
}

void SelectFileDialog::slotRequestResult(QList<RecvWebDiskFile_c> list)
{
    m_listings.append(list);
    if (m_listings.size() == 1)
        takeListings();
}

// A listing of a hundred thousand entries took seconds of the caller's thread: each turn of the
// event loop takes at most kEntriesATurn entries, listings in the order they came, each added to
// the tree in one insertion for each folder it fills.
void SelectFileDialog::takeListings()
{
    int budget = kEntriesATurn;
    while (!m_listings.isEmpty() && budget > 0) {
        const QList<RecvWebDiskFile_c> list = m_listings.first();
        const int end = qMin(list.size(), m_listingAt + budget);
        PendingRows pending;
        for (int i = m_listingAt; i < end; ++i)
            appendFolderRecord(list.at(i), &pending);
        // A parent is met before its children are: it is in the tree before they are added to it.
        for (QStandardItem *parent : qAsConst(pending.order))
            parent->appendRows(pending.value(parent));
        budget -= end - m_listingAt;
        m_listingAt = end;
        if (m_listingAt < list.size())
            break;
        m_listings.removeFirst();
        m_listingAt = 0;
        if (!list.isEmpty())
            emit signalSetDoubleClicked();
    }
    if (!m_listings.isEmpty())
        QTimer::singleShot(0, this, &SelectFileDialog::takeListings);
}

void SelectFileDialog::slotSelectionChanged(QItemSelection selected)
{
    const QModelIndexList indexes = selected.indexes();
    if (!indexes.isEmpty())
        m_selectedPath = getFullPath(indexes.first());
}

void SelectFileDialog::slotDoubleClicked(QModelIndex index)
{
    const QString path = getFullPath(index);
    QStandardItem *item = findItemByPath(path);
    if (item && !item->hasChildren())
        initTree(path);
}

void SelectFileDialog::on_m_pushButtonOK_clicked()
{
    const auto found = m_recordByPath.constFind(m_selectedPath);
    if (found == m_recordByPath.constEnd()) {
        emit signalSelectFile(-1, 0, m_selectedPath);
        return;
    }
    const RecvWebDiskFile_c &record = m_records.at(found.value());
    emit signalSelectFile(record.fileId, record.fileOrDir, m_selectedPath);
}

void SelectFileDialog::on_m_pushButtonCancel_clicked()
{
    close();
}
