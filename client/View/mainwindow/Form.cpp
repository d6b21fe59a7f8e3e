#include "Form.h"

#include "ButtonSlots.h"
#include "ui_Form.h"

#include <QLayout>
#include <QPixmap>
#include <QPushButton>
#include <QScopedPointer>
#include <QTextDocument>
#include <QtMath>

Form::Form(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    connectButtons(this, {
        {ui->btn0, &Form::on_btn0_clicked},
        {ui->btn1, &Form::on_btn1_clicked},
        {ui->btn2, &Form::on_btn2_clicked},
    });
    ui->m_widgetPic->hide();
    smallest = minimumSize();
}

Form::~Form()
{
    delete ui;
}

void Form::setText(const QString &text)
{
    // Messages carry the farm's own texts (details, reasons): shown as written, never as markup.
    ui->textBrowser->setPlainText(text);
}

void Form::setButton(int index, const QString &text)
{
    QPushButton *buttons[] = {ui->btn0, ui->btn1, ui->btn2};
    QPushButton *button = buttons[index];
    if (text.isEmpty()) {
        button->hide();
        return;
    }
    button->setText(text);
    // The buttons are 70 pixels wide; a longer text (English mostly) widens its button.
    button->ensurePolished();
    const int needed = button->fontMetrics().horizontalAdvance(text) + 16;
    button->setStyleSheet(needed > 70 ? QStringLiteral("min-width:%1px;").arg(needed) : QString());
    button->show();
    result = index;
}

int Form::answerCount() const
{
    int count = 0;
    for (const QPushButton *button : {ui->btn0, ui->btn1, ui->btn2})
        count += button->isHidden() || button->text().isEmpty() ? 0 : 1;
    return count;
}

void Form::setBtn0Text(const QString &text)
{
    setButton(0, text);
}

void Form::setBtn1Text(const QString &text)
{
    setButton(1, text);
}

void Form::setBtn2Text(const QString &text)
{
    setButton(2, text);
}

void Form::setBtnText(const QString &text0, const QString &text1, const QString &text2)
{
    setBtn0Text(text0);
    setBtn1Text(text1);
    setBtn2Text(text2);
}

void Form::setIcon(const QString &resourcePath)
{
    ui->m_labelPic->setPixmap(QPixmap(resourcePath));
    ui->m_widgetPic->show();
}

namespace {

// Lays a page out now, shown or not: each layout in turn, from the page down to its inner rows.
void layOut(QWidget *widget)
{
    if (QLayout *layout = widget->layout()) {
        layout->invalidate();
        layout->activate();
    }
    for (QWidget *child : widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        layOut(child);
}

} // namespace

void Form::fitText(const QSize &room)
{
    QTextBrowser *browser = ui->textBrowser;
    browser->setMinimumSize(0, 0);
    setMinimumSize(smallest);
    ensurePolished();
    browser->ensurePolished();
    // What the page puts around the browser (picture, margins, buttons) and the browser around its
    // text (frame, margins), read at the page's smallest size.
    resize(smallest);
    layOut(this);
    const QSize around = size() - browser->size();
    const QSize chrome = browser->size() - browser->maximumViewportSize();
    const QSize most = room - around - chrome;

    QScopedPointer<QTextDocument> text(browser->document()->clone());
    text->setTextWidth(-1);   // unwrapped: the longest line
    const int widest = qCeil(text->size().width());
    const int width = qMax(browser->width() - chrome.width(), qMin(widest, most.width()));
    text->setTextWidth(width);
    const int height = qMin(qCeil(text->size().height()), most.height());
    const QSize needed(width + chrome.width(), qMax(0, height) + chrome.height());
    browser->setMinimumSize(needed);
    setMinimumSize(smallest.expandedTo(needed + around));
    // A hidden page tells its layouts nothing of the change: they read it anew.
    layout()->invalidate();
}

// The shell is the page's third ancestor (page -> bodyWidget -> m_widgetMain -> shell); its close
// handling copies the result.
void Form::pressed(int index)
{
    result = index;
    QWidget *shell = this;
    for (int level = 0; level < 3 && shell; ++level)
        shell = shell->parentWidget();
    if (shell)
        shell->close();
}

void Form::on_btn0_clicked()
{
    pressed(0);
}

void Form::on_btn1_clicked()
{
    pressed(1);
}

void Form::on_btn2_clicked()
{
    pressed(2);
}
