// The shared part of the web-disk pickers: the lazy tree, its requests, the double-click guard.
//
//   opened (initTree "") ──asks top level──> waiting ──listing──> items added ──> replay of the
//        ^                                      ^                                last double click
//        │                                      └── double click on a kept folder (guarded) ─┘
//        └──────────────── next opening (tree, records and choice cleared) ──────────────────
#include "WebDiskPicker.h"

#include "ServerPath.h"
#include "SteadyClock.h"

#include "Dialog.h"
#include "Form.h"
#include "TreeViewSelectFile.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPushButton>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QVBoxLayout>

WebDiskPicker::WebDiskPicker(const QString &objectName, bool folderFormLayout, QWidget *parent)
    : QWidget(parent)
    , m_clock(&steadyMs)
{
    // The form comes first: the model takes the tree view as its parent, and the connections below
    // need the tree and both buttons.
    buildForm(objectName, folderFormLayout);
    m_model = new QStandardItemModel(m_treeView);
    m_model->setColumnCount(1);
    m_model->setHorizontalHeaderLabels({tr("名称")});
    m_treeView->setModel(m_model);
    connect(m_treeView, &TreeViewSelectFile::signalSelectionChanged, this, &WebDiskPicker::slotSelectionChanged);
    connect(m_treeView, &QTreeView::doubleClicked, this, &WebDiskPicker::slotDoubleClicked);
    connect(this, &WebDiskPicker::signalSetDoubleClicked, m_treeView, &TreeViewSelectFile::slotGetDoubleClickedEvent);
    connect(m_okButton, &QPushButton::clicked, this, &WebDiskPicker::on_m_pushButtonOK_clicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &WebDiskPicker::on_m_pushButtonCancel_clicked);
}

WebDiskPicker::~WebDiskPicker() = default;

void WebDiskPicker::buildForm(const QString &objectName, bool folderFormLayout)
{
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("Form"));
    resize(400, 300);
    setMinimumSize(400, 300);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    auto *treeRow = new QWidget(this);
    treeRow->setObjectName(QStringLiteral("widget"));
    auto *treeLayout = new QHBoxLayout(treeRow);
    treeLayout->setObjectName(folderFormLayout ? QStringLiteral("horizontalLayout") : QStringLiteral("horizontalLayout_2"));
    m_treeView = new TreeViewSelectFile(treeRow);
    m_treeView->setObjectName(QStringLiteral("m_treeView"));
    m_treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_treeView->header()->hide();
    m_treeView->setIconSize(QSize(20, 20));
    treeLayout->addWidget(m_treeView);
    verticalLayout->addWidget(treeRow);

    auto *buttonRow = new QWidget(this);
    buttonRow->setObjectName(QStringLiteral("widget_2"));
    auto *buttonLayout = new QHBoxLayout(buttonRow);
    buttonLayout->setObjectName(folderFormLayout ? QStringLiteral("horizontalLayout_2") : QStringLiteral("horizontalLayout"));
    buttonLayout->addItem(new QSpacerItem(folderFormLayout ? 40 : 154, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_okButton = new QPushButton(tr("确定"), buttonRow);
    m_okButton->setObjectName(QStringLiteral("m_pushButtonOK"));
    m_okButton->setCursor(Qt::PointingHandCursor);
    buttonLayout->addWidget(m_okButton);
    m_cancelButton = new QPushButton(tr("取消"), buttonRow);
    m_cancelButton->setObjectName(QStringLiteral("m_pushButtonCancel"));
    m_cancelButton->setCursor(Qt::PointingHandCursor);
    buttonLayout->addWidget(m_cancelButton);
    verticalLayout->addWidget(buttonRow);
}

void WebDiskPicker::setProjectNum(const QString &projectNum)
{
    m_projectNum = projectNum;
}

// An empty function falls back to steadyMs, because slotDoubleClicked calls m_clock without a test
// and an empty std::function throws.
void WebDiskPicker::setClock(std::function<qint64()> clock)
{
    m_clock = clock ? std::move(clock) : std::function<qint64()>(&steadyMs);
}

// Removing the rows deletes the items, so m_itemByPath would be left with dangling pointers, and
// the indexes in m_recordByPath hold only for the m_records they were made from: all four go
// together. removeRows, unlike clear(), keeps the column and its header label.
void WebDiskPicker::clearTree()
{
    m_model->removeRows(0, m_model->rowCount());
    m_records.clear();
    m_recordByPath.clear();
    m_itemByPath.clear();
}

void WebDiskPicker::forgetChoice()
{
    m_selectedPath.clear();
}

// A path without a kept record, or one whose fileOrDir is 0, asks for nothing. With project "12",
// the path "12" goes out through signalRequestFile_OnlyInput and "12/a" through signalRequestFile.
void WebDiskPicker::initTree(const QString &path)
{
    if (path.isEmpty()) {
        clearTree();
        forgetChoice();
        emit signalRequestFile(-1, 1, 1, 2, QString());
        return;
    }
    const RecvWebDiskFile_c *record = recordAt(path);
    if (!record || record->fileOrDir == 0)
        return;
    if (path == m_projectNum)
        emit signalRequestFile_OnlyInput(record->fileId, record->fileOrDir, record->orderType, record->type, path);
    else
        emit signalRequestFile(record->fileId, record->fileOrDir, record->orderType, record->type, path);
}

// Climbs to the top by recursion and joins the display texts: item "b" under "a" under "12" gives
// "12/a/b". addTreeItems builds its keys in the same way, so the result can be looked up in both
// hashes; changing an item's text would break that.
QString WebDiskPicker::getFullPath(const QModelIndex &index) const
{
    if (!index.model())
        return QString();
    const QString own = index.data(Qt::DisplayRole).toString();
    const QModelIndex parent = index.parent();
    if (!parent.isValid())
        return own;
    return getFullPath(parent) + QLatin1Char('/') + own;
}

QStandardItem *WebDiskPicker::findItemByPath(const QString &path) const
{
    if (path.isEmpty())
        return nullptr;
    return m_itemByPath.value(path, nullptr);
}

// The pointer reaches into m_records, so use it before the next append or clearTree and do not
// store it.
const RecvWebDiskFile_c *WebDiskPicker::recordAt(const QString &path, int fileOrDir) const
{
    const auto found = m_recordByPath.constFind(path);
    if (found == m_recordByPath.constEnd())
        return nullptr;
    const RecvWebDiskFile_c &record = m_records.at(found.value());
    if (fileOrDir >= 0 && record.fileOrDir != fileOrDir)
        return nullptr;
    return &record;
}

bool WebDiskPicker::belowProject(const QString &path) const
{
    // The first component must be the project's own folder: a prefix of it is another project.
    if (m_projectNum.isEmpty())
        return false;
    // With project "12", "12/a" is cut at 2 and matches, "123/a" gives "123" and does not, and a
    // bare "12" has no slash and is compared whole, so the project's own folder passes too.
    const int slash = path.indexOf(QLatin1Char('/'));
    return QStringView(path).left(slash < 0 ? path.size() : slash) == m_projectNum;
}

bool WebDiskPicker::isSafeEntryPath(const QString &path)
{
    // Splits the path and joins the segments again; a path that does not come back unchanged is
    // refused. Segments "a" and "b" give "a/b", so "a/b/" fails the comparison.
    std::vector<std::string> segments;
    if (!platform::splitServerPath(path.toStdString(), &segments) || segments.empty())
        return false;
    // Nothing the check folded away: no leading, doubled or trailing separator, no "\".
    std::string joined;
    for (const std::string &segment : segments)
        joined += (joined.empty() ? "" : "/") + segment;
    return QString::fromStdString(joined) == path;
}

bool WebDiskPicker::appendFolderRecord(const RecvWebDiskFile_c &file)
{
    if (!isSafeEntryPath(file.path) || m_recordByPath.contains(file.path) || !keeps(file) || !belowProject(file.path))
        return false;
    // The size before the append is the index the new record will get: with 3 records kept, it is
    // 3.
    m_recordByPath.insert(file.path, m_records.size());
    m_records.append(file);
    addTreeItems(file.path, file.suffix);
    return true;
}

void WebDiskPicker::prepareItem(QStandardItem * /*item*/, const QString & /*suffix*/) const
{
}

// Creates whatever items the path still lacks: with "12" in the tree, "12/a/b" adds "12/a" and
// "12/a/b", both with this entry's icon. An item made for a missing parent has no record, so a
// double click on it asks for nothing until its own entry is listed.
void WebDiskPicker::addTreeItems(const QString &path, const QString &suffix)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    QStandardItem *current = m_model->invisibleRootItem();
    QString full;
    QIcon icon;
    bool iconRead = false;
    for (int i = 0; i < parts.size(); ++i) {
        full = i == 0 ? parts.at(0) : full + QLatin1Char('/') + parts.at(i);
        // operator[] adds a null slot for a new path, and the reference fills it. No other
        // insertion into m_itemByPath may happen while it is in use, since a rehash can move the
        // slot.
        QStandardItem *&item = m_itemByPath[full];
        if (!item) {
            if (!iconRead) {
                icon = iconFor(suffix);
                iconRead = true;
            }
            item = new QStandardItem(icon, parts.at(i));
            item->setEditable(false);
            prepareItem(item, suffix);
            current->appendRow(item);
        }
        current = item;
    }
}

void WebDiskPicker::slotRequestResult(QList<RecvWebDiskFile_c> list)
{
    bool added = false;
    // The call stands left of ||, so a listing's later entries are still appended once added is
    // true. The replay is signalled once per listing, and not at all when nothing new came.
    for (const RecvWebDiskFile_c &file : qAsConst(list))
        added = appendFolderRecord(file) || added;
    if (added)
        emit signalSetDoubleClicked();
}

void WebDiskPicker::slotSelectionChanged(QItemSelection selected)
{
    const QModelIndexList indexes = selected.indexes();
    if (indexes.isEmpty())
        return;
    m_selectedPath = getFullPath(indexes.first());
}

// A click handled at 1000 ms drops one at 1300 and lets one at 1400 through. Dropped clicks do not
// move the mark, so steady clicking cannot block requests for good; -1 means none was handled yet.
void WebDiskPicker::slotDoubleClicked(QModelIndex index)
{
    const qint64 now = m_clock();
    if (m_lastHandledClick >= 0 && now - m_lastHandledClick < kDoubleClickGuardMs)
        return;
    m_lastHandledClick = now;
    initTree(getFullPath(index));
}

void WebDiskPicker::on_m_pushButtonOK_clicked()
{
    acceptChoice();
}

void WebDiskPicker::on_m_pushButtonCancel_clicked()
{
    emit signalCancel();
}

void WebDiskPicker::tell(const QString &text)
{
    auto *form = new Form(this);
    form->setText(text);
    form->setBtnText(tr("知道了"), QString(), QString());
    Dialog dialog(form, tr("提示"), this);
    dialog.execDialog();
}
