#include "AddressOpener.h"

#include "CommonFunc.h"
#include "Dialog.h"
#include "Form.h"
#include "UrlOpener.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

QPointer<Dialog> g_box;

} // namespace

QString AddressOpener::failureText(const QString &address)
{
    return CommonFunc::openFailedText(address);
}

bool AddressOpener::open(QWidget *owner, const QString &address)
{
    if (platform::openWebAddress(address))
        return true;
    // An address that is no web page was dropped (and logged) on purpose: nothing to offer.
    if (!platform::isWebAddress(address))
        return false;
    if (g_box && g_box->isVisible()) {
        if (Form *form = g_box->findChild<Form *>())
            form->setText(failureText(address));
        g_box->raise();
        g_box->activateWindow();
        return false;
    }
    QWidget *window = owner ? owner->window() : nullptr;
    auto *form = new Form(window);
    form->setBtnText(QCoreApplication::translate("AddressOpener", "知道了"), QString(), QString());
    form->setText(failureText(address));
    auto *box = new Dialog(form, QCoreApplication::translate("AddressOpener", "提示"), window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("openFailedDialog"));
    g_box = box;
    if (window && window->isVisible())
        box->showDialogCenterOf(true, window->x(), window->y(), window->width(), window->height());
    else
        box->showDialogCenter(true);
    return false;
}
