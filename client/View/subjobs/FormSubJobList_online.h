#pragma once
// The sub-job panel of the online order list: the frame tasks of one order, 30 a page, with the
// frame summary; previews a rendering frame and starts the cancellation of a sub-job. Talks only
// through signals; the controller answers into its slots.

#include "OrderRecords.h"
#include "SubJobListBase.h"

class QMenu;
class QPushButton;

class FormSubJobList_online : public SubJobListBase
{
    Q_OBJECT
public:
    explicit FormSubJobList_online(QWidget *parent = nullptr);

    QPushButton *previewButton() const { return m_pushButtonPreView; }
    QPushButton *cancelButton() const { return m_pushButtonCancel; }
    int previewRow() const { return m_previewRow; }
    // The row menu of a row (enabled entries as the row allows); the caller owns it.
    QMenu *contextMenuFor(int row);

signals:
    // The 64-bit id of the sub-job; nothing connects these two.
    void signalPreview(qint64 subjobid);
    void signalCancel(qint64 subjobid);
    void signalGetSubJobCancelCharge(QString ordernum, qint64 subjobid);
    void signalPreview(QString ordernum, qint64 jobid, qint64 subjobid);

public slots:
    void slotRecvData(QList<RecvOrderSubJob_c> list, qint64 total, int page, int orderid, bool isMaya, QString ordernum);
    void slotRecvData_CancelSubJob(bool success, QString detail);
    // The order list asks for an order's sub-jobs: the panel is that order's from now on and
    // shows the refreshing row until its page comes (or the time-out).
    void slotShowOrder(QString ordernum, bool isMaya);
    void on_m_pushButtonPreView_clicked();
    void on_m_pushButtonCancel_clicked();
    void slotPreview(int row);
    void slotCancel(int row);
    void slotCellDoubleClicked(int row, int column);
    void slotNextPreview();
    void slotPrePreview();
    void slotContextMenuRequested(QPoint pos);
    void slotCancel_menu();
    void slotPreview_menu();

protected:
    void updateButtons(int checkedCount, const RecvOrderSubJob_c *lastChecked) override;
    void applyMayaColumns(bool isMaya) override;
    void cellDoubleClicked(int row, int column) override { slotCellDoubleClicked(row, column); }

private:
    void setupUi();
    void setBtnsEnable(int button, bool enabled);

    QPushButton *m_pushButtonPreView = nullptr;
    QPushButton *m_pushButtonCancel = nullptr;
    int m_previewRow = -1;
};
