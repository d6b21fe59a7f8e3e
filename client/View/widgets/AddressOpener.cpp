#include "AddressOpener.h"

#include "CommonFunc.h"
#include "Dialog.h"
#include "Form.h"
#include "UrlOpener.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>

namespace {

QPointer<Dialog> g_box;

// The most the box's page may take on the screen of `window`: the work area less the shell's
// shadow band (15 on each side), its frame and title bar, and a little of the desktop around it.
QSize pageRoom(QWidget *window)
{
    const QScreen *screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QSize work = screen ? screen->availableGeometry().size() : QSize(1280, 800);
    return work - QSize(2 * 15 + 2 + 40, 2 * 15 + 2 + 36 + 40);
}

// An address or a folder is read whole: it is not cut and does not scroll. A box not shown yet
// takes its size when it shows; one already shown takes it now, keeps its centre and stays on
// the screen.
void fitBox(Dialog *box, Form *form)
{
    const bool shown = box->isWindow() && box->isVisible();
    // The shell around its page (title bar, frame or shadow) as it stands.
    const QSize shell = box->size() - form->size();
    const QPoint centre = box->geometry().center();
    form->fitText(pageRoom(box->window()));
    for (QWidget *w = form; w && w != box->parentWidget(); w = w->parentWidget()) {
        if (w->layout())
            w->layout()->invalidate();
    }
    if (!shown)
        return;
    QRect place(QPoint(0, 0), form->minimumSize() + shell);
    place.moveCenter(centre);
    if (const QScreen *screen = box->screen()) {
        const QRect work = screen->availableGeometry();
        place.moveLeft(qBound(work.left(), place.left(), qMax(work.left(), work.right() + 1 - place.width())));
        place.moveTop(qBound(work.top(), place.top(), qMax(work.top(), work.bottom() + 1 - place.height())));
    }
    box->setGeometry(place);
}

// One box at a time: a newer failure takes the open box over.
void showFailure(QWidget *owner, const QString &text)
{
    if (g_box && g_box->isVisible()) {
        if (Form *form = g_box->findChild<Form *>()) {
            form->setText(text);
            fitBox(g_box, form);
        }
        g_box->raise();
        g_box->activateWindow();
        return;
    }
    QWidget *window = owner ? owner->window() : nullptr;
    auto *form = new Form(window);
    form->setBtnText(QCoreApplication::translate("AddressOpener", "知道了"), QString(), QString());
    form->setText(text);
    auto *box = new Dialog(form, QCoreApplication::translate("AddressOpener", "提示"), window);
    fitBox(box, form);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("openFailedDialog"));
    g_box = box;
    if (window && window->isVisible())
        box->showDialogCenterOf(true, window->x(), window->y(), window->width(), window->height());
    else
        box->showDialogCenter(true);
}

// What the opener calls when it ended without opening: the box, over the screen's window while
// that still stands.
platform::OpenerFailed failureLater(QWidget *owner, const QString &text)
{
    QPointer<QWidget> guard(owner);
    return [guard, text] { showFailure(guard.data(), text); };
}

} // namespace

QString AddressOpener::failureText(const QString &address)
{
    return CommonFunc::openFailedText(address);
}

QString AddressOpener::folderFailureText(const QString &folder)
{
    return QCoreApplication::translate("AddressOpener", "无法打开文件管理器，请手动打开下面的文件夹：\n%1")
        .arg(QDir::toNativeSeparators(folder));
}

bool AddressOpener::open(QWidget *owner, const QString &address)
{
    if (platform::openWebAddress(address, failureLater(owner, failureText(address))))
        return true;
    // An address that is no web page was dropped (and logged) on purpose: nothing to offer.
    if (!platform::isWebAddress(address))
        return false;
    showFailure(owner, failureText(address));
    return false;
}

bool AddressOpener::openFolder(QWidget *owner, const QString &folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir())
        return platform::openLocalFolder(folder);   // logs and opens nothing
    const QString path = info.absoluteFilePath();
    if (platform::openLocalFolder(path, failureLater(owner, folderFailureText(path))))
        return true;
    showFailure(owner, folderFailureText(path));
    return false;
}

bool AddressOpener::showInFolder(QWidget *owner, const QString &path)
{
    const QFileInfo info(path);
    return openFolder(owner, info.isDir() ? info.absoluteFilePath() : info.absolutePath());
}
