#pragma once
// The table form of the add-batch page: the project's batches in a table and one new row the user
// names. It keeps the add-batch page's signals, name rule and save answers; the client shows the
// line form (FormBatchAdded), and this one is built and tested as a component.

#include "SendRecords.h"
#include "WebDiskRecords.h"

#include <QList>
#include <QString>
#include <QWidget>

class QPushButton;
class QTableWidget;

class FormAddBatch : public QWidget
{
    Q_OBJECT
public:
    explicit FormAddBatch(QWidget *parent = nullptr);

    // Before each showing: the unsaved new row goes, Add is offered again, nothing is pending.
    void setProjectNum(const QString &projectNum);
    QString projectNum() const { return m_strProjectNum; }
    QList<RecvProjectBatch_c> batches() const { return m_listBatch; }
    QList<ProjectBatch_c> pending() const { return m_listChange; }

signals:
    void signalSendProjectChangeData(QList<ProjectBatch_c> list);
    void signalHideAddBatchDlg();

public slots:
    void slotGetProjectBatch(QList<RecvProjectBatch_c> list, bool isWinLoad, QString strStatus);
    void slotUpdateTable(int row, int column);
    void on_m_pushButtonAdd_clicked();
    void on_m_pushButtonOK_clicked();
    void on_m_pushButtonCancel_clicked();

private:
    void buildForm();
    void setUpTable();
    // A message page with the one button "确定"; its result (0: the button).
    int tell(const QString &text);
    QString nameAt(int row) const;
    bool isNewRow(int row) const;
    void clearName(int row);

    QList<RecvProjectBatch_c> m_listBatch;
    QList<ProjectBatch_c> m_listChange;
    QString m_strProjectNum;
    QPushButton *m_pushButtonAdd = nullptr;
    QTableWidget *m_tableWidget = nullptr;
};
