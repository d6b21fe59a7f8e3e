#pragma once
// What the three web-disk pickers share (the upload destination, the scene file and the scene
// folders of a project): a tree filled lazily, one folder listing at a time, from listings the
// host hands to slotRequestResult; a double click asks for a folder's listing and is replayed
// when entries arrive; OK and Cancel report the choice. The pickers never talk to the network.

#include "WebDiskRecords.h"

#include <QElapsedTimer>
#include <QHash>
#include <QItemSelection>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QIcon;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class TreeViewSelectFile;

class WebDiskPicker : public QWidget
{
    Q_OBJECT
public:
    // A second double click within this time after a handled one asks for nothing.
    static constexpr qint64 kDoubleClickGuardMs = 400;

    ~WebDiskPicker() override;

    // The project whose disk is shown: only entries below its own folder are kept.
    void setProjectNum(const QString &projectNum);
    QString projectNum() const { return m_projectNum; }
    // An empty path opens the picker afresh (empty tree, no choice) and asks for the top level;
    // another path asks for that folder's listing when a kept folder has it.
    void initTree(const QString &path);

    QString getFullPath(const QModelIndex &index) const;
    QStandardItem *findItemByPath(const QString &path) const;
    bool appendFolderRecord(const RecvWebDiskFile_c &file);
    void addTreeItems(const QString &path, const QString &suffix);

    const QList<RecvWebDiskFile_c> &records() const { return m_records; }
    QString selectedPath() const { return m_selectedPath; }
    QStandardItemModel *model() const { return m_model; }
    TreeViewSelectFile *treeView() const { return m_treeView; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    // Milliseconds of a steady clock for the double-click guard; tests pass their own.
    void setClock(std::function<qint64()> clock);

    // A listed entry's path is a tree key only when it is whole and safe: segments joined by one
    // "/", none of them "..", ".", empty, a drive or holding NUL or "\" (the server-path check).
    static bool isSafeEntryPath(const QString &path);

signals:
    void signalRequestFile(qlonglong fileid, int fileordir, int usertype, int filetype, QString strPath);
    // Asked instead of signalRequestFile for the project's own top-level folder.
    void signalRequestFile_OnlyInput(qlonglong fileid, int fileordir, int usertype, int filetype, QString strPath);
    void signalSelectFile(qint64 fileid, int fileordir, QString strPath);
    void signalCancel();
    void signalSetDoubleClicked();

public slots:
    void slotSelectionChanged(QItemSelection selected);
    void slotDoubleClicked(QModelIndex index);
    void on_m_pushButtonOK_clicked();
    void on_m_pushButtonCancel_clicked();
    void slotRequestResult(QList<RecvWebDiskFile_c> list);

protected:
    // folderFormLayout: the folder picker's form names its two row layouts the other way round.
    WebDiskPicker(const QString &objectName, bool folderFormLayout, QWidget *parent);

    // Which entries this picker keeps, besides being new and below the project.
    virtual bool keeps(const RecvWebDiskFile_c &file) const = 0;
    virtual QIcon iconFor(const QString &suffix) const = 0;
    // A new item of an entry with this suffix (the folder picker gives folders a box).
    virtual void prepareItem(QStandardItem *item, const QString &suffix) const;
    virtual void acceptChoice() = 0;
    // The picker opens afresh: what it remembers of the last choice goes.
    virtual void forgetChoice();

    // The first kept record with this path (and this fileOrDir unless it is negative), or null.
    const RecvWebDiskFile_c *recordAt(const QString &path, int fileOrDir = -1) const;
    // The client's one-button message, "知道了", over the picker.
    void tell(const QString &text);

private:
    void buildForm(const QString &objectName, bool folderFormLayout);
    void clearTree();
    bool belowProject(const QString &path) const;

    QStandardItemModel *m_model = nullptr;
    TreeViewSelectFile *m_treeView = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QString m_selectedPath;
    QList<RecvWebDiskFile_c> m_records;
    QHash<QString, int> m_recordByPath;          // path -> index of its record
    QHash<QString, QStandardItem *> m_itemByPath;  // full path -> its item
    QString m_projectNum;
    std::function<qint64()> m_clock;
    qint64 m_lastHandledClick = -1;
};
