#pragma once
// The recycle bin of the online web disk: the deleted entries with a check box each, sorted by the
// server on a header click, restored (or removed for good) one request at a time. The page only
// asks through its signals; the main window sends and routes the results back.

#include "WebDiskRecords.h"

#include <QList>
#include <QString>
#include <QWidget>

class HeaderViewRecycle;
class Ui_FormRecycle;
class QPushButton;
class QTableWidget;

struct RecycleListRow_c
{
    bool checked = false;
    RecvRecycleList_c file;
};

class FormRecycle : public QWidget
{
    Q_OBJECT
public:
    explicit FormRecycle(QWidget *parent = nullptr);
    ~FormRecycle() override;

    void showRefreshing();
    void clearRefreshing() { m_bRequestOut = false; }
    void continueDelete();
    void continueRestore();

    const QList<RecycleListRow_c> &rows() const { return m_listRows; }
    bool isRequestOut() const { return m_bRequestOut; }
    QList<RecycleListRow_c> restoreQueue() const { return m_restoreQueue.entries; }
    QTableWidget *table() const;
    HeaderViewRecycle *header() const { return m_pHeader; }
    QPushButton *restoreButton() const;
    QPushButton *backButton() const;
    // Where a row's check box is drawn, in the table's viewport.
    QRect boxRect(int row) const;

    // The icon of an entry's suffix: the pictures for a few kinds, the system's for the others
    // (through an empty sample file in the icon folder, made only for a plain suffix).
    static QIcon iconFor(const QString &suffix);
    static QIcon iconFor(const QString &suffix, const QString &folder);
    // The system icons looked up are kept, at most this many (the farm names the suffixes).
    static constexpr int kIconCacheLimit = 128;
    static int iconCacheSize();
    static QString iconFolder();
    static QString displayName(const RecvRecycleList_c &file);

signals:
    void signalBack();
    void signalRestore(qint64 id, int farmid);
    void signalDelete(qint64 id);
    void signalRequest(QString ordername, QString orderType);

public slots:
    void on_m_pushButtonBack_clicked();
    void on_m_pushButtonRestore_clicked();
    void on_m_pushButtonDelete_clicked();
    void slotSelectAll(bool b);
    void slotRestore(int row);
    void slotDelete(int row);
    void slotBtnsEnter(int row) { Q_UNUSED(row) }
    void slotHeaderClicked(int index, int orderby);
    void slotCellClicked(int row, int column);
    // fileid: the entry the result answers (-1 when the sequence number named none); farmid: the
    // farm that answered. An entry is matched by both.
    void slotRecvDeleteResult(int result, qint64 fileid, int farmid);
    void slotRecvRestoreResult(int result, int farmid, qint64 fileid);
    void slotRecvData(QList<RecvRecycleList_c> list, QString strDate);
    void mycellEnter(int row, int column) { Q_UNUSED(row) Q_UNUSED(column) }

protected:
    void leaveEvent(QEvent *) override {}
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Queue
    {
        QList<RecycleListRow_c> entries;
        bool headOut = false;  // the head's request went out and its result is awaited
    };

    void fillTable();
    // The colour of a row's cells, its box's included.
    void setRowColor(int row, int type);
    // The tick of a row's box (painted by the table from the item's check state).
    void setBox(int row, bool checked);
    void updateSelectState();
    void sendNextDelete();
    void sendNextRestore();
    bool removeRecord(qint64 id, int farmid);
    bool ask(const QString &text, const QString &button, const QString &title);
    void tell(const QString &text, const QString &title);
    // Takes the entry the result answers out of the queue; false for a result of no queued entry.
    static bool takeAnswered(Queue &queue, qint64 fileid, int farmid, bool matchFarm, RecycleListRow_c *entry);

    Ui_FormRecycle *ui;
    QList<RecycleListRow_c> m_listRows;
    HeaderViewRecycle *m_pHeader;
    bool m_bRequestOut = false;
    Queue m_deleteQueue;
    Queue m_restoreQueue;
    QString m_strDate;
};
