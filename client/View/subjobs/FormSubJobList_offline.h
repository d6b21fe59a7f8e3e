#pragma once
// The sub-job panel of a project's job list: the frame tasks of one job, 30 a page, with the
// job's frame summary, its Maya layer or its camera column; previews a rendering frame, cancels
// sub-jobs after a question, and hands the job to the manual re-render. It is the sub-job list
// base with what the project list changes; the controller names the job and answers its requests.

#include "OrderRecords.h"
#include "SubJobListBase.h"

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

class FormSubJobList_offline : public SubJobListBase
{
    Q_OBJECT
public:
    explicit FormSubJobList_offline(QWidget *parent = nullptr);

    void setInfoText(const QString &text) { slotRecvData_SubJobListInfo(text); }
    QString projectNum() const { return m_strProjectNum; }
    bool canBeCancelled() const { return m_bCanBeCancelled; }
    void setCanBeCancelled(bool can) { m_bCanBeCancelled = can; updateSelectState(); }
    bool canBeRerendered() const { return m_bCanBeRerendered; }
    int previewRow() const { return m_previewRow; }
    QPushButton *button(const char *objectName) const;
    // The row menu of a row (enabled entries as the row allows); the caller owns it.
    QMenu *contextMenuFor(int row);
    // The menu as it opens for the table's current row, which it leaves the only checked one
    // (nullptr without a current row); the caller owns it.
    QMenu *createRowMenu();

signals:
    void signalRerenderManual(QString projectnum, QString ordernum);
    void signalPreview(QString ordernum, qint64 jobid, qint64 subjobid);
    void signalCancel(QString ordernum, qint64 jobid, qint64 subjobid, QString detail);

public slots:
    void slotRecvUpdateSubJobListRequest(QString projectnum, QString ordernum, bool canbecancel);
    void slotRecvData(QList<RecvOrderSubJob_c> list, qint64 total, int page, int orderid, bool isMaya,
                      QString ordernum, QString projectnum, bool canBeManualRerendered);
    void on_m_pushButtonPreView_clicked();
    void on_m_pushButtonCancel_clicked();
    void on_m_pushButtonRerenderManual_clicked();
    void slotCellDoubleClicked(int row, int column);
    void slotContextMenuRequested(QPoint pos);
    void slotPreview_menu();
    void slotCancel_menu();
    void slotRecvData_CancelSubJob(bool success, QString detail);
    void slotPreview(int row);
    void slotCancel(int row);
    void slotNextPreview();
    void slotPrePreview();
    void slotBtnsEnter(int row);

protected:
    void updateButtons(int checkedCount, const RecvOrderSubJob_c *lastChecked) override;
    void applyMayaColumns(bool isMaya) override;
    void cellDoubleClicked(int row, int column) override { slotCellDoubleClicked(row, column); }

private:
    void setupUi();
    void retranslateUi();
    void setBtnsEnable(int button, bool enabled);

    QPushButton *m_pushButtonPreView = nullptr;
    QPushButton *m_pushButtonCancel = nullptr;
    QPushButton *m_pushButtonRerenderManual = nullptr;
    QComboBox *m_comboBoxRenderState = nullptr;
    QLabel *m_labelRenderState = nullptr;
    QString m_strProjectNum;
    bool m_bCanBeCancelled = false;
    bool m_bCanBeRerendered = false;
    int m_previewRow = -1;
};
