/*
 * Repeats a timer's ticks as signals until the page is hidden; the ticks carry no number, so the
 * receiver must keep the count.
 */
#include "CtrlAlipay.h"

#include "ControllerMaker.h"

// idle --slotStartTimer--> counting (one tick a second) --slotHideAlipayDlg--> idle
CtrlAlipay::CtrlAlipay(QObject *parent)
    : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &CtrlAlipay::slotTimeOut);
}

void CtrlAlipay::slotStartTimer()
{
    // Starting a running QTimer restarts its interval.
    m_timer.start(m_tickMs);
}

void CtrlAlipay::slotTimeOut()
{
    emit signalShowLeftTime();
}

void CtrlAlipay::slotHideAlipayDlg()
{
    if (m_timer.isActive())
        m_timer.stop();
    emit signalHideAlipayDlg();
}

void CtrlAlipay::slotGoToChargeWeb()
{
    emit signalGoToChargeWeb();
}

KORVANE_CONTROLLER(CtrlAlipay)
