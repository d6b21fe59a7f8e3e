#pragma once
// The message centre's controller, on the controllers' thread: turns the page's wishes into the
// message-list and deletion requests and the replies into rows for the page.
//
//   logged out --slotSetPolling(true)--> polling: every 120 s the pop-up list (page 1, kind 0),
//        ^                                        every 30 min the page the user last turned to
//        +-------slotSetPolling(false)-----------+
//
// The timers only run while a user is logged in; the page asks for its pages itself at any time.

#include "MessageRecords.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class CtrlMsgCenter : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    static constexpr int kFloatIntervalMs = 120000;
    static constexpr int kCentreIntervalMs = 1800000;

    explicit CtrlMsgCenter(QObject *parent = nullptr);

    // Tests shorten the two periods, of one controller or of every controller made from now on.
    void setIntervals(int floatMs, int centreMs);
    static void setDefaultIntervals(int floatMs, int centreMs);
    int currentPage() const { return m_nCurPage; }
    bool isPolling() const { return m_timerFloat.isActive(); }

public slots:
    void slotRecvData(QByteArray DATA);
    void slotRefresh(int page);
    void slotSendDelMsg(QString strIds);
    void slotRefreshFloatMsg();
    void slotRefreshMsgCenter();
    void slotSetPolling(bool on);

signals:
    void signalSendGetMsgData(int pagesize, int page, int status);
    void signalSendDelMsg(QString strIds);
    void signalShowMessage(QList<MsgCenterRow_c> list, qlonglong total, int status, QString strDate);
    void signalDialogShowMessage1(QString title, QString content, QString btnContent, int dosomething);

private:
    void onMessageList(const QByteArray &body, qint64 stamp);
    void onDeleted(const QByteArray &body);

    int m_nCurPage = 1;
    QTimer m_timerFloat;
    QTimer m_timerCentre;
};
