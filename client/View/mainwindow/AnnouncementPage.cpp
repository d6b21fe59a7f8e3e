/*
 * Lays out a page with a fixed bar on top, holding the announcement and the transfer list button,
 * and an open body below. Both bar widgets can be moved into another window's row with placeInRow;
 * the page keeps its pointers and connections, so its slots and signals go on working from there.
 * Announcement data and timer states are passed straight through to the WidgetAnnouncement.
 */
#include "AnnouncementPage.h"

#include "WidgetAnnouncement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AnnouncementPage::AnnouncementPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = m_bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("m_widgetAnnouncementBar"));
    bar->setFixedHeight(44);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(20, 0, 20, 0);
    barLayout->setSpacing(10);
    m_announcement = new WidgetAnnouncement(bar);
    barLayout->addWidget(m_announcement);
    barLayout->addStretch();
    m_transListBtn = new QPushButton(tr("传输列表"), bar);
    m_transListBtn->setObjectName(QStringLiteral("m_pushButtonTransList"));
    m_transListBtn->setCursor(Qt::PointingHandCursor);
    // 80 wide, wider where its text needs it (English).
    m_transListBtn->setFixedHeight(28);
    // A text that needs 64 pixels still gets 80, one that needs 110 gets 110.
    m_transListBtn->setMinimumWidth(qMax(80, m_transListBtn->sizeHint().width()));
    m_transListBtn->setStyleSheet(QStringLiteral(
        "#m_pushButtonTransList{background-color:#f3f6f9;color:#6f7d95;border:1px solid #c9d2e0;border-radius:1px;}"
        "#m_pushButtonTransList:hover{background-color:#e9eef4;border-color:#c2cbda;}"));
    // Stays hidden until slotShowTransBtn is called with 1.
    m_transListBtn->hide();
    barLayout->addWidget(m_transListBtn);
    layout->addWidget(bar);
    m_body = new QVBoxLayout;
    m_body->setSpacing(0);
    m_body->setContentsMargins(0, 0, 0, 0);
    // With stretch 1 the body takes the height that the 44 pixel bar leaves.
    layout->addLayout(m_body, 1);
    connect(m_transListBtn, &QPushButton::clicked, this, &AnnouncementPage::signalShowTransList);
    connect(m_announcement, &WidgetAnnouncement::signalAnnounceTimerState, this,
            &AnnouncementPage::signalAnnounceTimerState);
}

void AnnouncementPage::setPlaceholderText(const QString &text)
{
    // Each call adds a label of its own to the body; earlier ones stay.
    auto *label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("m_labelPlaceholder"));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color:#b0bacc;font-size:14px;"));
    m_body->addWidget(label, 1);
}

// Moves the button and the announcement out of the bar into the given row, button first. setParent
// hands them to the new owner, which then deletes them with itself, so it must live as long as
// this page's slots are used.
void AnnouncementPage::placeInRow(QWidget *owner, QHBoxLayout *row)
{
    // The bar would otherwise remain as an empty strip above the body.
    m_bar->hide();
    auto *holder = new QWidget(owner);
    holder->setObjectName(QStringLiteral("widgetTransBtn"));
    auto *holderRow = new QHBoxLayout(holder);
    holderRow->setSpacing(0);
    // The 16 pixels on the right keep the button apart from the announcement that follows it in
    // the row.
    holderRow->setContentsMargins(0, 0, 16, 0);
    m_transListBtn->setParent(holder);
    holderRow->addWidget(m_transListBtn);
    row->addWidget(holder);
    m_announcement->setParent(owner);
    m_announcement->setObjectName(QStringLiteral("widget_Annoncement"));
    // Keeps the bar's height of 44 but fixes the width too, as the stretch that took up the spare
    // room stayed behind in the bar.
    m_announcement->setFixedSize(427, 44);
    row->addWidget(m_announcement);
}

void AnnouncementPage::slotShowTransBtn(int show)
{
    // Only 1 shows the button; 0, 2 or a negative value hides it.
    m_transListBtn->setVisible(show == 1);
}

void AnnouncementPage::slotRecvAnnounceData(QList<QString> list, QList<QString> list_Url, int total)
{
    m_announcement->slotRecvAnnounceData(list, list_Url, total);
}

void AnnouncementPage::slotShowAnnouncement(int showType)
{
    m_announcement->slotShowAnnouncement(showType);
}

void AnnouncementPage::slotAnnounceTimerState(bool state)
{
    // The way in for the timer state. Changes made by the widget itself leave through
    // signalAnnounceTimerState, connected in the constructor.
    m_announcement->slotAnnounceTimerState(state);
}
