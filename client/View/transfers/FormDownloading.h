#pragma once
// The downloading list, twin of the uploading list: one row per queued download with icon and
// name, received and total size, progress, speed, state and row buttons; the tip while empty.
// The table and the tip lie one above the other; the page shows one of them.

#include "IdAndSpeed_c.h"
#include "TransferListModels.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;
class TransferTableView;

class FormDownloading : public QWidget
{
    Q_OBJECT
public:
    explicit FormDownloading(QWidget *parent = nullptr);
    ~FormDownloading() override;

    void setOffline();
    void setOnline();
    bool isOffline() const { return m_isOffline != 0; }

    // The speeds of the running downloads as last reported (replaced whole by the main window).
    QList<IdAndSpeed_c> m_speedList;

    DownloadListModel *model() const { return m_model; }
    TransferTableView *table() const { return m_tableWidget; }
    bool showsTable() const;

signals:
    void signalDownload(int id);
    void signalSuspend(int id);
    void signalRemove(int id);
    void signalGetMore(int count);

public slots:
    void slotRecvNewData(FileDownloadMsg_c msg);
    void slotDownloadChanged(FileDownloadMsg_c msg);
    void slotDownloadComplete(FileDownloadMsg_c msg);
    void slotDownloadRemoved(FileDownloadMsg_c msg);
    void slotClearData();
    void slotDownload(int id);
    void slotSuspend(int id);
    void slotRemove(int id);
    void slotOpenDir(int id);
    void slotBtnsEnter(int id);
    void slotCellEnter(int row, int col);
    void slotScrollValueChanged(int value);

private:
    void setupUi();
    QWidget *makeStrip(const QModelIndex &index);
    void dropRow(int localId);

    QStringList m_headerLabels;
    TransferTableView *m_tableWidget = nullptr;
    QWidget *m_widgetSpaceTip_Parent = nullptr;
    QLabel *m_labelPic = nullptr;
    QLabel *m_labelTip = nullptr;
    DownloadListModel *m_model = nullptr;
    int m_isOffline = 0;
};
