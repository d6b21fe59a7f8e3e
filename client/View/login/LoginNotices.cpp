/*
 * Builds each notice from a content form wrapped in a Dialog placed over the given window. Two of
 * them are shown and left to themselves, while the question before quitting waits for its answer.
 */
#include "LoginNotices.h"

#include "Dialog.h"
#include "Form.h"
#include "FormNewVersionMessage.h"

#include <QCoreApplication>
#include <QWidget>

namespace {
// The texts are looked up under LoginDlg, the context that tr() uses in the login window, so they
// share its translations.
QString text(const char *source)
{
    return QCoreApplication::translate("LoginDlg", source);
}
} // namespace

FormNewVersionMessage *LoginNotices::showNewVersion(QWidget *window, const QString &version, const QString &link)
{
    auto *page = new FormNewVersionMessage(window);
    page->setBtnText(text("知道了"));
    page->setMessage(text("客户端版本已经更新。\r\n为了正常使用，请更新客户端至当前最新版本:") + version, link);
    auto *dialog = new Dialog(page, text("提示"), false, false, false, window);
    dialog->hideCloseBtn();
    dialog->showDialogCenterOf(true, window->x(), window->y(), window->width(), window->height());
    // The page is handed back so that the caller can connect to its signals.
    return page;
}

void LoginNotices::showMessage(QWidget *window, const QString &message)
{
    auto *form = new Form(window);
    form->setText(message);
    form->setBtnText(text("知道了"), QString(), QString());
    auto *dialog = new Dialog(form, text("提示"), false, false, true, window);
    dialog->showDialogCenterOf(true, window->x(), window->y(), window->width(), window->height());
}

bool LoginNotices::confirmQuit(QWidget *window, const QString &title, bool uploads, bool downloads)
{
    // Uploads alone, and also neither of the two, end in the last question.
    QString question;
    if (uploads && downloads)
        question = text("您有任务和结果文件尚未传输，确认要退出Korvane？");
    else if (downloads)
        question = text("任务结果文件尚未下载完成，确认要退出Korvane？");
    else
        question = text("任务尚未上传完成，现在退出会造成上传中断，（上传完成后开始渲染）确认要退出Korvane？");
    auto *form = new Form(window);
    form->setText(question);
    form->setBtnText(text("确定"), text("取消"), QString());
    Dialog dialog(form, text("%1%2").arg(title, text("提示")), window);
    // The dialog lives on the stack, so the answer must be taken before it goes. A result of 0
    // counts as yes, any other as no.
    return dialog.execDialog() == 0;
}
