#pragma once
// The detail of one order: a two-column table of labels and values (task type, render file, Maya
// layers, frames, resolution, cameras, billing, photon mode, render type). One class serves the
// online instance (filled by its controller) and the offline one (filled by the main window).

#include "OrderRecords.h"

#include <QList>
#include <QWidget>

class ListStatusRow;
class QLabel;
class QPushButton;
class QTableWidget;

class FormOrderDetail : public QWidget
{
    Q_OBJECT
public:
    explicit FormOrderDetail(QWidget *parent = nullptr);

    // The fill the main window calls with the rows of a project-order detail reply (15 px spacers).
    void setOrderDetail(QList<OrderDetailRow_c> list, bool isOffline);

    QTableWidget *table() const { return m_table; }
    // While the detail is asked for, refused or unanswered the page says so in place of the table.
    ListStatusRow *statusRow() const { return m_status; }
    QLabel *statusLabel() const { return m_labelStatus; }

    // The task type label of a software text ("Max任务", "Maya任务" or empty).
    static QString taskTypeLabel(const QString &software);
    // The render file: the part of the path after its last "/" (backslashes are no separators).
    static QString renderFileName(const QString &inputPath);

signals:
    void signalGetMyOrderDetail(int orderid);
    void signalGetMyOrderDetail_offline(int orderid);
    void signalHideOrderDetailDlg();

public slots:
    void slotClearOrderDetail(int orderid);
    void slotClearOrderDetail_offline(int orderid);
    void slotClearOrderDetail();
    // The controller's fill (10 px spacers).
    void slotSetOrderDetail(QList<OrderDetailRow_c> list, bool isOffline);
    // The farm refused the detail; the text is shown as written.
    void slotOrderDetailFailed(QString text);

private slots:
    void on_m_pushButtonOK_clicked();

private:
    void setupUi();
    void setupTable();
    void fill(const QList<OrderDetailRow_c> &list, bool isOffline, int spacerHeight);
    void clearRows();
    void applyStatus();
    void addSpacer(int height);
    void addRow(const QString &label, const QString &value, bool valueCell = true, bool tip = false);
    void appendRowsOf(const OrderDetailRow_c &row, int index, const QString &type, bool isOffline, int spacerHeight);

    QTableWidget *m_table = nullptr;
    QPushButton *m_pushButtonOK = nullptr;
    QLabel *m_labelStatus = nullptr;
    ListStatusRow *m_status = nullptr;
};
