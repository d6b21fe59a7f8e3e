/*
 * Declares a page that asks for changes by signal and applies them in slots. Emitting
 * signalClearAll or signalRemove leaves the rows as they are until the matching slot is called.
 * The row strips speak in record ids, while slotCellEnter takes a table row.
 */
#pragma once
// The completed list: finished uploads and downloads, newest first, with icon, name, size, state,
// completion time and an open-folder button; one button deletes every record of the user.

#include "TransferListModels.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class TransferTableView;

class FormTransferComplete : public QWidget
{
    Q_OBJECT
public:
    explicit FormTransferComplete(QWidget *parent = nullptr);
    ~FormTransferComplete() override;

    TransCompleteListModel *model() const { return m_model; }
    TransferTableView *table() const { return m_tableWidget; }
    bool showsTable() const;

signals:
    // count is the rows now held plus 50, not the number still to fetch.
    void signalGetMore(int count);
    void signalClearAll();
    void signalRemove(int id);

public slots:
    void slotRecvNewData_insert(TransCompleteMsg_c msg);
    // Puts the record last, where slotRecvNewData_insert puts it first; the page itself does not
    // sort.
    void slotRecvNewData_append(TransCompleteMsg_c msg);
    void slotRemoveData(TransCompleteMsg_c msg);
    void slotClearData();
    void slotOpenDir(int id);
    void slotBtnsEnter(int id);
    void slotCellEnter(int row, int col);
    void slotScrollValueChanged(int value);
    void on_m_pushButtonClearAll_clicked();
    void slotRemove(int id);
    void slotDetail(int id);

private:
    void setupUi();
    QWidget *makeStrip(const QModelIndex &index);
    void showTable(bool rows);

    QStringList m_headerLabels;
    // Holds the table; showTable shows either this or m_widgetSpaceTip_Parent.
    QWidget *widget = nullptr;
    TransferTableView *m_tableWidget = nullptr;
    QWidget *m_widgetSpaceTip_Parent = nullptr;
    QLabel *m_labelPic = nullptr;
    QLabel *m_labelTip = nullptr;
    QPushButton *m_pushButtonClearAll = nullptr;
    TransCompleteListModel *m_model = nullptr;
};
