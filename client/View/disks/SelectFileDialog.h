#pragma once
// The stand-alone dialog of the web-disk picker family: the disk as a tree, filled one folder
// listing at a time from what the host hands to slotRequestResult; OK reports the chosen entry,
// Cancel closes it. It keeps every new, safe path, whatever project or kind; no page shows it. A
// large listing is taken a slice a turn of the event loop.

#include "WebDiskRecords.h"

#include <QDialog>
#include <QHash>
#include <QItemSelection>
#include <QList>
#include <QString>

class QPushButton;
class QStandardItem;
class QStandardItemModel;
class TreeViewSelectFile;

class SelectFileDialog : public QDialog
{
    Q_OBJECT
public:
    // The most entries of listings a turn of the event loop adds to the tree.
    static constexpr int kEntriesATurn = 2000;

    explicit SelectFileDialog(QWidget *parent = nullptr);
    ~SelectFileDialog() override;

    // An empty path asks for the top level; another path asks for the listing of that kept folder.
    void initTree(const QString &path);

    QString getFullPath(const QModelIndex &index) const;
    QStandardItem *findItemByPath(const QString &path) const;
    bool appendFolderRecord(const RecvWebDiskFile_c &file);
    void addTreeItems(const QString &path);

    const QList<RecvWebDiskFile_c> &records() const { return m_records; }
    QString selectedPath() const { return m_selectedPath; }
    QStandardItemModel *model() const { return m_model; }
    TreeViewSelectFile *treeView() const { return m_treeView; }

signals:
    void signalRequestFile(qlonglong fileid, int fileordir, int usertype, int filetype, QString strPath);
    void signalSelectFile(qint64 fileid, int fileordir, QString strPath);
    void signalSetDoubleClicked();

public slots:
    void slotSelectionChanged(QItemSelection selected);
    void slotDoubleClicked(QModelIndex index);
    void on_m_pushButtonOK_clicked();
    void on_m_pushButtonCancel_clicked();
    void slotRequestResult(QList<RecvWebDiskFile_c> list);

private:
    // New items by the shown item they go under, parents in the order first met.
    struct PendingRows : QHash<QStandardItem *, QList<QStandardItem *>>
    {
        QList<QStandardItem *> order;
    };
    void buildForm();
    void takeListings();
    bool appendFolderRecord(const RecvWebDiskFile_c &file, PendingRows *pending);
    void addTreeItems(const QString &path, PendingRows *pending);

    QStandardItemModel *m_model = nullptr;
    TreeViewSelectFile *m_treeView = nullptr;
    QString m_selectedPath;
    QList<RecvWebDiskFile_c> m_records;
    QHash<QString, int> m_recordByPath;            // path -> index of its record
    QHash<QString, QStandardItem *> m_itemByPath;  // full path -> its item
    QList<QList<RecvWebDiskFile_c>> m_listings;      // listings still to be taken, the first from m_listingAt
    int m_listingAt = 0;
};
