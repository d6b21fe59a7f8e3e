#pragma once
// The controller of the recharge page, on the controllers' thread: the one-second countdown of
// the success view, and the page's two requests (hide, web recharge) passed on to the window.

#include <QObject>
#include <QTimer>

class CtrlAlipay : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 1000;

    explicit CtrlAlipay(QObject *parent = nullptr);

    bool isCounting() const { return m_timer.isActive(); }
    // Tests shorten the tick (kTickMs unless changed); the count of ticks stays.
    void setTickMs(int ms) { m_tickMs = ms; }

public slots:
    void slotStartTimer();
    void slotTimeOut();
    void slotHideAlipayDlg();
    void slotGoToChargeWeb();

signals:
    void signalHideAlipayDlg();
    void signalGoToChargeWeb();
    void signalShowLeftTime();

private:
    QTimer m_timer;
    int m_tickMs = kTickMs;
};
