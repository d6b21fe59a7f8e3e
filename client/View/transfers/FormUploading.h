#pragma once
// The uploading list: one row per queued upload with its icon and name, sent and total size,
// progress, speed, state and row buttons; a picture and "暂无传输记录" while it holds no row.
// Rows appear, change and go only through the controller's signals; the main window writes the
// latest speeds into m_speedList, which a row reads when it is built or refreshed.

#include "IdAndSpeed_c.h"
#include "TransferListModels.h"

#include <QList>
#include <QWidget>

class QLabel;
class QStackedWidget;
class TransferTableView;

class FormUploading : public QWidget
{
    Q_OBJECT
public:
    explicit FormUploading(QWidget *parent = nullptr);
    ~FormUploading() override;

    void setOffline();
    void setOnline();
    bool isOffline() const { return m_isOffline != 0; }

    // The speeds of the running uploads as last reported (replaced whole by the main window).
    QList<IdAndSpeed_c> m_speedList;

    UploadListModel *model() const { return m_model; }
    TransferTableView *table() const { return m_tableWidget; }
    bool showsTable() const;

signals:
    void signalUpload(int id);
    void signalSuspend(int id);
    void signalRemove(int id);
    void signalGetMore(int count);

public slots:
    void slotRecvNewData(FileUploadMsg_c msg);
    void slotUploadChanged(FileUploadMsg_c msg);
    void slotUploadComplete(FileUploadMsg_c msg);
    void slotUploadRemoved(FileUploadMsg_c msg);
    void slotClearData();
    void slotUpload(int id);
    void slotSuspend(int id);
    void slotRemove(int id);
    void slotOpenDir(int id);
    void slotBtnsEnter(int id);
    void slotCellEnter(int row, int col);
    void slotScrollValueChanged(int value);

private:
    void setupUi();
    QWidget *makeStrip(const QModelIndex &index);
    void showEmptyTipIfEmpty();

    QStackedWidget *m_stackedWidget = nullptr;
    QWidget *m_tableWidgetPage = nullptr;
    QWidget *m_SpaceWidgetPage = nullptr;
    TransferTableView *m_tableWidget = nullptr;
    QLabel *m_labelPic = nullptr;
    QLabel *label = nullptr;
    UploadListModel *m_model = nullptr;
    int m_isOffline = 0;
};
