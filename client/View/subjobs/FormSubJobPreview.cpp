/*
 * Shows a status text or a picture in one scrollable label, with a name line and a refresh button
 * beneath it. The slotSetPic() overloads share that label, so the latest call replaces what showed
 * before, and m_hasPicture records which kind it was. Nothing is fetched here: a click goes
 * through slotRefreshPic() and out as two signals, and the answer has to come back through the
 * slots. setupUi() must run before any of this, since it creates the widgets the slots use.
 */
#include "FormSubJobPreview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

FormSubJobPreview::FormSubJobPreview(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    setMouseTracking(true);
    connect(pb_Refresh, &QPushButton::clicked, this, &FormSubJobPreview::slotRefreshPic);
    m_jobId = 0;
    m_subJobId = 0;
    m_orderNum.clear();
    // Removes the placeholder text set in setupUi(), so the picture area starts empty.
    m_labelPic->clear();
    pb_Refresh->setText(tr("刷新"));
    pb_Refresh->adjustSize();
}

void FormSubJobPreview::setupUi()
{
    setObjectName(QStringLiteral("FormSubJobPreview"));
    setWindowTitle(QStringLiteral("Form"));
    resize(440, 300);
    setStyleSheet(QStringLiteral(
        "QLabel{color:#354052;font-family:\"微软雅黑\";font-size:14px;}"
        "QPushButton{color:#ffffff;background-color:rgb(89,101,116);font-family:\"微软雅黑\";font-size:14px;"
        "border:0px;padding-left:10px;padding-right:10px;}"
        "QPushButton:hover,QPushButton:pressed{background-color:#6f7d95;}"
        "#widget{background:transparent;}"));
    auto *verticalLayout_2 = new QVBoxLayout(this);
    auto *widget = new QWidget(this);
    // The style sheet's #widget rule finds this widget by its object name; renaming it would lose
    // the transparent background.
    widget->setObjectName(QStringLiteral("widget"));
    verticalLayout_2->addWidget(widget, 1);
    auto *verticalLayout = new QVBoxLayout(widget);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto *scrollArea = new QScrollArea(widget);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    // The contents follow the viewport's size, so a short text is centred in it and a picture
    // larger than the viewport gets scroll bars.
    scrollArea->setWidgetResizable(true);
    scrollArea->setFrameShape(QFrame::NoFrame);
    auto *scrollAreaWidgetContents = new QWidget(scrollArea);
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto *verticalLayout_3 = new QVBoxLayout(scrollAreaWidgetContents);
    m_labelPic = new QLabel(QStringLiteral("TextLabel"), scrollAreaWidgetContents);
    m_labelPic->setObjectName(QStringLiteral("m_labelPic"));
    m_labelPic->setAlignment(Qt::AlignCenter);
    // Texts here may carry a server's words: shown as written.
    m_labelPic->setTextFormat(Qt::PlainText);
    m_labelPic->setWordWrap(true);
    verticalLayout_3->addWidget(m_labelPic);
    scrollArea->setWidget(scrollAreaWidgetContents);
    verticalLayout->addWidget(scrollArea, 1);
    m_labelSubJobName = new QLabel(QStringLiteral("TextLabel"), widget);
    m_labelSubJobName->setObjectName(QStringLiteral("m_labelSubJobName"));
    m_labelSubJobName->setAlignment(Qt::AlignCenter);
    m_labelSubJobName->setMinimumWidth(400);
    m_labelSubJobName->setTextFormat(Qt::PlainText);
    verticalLayout->addWidget(m_labelSubJobName);

    auto *widget_2 = new QWidget(this);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    widget_2->setFixedHeight(40);
    auto *horizontalLayout = new QHBoxLayout(widget_2);
    // The stretches on both sides keep the button centred.
    horizontalLayout->addStretch(1);
    pb_Refresh = new QPushButton(widget_2);
    pb_Refresh->setObjectName(QStringLiteral("pb_Refresh"));
    pb_Refresh->setMinimumSize(75, 23);
    pb_Refresh->setCursor(Qt::PointingHandCursor);
    horizontalLayout->addWidget(pb_Refresh);
    horizontalLayout->addStretch(1);
    verticalLayout_2->addWidget(widget_2);
}

QString FormSubJobPreview::picText() const
{
    return m_labelPic->text();
}

QString FormSubJobPreview::nameText() const
{
    return m_labelSubJobName->text();
}

QString FormSubJobPreview::buttonText() const
{
    return pb_Refresh->text();
}

// QLabel drops its text when it takes a pixmap, so picText() is empty while a picture shows.
// hasPicture() turns true even for a null pixmap: it tells which kind of call came last, not
// whether there are pixels.
void FormSubJobPreview::slotSetPic(QPixmap pic)
{
    m_labelPic->setPixmap(pic);
    m_picture = pic;
    m_hasPicture = true;
}

void FormSubJobPreview::slotSetPic(QImage pic)
{
    slotSetPic(QPixmap::fromImage(pic));
}

// Only the flag drops: m_picture keeps the last pixmap, so callers need hasPicture() before they
// use picture().
void FormSubJobPreview::slotSetPic(QString msg)
{
    m_labelPic->setText(msg);
    m_hasPicture = false;
}

void FormSubJobPreview::slotSetName(QString name)
{
    m_labelSubJobName->setText(name);
}

void FormSubJobPreview::slotSetBtn(QString msg)
{
    pb_Refresh->setText(msg);
    pb_Refresh->adjustSize();
}

void FormSubJobPreview::slotRefreshPic()
{
    emit signalRefreshPic(m_orderNum, m_jobId, m_subJobId);
    emit signalGetPreview();
}

void FormSubJobPreview::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}
