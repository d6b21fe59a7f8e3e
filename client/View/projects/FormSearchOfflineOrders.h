#pragma once
// The drop-down search panel of a project's job list: commit-date span, order number or name, batch
// and job state. It keeps the conditions and hands all six to the job list on Search and on Clear;
// it sends no request of its own.
//
// The end date follows the current day until the user picks one: before each hand-over an untouched
// end date edit moves to today (the clock can be injected), so what the panel shows is what it sends.

#include "WebDiskRecords.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class MyLineEdit;
class QDateEdit;
class QLabel;
class QPushButton;
class StyledComboBox;

class FormSearchOfflineOrders : public QWidget
{
    Q_OBJECT
public:
    explicit FormSearchOfflineOrders(QWidget *parent = nullptr);
    ~FormSearchOfflineOrders() override;

    // Today's date; tests pass their own.
    void setClock(std::function<QDate()> today);

    // The conditions as they stand (tests read them).
    QString orderNum() const { return m_strOrderNum; }
    QString orderName() const { return m_strOrderName; }
    QString batch() const { return m_strBatch; }
    QString startTime() const { return m_strStartTime; }
    QString endTime() const { return m_strEndTime; }
    int state() const { return m_nState; }
    // The project whose jobs the panel filters. Another project's batches, and a batch chosen among
    // them, are not this one's: the batch box stands on 全部 alone until this project's list comes.
    void setProjectNum(const QString &projectNum);

signals:
    void signalSearchOrderList(QString ordernum, QString ordername, QString batch, QString startTime,
                               QString endTime, int state);

public slots:
    void on_m_pushButtonMySearch_clicked();
    void on_m_pushButtonMyClean_clicked();
    void slotSearchContentChanged(QString searchContent);
    void slotCommitTimeStartChanged(QDate date);
    void slotCommitTimeEndChanged(QDate date);
    void slotBatchChanged(QString batch);
    void slotStateChanged(int state);
    void on_typeChanged(QString comboText);
    void slotGetProjectBatch(QList<RecvProjectBatch_c> list, bool isWinLoad);
    // A project's batches: taken only when they are of the project the job list shows.
    void slotGetProjectBatchOf(QList<RecvProjectBatch_c> list, bool isWinLoad, QString status, QString projectnum);
    // What a save of that project saved, added to the batches offered; the batch chosen here stays.
    void slotMergeSavedBatchesOf(QList<RecvProjectBatch_c> saved, qint64 chooseId, QString projectnum);

private:
    void setupUi();
    QWidget *captionRow(QLabel *caption, QWidget *field, QWidget *second = nullptr);
    void followToday();
    void emitConditions();

    QLabel *label_mytijiaoshijian = nullptr;
    QDateEdit *m_dateEditCommitTime_Start = nullptr;
    QDateEdit *m_dateEditCommitTime_End = nullptr;
    StyledComboBox *m_comboBoxMySearchType = nullptr;
    MyLineEdit *m_lineEditSearchContent = nullptr;
    QLabel *label_mypici = nullptr;
    StyledComboBox *m_comboBoxMyBatch = nullptr;
    QLabel *label_My = nullptr;
    StyledComboBox *m_comboBoxMyRenderState = nullptr;
    QPushButton *m_pushButtonMySearch = nullptr;
    QPushButton *m_pushButtonMyClean = nullptr;

    QString m_projectNum;
    QList<qint64> m_batchIds;   // the farm's ids of the batches after 全部, in the box's order
    QString m_strOrderNum;
    QString m_strOrderName;
    QString m_strBatch;
    QString m_strStartTime;
    QString m_strEndTime;
    int m_nState = 0;
    // The end date was picked by the user (not set by the panel itself).
    bool m_endDatePicked = false;
    bool m_settingEndDate = false;
    std::function<QDate()> m_today;
};
