/*
 * Scrolls announcement texts one at a time up through a small fixed strip, moving a label one
 * pixel per timer tick and taking the next text once the label has passed the top.
 * slotRecvAnnounceData supplies the texts and their pages, and slotShowAnnouncement picks which
 * text enters or shows that there is none. Whether the timer runs is decided in updateTicking from
 * the run flag and the strip's visibility. The pointer over the strip pauses it, and a mouse
 * release sends the current page's address through signalGetUrlPage to openUrl.
 */
#include "WidgetAnnouncement.h"

#include "UrlOpener.h"

#include <QDebug>
#include <QGroupBox>
#include <QLabel>

namespace {
const int kStripWidth = 427;
const int kStripHeight = 44;
const int kLabelHeight = 28;
}

WidgetAnnouncement::WidgetAnnouncement(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WidgetAnnouncement"));
    setFixedSize(kStripWidth, kStripHeight);
    setWindowTitle(tr("Form"));
    // Opaque: a scrolling step repaints the strip alone, not the page and window under it.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setGeometry(0, 0, kStripWidth, kStripHeight);
    panel->setFixedSize(kStripWidth, kStripHeight);
    panel->setStyleSheet(QStringLiteral("border:none"));
    announcement = new QLabel(this);
    announcement->setObjectName(QStringLiteral("announcement"));
    // The label starts just under the strip's foot, where the strip's edge cuts it off until it
    // scrolls in.
    announcement->setGeometry(0, kStripHeight, kStripWidth, kLabelHeight);
    announcement->setMaximumSize(kStripWidth, kLabelHeight);
    announcement->setLineWidth(1);
    announcement->setWordWrap(true);
    connect(&tickTimer, &QTimer::timeout, this, &WidgetAnnouncement::TimeOut);
    connect(this, &WidgetAnnouncement::signalGetUrlPage, this, &WidgetAnnouncement::openUrl);
    // The strip is not visible yet, so this only sets the run flag; the first showEvent starts the
    // timer.
    startTicking();
}

WidgetAnnouncement::~WidgetAnnouncement() = default;

void WidgetAnnouncement::setTickInterval(int ms)
{
    tickMs = ms;
    // A running timer is restarted with the new interval; a stopped one stays stopped and takes it
    // at its next start.
    if (tickTimer.isActive())
        tickTimer.start(tickMs);
}

QString WidgetAnnouncement::shownText() const
{
    return announcement->text();
}

// The strip scrolls while it should run and can be seen: a strip on a page that is not shown
// keeps its place in the list and its run state, and costs nothing until it shows again.
void WidgetAnnouncement::startTicking()
{
    running = true;
    updateTicking();
}

void WidgetAnnouncement::stopTicking()
{
    running = false;
    updateTicking();
}

void WidgetAnnouncement::updateTicking()
{
    const bool tick = running && isVisible();
    // The timer is touched only when its state must change, as starting a running one would put
    // off the tick that is due.
    if (tick && !tickTimer.isActive())
        tickTimer.start(tickMs);
    else if (!tick && tickTimer.isActive())
        tickTimer.stop();
}

void WidgetAnnouncement::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateTicking();
}

void WidgetAnnouncement::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTicking();
}

// Needs current to be a valid index into texts; the callers see to that.
void WidgetAnnouncement::showCurrent()
{
    setStyleSheet(QStringLiteral("#announcement{color:#596474;}#announcement:hover{text-decoration:underline;color:#6f7d95;}"));
    const bool hasPage = current < urls.size() && !urls.at(current).isEmpty();
    announcement->setCursor(hasPage ? Qt::PointingHandCursor : Qt::ArrowCursor);
    announcement->setText(texts.at(current));
}

void WidgetAnnouncement::TimeOut()
{
    if (texts.isEmpty())
        return;
    // The label is 28 high, so at -28 it is just out of sight. At -29 the next text is taken, the
    // last being followed by the first, and the label goes back to entryY.
    if (textY < -kLabelHeight) {
        current = current + 1 < texts.size() ? current + 1 : 0;
        showCurrent();
        textY = entryY;
    }
    --textY;
    announcement->move(announcement->x(), textY);
}

void WidgetAnnouncement::slotRecvAnnounceData(QList<QString> list, QList<QString> list_Url, int count)
{
    // The label keeps its old text until the next showCurrent.
    texts = list;
    urls = list_Url;
    total = count;
    // New data may be shorter than the old: keep the index inside it.
    if (current >= texts.size())
        current = 0;
}

void WidgetAnnouncement::slotShowAnnouncement(int showType)
{
    if (showType == -1) {
        stopTicking();
        // Centres the label: (44 - 28) / 2 = 8.
        textY = 8;
        announcement->setText(tr("暂无公告"));
        announcement->move(announcement->x(), textY);
        emit signalSetAnnouncementBtnEnabled(false);
        return;
    }
    startTicking();
    emit signalSetAnnouncementBtnEnabled(true);
    const int n = texts.size();
    // 0 takes the first text, 1 steps back and 2 steps on, both going round: of three texts, back
    // from 0 gives 2 and on from 2 gives 0. Other values keep the current one, which then enters
    // anew.
    if (showType == 0)
        current = 0;
    else if (showType == 1)
        current = current > 0 ? current - 1 : n - 1;
    else if (showType == 2)
        current = current + 1 < n ? current + 1 : 0;
    textY = entryY;
    // The page list may be shorter than the texts: a text without a page still shows.
    if (current < 0 || current >= n)
        return;
    showCurrent();
    announcement->move(announcement->x(), textY);
}

void WidgetAnnouncement::slotAnnounceTimerState(bool state)
{
    if (state)
        startTicking();
    else
        stopTicking();
}

void WidgetAnnouncement::openUrl(QString strUrl)
{
    if (!strUrl.isEmpty())
        platform::openWebAddress(strUrl);
}

void WidgetAnnouncement::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    if (texts.isEmpty())
        return;
    // A text without a page sends an empty address, which openUrl ignores.
    emit signalGetUrlPage(current < urls.size() ? urls.at(current) : QString());
}

void WidgetAnnouncement::enterEvent(QEvent *event)
{
    Q_UNUSED(event)
    stopTicking();
    qDebug() << (tickTimer.isActive() ? "isActive" : "is not Active");
    // Tells listeners of the pause, so that they can follow it.
    emit signalAnnounceTimerState(false);
}

void WidgetAnnouncement::leaveEvent(QEvent *event)
{
    Q_UNUSED(event)
    startTicking();
    qDebug() << (tickTimer.isActive() ? "isActive" : "is not Active");
    emit signalAnnounceTimerState(true);
}
