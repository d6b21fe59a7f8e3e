/*
 * Shows the current download folder, lets the user pick another and stores it on request. The path
 * travels through the text field: initData or the folder chooser writes it, pbSave_Click reads it
 * back, checks it and writes the setting. m_oldPath keeps the last loaded or saved folder, so that
 * a save can tell whether anything changed. The page does not close itself; it emits a signal that
 * asks for it.
 */
#include "FormChangeDownloadPath_LessDiskFreeSpace.h"

#include "CommonFunc.h"
#include "FolderPicker.h"
#include "ResultFolder.h"
#include "QtRegistry.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <unistd.h>

namespace {

// Shared by all pages of the process and kept until it is set again. While it is empty, the real
// folder chooser is used.
std::function<QString(QWidget *, const QString &)> g_picker;

QString resultDirName() { return QStringLiteral("ResultDir"); }

// Asks the system whether this process may write to the folder, without creating a file there. Any
// error counts as not writable, including a missing folder or a read-only file system.
bool writable(const QString &folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

} // namespace

// setupUi comes first, since the connections and initData use the widgets it creates.
FormChangeDownloadPath_LessDiskFreeSpace::FormChangeDownloadPath_LessDiskFreeSpace(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    connect(pB_Save, &QPushButton::clicked, this, &FormChangeDownloadPath_LessDiskFreeSpace::pbSave_Click);
    connect(pB_OpenFolder, &QPushButton::clicked, this, &FormChangeDownloadPath_LessDiskFreeSpace::pbOpenFolder_Click);
    // Cancel is wired straight to the signal, so nothing is stored. A folder already picked stays
    // in the field until initData runs again.
    connect(pB_Cancel, &QPushButton::clicked, this, &FormChangeDownloadPath_LessDiskFreeSpace::signalHideChangeDownPath);
    // The user cannot type a path, so the field holds what initData or the chooser put there;
    // setting the text from code still works.
    lEdit_Path->setEnabled(false);
    initData();
}

FormChangeDownloadPath_LessDiskFreeSpace::~FormChangeDownloadPath_LessDiskFreeSpace() = default;

void FormChangeDownloadPath_LessDiskFreeSpace::setupUi()
{
    setObjectName(QStringLiteral("FormChangeDownloadPath_LessDiskFreeSpace"));
    setWindowTitle(QStringLiteral("Form"));
    setFixedSize(452, 150);
    setStyleSheet(QStringLiteral(
        "*{font-family:\"微软雅黑\";}"
        "QPushButton{color:#ffffff;font-size:14px;background-color:rgb(89,101,116);border-radius:2px;width:70px;height:26px;}"
        "QPushButton:pressed{background-color:#80a2ca;}"
        "#pB_OpenFolder{background-color:#f3f6f9;color:#6f7d95;font-size:12px;border:1px solid #c9d2e0;border-radius:2px;}"
        "#widget{background:transparent;}"
        "#label{color:#304052;font-size:14px;}"
        "#lEdit_Path{background:transparent;color:#6f7d95;font-size:12px;}"
        "#m_labelMessage{color:#d0021b;font-size:12px;}"));
    auto *verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    auto *widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    verticalLayout_2->addWidget(widget);
    auto *verticalLayout = new QVBoxLayout(widget);
    verticalLayout->setSpacing(10);
    verticalLayout->setContentsMargins(20, 20, 20, 10);
    label = new QLabel(widget);
    label->setObjectName(QStringLiteral("label"));
    label->setText(tr("<html><head/><body><p>当前下载路径的剩余磁盘空间不足，请更换新的下载路径！</p></body></html>"));
    verticalLayout->addWidget(label);
    auto *horizontalLayout = new QHBoxLayout;
    lEdit_Path = new QTextEdit(widget);
    lEdit_Path->setObjectName(QStringLiteral("lEdit_Path"));
    lEdit_Path->setFixedSize(300, 38);
    lEdit_Path->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    horizontalLayout->addWidget(lEdit_Path);
    pB_OpenFolder = new QPushButton(tr("浏览"), widget);
    pB_OpenFolder->setObjectName(QStringLiteral("pB_OpenFolder"));
    pB_OpenFolder->setMinimumSize(72, 26);
    pB_OpenFolder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pB_OpenFolder->setCursor(Qt::PointingHandCursor);
    horizontalLayout->addWidget(pB_OpenFolder);
    horizontalLayout->addStretch(1);
    verticalLayout->addLayout(horizontalLayout);
    m_labelMessage = new QLabel(widget);
    m_labelMessage->setObjectName(QStringLiteral("m_labelMessage"));
    m_labelMessage->hide();
    verticalLayout->addWidget(m_labelMessage);
    verticalLayout->addStretch(1);
    auto *horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->addStretch(1);
    pB_Save = new QPushButton(tr("保存"), widget);
    pB_Save->setObjectName(QStringLiteral("pB_Save"));
    pB_Save->setCursor(Qt::PointingHandCursor);
    pB_Save->setFixedSize(70, 26);
    horizontalLayout_2->addWidget(pB_Save);
    pB_Cancel = new QPushButton(tr("取消"), widget);
    pB_Cancel->setObjectName(QStringLiteral("pB_Cancel"));
    pB_Cancel->setCursor(Qt::PointingHandCursor);
    pB_Cancel->setFixedSize(70, 26);
    horizontalLayout_2->addWidget(pB_Cancel);
    verticalLayout->addLayout(horizontalLayout_2);
}

// Takes effect for every page at once, including those already open; an empty function brings the
// real chooser back.
void FormChangeDownloadPath_LessDiskFreeSpace::setFolderPicker(std::function<QString(QWidget *, const QString &)> picker)
{
    g_picker = std::move(picker);
}

// Also serves to reset a page that is used again: it drops an unsaved choice and any error
// message, and sets the folder the next save is compared with.
void FormChangeDownloadPath_LessDiskFreeSpace::initData()
{
    // The same folder the downloads were queued under; shown only, a save writes it.
    const QString path = ResultFolder::shown();
    lEdit_Path->setPlainText(path);
    m_oldPath = path;
    m_labelMessage->hide();
}

QString FormChangeDownloadPath_LessDiskFreeSpace::shownPath() const
{
    return lEdit_Path->toPlainText();
}

// Tests the hidden flag rather than visibility, so a message is reported even while the page
// itself is not on screen.
QString FormChangeDownloadPath_LessDiskFreeSpace::message() const
{
    return m_labelMessage->isHidden() ? QString() : m_labelMessage->text();
}

void FormChangeDownloadPath_LessDiskFreeSpace::showMessage(const QString &text)
{
    m_labelMessage->setText(text);
    m_labelMessage->show();
}

// Starts browsing at the folder in the field, so a second look begins at the previous choice. An
// empty result means the chooser was left without a choice and changes nothing. The new folder is
// not checked until it is saved.
void FormChangeDownloadPath_LessDiskFreeSpace::pbOpenFolder_Click()
{
    const QString start = shownPath();
    const QString chosen = g_picker ? g_picker(this, start)
                                    : FolderPicker::choose(this, tr("选择目录"), start);
    if (chosen.isEmpty())
        return;
    lEdit_Path->setPlainText(chosen);
    m_labelMessage->hide();
}

// Checks from cheap to final: the folder exists, it is writable, the setting is stored. Each
// failure shows its message and returns with the page open, the setting unreported and m_oldPath
// unchanged, so the user can try again.
void FormChangeDownloadPath_LessDiskFreeSpace::pbSave_Click()
{
    const QString newPath = shownPath().trimmed();
    const QFileInfo info(newPath);
    if (newPath.isEmpty() || !info.isDir()) {
        showMessage(tr("该目录不存在，请重新选择！"));
        return;
    }
    if (!writable(newPath)) {
        showMessage(tr("该目录无法写入，请重新选择！"));
        return;
    }
    if (!platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), resultDirName(), newPath)) {
        showMessage(tr("下载路径保存失败，请重试！"));
        return;
    }
    qDebug().noquote() << QStringLiteral("保存成功");
    // The setting is already written when the signals go out, so a receiver that reads it gets the
    // new folder. The page must outlive both signals, because m_oldPath is used after them.
    emit signalHideChangeDownPath();
    // With "/a" loaded, saving "/b" reports ("/a", "/b") and makes "/b" the old path; saving "/b"
    // again merely asks for hiding. The comparison is by text, so "/b/" counts as a change.
    if (newPath != m_oldPath)
        emit signalDownloadPathChanged(m_oldPath, newPath);
    m_oldPath = newPath;
}
