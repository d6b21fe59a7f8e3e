#include "CtrlAlipay.h"

CtrlAlipay::CtrlAlipay(QObject *parent)
    : QObject(parent)
{
}

void CtrlAlipay::slotStartTimer()
{
}

void CtrlAlipay::slotHideAlipayDlg()
{
}

void CtrlAlipay::slotGoToChargeWeb()
{
}
