#pragma once
// The render-queue arrangement: the orders the farm is rendering, in queue order, with a tick per
// row; the ticked orders move one place up or down, or to the top or the bottom of the queue.
// The page sends nothing itself: the main window asks for the queue and turns a move into 1/20.

#include "OrderRecords.h"

#include <QList>
#include <QString>
#include <QVector>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

struct RendingOrderRow_c
{
    bool checked = false;
    RendingOrderMsg_c order;
};

class FormTaskArrangement : public QWidget
{
    Q_OBJECT
public:
    enum Column { ColCheck, ColTransId, ColName, ColTime, ColSubmitter, ColAction, ColumnCount };

    explicit FormTaskArrangement(QWidget *parent = nullptr);

    // The parameters of the latest queue request, kept for the reload after a move.
    struct Request_c
    {
        QString projectId;
        int renderFlag = 0;
        int page = 1;
        int pageSize = 10;
    };
    void setLastRequest(const Request_c &request) { m_lastRequest = request; }
    Request_c lastRequest() const { return m_lastRequest; }

    void setUserType(int type);
    void onRowClicked(int row);

    QTableWidget *table() const { return m_table; }
    QPushButton *upButton() const { return m_pbUp; }
    QPushButton *downButton() const { return m_pbDown; }
    QPushButton *topButton() const { return m_pbTop; }
    QPushButton *bottomButton() const { return m_pbBottom; }
    const QVector<RendingOrderRow_c> &rows() const { return m_rows; }
    QString getCheckedIds() const;

    // What column 3 shows: the time of day for an order of the server's date, else the date.
    static QString shortTime(const QString &createTime, const QString &serverDate);

signals:
    void signalGetRendingOrder(QString projectID, int render_flag, int page, int pagesize);
    void signalTaskArrange(qint64 job_id_to, QString Ids, bool isMoveAfter);
    void signalMyTaskArrange(int step, int id);

public slots:
    void slotRecvRendingOrderData(QList<RendingOrderMsg_c> list, int total, int page, QString strDate);
    void slotCellClicked(int row, int column);
    void setRowColor(int row, int type);
    void slotInitAllRowColor();
    void on_pb_Up_clicked();
    void on_pb_Down_clicked();
    void on_pb_Top_clicked();
    void on_pb_Bottom_clicked();

private:
    void setupUi();
    void setupTable();
    void fillTable();
    void setBtnsEnable();
    void enableButtons();
    void setCheckCell(int row);
    void noteTick(int row);
    int firstUncheckedRow() const;
    int lastUncheckedRow() const;

    Request_c m_lastRequest;
    QVector<RendingOrderRow_c> m_rows;
    QList<int> m_checkedRows;
    bool m_isEmpty = false;
    QString m_serverDate;
    int m_userType = 0;
    QTableWidget *m_table = nullptr;
    QPushButton *m_pbUp = nullptr;
    QPushButton *m_pbDown = nullptr;
    QPushButton *m_pbTop = nullptr;
    QPushButton *m_pbBottom = nullptr;
};
