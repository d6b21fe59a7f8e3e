#include "FormContinueOrCancel.h"

#include "ButtonSlots.h"
#include "CtrlMainWindow.h"
#include "ResultFolder.h"
#include "AddressOpener.h"

#include <QDebug>
#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QVBoxLayout>

FormContinueOrCancel::FormContinueOrCancel(const QString &transId, const QString &strOperator,
                                           const QString &userName, int renderFlag, QWidget *parent)
    : QWidget(parent)
    , m_transId(transId)
    , m_operator(strOperator)
    , m_userName(userName)
    , m_renderFlag(renderFlag)
{
    setObjectName(QStringLiteral("FormContinueOrCancel"));
    setWindowTitle(tr("Form"));
    resize(400, 150);
    setMinimumSize(400, 150);
    setStyleSheet(QStringLiteral(
        "QWidget{background-color:#ffffff;}"
        "#buttonWidget .QPushButton{background-color:rgb(89,101,116);color:#ffffff;font-size:14px;"
        "font-family:\"微软雅黑\";}"
        "#buttonWidget .QPushButton:pressed{background-color:rgb(104,121,149);}"
        "#textBrowser{color:#354052;font-size:14px;font-family:\"微软雅黑\";}"));
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto *widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    auto *horizontalLayout = new QHBoxLayout(widget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(9, 9, 9, 9);
    textBrowser = new QTextBrowser(widget);
    textBrowser->setObjectName(QStringLiteral("textBrowser"));
    textBrowser->setStyleSheet(QStringLiteral("border:0px solid white;"));
    // The question carries the farm's job number: shown as text, nothing opened from it.
    textBrowser->setAcceptRichText(false);
    textBrowser->setOpenLinks(false);
    // The question is two short lines: the page keeps its own height, not a text area's default,
    // so that several questions stand side by side on the screen.
    textBrowser->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    horizontalLayout->addWidget(textBrowser);
    verticalLayout->addWidget(widget);

    auto *buttonWidget = new QWidget(this);
    buttonWidget->setObjectName(QStringLiteral("buttonWidget"));
    auto *horizontalLayout_2 = new QHBoxLayout(buttonWidget);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->addItem(new QSpacerItem(199, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btnOpenResultFolder = new QPushButton(tr("打开文件夹"), buttonWidget);
    btnOpenResultFolder->setObjectName(QStringLiteral("btnOpenResultFolder"));
    btnContinue = new QPushButton(tr("继续渲染"), buttonWidget);
    btnContinue->setObjectName(QStringLiteral("btnContinue"));
    btnCancel = new QPushButton(tr("取消渲染"), buttonWidget);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *button : {btnOpenResultFolder, btnContinue, btnCancel}) {
        button->setCursor(Qt::PointingHandCursor);
        horizontalLayout_2->addWidget(button);
    }
    btnContinue->setMinimumSize(70, 24);
    btnCancel->setMinimumSize(70, 24);
    // The styled buttons take no room for their text by themselves: each is as wide as its text
    // (longer in English) in the sheet's font.
    for (QPushButton *button : {btnOpenResultFolder, btnContinue, btnCancel}) {
        button->ensurePolished();
        button->setMinimumWidth(qMax(button->minimumWidth(), button->fontMetrics().horizontalAdvance(button->text()) + 16));
    }
    verticalLayout->addWidget(buttonWidget);
    connectButtons(this, {
        {btnContinue, &FormContinueOrCancel::on_btnContinue_clicked},
        {btnCancel, &FormContinueOrCancel::on_btnCancel_clicked},
        {btnOpenResultFolder, &FormContinueOrCancel::on_btnOpenResultFolder_clicked},
    });

    if (m_renderFlag == 1)
        btnOpenResultFolder->hide();
}

void FormContinueOrCancel::setText(const QString &text)
{
    textBrowser->setPlainText(text);
}

QString FormContinueOrCancel::text() const
{
    return textBrowser->toPlainText();
}

QString FormContinueOrCancel::resultFolder(const QString &resultDir, const QString &userName, const QString &transId)
{
    return CtrlMainWindow::resultFolderOf(resultDir, userName, {transId});
}

void FormContinueOrCancel::decide(int result)
{
    emit signalSendContinueOrCancel(result, m_transId, m_operator);
    // The page sits in its shell's body: the window it belongs to is the shell.
    if (QWidget *shell = window(); shell != this)
        shell->close();
}

void FormContinueOrCancel::on_btnContinue_clicked()
{
    decide(0);
}

void FormContinueOrCancel::on_btnCancel_clicked()
{
    decide(1);
}

// The question stays open; the folder is made when missing and handed to the file manager, which
// the client never waits for.
void FormContinueOrCancel::on_btnOpenResultFolder_clicked()
{
    const QString folder = resultFolder(ResultFolder::setting(), m_userName, m_transId);
    if (folder.isEmpty()) {
        qDebug().noquote() << QStringLiteral("结果文件夹无效，未打开：") << m_transId;
        return;
    }
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        qDebug().noquote() << QStringLiteral("无法创建结果文件夹：") << folder;
        return;
    }
    AddressOpener::openFolder(this, folder);
}
